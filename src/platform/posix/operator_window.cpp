// POSIX has no desktop of its own: no operator window, so the console front end runs.
#include "platform/operator_window.h"

namespace platform {

std::unique_ptr<OperatorWindow> MakeOperatorWindow(OperatorWindowEvents) {
    return nullptr;
}

}  // namespace platform
