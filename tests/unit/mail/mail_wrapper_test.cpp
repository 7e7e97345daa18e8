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
    whole.DumpMessage(body, headers, "Report.eml");
    EXPECT_EQ(body, "Subject: x\r\n\r\nno final line end\r\n");
    EXPECT_EQ(headers,
              (std::vector<std::string>{"Content-Type: message/rfc822",
                                        "Content-Disposition: attachment; filename=\"Report.eml\""}));

    struct Case {
        std::string message;
        int part;
        std::string body;
        std::string type;
        std::string file_name;
        bool found = true;
    };
    const Case cases[] = {
        {"Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\nY2Fmw6k=\n", 0,
         "caf\xE9", "TEXT/PLAIN", "mimepart.txt"},
        {std::string(kAlternative), 0, "", "MULTIPART/ALTERNATIVE", "mimepart.txt"},
        {std::string(kAlternative), 1, "caf\xE9\r\n", "TEXT/PLAIN", "mimepart.txt"},
        {std::string(kAlternative), 2, "<p>caf&eacute;</p>\r\n", "TEXT/HTML",
         "mimepart.txt"},                                                // the last part
        {std::string(kAlternative), 3, "", "/", "mimepart.txt", false},  // beyond the last part
        {std::string(kAlternative), -1, "", "/", "mimepart.txt", false},
        {"Content-Type: image/png; name=\"a\"\"b.png\"\nContent-Transfer-Encoding: base64\n\niVBO\n", 0,
         "\x89PN", "IMAGE/PNG", "a_b.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 50) + " part " + std::to_string(c.part));
        mail::TMailWrapper& wrapper = Load(c.message);
        body.clear();
        headers.clear();
        EXPECT_EQ(wrapper.StreamPart(body, c.part, headers), c.found);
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

// A Polish sender, raw Windows-1250 bytes in a header, a Russian subject and body, an attachment
// named with a raw byte: on a Windows-1250 system whose pages are in UTF-8.
constexpr std::string_view kForeignMessage =
    "From: =?ISO-8859-2?Q?Pawe=B3_Zieli=F1ski?= <pawel@example.pl>\n"
    "To: Zieli\xF1ski <z@example.pl>\n"
    "Subject: =?UTF-8?B?0J7RgtC/0YPRgdC6INC00L4g0L/QvtC90LXQtNC10LvRjNC90LjQutCw?=\n"
    "Content-Type: multipart/mixed; boundary=B\n\n"
    "--B\nContent-Type: text/plain; charset=koi8-r\n\n\xF0\xD2\xC9\xD7\xC5\xD4\n"
    "--B\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
    "filename=\"\xB3.bin\"\n\nx\n"
    "--B--\n";

TEST_F(MailWrapper, PagesInUtf8ShowEveryTextInUtf8) {
    locale_.system_charset = mail::CharsetId::kWindows1250;
    locale_.page_charset = mail::CharsetId::kUtf8;
    mail::TMailWrapper& message = Load(kForeignMessage);
    EXPECT_EQ(message.From(), "Pawe\xC5\x82 Zieli\xC5\x84ski <pawel@example.pl>");
    EXPECT_EQ(message.To(), std::vector<std::string>{"Zieli\xC5\x84ski <z@example.pl>"});
    const std::string russian_subject =
        "\xD0\x9E\xD1\x82\xD0\xBF\xD1\x83\xD1\x81\xD0\xBA \xD0\xB4\xD0\xBE "
        "\xD0\xBF\xD0\xBE\xD0\xBD\xD0\xB5\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xBD\xD0\xB8\xD0\xBA\xD0\xB0";
    EXPECT_EQ(message.Subject(), russian_subject);
    EXPECT_EQ(message.RawHeaderLines(true)[2], "Subject: " + russian_subject);
    EXPECT_EQ(message.RawHeaderLines(false)[1], "To: Zieli\xC5\x84ski <z@example.pl>");

    const mail::ShownBody body = message.Body();
    ASSERT_EQ(body.parts.size(), 1u);
    ASSERT_TRUE(body.parts[0].text);
    EXPECT_EQ(body.parts[0].text->text, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n");
    const auto attachments = message.Attachments();
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(attachments[0].file_name, "\xC5\x82.bin");

    // A text part's download says which charset its text is in; the other parts keep their type.
    std::string text;
    std::vector<std::string> headers;
    message.StreamPart(text, 1, headers);
    EXPECT_EQ(text, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n");
    EXPECT_EQ(headers[0], "Content-type: TEXT/PLAIN; charset=UTF-8");
    headers.clear();
    std::string binary;
    message.StreamPart(binary, 2, headers);
    EXPECT_EQ(headers[0], "Content-type: APPLICATION/OCTET-STREAM");

    // In the system's charset, as ever: what Windows-1250 cannot hold is lost, and no charset is named.
    locale_.page_charset.reset();
    mail::TMailWrapper& system = Load(kForeignMessage);
    EXPECT_EQ(system.From(), "Pawe\xB3 Zieli\xF1ski <pawel@example.pl>");
    EXPECT_EQ(system.To(), std::vector<std::string>{"Zieli\xF1ski <z@example.pl>"});
    headers.clear();
    text.clear();
    system.StreamPart(text, 1, headers);
    EXPECT_EQ(headers[0], "Content-type: TEXT/PLAIN");
}

// A message downloads as a file named after its subject that no browser or file system takes for
// anything else: no folder, quote, control or reserved character, and UTF-8 as RFC 6266 gives it.
TEST(MessageDownloadName, IsASafeFileNameAfterTheSubjectOrTheId) {
    const mail::MailLocale locale = mail_testing::EnglishLocale();  // Windows-1252
    struct Case {
        std::string subject;
        std::string disposition;
    };
    const Case cases[] = {
        {"Quarterly report", "filename=\"Quarterly report.eml\""},
        {"", "filename=\"00001A2B.eml\""},
        {"../../etc/passwd", "filename=\"etc passwd.eml\""},
        {"C:\\boot.ini", "filename=\"C boot.ini.eml\""},
        {"say \"hi\"\r\nX-Injected: 1", "filename=\"say hi X-Injected 1.eml\""},
        {"a*b?c<d>e|f\x7f", "filename=\"a b c d e f.eml\""},
        {"...", "filename=\"00001A2B.eml\""},
        {"caf\xE9 \x80", "filename=\"caf__ ___.eml\"; filename*=UTF-8''caf%C3%A9%20%E2%82%AC.eml"},
        {std::string(300, 'x'), "filename=\"" + std::string(120, 'x') + ".eml\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.subject));
        std::vector<std::string> headers;
        mail::AddDumpHeaders(headers, mail::MessageDownloadName(c.subject, "00001A2B.CNM", locale));
        EXPECT_EQ(headers, (std::vector<std::string>{"Content-Type: message/rfc822",
                                                     "Content-Disposition: attachment; " + c.disposition}));
    }
    // Cut short, a name never ends inside a character.
    const std::string long_name = mail::MessageDownloadName(std::string(119, 'x') + "\xE9", "", locale);
    EXPECT_EQ(long_name, std::string(119, 'x') + ".eml");
}

}  // namespace
