#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/mime_message.h"

namespace {

using mail::MediaKind;
using mail::TMimeMess;
using mail::TMimePart;
using Lines = std::vector<std::string>;

class MimeParser : public ::testing::Test {
protected:
    MimeParser() {
        locale_.system_charset = mail::CharsetId::kWindows1252;
        locale_.formats.short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    }

    // Lines are given with LF; the message is stored with CR LF as Corvane writes it.
    TMimeMess& Parse(std::string_view message) {
        std::string stored;
        for (const char c : message) {
            if (c == '\n') stored += '\r';
            stored += c;
        }
        mess_ = std::make_unique<TMimeMess>(locale_);
        mess_->SetSource(std::move(stored));
        mess_->Parse();
        return *mess_;
    }

    static Lines AsLines(mail::LineSpan span) { return Lines(span.begin(), span.end()); }

    // The parts in walk order.
    static std::vector<TMimePart*> WalkOrder(TMimePart& root) {
        std::vector<TMimePart*> parts;
        root.OnVisit = [&](TMimePart& part) { parts.push_back(&part); };
        root.Walk();
        return parts;
    }

    mail::MailLocale locale_;
    std::unique_ptr<TMimeMess> mess_;
};

TEST_F(MimeParser, LinesEndAtCrLfLfAndALoneCr) {
    struct Case {
        std::string file;
        Lines lines;
    };
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r\n", {"a", "b"}},
        {"a\r", {"a"}},
        {"\n\n", {"", ""}},
        {"a\r\r\n", {"a", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"", {}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TMimeMess mess(locale_);
        mess.SetSource(c.file);
        EXPECT_EQ(Lines(mess.SourceLines.begin(), mess.SourceLines.end()), c.lines);
    }
}

TEST_F(MimeParser, WithoutContentTypeAMessageIsOnePlainTextPart) {
    TMimePart& root = Parse("From: a@example.test\nSubject: hi\n\nline one\n\nline three\n").RootPart;
    EXPECT_EQ(root.PrimaryType, "text");
    EXPECT_EQ(root.SubType, "plain");
    EXPECT_EQ(root.TransferEncoding, "8BIT");
    EXPECT_EQ(root.PrimaryKind, MediaKind::pkText);
    EXPECT_EQ(root.CharsetName, "WINDOWS-1252");  // the system's, when none is declared
    EXPECT_EQ(AsLines(root.BodyLines), (Lines{"line one", "", "line three"}));
    EXPECT_EQ(root.HeaderLines, (Lines{"From: a@example.test", "Subject: hi"}));
}

TEST_F(MimeParser, ContentFieldsOfTextAndBinaryParts) {
    TMimePart& html = Parse("Content-Type: text/html; charset=\"utf-8\"\n\n<p>x</p>\n").RootPart;
    EXPECT_EQ(html.PrimaryType, "TEXT");
    EXPECT_EQ(html.SubType, "HTML");
    EXPECT_EQ(html.CharsetName, "UTF-8");
    EXPECT_EQ(html.SourceCharset, mail::CharsetId::kUtf8);

    TMimePart& binary = Parse(
                            "Content-Type: application/octet-stream; name=\"fromtype.bin\"\n"
                            "Content-Disposition: attachment;\n"
                            "\tfilename=\"C:\\Users\\alice\\Documents\\report.pdf\"\n"
                            "Content-Transfer-Encoding: base64\n"
                            "Content-Description: The report\n\nAAEC\n")
                            .RootPart;
    EXPECT_EQ(binary.PrimaryKind, MediaKind::pkBinary);
    EXPECT_EQ(binary.Disposition, "ATTACHMENT");
    EXPECT_EQ(binary.FileName, "report.pdf");  // the disposition's name wins, without its folders
    EXPECT_EQ(binary.TransferEncoding, "BASE64");
    EXPECT_EQ(binary.EncodingKind, mail::TransferKind::ekBase64);
    EXPECT_EQ(binary.Description, "The report");
    binary.DecodeBody();
    EXPECT_EQ(binary.DecodedBody, std::string("\0\1\2", 3));

    struct Case {
        const char* type_line;
        const char* primary;
        const char* sub;
        MediaKind kind;
        const char* file_name;
    };
    const Case cases[] = {
        {"Content-Type: TEXT", "TEXT", "", MediaKind::pkText, ""},
        {"Content-Type: textual/x", "TEXTUAL", "X", MediaKind::pkText, ""},  // prefix tests
        {"Content-Type: message/delivery-status", "MESSAGE", "DELIVERY-STATUS", MediaKind::pkMessage, ""},
        {"Content-Type: image/png; name==?UTF-8?Q?caf=C3=A9.png?=", "IMAGE", "PNG", MediaKind::pkBinary,
         "caf\xE9.png"},
        {"Content-Type: application/pdf; name=\"D:reports/q1.pdf\"", "APPLICATION", "PDF",
         MediaKind::pkBinary, "reports/q1.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type_line);
        TMimePart& part = Parse(std::string(c.type_line) + "\n\nbody\n").RootPart;
        EXPECT_EQ(part.PrimaryType, c.primary);
        EXPECT_EQ(part.SubType, c.sub);
        EXPECT_EQ(part.PrimaryKind, c.kind);
        EXPECT_EQ(part.FileName, c.file_name);
    }
}

TEST_F(MimeParser, FoldedFieldsAreOneHeaderLine) {
    TMimePart& root = Parse("Subject: one\n\ttwo\n\tthree\nTo: x@example.test\n\nbody\n").RootPart;
    EXPECT_EQ(root.HeaderLines, (Lines{"Subject: one two three", "To: x@example.test"}));
}

TEST_F(MimeParser, MultipartDelimitersPreambleAndEpilogue) {
    TMimeMess& mess = Parse(
        "Content-Type: multipart/alternative; boundary=\"B\"\n\n"
        "preamble\n"
        "--B\n"
        "Content-Type: text/plain\n\nplain\n"
        "--Bextra\n"  // a delimiter is recognised by its beginning
        "Content-Type: text/html\n\n<p>html</p>\n"
        "--B--\n"
        "epilogue\n");
    const auto parts = WalkOrder(mess.RootPart);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(AsLines(mess.RootPart.Preamble), Lines{"preamble"});
    EXPECT_EQ(AsLines(mess.RootPart.BodyLines), Lines{"epilogue"});
    EXPECT_EQ(parts[1]->SubType, "PLAIN");
    EXPECT_EQ(AsLines(parts[1]->BodyLines), Lines{"plain"});
    EXPECT_EQ(parts[2]->SubType, "HTML");
    EXPECT_EQ(AsLines(parts[2]->BodyLines), Lines{"<p>html</p>"});
}

TEST_F(MimeParser, OnlyAnExactClosingDelimiterEndsTheMultipart) {
    TMimeMess& mess = Parse(
        "Content-Type: multipart/mixed; boundary=B\n\n"
        "--B\n\nfirst\n"
        "--B--  \n"
        "after the blanks\n");
    ASSERT_EQ(mess.RootPart.ChildCount(), 2u);
    EXPECT_EQ(AsLines(mess.RootPart.ChildAt(1)->RawLines), Lines{"after the blanks"});
    EXPECT_EQ(mess.RootPart.ChildAt(2), nullptr);
}

// Unsplit, the lines are the body, which the reader shows as the message's text.
TEST_F(MimeParser, AMultipartWithoutItsBoundaryIsNotSplit) {
    for (const std::string_view content_type :
         {"multipart/mixed; boundary=NEVER", "multipart/mixed", "multipart/mixed; boundary=\"\""}) {
        SCOPED_TRACE(content_type);
        TMimeMess& mess =
            Parse("Content-Type: " + std::string(content_type) + "\n\nline 1\n--\n--OTHER\nline 2\n");
        EXPECT_EQ(mess.RootPart.PrimaryKind, MediaKind::pkMultipart);
        EXPECT_EQ(mess.RootPart.ChildCount(), 0u);
        EXPECT_TRUE(mess.RootPart.Preamble.empty());
        EXPECT_EQ(AsLines(mess.RootPart.BodyLines), (Lines{"line 1", "--", "--OTHER", "line 2"}));
    }
}

TEST_F(MimeParser, AnEncapsulatedMessageKeepsTheBlankLineAfterItsHeader) {
    TMimeMess& mess = Parse(
        "Content-Type: multipart/mixed; boundary=B\n\n"
        "--B\n"
        "Content-Type: message/rfc822\n\n"
        "\n  \n"  // leading blank lines go
        "Subject: inner\n"
        "Content-Type: text/plain; charset=iso-8859-2\n\n"
        "inner body\n\n"
        "second paragraph\n"
        "--B--\n");
    const auto parts = WalkOrder(mess.RootPart);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1]->PrimaryKind, MediaKind::pkMessage);
    const TMimePart& inner = *parts[2];
    EXPECT_EQ(inner.HeaderLines, (Lines{"Subject: inner", "Content-Type: text/plain; charset=iso-8859-2"}));
    EXPECT_EQ(inner.CharsetName, "ISO-8859-2");
    EXPECT_EQ(AsLines(inner.BodyLines), (Lines{"inner body", "", "second paragraph"}));
}

TEST_F(MimeParser, ChildrenInheritTheDefaultCharsetAndWalkInPreOrder) {
    TMimeMess& mess = Parse(
        "Content-Type: multipart/mixed; boundary=outer\n\n"
        "--outer\n"
        "Content-Type: multipart/alternative; boundary=inner\n\n"
        "--inner\n\nA\n--inner\nContent-Type: text/html\n\nB\n--inner--\n"
        "--outer\n"
        "Content-Type: image/gif\n\nC\n"
        "--outer--\n");
    const auto parts = WalkOrder(mess.RootPart);
    std::vector<std::string> order;
    for (const auto* part : parts)
        order.push_back(part->PrimaryType + "/" + part->SubType + ":" + part->CharsetName);
    EXPECT_EQ(order, (Lines{"MULTIPART/MIXED:WINDOWS-1252", "MULTIPART/ALTERNATIVE:WINDOWS-1252",
                            "text/plain:WINDOWS-1252", "TEXT/HTML:WINDOWS-1252", "IMAGE/GIF:WINDOWS-1252"}));
}

TEST_F(MimeParser, NestingAndPartCountAreBounded) {
    std::string deep;
    for (int level = 0; level < 150; ++level)
        deep += "Content-Type: multipart/mixed; boundary=L" + std::to_string(level) + "Z\n\n--L" +
                std::to_string(level) + "Z\n";
    deep += "\ninnermost\n";
    TMimeMess& nested = Parse(deep);
    int depth = 0;
    const TMimePart* part = &nested.RootPart;
    while (part->ChildCount() > 0) {
        part = part->ChildAt(0);
        ++depth;
    }
    EXPECT_EQ(depth, mail::kMaxMimeNesting);
    EXPECT_EQ(part->PrimaryKind, MediaKind::pkMultipart);  // the deepest container keeps its content as body
    EXPECT_FALSE(part->BodyLines.empty());

    std::string many = "Content-Type: multipart/mixed; boundary=b\n\n";
    for (std::size_t i = 0; i < mail::kMaxMimeParts + 500; ++i)
        many += "--b\n";
    TMimeMess& wide = Parse(many);
    EXPECT_EQ(wide.RootPart.ChildCount(), mail::kMaxMimeParts);
    EXPECT_EQ(wide.RootPart.BodyLines.size(), 499u);  // the rest stays with the container
}

TEST_F(MimeParser, DecodeBodyUndoesTheTransferEncodingAndConvertsText) {
    struct Case {
        const char* message;
        std::string decoded;
    };
    const Case cases[] = {
        {"Content-Transfer-Encoding: quoted-printable\nContent-Type: text/plain; charset=iso-8859-1\n\n"
         "caf=E9 soft=\nbreak\n",
         "caf\xE9 softbreak\r\n"},
        {"Content-Transfer-Encoding: base64\n\nSGVs\nbG8=\n", "Hello"},
        {"Content-Type: text/plain; charset=iso-8859-2\n\n\xB9\xE9\n", "\x9A\xE9\r\n"},
        {"Content-Transfer-Encoding: x-uuencode\nContent-Type: application/octet-stream\n\n"
         "begin 644 abc.txt\n#86)C\n`\nend\n",
         "abc"},
        {"Content-Transfer-Encoding: x-xxencode\nContent-Type: application/octet-stream\n\n1MK7X\n", "abc"},
        {"Content-Transfer-Encoding: binary\nContent-Type: application/octet-stream\n\n=E9\n", "=E9\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TMimePart& root = Parse(c.message).RootPart;
        root.DecodeBody();
        EXPECT_EQ(root.DecodedBody, c.decoded);
    }
}

TEST_F(MimeParser, AnHtmlPartThatDeclaresItsCharsetIsNotConverted) {
    const std::string koi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
    const std::string head = "Content-Type: text/html; charset=koi8-r\n\n";
    struct Case {
        std::string html;
        bool converted;
    };
    const Case cases[] = {
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\"></head>" + koi8,
         false},
        {"<HTML><HEAD><META HTTP-EQUIV = CONTENT-TYPE CONTENT=\"text/html\"></HEAD>" + koi8, false},
        {"<meta http-equiv=\"content-type\" content=\"text/html\"><p>" + koi8,
         false},  // no </head>: first 2048
        {"<html><head><title>t</title></head><body>" + koi8, true},
        {std::string(3000, ' ') + "<meta http-equiv=\"Content-Type\">" + koi8, true},  // beyond 2048, no head
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html.substr(0, 80));
        TMimePart& root = Parse(head + c.html + "\n").RootPart;
        root.DecodeBody();
        EXPECT_EQ(root.DecodedBody.find(koi8) == std::string::npos, c.converted);
    }
}

