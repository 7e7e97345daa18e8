// The message wrapper: what the reader shows of a message, and its downloads.
#include "mail/mail_wrapper.h"

#include <algorithm>

#include "mail/charset_conversion.h"
#include "mail/encoded_words.h"
#include "mail/header_fields.h"
#include "mail/mail_date.h"
#include "mail/part_locator.h"
#include "mail/uu_files.h"
#include "platform/date_text.h"
#include "text/named_error.h"
#include "text/text.h"

namespace mail {
namespace {

// The text with every line ending in CR LF, as the reader shows it.
std::string NormalizedLines(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r' && s[i] != '\n') continue;
        out.append(s.substr(start, i - start)).append("\r\n");
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < s.size()) out.append(s.substr(start)).append("\r\n");
    return out;
}

std::string JoinedLines(LineSpan lines) {
    std::string joined;
    for (const auto line : lines)
        joined.append(line).append("\r\n");
    return joined;
}

// The bytes a part's download gives, counted without decoding Base64, the usual encoding of
// large attachments.
std::uint64_t DecodedSize(TMimePart& part) {
    if (part.EncodingKind == TransferKind::ekBase64) {
        std::uint64_t digits = 0;
        for (const auto line : part.BodyLines) {
            for (const char c : line) {
                if (c == '=') return digits * 6 / 8;
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                    c == '/')
                    ++digits;
            }
        }
        return digits * 6 / 8;
    }
    part.DecodeBody();
    const std::uint64_t size = part.DecodedBody.size();
    std::string().swap(part.DecodedBody);
    return size;
}

bool ShowsText(const TMimePart& part) {
    return part.PrimaryKind == MediaKind::pkText && !text::EqualsIgnoreCase(part.SubType, "HTML");
}

// A file that ends after its first bytes, so a header without end costs no more than they do.
class BoundedReader final : public platform::FileReader {
public:
    BoundedReader(std::unique_ptr<platform::FileReader> file, std::uint64_t most_bytes)
        : file_(std::move(file)), left_(most_bytes) {}
    std::uint64_t Size() const override { return std::min(file_->Size(), left_ + read_); }
    platform::Result<std::size_t> Read(char* into, std::size_t length) override {
        auto got = file_->Read(into, static_cast<std::size_t>(std::min<std::uint64_t>(length, left_)));
        if (got.ok()) {
            left_ -= got.Value();
            read_ += got.Value();
        }
        return got;
    }
    platform::Result<std::uint64_t> SendTo(const platform::Socket& connection, std::string_view head,
                                           std::uint64_t length, int timeout_ms) override {
        return file_->SendTo(connection, head, std::min(length, left_), timeout_ms);
    }

private:
    std::unique_ptr<platform::FileReader> file_;
    std::uint64_t left_;
    std::uint64_t read_ = 0;
};

}  // namespace

std::string HeaderSafeFileName(std::string_view name) {
    std::string safe(name);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || byte < 32 || byte == 127) c = '_';
    }
    return safe;
}

TMailWrapper::TMailWrapper(const platform::Files& files, const MailLocale& locale)
    : Mess(locale), files_(files), locale_(locale) {}

void TMailWrapper::LoadMessage() {
    Mess.Reset();
    parsed_ = false;
    std::string contents;
    if (ReadMessageFile(contents)) ParseMessage(std::move(contents));
}

bool TMailWrapper::ReadMessageFile(std::string& contents) const {
    platform::Result<std::string> read = files_.ReadFile(MessageFile, platform::Sharing::kFullSharing);
    if (read.ok()) {
        contents = std::move(read).Value();
        return true;
    }
    // Asked only now, as a page of messages would ask it of every one: what cannot be opened may
    // still be no file at all (a folder), and that is a missing message, not an unreadable one.
    if (read.Failed(platform::ErrorKind::kNotFound) || !files_.FileExists(MessageFile)) return false;
    throw text::FileOpenError(platform::Describe(read.Error()));
}

