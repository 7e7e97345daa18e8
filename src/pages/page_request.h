// What every page builder of one request works with.
#pragma once

#include <string_view>

#include "corvane/corvane_context.h"

namespace mail {
struct MailLocale;
}

namespace pages {

struct PageRequest {
    corvane::CorvaneContext& corvane;
    const corvane::CorvaneSettings& settings;  // one view of Corvane's settings for the whole request
    std::string_view current_user;             // the authenticated user; empty when logins are off
    bool module_pause_control = false;         // ModulePauseControl of http.ini
    // The charset, time zone and formats messages are shown in; the system's when not given.
    const mail::MailLocale* mail_locale = nullptr;
};

}  // namespace pages
