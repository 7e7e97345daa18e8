// Corvane's side of commands 601 and 602: the user list CMAIL.USR and each mailbox's PASSWD.CV.
#pragma once

#include <string_view>

#include "command_result.h"
#include "corvane/corvane_settings.h"
#include "platform/files.h"

namespace standin {

// parameter "folder|full name": appends "U;folder;full name" to CMAIL.USR in the mailbox root,
// refusing a folder that the list holds already.
CommandResult RegisterUser(const platform::Files& files, const corvane::CorvaneSettings& settings,
                           std::string_view parameter);

// parameter "name|password": sets the POP3_access line of the mailbox's PASSWD.CV, writing the
// file the system's way when there is none; the mailbox folder must exist.
CommandResult SetMailboxPassword(const platform::Files& files, const corvane::CorvaneSettings& settings,
                                 std::string_view parameter);

}  // namespace standin
