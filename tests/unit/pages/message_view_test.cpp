#include "pages/message_view.h"

#include <gtest/gtest.h>

#include "../mail/mail_fixture.h"
#include "pages/mime_type_words.h"

namespace {

using mail_testing::Stored;

constexpr std::string_view kBox = "<TEXTAREA ROWS=\"4\" COLS=\"72\" READONLY>\r\n";

// A text box opened in its label, which names what it shows of which message.
std::string Box(std::string_view label) {
    return "<label><span class=\"sr-only\">" + std::string(label) + "</span>" + std::string(kBox);
}
constexpr std::string_view kBoxEnd = "</TEXTAREA></label><BR>\r\n";

class MessageView : public ::testing::Test {
protected:
    mail::TMailWrapper& Load(std::string_view message, std::string_view name = "00000001.CNM") {
        wrapper_ = std::make_unique<mail::TMailWrapper>(files_, locale_);
        wrapper_->MessageFile = temp_.Write(name, Stored(message)).string();
        wrapper_->LoadMessage();
        return *wrapper_;
    }

    static std::string Link(int part) {
        return "<a href=\"/?action=exec&msgid=00000001.CNM&account=bob&streampart=" + std::to_string(part) +
               "\">";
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

// The text once, decoded; the stored bytes behind "Show source".
constexpr std::string_view kSourceOpen = "<details class=\"source\"><summary>Show source</summary>\r\n";
constexpr std::string_view kSourceClose = "</details>\r\n";

TEST_F(MessageView, AMessageShowsItsTextOnceWithItsSourceBehindASwitch) {
    mail::TMailWrapper& wrapper = Load("Subject: plain\n\nhello\nworld\n");
    EXPECT_EQ(pages::BodyHtml(wrapper, true, {"00000001.CNM", "bob"}).str(),
              std::string(kSourceOpen) + Box("Source of 00000001.CNM") + "hello\r\nworld\r\n\r\n" +
                  std::string(kBoxEnd) + std::string(kSourceClose) + "<p class=\"part\">Text " + Link(0) +
                  "save to file</a></p>\r\n" + Box("Text of 00000001.CNM") + "hello\r\nworld\r\n" +
                  std::string(kBoxEnd));
    // Quoted-printable in another charset: the source keeps the stored bytes, the text is decoded.
    const std::string decoded =
        pages::BodyHtml(Load("Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: "
                             "quoted-printable\n\ncaf=E9\n"),
                        true, {"00000001.CNM", "bob"})
            .str();
    EXPECT_NE(decoded.find(Box("Source of 00000001.CNM") + "caf=E9\r\n"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find(Box("Text of 00000001.CNM") + "caf\xE9\r\n"), std::string::npos) << decoded;
    EXPECT_LT(decoded.find(std::string(kSourceClose)), decoded.find("Text of"));
}

TEST_F(MessageView, AlternativePartsAreNumberedInWalkOrder) {
    mail::TMailWrapper& wrapper = Load(kAlternative);
    EXPECT_EQ(
        pages::BodyHtml(wrapper, true, {"00000001.CNM", "bob"}).str(),
        "<p class=\"part\">Text " + Link(1) + "save to file</a></p>\r\n" +
            Box("Text of 00000001.CNM, part 1") + "caf\xE9\r\n" + std::string(kBoxEnd) +
            "<p class=\"part\">HTML text " + Link(2) +
            "save to file</a> <a "
            "href=\"/?action=exec&amp;msgid=00000001.CNM&amp;account=bob&amp;showpart=2\">view</a></p>\r\n");
    EXPECT_EQ(pages::AttachmentsHtml(wrapper, {"00000001.CNM", "bob"}).str(), "");
}

TEST_F(MessageView, AttachmentsAreListedOnlyInTheAttachmentList) {
    mail::TMailWrapper& wrapper = Load(
        "Content-Type: multipart/mixed; boundary=B\n\n"
        "--B\n\nSee the report.\n"
        "--B\nContent-Type: application/pdf; name=\"x.pdf\"\n"
        "Content-Disposition: attachment; filename=\"C:\\docs\\report.pdf\"\n"
        "Content-Description: Q1 <final>\nContent-Transfer-Encoding: base64\n\nJVBERi0=\n"
        "--B\nContent-Type: text/plain\nContent-Disposition: attachment\n\nnotes\n"
        "--B--\n");
    const std::string body = pages::BodyHtml(wrapper, true, {"00000001.CNM", "bob"}).str();
    EXPECT_NE(body.find("<p class=\"part\">Text " + Link(1)), std::string::npos);
    EXPECT_EQ(body.find("PDF"), std::string::npos);
    EXPECT_EQ(body.find("notes"), std::string::npos);
    EXPECT_EQ(
        pages::AttachmentsHtml(wrapper, {"00000001.CNM", "bob"}).str(),
        "<ul class=\"attachments\"><li>Attachment: report.pdf (PDF document, 5 bytes) Q1 &lt;final&gt;" +
            Link(2) + " save to file</a></li><li>Attachment (Text, 7 bytes)" + Link(3) +
            " save to file</a></li></ul>\r\n");
}

// Files uuencoded in a text, as older mail programs send them, are attachments like the others:
// the text names each where it stood, the list has its name and size and a link to its bytes.
TEST_F(MessageView, UuencodedFilesInATextAreAttachments) {
    mail::TMailWrapper& wrapper = Load(
        "Subject: old gateway\n\nThe notes:\n"
        "begin 644 notes.txt\n42&5L;&\\L(&]L9\"!G871E=V%Y(0H \n`\nend\n"
        "Bye\n");
    const std::string body = pages::BodyHtml(wrapper, true, {"00000001.CNM", "bob"}).str();
    EXPECT_NE(body.find(Box("Text of 00000001.CNM") + "The notes:\r\n[Attachment: notes.txt]\r\nBye\r\n"),
              std::string::npos)
        << body;
    EXPECT_EQ(pages::AttachmentsHtml(wrapper, {"00000001.CNM", "bob"}).str(),
              "<ul class=\"attachments\"><li>Attachment: notes.txt (File, 20 bytes)"
              "<a href=\"/?action=exec&msgid=00000001.CNM&account=bob&streampart=0&uufile=0\"> save to "
              "file</a></li></ul>\r\n");
}

// Without its boundary, or with one that never comes, a multipart is its text.
TEST_F(MessageView, AMultipartWithoutItsBoundaryShowsItsText) {
    for (const std::string type : {"multipart/mixed", "multipart/alternative; boundary=NEVER"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(pages::BodyHtml(Load("Content-Type: " + type + "\n\nHello Bob\n--\nTess\n"), true,
                                  {"00000001.CNM", "bob"})
                      .str(),
                  "<p class=\"part\">Text</p>\r\n" + Box("Text of 00000001.CNM") +
                      "Hello Bob\r\n--\r\nTess\r\n\r\n" + std::string(kBoxEnd));
    }
}

TEST_F(MessageView, EmptyPartsEpiloguesAndEscaping) {
    // A text part whose body is empty gets its line but no text box.
    EXPECT_EQ(pages::BodyHtml(Load("Content-Type: text/plain\n\n"), true, {"00000001.CNM", "bob"}).str(),
              "<p class=\"part\">Text " + Link(0) + "save to file</a></p>\r\n");
    // One empty line after the closing delimiter is an epilogue of one line break.
    EXPECT_EQ(pages::BodyHtml(Load("Content-Type: multipart/mixed; boundary=B\n\n--B\n\n--B--\n\n"), true,
                              {"00000001.CNM", "bob"})
                  .str(),
              std::string(kSourceOpen) + Box("Source of 00000001.CNM") + "\r\n\r\n" + std::string(kBoxEnd) +
                  std::string(kSourceClose) + "<p class=\"part\">Text " + Link(1) +
                  "save to file</a></p>\r\n");
    // What the message holds cannot leave its text box or its link.
    const std::string hostile =
        pages::BodyHtml(Load("Subject: \"<b>\" & co\n\n</TEXTAREA><script>x()</script>\n"), true,
                        {"a\"b&c.CNM", "b o\"b"})
            .str();
    EXPECT_EQ(hostile.find("<script>"), std::string::npos);
    EXPECT_EQ(hostile.find("</TEXTAREA><script>"), std::string::npos);
    EXPECT_NE(hostile.find("msgid=a%22b%26c.CNM&account=b%20o%22b&streampart=0"), std::string::npos);
    EXPECT_NE(hostile.find("<span class=\"sr-only\">Source of a&quot;b&amp;c.CNM</span>"), std::string::npos);
    EXPECT_EQ(pages::SubjectLine(*wrapper_, true).str(), "Subject: &quot;&lt;b&gt;&quot; &amp; co<BR>\r\n");
    // An entity the sender wrote is shown as the text it is.
    EXPECT_EQ(pages::SubjectLine(Load("Subject: Tom &lt;b&gt; &amp; Jerry\n\n"), true).str(),
              "Subject: Tom &amp;lt;b&amp;gt; &amp;amp; Jerry<BR>\r\n");
}

TEST_F(MessageView, HeaderLines) {
    mail::TMailWrapper& wrapper = Load(
        "From: =?ISO-8859-1?Q?Ren=E9?= <rene@example.test>\n"
        "To: a@example.test, <b@example.test>\n"
        "Subject: =?UTF-8?Q?=C3=A9t=C3=A9?=\n"
        "Date: Sun, 06 Nov 1994 08:49:37 GMT\n\nbody\n");
    EXPECT_EQ(pages::FromLine(wrapper, true).str(), "From: Ren\xE9 &lt;rene@example.test&gt;<BR>\r\n");
    EXPECT_EQ(pages::FromLine(wrapper, false).str(), "Ren\xE9 &lt;rene@example.test&gt;<BR>\r\n");
    EXPECT_EQ(pages::ToLine(wrapper, true, false).str(),
              "To: a@example.test, &lt;b@example.test&gt;<BR>\r\n");
    EXPECT_EQ(pages::ToLine(wrapper, false, true).str(),
              "a@example.test<BR>\r\n&lt;b@example.test&gt;<BR>\r\n");
    EXPECT_EQ(pages::SubjectLine(wrapper, true).str(), "Subject: \xE9t\xE9<BR>\r\n");
    EXPECT_EQ(pages::DateLine(wrapper, true).str(), "Date: 11/6/1994 8:49:37 AM<BR>\r\n");
    const std::string decoded = "From: Ren\xE9 &lt;rene@example.test&gt;<BR>\r\nTo: ";
    EXPECT_EQ(pages::RawHeaders(wrapper, true).str().substr(0, decoded.size()), decoded);
    const std::string raw = "From: =?ISO-8859-1?Q?Ren=E9?= &lt;rene@example.test&gt;<BR>\r\n";
    EXPECT_EQ(pages::RawHeaders(wrapper, false).str().substr(0, raw.size()), raw);

    // Midnight shows the date alone; no recipients leave the label alone.
    mail::TMailWrapper& midnight = Load("Date: 1 Jan 2001 00:00:00 GMT\n\n");
    EXPECT_EQ(pages::DateLine(midnight, false).str(), "1/1/2001<BR>\r\n");
    EXPECT_EQ(pages::ToLine(midnight, true, false).str(), "To: ");
}

TEST_F(MessageView, AMissingFileIsAnEmptyMessage) {
    mail::TMailWrapper wrapper(files_, locale_);
    wrapper.MessageFile = (temp_.path() / "missing.CNM").string();
    wrapper.LoadMessage();
    EXPECT_EQ(pages::FromLine(wrapper, true).str(), "From: <BR>\r\n");
    EXPECT_EQ(pages::DateLine(wrapper, true).str(), "Date: 12/30/1899<BR>\r\n");
    EXPECT_EQ(pages::BodyHtml(wrapper, true, {"missing.CNM", "bob"}).str(), "");
}

TEST_F(MessageView, HugeMessagesAreShownInPart) {
    const std::string line(99, 'x');
    std::string message = "Subject: big\n\n";
    for (int i = 0; i < 30000; ++i)
        message += line + "\n";  // 3 MB
    const std::string html = pages::BodyHtml(Load(message), true, {"00000001.CNM", "bob"}).str();
    EXPECT_LT(html.size(), 2 * mail::kMaxInlineTextPerMessage + 4096);
    EXPECT_NE(html.find("more bytes: save to file to see all]"), std::string::npos);

    std::string recipients;
    for (int i = 0; i < 100000; ++i)
        recipients += "r" + std::to_string(i) + "@example.test, ";
    mail::TMailWrapper& header = Load("Subject: " + std::string(4 << 20, 's') + "\nTo: " + recipients +
                                      "\nX-Long: " + std::string(4 << 20, 'l') + "\n\nbody\n");
    EXPECT_LT(pages::SubjectLine(header, true).str().size(), mail::kMaxShownHeaderText + 64);
    EXPECT_LT(pages::ToLine(header, true, false).str().size(), 2 * mail::kMaxShownHeaderText + 64);
    EXPECT_LT(pages::RawHeaders(header, true).str().size(), 3 * mail::kMaxInlineTextPerMessage);
}

TEST(MimeTypeInWords, NamesTheTypesPeopleMeet) {
    struct Case {
        const char* type;
        const char* words;
    };
    const Case cases[] = {
        {"APPLICATION/PDF", "PDF document"},
        {"text/plain; charset=koi8-r", "Text"},
        {"TEXT/HTML", "HTML text"},
        {"image/JPEG", "JPEG image"},
        {"image/x-icon", "Image (image/x-icon)"},
        {"application/x-unknown", "application/x-unknown"},
        {"", "File"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(pages::MimeTypeInWords(c.type), c.words);
    }
}

}  // namespace
