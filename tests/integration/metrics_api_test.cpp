// /metrics and the JSON API against the real server: who may scrape, the text format as promtool
// reads it, the cache of Corvane's figures, and the API's changes going through the pages' acts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "server_fixture.h"
#include "support/http_client.h"
#include "with_standin.h"

namespace integration_testing {
namespace {

using testing_support::BasicAuthorization;
using testing_support::GetRequest;

std::string Bearer(std::string_view token) {
    return "Authorization: Bearer " + std::string(token) + "\r\n";
}

// What promtool says of a scrape: empty when it takes it without a word.
std::string PromtoolFindings(const std::filesystem::path& folder, const std::string& scrape) {
    const std::filesystem::path file = folder / "scrape.txt";
    FILE* out = fopen(file.c_str(), "wb");
    if (out == nullptr) return "cannot write " + file.string();
    fwrite(scrape.data(), 1, scrape.size(), out);
    fclose(out);
    std::string findings;
    const std::string command = "promtool check metrics < '" + file.string() + "' 2>&1; echo \"exit $?\"";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            findings.append(buffer, n);
        pclose(pipe);
    }
    return findings == "exit 0\n" ? "" : findings;
}

int Count(const std::vector<std::string>& lines, std::string_view part) {
    int count = 0;
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos) ++count;
    return count;
}

constexpr std::string_view kFiguresRead = "Reading Corvane's figures for the metrics";

