// The product's name as every part of it shows it: the window caption, the tray hint, the
// service, the version record and the package.
#pragma once

#include <string_view>

namespace host {

inline constexpr std::string_view kProductName = "Corvane web tools";
// The folder under ProgramData that an installed package keeps the settings in.
inline constexpr std::string_view kSettingsFolderName = "Corvane web tools";

}  // namespace host
