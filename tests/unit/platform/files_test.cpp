#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#endif

namespace {

using platform::ReadStatus;
using testing_support::TempDir;

// A temporary folder reached by a Windows path, as Corvane's settings give paths: through a drive
// mapping on POSIX, as it is on Windows.
struct WindowsFolder {
    TempDir dir;
    platform::Files files;
    std::string root;  // the folder's path, without a separator at the end

    WindowsFolder() {
#ifdef _WIN32
        root = dir.str();
#else
        files.SetDriveMap({{'C', dir.str()}});
        root = "C:";
#endif
    }
};

std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(FilesLookup, FindsEachComponentWithoutRegardToCase) {
    WindowsFolder f;
    f.dir.Write("Mail/Admin/PASSWD.CV", "secret");
    for (const std::string& spelling :
         {f.root + "\\Mail\\Admin\\PASSWD.CV", f.root + "\\MAIL\\ADMIN\\passwd.cv",
          f.root + "/mail/aDMIN\\Passwd.Cv"}) {
        SCOPED_TRACE(spelling);
        EXPECT_TRUE(f.files.FileExists(spelling));
        EXPECT_EQ(f.files.Stat(spelling).size, 6u);
        std::string contents;
        EXPECT_EQ(f.files.ReadFile(spelling, contents), ReadStatus::kOk);
        EXPECT_EQ(contents, "secret");
    }
    EXPECT_TRUE(f.files.FolderExists(f.root + "\\MAIL\\admin"));
    EXPECT_TRUE(f.files.FolderExists(f.root + "\\MAIL\\admin\\"));
    EXPECT_FALSE(f.files.FileExists(f.root + "\\MAIL\\admin"));
    EXPECT_FALSE(f.files.FolderExists(f.root + "\\MAIL\\admin\\passwd.cv"));
}

TEST(FilesLookup, NamesThatCannotBeOpenedDoNotExist) {
    WindowsFolder f;
    f.dir.Write("Mail/Admin/PASSWD.CV", "secret");
    const std::string with_nul = f.root + "\\Mail\\Admin\\PASSWD.CV" + std::string(1, '\0') + "x";
    for (const std::string& path : {f.root + "\\Mail\\Nowhere\\PASSWD.CV",
                                    f.root + "\\Mail\\Admin\\GROUPS.CV", with_nul, std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(f.files.Stat(path).exists);
        std::string contents = "old";
        EXPECT_EQ(f.files.ReadFile(path, contents), ReadStatus::kNotFound);
        EXPECT_EQ(contents, "");
    }
    EXPECT_FALSE(f.files.NativePath(with_nul));
    EXPECT_FALSE(f.files.NativePath(""));
#ifndef _WIN32
    EXPECT_FALSE(f.files.NativePath("C:\\Mail\\Nowhere\\PASSWD.CV")) << "a missing folder on the way";
    // The last name may be missing: it is a file about to be created, in the folders as they are spelt.
    EXPECT_EQ(f.files.NativePath("C:\\MAIL\\ADMIN\\New.cv"), f.dir.str() + "/Mail/Admin/New.cv");
#endif
}

#ifndef _WIN32
TEST(FilesDriveMap, OnlyMappedDrivesExist) {
    TempDir dir;
    dir.Write("file.txt", "x");
    const platform::Files files({{'C', dir.str()}});
    EXPECT_TRUE(files.FileExists("C:\\file.txt"));
    EXPECT_TRUE(files.FileExists("c:/file.txt"));
    EXPECT_TRUE(files.FolderExists("C:\\"));
    EXPECT_FALSE(files.Stat("D:\\file.txt").exists);
    EXPECT_FALSE(files.NativePath("D:\\file.txt"));
    std::string contents;
    EXPECT_EQ(files.ReadFile("D:\\file.txt", contents), ReadStatus::kNotFound);
    EXPECT_FALSE(files.ReplaceFileContents("D:\\file.txt", "y"));
    EXPECT_FALSE(platform::Files().FileExists("C:\\file.txt"));
}

TEST(FilesStat, NamesStartingWithADotAreHidden) {
    TempDir dir;
    dir.Write(".hidden", "");
    dir.Write("shown.txt", "");
    const platform::Files files;
    EXPECT_TRUE(files.Stat(dir.str() + "/.hidden").hidden);
    EXPECT_FALSE(files.Stat(dir.str() + "/shown.txt").hidden);
    EXPECT_FALSE(files.Stat(dir.str() + "/.").hidden);
}
#endif

TEST(FilesStat, ReportsSizeFolderAndReadOnly) {
    WindowsFolder f;
    const auto file = f.dir.Write("Logs/today.log", std::string(1000, 'x'));
    const platform::FileInfo info = f.files.Stat(f.root + "\\Logs\\today.log");
    EXPECT_TRUE(info.exists);
    EXPECT_FALSE(info.is_folder);
    EXPECT_FALSE(info.read_only);
    EXPECT_EQ(info.size, 1000u);

    const platform::FileInfo folder = f.files.Stat(f.root + "\\Logs");
    EXPECT_TRUE(folder.exists);
    EXPECT_TRUE(folder.is_folder);
    EXPECT_EQ(folder.size, 0u);

    namespace fs = std::filesystem;
    const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(file, writable, fs::perm_options::remove);
    EXPECT_TRUE(f.files.Stat(f.root + "\\Logs\\today.log").read_only);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);  // so that it can be removed
}

TEST(FilesFullPathName, ResolvesDotsAndUnifiesSeparators) {
    const platform::Files files;
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"C:\\Corvane\\Mail", "C:\\Corvane\\Mail"},
        {"C:\\Corvane\\.\\Mail\\..\\Logs", "C:\\Corvane\\Logs"},
        {"C:\\..\\..\\Corvane", "C:\\Corvane"},
        {"C:/Corvane\\Mail/Admin", "C:\\Corvane\\Mail\\Admin"},
        {"C:\\Corvane\\Mail\\", "C:\\Corvane\\Mail\\"},
        {"C:\\", "C:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(files.FullPathName(c.input), c.expected);
    }
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    EXPECT_EQ(files.FullPathName("Logs\\..\\web.ini"), files.CurrentFolder() + separator + "web.ini");
}

