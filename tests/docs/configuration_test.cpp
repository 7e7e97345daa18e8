// docs/configuration.md tells the truth about http.ini: its table holds every key the program
// reads and no other, each with the default the program takes, and it says which keys each
// shipped http.ini sets otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "documents.h"
#include "host/http_ini.h"
#include "support/http_ini_checks.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using docs_testing::CodeSpans;
using testing_support::DescribeHttpIni;

fs::path Root() {
    return fs::path(testing_support::SourcePath("")).lexically_normal();
}

std::string Describe(const std::string& lines) {
    return DescribeHttpIni(host::ParseHttpIni("[Defaults]\r\n" + lines));
}

// "DriveA" ... "DriveZ" in the table, "Drive" + a letter in the program: one key a letter.
std::vector<std::string> Letters(const std::string& family) {
    std::vector<std::string> keys;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        keys.push_back(family + letter);
    return keys;
}

// The keys the program reads, as the code that parses http.ini names them.
std::set<std::string> KeysTheProgramReads() {
    static const std::regex key(R"re(\(section,\s*"(\w+)")re");
    static const std::regex family(R"re(std::string\("(\w+)"\)\s*\+\s*drive)re");
    std::set<std::string> keys;
    for (const auto& entry : fs::directory_iterator(Root() / "src" / "host")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string code = testing_support::ReadWholeFile(entry.path());
        for (std::sregex_iterator it(code.begin(), code.end(), key), end; it != end; ++it)
            keys.insert((*it)[1].str());
        for (std::sregex_iterator it(code.begin(), code.end(), family), end; it != end; ++it)
            for (const auto& one : Letters((*it)[1].str()))
                keys.insert(one);
    }
    return keys;
}

struct KeyRow {
    std::optional<std::string> default_value;  // nothing when the default is no value of the key
    std::string since;
};

const docs_testing::Table* TableStartingWith(const docs_testing::Document& doc, const std::string& first) {
    for (const auto& table : doc.tables)
        if (!table.header.empty() && table.header[0] == first) return &table;
    return nullptr;
}

// The key table: "Key | Default | Since | What it does", a key as code, a range of keys as
// "`DriveA` ... `DriveZ`"; the default as code, "empty", or words for a default that no value
// of the key gives (the folder beside the program, say).
std::map<std::string, KeyRow> DocumentedKeys(const docs_testing::Document& doc) {
    std::map<std::string, KeyRow> keys;
    const auto* table = TableStartingWith(doc, "Key");
    if (table == nullptr) {
        ADD_FAILURE() << "docs/configuration.md has no table whose first column is \"Key\"";
        return keys;
    }
    EXPECT_EQ(table->header, (std::vector<std::string>{"Key", "Default", "Since", "What it does"}));
    for (const auto& row : table->rows) {
        if (row.size() < 4) {
            ADD_FAILURE() << "a row of too few cells: " << (row.empty() ? "" : row[0]);
            continue;
        }
        const auto names = CodeSpans(row[0]);
        KeyRow key;
        const auto values = CodeSpans(row[1]);
        if (row[1].starts_with('`') && !values.empty()) {
            key.default_value = values[0];
        } else if (row[1].starts_with("empty")) {
            key.default_value = "";
        }
        key.since = row[2];
        if (names.size() == 2 && row[0].find("...") != std::string::npos && names[0].back() == 'A' &&
            names[1] == names[0].substr(0, names[0].size() - 1) + "Z") {
            for (const auto& one : Letters(names[0].substr(0, names[0].size() - 1)))
                keys[one] = key;
        } else if (names.size() == 1) {
            EXPECT_TRUE(keys.emplace(names[0], key).second) << names[0] << " is in the table twice";
        } else {
            ADD_FAILURE() << "a key cell that names no key: " << row[0];
        }
    }
    return keys;
}

TEST(DocsConfiguration, TheKeyTableHoldsEveryKeyTheProgramReadsWithItsDefault) {
    const auto documents = docs_testing::ReadDocuments(Root());
    const auto documented = DocumentedKeys(docs_testing::Find(documents, "docs/configuration.md").document);
    const auto read = KeysTheProgramReads();
    ASSERT_GT(read.size(), 20u) << "the keys were not found in src/host";
    for (const auto& key : read)
        EXPECT_TRUE(documented.contains(key)) << key << " is read by the program but missing from the table";

    const std::string defaults = Describe("");
    static const std::regex date(R"(\d{4}-\d{2}-\d{2})");
    for (const auto& [key, row] : documented) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(read.contains(key)) << "the table names a key the program does not read";
        EXPECT_TRUE(std::regex_search(row.since, date)) << "its Since is no date: " << row.since;
        // A key the program ignores, misspelt in the table or the code, would change nothing, whatever
        // its value (a switch may know only one value other than its default).
        bool read_somehow = false;
        for (const char* other : {"1", "0", "2", "x"})
            read_somehow = read_somehow || Describe(key + "=" + other + "\r\n") != defaults;
        EXPECT_TRUE(read_somehow) << "setting it changes nothing";
        if (row.default_value) {
            EXPECT_EQ(Describe(key + "=" + *row.default_value + "\r\n"), defaults)
                << "its default in the table, \"" << *row.default_value << "\", is not the program's";
        }
    }
}

// Which keys each file the project ships sets otherwise than the program's defaults, in the
// table "File | Set otherwise than the default": the file as a link, the keys as code.
TEST(DocsConfiguration, TheShippedFilesSetOtherwiseOnlyTheKeysTheDocumentNames) {
    const auto documents = docs_testing::ReadDocuments(Root());
    const auto& doc = docs_testing::Find(documents, "docs/configuration.md").document;
    const auto documented = DocumentedKeys(doc);
    const auto* table = TableStartingWith(doc, "File");
    ASSERT_NE(table, nullptr) << "docs/configuration.md has no table whose first column is \"File\"";
    static const std::regex link(R"(\]\(([^)#]+)\))");
    const std::string defaults = Describe("");
    std::set<fs::path> files;
    for (const auto& row : table->rows) {
        std::smatch found;
        ASSERT_TRUE(row.size() >= 2 && std::regex_search(row[0], found, link)) << "a row without its file";
        const fs::path file = (Root() / "docs" / found[1].str()).lexically_normal();
        SCOPED_TRACE(file.string());
        files.insert(file);
        std::set<std::string> named;  // the cell's keys; a value in it is no key
        static const std::regex key_name(R"(\w+)");
        for (const auto& span : CodeSpans(row[1]))
            if (std::regex_match(span, key_name)) named.insert(span);
        std::set<std::string> set_otherwise;
        int keys = 0;
        for (const auto& line : testing_support::IniLines(testing_support::ReadWholeFile(file))) {
            if (!testing_support::IsIniKeyLine(line)) continue;
            ++keys;
            const bool commented = line.starts_with(';');
            const std::string key = line.substr(commented ? 1 : 0, line.find('=') - (commented ? 1 : 0));
            EXPECT_TRUE(documented.contains(key)) << key << " is in the file but not in the key table";
            if (!commented && Describe(line + "\r\n") != defaults) set_otherwise.insert(key);
        }
        EXPECT_GT(keys, 20);
        EXPECT_EQ(set_otherwise, named);
    }
    EXPECT_TRUE(files.contains(Root() / "packaging" / "http.ini"));
    EXPECT_TRUE(files.contains(Root() / "packaging" / "linux" / "http.ini.in"));
}

}  // namespace
