// A stored message through loading, everything the reader page shows of it, and every download:
// the whole message and each part the walk reaches, and one number past the last, as a client may
// ask for it. What the reader shows holds no markup of the message's own, download headers stay
// one line each, a message stored as Corvane stores it downloads unchanged, and a part decoded
// from the file piece by piece is the loaded message's, byte for byte.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mail_wrapper.h"
#include "mail/part_stream.h"
#include "pages/message_view.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "support/temp_dir.h"

namespace {

constexpr std::string_view kMessageName = "0000002A.CNM";
constexpr std::string_view kLineBreak = "<BR>\r\n";
constexpr int kPartsAtEachEnd = 100;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "message_fuzzer: %s\n", what);
    abort();
}

// The system's code page varies with the input's length, so that every input stays a message.
mail::MailLocale LocaleFor(std::size_t size) {
    constexpr mail::CharsetId kSystemCharsets[] = {mail::CharsetId::kWindows1252, mail::CharsetId::kUtf8,
                                                   mail::CharsetId::kWindows1251, mail::CharsetId::kCp932};
    mail::MailLocale locale;
    locale.system_charset = kSystemCharsets[size % std::size(kSystemCharsets)];
    locale.local_zone_bias = 60;
    locale.formats = platform::SystemLocaleFormats();
    return locale;
}

