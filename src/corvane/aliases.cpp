// New aliases.
#include "corvane/aliases.h"

#include "corvane/alias_file.h"
#include "corvane/command_pipe.h"

namespace corvane {

AliasOutcome AddAlias(CorvaneContext& context, const CorvaneSettings& settings, std::string_view alias,
                      std::string_view address) {
    AliasOutcome outcome;
    TPipeClientWrapper* pipe = context.pipe;
    if (pipe != nullptr && pipe->Connected()) {
        const auto id = TPipeClientWrapper::NewRequestId();
        pipe->SendCommand(kCommandAlias, id, std::string(alias) + "|" + std::string(address));
        outcome.sent_to_corvane = true;
        outcome.reply = pipe->WaitReply(id);
        return outcome;
    }
    outcome.created = CreateAlias(context, settings, alias, address);
    return outcome;
}

}  // namespace corvane
