// Reading the documents and following their links.
#include "documents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>

#include "support/temp_dir.h"

namespace docs_testing {
namespace {

namespace fs = std::filesystem;

bool IsAddress(const std::string& target) {
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    return std::regex_search(target, scheme);
}

// The file a link leads to, made absolute and normal; nothing for an address or an anchor alone.
std::optional<fs::path> LinkedPath(const DocFile& from, const std::string& target, const fs::path& root) {
    if (IsAddress(target)) return std::nullopt;
    const std::string file = target.substr(0, target.find('#'));
    if (file.empty()) return root / from.name;
    return (root / fs::path(from.name).parent_path() / file).lexically_normal();
}

bool Inside(const fs::path& path, const fs::path& root) {
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::vector<DocFile> ReadDocuments(const fs::path& root) {
    std::vector<std::string> names = {"README.md"};
    std::vector<std::string> docs;
    if (fs::is_directory(root / "docs")) {
        for (const auto& entry : fs::directory_iterator(root / "docs"))
            if (entry.path().extension() == ".md") docs.push_back("docs/" + entry.path().filename().string());
    }
    std::sort(docs.begin(), docs.end());
    names.insert(names.end(), docs.begin(), docs.end());
    std::vector<DocFile> documents;
    for (const auto& name : names)
        documents.push_back({name, ParseMarkdown(testing_support::ReadWholeFile(root / name))});
    return documents;
}

const DocFile& Find(const std::vector<DocFile>& documents, const std::string& name) {
    const auto found = std::find_if(documents.begin(), documents.end(),
                                    [&](const DocFile& doc) { return doc.name == name; });
    if (found == documents.end()) {
        ADD_FAILURE() << name << " does not exist";
        static const DocFile missing;
        return missing;
    }
    return *found;
}

std::vector<std::string> BrokenLinks(const std::vector<DocFile>& documents, const fs::path& root) {
    const fs::path base = root.lexically_normal();
    std::map<fs::path, Document> others;  // Markdown files beyond the documents, read once
    std::vector<std::string> broken;
    for (const auto& doc : documents) {
        for (const auto& link : doc.document.links) {
            const auto path = LinkedPath(doc, link.target, base);
            if (!path) continue;
            const std::string where = doc.name + ":" + std::to_string(link.line) + ": " + link.target + ": ";
            if (!Inside(*path, base)) {
                broken.push_back(where + "lies outside the repository");
                continue;
            }
            if (!fs::exists(*path)) {
                broken.push_back(where + "no such file");
                continue;
            }
            const std::size_t hash = link.target.find('#');
            if (hash == std::string::npos) continue;
            const std::string anchor = link.target.substr(hash + 1);
            const Document* target = nullptr;
            for (const auto& other : documents)
                if ((base / other.name).lexically_normal() == *path) target = &other.document;
            if (target == nullptr && path->extension() == ".md") {
                auto [it, added] = others.try_emplace(*path);
                if (added) it->second = ParseMarkdown(testing_support::ReadWholeFile(*path));
                target = &it->second;
            }
            const bool found =
                target != nullptr && std::any_of(target->headings.begin(), target->headings.end(),
                                                 [&](const Heading& h) { return h.anchor == anchor; });
            if (!found) broken.push_back(where + "no heading has the anchor \"" + anchor + "\"");
        }
    }
    return broken;
}

std::vector<fs::path> LinkedFiles(const std::vector<DocFile>& documents, const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& doc : documents)
        for (const auto& link : doc.document.links)
            if (const auto path = LinkedPath(doc, link.target, root.lexically_normal()))
                files.push_back(*path);
    return files;
}

}  // namespace docs_testing
