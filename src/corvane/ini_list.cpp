// The ini reader of Corvane's files: a flat list of (section, key, value) in file order.
#include "corvane/ini_list.h"

#include "platform/settings_text.h"
#include "text/text.h"

namespace corvane {
namespace {

// Corvane's own reader keeps lines in fixed texts of this length; a longer line loses its tail.
constexpr std::size_t kMaxLine = 128;

// Drops a comment that starts the line (false) or cuts the line before one further on.
bool CutComment(std::string& line, char marker) {
    const std::size_t at = line.find(marker);
    if (at == 0) return false;
    if (at != std::string::npos) line.resize(at);
    return true;
}

}  // namespace

TIniList::TIniList(const platform::Files& files, std::string_view file_name, char separator) {
    const platform::Result<std::string> contents = files.ReadFile(file_name);
    if (contents.ok()) Parse(contents.Value(), separator);
}

TIniList TIniList::FromText(std::string_view contents, char separator) {
    TIniList list;
    list.Parse(contents, separator);
    return list;
}

void TIniList::Parse(std::string_view contents, char separator) {
    // An editor may have saved the file with a byte-order mark; Corvane's text is the code page's.
    const std::string decoded = platform::SystemCodePageText(contents);
    std::string section;
    for (const auto& raw : text::SplitLines(decoded)) {
        std::string line = text::CutTo(text::TrimView(raw), kMaxLine);
        if (line.empty()) continue;

        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string::npos) section = text::Trim(std::string_view(line).substr(1, close - 1));
            continue;
        }

        if (!CutComment(line, '#') || !CutComment(line, ';')) continue;

        Entry entry{section, {}, {}};
        // With a comment character as separator no line can split, so the whole line is the key.
        if (separator == '#' || separator == ';') {
            entry.key = text::Trim(line);
        } else {
            const auto split = text::SplitAt(line, separator);
            if (!split.found) continue;
            entry.key = text::Trim(split.before);
            entry.value = text::Trim(split.after);
        }
        entries_.push_back(std::move(entry));
    }
}

std::string TIniList::FindValue(std::string_view section, std::string_view key) const {
    if (key.empty()) return {};
    for (const auto& entry : entries_) {
        if (text::EqualsIgnoreCase(entry.section, section) && text::EqualsIgnoreCase(entry.key, key)) {
            return entry.value;
        }
    }
    return {};
}

std::string TIniList::ReadString(std::string_view section, std::string_view key,
                                 std::string_view default_value) const {
    std::string value = FindValue(section, key);
    if (value.empty()) return std::string(default_value);
    return value;
}

std::string TIniList::ReadSection(std::string_view section, bool with_values) const {
    std::string out;
    if (section.empty()) return out;
    for (const auto& entry : entries_) {
        if (!text::EqualsIgnoreCase(entry.section, section)) continue;
        out += entry.key;
        if (with_values) out += ' ' + entry.value;
        out += "\r\n";
    }
    return out;
}

}  // namespace corvane