void TMailWrapper::ParseMessage(std::string contents) {
    Mess.Reset();
    Mess.SetSource(std::move(contents));
    Mess.Parse();
    parsed_ = true;
}

void TMailWrapper::LoadHeader() {
    Mess.Reset();
    parsed_ = false;
    auto file = OpenMessageFile(files_, MessageFile);
    if (!file) return;
    MessageLines lines(std::move(file));
    ReadHeaderFields(lines, Mess.Header);
}

void TMailWrapper::LoadHeaderWithin(std::uint64_t most_bytes) {
    Mess.Reset();
    parsed_ = false;
    auto file = OpenMessageFile(files_, MessageFile);
    if (!file) return;
    MessageLines lines(std::make_unique<BoundedReader>(std::move(file), most_bytes));
    ReadHeaderFields(lines, Mess.Header);
}

std::optional<std::size_t> TMailWrapper::CountAttachments() const {
    auto file = OpenMessageFile(files_, MessageFile);
    if (!file) return 0;
    const std::uint64_t size = file->Size();
    MessageLines lines(std::move(file));
    std::size_t count = 0;
    PartLocator walk(lines, locale_, -1);
    walk.OnEveryPart([&count](const TMimePart& part) {
        if (text::EqualsIgnoreCase(part.Disposition, "ATTACHMENT")) ++count;
    });
    if (walk.Locate() != PartLocator::Outcome::kNeedsWholeMessage) return count;
    if (size > kMaxWholeMessageCounted) return std::nullopt;
    TMailWrapper whole(files_, locale_);
    whole.MessageFile = MessageFile;
    whole.LoadMessage();
    return whole.Attachments().size();
}

namespace {

// A header value as the short header shows it: cut where no real header reaches.
std::string ShownValue(std::string_view value) {
    std::string shown(value.substr(0, kMaxShownHeaderText));
    if (value.size() > kMaxShownHeaderText) shown += "...";
    return shown;
}

}  // namespace

std::string TMailWrapper::From() const {
    return ShownValue(Mess.Header.From);
}

std::string TMailWrapper::Subject() const {
    return ShownValue(Mess.Header.Subject);
}

std::vector<std::string> TMailWrapper::To() const {
    std::vector<std::string> shown;
    std::size_t shown_bytes = 0;
    for (const auto& address : Mess.Header.ToAddresses) {
        shown.push_back(ShownValue(address));
        if (shown_bytes > kMaxShownHeaderText) break;
        shown_bytes += shown.back().size();
    }
    return shown;
}

std::string TMailWrapper::Date() const {
    return locale_.ForDisplay(
        platform::FormatLocaleDateTime(LocalTimeOfDate(Mess.Header.DateTime), locale_.formats, true));
}

std::vector<std::string> TMailWrapper::RawHeaderLines(bool decode) const {
    std::vector<std::string> shown;
    std::size_t shown_bytes = 0;
    for (const auto& line : Mess.RootPart.HeaderLines) {
        const std::string_view raw = std::string_view(line).substr(0, kMaxInlineTextPerMessage);
        // Bytes outside encoded words are in the system's charset.
        const std::string cut = locale_.ForDisplay(raw);
        shown.push_back(decode && HasMimeDelimiters(raw) ? DecodeEncodedWords(cut, locale_.DisplayCharset())
                                                         : cut);
        if (shown_bytes > kMaxInlineTextPerMessage) break;
        shown_bytes += shown.back().size();
    }
    return shown;
}

ShownText TMailWrapper::WithinInlineBound(std::string text) {
    const std::size_t shown = std::min(text.size(), inline_text_left_);
    inline_text_left_ -= shown;
    const std::size_t left_out = text.size() - shown;
    text.resize(shown);
    return {.text = std::move(text), .left_out = left_out};
}

ShownBody TMailWrapper::Body() {
    body_ = {};
    inline_text_left_ = kMaxInlineTextPerMessage;
    std::string raw_body = locale_.ForDisplay(JoinedLines(Mess.RootPart.BodyLines));
    if (!raw_body.empty()) body_.raw = WithinInlineBound(std::move(raw_body));
    WalkFromRoot(TVisitMode::vmBody);
    return std::move(body_);
}

