// Corvane's alias file: the input read as a file, written back from its records and read again;
// the input's lines written as a file and read again; and a new alias added to the input as the
// live file, which leaves a damaged file alone and a good one sorted, without duplicates.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/alias_file.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

using Lines = std::vector<std::string>;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "alias_file_fuzzer: %s\n", what);
    abort();
}

// A line the file keeps as it is: an alias and an address that each fit a field and hold no zero
// byte, the address being what follows the first "=".
bool FitsTheFields(std::string_view line) {
    const auto split = text::SplitAt(line, '=');
    return split.found && split.before.size() <= corvane::kAliasFieldSize &&
           split.after.size() <= corvane::kAliasFieldSize && line.find('\0') == std::string_view::npos;
}

Lines ReadBack(const Lines& lines) {
    Lines again;
    if (!corvane::ParseAliasRecords(corvane::AliasFileBytes(lines), again))
        Fail("a written file reads as damaged");
    if (again.size() != lines.size()) Fail("a written file has another number of records");
    return again;
}

void CheckFile(std::string_view file) {
    Lines lines;
    if (!corvane::ParseAliasRecords(file, lines)) return;
    if (std::all_of(lines.begin(), lines.end(), FitsTheFields) && ReadBack(lines) != lines)
        Fail("records read, written and read again changed");
}

void CheckLines(std::string_view input) {
    Lines lines;
    for (const auto& line : text::SplitLines(input))
        lines.emplace_back(line);
    if (lines.empty()) {
        if (!corvane::AliasFileBytes(lines).empty()) Fail("no lines written as a file");
        return;
    }
    const Lines again = ReadBack(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (FitsTheFields(lines[i]) && again[i] != lines[i]) Fail("a line written and read changed");
    }
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

bool InOrder(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return text::ToUpperAscii(x) < text::ToUpperAscii(y);
    });
}

void CheckNewAlias(std::string_view file) {
    static const testing_support::TempDir folder;
    static const std::string path = (folder.path() / "ALIAS.DAT").string();
    static platform::Files files;
    static const auto registry = platform::MakeSystemRegistry();
    static const platform::SystemClock clock;
    static text::LogList session_list;
    static const corvane::SystemMachine machine(files, *registry, clock);
    static corvane::CorvaneContext context(machine.machine(), session_list);
    corvane::CorvaneSettings settings;
    settings.AliasFile = path;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }

    const bool created = corvane::CreateAlias(context, settings, "Fuzzed", "fuzzed@example.test");
    const std::string written = ReadWhole(path);
    if (!created) {
        if (written != file) Fail("a file was changed although no alias was created");
        return;
    }
    Lines lines;
    if (!corvane::ParseAliasRecords(written, lines)) Fail("the new file reads as damaged");
    if (std::find(lines.begin(), lines.end(), "Fuzzed=fuzzed@example.test") == lines.end())
        Fail("the new alias is missing");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!InOrder(lines[i - 1], lines[i])) Fail("the new file is not sorted without duplicates");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckFile(input);
    CheckLines(input);
    CheckNewAlias(input);
    return 0;
}
