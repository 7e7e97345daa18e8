// A reader of the Markdown the project's documents are written in.
#include "markdown.h"

#include <cctype>
#include <map>
#include <regex>

namespace docs_testing {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The line with its code spans blanked out, so that a link written as code is no link.
std::string WithoutCodeSpans(std::string_view line) {
    std::string out(line);
    std::size_t at = 0;
    while ((at = out.find('`', at)) != std::string::npos) {
        std::size_t ticks = 1;
        while (at + ticks < out.size() && out[at + ticks] == '`')
            ++ticks;
        const std::string fence(ticks, '`');
        const std::size_t close = out.find(fence, at + ticks);
        if (close == std::string::npos) break;
        for (std::size_t i = at; i < close + ticks; ++i)
            out[i] = ' ';
        at = close + ticks;
    }
    return out;
}

// Cells of a table row, split at bars outside code spans; "\|" stands for a bar.
std::vector<std::string> Cells(std::string_view row) {
    row = Trim(row);
    if (row.starts_with('|')) row.remove_prefix(1);
    if (row.ends_with('|') && !row.ends_with("\\|")) row.remove_suffix(1);
    std::vector<std::string> cells;
    std::string cell;
    bool in_code = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (c == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (c == '`') {
            in_code = !in_code;
            cell += c;
        } else if (c == '|' && !in_code) {
            cells.emplace_back(Trim(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.emplace_back(Trim(cell));
    return cells;
}

bool IsSeparatorRow(std::string_view row) {
    row = Trim(row);
    if (!row.starts_with('|')) return false;
    for (const char c : row)
        if (c != '|' && c != '-' && c != ':' && c != ' ') return false;
    return true;
}

void AddLinks(std::string_view line, int number, std::vector<Link>& links) {
    static const std::regex markdown_link(R"(\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"]*")?\s*\))");
    static const std::regex html_link(R"#((?:src|href)\s*=\s*"([^"]+)")#");
    const std::string plain = WithoutCodeSpans(line);
    for (const std::regex* pattern : {&markdown_link, &html_link}) {
        for (std::sregex_iterator it(plain.begin(), plain.end(), *pattern), end; it != end; ++it)
            links.push_back({(*it)[1].str(), number});
    }
}

}  // namespace

std::string AnchorOf(std::string_view heading) {
    std::string anchor;
    for (const char c : heading) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || std::isalnum(byte) || c == '-' || c == '_') {
            anchor += static_cast<char>(std::tolower(byte));
        } else if (c == ' ') {
            anchor += '-';
        }
    }
    return anchor;
}

std::vector<std::string> CodeSpans(std::string_view text) {
    std::vector<std::string> spans;
    std::size_t at = 0;
    while ((at = text.find('`', at)) != std::string_view::npos) {
        const std::size_t close = text.find('`', at + 1);
        if (close == std::string_view::npos) break;
        spans.emplace_back(text.substr(at + 1, close - at - 1));
        at = close + 1;
    }
    return spans;
}

Document ParseMarkdown(std::string_view text) {
    Document document;
    std::map<std::string, int> anchors_seen;
    std::string section;
    const std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int number = static_cast<int>(i) + 1;
        const std::string_view trimmed = Trim(line);
        if (trimmed.starts_with("```")) {
            CodeBlock block{std::string(Trim(trimmed.substr(3))), {}, number, section};
            for (++i; i < lines.size() && !Trim(lines[i]).starts_with("```"); ++i)
                block.lines.emplace_back(lines[i]);
            document.code_blocks.push_back(std::move(block));
            continue;
        }
        document.prose += std::string(line) + "\n";
        if (line.starts_with('#')) {
            const std::size_t level = line.find_first_not_of('#');
            if (level != std::string_view::npos && line[level] == ' ') {
                Heading heading{static_cast<int>(level), std::string(Trim(line.substr(level))), ""};
                std::string anchor = AnchorOf(heading.text);
                const int repeats = anchors_seen[anchor]++;
                heading.anchor = repeats == 0 ? anchor : anchor + "-" + std::to_string(repeats);
                if (heading.level <= 2) section = heading.text;
                document.headings.push_back(std::move(heading));
                continue;
            }
        }
        if (trimmed.starts_with('|') && i + 1 < lines.size() && IsSeparatorRow(lines[i + 1])) {
            Table table{Cells(line), {}, number, section};
            for (i += 2; i < lines.size() && Trim(lines[i]).starts_with('|'); ++i) {
                AddLinks(lines[i], static_cast<int>(i) + 1, document.links);
                document.prose += std::string(lines[i]) + "\n";
                table.rows.push_back(Cells(lines[i]));
            }
            --i;
            document.tables.push_back(std::move(table));
            continue;
        }
        AddLinks(line, number, document.links);
    }
    return document;
}

}  // namespace docs_testing
