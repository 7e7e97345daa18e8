#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "file_access.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>

#include "open_descriptors.h"
#endif

namespace {

using testing_support::TempDir;

// The three outcomes of a read that the callers of the files layer tell apart, and the calls in the
// form these tests compare them.
enum class ReadStatus { kOk, kNotFound, kOpenFailed };

template <typename T>
ReadStatus StatusOf(const platform::Result<T>& result, std::string* error) {
    if (result.ok()) return ReadStatus::kOk;
    if (error) *error = result.Error().text;
    return result.Failed(platform::ErrorKind::kNotFound) ? ReadStatus::kNotFound : ReadStatus::kOpenFailed;
}

ReadStatus ReadFile(const platform::Files& files, std::string_view path, std::string& contents,
                    std::string* error = nullptr,
                    platform::Sharing sharing = platform::Sharing::kDenyWriters) {
    platform::Result<std::string> read = files.ReadFile(path, sharing);
    const ReadStatus status = StatusOf(read, error);
    contents = std::move(read).ValueOr({});
    return status;
}

ReadStatus ReadFileTail(const platform::Files& files, std::string_view path, std::uint64_t max_bytes,
                        std::string& tail, std::uint64_t& size, std::string* error = nullptr) {
    platform::Result<platform::FilePiece> read = files.ReadFileTail(path, max_bytes);
    const ReadStatus status = StatusOf(read, error);
    platform::FilePiece piece = std::move(read).ValueOr({});
    tail = std::move(piece.bytes);
    size = piece.file_size;
    return status;
}

ReadStatus ReadFileInPieces(const platform::Files& files, std::string_view path,
                            const std::function<void(std::string_view)>& consume,
                            std::string* error = nullptr) {
    return StatusOf(files.ReadFileInPieces(path, consume), error);
}

bool ListFolder(const platform::Files& files, std::string_view folder,
                std::vector<platform::FolderEntry>& entries) {
    platform::Result<std::vector<platform::FolderEntry>> listed = files.ListFolder(folder);
    entries = std::move(listed).ValueOr({});
    return listed.ok();
}

bool ReplaceFileContents(const platform::Files& files, std::string_view path, std::string_view contents,
                         std::string* error = nullptr) {
    const platform::Result<void> written = files.ReplaceFileContents(path, contents);
    if (!written.ok() && error) *error = written.Error().text;
    return written.ok();
}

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
        EXPECT_EQ(ReadFile(f.files, spelling, contents), ReadStatus::kOk);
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
        EXPECT_EQ(ReadFile(f.files, path, contents), ReadStatus::kNotFound);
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
    EXPECT_EQ(ReadFile(files, "D:\\file.txt", contents), ReadStatus::kNotFound);
    EXPECT_FALSE(ReplaceFileContents(files, "D:\\file.txt", "y"));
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

// Where a path really leads, and whether that lies inside a folder that is itself resolved.
TEST(FilesResolve, LinksLeadWhereTheyPointAndContainmentIsJudgedThere) {
    WindowsFolder f;
    f.dir.Write("Root/Inner/file.txt", "in");
    f.dir.Write("outside.txt", "out");
    f.dir.Write("Rooted/x.txt", "sibling");
    const std::string root = f.root + "\\Root";
    const auto real = [&](std::string_view relative) {
        return std::filesystem::canonical(f.dir.path() / relative).string();
    };
    EXPECT_EQ(f.files.ResolvedPath(root + "\\Inner\\file.txt"), real("Root/Inner/file.txt"));
    EXPECT_EQ(f.files.ResolvedPath(root + "\\Inner\\..\\Inner"), real("Root/Inner"));
    EXPECT_EQ(f.files.ResolvedPath(root + "\\missing.txt"), std::nullopt);

    std::error_code error;
    std::filesystem::create_symlink(f.dir.path() / "outside.txt", f.dir.path() / "Root" / "out.txt", error);
    const bool links = !error;
    if (links) {
        std::filesystem::create_symlink(f.dir.path() / "Root" / "Inner" / "file.txt",
                                        f.dir.path() / "Root" / "in.txt");
        std::filesystem::create_directory_symlink(f.dir.path(), f.dir.path() / "Root" / "up");
        EXPECT_EQ(f.files.ResolvedPath(root + "\\out.txt"), real("outside.txt"));
    }
    struct Case {
        std::string path;
        std::optional<std::string> inside;  // the resolved path when it is inside
        bool needs_links = false;
    };
    const Case cases[] = {
        {root + "\\Inner\\file.txt", real("Root/Inner/file.txt")},
        {root, real("Root")},
        {root + "\\..\\outside.txt", std::nullopt},
        {f.root + "\\Rooted\\x.txt", std::nullopt},  // a sibling whose name starts with the folder's
        {root + "\\missing.txt", std::nullopt},
        {root + "\\in.txt", real("Root/Inner/file.txt"), true},
        {root + "\\out.txt", std::nullopt, true},
        {root + "\\up\\outside.txt", std::nullopt, true},
        {root + "\\up\\Root\\Inner", real("Root/Inner"), true},
    };
    for (const auto& c : cases) {
        if (c.needs_links && !links) continue;
        SCOPED_TRACE(c.path);
        const auto place = f.files.ResolveInside(root, c.path);
        ASSERT_EQ(place.has_value(), c.inside.has_value());
        if (!place) continue;
        EXPECT_EQ(place->folder, real("Root"));
        EXPECT_EQ(place->path, *c.inside);
    }
    // The folder in other letters is the same folder wherever names are looked up as Windows does.
    EXPECT_TRUE(f.files.ResolveInside(f.root + "\\ROOT", root + "\\Inner\\file.txt"));
    if (!links) GTEST_SKIP() << "this system makes no symbolic links for this user";
}

// What the file server sends: a file opened, then judged inside its folder or not on what was opened.
TEST(FilesResolve, AFileOpenedInsideAFolderIsJudgedOnTheFileThatWasOpened) {
    WindowsFolder f;
    f.dir.Write("Root/Inner/file.txt", "in");
    f.dir.Write("Root/Docs/index.html", "index");
    f.dir.MakeFolder("Root/Empty");
    f.dir.Write("outside.txt", "out");
    const std::string root = f.root + "\\Root";
    std::error_code error;
    std::filesystem::create_symlink(f.dir.path() / "Root" / "Inner" / "file.txt",
                                    f.dir.path() / "Root" / "swapped.txt", error);
    const bool links = !error;
    if (links) {
        std::filesystem::create_symlink(f.dir.path() / "outside.txt", f.dir.path() / "Root" / "out.txt");
        std::filesystem::create_directory_symlink(f.dir.path() / "Root", f.dir.path() / "RootLink");
    }
    const auto contents = [](platform::FileReader& reader) {
        std::string bytes(64, '\0');
        bytes.resize(reader.Read(bytes.data(), bytes.size()).ValueOr(0));
        return bytes;
    };
    struct Case {
        std::string folder;
        std::string path;
        ReadStatus status;
        const char* served;  // nullptr: outside the folder
        bool is_index = false;
        bool needs_links = false;
    };
    const Case cases[] = {
        {root, root + "\\Inner\\file.txt", ReadStatus::kOk, "in"},
        {root, root + "\\INNER\\File.TXT", ReadStatus::kOk, "in"},  // found in other letters
        {root, root + "\\Docs", ReadStatus::kOk, "index", true},
        {root, root + "\\Empty", ReadStatus::kNotFound, nullptr, true},
        {root, root + "\\missing.txt", ReadStatus::kNotFound, nullptr},
        {root, root + "\\..\\outside.txt", ReadStatus::kOk, nullptr},
        {root + "\\Inner", root + "\\Docs\\index.html", ReadStatus::kOk, nullptr},
        {root, root + "\\swapped.txt", ReadStatus::kOk, "in", false, true},
        {root, root + "\\out.txt", ReadStatus::kOk, nullptr, false, true},
        // A folder reached through a link holds what the folder it leads to holds.
        {f.root + "\\RootLink", root + "\\Inner\\file.txt", ReadStatus::kOk, "in", false, true},
        {f.root + "\\RootLink", f.root + "\\RootLink\\out.txt", ReadStatus::kOk, nullptr, false, true},
    };
    for (const auto& c : cases) {
        if (c.needs_links && !links) continue;
        SCOPED_TRACE(c.folder + " " + c.path);
        platform::Result<platform::Files::FileInFolder> opened =
            f.files.OpenFileInside(c.folder, c.path, "index.html");
        ASSERT_EQ(StatusOf(opened, nullptr), c.status);
        if (!opened.ok()) continue;
        EXPECT_EQ(opened.Value().is_index, c.is_index);
        ASSERT_EQ(opened.Value().reader != nullptr, c.served != nullptr);
        if (c.served) {
            EXPECT_EQ(contents(*opened.Value().reader), c.served);
        }
    }
    if (!links) GTEST_SKIP() << "this system makes no symbolic links for this user";

    // A link pointed elsewhere after the check changes nothing: what was judged is what is read.
    platform::Result<platform::Files::FileInFolder> opened =
        f.files.OpenFileInside(root, root + "\\swapped.txt", "index.html");
    ASSERT_TRUE(opened.ok() && opened.Value().reader);
    std::filesystem::remove(f.dir.path() / "Root" / "swapped.txt");
    std::filesystem::create_symlink(f.dir.path() / "outside.txt", f.dir.path() / "Root" / "swapped.txt");
    EXPECT_EQ(contents(*opened.Value().reader), "in");
    const platform::Result<platform::Files::FileInFolder> again =
        f.files.OpenFileInside(root, root + "\\swapped.txt", "index.html");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.Value().reader, nullptr);
}

