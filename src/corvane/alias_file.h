// Corvane's binary alias file: a 128-byte header, then records of two 180-byte fields (alias,
// real address), zero-filled, sorted by alias.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/corvane_context.h"

namespace corvane {

constexpr std::size_t kAliasFieldSize = 180;
constexpr std::size_t kAliasHeaderSize = 128;

// Appends one "alias=address" line per record of the file's bytes; false when the last record is
// cut short, so a damaged file is never rewritten. A file shorter than a header and one record
// holds none.
bool ParseAliasRecords(std::string_view file, std::vector<std::string>& lines);

// The whole file for the lines in their order; empty for no lines.
std::string AliasFileBytes(const std::vector<std::string>& lines);

// Appends the records of the alias file at the path, keeping the file's bytes; a missing file adds
// none. False, with the reason, when the file cannot be read or is damaged.
bool ReadAliasFile(const platform::Files& files, std::string_view path, std::vector<std::string>& lines,
                   std::string& bytes, std::string& error);

// Replaces the file at the path as a whole with the lines; writes nothing for no lines.
bool WriteAliasFile(const platform::Files& files, std::string_view path,
                    const std::vector<std::string>& lines, std::string& error);

// Adds the alias to Corvane's alias file: the records are read, the new one added to the sorted
// list, the old file kept as "alias.bak" beside it and the file replaced as a whole. One creation
// runs at a time. False, with the reason in the session list, when the alias exists or the file
// cannot be read or replaced.
bool CreateAlias(CorvaneContext& context, const CorvaneSettings& settings, std::string_view alias,
                 std::string_view address);

// What became of a change of one record of the alias file.
enum class AliasChange {
    kDone,
    kNotFound,  // no record is the one named: another change came first
    kExists,    // another record has the new alias
    kFailed,    // the file cannot be read whole or replaced, or a value holds a control character
};

struct AliasReplacement {
    std::string_view alias;
    std::string_view address;
};

// Replaces the record whose "alias=address" line, as ReadAliasFile gives it, is original with the
// replacement, or removes it without one; the old file is kept as "alias.bak" and the file
// replaced as a whole, one change at a time, as CreateAlias does.
AliasChange ChangeAliasRecord(CorvaneContext& context, const CorvaneSettings& settings,
                              std::string_view original, std::optional<AliasReplacement> replacement);

}  // namespace corvane
