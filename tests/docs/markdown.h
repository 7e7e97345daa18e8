// What the documentation tests read of a Markdown file: its headings and their anchors, the
// links and images it names, its fenced code blocks and its tables, each with the section it
// stands in. Only the forms the project's own documents use: no reference links, no setext
// headings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace docs_testing {

struct Link {
    std::string target;  // as written: a path, a path and an anchor, "#anchor" or an address
    int line = 0;
};

struct CodeBlock {
    std::string info;  // the word after the opening fence: "sh" for commands, "text" for output
    std::vector<std::string> lines;
    int line = 0;         // of the opening fence
    std::string section;  // the nearest heading of level 1 or 2 above it
};

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // cells trimmed, "\|" unescaped
    int line = 0;
    std::string section;
};

struct Heading {
    int level = 0;
    std::string text;
    std::string anchor;  // as a link names it, "-1", "-2" ... after repeats
};

struct Document {
    std::vector<Heading> headings;
    std::vector<Link> links;
    std::vector<CodeBlock> code_blocks;
    std::vector<Table> tables;
    // The text outside code blocks, code spans kept as they stand.
    std::string prose;
};

Document ParseMarkdown(std::string_view text);

// The anchor a heading gets: lower case, code marks and punctuation other than "-" and "_"
// dropped, blanks made "-".
std::string AnchorOf(std::string_view heading);

// The texts of the code spans of one line or cell, in order.
std::vector<std::string> CodeSpans(std::string_view text);

}  // namespace docs_testing
