// Corvane's user list CMAIL.USR in the mailbox root: one line per user, a type field, ";", the
// mailbox name, ";", the full name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corvane/corvane_settings.h"
#include "platform/files.h"

namespace corvane {

struct UserEntry {
    std::string mailbox;
    std::string full_name;  // the rest of the line, trimmed
};

// The users in file order; lines without a mailbox name are left out, and a list that cannot be
// read has none.
std::vector<UserEntry> ReadUserList(const platform::Files& files, const CorvaneSettings& settings);

// The full name of the first user whose mailbox name equals name without regard to case; empty
// when none does.
std::string LookupFullName(const platform::Files& files, const CorvaneSettings& settings,
                           std::string_view name);

}  // namespace corvane
