// The count of stored messages in a mailbox folder and the size of all its files.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace corvane {

struct MailboxFigures {
    int file_count = 0;             // the files counted in the size
    int message_count = 0;          // files whose extension is exactly ".CNM"
    std::uint64_t total_bytes = 0;  // every file but hidden and system files
};

// Folders, hidden files and system files are skipped; a folder that cannot be read has no files.
MailboxFigures CountMailboxFiles(const platform::Files& files, std::string_view folder);
// The same of a folder's entries listed already.
MailboxFigures FiguresOfEntries(const std::vector<platform::FolderEntry>& entries);

// Whether a folder entry is a stored message, as the mailbox reader lists them: a visible file
// whose extension is ".CNM" in any case.
bool IsListedMessage(const platform::FolderEntry& entry);
// Whether a name is one of a stored message: one path component whose extension is ".CNM" in any
// case; a mailbox's other files (its password file among them) are never messages.
bool IsMessageFileName(std::string_view name);

}  // namespace corvane
