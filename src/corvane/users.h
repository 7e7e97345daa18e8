// Mailbox logins, password changes and new users, in Corvane's password files and user list.
#pragma once

#include <string>
#include <string_view>

#include "corvane/command_pipe.h"
#include "corvane/corvane_context.h"

namespace corvane {

// True when password is the mailbox's own or the postmaster's. An empty password never logs in,
// and a name that is not one folder name names no mailbox.
bool CheckMailboxLogin(CorvaneContext& context, const CorvaneSettings& settings, std::string_view name,
                       std::string_view password);

// With Corvane's command interface up, asks Corvane to change the password; otherwise rewrites the
// POP3_access line of the mailbox folder's PASSWD.CV (failed when there is none).
ChangeOutcome ChangeMailboxPassword(CorvaneContext& context, const CorvaneSettings& settings,
                                    std::string_view name, std::string_view password);

// Makes the mailbox folder with its PASSWD.CV; with Corvane's command interface up, asks Corvane to
// register the user, otherwise adds the user to CMAIL.USR and asks Maiser to reload the users.
// requesting_user is the authenticated user of the request (may be empty).
ChangeOutcome CreateUser(CorvaneContext& context, const CorvaneSettings& settings, std::string_view name,
                         std::string_view full_name, std::string_view password,
                         std::string_view requesting_user);

// The three lines of a password file the system creates, each ended by CR LF.
std::string NewPasswordFile(std::string_view password);

// The mail that makes Maiser reload Corvane's users, each line ended by CR LF.
std::string ReloadMessage(const CorvaneSettings& settings, std::string_view requesting_user,
                          std::string_view maiser_password, const platform::LocalTime& now);

}  // namespace corvane
