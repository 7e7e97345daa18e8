// New aliases: through Corvane's command interface while it is up, else in Corvane's alias file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "corvane/corvane_context.h"

namespace corvane {

struct AliasOutcome {
    // Sent through the command interface; Corvane's reply, whatever it says, or none when it did
    // not answer in time (the alias may still be made).
    bool sent_to_corvane = false;
    std::optional<std::string> reply;
    // Added to the alias file (the command interface being down).
    bool created = false;
};

AliasOutcome AddAlias(CorvaneContext& context, const CorvaneSettings& settings, std::string_view alias,
                      std::string_view address);

}  // namespace corvane