std::size_t Count(std::string_view text, std::string_view what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Lines of escaped text, each ended by the line break: no markup of the message's own.
void ExpectEscapedLines(std::string_view html) {
    while (!html.empty()) {
        const auto end = html.find(kLineBreak);
        if (end == std::string_view::npos) Fail("a shown line without its line break");
        if (html.substr(0, end).find_first_of("<>\"") != std::string_view::npos)
            Fail("unescaped header text");
        html.remove_prefix(end + kLineBreak.size());
    }
}

// The body and attachment fragments hold no markup but their own: the line breaks, the source
// switch, the parts' lines, the text boxes in their labels, the attachment list, and the save and
// view links, whose targets are escaped and so hold no double quote.
void ExpectOwnMarkupOnly(std::string_view html) {
    constexpr std::string_view kTags[] = {"<BR>",
                                          "<details class=\"source\"><summary>Show source</summary>",
                                          "</details>",
                                          "<p class=\"part\">",
                                          "</p>",
                                          "<ul class=\"attachments\">",
                                          "</ul>",
                                          "<li>",
                                          "</li>",
                                          "<TEXTAREA ROWS=\"4\" COLS=\"72\" READONLY>",
                                          "</TEXTAREA>",
                                          "</a>",
                                          "<label>",
                                          "</label>",
                                          "<span class=\"sr-only\">",
                                          "</span>"};
    constexpr std::string_view kLink = "<a href=\"";
    while (!html.empty()) {
        const auto markup = html.find_first_of("<>");
        if (markup == std::string_view::npos) return;
        html.remove_prefix(markup);
        const auto tag = std::find_if(std::begin(kTags), std::end(kTags),
                                      [&](std::string_view t) { return html.starts_with(t); });
        if (tag != std::end(kTags)) {
            html.remove_prefix(tag->size());
        } else if (html.starts_with(kLink)) {
            const auto end = html.find("\">");
            if (end == std::string_view::npos) Fail("a save link without its end");
            html.remove_prefix(end + 2);
        } else {
            Fail("markup of the message's own in the reader");
        }
    }
}

void ExpectHeaderLines(const std::vector<std::string>& headers) {
    for (const auto& line : headers) {
        if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
            Fail("a control character in a download header");
    }
}

// Corvane stores lines ended by CR LF; such a file is what the whole download gives back.
bool StoredAsCorvaneStores(std::string_view file) {
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\r' && (i + 1 == file.size() || file[i + 1] != '\n')) return false;
        if (file[i] == '\n' && (i == 0 || file[i - 1] != '\r')) return false;
    }
    return file.empty() || file.ends_with("\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const testing_support::TempDir folder;
    static const std::string path = (folder.path() / kMessageName).string();
    static const platform::Files files;
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(message.data(), static_cast<std::streamsize>(message.size()));
        if (!out) Fail("cannot write the message file");
    }
    const mail::MailLocale locale = LocaleFor(size);

    // What the reader page shows of one message.
    mail::TMailWrapper shown(files, locale);
    shown.MessageFile = path;
    shown.LoadMessage();
    for (const pages::Html& line :
         {pages::FromLine(shown, false), pages::ToLine(shown, false, true), pages::SubjectLine(shown, false),
          pages::DateLine(shown, false), pages::RawHeaders(shown, true), pages::RawHeaders(shown, false)}) {
        ExpectEscapedLines(line.str());
    }
    pages::ToLine(shown, true, false);
    const pages::SaveLinkTarget links{kMessageName, "alice"};
    const std::string body = pages::BodyHtml(shown, true, links).str();
    if (Count(body, "<TEXTAREA") != Count(body, "</TEXTAREA>")) Fail("a text box left open");
    ExpectOwnMarkupOnly(body);
    ExpectOwnMarkupOnly(pages::AttachmentsHtml(shown, links).str());
    const int parts = shown.PartCounter;
    // Files uuencoded in a text download as the list says.
    for (const mail::ShownAttachment& attachment : shown.Attachments()) {
        if (attachment.uu_file < 0) continue;
        std::string file;
        std::vector<std::string> file_headers;
        if (!shown.StreamUuFile(file, attachment.position, attachment.uu_file, file_headers))
            Fail("a listed uuencoded file that does not download");
        if (file.size() != attachment.size) Fail("a uuencoded file's size differs from the listed one");
        ExpectHeaderLines(file_headers);
    }

    // The downloads, each of them as a request of its own would make it.
    mail::TMailWrapper downloads(files, locale);
    downloads.MessageFile = path;
    downloads.LoadMessage();
    std::string download;
    std::vector<std::string> headers;
    downloads.DumpMessage(download, headers,
                          mail::MessageDownloadName(shown.Subject(), kMessageName, locale));
    ExpectHeaderLines(headers);
    const std::size_t name_start = headers[1].find('"') + 1;
    const std::string_view file_name =
        std::string_view(headers[1]).substr(name_start, headers[1].find('"', name_start) - name_start);
    if (file_name.find_first_of("\\/:*?<>|") != std::string_view::npos || !file_name.ends_with(".eml"))
        Fail("a reserved character in the message's file name, or not a message file");
    if (StoredAsCorvaneStores(message) && download != message)
        Fail("the whole download differs from the file");
    // Each download walks the whole message, so a message of thousands of parts has its first and
    // last parts downloaded, not every one.
    for (int part = 0; part <= parts; ++part) {
        if (part == kPartsAtEachEnd && parts - kPartsAtEachEnd > part) part = parts - kPartsAtEachEnd;
        download.clear();
        headers.clear();
        downloads.StreamPart(download, part, headers);
        ExpectHeaderLines(headers);
        // Small pieces now and then, so that lines and encodings straddle them.
        const std::size_t piece = size % 3 == 0 ? 1 + size % 17 : mail::MessageLines::kPieceSize;
        if (const auto stream = mail::PartStream::Open(files, path, part, locale, piece)) {
            if (stream->Headers() != headers) Fail("a streamed part's headers differ from the loaded one's");
            if (stream->Size() != download.size())
                Fail("a streamed part's size differs from the loaded one's");
            std::string streamed(download.size() + 1, '\0');
            std::size_t got = 0;
            while (const std::size_t n = stream->Read(streamed.data() + got,
                                                      std::min<std::size_t>(4096, streamed.size() - got)))
                got += n;
            streamed.resize(got);
            if (streamed != download) Fail("a streamed part's bytes differ from the loaded one's");
        }
    }
    return 0;
}