std::vector<ShownAttachment> TMailWrapper::Attachments() {
    attachments_.clear();
    WalkFromRoot(TVisitMode::vmAttachments);
    return std::move(attachments_);
}

void TMailWrapper::WalkFromRoot(TVisitMode mode) {
    Mess.RootPart.OnVisit = [this](TMimePart& part) { Visit(part); };
    PartCounter = 0;
    VisitMode = mode;
    if (parsed_) Mess.RootPart.Walk();
}

void TMailWrapper::Visit(TMimePart& part) {
    const bool attachment = text::EqualsIgnoreCase(part.Disposition, "ATTACHMENT");
    switch (VisitMode) {
        case TVisitMode::vmPick:
            if (PartCounter == WantedPart && PickedPart) PickedPart->CopyFrom(part);
            break;
        case TVisitMode::vmAttachments:
            if (attachment) {
                attachments_.push_back({.disposition = locale_.ForDisplay(part.Disposition),
                                        .type = locale_.ForDisplay(part.PrimaryType + "/" + part.SubType),
                                        .file_name = part.FileName,
                                        .description = locale_.ForDisplay(part.Description),
                                        .position = PartCounter,
                                        .size = DecodedSize(part)});
            } else if (ShowsText(part)) {
                part.DecodeBody();
                const std::vector<UuFile> files = FindUuFiles(part.DecodedBody);
                std::string().swap(part.DecodedBody);
                for (std::size_t i = 0; i < files.size(); ++i) {
                    attachments_.push_back({.disposition = "Attachment",
                                            .type = "APPLICATION/OCTET-STREAM",
                                            .file_name = files[i].name,
                                            .description = {},
                                            .position = PartCounter,
                                            .size = files[i].size,
                                            .uu_file = static_cast<int>(i)});
                }
            }
            break;
        case TVisitMode::vmBody: {
            const bool is_text = part.PrimaryKind == MediaKind::pkText;
            if ((!is_text && part.PrimaryKind != MediaKind::pkMessage) || attachment) break;
            part.DecodeBody();
            ShownPart& shown = body_.parts.emplace_back(
                ShownPart{.type = locale_.ForDisplay(part.PrimaryType + "/" + part.SubType),
                          .is_text = is_text,
                          .position = PartCounter,
                          .text = {}});
            if (ShowsText(part) && !part.DecodedBody.empty()) {
                // Uuencoded files are listed with the attachments, each named where it stood.
                std::string lines = NormalizedLines(part.DecodedBody);
                if (const std::vector<UuFile> files = FindUuFiles(lines); !files.empty())
                    lines = WithoutUuFiles(lines, files);
                shown.text = WithinInlineBound(std::move(lines));
            }
            // The text is taken; keeping it would hold the message's text twice.
            std::string().swap(part.DecodedBody);
            break;
        }
    }
    ++PartCounter;
}

void TMailWrapper::DumpMessage(std::string& body, std::vector<std::string>& headers,
                               std::string_view file_name) {
    body.reserve(body.size() + Mess.SourceText().size() + 2);
    for (const auto line : Mess.SourceLines)
        body.append(line).append("\r\n");
    AddDumpHeaders(headers, file_name);
}

namespace {

constexpr std::size_t kMaxDownloadNameBytes = 120;

// Without the characters a file system or a header reserves: folders, quotes, controls, and
// Windows' wildcards and device marks; each run of them and of blanks one blank.
std::string SafeFileName(std::string_view name) {
    std::string safe;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 32 || byte == 127 || std::string_view("\"\\/:*?<>|").find(c) != std::string_view::npos) {
            if (safe.empty() || safe.back() != ' ') safe += ' ';
            continue;
        }
        safe += c;
    }
    // Windows drops trailing dots and blanks, and a leading dot hides a file elsewhere.
    const auto first = safe.find_first_not_of(". ");
    if (first == std::string::npos) return {};
    safe.erase(0, first);
    safe.erase(safe.find_last_not_of(". ") + 1);
    return safe;
}

