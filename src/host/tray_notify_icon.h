// TTrayNotifyIcon: the rules of the notification-area icon on top of the shell's icon: the hint
// length, telling a single click from a double click, the balloon and its own removal, the menu
// on a right click, and showing the icon again after the taskbar restarts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tray_icon.h"

namespace host {

class TTrayNotifyIcon {
public:
    static constexpr std::size_t kMaxHint = 63;
    static constexpr std::size_t kMaxBalloonText = 255;
    static constexpr int kBalloonShellTimeoutMs = 2000;

    // application_title: the balloons' title.
    TTrayNotifyIcon(platform::TrayIcon& shell, std::string_view application_title);
    // Removes a visible icon and stops both timers.
    ~TTrayNotifyIcon();
    TTrayNotifyIcon(const TTrayNotifyIcon&) = delete;
    TTrayNotifyIcon& operator=(const TTrayNotifyIcon&) = delete;

    bool IconVisible() const { return icon_visible_; }
    void SetIconVisible(bool visible);
    const std::string& Hint() const { return hint_; }
    // Cut to its first 63 characters.
    void SetHint(std::string_view hint);
    // The shell took the icon when it was last made visible (false: no notification area to show it).
    bool InNotificationArea() const { return in_notification_area_; }

    // A text shows the balloon (and the icon, if hidden) and, with a positive time, removes it
    // after that time; an empty text removes it (and hides the icon again if the balloon showed it).
    void ShowBalloon(std::string_view text, int time_ms);

    // The menu a right click opens, built when it opens; none when empty.
    std::function<std::vector<platform::TrayMenuItem>()> PopupMenu;
    std::function<void(int item)> OnPopupMenuItem;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

    // The shell's events.
    void HandleMouse(platform::TrayMouse mouse);
    void HandleTaskbarCreated();
    void HandleTimer(platform::TrayTimer timer);
    void HandleMenuItem(int item);

private:
    platform::TrayIcon& shell_;
    std::string title_;
    std::string hint_;
    bool icon_visible_ = false;
    bool in_notification_area_ = false;
    bool double_clicked_ = false;
    bool visible_before_balloon_ = false;
};

}  // namespace host