TEST(FilesRead, ReturnsEveryByte) {
    WindowsFolder f;
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    f.dir.Write("big.bin", bytes);
    f.dir.Write("empty.txt", "");
    std::string contents;
    ASSERT_EQ(f.files.ReadFile(f.root + "\\big.bin", contents), ReadStatus::kOk);
    EXPECT_EQ(contents, bytes);
    EXPECT_EQ(f.files.ReadFile(f.root + "\\empty.txt", contents), ReadStatus::kOk);
    EXPECT_EQ(contents, "");
}

TEST(FilesRead, AFolderIsNoFile) {
    WindowsFolder f;
    f.dir.MakeFolder("Mail");
    std::string contents;
    std::string error;
    EXPECT_EQ(f.files.ReadFile(f.root + "\\Mail", contents, &error), ReadStatus::kNotFound);
    EXPECT_EQ(error, "");
}

#ifdef _WIN32
TEST(FilesRead, OtherReadersShareTheFileButAWriterLocksUsOut) {
    WindowsFolder f;
    f.dir.Write("Logs/today.log", "line");
    const std::string path = f.root + "\\Logs\\today.log";
    const struct {
        const char* holder;
        int flags;
        int share;
        ReadStatus expected;
    } cases[] = {
        {"a reader that lets others read", _O_RDONLY, _SH_DENYWR, ReadStatus::kOk},
        {"a writer that lets others read", _O_WRONLY, _SH_DENYWR, ReadStatus::kOpenFailed},
        {"a writer that shares everything", _O_WRONLY, _SH_DENYNO, ReadStatus::kOpenFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        int held = -1;
        ASSERT_EQ(_sopen_s(&held, path.c_str(), c.flags | _O_BINARY, c.share, _S_IREAD | _S_IWRITE), 0);
        std::string contents;
        std::string error;
        EXPECT_EQ(f.files.ReadFile(path, contents, &error), c.expected);
        if (c.expected == ReadStatus::kOk) {
            EXPECT_EQ(contents, "line");
        } else {
            EXPECT_EQ(contents, "");
            const std::string prefix = "Cannot open file \"" + path + "\". ";
            EXPECT_TRUE(error.starts_with(prefix)) << error;
            EXPECT_GT(error.size(), prefix.size()) << "the system's reason follows";
            EXPECT_NE(error.back(), '\n');
        }
        _close(held);
    }
}
#else
TEST(FilesRead, AFileThatCannotBeOpenedSaysWhy) {
    WindowsFolder f;
    // A symbolic link to itself exists but cannot be opened, even by root.
    std::filesystem::create_symlink("loop", f.dir.path() / "loop");
    std::string contents;
    std::string error;
    EXPECT_EQ(f.files.ReadFile("C:\\LOOP", contents, &error), ReadStatus::kOpenFailed);
    EXPECT_TRUE(error.starts_with("Cannot open file \"C:\\LOOP\". ")) << error;
    EXPECT_GT(error.size(), 26u) << "the system's reason follows";
}
#endif

TEST(FilesReplace, ReplacesContentAndLeavesNoTemporaryFile) {
    WindowsFolder f;
    const auto existing = f.dir.Write("Mail/Admin/PASSWD.CV", "old content, longer than the new");
    std::string error;
    ASSERT_TRUE(f.files.ReplaceFileContents(f.root + "\\MAIL\\ADMIN\\passwd.cv", "new", &error)) << error;
    EXPECT_EQ(testing_support::ReadWholeFile(existing), "new");

    ASSERT_TRUE(
        f.files.ReplaceFileContents(f.root + "\\mail\\admin\\GROUPS.CV", std::string("a\0b", 3), &error))
        << error;
    EXPECT_EQ(testing_support::ReadWholeFile(f.dir.path() / "Mail" / "Admin" / "GROUPS.CV"),
              std::string("a\0b", 3));

    ASSERT_TRUE(f.files.ReplaceFileContents(f.root + "\\Mail\\Admin\\empty.cv", "", &error)) << error;
    EXPECT_TRUE(f.files.FileExists(f.root + "\\Mail\\Admin\\empty.cv"));

    auto names = Entries(f.dir.path() / "Mail" / "Admin");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"GROUPS.CV", "PASSWD.CV", "empty.cv"}));
}

