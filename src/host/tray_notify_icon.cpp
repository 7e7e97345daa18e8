// The notification-area icon's rules.
#include "host/tray_notify_icon.h"

namespace host {

TTrayNotifyIcon::TTrayNotifyIcon(platform::TrayIcon& shell, std::string_view application_title)
    : shell_(shell), title_(application_title.substr(0, kMaxHint)) {}

TTrayNotifyIcon::~TTrayNotifyIcon() {
    shell_.StopTimer(platform::TrayTimer::Click);
    shell_.StopTimer(platform::TrayTimer::Balloon);
    if (icon_visible_) shell_.Delete();
}

void TTrayNotifyIcon::SetIconVisible(bool visible) {
    if (visible == icon_visible_) return;
    icon_visible_ = visible;
    if (visible) {
        in_notification_area_ = shell_.Add(hint_);
    } else {
        shell_.Delete();
    }
}

void TTrayNotifyIcon::SetHint(std::string_view hint) {
    hint_ = std::string(hint.substr(0, kMaxHint));
    if (icon_visible_) shell_.ModifyTip(hint_);
}

void TTrayNotifyIcon::ShowBalloon(std::string_view text, int time_ms) {
    if (!shell_.BalloonCapable()) return;
    if (!text.empty()) {
        visible_before_balloon_ = icon_visible_;
        SetIconVisible(true);
    } else if (!visible_before_balloon_ && icon_visible_) {
        SetIconVisible(false);
    }
    shell_.StopTimer(platform::TrayTimer::Balloon);
    shell_.ShowBalloon(text.substr(0, kMaxBalloonText), title_, kBalloonShellTimeoutMs);
    if (!text.empty() && time_ms > 0) shell_.StartTimer(platform::TrayTimer::Balloon, time_ms);
}

void TTrayNotifyIcon::HandleMouse(platform::TrayMouse mouse) {
    switch (mouse) {
        case platform::TrayMouse::LeftDown:
            // A single click counts only once a double click can no longer follow.
            shell_.StartTimer(platform::TrayTimer::Click, shell_.DoubleClickTimeMs());
            break;
        case platform::TrayMouse::LeftDoubleClick:
            double_clicked_ = true;
            if (OnDblClick) OnDblClick();
            break;
        case platform::TrayMouse::RightDown:
            if (PopupMenu) {
                const auto items = PopupMenu();
                if (!items.empty()) shell_.OpenMenu(items);
            }
            break;
    }
}

void TTrayNotifyIcon::HandleTaskbarCreated() {
    // A restarted taskbar knows no icons; a visible one is added again.
    if (!icon_visible_) return;
    shell_.Delete();
    in_notification_area_ = shell_.Add(hint_);
}

void TTrayNotifyIcon::HandleTimer(platform::TrayTimer timer) {
    if (timer == platform::TrayTimer::Click) {
        shell_.StopTimer(platform::TrayTimer::Click);
        if (!double_clicked_ && OnClick) OnClick();
        double_clicked_ = false;
    } else {
        shell_.StopTimer(platform::TrayTimer::Balloon);
        ShowBalloon("", 0);
    }
}

void TTrayNotifyIcon::HandleMenuItem(int item) {
    if (OnPopupMenuItem) OnPopupMenuItem(item);
}

}  // namespace host
