#include "http/template_engine.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// Each line with the CR LF it is sent with.
std::string Joined(const Lines& lines) {
    std::string joined;
    for (const auto& line : lines)
        joined += line + "\r\n";
    return joined;
}

std::string FirstLine(const std::string& body) {
    return body.substr(0, body.find("\r\n"));
}

// A web root for the engine alone.
class TemplateEngine : public ::testing::Test {
protected:
    std::string Run(http::Params params = {}) {
        response_ = http::RunTemplateEngine(params, generated_, {files_, root_});
        return response_.body;
    }

    testing_support::TempDir dir_;
    std::string root_ = dir_.str();
    platform::Files files_;
    std::string generated_ = "<p>generated</p>\r\n<p>second</p>";
    http::Response response_;
};

const Lines kFallbackHead = {
    "<html><head><title>Corvane tools</title>",
    "<STYLE TYPE=\"text/css\">BODY, TABLE {font-family: Helvetica,Arial,sans-serif; "
    "font-size:12px;}</STYLE></head>",
    "<body bgcolor=\"white\" text=\"black\" link=\"#404040\" vlink=\"#404040\"><basefont "
    "face=\"arial,helvetica,sans-serif\" size=\"3\">",
};

TEST_F(TemplateEngine, WithoutTemplateTheFallbackFramesThePage) {
    Lines expected = kFallbackHead;
    expected.insert(expected.end(), {"<p>generated</p>", "<p>second</p>", "</body></html>"});
    EXPECT_EQ(Run(), Joined(expected));
    EXPECT_EQ(response_.status, 200);
    EXPECT_EQ(response_.headers, Lines{"Content-type: text/html"});
}

TEST_F(TemplateEngine, HeadAndTailSurroundTheGeneratedLinesAndTheMarkerBodyGoes) {
    dir_.Write("template.html", "<html>\n<body>\r\n<!--## menu\r\nmore\r\n##-->\r\n<p>tail</p>\r\n</html>");
    EXPECT_EQ(Run(), Joined(Lines{"<html>", "<body>", "<p>generated</p>", "<p>second</p>",
                                  "\r\n<p>tail</p>\r\n</html>"}));
}

TEST_F(TemplateEngine, TemplateWithoutMarkerIsSentWholeBeforeTheGeneratedLines) {
    dir_.Write("template.html", "<h1>top</h1>\r\n");
    EXPECT_EQ(Run(), Joined(Lines{"<h1>top</h1>", "<p>generated</p>", "<p>second</p>", "</body></html>"}));
    dir_.Write("template.html", "<h1>top</h1><!--## no end");
    EXPECT_EQ(Run(), Joined(Lines{"<h1>top</h1>", "<p>generated</p>", "<p>second</p>", "</body></html>"}));
}

TEST_F(TemplateEngine, EmptyTemplateGivesNoHeadAtAll) {
    dir_.Write("template.html", std::string("\0<html>", 7));
    EXPECT_EQ(Run(), Joined(Lines{"<p>generated</p>", "<p>second</p>", "</body></html>"}));
}

TEST_F(TemplateEngine, TheFirstTemplateParameterChoosesCutTo20Characters) {
    dir_.Write("usermbox.html", "owner<!--####-->");
    dir_.Write("abcdefghijklmnopqrst", "cut<!--####-->");
    EXPECT_EQ(FirstLine(Run({"template=usermbox.html", "template=other.html"})), "owner");
    EXPECT_EQ(FirstLine(Run({"template=abcdefghijklmnopqrstuvwxyz"})), "cut");
    EXPECT_EQ(FirstLine(Run({"template=missing.html"})), kFallbackHead.front());
}

TEST_F(TemplateEngine, ATemplateNameNeverLeavesTheWebRoot) {
    dir_.Write("web/template.html", "inside<!--####-->");
    dir_.Write("secret.txt", "outside");
    root_ = (dir_.path() / "web").string();
    for (const char* name : {"template=..\\secret.txt", "template=../secret.txt", "template=C:secret.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FirstLine(Run({name})), kFallbackHead.front());
    }
}

TEST_F(TemplateEngine, APageCharsetOfItsOwnIsDeclaredAndTheTemplateConvertedToIt) {
    dir_.Write("template.html",
               "<head><META Charset=\"windows-1252\"><meta http-equiv=\"Content-Type\" "
               "content=\"text/html; charset=windows-1252\"><meta charset=x><title>\xE9</title>\r\n"
               "<!--## ##--><p>\xE9 charset=tail</p>");
    generated_ = "<p>\xC3\xA9 as generated</p>";
    // Latin-1 to UTF-8 for the two bytes the template holds.
    const http::PageCharset utf8{"UTF-8", [](std::string_view text) {
                                     std::string converted;
                                     for (const char c : text)
                                         converted +=
                                             c == '\xE9' ? std::string("\xC3\xA9") : std::string(1, c);
                                     return converted;
                                 }};
    response_ = http::RunTemplateEngine({}, generated_, {files_, root_, &utf8});
    EXPECT_EQ(response_.headers, Lines{"Content-type: text/html; charset=UTF-8"});
    EXPECT_EQ(response_.body, Joined(Lines{"<head><META Charset=\"UTF-8\"><meta http-equiv=\"Content-Type\" "
                                           "content=\"text/html; charset=UTF-8\"><meta charset=UTF-8>"
                                           "<title>\xC3\xA9</title>",
                                           "<p>\xC3\xA9 as generated</p>", "<p>\xC3\xA9 charset=tail</p>"}));
}

}  // namespace