#ifndef _WIN32
TEST(FilesResolve, APipeInsideAFolderIsNoFileAndDoesNotHoldTheOpen) {
    WindowsFolder f;
    f.dir.MakeFolder("Root");
    ASSERT_EQ(mkfifo((f.dir.path() / "Root" / "pipe").c_str(), 0600), 0);
    const auto opened = f.files.OpenFileInside(f.root + "\\Root", f.root + "\\Root\\pipe", "index.html");
    EXPECT_EQ(StatusOf(opened, nullptr), ReadStatus::kNotFound);
}
#endif

TEST(FilesRead, ReturnsEveryByte) {
    WindowsFolder f;
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    f.dir.Write("big.bin", bytes);
    f.dir.Write("empty.txt", "");
    std::string contents;
    ASSERT_EQ(ReadFile(f.files, f.root + "\\big.bin", contents), ReadStatus::kOk);
    EXPECT_EQ(contents, bytes);
    EXPECT_EQ(ReadFile(f.files, f.root + "\\empty.txt", contents), ReadStatus::kOk);
    EXPECT_EQ(contents, "");
}

TEST(FilesRead, AFolderIsNoFile) {
    WindowsFolder f;
    f.dir.MakeFolder("Mail");
    std::string contents;
    std::string error;
    EXPECT_EQ(ReadFile(f.files, f.root + "\\Mail", contents, &error), ReadStatus::kNotFound);
    EXPECT_EQ(error, "");
}

