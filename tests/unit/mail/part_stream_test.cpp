#include "mail/part_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mail/html_charset_scan.h"
#include "mail/mail_wrapper.h"
#include "mail/mime_message.h"
#include "mail/transfer_codecs.h"
#include "mail/transfer_decoder.h"
#include "mail_fixture.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

using mail::TransferKind;

// What the whole text's decoding gives: Base64 and quoted-printable over the text, UU and XX over
// its lines as the message cuts them.
std::string DecodedWhole(TransferKind kind, const std::string& encoded) {
    switch (kind) {
        case TransferKind::ekBase64:
            return mail::DecodeBase64(encoded);
        case TransferKind::ekQuotedPrintable:
            return mail::DecodeQuotedPrintable(encoded);
        case TransferKind::ekUU:
        case TransferKind::ekXX: {
            mail::TMimeMess lines(mail_testing::EnglishLocale());
            lines.SetSource(encoded);
            std::string out;
            for (const auto line : lines.SourceLines)
                out += kind == TransferKind::ekUU ? mail::DecodeUULine(line) : mail::DecodeXXLine(line);
            return out;
        }
        default:
            return encoded;
    }
}

// The decoding in pieces; the count over the same pieces must say how long it is.
std::string DecodedInPieces(TransferKind kind, const std::string& encoded,
                            const std::vector<std::size_t>& cuts) {
    mail::TransferDecoder decoder(kind);
    mail::TransferDecoder counter(kind);
    std::string out;
    std::size_t counted = 0;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        decoder.Append(std::string_view(encoded).substr(from, cut - from), out);
        counted += counter.Count(std::string_view(encoded).substr(from, cut - from));
        from = cut;
    }
    decoder.Append(std::string_view(encoded).substr(from), out);
    decoder.Finish(out);
    counted += counter.Count(std::string_view(encoded).substr(from));
    counted += counter.FinishCount();
    return counted == out.size() ? out : "counted " + std::to_string(counted) + ", decoded " + out;
}

// Every cut into two pieces and into three, and a byte at a time, decodes as the whole text does.
TEST(TransferDecoder, DecodesAsTheWholeTextWhereverThePiecesEnd) {
    const std::string long_uu_line = "M" + std::string(60, 'A') + std::string(200, 'B');
    struct Case {
        TransferKind kind;
        std::string encoded;
        std::string decoded;
    };
    const Case cases[] = {
        {TransferKind::ekBase64, "QUJD\r\nREVG\r\n", "ABCDEF"},
        {TransferKind::ekBase64, "QUJD\nREVG\n", "ABCDEF"},
        {TransferKind::ekBase64, "QUI=\r\n", "AB"},
        {TransferKind::ekBase64, "QQ==\r\n", "A"},
        {TransferKind::ekBase64, "QUJDRA==", "ABCD"},
        {TransferKind::ekBase64, "QUJDR\r\n", "ABC"},  // a single leftover character is dropped
        {TransferKind::ekBase64, "QUJD\r\n-- sig --\r\n", "ABC\xb2\x28"},
        {TransferKind::ekQuotedPrintable, "soft=\r\nbreak\r\n", "softbreak\r\n"},
        {TransferKind::ekQuotedPrintable, "soft=\nbreak\n", "softbreak\n"},
        {TransferKind::ekQuotedPrintable, "lf cr=\n\rx", "lf crx"},
        {TransferKind::ekQuotedPrintable, "lone cr=\rx", "lone crx"},
        {TransferKind::ekQuotedPrintable, "caf=E9 caf=e9\r\n", "caf\xe9 caf\xe9\r\n"},
        {TransferKind::ekQuotedPrintable, "a=ZZb\r\n", "a=ZZb\r\n"},
        {TransferKind::ekQuotedPrintable, "==41=\r\n", "=A"},
        {TransferKind::ekQuotedPrintable, "=3D=3D\r\n", "==\r\n"},
        {TransferKind::ekQuotedPrintable, "cut=4", "cut"},  // "=" in the last two positions ends it
        {TransferKind::ekQuotedPrintable, "cut=", "cut"},
        {TransferKind::ekQuotedPrintable, "=4\r\n", "=4\r\n"},
        {TransferKind::ekEightBit, std::string("\0\xff\r\n\r", 5), std::string("\0\xff\r\n\r", 5)},
        {TransferKind::ekUU, "begin 644 f\r\n#86)C\r\n`\r\nend\r\n", "abc"},
        {TransferKind::ekUU, "begin 644 f\n#86)C\n`\nend\n", "abc"},
        {TransferKind::ekUU, "#86)C", "abc"},
        {TransferKind::ekUU, "   #86)C\r\n", ""},
        {TransferKind::ekUU, long_uu_line + "\r\n", DecodedWhole(TransferKind::ekUU, long_uu_line)},
        {TransferKind::ekXX, "1MK7X\r\n", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.encoded));
        EXPECT_EQ(DecodedWhole(c.kind, c.encoded), c.decoded);
        const std::size_t n = c.encoded.size();
        for (std::size_t cut = 0; cut <= n; ++cut) {
            SCOPED_TRACE(cut);
            ASSERT_EQ(DecodedInPieces(c.kind, c.encoded, {cut}), c.decoded);
            for (std::size_t second = cut; second <= n; ++second)
                ASSERT_EQ(DecodedInPieces(c.kind, c.encoded, {cut, second}), c.decoded);
        }
        std::vector<std::size_t> every;
        for (std::size_t i = 1; i < n; ++i)
            every.push_back(i);
        EXPECT_EQ(DecodedInPieces(c.kind, c.encoded, every), c.decoded);
    }
}

