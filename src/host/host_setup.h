// What a front end hands the main window object: the platform's services, where the program and
// its http.ini are, the operator's settings from the command line, and how to tell the operator.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/server_context.h"
#include "host/tray_notify_icon.h"

namespace host {

// Values the operator set before start-up (the console's options); they win over http.ini.
struct OperatorSettings {
    std::optional<std::string> port;
    std::optional<std::string> root;
    std::optional<bool> require_authentication;
    std::optional<bool> enable_log;
    // Listen at start whatever Autostart says.
    bool activate = false;
};

struct HostSetup {
    PlatformServices services;
    std::string executable_path;
    std::string http_ini_path;  // --config; empty: found as ChooseHttpIni says
    // Read when no http.ini lies in the program folder; empty: none (Windows, and tests).
    std::string system_http_ini_path;
    bool is_service_mode = false;
    OperatorSettings operator_settings;
    // A modal error message (standard error where there is no window, the event log in service mode).
    std::function<void(std::string_view)> show_error;
    // A modal information message, shown the same way.
    std::function<void(std::string_view)> show_information;
    // Service mode: posts the quit message to the service's thread, which stops the service.
    std::function<void()> quit_service;
    // Interactive: ends the application (its message loop, or the console's command loop).
    std::function<void()> end_application;
    // The notification-area icon the window hides behind; none without a desktop.
    TTrayNotifyIcon* tray_icon = nullptr;
};

}  // namespace host