TEST(FilesReplace, FailsWithoutLeavingATemporaryFile) {
    WindowsFolder f;
    f.dir.MakeFolder("Mail/Admin");
    std::string error;
    // A folder in the way: the temporary file is written, the rename fails.
    EXPECT_FALSE(f.files.ReplaceFileContents(f.root + "\\Mail\\Admin", "x", &error));
    EXPECT_TRUE(error.starts_with("Cannot write file \"" + f.root + "\\Mail\\Admin\". ")) << error;
    EXPECT_EQ(Entries(f.dir.path() / "Mail"), std::vector<std::string>{"Admin"});
    EXPECT_TRUE(Entries(f.dir.path() / "Mail" / "Admin").empty());

    error.clear();
    EXPECT_FALSE(f.files.ReplaceFileContents(f.root + "\\Nowhere\\PASSWD.CV", "x", &error));
    EXPECT_NE(error, "");
    EXPECT_EQ(Entries(f.dir.path()), std::vector<std::string>{"Mail"});
}

TEST(FilesLocations, CurrentFolderAndExecutableExist) {
    const platform::Files files;
    EXPECT_TRUE(files.FolderExists(files.CurrentFolder()));
    const std::string exe = platform::ExecutablePath();
    EXPECT_TRUE(files.FileExists(exe)) << exe;
    EXPECT_NE(exe.find("platform_tests"), std::string::npos) << exe;
}

}  // namespace
