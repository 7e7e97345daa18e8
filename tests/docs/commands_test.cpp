// The shell commands of the README's Quick start and of docs/troubleshooting.md work as written:
// the repository's files and build folders they name exist, and every option and environment
// variable they give our own programs (run.sh, test.sh, corvane-http) is one that program's
// --help names, which is run for each.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <regex>
#include <set>

#include "documents.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

fs::path Root() {
    return fs::path(testing_support::SourcePath("")).lexically_normal();
}

// The words of a command line as the shell splits them, quotes removed, the comment left off.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (const char c : line) {
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else if (c == '#' && !in_word) {
            break;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

// Each command of a block of commands, continued lines joined.
std::vector<std::string> Commands(const docs_testing::CodeBlock& block) {
    std::vector<std::string> commands;
    std::string pending;
    for (const auto& line : block.lines) {
        if (line.ends_with('\\')) {
            pending += line.substr(0, line.size() - 1) + " ";
            continue;
        }
        pending += line;
        if (!Words(pending).empty()) commands.push_back(pending);
        pending.clear();
    }
    return commands;
}

struct CommandRun {
    int status = -1;
    std::string output;
};

CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    for (std::size_t got; (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// The programs of ours that the documents give commands to, and how to ask each for its help.
std::optional<std::string> HelpCommand(const std::string& program) {
    if (program == "./run.sh" || program == "./test.sh")
        return Quoted((Root() / program).string()) + " --help";
    if (fs::path(program).filename() == "corvane-http") return Quoted(CORVANE_SERVER_BINARY) + " --help";
    return std::nullopt;
}

// Programs that run the command after their own options.
bool IsWrapper(const std::string& program) {
    return program == "sudo" || program == "xvfb-run" || program == "tests/support/with-wine-desktop.sh";
}

std::set<std::string> BuildFolders() {
    static const std::regex folder(R"re("binaryDir":\s*"\$\{sourceDir\}/(build/[\w-]+)")re");
    const std::string presets = testing_support::ReadWholeFile(Root() / "CMakePresets.json");
    std::set<std::string> folders;
    for (std::sregex_iterator it(presets.begin(), presets.end(), folder), end; it != end; ++it)
        folders.insert((*it)[1].str());
    return folders;
}

// What is wrong with one command; empty when nothing is.
std::vector<std::string> Check(const std::string& command) {
    static const std::regex assignment(R"(^([A-Z_][A-Z0-9_]*)=.*)");
    static const std::regex repository_path(
        R"(^(?:\$PWD/|\./)?((?:src|tests|tools|bench|packaging|web|demo|docs|cmake)/\S*|\w[\w.-]*\.sh)$)");
    static const std::regex build_path(R"(^(?:\$PWD/)?(build/[\w-]+)(?:/\S*)?$)");
    static const std::set<std::string> build_folders = BuildFolders();
    std::vector<std::string> faults;
    std::vector<std::string> words = Words(command);
    std::vector<std::string> variables;
    std::size_t at = 0;
    std::smatch match;
    // Assignments and "export" before the program; wrappers with their options.
    for (;;) {
        if (at < words.size() && words[at] == "export") {
            ++at;
        } else if (at < words.size() && std::regex_match(words[at], match, assignment)) {
            variables.push_back(match[1].str());
            ++at;
        } else if (at < words.size() && IsWrapper(words[at])) {
            for (++at; at < words.size() && words[at].starts_with('-'); ++at) {
            }
        } else {
            break;
        }
    }
    for (const auto& word : words) {
        const std::string value = word.substr(word.find('=') == std::string::npos ? 0 : word.find('=') + 1);
        if (std::regex_match(value, match, repository_path) && !fs::exists(Root() / match[1].str()))
            faults.push_back(value + " is not in the repository");
        if (std::regex_match(value, match, build_path) && !build_folders.contains(match[1].str()))
            faults.push_back(value + ": no preset builds into " + match[1].str());
    }
    if (at >= words.size()) return faults;
    const std::string program = words[at];
    const auto help = HelpCommand(program);
    if (!help) return faults;
    const CommandRun asked = RunCommand(*help);
    if (asked.status != 0) {
        faults.push_back(*help + " ended with status " + std::to_string(asked.status));
        return faults;
    }
    static const std::regex word_pattern(R"([A-Za-z0-9_-]+)");
    std::set<std::string> help_words;
    for (std::sregex_iterator it(asked.output.begin(), asked.output.end(), word_pattern), end; it != end;
         ++it)
        help_words.insert(it->str());
    for (std::size_t i = at + 1; i < words.size(); ++i) {
        const std::string option = words[i].substr(0, words[i].find('='));
        if (option.starts_with("-") && !help_words.contains(option))
            faults.push_back(program + "'s --help does not name " + option);
    }
    for (const auto& variable : variables)
        if (!help_words.contains(variable)) faults.push_back(program + "'s --help does not name " + variable);
    return faults;
}

TEST(DocsCommands, TheQuickStartAndTroubleshootingCommandsAreOnesTheProgramsTake) {
    const auto documents = docs_testing::ReadDocuments(Root());
    struct Place {
        std::string file;
        std::string section;  // empty: every section
    };
    for (const Place& place : {Place{"README.md", "Quick start"}, Place{"docs/troubleshooting.md", ""}}) {
        int checked = 0;
        for (const auto& block : docs_testing::Find(documents, place.file).document.code_blocks) {
            if (block.info != "sh" || (!place.section.empty() && block.section != place.section)) continue;
            for (const auto& command : Commands(block)) {
                SCOPED_TRACE(place.file + ":" + std::to_string(block.line) + ": " + command);
                ++checked;
                for (const auto& fault : Check(command))
                    ADD_FAILURE() << fault;
            }
        }
        EXPECT_GE(checked, 3) << place.file << ": its commands were not found (blocks marked sh)";
    }
}

// Where --help sends a reader for the keys, the document is.
TEST(DocsCommands, TheProgramsHelpNamesDocumentsThatExist) {
    const CommandRun help = RunCommand(Quoted(CORVANE_SERVER_BINARY) + " --help");
    ASSERT_EQ(help.status, 0) << help.output;
    static const std::regex document(R"((?:docs/)?[\w-]+\.md)");
    int named = 0;
    for (std::sregex_iterator it(help.output.begin(), help.output.end(), document), end; it != end; ++it) {
        ++named;
        EXPECT_TRUE(fs::is_regular_file(Root() / it->str())) << it->str();
    }
    EXPECT_GT(named, 0) << help.output;
}

// The check itself finds what a reader would trip over.
TEST(DocsCommands, TheCheckFindsOptionsAndPathsThatAreNotThere) {
    const struct {
        const char* command;
        std::vector<std::string> faults;
    } cases[] = {
        {"PORT=9000 TLS_PORT=9443 ./run.sh", {}},
        {"./test.sh --quick   # a comment --fast", {}},
        {"xvfb-run -a tests/support/with-wine-desktop.sh ctest --test-dir build/mingw", {}},
        {"./test.sh --fast", {"./test.sh's --help does not name --fast"}},
        {"PROT=9000 ./run.sh", {"./run.sh's --help does not name PROT"}},
        {"corvane-http --port 9000 --rot web", {"corvane-http's --help does not name --rot"}},
        {"rm -rf build/wine/prefix", {"build/wine/prefix: no preset builds into build/wine"}},
        {"sh tests/support/no-such.sh", {"tests/support/no-such.sh is not in the repository"}},
        {"./no-such.sh", {"./no-such.sh is not in the repository"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Check(c.command), c.faults);
    }
}

}  // namespace