#ifdef _WIN32
TEST(FilesRead, EachKindOfReadSharesTheFileAsFarAsItsHolderAllows) {
    WindowsFolder f;
    f.dir.Write("Logs/today.log", "line");
    const std::string path = f.root + "\\Logs\\today.log";
    constexpr ReadStatus kOk = ReadStatus::kOk;
    constexpr ReadStatus kFailed = ReadStatus::kOpenFailed;
    const struct {
        const char* holder;
        int flags;
        int share;
        ReadStatus plain;  // ReadFile as it is by default
        ReadStatus full;   // ReadFile with full sharing, which also asks to write
        ReadStatus tail;   // ReadFileTail and ReadFileInPieces
    } cases[] = {
        {"a reader that lets others read", _O_RDONLY, _SH_DENYWR, kOk, kFailed, kOk},
        {"a writer that lets others read", _O_WRONLY, _SH_DENYWR, kFailed, kFailed, kOk},
        {"a writer that shares everything", _O_WRONLY, _SH_DENYNO, kFailed, kOk, kOk},
        {"a writer that shares nothing", _O_WRONLY, _SH_DENYRW, kFailed, kFailed, kFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        int held = -1;
        ASSERT_EQ(_sopen_s(&held, path.c_str(), c.flags | _O_BINARY, c.share, _S_IREAD | _S_IWRITE), 0);
        const auto check = [&](const char* read, ReadStatus status, ReadStatus expected,
                               const std::string& contents, const std::string& error) {
            SCOPED_TRACE(read);
            EXPECT_EQ(status, expected);
            if (expected == kOk) {
                EXPECT_EQ(contents, "line");
                return;
            }
            EXPECT_EQ(contents, "");
            const std::string prefix = "Cannot open file \"" + path + "\". ";
            EXPECT_TRUE(error.starts_with(prefix)) << error;
            EXPECT_GT(error.size(), prefix.size()) << "the system's reason follows";
            EXPECT_NE(error.back(), '\n');
        };
        std::string contents;
        std::string error;
        ReadStatus status = ReadFile(f.files, path, contents, &error);
        check("plain", status, c.plain, contents, error);
        error.clear();
        status = ReadFile(f.files, path, contents, &error, platform::Sharing::kFullSharing);
        check("full sharing", status, c.full, contents, error);
        error.clear();
        std::uint64_t size = 0;
        status = ReadFileTail(f.files, path, 100, contents, size, &error);
        check("tail", status, c.tail, contents, error);
        error.clear();
        contents.clear();
        status = ReadFileInPieces(
            f.files, path, [&](std::string_view piece) { contents.append(piece); }, &error);
        check("pieces", status, c.tail, contents, error);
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
    EXPECT_EQ(ReadFile(f.files, "C:\\LOOP", contents, &error), ReadStatus::kOpenFailed);
    EXPECT_TRUE(error.starts_with("Cannot open file \"C:\\LOOP\". ")) << error;
    EXPECT_GT(error.size(), 26u) << "the system's reason follows";
}
#endif

TEST(FilesRead, TailIsTheLastBytesAndSizeIsTheWholeFile) {
    WindowsFolder f;
    f.dir.Write("Logs/today.log", "0123456789");
    f.dir.Write("Logs/empty.log", "");
    const struct {
        const char* file;
        std::uint64_t max_bytes;
        const char* tail;
        std::uint64_t size;
    } cases[] = {
        {"today.log", 100, "0123456789", 10},
        {"today.log", 10, "0123456789", 10},
        {"today.log", 4, "6789", 10},
        {"today.log", 0, "", 10},
        {"empty.log", 4, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.max_bytes));
        std::string tail = "old";
        std::uint64_t size = 99;
        ASSERT_EQ(ReadFileTail(f.files, f.root + "\\LOGS\\" + c.file, c.max_bytes, tail, size),
                  ReadStatus::kOk);
        EXPECT_EQ(tail, c.tail);
        EXPECT_EQ(size, c.size);
    }
    std::string tail = "old";
    std::uint64_t size = 99;
    for (const std::string& path : {f.root + "\\Logs\\missing.log", f.root + "\\Logs"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadFileTail(f.files, path, 4, tail, size), ReadStatus::kNotFound);
        EXPECT_EQ(tail, "");
        EXPECT_EQ(size, 0u);
    }
}

TEST(FilesRead, PiecesMakeUpTheFileInOrder) {
    WindowsFolder f;
    // Two and a half pieces, with no two pieces alike.
    std::string bytes((5u << 20) / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 13) ^ (i >> 20));
    f.dir.Write("big.bin", bytes);
    f.dir.Write("empty.bin", "");
    std::string joined;
    std::size_t pieces = 0;
    const auto consume = [&](std::string_view piece) {
        ++pieces;
        joined.append(piece);
    };
    ASSERT_EQ(ReadFileInPieces(f.files, f.root + "\\BIG.BIN", consume), ReadStatus::kOk);
    EXPECT_EQ(pieces, 3u);
    EXPECT_TRUE(joined == bytes) << "the pieces differ from the file";

    pieces = 0;
    joined.clear();
    EXPECT_EQ(ReadFileInPieces(f.files, f.root + "\\empty.bin", consume), ReadStatus::kOk);
    EXPECT_EQ(ReadFileInPieces(f.files, f.root + "\\missing.bin", consume), ReadStatus::kNotFound);
    EXPECT_EQ(pieces, 0u);
}