TEST_F(MimeParser, CopyFromTakesEverythingButChildrenBodyAndVisitor) {
    TMimeMess& mess = Parse(
        "Content-Type: multipart/mixed; boundary=B\n\n--B\n"
        "Content-Type: text/plain; charset=iso-8859-2; name=a.txt\n"
        "Content-Disposition: inline\n\nbody\n--B--\n");
    TMimePart copy(mail::CharsetId::kWindows1252);
    copy.CopyFrom(mess.RootPart);
    EXPECT_EQ(copy.PrimaryKind, MediaKind::pkMultipart);
    EXPECT_EQ(copy.Boundary, "B");
    EXPECT_EQ(copy.ChildCount(), 0u);
    copy.CopyFrom(*mess.RootPart.ChildAt(0));
    EXPECT_EQ(copy.CharsetName, "ISO-8859-2");
    EXPECT_EQ(copy.SourceCharset, mail::CharsetId::kIso8859_2);
    EXPECT_EQ(copy.FileName, "a.txt");
    EXPECT_EQ(copy.Disposition, "INLINE");
    EXPECT_EQ(AsLines(copy.BodyLines), Lines{"body"});
    EXPECT_FALSE(copy.OnVisit);
}

TEST_F(MimeParser, TheHeaderRecord) {
    const mail::TMessHeader& header = Parse(
                                          "From: first@example.test\n"
                                          "From: =?ISO-8859-1?Q?Ren=E9?= <rene@example.test>\n"
                                          "To: \"Doe, Jane\" <jane@example.test>, bob@example.test\n"
                                          "Reply-To: not-a-recipient@example.test\n"
                                          "To: ,carol@example.test\n"
                                          "Subject: =?UTF-8?B?SGVsbG8=?= world\n"
                                          "Date: Sun, 06 Nov 1994 08:49:37 GMT\n\n"
                                          "To: in the body\n")
                                          .Header;
    EXPECT_EQ(header.From, "Ren\xE9 <rene@example.test>");
    EXPECT_EQ(header.ToAddresses,
              (Lines{"\"Doe, Jane\" <jane@example.test>", "bob@example.test", "carol@example.test"}));
    EXPECT_EQ(header.Subject, "Hello world");
    EXPECT_NE(header.DateTime, 0);
    EXPECT_EQ(Parse("Subject: no date\n\n").Header.DateTime, 0);
}

TEST_F(MimeParser, BadInputStillGivesATree) {
    const std::string cases[] = {
        "",
        "no header and no blank line",
        std::string("\0\1\2\xFF\xFE binary\n\n\0\0", 16),
        "Content-Type: multipart/mixed\n\n--\nno boundary parameter\n",
        "Content-Type: text/plain; charset=x-nonsense\nContent-Transfer-Encoding: x-nonsense\n\nbody\n",
        std::string(1 << 20, 'x'),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.substr(0, 40));
        TMimeMess& mess = Parse(c);
        for (TMimePart* part : WalkOrder(mess.RootPart))
            part->DecodeBody();
    }
    EXPECT_EQ(Parse("no header and no blank line").RootPart.HeaderLines,
              Lines{"no header and no blank line"});
}

}  // namespace
