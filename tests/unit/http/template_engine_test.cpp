#include "http/template_engine.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// A web root and a worker without a connection, for the engine alone.
class TemplateEngine : public ::testing::Test {
protected:
    Lines Run(http::Params params = {}) {
        http::Output output;
        pages_.dispatch = [this](http::Params& p, http::Output& out, std::string_view,
                                 std::string_view user) {
            user_seen_ = std::string(user);
            params_seen_ = p;
            http::AppendHtml(out, generated_);
        };
        result_ = http::RunTemplateEngine(params, worker_, output, {files_, root_, true}, pages_);
        return output;
    }

    testing_support::TempDir dir_;
    std::string root_ = dir_.str();
    platform::Files files_;
    http::TTCPHttpThrd worker_{platform::kInvalidSocket, std::make_shared<http::WorkerSetup>()};
    http::PageServices pages_;
    std::string generated_ = "<p>generated</p>\r\n<p>second</p>";
    std::string user_seen_;
    http::Params params_seen_;
    int result_ = 0;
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
    EXPECT_EQ(Run(), expected);
    EXPECT_EQ(result_, 200);
    EXPECT_EQ(worker_.Headers, Lines{"Content-type: text/html"});
}

TEST_F(TemplateEngine, HeadAndTailSurroundTheGeneratedLinesAndTheMarkerBodyGoes) {
    dir_.Write("template.html", "<html>\n<body>\r\n<!--## menu\r\nmore\r\n##-->\r\n<p>tail</p>\r\n</html>");
    EXPECT_EQ(Run(),
              (Lines{"<html>", "<body>", "<p>generated</p>", "<p>second</p>", "\r\n<p>tail</p>\r\n</html>"}));
}

TEST_F(TemplateEngine, TemplateWithoutMarkerIsSentWholeBeforeTheGeneratedLines) {
    dir_.Write("template.html", "<h1>top</h1>\r\n");
    EXPECT_EQ(Run(), (Lines{"<h1>top</h1>", "<p>generated</p>", "<p>second</p>", "</body></html>"}));
    dir_.Write("template.html", "<h1>top</h1><!--## no end");
    EXPECT_EQ(Run(), (Lines{"<h1>top</h1>", "<p>generated</p>", "<p>second</p>", "</body></html>"}));
}

TEST_F(TemplateEngine, EmptyTemplateGivesNoHeadAtAll) {
    dir_.Write("template.html", std::string("\0<html>", 7));
    EXPECT_EQ(Run(), (Lines{"<p>generated</p>", "<p>second</p>", "</body></html>"}));
}

TEST_F(TemplateEngine, TheFirstTemplateParameterChoosesCutTo20Characters) {
    dir_.Write("usermbox.html", "owner<!--####-->");
    dir_.Write("abcdefghijklmnopqrst", "cut<!--####-->");
    EXPECT_EQ(Run({"template=usermbox.html", "template=other.html"}).front(), "owner");
    EXPECT_EQ(Run({"template=abcdefghijklmnopqrstuvwxyz"}).front(), "cut");
    EXPECT_EQ(Run({"template=missing.html"}).front(), kFallbackHead.front());
}

TEST_F(TemplateEngine, ATemplateNameNeverLeavesTheWebRoot) {
    dir_.Write("web/template.html", "inside<!--####-->");
    dir_.Write("secret.txt", "outside");
    root_ = (dir_.path() / "web").string();
    for (const char* name : {"template=..\\secret.txt", "template=../secret.txt", "template=C:secret.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run({name}).front(), kFallbackHead.front());
    }
}

TEST_F(TemplateEngine, CurrentUserIsTheAuthenticatedOneCutTo80) {
    worker_.User = std::string(100, 'u');
    Run();
    EXPECT_EQ(user_seen_, std::string(80, 'u'));
    http::Params params;
    http::Output output;
    http::RunTemplateEngine(params, worker_, output, {files_, root_, false}, pages_);
    EXPECT_EQ(user_seen_, "");
}

TEST_F(TemplateEngine, NoPageTurnsIntoADownloadWithoutTheHtmlType) {
    std::string streamed;
    pages_.stream_whole_message = [&](http::Params&, http::TTCPHttpThrd& worker) {
        streamed = "message";
        worker.Headers.push_back("Content-type: message/rfc822");
    };
    pages_.stream_single_part = [&](http::Params&, http::TTCPHttpThrd&) { streamed = "part"; };
    http::Output output;
    pages_.dispatch = [](http::Params&, http::Output& out, std::string_view, std::string_view) {
        out.clear();
    };
    http::Params whole = {"streammsg=1"};
    EXPECT_EQ(http::RunTemplateEngine(whole, worker_, output, {files_, root_, true}, pages_), 200);
    EXPECT_EQ(streamed, "message");
    EXPECT_EQ(worker_.Headers, Lines{"Content-type: message/rfc822"});
    EXPECT_TRUE(output.empty());
    http::Params part = {"streampart=2"};
    http::RunTemplateEngine(part, worker_, output, {files_, root_, true}, pages_);
    EXPECT_EQ(streamed, "part");
}

}  // namespace
