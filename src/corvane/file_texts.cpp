// The kept texts of small files.
#include "corvane/file_texts.h"

namespace corvane {
namespace {

constexpr std::size_t kEntryOverhead = 256;

std::size_t BytesOf(std::string_view path, const std::string& text) {
    return kEntryOverhead + path.size() + text.size();
}

}  // namespace

FileTexts::FileTexts(std::size_t most_bytes, WallClock now) : now_(std::move(now)), most_bytes_(most_bytes) {}

platform::Result<FileTexts::Text> FileTexts::Read(const platform::Files& files, std::string_view path,
                                                  platform::Sharing sharing) const {
    const platform::FileInfo info = files.Stat(path);
    // A file that is not there, or a folder, fails as the read says.
    if (!info.exists || info.is_folder) return Read(files, path, platform::FileStamp{}, sharing);
    return Read(files, path, info.stamp, sharing);
}

platform::Result<FileTexts::Text> FileTexts::Read(const platform::Files& files, std::string_view path,
                                                  const platform::FileStamp& listed,
                                                  platform::Sharing sharing) const {
    if (listed.Known()) {
        const std::lock_guard lock(mutex_);
        if (const auto found = by_path_.find(path); found != by_path_.end()) {
            if (found->second->stamp == listed) {
                entries_.splice(entries_.begin(), entries_, found->second);
                return found->second->text;
            }
        }
    }
    // Read after the stamp was taken: a change in between leaves the kept stamp behind the file's,
    // so the next read reads again.
    platform::Result<std::string> read = files.ReadFile(path, sharing);
    if (!read.ok()) return std::move(read).Error();
    auto text = std::make_shared<const std::string>(std::move(read).Value());
    const bool tells = platform::StampTellsText(listed, now_());
    const std::lock_guard lock(mutex_);
    if (const auto found = by_path_.find(path); found != by_path_.end()) {
        bytes_ -= BytesOf(found->second->path, *found->second->text);
        entries_.erase(found->second);
        by_path_.erase(found);
    }
    if (tells) KeepLocked(path, listed, text);
    return text;
}

void FileTexts::KeepLocked(std::string_view path, const platform::FileStamp& stamp, Text text) const {
    const std::size_t bytes = BytesOf(path, *text);
    if (bytes > most_bytes_ / 16) return;
    while (!entries_.empty() && bytes_ + bytes > most_bytes_) {
        const Entry& oldest = entries_.back();
        bytes_ -= BytesOf(oldest.path, *oldest.text);
        by_path_.erase(oldest.path);
        entries_.pop_back();
    }
    entries_.push_front({std::string(path), stamp, std::move(text)});
    by_path_.emplace(entries_.front().path, entries_.begin());
    bytes_ += bytes;
}

}  // namespace corvane
