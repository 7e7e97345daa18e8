// The shown header fields of a message.
#include "mail/header_fields.h"

#include <algorithm>

#include "mail/part_locator.h"
#include "text/text.h"

namespace mail {
namespace {

constexpr std::string_view kShownFields[] = {"FROM:", "SUBJECT:", "DATE:"};
constexpr std::size_t kLongestShownField = 8;

bool IsShownField(std::string_view line_start) {
    return std::any_of(std::begin(kShownFields), std::end(kShownFields), [line_start](std::string_view name) {
        return text::StartsWithIgnoreCase(line_start, name);
    });
}

bool IsContinuationStart(char c) {
    return c == '\t' || c == ' ' || c == '"' || c == ':' || c == '=';
}

bool HoldsNonBlank(std::string_view piece) {
    return std::any_of(piece.begin(), piece.end(), [](char c) { return !text::IsBlank(c); });
}

}  // namespace

void ReadHeaderFields(MessageLines& lines, TMessHeader& header) {
    header.Reset();
    for (;;) {
        // An empty line ends the header, as does the end of the file.
        if (lines.AtEnd() || lines.FitsIn(0)) return;
        // A field is its first line and the continuation lines after it, joined with a blank each;
        // only the shown ones are held, and of the others only whether they hold more than blanks.
        const bool shown = IsShownField(lines.Start(kLongestShownField));
        std::string field;
        bool non_blank = false;
        const auto note_non_blank = [&non_blank](std::string_view piece) {
            non_blank = non_blank || HoldsNonBlank(piece);
        };
        if (shown) {
            field = lines.Start(kMaxHeldHeaderField);
            non_blank = true;
            lines.Skip();
        } else {
            lines.Skip(note_non_blank);
        }
        bool last_line_read = false;
        while (!lines.AtEnd()) {
            const std::string_view first = lines.Start(1);
            if (first.empty() || !IsContinuationStart(first.front())) break;
            std::string continuation;
            bool continuation_non_blank = false;
            if (shown) {
                continuation = text::TrimView(lines.Start(kMaxHeldHeaderField));
                lines.Skip();
            } else {
                lines.Skip([&](std::string_view piece) {
                    continuation_non_blank = continuation_non_blank || HoldsNonBlank(piece);
                });
            }
            // The file's last line continues nothing: it is a field of its own, which shows nothing.
            if (lines.AtEnd()) {
                last_line_read = true;
                break;
            }
            non_blank = non_blank || continuation_non_blank;
            if (shown && field.size() < kMaxHeldHeaderField) {
                std::replace(continuation.begin(), continuation.end(), '\t', ' ');
                field.append(1, ' ').append(continuation);
                if (field.size() > kMaxHeldHeaderField) field.resize(kMaxHeldHeaderField);
            }
        }
        // A field of blanks ends the header.
        if (!non_blank) return;
        if (shown) header.ParseField(text::TrimRightView(field));
        if (last_line_read) return;
    }
}

}  // namespace mail
