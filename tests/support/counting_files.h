// The real files, with a count of what is read of their contents through ReadFile and the readers
// of OpenFileReader: the bytes handed over per file, and the most handed over at once, which
// bounds what a caller must hold of a file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files.h"

namespace testing_support {

class CountingFiles : public platform::Files {
public:
    using Files::Files;

    platform::Result<std::string> ReadFile(
        std::string_view path, platform::Sharing sharing = platform::Sharing::kDenyWriters) const override {
        platform::Result<std::string> contents = Files::ReadFile(path, sharing);
        counts_->Note(path, contents.ok() ? contents.Value().size() : 0);
        return contents;
    }

    platform::Result<std::unique_ptr<platform::FileReader>> OpenFileReader(
        std::string_view path, platform::Sharing sharing = platform::Sharing::kDenyWriters) const override {
        platform::Result<std::unique_ptr<platform::FileReader>> reader = Files::OpenFileReader(path, sharing);
        if (!reader.ok()) return reader;
        return std::unique_ptr<platform::FileReader>(
            std::make_unique<CountingReader>(std::move(reader).Value(), std::string(path), counts_));
    }

    // The bytes read of the file (as its path was given), and the most read at once of any file.
    std::uint64_t BytesRead(std::string_view path) const { return counts_->BytesRead(path); }
    std::size_t LargestRead() const { return counts_->LargestRead(); }

private:
    class Counts {
    public:
        void Note(std::string_view path, std::size_t bytes) {
            std::lock_guard lock(mutex_);
            bytes_[std::string(path)] += bytes;
            largest_ = std::max(largest_, bytes);
        }
        std::uint64_t BytesRead(std::string_view path) const {
            std::lock_guard lock(mutex_);
            const auto found = bytes_.find(std::string(path));
            return found == bytes_.end() ? 0 : found->second;
        }
        std::size_t LargestRead() const {
            std::lock_guard lock(mutex_);
            return largest_;
        }

    private:
        mutable std::mutex mutex_;
        std::map<std::string, std::uint64_t, std::less<>> bytes_;
        std::size_t largest_ = 0;
    };

    class CountingReader : public platform::FileReader {
    public:
        CountingReader(std::unique_ptr<platform::FileReader> reader, std::string path,
                       std::shared_ptr<Counts> counts)
            : reader_(std::move(reader)), path_(std::move(path)), counts_(std::move(counts)) {}
        std::uint64_t Size() const override { return reader_->Size(); }
        platform::Result<std::size_t> Read(char* into, std::size_t length) override {
            platform::Result<std::size_t> got = reader_->Read(into, length);
            counts_->Note(path_, got.ValueOr(0));
            return got;
        }
        platform::Result<std::uint64_t> SendTo(const platform::Socket& connection, std::string_view head,
                                               std::uint64_t length, int timeout_ms) override {
            return reader_->SendTo(connection, head, length, timeout_ms);
        }

    private:
        std::unique_ptr<platform::FileReader> reader_;
        std::string path_;
        std::shared_ptr<Counts> counts_;
    };

    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

}  // namespace testing_support
