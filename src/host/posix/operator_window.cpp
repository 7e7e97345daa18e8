// POSIX has no desktop of its own: no operator window, so the console front end runs.
#include "host/operator_window.h"

namespace host {

std::unique_ptr<OperatorWindow> MakeOperatorWindow(OperatorWindowEvents) {
    return nullptr;
}

}  // namespace host