// The calendar day of a listed time, and the time as seconds since 1970 in UTC.
std::chrono::sys_days DayOf(const platform::LocalTime& t) {
    using namespace std::chrono;
    return year(t.year) / month(static_cast<unsigned>(t.month)) / static_cast<unsigned>(t.day);
}

std::chrono::sys_seconds UtcOf(const platform::LocalTime& t) {
    using namespace std::chrono;
    return DayOf(t) + hours(t.hour) + minutes(t.minute - t.utc_offset_minutes) + seconds(t.second);
}

#ifdef _WIN32
// Sets a file attribute with the system's own tool, one attribute a call as Wine's takes them.
void SetAttribute(const std::filesystem::path& file, const char* attribute) {
    const std::string command = std::string("attrib ") + attribute + " \"" + file.string() + "\" >NUL";
    ASSERT_EQ(std::system(command.c_str()), 0);
}
#endif

TEST(FilesListFolder, GivesEachEntryWithItsKindSizeFlagsAndTime) {
    WindowsFolder f;
    f.dir.Write("Queue/MSG00001.QDF", std::string(1234, 'x'));
    f.dir.MakeFolder("Queue/Retry");
    namespace fs = std::filesystem;
    const auto read_only = f.dir.Write("Queue/MSG00002.QCF", "");
    fs::permissions(read_only, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
#ifdef _WIN32
    SetAttribute(f.dir.Write("Queue/HIDDEN.DAT", "h"), "+h");
    SetAttribute(f.dir.Write("Queue/SYSTEM.DAT", "s"), "+s");
#else
    f.dir.Write("Queue/.hidden", "h");
#endif
    // In the order of their names.
    const struct {
        const char* name;
        bool is_folder;
        bool hidden;
        bool system;
        bool read_only;
        std::uint64_t size;
    } expected[] = {
#ifdef _WIN32
        {"HIDDEN.DAT", false, true, false, false, 1},
#else
        {".hidden", false, true, false, false, 1},
#endif
        {"MSG00001.QDF", false, false, false, false, 1234},
        {"MSG00002.QCF", false, false, false, true, 0},
        {"Retry", true, false, false, false, 0},
#ifdef _WIN32
        {"SYSTEM.DAT", false, false, true, false, 1},
#endif
    };

    for (const std::string& folder : {f.root + "\\QUEUE", f.root + "\\Queue\\"}) {
        SCOPED_TRACE(folder);
        std::vector<platform::FolderEntry> entries;
        ASSERT_TRUE(ListFolder(f.files, folder, entries));
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        ASSERT_EQ(entries.size(), std::size(expected));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = expected[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(entries[i].name, e.name);
            EXPECT_EQ(entries[i].is_folder, e.is_folder);
            EXPECT_EQ(entries[i].hidden, e.hidden);
            EXPECT_EQ(entries[i].system, e.system);
            EXPECT_EQ(entries[i].read_only, e.read_only);
            if (!e.is_folder) {
                EXPECT_EQ(entries[i].size, e.size);
            }
        }
        const auto entry = [&](std::string_view name) {
            return *std::find_if(entries.begin(), entries.end(),
                                 [&](const auto& e) { return e.name == name; });
        };

        // Written just now, in local time with the clock's offset from UTC.
        const platform::LocalTime modified = entry("MSG00001.QDF").modified;
        const platform::LocalTime now = platform::SystemClock().Now();
        EXPECT_EQ(modified.utc_offset_minutes, now.utc_offset_minutes);
        const auto age =
            std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) - UtcOf(modified);
        EXPECT_LE(std::chrono::abs(age).count(), 120) << "seconds between the write and now";
        EXPECT_EQ(modified.day_of_week, static_cast<int>(std::chrono::weekday(DayOf(modified)).c_encoding()));
    }

    std::vector<platform::FolderEntry> entries(1);
    EXPECT_TRUE(ListFolder(f.files, f.root + "\\Queue\\Retry", entries));
    EXPECT_TRUE(entries.empty());
    entries.resize(1);
    for (const std::string& missing : {f.root + "\\Nowhere", f.root + "\\Queue\\MSG00001.QDF"}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(ListFolder(f.files, missing, entries));
        EXPECT_TRUE(entries.empty());
    }
    fs::permissions(read_only, fs::perms::owner_write, fs::perm_options::add);  // so that it can be removed
}