// The scan sees the declaration where the part's decoding does, however the text is cut.
TEST(HtmlCharsetScan, FindsTheDeclarationWhereThePartsDecodingDoes) {
    const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    const std::string far = std::string(3000, 'x');
    const std::string texts[] = {
        "<html><head>" + meta + "</head><body>x</body></html>",
        "<HTML><HEAD><META HTTP-EQUIV = CONTENT-TYPE></HEAD>",
        "<html><head><title>t</title></head>" + far + meta,
        "<html><head>" + far + meta + "</head>",
        "<html>" + far + meta + "<head></head>",
        meta + "<head></head>",
        "<html><head></head>" + meta,
        "<html><head>" + far + "</head>" + meta,
        far + meta,
        "<head>" + meta.substr(0, 20) + "</head>" + meta.substr(20),
        "no html at all",
    };
    const mail::MailLocale locale = mail_testing::EnglishLocale();
    for (const auto& html : texts) {
        SCOPED_TRACE(html.substr(0, 60));
        mail::TMimePart part(locale.DisplayCharset());
        part.SetPrimaryType("TEXT");
        part.SubType = "HTML";
        part.SetCharsetName("UTF-8");
        const std::string_view line = html;
        part.BodyLines = mail::LineSpan(&line, 1);
        part.DecodeBody();
        const bool declares = !part.BodyInDisplayCharset;
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, html.size()}) {
            mail::HtmlCharsetScan scan;
            for (std::size_t at = 0; at < html.size(); at += piece)
                scan.Append(std::string_view(html).substr(at, piece));
            scan.Append("\r\n");
            EXPECT_EQ(scan.Declares(), declares) << piece;
        }
    }
}

std::string ReadAll(mail::PartStream& stream, std::size_t piece) {
    std::string all;
    std::string buffer(piece, '\0');
    while (const std::size_t n = stream.Read(buffer.data(), buffer.size()))
        all.append(buffer, 0, n);
    return all;
}

// Every part of every message, one past the last, and a negative number: the part read piece by
// piece is the loaded message's, byte for byte and header for header, or is left to it only when
// its text needs converting or it is a multipart whose delimiter never came (read past before
// that is known, its lines are its body).
class PartStreamEquality : public ::testing::Test {
protected:
    void ExpectEveryPartAsLoaded(const std::string& path, const mail::MailLocale& locale,
                                 const std::vector<std::size_t>& piece_sizes) {
        std::vector<mail::MediaKind> kinds;
        {
            mail::TMailWrapper walked(files_, locale);
            walked.MessageFile = path;
            walked.LoadMessage();
            walked.Mess.RootPart.OnVisit = [&kinds](mail::TMimePart& part) {
                const bool unsplit =
                    part.PrimaryKind == mail::MediaKind::pkMultipart && part.ChildCount() == 0;
                kinds.push_back(unsplit ? mail::MediaKind::pkText : part.PrimaryKind);
            };
            walked.Mess.RootPart.Walk();
        }
        for (int number = -1; number <= static_cast<int>(kinds.size()); ++number)
            ExpectPartAsLoaded(path, locale, number, kinds, piece_sizes);
    }

    void ExpectPartAsLoaded(const std::string& path, const mail::MailLocale& locale, int number,
                            const std::vector<mail::MediaKind>& kinds,
                            const std::vector<std::size_t>& piece_sizes) {
        SCOPED_TRACE(number);
        mail::TMailWrapper loaded(files_, locale);
        loaded.MessageFile = path;
        loaded.LoadMessage();
        std::string expected;
        std::vector<std::string> headers;
        const bool found = loaded.StreamPart(expected, number, headers);
        for (const std::size_t piece : piece_sizes) {
            SCOPED_TRACE(piece);
            const auto stream = mail::PartStream::Open(files_, path, number, locale, piece);
            if (!stream) {
                ++left_to_loaded_;
                if (!whole_message_allowed_) {
                    ASSERT_TRUE(number >= 0 && number < static_cast<int>(kinds.size()) &&
                                kinds[static_cast<std::size_t>(number)] == mail::MediaKind::pkText);
                }
                continue;
            }
            ++streamed_;
            EXPECT_EQ(stream->Found(), found);
            EXPECT_EQ(stream->Headers(), headers);
            EXPECT_EQ(stream->Size(), expected.size());
            ASSERT_TRUE(ReadAll(*stream, piece == 1 ? 3 : 16384) == expected);
        }
    }

