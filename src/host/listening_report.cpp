// The listener's bind outcome, or the activation's own last word.
#include "host/listening_report.h"

namespace host {

ListeningCheck CheckListening(TfmHTTPServerMain& window, int timeout_ms) {
    using State = ListeningCheck::State;
    if (!window.cbActive.Checked || !window.Daemon()) {
        const auto lines = window.RequestLog().Lines();
        return {State::kInactive, lines.empty() ? std::string() : lines.back()};
    }
    // The listener does not report a bind failure itself.
    const auto daemon = window.Daemon();
    const auto result = daemon->WaitListening(timeout_ms);
    if (result && *result != 0) {
        return {State::kBindFailed, "Nothing is listening: " + daemon->IP + ":" +
                                        std::to_string(daemon->Port) + " could not be bound (error " +
                                        std::to_string(*result) + ")."};
    }
    return {};
}

}  // namespace host