TEST(FilesDiskSpace, TheTemporaryFolderHasSomeFreeOfItsTotal) {
    WindowsFolder f;
    const platform::DiskSpace space = f.files.DiskSpaceOf(f.root).ValueOr({});
    EXPECT_GT(space.total, 0);
    EXPECT_GE(space.free, 0);
    EXPECT_GT(space.total, space.free);
    const platform::Result<platform::DiskSpace> none = f.files.DiskSpaceOf(f.root + "\\Nowhere\\Deeper");
    EXPECT_FALSE(none.ok());
}

TEST(FilesReplace, ReplacesContentAndLeavesNoTemporaryFile) {
    WindowsFolder f;
    const auto existing = f.dir.Write("Mail/Admin/PASSWD.CV", "old content, longer than the new");
    std::string error;
    ASSERT_TRUE(ReplaceFileContents(f.files, f.root + "\\MAIL\\ADMIN\\passwd.cv", "new", &error)) << error;
    EXPECT_EQ(testing_support::ReadWholeFile(existing), "new");

    ASSERT_TRUE(
        ReplaceFileContents(f.files, f.root + "\\mail\\admin\\GROUPS.CV", std::string("a\0b", 3), &error))
        << error;
    EXPECT_EQ(testing_support::ReadWholeFile(f.dir.path() / "Mail" / "Admin" / "GROUPS.CV"),
              std::string("a\0b", 3));

    ASSERT_TRUE(ReplaceFileContents(f.files, f.root + "\\Mail\\Admin\\empty.cv", "", &error)) << error;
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
    EXPECT_FALSE(ReplaceFileContents(f.files, f.root + "\\Mail\\Admin", "x", &error));
    EXPECT_TRUE(error.starts_with("Cannot write file \"" + f.root + "\\Mail\\Admin\". ")) << error;
    EXPECT_EQ(Entries(f.dir.path() / "Mail"), std::vector<std::string>{"Admin"});
    EXPECT_TRUE(Entries(f.dir.path() / "Mail" / "Admin").empty());

    error.clear();
    EXPECT_FALSE(ReplaceFileContents(f.files, f.root + "\\Nowhere\\PASSWD.CV", "x", &error));
    EXPECT_NE(error, "");
    EXPECT_EQ(Entries(f.dir.path()), std::vector<std::string>{"Mail"});
}

