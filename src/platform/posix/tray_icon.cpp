// POSIX has no notification area.
#include "platform/tray_icon.h"

namespace platform {

std::unique_ptr<TrayIcon> MakeTrayIcon(TrayIconEvents) {
    return nullptr;
}

}  // namespace platform
