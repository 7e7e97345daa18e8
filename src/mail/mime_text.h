// Text helpers of the message parser: cutting at delimiters outside quotes, header parameters and
// the unfolding of header fields.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace mail {

// A list of lines without their line ends, viewing text that the caller keeps alive.
using LineSpan = std::span<const std::string_view>;

// The text before (after) the first occurrence of the delimiter; all of it when there is none.
std::string_view TextBefore(std::string_view text, std::string_view delimiter);
std::string_view TextAfter(std::string_view text, std::string_view delimiter);

// Cuts the leading item of text up to the first delimiter outside a quoted stretch; the quotes stay
// in the item, the delimiter goes. Without a delimiter the whole rest is the item and text empties.
std::string_view FetchQuoted(std::string_view& text, char delimiter, char quote);

// The text without its quote characters; inside a quoted stretch two quotes stand for one.
std::string Unquote(std::string_view text, char quote);

// The value of a parameter (name compared without regard to case) of a header line whose items
// are separated by semicolons; empty when there is none.
std::string HeaderParameter(std::string_view header_line, std::string_view name);

// The field that starts at lines[index], joined with its continuation lines (those that start with
// a blank, a double quote, a colon or an equals sign; the list's last line is never one) with one
// blank at each join, right-trimmed. index moves past the lines taken.
std::string UnfoldHeader(LineSpan lines, std::size_t& index);

}  // namespace mail