// A file of secrets is the server's account's alone from its first byte on, whatever the file it
// replaces let others do, and is replaced as any other file.
TEST(FilesReplacePrivate, OnlyTheServersAccountMayOpenIt) {
    namespace fs = std::filesystem;
    WindowsFolder f;
    const fs::path open_to_all = f.dir.Write("open.ini", "old");
#ifndef _WIN32
    fs::permissions(open_to_all, fs::perms::all);
#endif
    ASSERT_NE(test_files::AccessBeyondOwner(open_to_all.string()), "");
    for (const char* name : {"open.ini", "new.ini"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(f.files.ReplacePrivateFileContents(f.root + "\\" + name, "secret").ok());
        EXPECT_EQ(testing_support::ReadWholeFile(f.dir.path() / name), "secret");
        if (test_files::AccessIsShown()) {
            EXPECT_EQ(test_files::AccessBeyondOwner((f.dir.path() / name).string()), "");
        }
        ASSERT_TRUE(f.files.ReplacePrivateFileContents(f.root + "\\" + name, "secret again").ok());
        EXPECT_EQ(testing_support::ReadWholeFile(f.dir.path() / name), "secret again");
    }
    auto names = Entries(f.dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new.ini", "open.ini"}));
}

// A rewrite that died between write and rename leaves its temporary file, of one recognisable
// form; the next rewrite of the same file removes those older than a minute, and nothing else.
TEST(FilesReplace, StaleTemporaryFilesOfTheTargetGoAtItsNextRewrite) {
    namespace fs = std::filesystem;
    WindowsFolder f;
    const auto folder = f.dir.path() / "Mail" / "alice";
    f.dir.Write("Mail/alice/FORWARD", "old");
    struct Leftover {
        const char* name;
        bool stale;
        bool removed;
    };
    const Leftover leftovers[] = {
        {".FORWARD.a1B2c3.tmp", true, true},
        {".forward.zz99zz.tmp", true, true},     // the target's name in other letters
        {".FORWARD.d4e5f6.tmp", false, false},   // a rewrite that may still be at work
        {".ALIAS.DAT.a1b2c3.tmp", true, false},  // another target's
        {".FORWARD.tmp", true, false},           // not of the form
        {".FORWARD.a1b2c3.tmp.keep", true, false},
        {".FORWARD.a1-2c3.tmp", true, false},
        {"FORWARD.a1b2c3", true, false},
    };
    const auto two_minutes_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    std::vector<std::string> kept = {"FORWARD"};
    for (const auto& leftover : leftovers) {
        const auto path = f.dir.Write("Mail/alice/" + std::string(leftover.name), "leftover");
        if (leftover.stale) fs::last_write_time(path, two_minutes_ago);
        if (!leftover.removed) kept.push_back(leftover.name);
    }
    std::string error;
    ASSERT_TRUE(ReplaceFileContents(f.files, f.root + "\\Mail\\alice\\FORWARD", "new", &error)) << error;
    EXPECT_EQ(testing_support::ReadWholeFile(folder / "FORWARD"), "new");
    auto names = Entries(folder);
    std::sort(names.begin(), names.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names, kept);
}

#ifndef _WIN32
TEST(FilesDescriptors, EachCallClosesWhatItOpens) {
    WindowsFolder f;
    f.dir.Write("data.txt", "some data");
    f.dir.MakeFolder("Mail");
    const auto leftover = f.dir.Write(".stale.txt.a1b2c3.tmp", "leftover");
    std::filesystem::last_write_time(leftover,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    std::string contents;
    std::uint64_t size = 0;
    std::vector<platform::FolderEntry> entries;
    const auto ignore = [](std::string_view) {};
    const std::string data = f.root + "\\data.txt";
    const std::string folder = f.root + "\\Mail";
    testing_platform::ExpectEachClosesWhatItOpens({
        {"a read", [&] { EXPECT_EQ(ReadFile(f.files, data, contents), ReadStatus::kOk); }},
        {"a read of a name in other letters",
         [&] { EXPECT_EQ(ReadFile(f.files, f.root + "\\DATA.TXT", contents), ReadStatus::kOk); }},
        {"a read of a folder",
         [&] { EXPECT_EQ(ReadFile(f.files, folder, contents), ReadStatus::kNotFound); }},
        {"a tail", [&] { EXPECT_EQ(ReadFileTail(f.files, data, 4, contents, size), ReadStatus::kOk); }},
        {"a tail of a folder",
         [&] { EXPECT_EQ(ReadFileTail(f.files, folder, 4, contents, size), ReadStatus::kNotFound); }},
        {"pieces", [&] { EXPECT_EQ(ReadFileInPieces(f.files, data, ignore), ReadStatus::kOk); }},
        {"pieces of a folder",
         [&] { EXPECT_EQ(ReadFileInPieces(f.files, folder, ignore), ReadStatus::kNotFound); }},
        {"a listing", [&] { EXPECT_TRUE(ListFolder(f.files, f.root, entries)); }},
        {"a rewrite that removes a leftover",
         [&] {
             EXPECT_TRUE(ReplaceFileContents(f.files, f.root + "\\stale.txt", "new"));
             EXPECT_FALSE(std::filesystem::exists(leftover));
         }},
        {"a rewrite that cannot replace a folder",
         [&] { EXPECT_FALSE(ReplaceFileContents(f.files, folder, "new")); }},
    });
}
#endif

TEST(FilesLocations, CurrentFolderAndExecutableExist) {
    const platform::Files files;
    EXPECT_TRUE(files.FolderExists(files.CurrentFolder()));
    const std::string exe = platform::ExecutablePath();
    EXPECT_TRUE(files.FileExists(exe)) << exe;
    EXPECT_NE(exe.find("platform_tests"), std::string::npos) << exe;
}

}  // namespace
