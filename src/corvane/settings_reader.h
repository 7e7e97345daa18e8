// Locating Corvane and reading its settings into the context's CorvaneSettings.
#pragma once

#include <string>
#include <string_view>

#include "corvane/corvane_context.h"

namespace corvane {

// The registry's BaseDir when it names an existing folder, else the configured folder when it
// exists, else empty; a folder of more than two characters ends with a backslash.
std::string LocateCorvane(const CorvaneContext& context, std::string_view configured_folder);

// Fills every field but CorvaneDir and LoadedProtocols, logging as it goes. Throws
// VersionInfoError when corvane.exe has a version resource that cannot be read.
void ReadCorvaneSettings(CorvaneContext& context);

// Re-reads [Protocols] of corvane.ini into LoadedProtocols.
void ReadLoadedProtocols(CorvaneContext& context);

}  // namespace corvane
