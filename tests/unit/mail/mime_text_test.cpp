#include "mail/mime_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MimeText, FetchQuotedCutsOutsideQuotesOnly) {
    std::string_view rest = R"("Doe, Jane" <jane@example.test>, bob@example.test,, "a""b")";
    std::vector<std::string_view> items;
    while (!rest.empty())
        items.push_back(mail::FetchQuoted(rest, ',', '"'));
    EXPECT_EQ(items, (std::vector<std::string_view>{R"("Doe, Jane" <jane@example.test>)", " bob@example.test",
                                                    "", R"( "a""b")"}));
}

TEST(MimeText, UnquoteAndTextBeforeAndAfter) {
    EXPECT_EQ(mail::Unquote(R"("report.pdf")", '"'), "report.pdf");
    EXPECT_EQ(mail::Unquote(R"("")", '"'), "");
    EXPECT_EQ(mail::Unquote(R"("say ""hi""")", '"'), R"(say "hi")");
    EXPECT_EQ(mail::Unquote("plain", '"'), "plain");
    EXPECT_EQ(mail::TextBefore("text/plain", "/"), "text");
    EXPECT_EQ(mail::TextAfter("text/plain", "/"), "plain");
    EXPECT_EQ(mail::TextBefore("none", "/"), "none");
    EXPECT_EQ(mail::TextAfter("none", "/"), "none");
}

TEST(MimeText, HeaderParameterFindsTheFirstItemThatIsTheName) {
    struct Case {
        const char* line;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {R"(Content-Type: text/html; charset="utf-8")", "charset", "utf-8"},
        {"Content-Type: text/plain; CHARSET = iso-8859-2 ", "charset", "iso-8859-2"},
        {R"(Content-Type: multipart/mixed; boundary="a;b")", "Boundary", "a;b"},
        {R"(Content-Disposition: attachment; filename*=utf-8''x.pdf; filename="y.pdf")", "FileName", "y.pdf"},
        {"Content-Type: text/plain; name", "name", ""},              // an empty rest ends the search
        {"Content-Type: text/plain; names=a; name=b", "name", "b"},  // a rest without "=" is skipped
        {"Content-Type: text/plain", "charset", ""},
        {"charset=first; charset=second", "charset", "first"},  // the first item counts too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(mail::HeaderParameter(c.line, c.name), c.value);
    }
}

TEST(MimeText, UnfoldHeaderJoinsContinuationLines) {
    const std::vector<std::string_view> lines = {
        "Subject: first", "\tsecond", "  third\tpart", "X-A: 1",      "\"quoted",   ":colon", "=equals",
        "X-B: 2",         "",         "body",          "X-Last: end", " not joined"};
    std::size_t index = 0;
    EXPECT_EQ(mail::UnfoldHeader(lines, index), "Subject: first second third part");
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(mail::UnfoldHeader(lines, index), "X-A: 1 \"quoted :colon =equals");
    EXPECT_EQ(mail::UnfoldHeader(lines, index), "X-B: 2");
    EXPECT_EQ(mail::UnfoldHeader(lines, index), "");  // the blank line that ends a header
    EXPECT_EQ(index, 9u);
    index = 10;
    // A continuation that is the very last line is not joined.
    EXPECT_EQ(mail::UnfoldHeader(lines, index), "X-Last: end");
    EXPECT_EQ(mail::UnfoldHeader(lines, index), " not joined");
    EXPECT_EQ(mail::UnfoldHeader(lines, index), "");
    EXPECT_EQ(index, lines.size());
}

}  // namespace
