// The documents' links lead somewhere: every relative link and anchor of README.md and docs/
// resolves, every image shown exists and every picture in docs/ is shown somewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "documents.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using docs_testing::BrokenLinks;
using docs_testing::LinkedFiles;
using docs_testing::ReadDocuments;

fs::path Root() {
    return fs::path(testing_support::SourcePath("")).lexically_normal();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines)
        all += line + "\n";
    return all;
}

TEST(DocsLinks, EveryRelativeLinkAndAnchorResolves) {
    const auto documents = ReadDocuments(Root());
    ASSERT_GT(documents.size(), 1u) << "no docs/*.md";
    const auto broken = BrokenLinks(documents, Root());
    EXPECT_TRUE(broken.empty()) << Joined(broken);
}

TEST(DocsLinks, EveryPictureInDocsIsShownAndEveryShownOneExists) {
    const auto linked = LinkedFiles(ReadDocuments(Root()), Root());
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(Root() / "docs")) {
        if (entry.path().extension() != ".png") continue;
        ++pictures;
        EXPECT_NE(std::find(linked.begin(), linked.end(), entry.path().lexically_normal()), linked.end())
            << entry.path().filename() << " is shown by no document";
    }
    EXPECT_GT(pictures, 0);
    for (const auto& file : linked) {
        if (file.extension() == ".png") {
            EXPECT_TRUE(fs::is_regular_file(file)) << file << " is shown but missing";
        }
    }
}

// A reader finds every document from the README's map, one click away.
TEST(DocsLinks, TheReadmeLeadsToEveryDocument) {
    const auto documents = ReadDocuments(Root());
    const auto linked = LinkedFiles({documents.front()}, Root());
    for (const auto& doc : documents) {
        if (doc.name == "README.md") continue;
        EXPECT_NE(std::find(linked.begin(), linked.end(), (Root() / doc.name).lexically_normal()),
                  linked.end())
            << doc.name << " is not in the README's map";
    }
}

// The link check itself, on a small tree that holds each fault it must find and the forms it
// must let pass.
TEST(DocsLinks, TheCheckFindsMissingFilesAnchorsAndWaysOut) {
    const testing_support::TempDir root;
    root.Write("README.md",
               "# Title\n\nSee [pages](docs/pages.md#the-status-page), [a section](#title),\n"
               "[gone](docs/gone.md), [no anchor](docs/pages.md#nowhere), [out](../outside.md),\n"
               "<img src=\"docs/missing.png\" width=\"300\"> and [site](https://example.com/x.md).\n"
               "```sh\ncat [not a link](nowhere.md)\n```\n"
               "Written as code: `[not a link](nowhere.md)`.\n");
    root.Write("docs/pages.md",
               "# Pages\n\n## The status page\n\n| a | b |\n|---|---|\n| [back](../README.md#title) | "
               "[twice](#the-status-page-1) |\n\n## The status page\n\n![shot](shot.png)\n");
    root.Write("docs/shot.png", "png");
    const auto broken = BrokenLinks(ReadDocuments(root.path()), root.path());
    EXPECT_EQ(Joined(broken),
              "README.md:4: docs/gone.md: no such file\n"
              "README.md:4: docs/pages.md#nowhere: no heading has the anchor \"nowhere\"\n"
              "README.md:4: ../outside.md: lies outside the repository\n"
              "README.md:5: docs/missing.png: no such file\n");
}

}  // namespace