// UTF-8 cut to at most max bytes, never inside a character.
std::string CutUtf8(std::string text, std::size_t max) {
    if (text.size() <= max) return text;
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// RFC 5987's value-chars: attr-char as it is, every other byte as %XX.
std::string ExtendedValue(std::string_view utf8) {
    constexpr std::string_view kAttrChars = "!#$&+-.^_`|~";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "UTF-8''";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            kAttrChars.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out.append(1, '%').append(1, kHex[byte >> 4]).append(1, kHex[byte & 15]);
        }
    }
    return out;
}

}  // namespace

void AddDumpHeaders(std::vector<std::string>& headers, std::string_view file_name) {
    std::string name = SafeFileName(file_name);
    if (name.empty()) name = "message.eml";
    headers.push_back("Content-Type: message/rfc822");
    std::string plain = name;
    for (char& c : plain) {
        if (static_cast<unsigned char>(c) >= 128) c = '_';
    }
    std::string disposition = "Content-Disposition: attachment; filename=\"" + plain + "\"";
    if (!IsAscii(name)) disposition += "; filename*=" + ExtendedValue(name);
    headers.push_back(std::move(disposition));
}

std::string MessageDownloadName(std::string_view subject, std::string_view msg_id, const MailLocale& locale) {
    std::string stem = SafeFileName(ConvertCharsetText(subject, locale.DisplayCharset(), CharsetId::kUtf8));
    if (stem.empty()) stem = SafeFileName(text::SplitAt(msg_id, '.').before);
    if (stem.empty()) stem = "message";
    return SafeFileName(CutUtf8(std::move(stem), kMaxDownloadNameBytes)) + ".eml";
}

bool TMailWrapper::StreamPart(std::string& body, int part_number, std::vector<std::string>& headers) {
    Mess.RootPart.OnVisit = [this](TMimePart& part) { Visit(part); };
    PartCounter = 0;
    WantedPart = part_number;
    VisitMode = TVisitMode::vmPick;
    PickedPart = std::make_unique<TMimePart>(locale_.DisplayCharset(), locale_.system_charset);
    Mess.RootPart.Walk();
    // The walk counts every part it visits from 0.
    const bool found = part_number >= 0 && part_number < PartCounter;

    PickedPart->DecodeBody();
    if (body.empty()) {
        body = std::move(PickedPart->DecodedBody);
    } else {
        body += PickedPart->DecodedBody;
    }
    AddPartHeaders(headers, *PickedPart, locale_);
    PickedPart.reset();
    return found;
}

bool TMailWrapper::StreamUuFile(std::string& body, int part_number, int file_index,
                                std::vector<std::string>& headers) {
    std::string text;
    std::vector<std::string> part_headers;
    if (!StreamPart(text, part_number, part_headers) || file_index < 0) return false;
    const std::vector<UuFile> files = FindUuFiles(text);
    if (static_cast<std::size_t>(file_index) >= files.size()) return false;
    const UuFile& file = files[static_cast<std::size_t>(file_index)];
    body += DecodeUuFile(text, file);
    headers.push_back("Content-type: application/octet-stream");
    headers.push_back("Content-Disposition: attachment; filename=\"" +
                      HeaderSafeFileName(file.name.empty() ? "uufile.bin" : file.name) + "\"");
    return true;
}

void AddPartHeaders(std::vector<std::string>& headers, const TMimePart& part, const MailLocale& locale) {
    std::string content_type = "Content-type: " + HeaderSafeFileName(part.PrimaryType + "/" + part.SubType);
    // Pages in a charset of their own say which one their text parts come in.
    if (locale.page_charset && part.BodyInDisplayCharset)
        content_type += "; charset=" + std::string(CharsetToName(*locale.page_charset));
    headers.push_back(std::move(content_type));
    headers.push_back("Content-Disposition: attachment; filename=\"" +
                      HeaderSafeFileName(part.FileName.empty() ? "mimepart.txt" : part.FileName) + "\"");
}

}  // namespace mail
