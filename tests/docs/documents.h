// The project's documents as the tests read them: README.md and every docs/*.md, and what is
// wrong with the links between them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "markdown.h"

namespace docs_testing {

struct DocFile {
    std::string name;  // relative to the repository, with "/": "README.md", "docs/pages.md"
    Document document;
};

// README.md and docs/*.md below root, in that order and by name.
std::vector<DocFile> ReadDocuments(const std::filesystem::path& root);
// One of them by its name; fails the test when it is missing.
const DocFile& Find(const std::vector<DocFile>& documents, const std::string& name);

// Each relative link of the documents that does not resolve, as "FILE:LINE: TARGET: why": a file
// that does not exist or lies outside root, or an anchor that no heading of its file has.
std::vector<std::string> BrokenLinks(const std::vector<DocFile>& documents,
                                     const std::filesystem::path& root);

// The files the documents' relative links lead to, anchors left off.
std::vector<std::filesystem::path> LinkedFiles(const std::vector<DocFile>& documents,
                                               const std::filesystem::path& root);

}  // namespace docs_testing
