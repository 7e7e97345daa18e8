// Locating Corvane and reading its settings into the context's CorvaneSettings.
#pragma once

#include <cstdint>

#include <string>
#include <string_view>

#include "corvane/corvane_context.h"

namespace corvane {

// The registry's BaseDir when it names an existing folder, else the configured folder when it
// exists, else empty; a folder of more than two characters ends with a backslash.
std::string LocateCorvane(const CorvaneContext& context, std::string_view configured_folder);

// Fills every field but CorvaneDir, logging as it goes. Throws
// VersionInfoError when corvane.exe has a version resource that cannot be read.
void ReadCorvaneSettings(CorvaneContext& context);

// The modules [Protocols] of corvane.ini loads, as bits of kProtocolLetters; read anew for each
// status page.
std::uint16_t ReadLoadedProtocols(const CorvaneContext& context, const CorvaneSettings& settings);

}  // namespace corvane
