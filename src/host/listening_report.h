// Whether the main window's listeners serve, and why not: for front ends where nobody watches the
// request log.
#pragma once

#include "host/main_window.h"

namespace host {

struct ListeningCheck {
    enum class State {
        kListening,
        kNotAsked,  // "Activate" was never ticked (Autostart off)
        kFailed,    // the last activation, or the settings, kept the listeners from starting
    };
    State state = State::kListening;
    NotListening failure;  // for kFailed
};

ListeningCheck CheckListening(const TfmHTTPServerMain& window);

}  // namespace host
