// Without the Windows version API, the fixed version record is found by its signature.
#include <cstring>
#include <string>

#include "platform/version_resource.h"

namespace platform {

VersionRecord ReadVersionRecord(const Files& files, std::string_view path) {
    VersionRecord record;
    const Result<std::string> read = files.ReadFile(path);
    if (!read.ok()) return record;
    const std::string& bytes = read.Value();

    const char signature[4] = {'\xBD', '\x04', '\xEF', '\xFE'};  // 0xFEEF04BD, little-endian
    constexpr std::size_t kRecordSize = 13 * 4;
    // The record is DWORD-aligned inside its resource, and so inside any image that holds it.
    for (std::size_t at = bytes.find(std::string_view(signature, 4)); at != std::string::npos;
         at = bytes.find(std::string_view(signature, 4), at + 1)) {
        if (at % 4 != 0) continue;
        if (bytes.size() - at < kRecordSize) {
            record.status = VersionRecord::Status::kWrongSize;
            return record;
        }
        for (std::size_t i = 0; i < record.fixed.size(); ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at + 4 * i);
            record.fixed[i] = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                              static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        }
        record.status = VersionRecord::Status::kFound;
        return record;
    }
    return record;
}

}  // namespace platform