    platform::Files files_;
    // Whether any part may be left to the loaded message, as a header that only the whole
    // message can tell from its body is.
    bool whole_message_allowed_ = false;
    int streamed_ = 0;
    int left_to_loaded_ = 0;
};

TEST_F(PartStreamEquality, EveryPartOfTheMessageFixtures) {
    std::vector<std::filesystem::path> messages;
    for (const char* folder :
         {"tests/oracle/messages", "demo/MAIL/Admin", "demo/MAIL/alice", "demo/MAIL/bob"}) {
        for (const auto& entry : std::filesystem::directory_iterator(testing_support::SourcePath(folder)))
            messages.push_back(entry.path());
    }
    ASSERT_GT(messages.size(), 50u);
    testing_support::TempDir temp;
    mail::MailLocale in_utf8 = mail_testing::EnglishLocale();
    in_utf8.page_charset = mail::CharsetId::kUtf8;
    for (const auto& message : messages) {
        SCOPED_TRACE(message.string());
        std::ifstream in(message, std::ios::binary);
        std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The same message with bare LF line ends.
        std::string with_lf;
        for (std::size_t i = 0; i < contents.size(); ++i)
            if (!(contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n'))
                with_lf += contents[i];
        ExpectEveryPartAsLoaded(message.string(), mail_testing::EnglishLocale(), {1, 7, 16384});
        ExpectEveryPartAsLoaded(message.string(), in_utf8, {16384});
        ExpectEveryPartAsLoaded(temp.Write("lf.CNM", with_lf).string(), mail_testing::EnglishLocale(),
                                {5, 16384});
    }
    EXPECT_GT(streamed_, 4 * left_to_loaded_);
}

// The shapes the parser has rules for, cut at every piece boundary.
TEST_F(PartStreamEquality, EveryPartOfTheParsersEdgeCases) {
    std::string deep;
    for (int i = 0; i < mail::kMaxMimeNesting + 2; ++i)
        deep += "Content-Type: multipart/mixed; boundary=D" + std::to_string(i) + "\n\n--D" +
                std::to_string(i) + "\n";
    deep += "\ninnermost\n";
    const std::string cases[] = {
        "",
        "no header line end",
        "Subject: x\r\n\r\nbody\r\nno final line end",
        "Subject: lone\rContent-Type: text/plain\r\rcr\rline ends\r",
        "a\r\r\nb\n\n\r",
        "Content-Type: multipart/mixed; boundary=B\n\npreamble\n--B  \n\none\n--B\nContent-Type: "
        "application/x\nContent-Transfer-Encoding: base64\n\nAAEC\nAw==\n--BB\nstill two\n--B--  \nthree\n"
        "--B--\nepilogue\n",
        "Content-Type: multipart/mixed\n\n--\nno boundary\n--\n",
        "Content-Type: multipart/mixed; boundary=B\n\nno delimiter ever\n",
        // A boundary that ends in blanks never ends the preamble, which is taken trimmed.
        "Content-Type: multipart/mixed; boundary=\"B \"\n\n--B \n\none\n--B --\n",
        "Content-Type: multipart/mixed; boundary=O\n\n--O\nContent-Type: multipart/mixed; "
        "boundary=I\n\ninner text\n--O\nContent-Type: application/x\n\nafter\n--O--\n",
        "Content-Type: multipart/mixed; boundary=B\n\n--B\n",
        "Content-Type: multipart/mixed; boundary=O\n\n--O\nContent-Type: multipart/mixed; "
        "boundary=I\n\n--I\n\n"
        "inner\n--O\n\nouter cuts the inner\n--I\n\nin outer\n--O--\n",
        "Content-Type: message/rfc822\n\n\n  \nSubject: inner\nContent-Type: text/plain\n\ninner body\n",
        "Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Type: text/plain;\n\tname=\"a.txt\"\n"
        "Content-Disposition: attachment;\n filename=\"C:\\x\\b.txt\"\n\nfolded\n--B\nX-Last: x\n \n--B\n"
        "Content-Type: application/y\n \"continued\n--B\n   \n \nafter a field of blanks\n--B--\n",
        "Content-Type: text/plain\n \n",
        "X-Only: header\n",
        "Content-Type: application/z\nContent-Transfer-Encoding: quoted-printable\n\na=\nb=3D=\n",
        "Content-Type: application/z\nContent-Transfer-Encoding: x-uuencode\n\nbegin 644 z\n#86)C\nend\n",
        "Content-Type: text/html; charset=utf-8\n\n<html><head><meta "
        "http-equiv=Content-Type></head>\xc3\xa9\n",
        "Content-Type: text/plain; charset=utf-8\n\nascii only\n",
        deep,
    };
    testing_support::TempDir temp;
    for (const auto& message : cases) {
        SCOPED_TRACE(testing::PrintToString(message.substr(0, 60)));
        // A byte at a time only where that stays quick.
        const std::vector<std::size_t> piece_sizes = message.size() < 1000
                                                         ? std::vector<std::size_t>{1, 3, 16384}
                                                         : std::vector<std::size_t>{7, 16384};
        ExpectEveryPartAsLoaded(temp.Write("edge.CNM", message).string(), mail_testing::EnglishLocale(),
                                piece_sizes);
    }
}

// A field of blanks (a control character is one) before the last line, which continues nothing:
// the header ends at the blanks and that line is the body, which only the whole message tells.
TEST_F(PartStreamEquality, AFieldOfBlanksBeforeTheLastLine) {
    whole_message_allowed_ = true;
    testing_support::TempDir temp;
    for (const std::string message : {"X-A: a\n\x01\n\tthe last line\n", "X-A: a\r\x01\x01\n\tb\x01mai"}) {
        SCOPED_TRACE(testing::PrintToString(message));
        ExpectEveryPartAsLoaded(temp.Write("blanks.CNM", message).string(), mail_testing::EnglishLocale(),
                                {1, 3, 16384});
    }
}

// Beyond the parts a message is split into, lines stay with their container.
TEST_F(PartStreamEquality, TheLastPartsOfAMessageOfTooManyParts) {
    std::string message = "Content-Type: multipart/mixed; boundary=B\n\n";
    for (std::size_t i = 0; i < mail::kMaxMimeParts + 2; ++i)
        message += "--B\n\n" + std::to_string(i) + "\n";
    message += "--B--\nepilogue\n";
    testing_support::TempDir temp;
    const std::string path = temp.Write("many.CNM", message).string();
    const std::vector<mail::MediaKind> kinds(mail::kMaxMimeParts + 1, mail::MediaKind::pkText);
    for (const int number : {0, 1, 9999, 10000, 10001})
        ExpectPartAsLoaded(path, mail_testing::EnglishLocale(), number, kinds, {16384});
}

// A file cut inside a line or right after one: what is sent is the part's start, without the line
// end or the last Base64 bytes that an end there would give.
TEST(PartStream, AFileCutWhileItIsSentEndsEarlyWithTheBytesItHad) {
    struct Case {
        std::string encoding;
        std::string line;
    };
    const Case cases[] = {{"8bit", "line of text"},
                          {"base64", "QUJDREVGR0"},
                          {"quoted-printable", "caf=E9 and a soft break="},
                          {"x-uuencode", "#86)C"}};
    testing_support::TempDir temp;
    const platform::Files files;
    const mail::MailLocale locale = mail_testing::EnglishLocale();
    for (const auto& c : cases) {
        std::string encoded;
        for (int i = 0; i < 4002; ++i)
            encoded += c.line + "\r\n";
        const std::string head =
            "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: "
            "application/octet-stream\r\nContent-Transfer-Encoding: " +
            c.encoding + "\r\n\r\n";
        const std::string message = head + encoded + "--B--\r\n";
        const std::size_t line_end =
            head.size() + encoded.size() / 2 / (c.line.size() + 2) * (c.line.size() + 2);
        for (const std::size_t cut : {line_end, line_end + 3}) {
            SCOPED_TRACE(c.encoding + " cut at " + std::to_string(cut));
            const std::string path = temp.Write("cut.CNM", message).string();
            mail::TMailWrapper loaded(files, locale);
            loaded.MessageFile = path;
            loaded.LoadMessage();
            std::string whole;
            std::vector<std::string> headers;
            loaded.StreamPart(whole, 1, headers);
            const auto stream = mail::PartStream::Open(files, path, 1, locale);
            ASSERT_TRUE(stream);
            EXPECT_EQ(stream->Size(), whole.size());
            std::filesystem::resize_file(path, cut);
            const std::string sent = ReadAll(*stream, 4096);
            EXPECT_LT(sent.size(), whole.size());
            EXPECT_GT(sent.size(), whole.size() / 3);
            EXPECT_TRUE(sent == whole.substr(0, sent.size()));
        }
    }
    EXPECT_FALSE(mail::PartStream::Open(files, (temp.path() / "missing.CNM").string(), 1,
                                        mail_testing::EnglishLocale()));
}

}  // namespace
