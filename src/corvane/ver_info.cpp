// The version resource of one file, through the platform's reader.
#include "corvane/ver_info.h"

#include "platform/version_resource.h"

namespace corvane {

TVerInfo::TVerInfo(const platform::Files& files, std::string_view file_name) {
    using Status = platform::VersionRecord::Status;
    const platform::VersionRecord record = platform::ReadVersionRecord(files, file_name);
    HasVerInfo = record.status != Status::kAbsent;
    switch (record.status) {
        case Status::kAbsent:
            return;
        case Status::kFound:
            FixedFileInfo = record.fixed;
            return;
        case Status::kLoadFailed:
            throw VersionInfoError("Can't load version information");
        case Status::kNoFixedInfo:
            throw VersionInfoError("Can't read fixed file information");
        case Status::kWrongSize:
            throw VersionInfoError("Fixed file information record wrong size");
    }
}

}  // namespace corvane