TEST_F(Server, SmokeMetricsGoToTheTokenOrTheAdministratorAndPassPromtool) {
    SetPassword("Admin", "adminpw");
    SetPassword("alice", "alicepw");
    StartListening("MetricsToken=scrape-secret\r\n", {});
    struct Case {
        std::string_view name;
        std::string headers;
        int status;
    };
    const Case cases[] = {
        {"the token", Bearer("scrape-secret"), 200},
        {"the administrator", BasicAuthorization("Admin", "adminpw"), 200},
        {"another token", Bearer("scrape-secreT"), 401},
        {"nothing", "", 401},
        {"an owner", BasicAuthorization("alice", "alicepw"), 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = Exchange(port_, GetRequest("/metrics", c.headers));
        EXPECT_EQ(reply.status, c.status) << reply.raw;
        if (c.status != 200) {
            EXPECT_EQ(reply.body.find("corvane_"), std::string::npos);
            continue;
        }
        EXPECT_EQ(reply.Header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
        // No Corvane answers here: its figures of files are there all the same.
        EXPECT_NE(reply.body.find("\ncorvane_up 0\n"), std::string::npos) << reply.body;
        EXPECT_NE(reply.body.find("\ncorvane_mailboxes 3\n"), std::string::npos) << reply.body;
        EXPECT_NE(reply.body.find("corvane_queue_messages{queue=\"mail\"} "), std::string::npos);
        EXPECT_NE(reply.body.find("corvane_http_request_duration_seconds_bucket{le=\"+Inf\"} "),
                  std::string::npos);
        EXPECT_NE(reply.body.find("corvane_login_failures_total{reason=\"wrong-password\"} "),
                  std::string::npos);
        EXPECT_EQ(PromtoolFindings(dir_.path(), reply.body), "") << reply.body;
    }
    Stop();
}

TEST_F(Server, SmokeScrapesWithinMetricsCacheSecondsReadCorvaneOnce) {
    StartListening("MetricsToken=t\r\nMetricsCacheSeconds=3600\r\n", {});
    const auto scrape = [this] { return Exchange(port_, GetRequest("/metrics", Bearer("t"))); };
    const std::string first = scrape().body;
    const std::string second = scrape().body;
    ASSERT_TRUE(
        server_.WaitForLine([](std::string_view line) { return line.find(kFiguresRead) != line.npos; }));
    EXPECT_EQ(Count(server_.OutputLines(), kFiguresRead), 1);
    // The server's own counters are live all the same: the first scrape is counted in the second.
    EXPECT_EQ(first.find("corvane_http_requests_total{code=\"200\"} 1\n"), std::string::npos) << first;
    EXPECT_NE(second.find("corvane_http_requests_total{code=\"200\"} 1\n"), std::string::npos) << second;
    Stop();
}

TEST_F(Server, SmokeWithoutMetricsTokenNoBearerScrapes) {
    SetPassword("Admin", "adminpw");
    StartListening("", {});
    EXPECT_EQ(Exchange(port_, GetRequest("/metrics", Bearer("anything"))).status, 401);
    EXPECT_EQ(Exchange(port_, GetRequest("/metrics", BasicAuthorization("Admin", "adminpw"))).status, 200);
    Stop();
}

class Metrics : public WithStandin {
protected:
    void AddToIni(std::string_view lines) {
        dir_.Write("http.ini", testing_support::ReadWholeFile(dir_.path() / "http.ini") + std::string(lines));
    }
    std::string Scrape() { return Exchange(port_, GetRequest("/metrics", Bearer("t"))).body; }
};

TEST_F(Metrics, ModulesAsTheStandinReportsThemAndOneStatusRequestPerReading) {
    AddToIni("MetricsToken=t\r\nMetricsCacheSeconds=0\r\n");
    StartStandin({"--modules", "P=Offline,I=Not active"});
    StartServer();
    const std::string scrape = Scrape();
    EXPECT_NE(scrape.find("\ncorvane_up 1\n"), std::string::npos) << scrape;
    EXPECT_NE(scrape.find("corvane_info{version=\"4.73\",host=\"demo.corvane.test\",mode=\"program\"} 1"),
              std::string::npos)
        << scrape;
    EXPECT_NE(scrape.find("corvane_module_state{module=\"SMTP server\"} 1\n"), std::string::npos);
    EXPECT_NE(scrape.find("corvane_module_state{module=\"POP3 server\"} 2\n"), std::string::npos);
    EXPECT_NE(scrape.find("corvane_module_state{module=\"IMAP4 server\"} 0\n"), std::string::npos);
    EXPECT_EQ(PromtoolFindings(dir_.path(), scrape), "") << scrape;
    Scrape();
    EXPECT_EQ(Count(server_.OutputLines(), kFiguresRead), 2);
}

TEST_F(Metrics, ACorvaneThatDoesNotAnswerIsDown) {
    AddToIni("MetricsToken=t\r\n");
    StartStandin({"--fault", "no-reply:504"});
    StartServer();
    const std::string scrape = Scrape();
    EXPECT_NE(scrape.find("\ncorvane_up 0\n"), std::string::npos) << scrape;
    EXPECT_EQ(scrape.find("corvane_module_state{"), std::string::npos);
}

// The API's changes, by the pages' acts: what Corvane reads back, the audit trail, the refusals.
TEST_F(WithStandin, ApiChangesAreThePagesActs) {
    StartStandin();
    StartServer();
    const auto api = [this](std::string_view method, std::string_view path, std::string_view user,
                            std::string_view body, std::string_view headers = "X-Requested-With: curl\r\n") {
        return Exchange(port_, std::string(method) + " " + std::string(path) + " HTTP/1.0\r\n" +
                                   BasicAuthorization(user, user == "Admin" ? "adminpw" : "alicepw") +
                                   std::string(headers) +
                                   "Content-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + std::string(body));
    };
    const std::string autoreply =
        R"({"active": true, "text": "Away.", "start": "20270101", "end": "20270102"})";
    // Without proof of intent nothing changes.
    const auto unproved = api("POST", "/api/v1/mailboxes/alice/autoreply", "alice", autoreply, "");
    EXPECT_EQ(unproved.status, 403);
    EXPECT_NE(unproved.body.find("\"error\":"), std::string::npos) << unproved.body;
    EXPECT_EQ(CorvaneSees("--show-mailbox alice").find("Away."), std::string::npos);

    const auto saved = api("POST", "/api/v1/mailboxes/alice/autoreply", "alice", autoreply);
    EXPECT_EQ(saved.status, 200) << saved.raw;
    EXPECT_NE(CorvaneSees("--show-mailbox alice").find("Away."), std::string::npos)
        << CorvaneSees("--show-mailbox alice");
    const auto read = api("GET", "/api/v1/mailboxes/alice", "alice", "");
    EXPECT_NE(
        read.body.find(R"("autoreply":{"active":true,"end":"20270102","start":"20270101","text":"Away."})"),
        std::string::npos)
        << read.body;

    struct Refusal {
        std::string_view name;
        std::string_view method, path, user, body;
        int status;
        std::string_view field;
    };
    const Refusal refusals[] = {
        {"a control character", "POST", "/api/v1/mailboxes/alice/autoreply", "alice",
         R"({"active": true, "text": "x", "exceptions": "a\u0001b"})", 422, "exceptions"},
        {"a date that is none", "POST", "/api/v1/mailboxes/alice/autoreply", "alice",
         R"({"active": true, "text": "x", "start": "20271301", "end": "20271302"})", 422, "start"},
        {"an address that is none", "POST", "/api/v1/mailboxes/alice/forwarding", "alice",
         R"({"addresses": ["no address"]})", 422, "addresses"},
        {"a field the row does not take", "POST", "/api/v1/mailboxes/alice/forwarding", "alice",
         R"({"adresses": []})", 400, "adresses"},
        {"a body that is no JSON", "POST", "/api/v1/mailboxes/alice/forwarding", "alice", "{", 400, ""},
        {"another's mailbox", "GET", "/api/v1/mailboxes/Admin", "alice", "", 403, ""},
        {"another's change", "POST", "/api/v1/mailboxes/Admin/forwarding", "alice",
         R"({"addresses": ["thief@evil.example"]})", 403, ""},
        {"the administrator's list", "GET", "/api/v1/mailboxes", "alice", "", 403, ""},
        {"a mailbox that does not exist", "GET", "/api/v1/mailboxes/nobody", "Admin", "", 404, ""},
        {"no such address", "GET", "/api/v1/nothing", "Admin", "", 404, ""},
        {"a method the address does not take", "DELETE", "/api/v1/status", "Admin", "", 405, ""},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const auto reply = api(r.method, r.path, r.user, r.body);
        EXPECT_EQ(reply.status, r.status) << reply.raw;
        EXPECT_EQ(reply.Header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_NE(reply.body.find("\"error\":"), std::string::npos) << reply.body;
        if (!r.field.empty()) {
            EXPECT_NE(reply.body.find("\"field\":\"" + std::string(r.field) + "\""), std::string::npos)
                << reply.body;
        }
    }
    EXPECT_EQ(CorvaneSees("--show-mailbox Admin").find("thief"), std::string::npos);

    // The module pause of the status page, and its line in the audit trail.
    EXPECT_EQ(api("POST", "/api/v1/modules/smtp/pause", "Admin", "").status, 200);
    EXPECT_NE(
        Page("action=tools&service=status").find("SMTP server - <font color=\"yellow\">paused</font><BR>"),
        std::string::npos);
    EXPECT_EQ(api("POST", "/api/v1/modules/smtp/unpause", "Admin", "").status, 200);
    EXPECT_EQ(api("POST", "/api/v1/modules/nosuch/pause", "Admin", "").status, 422);
    const std::string trail = testing_support::ReadWholeFile(dir_.path() / "audit.log");
    EXPECT_NE(trail.find("pause: smtp, reply: "), std::string::npos) << trail;
    EXPECT_NE(trail.find("autoreply saved: on from 2027-01-01 to 2027-01-02"), std::string::npos) << trail;
}

// A token made on the settings page works as its user's login and proof of intent, is kept only as
// a hash, and stops working at once when revoked.
TEST_F(WithStandin, ApiTokensAreMadeShownOnceAndRevokedAtOnce) {
    StartStandin();
    StartServer();
    const auto made = Post("action=mailbox&service=apitokens&make=1", "alice", "X-Requested-With: test\r\n");
    const std::string_view mark = "<code class=\"api-token\">";
    const std::size_t at = made.body.find(mark);
    ASSERT_NE(at, std::string::npos) << made.body;
    const std::string token =
        made.body.substr(at + mark.size(), made.body.find('<', at + mark.size()) - at - mark.size());
    const std::string id = token.substr(0, token.find('.'));
    ASSERT_EQ(token.size(), 16 + 1 + 64) << token;
    const std::string secrets = testing_support::ReadWholeFile(dir_.path() / "auth-secrets.ini");
    EXPECT_EQ(secrets.find(token.substr(17)), std::string::npos) << "the token's secret is stored";
    EXPECT_NE(secrets.find("[Tokens alice]\r\nToken=" + id + ":"), std::string::npos) << secrets;
    // The list shows the id alone.
    const std::string list = Post("action=mailbox&service=apitokens", "alice").body;
    EXPECT_NE(list.find(id), std::string::npos);
    EXPECT_EQ(list.find(token.substr(17)), std::string::npos);

    const auto with_token = [&](std::string_view method, std::string_view path, std::string_view body = "") {
        return Exchange(port_, std::string(method) + " " + std::string(path) + " HTTP/1.0\r\n" +
                                   Bearer(token) + "Content-Length: " + std::to_string(body.size()) +
                                   "\r\n\r\n" + std::string(body));
    };
    EXPECT_EQ(with_token("GET", "/api/v1/mailboxes/alice").status, 200);
    EXPECT_EQ(with_token("GET", "/api/v1/mailboxes/Admin").status, 403);
    EXPECT_EQ(with_token("GET", "/api/v1/status").status, 403);
    // The token is the proof of intent: no header beside it.
    EXPECT_EQ(with_token("POST", "/api/v1/mailboxes/alice/forwarding", R"({"addresses": ["a@example.test"]})")
                  .status,
              200);
    EXPECT_NE(CorvaneSees("--show-mailbox alice").find("a@example.test"), std::string::npos);

    Post("action=mailbox&service=apitokens&revoke=" + id, "alice", "X-Requested-With: test\r\n");
    const auto revoked = with_token("GET", "/api/v1/mailboxes/alice");
    EXPECT_EQ(revoked.status, 401);
    EXPECT_NE(revoked.body.find("\"error\":"), std::string::npos) << revoked.body;
    EXPECT_EQ(testing_support::ReadWholeFile(dir_.path() / "auth-secrets.ini").find(id), std::string::npos);
    const std::string trail = testing_support::ReadWholeFile(dir_.path() / "audit.log");
    EXPECT_NE(trail.find("API token made: " + id), std::string::npos) << trail;
    EXPECT_NE(trail.find("API token revoked: " + id), std::string::npos) << trail;
    EXPECT_EQ(trail.find(token.substr(17)), std::string::npos);
}

}  // namespace
}  // namespace integration_testing
