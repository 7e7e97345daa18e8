// The part locator.
#include "mail/part_locator.h"

#include <algorithm>

#include "text/text.h"

namespace mail {
namespace {

// The fields the content headers are read from; a field's name is all on its first line.
constexpr std::string_view kContentFields[] = {
    "CONTENT-TYPE:", "CONTENT-TRANSFER-ENCODING:", "CONTENT-DESCRIPTION:", "CONTENT-DISPOSITION:"};
constexpr std::size_t kLongestContentField = 26;

bool IsContentField(std::string_view line_start) {
    return std::any_of(
        std::begin(kContentFields), std::end(kContentFields),
        [line_start](std::string_view name) { return text::StartsWithIgnoreCase(line_start, name); });
}

bool HoldsNonBlank(std::string_view piece) {
    return std::any_of(piece.begin(), piece.end(), [](char c) { return !text::IsBlank(c); });
}

bool IsContinuationStart(char c) {
    return c == '\t' || c == ' ' || c == '"' || c == ':' || c == '=';
}

}  // namespace

PartLocator::PartLocator(MessageLines& lines, const MailLocale& locale, int wanted)
    : lines_(lines),
      locale_(locale),
      wanted_(wanted),
      picked_(std::make_unique<TMimePart>(locale.DisplayCharset(), locale.system_charset)) {}

PartLocator::Outcome PartLocator::Locate() {
    switch (ScanPart(0, 0)) {
        case Step::kGoOn:
            outcome_ = Outcome::kNotFound;
            break;
        case Step::kFound:
            outcome_ = Outcome::kFound;
            break;
        case Step::kNeedsWholeMessage:
            outcome_ = Outcome::kNeedsWholeMessage;
            break;
    }
    return outcome_;
}

bool PartLocator::BodyLineFollows() {
    return outcome_ == Outcome::kFound && !body_empty_ && !SpanEnds();
}

bool PartLocator::SpanEnds(std::size_t count) {
    if (lines_.AtEnd()) return true;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < count; ++i)
        longest = std::max(longest, delimiters_[i].size());
    const std::string_view start = lines_.Start(longest);
    for (std::size_t i = 0; i < count; ++i)
        if (start.starts_with(delimiters_[i])) return true;
    return false;
}

bool PartLocator::SkipLineThatIs(const std::string& text) {
    std::size_t seen = 0;
    bool same = true;
    lines_.Skip([&](std::string_view piece) {
        for (const char c : piece) {
            if (seen < text.size() ? c != text[seen] : !text::IsBlank(c)) same = false;
            ++seen;
        }
    });
    // Trimmed, a line never ends in a blank, so a text that does matches no line.
    return same && seen >= text.size() && !text::IsBlank(text.back());
}

PartLocator::Step PartLocator::ReadHeader(std::vector<std::string>& content_fields) {
    for (;;) {
        if (SpanEnds()) return Step::kGoOn;
        if (lines_.FitsIn(0)) {
            lines_.Skip();
            return Step::kGoOn;
        }
        // Only the content fields are kept; of the others it matters only whether they hold
        // more than blanks, since a field of blanks ends the header.
        const bool held = IsContentField(lines_.Start(kLongestContentField));
        bool non_blank = held;
        const auto note_non_blank = [&non_blank](std::string_view piece) {
            non_blank = non_blank || HoldsNonBlank(piece);
        };
        std::string field;
        if (held) {
            if (!lines_.FitsIn(kMaxHeldHeaderField)) return Step::kNeedsWholeMessage;
            field = lines_.Start(kMaxHeldHeaderField);
            lines_.Skip();
        } else {
            lines_.Skip(note_non_blank);
        }
        for (;;) {
            if (SpanEnds()) break;
            const std::string_view first = lines_.Start(1);
            if (first.empty() || !IsContinuationStart(first.front())) break;
            std::string continuation;
            bool continuation_non_blank = false;
            if (held) {
                if (!lines_.FitsIn(kMaxHeldHeaderField)) return Step::kNeedsWholeMessage;
                continuation = text::TrimView(lines_.Start(kMaxHeldHeaderField));
                lines_.Skip();
            } else {
                lines_.Skip([&](std::string_view piece) {
                    continuation_non_blank = continuation_non_blank || HoldsNonBlank(piece);
                });
            }
            // The span's last line continues nothing: it is a field of its own, and the header
            // ends with it. Before a field of blanks, though, it would be the body, so its own
            // bytes do not count towards that field.
            if (SpanEnds()) {
                if (!non_blank) return Step::kNeedsWholeMessage;
                break;
            }
            non_blank = non_blank || continuation_non_blank;
            if (held) {
                std::replace(continuation.begin(), continuation.end(), '\t', ' ');
                field.append(1, ' ').append(continuation);
                if (field.size() > kMaxHeldHeaderField) return Step::kNeedsWholeMessage;
            }
        }
        if (!non_blank) return Step::kGoOn;
        if (held) {
            field.resize(text::TrimRightView(field).size());
            content_fields.push_back(std::move(field));
        }
    }
}

PartLocator::Step PartLocator::ScanPart(int depth, int position) {
    TMimePart part(locale_.DisplayCharset(), locale_.system_charset);
    if (const Step header = ReadHeader(part.HeaderLines); header != Step::kGoOn) return header;
    part.ParseContentHeaders();
    if (visit_) visit_(part);
    const bool wanted = position == wanted_;
    if (wanted) picked_->CopyFrom(part);

    const bool splits = depth < kMaxMimeNesting && parts_left_ > 0;
    const std::size_t outer = delimiters_.size();
    if (splits && part.PrimaryKind == MediaKind::pkMultipart && !part.Boundary.empty()) {
        const std::string delimiter = "--" + part.Boundary;
        const std::string closing = delimiter + "--";
        bool delimited = false;
        while (!delimited && !SpanEnds(outer))
            delimited = SkipLineThatIs(delimiter);
        // Without its delimiter the multipart is not split, and its lines, now read past, were
        // its body: only the whole message still has them.
        if (!delimited) return wanted ? Step::kNeedsWholeMessage : Step::kGoOn;
        delimiters_.push_back(delimiter);
        bool closed = false;
        do {
            --parts_left_;
            if (const Step child = ScanPart(depth + 1, next_position_++); child != Step::kGoOn) return child;
            // The multipart's own lines end where its parent's part or the file does.
            if (SpanEnds(outer)) break;
            closed = lines_.FitsIn(closing.size()) && lines_.Start(closing.size()) == closing;
            lines_.Skip();
        } while (!SpanEnds(outer) && !closed && parts_left_ > 0);
        delimiters_.pop_back();
    } else if (splits && part.PrimaryKind == MediaKind::pkMessage) {
        // Its body is empty: what follows is the encapsulated message.
        if (wanted) {
            body_empty_ = true;
            return Step::kFound;
        }
        --parts_left_;
        while (!SpanEnds()) {
            const bool fits = lines_.FitsIn(kMaxHeldHeaderField);
            const bool blank = text::TrimRightView(lines_.Start(kMaxHeldHeaderField)).empty();
            if (!blank) break;
            if (!fits) return Step::kNeedsWholeMessage;
            lines_.Skip();
        }
        return ScanPart(depth + 1, next_position_++);
    }
    if (wanted) return Step::kFound;
    // Outside every multipart no part follows: the rest of the file is this part's body.
    if (delimiters_.empty()) return Step::kGoOn;
    while (!SpanEnds())
        lines_.Skip();
    return Step::kGoOn;
}

}  // namespace mail
