// What the administrator's mailbox list tells of each user: the folder's figures and whether
// the mailbox answers or forwards its mail, read from the same files as the mailbox page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "corvane/corvane_settings.h"
#include "corvane/mailbox_figures.h"
#include "corvane/mailbox_settings_files.h"
#include "corvane/user_list.h"
#include "platform/files.h"

namespace corvane {

enum class AutoreplyState {
    kOff,
    kUntilCancelled,  // AREPLY.CV
    kDated,           // AREPLY.CFG with AR.TXT
};

struct MailboxSummary {
    UserEntry user;
    bool folder_exists = false;
    MailboxFigures figures;
    AutoreplyState autoreply = AutoreplyState::kOff;
    AutoreplyDates dates;     // of a dated autoreply
    ForwardSettings forward;  // no addresses when forwarding is off
};

// The summary of one user's mailbox. The folder is the user's mailbox name, cut to eight
// characters under ShortMailboxNames as the mailbox pages cut it.
MailboxSummary SummariseMailbox(const platform::Files& files, const CorvaneSettings& settings,
                                UserEntry user);
// One summary per user of the user list that wanted takes (asked once of each user, in the list's
// order; none: every user), in the list's order.
std::vector<MailboxSummary> SummariseMailboxes(const platform::Files& files, const CorvaneSettings& settings,
                                               const std::function<bool(const UserEntry&)>& wanted = {});

}  // namespace corvane
