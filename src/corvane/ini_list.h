// The small ini reader for Corvane's ini files and the per-mailbox password files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace corvane {

class TIniList {
public:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };

    // Loads the file; one that cannot be opened leaves the list empty.
    TIniList(const platform::Files& files, std::string_view file_name, char separator);
    // Parses text as if it were the file's contents.
    static TIniList FromText(std::string_view contents, char separator);

    std::string FindValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view default_value) const;
    std::string ReadSection(std::string_view section, bool with_values) const;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    TIniList() = default;
    void Parse(std::string_view contents, char separator);

    std::vector<Entry> entries_;
};

}  // namespace corvane
