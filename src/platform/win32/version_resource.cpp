// The fixed version record through the version API, which loads the file's resources as data.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/version_resource.h"

namespace platform {

VersionRecord ReadVersionRecord(const Files& files, std::string_view path) {
    VersionRecord record;
    const auto native = files.NativePath(path);
    if (!native) return record;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(native->c_str(), &ignored);
    if (size == 0) return record;

    std::vector<char> block(size);
    if (!GetFileVersionInfoA(native->c_str(), 0, size, block.data())) {
        record.status = VersionRecord::Status::kLoadFailed;
        return record;
    }
    void* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", &fixed, &length) || fixed == nullptr) {
        record.status = VersionRecord::Status::kNoFixedInfo;
        return record;
    }
    static_assert(sizeof(VS_FIXEDFILEINFO) == sizeof record.fixed);
    if (length != sizeof record.fixed) {
        record.status = VersionRecord::Status::kWrongSize;
        return record;
    }
    std::memcpy(record.fixed.data(), fixed, sizeof record.fixed);
    record.status = VersionRecord::Status::kFound;
    return record;
}

}  // namespace platform
