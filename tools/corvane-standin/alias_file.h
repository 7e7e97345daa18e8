// Corvane's side of command 701: the binary alias file, a 128-byte header and one record of two
// 180-byte fields (alias, real address) per alias, sorted by alias without regard to case.
#pragma once

#include <string_view>

#include "command_result.h"
#include "platform/files.h"

namespace standin {

// parameter "alias|address": adds the alias, refusing one that is there already in any case.
CommandResult AddAlias(const platform::Files& files, std::string_view alias_file, std::string_view parameter);

}  // namespace standin
