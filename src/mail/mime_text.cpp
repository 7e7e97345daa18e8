// Parser text helpers.
#include "mail/mime_text.h"

#include <algorithm>

#include "text/text.h"

namespace mail {

std::string_view TextBefore(std::string_view text, std::string_view delimiter) {
    return text.substr(0, text.find(delimiter));
}

std::string_view TextAfter(std::string_view text, std::string_view delimiter) {
    const std::size_t pos = text.find(delimiter);
    return pos == std::string_view::npos ? text : text.substr(pos + delimiter.size());
}

std::string_view FetchQuoted(std::string_view& text, char delimiter, char quote) {
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == quote) {
            quoted = !quoted;
        } else if (text[i] == delimiter && !quoted) {
            const std::string_view item = text.substr(0, i);
            text.remove_prefix(i + 1);
            return item;
        }
    }
    const std::string_view item = text;
    text = {};
    return item;
}

std::string Unquote(std::string_view text, char quote) {
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != quote) {
            out.push_back(text[i]);
        } else if (quoted && i + 1 < text.size() && text[i + 1] == quote) {
            out.push_back(quote);
            ++i;
        } else {
            quoted = !quoted;
        }
    }
    return out;
}

std::string HeaderParameter(std::string_view header_line, std::string_view name) {
    std::string_view rest_of_line = header_line;
    while (!rest_of_line.empty()) {
        const std::string_view item = text::TrimView(FetchQuoted(rest_of_line, ';', '"'));
        if (!text::StartsWithIgnoreCase(item, name)) continue;
        const std::string_view rest = text::TrimView(item.substr(name.size()));
        if (rest.empty()) return {};
        if (rest.front() == '=') return Unquote(text::TrimView(rest.substr(1)), '"');
    }
    return {};
}

std::string UnfoldHeader(LineSpan lines, std::size_t& index) {
    if (index >= lines.size()) return {};
    std::string field(lines[index++]);
    if (field.empty()) return field;
    while (index + 1 < lines.size()) {
        const std::string_view line = lines[index];
        if (line.empty()) break;
        const char first = line.front() == '\t' ? ' ' : line.front();
        if (first != ' ' && first != '"' && first != ':' && first != '=') break;
        std::string continuation(text::TrimView(line));
        std::replace(continuation.begin(), continuation.end(), '\t', ' ');
        field.append(1, ' ').append(continuation);
        ++index;
    }
    field.resize(text::TrimRightView(field).size());
    return field;
}

}  // namespace mail
