// The notification-area (tray) icon as the shell offers it: add, change and remove the icon, its
// mouse events, two timers and its menu. The rules on top (hint length, click timing, balloons)
// are the host's. Only Windows has one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TrayMouse { LeftDown, LeftDoubleClick, RightDown };
enum class TrayTimer { Click, Balloon };

struct TrayMenuItem {
    std::string caption;
    bool enabled = true;
    bool is_default = false;
};

// Every event arrives on the thread that made the icon, from its message loop.
struct TrayIconEvents {
    std::function<void(TrayMouse)> mouse;
    // The taskbar was (re)started and has forgotten every icon.
    std::function<void()> taskbar_created;
    std::function<void(TrayTimer)> timer_elapsed;
    // The index of the menu item chosen in the menu of OpenMenu.
    std::function<void(int item)> menu_item_chosen;
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    // Shell requests; false when the shell refused. The tip is sent as given.
    virtual bool Add(std::string_view tip) = 0;
    virtual bool ModifyTip(std::string_view tip) = 0;
    virtual bool ShowBalloon(std::string_view text, std::string_view title, int timeout_ms) = 0;
    virtual bool Delete() = 0;

    // Repeating timers, stopped until started.
    virtual void StartTimer(TrayTimer timer, int milliseconds) = 0;
    virtual void StopTimer(TrayTimer timer) = 0;

    virtual int DoubleClickTimeMs() const = 0;
    virtual bool BalloonCapable() const = 0;

    // Opens the menu at the mouse cursor and returns when it has closed.
    virtual void OpenMenu(const std::vector<TrayMenuItem>& items) = 0;
};

// The icon's hidden window on the calling thread; none where there is no notification area.
std::unique_ptr<TrayIcon> MakeTrayIcon(TrayIconEvents events);

}  // namespace platform
