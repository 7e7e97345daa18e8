// The version resource of one file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "text/named_error.h"

namespace corvane {

// "Can't load version information", "Can't read fixed file information" or "Fixed file
// information record wrong size".
class VersionInfoError : public text::NamedError {
public:
    using text::NamedError::NamedError;
    std::string_view ClassName() const override { return "VersionInfoError"; }
};

class TVerInfo {
public:
    // Throws VersionInfoError when a resource exists but cannot be read.
    TVerInfo(const platform::Files& files, std::string_view file_name);

    bool HasVerInfo = false;
    // signature, structure version, file version high and low, product version high and low,
    // flag mask, flags, OS, type, subtype, date high and low
    std::array<std::uint32_t, 13> FixedFileInfo{};
};

}  // namespace corvane
