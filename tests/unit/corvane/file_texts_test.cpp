#include "corvane/file_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/counting_files.h"
#include "support/temp_dir.h"

namespace {

constexpr std::int64_t kSecond = 1000000000;

struct Folder {
    testing_support::TempDir dir;
    testing_support::CountingFiles files;
    std::string Path(std::string_view name) const { return (dir.path() / name).string(); }
    std::string Read(const corvane::FileTexts& texts, std::string_view name) const {
        const auto text = texts.Read(files, Path(name));
        return text.ok() ? *text.Value() : "<failed>";
    }
};

// A text is read again when the file's stamp changed, and always while the file was changed about
// the moment it was read: then a rewrite of the same size within the same clock tick keeps the stamp.
TEST(FileTexts, ReadsAFileAgainWhenItChangedOrWasChangedAboutTheReadItself) {
    Folder f;
    f.dir.Write("corvane.ini", "first");
    std::int64_t now = platform::WallClockNs();  // the file was just written: racily clean
    const corvane::FileTexts texts(1 << 20, [&now] { return now; });

    EXPECT_EQ(f.Read(texts, "corvane.ini"), "first");
    f.dir.Write("corvane.ini", "other");  // the same size, most likely within the same tick
    EXPECT_EQ(f.Read(texts, "corvane.ini"), "other");
    EXPECT_EQ(f.files.BytesRead(f.Path("corvane.ini")), 10u);

    // Read well after its last change, the text is kept (where the system stamps files), and read
    // again only once it changes.
    const bool stamped = f.files.Stat(f.Path("corvane.ini")).stamp.Known();
    now += 10 * kSecond;
    EXPECT_EQ(f.Read(texts, "corvane.ini"), "other");
    EXPECT_EQ(f.Read(texts, "corvane.ini"), "other");
    EXPECT_EQ(f.files.BytesRead(f.Path("corvane.ini")), stamped ? 15u : 20u);
    const auto modified = std::filesystem::last_write_time(f.dir.path() / "corvane.ini");
    f.dir.Write("corvane.ini", "third");
    std::filesystem::last_write_time(f.dir.path() / "corvane.ini", modified);  // the change time tells
    EXPECT_EQ(f.Read(texts, "corvane.ini"), "third");
    f.dir.Write("corvane.ini", "a longer text");
    EXPECT_EQ(f.Read(texts, "corvane.ini"), "a longer text");

    // A file gone fails as the read does, and a new one in its place is read.
    std::filesystem::remove(f.dir.path() / "corvane.ini");
    EXPECT_EQ(f.Read(texts, "corvane.ini"), "<failed>");
    EXPECT_TRUE(texts.Read(f.files, f.Path("corvane.ini")).Failed(platform::ErrorKind::kNotFound));
    f.dir.Write("corvane.ini", "back");
    EXPECT_EQ(f.Read(texts, "corvane.ini"), "back");

    // A stamp from a listing costs no call; one the system does not give never finds a kept text.
    now += 10 * kSecond;
    const auto listed = [&] {
        for (const auto& entry : f.files.ListFolder(f.dir.str()).ValueOr({}))
            if (entry.name == "corvane.ini") return entry.stamp;
        return platform::FileStamp{};
    };
    const std::uint64_t before = f.files.BytesRead(f.Path("corvane.ini"));
    EXPECT_EQ(*texts.Read(f.files, f.Path("corvane.ini"), listed()).Value(), "back");
    EXPECT_EQ(*texts.Read(f.files, f.Path("corvane.ini"), listed()).Value(), "back");
    EXPECT_EQ(*texts.Read(f.files, f.Path("corvane.ini"), platform::FileStamp{}).Value(), "back");
    EXPECT_EQ(f.files.BytesRead(f.Path("corvane.ini")) - before, stamped ? 4u : 12u);  // only without a stamp
}

}  // namespace
