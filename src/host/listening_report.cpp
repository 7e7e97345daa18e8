// Whether the main window's listeners serve.
#include "host/listening_report.h"

namespace host {

ListeningCheck CheckListening(const TfmHTTPServerMain& window) {
    if (const auto& failure = window.ActivationFailure()) return {ListeningCheck::State::kFailed, *failure};
    if (!window.cbActive.Checked || !window.Daemon()) return {ListeningCheck::State::kNotAsked, {}};
    return {};
}

}  // namespace host
