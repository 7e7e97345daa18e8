// Reading and rewriting the alias file.
#include "alias_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "text/text.h"

namespace standin {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kFieldSize = 180;
constexpr std::string_view kSignature = "v1.0 Corvane Alias File.\r\n\x1A";

struct Alias {
    std::string alias;
    std::string address;
    // The whole "alias=address" line without regard to case, as the system's sorted list orders it.
    std::string key() const { return text::ToUpper(alias + "=" + address); }
};

std::string Field(std::string_view bytes) {
    return std::string(bytes.substr(0, bytes.find('\0')));
}

std::vector<Alias> ReadRecords(std::string_view file) {
    std::vector<Alias> aliases;
    for (std::size_t at = kHeaderSize; at + 2 * kFieldSize <= file.size(); at += 2 * kFieldSize)
        aliases.push_back(
            {Field(file.substr(at, kFieldSize)), Field(file.substr(at + kFieldSize, kFieldSize))});
    return aliases;
}

std::string FileOf(const std::vector<Alias>& aliases) {
    std::string file(kSignature);
    file.resize(kHeaderSize, '\0');
    for (const auto& entry : aliases) {
        for (const std::string* field : {&entry.alias, &entry.address}) {
            file += *field;
            file.append(kFieldSize - field->size(), '\0');
        }
    }
    return file;
}

}  // namespace

CommandResult AddAlias(const platform::Files& files, std::string_view alias_file,
                       std::string_view parameter) {
    const auto split = text::SplitAt(parameter, '|');
    const std::string alias = text::Trim(split.before);
    const std::string address = text::Trim(split.after);
    if (!split.found || alias.empty() || address.empty()) return Refused("Invalid alias parameter");
    if (alias.size() > kFieldSize || address.size() > kFieldSize) return Refused("Alias or address too long");

    const platform::Result<std::string> contents = files.ReadFile(alias_file);
    if (!contents.ok() && !contents.Failed(platform::ErrorKind::kNotFound))
        return Refused("Cannot read the alias file");
    std::vector<Alias> aliases = ReadRecords(contents.ValueOr({}));
    const bool taken = std::any_of(aliases.begin(), aliases.end(), [&](const Alias& entry) {
        return text::EqualsIgnoreCase(entry.alias, alias);
    });
    if (taken) return Refused("Alias " + alias + " already exists");

    aliases.push_back({alias, address});
    std::stable_sort(aliases.begin(), aliases.end(),
                     [](const Alias& a, const Alias& b) { return a.key() < b.key(); });
    if (!files.ReplaceFileContents(alias_file, FileOf(aliases)).ok())
        return Refused("Cannot write the alias file");
    return Done("Alias " + alias + " created");
}

std::optional<std::string> ShowAliases(const platform::Files& files, std::string_view alias_file) {
    const platform::Result<std::string> contents = files.ReadFile(alias_file);
    if (contents.Failed(platform::ErrorKind::kNotFound)) return std::string();
    if (!contents.ok()) return std::nullopt;
    std::string report;
    for (const auto& entry : ReadRecords(contents.Value()))
        report += entry.alias + "=" + entry.address + "\n";
    return report;
}

}  // namespace standin
