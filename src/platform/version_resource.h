// The fixed version record of an executable file. Windows reads the file's version resource;
// POSIX scans the file for the record's signature 0xFEEF04BD.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/files.h"

namespace platform {

struct VersionRecord {
    enum class Status {
        kAbsent,       // the file has no version resource
        kFound,        // fixed holds the 13 words of the record
        kLoadFailed,   // a resource exists but cannot be loaded
        kNoFixedInfo,  // the root block holds no fixed record
        kWrongSize,    // the fixed record is not 52 bytes long
    };
    Status status = Status::kAbsent;
    // signature, structure version, file version high and low, product version high and low,
    // flag mask, flags, OS, type, subtype, date high and low
    std::array<std::uint32_t, 13> fixed{};
};

inline constexpr std::uint32_t kFixedVersionSignature = 0xFEEF04BD;

VersionRecord ReadVersionRecord(const Files& files, std::string_view path);

}  // namespace platform
