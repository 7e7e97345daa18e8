#include "platform/version_resource.h"

#include <gtest/gtest.h>

#include <string>

#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

using Status = platform::VersionRecord::Status;

TEST(VersionRecord, ReadsTheDemoInstallationsRecord) {
    const platform::Files files;
    const platform::VersionRecord record =
        platform::ReadVersionRecord(files, testing_support::SourcePath("demo/corvane.exe"));
    ASSERT_EQ(record.status, Status::kFound);
    EXPECT_EQ(record.fixed[0], platform::kFixedVersionSignature);
    EXPECT_EQ(record.fixed[2], 0x00040007u) << "file version 4.7";
    EXPECT_EQ(record.fixed[3], 0x00030000u) << "file version .3.0";
    EXPECT_EQ(record.fixed[4], 0x00040007u) << "product version 4.7";
    EXPECT_EQ(record.fixed[5], 0x00030000u) << "product version .3.0";
}

TEST(VersionRecord, IsAbsentFromOtherFiles) {
    testing_support::TempDir dir;
    dir.Write("readme.txt", "Not an executable at all.\r\n");
    const platform::Files files;
    for (const std::string& path :
         {(dir.path() / "readme.txt").string(), (dir.path() / "missing.exe").string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::ReadVersionRecord(files, path).status, Status::kAbsent);
    }
}

#ifndef _WIN32
// The scanner that stands in for the version API on POSIX.
std::string Word(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

TEST(VersionRecord, ScannerTakesOnlyAnAlignedWholeRecord) {
    const std::string signature = Word(platform::kFixedVersionSignature);
    std::string record = signature;
    for (std::uint32_t i = 1; i < 13; ++i)
        record += Word(i);
    const struct {
        const char* name;
        std::string bytes;
        Status expected;
    } cases[] = {
        {"aligned", std::string(8, 'x') + record, Status::kFound},
        {"unaligned only", std::string(6, 'x') + record, Status::kAbsent},
        {"unaligned before an aligned one", "x" + signature + "xxx" + record, Status::kFound},
        {"cut short by the end of the file", std::string(4, 'x') + record.substr(0, 40), Status::kWrongSize},
    };
    testing_support::TempDir dir;
    const platform::Files files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.Write("image.exe", c.bytes);
        const platform::VersionRecord found = platform::ReadVersionRecord(files, path.string());
        EXPECT_EQ(found.status, c.expected);
        if (c.expected == Status::kFound) {
            EXPECT_EQ(found.fixed[0], platform::kFixedVersionSignature);
            EXPECT_EQ(found.fixed[12], 12u);
        }
    }
}
#endif

}  // namespace
