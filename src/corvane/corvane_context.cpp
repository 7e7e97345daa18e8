// The session log line of the Corvane side.
#include "corvane/corvane_context.h"

namespace corvane {

void LogMessage(CorvaneContext& context, std::string_view message, bool with_host) {
    if (!context.session_list.Enabled()) return;
    if (with_host) {
        context.session_list.Append(context.Settings()->HostName + ": " + std::string(message));
    } else {
        context.session_list.Append(std::string(message));
    }
}

}  // namespace corvane
