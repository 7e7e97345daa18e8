// The desktop front end: the main window object behind a real operator window and a tray icon.
// It hands the window's and the icon's events to the object's handlers and shows the object's
// state in the controls after each of them; log lines reach the lists through the window's
// message queue, at most once every 50 ms.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/command_line.h"
#include "host/log_feed.h"
#include "host/main_window.h"
#include "host/operator_window.h"
#include "host/refresh_pacer.h"
#include "platform/clock.h"
#include "platform/tray_icon.h"

namespace host {

inline constexpr int kLogRefreshIntervalMs = 50;
inline constexpr int kLogListLines = 50;

// What the front end is built of; the real ones come from MakeDesktopParts, tests give fakes.
struct DesktopParts {
    std::function<std::unique_ptr<host::OperatorWindow>(host::OperatorWindowEvents)> make_window;
    std::function<std::unique_ptr<platform::TrayIcon>(platform::TrayIconEvents)> make_tray_icon;
    std::function<void(std::string_view)> show_error;
    std::function<void(std::string_view)> show_information;
    std::shared_ptr<const platform::Clock> clock;  // paces the log lists
};

DesktopParts MakeDesktopParts();

// The tray menu's items, in the menu's order.
enum class TrayMenu { Show, InstallService, UninstallService, StartService, Exit };

class DesktopFrontEnd {
public:
    // Makes the window (hidden) and the tray icon, then the main window object, and runs its
    // FormCreate. Without a window (ok() false) nothing else is made.
    DesktopFrontEnd(HostSetup setup, DesktopParts parts);
    ~DesktopFrontEnd();
    DesktopFrontEnd(const DesktopFrontEnd&) = delete;
    DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

    bool ok() const { return form_ != nullptr; }
    // The message loop, until the application ends; returns the exit status.
    int Run();

    TfmHTTPServerMain& Form() { return *form_; }
    TTrayNotifyIcon* TrayIcon() { return tray_icon_.get(); }

private:
    host::OperatorWindowEvents WindowEvents();
    platform::TrayIconEvents TrayEvents();
    void CheckBoxClicked(host::OperatorControl box, bool checked);
    bool edPortKeyPress(char key);
    void edPortChange(std::string text);
    void edPortExit();
    void TrayMenuItemClick(int item);
    std::vector<platform::TrayMenuItem> TrayMenuItems() const;
    void EndApplication();
    void RefreshLogs();
    // Shows the main window object's state in the window's controls.
    void ShowState();

    DesktopParts parts_;
    std::unique_ptr<host::OperatorWindow> window_;
    std::unique_ptr<platform::TrayIcon> tray_;
    std::unique_ptr<TTrayNotifyIcon> tray_icon_;
    LogFeed request_feed_{kLogListLines};
    LogFeed session_feed_{kLogListLines};
    std::unique_ptr<RefreshPacer> pacer_;
    std::unique_ptr<TfmHTTPServerMain> form_;
    bool window_visible_ = false;
};

// Runs the server behind the operator window until "&Exit"; where there is no desktop, the
// console front end runs instead.
int RunDesktop(const ConsoleOptions& options, const std::string& executable_path);

}  // namespace host
