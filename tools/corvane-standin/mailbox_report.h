// What Corvane reads from a mailbox folder's forwarding, autoreply and lock files, one fact a line,
// so a test can check what the server wrote without knowing the files' layout.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "corvane/corvane_settings.h"
#include "platform/files.h"

namespace standin {

// The lines, each ended by LF, in this order: "forward: ADDRESS" per Forward-To line of FORWARD and
// "deliver-also: Y|N" when there is a FORWARD; "autoreply: dated START END[ tokens]", "autoreply:
// until cancelled" or "autoreply: off"; "reply-text: TEXT" (\\, \r, \n and \0 escaped) when the
// active reply file exists; "never-reply: ADDRESS" per line of AREPLY.KFS; "imap-lock: yes|no".
// Nothing when the mailbox root holds no folder of that name in any case.
std::optional<std::string> ShowMailbox(const platform::Files& files, const corvane::CorvaneSettings& settings,
                                       std::string_view name);

}  // namespace standin
