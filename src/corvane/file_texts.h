// Small files that pages read again and again (corvane.ini, the mailboxes' password files, the
// queue's control files), kept with the stamp each had: a file is read again only when its stamp has
// changed, or when it was changed about the moment it was read (then the same stamp may hide a
// rewrite within one tick of the file system's clock). Where the system gives no stamp, every read
// reads. The oldest used are dropped to stay within the bound; every thread of the server shares it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/files.h"

namespace corvane {

class FileTexts {
public:
    using WallClock = std::function<std::int64_t()>;  // nanoseconds since 1970 UTC
    using Text = std::shared_ptr<const std::string>;

    explicit FileTexts(std::size_t most_bytes, WallClock now = platform::WallClockNs);
    FileTexts(const FileTexts&) = delete;
    FileTexts& operator=(const FileTexts&) = delete;

    // The file's text as files.ReadFile gives it, failures and all; its stamp asked of the system.
    platform::Result<Text> Read(const platform::Files& files, std::string_view path,
                                platform::Sharing sharing = platform::Sharing::kDenyWriters) const;
    // The same, with the stamp a folder listing just gave, which costs no call of its own.
    platform::Result<Text> Read(const platform::Files& files, std::string_view path,
                                const platform::FileStamp& listed,
                                platform::Sharing sharing = platform::Sharing::kDenyWriters) const;

private:
    struct Entry {
        std::string path;
        platform::FileStamp stamp;
        Text text;
    };
    using Entries = std::list<Entry>;

    void KeepLocked(std::string_view path, const platform::FileStamp& stamp, Text text) const;

    WallClock now_;
    std::size_t most_bytes_;
    mutable std::mutex mutex_;
    mutable Entries entries_;  // the latest used first; only texts whose stamp tells them
    mutable std::unordered_map<std::string_view, Entries::iterator> by_path_;
    mutable std::size_t bytes_ = 0;
};

}  // namespace corvane
