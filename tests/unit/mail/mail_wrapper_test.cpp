#include "mail/mail_wrapper.h"

#include <gtest/gtest.h>

#include "mail_fixture.h"

namespace {

using mail_testing::Stored;

class MailWrapper : public ::testing::Test {
protected:
    mail::TMailWrapper& Load(std::string_view message, std::string_view name = "00000001.CNM") {
        wrapper_ = std::make_unique<mail::TMailWrapper>(files_, locale_);
        wrapper_->MessageFile = temp_.Write(name, Stored(message)).string();
        wrapper_->LoadMessage();
        return *wrapper_;
    }

    testing_support::TempDir temp_;
    platform::Files files_;
    mail::MailLocale locale_ = mail_testing::EnglishLocale();
    std::unique_ptr<mail::TMailWrapper> wrapper_;
};

constexpr std::string_view kAlternative =
    "Subject: alt\n"
    "Content-Type: multipart/alternative; boundary=\"XY\"\n\n"
    "--XY\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
    "caf=E9\n"
    "--XY\nContent-Type: text/html\n\n<p>caf&eacute;</p>\n"
    "--XY--\n";

TEST_F(MailWrapper, AMissingFileIsAnEmptyMessage) {
    mail::TMailWrapper wrapper(files_, locale_);
    wrapper.MessageFile = (temp_.path() / "missing.CNM").string();
    wrapper.LoadMessage();
    std::string body;
    std::vector<std::string> headers;
    wrapper.StreamPart(body, 0, headers);
    EXPECT_EQ(body, "");
    EXPECT_EQ(headers, (std::vector<std::string>{
                           "Content-type: /", "Content-Disposition: attachment; filename=\"mimepart.txt\""}));
}

TEST_F(MailWrapper, DownloadsOfTheWholeMessageAndOfParts) {
    mail::TMailWrapper& whole = Load("Subject: x\n\nno final line end");
    std::string body;
    std::vector<std::string> headers;
    whole.DumpMessage(body, headers, "00001A2B.CNM");
    EXPECT_EQ(body, "Subject: x\r\n\r\nno final line end\r\n");
    EXPECT_EQ(headers,
              (std::vector<std::string>{"Content-Type: application/octet-stream; name=00001A2B.CNM",
                                        "Content-Disposition: attachment; filename=\"00001A2B.CNM\""}));
    headers.clear();
    body.clear();
    whole.DumpMessage(body, headers, "");
    EXPECT_EQ(headers[1], "Content-Disposition: attachment; filename=\"mimedump.txt\"");

    struct Case {
        std::string message;
        int part;
        std::string body;
        std::string type;
        std::string file_name;
    };
    const Case cases[] = {
        {"Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\nY2Fmw6k=\n", 0,
         "caf\xE9", "TEXT/PLAIN", "mimepart.txt"},
        {std::string(kAlternative), 0, "", "MULTIPART/ALTERNATIVE", "mimepart.txt"},
        {std::string(kAlternative), 1, "caf\xE9\r\n", "TEXT/PLAIN", "mimepart.txt"},
        {std::string(kAlternative), 3, "", "/", "mimepart.txt"},  // beyond the last part
        {std::string(kAlternative), -1, "", "/", "mimepart.txt"},
        {"Content-Type: image/png; name=\"a\"\"b.png\"\nContent-Transfer-Encoding: base64\n\niVBO\n", 0,
         "\x89PN", "IMAGE/PNG", "a_b.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 50) + " part " + std::to_string(c.part));
        mail::TMailWrapper& wrapper = Load(c.message);
        body.clear();
        headers.clear();
        wrapper.StreamPart(body, c.part, headers);
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(headers, (std::vector<std::string>{
                               "Content-type: " + c.type,
                               "Content-Disposition: attachment; filename=\"" + c.file_name + "\""}));
    }
}

TEST(HeaderSafeFileName, QuotesBackslashesAndControlsBecomeUnderscores) {
    EXPECT_EQ(mail::HeaderSafeFileName("a\"b\\c\r\nd\te\x7F.txt"), "a_b_c__d_e_.txt");
    EXPECT_EQ(mail::HeaderSafeFileName("caf\xE9 (1).pdf"), "caf\xE9 (1).pdf");
}

}  // namespace
