// Whether the main window's listener serves, once its bind has had time to finish, and why not:
// for front ends where nobody watches the request log.
#pragma once

#include <string>

#include "host/main_window.h"

namespace host {

struct ListeningCheck {
    enum class State { kListening, kInactive, kBindFailed };
    State state = State::kListening;
    // kInactive: the request log's last line, which tells why the activation ended (empty when
    // the log is off); kBindFailed: the address, the port and the error.
    std::string reason;
};

ListeningCheck CheckListening(TfmHTTPServerMain& window, int timeout_ms = 5000);

}  // namespace host
