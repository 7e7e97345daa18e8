// Corvane's side of the alias file: adding an alias for command 701, and reading the records back. The
// file is a 128-byte header and one record of two 180-byte fields (alias, real address) per alias,
// sorted by alias without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command_result.h"
#include "platform/files.h"

namespace standin {

// parameter "alias|address": adds the alias, refusing one that is there already in any case.
CommandResult AddAlias(const platform::Files& files, std::string_view alias_file, std::string_view parameter);

// "alias=address" and LF per record, in file order, as Corvane reads them; a missing file holds
// none. Nothing when the file exists but cannot be read.
std::optional<std::string> ShowAliases(const platform::Files& files, std::string_view alias_file);

}  // namespace standin
