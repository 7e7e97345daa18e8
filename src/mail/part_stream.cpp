// The part stream.
#include "mail/part_stream.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "mail/charset_conversion.h"
#include "mail/html_charset_scan.h"
#include "mail/mail_wrapper.h"
#include "mail/part_locator.h"
#include "mail/transfer_decoder.h"
#include "text/named_error.h"
#include "text/text.h"

namespace mail {

// One reading of the file, up to the part's body and through it.
struct PartStream::Pass {
    Pass(std::unique_ptr<platform::FileReader> file, const MailLocale& locale, int part_number,
         std::size_t piece_size)
        : lines(std::move(file), piece_size), locator(lines, locale, part_number) {
        outcome = locator.Locate();
        body_offset = lines.Offset();
        decoder = TransferDecoder(locator.Picked().EncodingKind);
    }

    // Decodes the next stretch of the body into out; false once the body has ended.
    bool DecodeMore(std::string& out) {
        if (ended) return false;
        if (!line_open) {
            if (!locator.BodyLineFollows()) {
                ended = true;
                // A body that ends elsewhere than counted ends without what its end would add.
                if (counted_end && lines.Offset() != *counted_end) return false;
                decoder.Finish(out);
                end_offset = lines.Offset();
                return true;
            }
            // Lines stored as Corvane stores them are the joined lines already.
            if (const std::string_view whole = lines.TakeCrLfLines(Stop()); !whole.empty()) {
                decoder.Append(whole, out);
                return true;
            }
            line_open = true;
        }
        bool line_ended = false;
        decoder.Append(lines.TakePiece(line_ended), out);
        // A file cut short would end its last line with bytes it never held.
        if (counted_end && lines.AtEnd() && lines.Offset() < *counted_end) {
            ended = true;
            return true;
        }
        if (line_ended) {
            // The body is decoded as its lines joined, each ended by CR LF.
            decoder.Append("\r\n", out);
            line_open = false;
        }
        return true;
    }

    // The decoded size of the whole body.
    std::uint64_t CountAll() {
        std::uint64_t size = 0;
        while (locator.BodyLineFollows()) {
            if (const std::string_view whole = lines.TakeCrLfLines(Stop()); !whole.empty()) {
                size += decoder.Count(whole);
                continue;
            }
            bool line_ended = false;
            while (!line_ended)
                size += decoder.Count(lines.TakePiece(line_ended));
            size += decoder.Count("\r\n");
        }
        ended = true;
        end_offset = lines.Offset();
        return size + decoder.FinishCount();
    }

    // The first character of a line that may end the body.
    char Stop() const { return locator.InsideMultipart() ? '-' : '\0'; }

    MessageLines lines;
    PartLocator locator;
    PartLocator::Outcome outcome = PartLocator::Outcome::kNotFound;
    std::uint64_t body_offset = 0;
    std::uint64_t end_offset = 0;              // where the body ended
    std::optional<std::uint64_t> counted_end;  // where the counted body ended, when this reading sends it
    TransferDecoder decoder{TransferKind::ekSevenBit};
    bool line_open = false;
    bool ended = false;
};

namespace {

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

PartStream::~PartStream() = default;

std::unique_ptr<PartStream> PartStream::Open(const platform::Files& files, std::string_view path,
                                             int part_number, const MailLocale& locale,
                                             std::size_t piece_size) {
    auto counting_file = OpenMessageFile(files, path);
    if (!counting_file) return nullptr;
    const std::uint64_t file_size = counting_file->Size();
    Pass counting(std::move(counting_file), locale, part_number, piece_size);
    if (counting.outcome == PartLocator::Outcome::kNeedsWholeMessage) return nullptr;

    TMimePart& part = counting.locator.Picked();
    const bool html = part.PrimaryKind == MediaKind::pkText && text::EqualsIgnoreCase(part.SubType, "HTML");
    HtmlCharsetScan declaration;
    bool ascii = true;
    std::uint64_t size = 0;
    if (part.PrimaryKind == MediaKind::pkText) {
        // A text's bytes decide whether it is converted, so they are looked at.
        const bool keeps_ascii =
            MapsAsciiToItself(part.SourceCharset) && MapsAsciiToItself(part.DisplayCharset);
        const bool converted_unless_ascii = part.SourceCharset != part.DisplayCharset && !html;
        std::string decoded;
        while (counting.DecodeMore(decoded)) {
            size += decoded.size();
            ascii = ascii && IsAscii(decoded);
            // The loaded message converts it: no need to read further.
            if (converted_unless_ascii && (!ascii || !keeps_ascii)) return nullptr;
            if (html) declaration.Append(decoded);
            decoded.clear();
        }
    } else {
        size = counting.CountAll();
    }
    // As the part's decoding decides it, from the whole text.
    part.BodyInDisplayCharset =
        part.ConvertCharset && part.PrimaryKind == MediaKind::pkText && !(html && declaration.Declares());
    if (part.BodyInDisplayCharset) {
        const bool kept =
            part.SourceCharset == part.DisplayCharset ||
            (ascii && MapsAsciiToItself(part.SourceCharset) && MapsAsciiToItself(part.DisplayCharset));
        if (!kept) return nullptr;
    }

    std::unique_ptr<PartStream> stream(new PartStream);
    stream->found_ = counting.outcome == PartLocator::Outcome::kFound;
    AddPartHeaders(stream->headers_, part, locale);
    stream->size_ = size;
    auto file = OpenMessageFile(files, path);
    if (!file) return stream;  // gone meanwhile: nothing is sent
    const std::uint64_t size_now = file->Size();
    stream->pass_ = std::make_unique<Pass>(std::move(file), locale, part_number, piece_size);
    stream->pass_->counted_end = counting.end_offset;
    // Another file, or one changed before the part: what it holds is not what was counted.
    if (size_now != file_size || stream->pass_->outcome != counting.outcome ||
        stream->pass_->body_offset != counting.body_offset) {
        stream->pass_.reset();
    }
    return stream;
}

std::size_t PartStream::Read(char* into, std::size_t length) {
    std::size_t out = 0;
    while (out < length && sent_ < size_) {
        if (at_ == decoded_.size()) {
            decoded_.clear();
            at_ = 0;
            if (!pass_ || !pass_->DecodeMore(decoded_)) break;
            continue;
        }
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>({length - out, decoded_.size() - at_, size_ - sent_}));
        std::memcpy(into + out, decoded_.data() + at_, n);
        at_ += n;
        out += n;
        sent_ += n;
    }
    return out;
}

}  // namespace mail
