// The API's description made from the route table, the matching of its paths, and the metrics'
// text format.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pages/api_json.h"
#include "pages/metrics.h"
#include "pages/openapi.h"
#include "pages/routes.h"

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}

TEST(ApiDescription, HoldsEveryApiRowOfTheTableAndNothingElse) {
    const pages::Json document = pages::OpenApiDocument();
    std::set<std::string> rows;
    for (const pages::Route& route : pages::RouteTable()) {
        if (route.path.empty()) continue;
        SCOPED_TRACE(route.name);
        EXPECT_TRUE(route.path.starts_with("/api/v1/"));
        EXPECT_FALSE(route.method.empty()) << "an API row names its method";
        EXPECT_FALSE(route.summary.empty());
        EXPECT_TRUE(rows.insert(std::string(route.method) + " " + std::string(route.path)).second)
            << "two rows of one path and method";
        const std::string path(route.path);
        ASSERT_TRUE(document["paths"].contains(path));
        ASSERT_TRUE(document["paths"][path].contains(Lower(route.method)));
        const pages::Json& operation = document["paths"][path][Lower(route.method)];
        EXPECT_EQ(operation["responses"]["200"]["content"]["application/json"]["schema"],
                  pages::Json::parse(route.answer));
        EXPECT_EQ(operation.contains("requestBody"), !route.body.empty());
    }
    std::size_t described = 0;
    for (const auto& [path, item] : document["paths"].items())
        described += item.size();
    EXPECT_EQ(described, rows.size());
    EXPECT_EQ(document["openapi"], "3.1.0");
}

TEST(ApiPaths, MatchTheirPatternsAndTakeTheirPieces) {
    struct Case {
        std::string_view pattern;
        std::string_view path;
        bool matches;
        std::string_view piece;
    };
    const Case cases[] = {
        {"/api/v1/status", "/api/v1/status", true, ""},
        {"/api/v1/status", "/api/v1/status/", false, ""},
        {"/api/v1/status", "/api/v1/statu", false, ""},
        {"/api/v1/mailboxes/{account}", "/api/v1/mailboxes/alice", true, "alice"},
        {"/api/v1/mailboxes/{account}", "/api/v1/mailboxes/", false, ""},
        {"/api/v1/mailboxes/{account}", "/api/v1/mailboxes/alice/messages", false, ""},
        {"/api/v1/mailboxes/{account}", "/api/v1/mailboxes/J%C3%BCrgen", true, "J\xC3\xBCrgen"},
        // A piece never holds a separator, decoded or not: it names one mailbox.
        {"/api/v1/mailboxes/{account}/messages", "/api/v1/mailboxes/a/b/messages", false, ""},
        {"/api/v1/mailboxes/{account}/messages", "/api/v1/mailboxes/alice/messages", true, "alice"},
        {"/api/v1/modules/{pause}/pause", "/api/v1/modules/smtp/pause", true, "smtp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::string(c.path));
        http::Params pieces;
        EXPECT_EQ(pages::PathMatches(c.pattern, c.path, &pieces), c.matches);
        if (c.matches && !c.piece.empty()) {
            ASSERT_EQ(pieces.size(), 1u);
            EXPECT_EQ(pieces[0].value, c.piece);
        }
    }
}

TEST(ApiJson, RefusalsAndPageTextsAreValidUtf8Json) {
    EXPECT_EQ(pages::PlainText("<P><STRONG>Mailbox a&amp;b &lt;x&gt; not found</STRONG></P>"),
              "Mailbox a&b <x> not found");
    // A byte that is no UTF-8 becomes U+FFFD, never invalid JSON.
    const http::Response answer = pages::JsonRefusal(422, "bad \xFF byte", "text");
    EXPECT_EQ(answer.body, "{\"error\":\"bad \xEF\xBF\xBD byte\",\"field\":\"text\"}\n");
    EXPECT_EQ(pages::JsonRefusal(404, "none").body, "{\"error\":\"none\"}\n");
}

TEST(MetricsText, EscapesLabelsAndCountsTheHistogramCumulatively) {
    EXPECT_EQ(pages::EscapeLabelValue("a\"b\\c\nd"), "a\\\"b\\\\c\\nd");
    http::ServerCounters counters;
    counters.CountRequest(200, 0.005);  // on a bound: in its bucket
    counters.CountRequest(200, 0.3);
    counters.CountRequest(404, 30);     // past the last bound: +Inf only
    counters.CountRequest(299, 0.001);  // a code not named: "other"
    pages::CorvaneFigures corvane;
    corvane.host = "mail \"one\"";
    const std::string text = pages::MetricsText(corvane, counters.Read(), {});
    for (const std::string_view line : {
             "corvane_up 0\n",
             "corvane_info{version=\"\",host=\"mail \\\"one\\\"\",mode=\"\"} 1\n",
             "corvane_http_requests_total{code=\"200\"} 2\n",
             "corvane_http_requests_total{code=\"404\"} 1\n",
             "corvane_http_requests_total{code=\"other\"} 1\n",
             "corvane_http_request_duration_seconds_bucket{le=\"0.005\"} 2\n",
             "corvane_http_request_duration_seconds_bucket{le=\"0.25\"} 2\n",
             "corvane_http_request_duration_seconds_bucket{le=\"0.5\"} 3\n",
             "corvane_http_request_duration_seconds_bucket{le=\"10\"} 3\n",
             "corvane_http_request_duration_seconds_bucket{le=\"+Inf\"} 4\n",
             "corvane_http_request_duration_seconds_count 4\n",
             "# TYPE corvane_http_request_duration_seconds histogram\n",
             "# TYPE corvane_http_requests_total counter\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // Figures not known are left out rather than given as a number that is none.
    EXPECT_EQ(text.find("corvane_disk_free_bytes"), std::string::npos);
    EXPECT_EQ(text.find("process_resident_memory_bytes"), std::string::npos);
}

}  // namespace
