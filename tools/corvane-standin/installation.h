// The Corvane installation that the stand-in serves, its settings read from corvane.ini the way
// the server reads them, so both find the same files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/corvane_settings.h"
#include "platform/files.h"

namespace standin {

struct Installation {
    corvane::CorvaneSettings settings;
    std::uint16_t loaded_protocols = 0;  // [Protocols] as bits of corvane::kProtocolLetters
    std::string alias_file;              // [Corvane] aliasfile, else CorvaneDir + "ALIAS.DAT"
    std::string pipe_name;               // HostName + ".corvane.commandPipe"
};

// Nothing, with the reason, when folder does not exist or corvane.exe carries a broken version.
std::optional<Installation> ReadInstallation(const platform::Files& files, std::string_view folder,
                                             std::string& error);

// The path of name in folder, joined by a backslash as Corvane's own paths are.
std::string InFolder(std::string_view folder, std::string_view name);

}  // namespace standin
