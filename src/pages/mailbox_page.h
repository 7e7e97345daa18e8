// The mailbox settings page.
#pragma once

#include <string>
#include <string_view>

#include "corvane/corvane_context.h"
#include "http/params.h"

namespace pages {

std::string BuildMailboxPage(corvane::CorvaneContext& context, const corvane::CorvaneSettings& settings,
                             http::Params& params, std::string_view current_user);

}  // namespace pages
