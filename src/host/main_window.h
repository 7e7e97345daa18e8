// The main window object: the operator's fields, the configuration from http.ini, and the
// activation and deactivation of the listener. The same object serves the console front end,
// which has no window, and (on Windows) the operator window and the service.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/server_context.h"
#include "host/service_tools.h"
#include "host/serving_failure.h"
#include "host/tray_notify_icon.h"
#include "http/http_daemon.h"

namespace host {

inline constexpr std::string_view kApplicationTitle = kProductName;
// The status bar's one panel while nothing has gone wrong.
inline constexpr std::string_view kStatusBarTitle = " Corvane web tools ";
inline constexpr std::string_view kStartupBalloon = "Double-click this icon to open the operator window.";
inline constexpr int kStartupBalloonMs = 3000;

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

class TfmHTTPServerMain {
public:
    struct EditField {
        std::string Text;
        bool Enabled = true;
    };
    struct CheckBox {
        bool Checked = false;
        bool Enabled = true;
    };
    struct MenuItem {
        std::string Caption;
        bool Enabled = true;
    };

    explicit TfmHTTPServerMain(HostSetup setup);
    ~TfmHTTPServerMain();
    TfmHTTPServerMain(const TfmHTTPServerMain&) = delete;
    TfmHTTPServerMain& operator=(const TfmHTTPServerMain&) = delete;

    void FormCreate();
    // Setting "Activate" from code runs its handler, as a click would.
    void SetActive(bool checked);
    void acActivateExecute();
    void FormDestroy();
    // Saves the session list to "httplog.wri" in the current folder.
    void lbSessionListDblClick();

    // The service menu. Each returns whether its service operation succeeded.
    bool Installservice1Click();
    bool Uninstallservice1Click();
    bool Startservice1Click();
    void Exit1Click();

    // Changes the Port field as typing or pasting would.
    void SetPortText(std::string_view text);

    // Showing and hiding. Visible is what the operator window shows; the desktop front end makes
    // the real window follow it.
    void Show1Click();
    void FormShow();
    void FormHide();
    void FormCloseQuery(bool& CanClose);
    // The application was minimized.
    void ApplicationMinimize();
    void Show();
    void Hide();
    // Closes as the close box does: hides a visible window, and ends the application otherwise.
    void Close();

    ServerContext& Context() { return *context_; }
    const ServerContext& Context() const { return *context_; }
    text::LogList& RequestLog() { return context_->request_log; }
    text::LogList& SessionList() { return context_->session_list; }
    // The current listener; absent before the first activation and after deactivation.
    const std::shared_ptr<http::TTCPHttpDaemon>& Daemon() const { return daemon_; }
    // The HTTPS listener beside it, when TLSPort asks for one.
    const std::shared_ptr<http::TTCPHttpDaemon>& TlsDaemon() const { return tls_daemon_; }
    // Why the last activation did not end listening; nothing after one that did, and before any.
    const std::optional<NotListening>& ActivationFailure() const { return activation_failure_; }
    // Why http.ini could not be read (a --config file that does not exist, a file that cannot be
    // opened or decoded): FormCreate then says so and does not activate by itself.
    const std::optional<std::string>& SettingsError() const { return settings_error_; }

    std::string Caption{kApplicationTitle};
    std::string StatusText{kStatusBarTitle};
    EditField edPort{"80"};
    EditField edRoot{"c:\\httpserver\\web"};
    CheckBox cbActive{false};
    CheckBox cbAuthentication{true};
    CheckBox cbEnableLog{true};
    bool Visible = false;
    MenuItem Show1{"&Show"};
    MenuItem Installservice1{"&Install service"};
    MenuItem Uninstallservice1{"&Uninstall service"};
    MenuItem Startservice1{"S&tart as service", false};
    MenuItem Exit1{"&Exit"};

    std::string ProgramFolder;
    std::string BindIP;
    bool LogEnabled = true;
    bool Autostart = false;

private:
    void CreateTrayIcon();
    void ReadConfiguration();
    void Activate();
    // Ends an activation that cannot listen: says why, unchecks "Activate" and shows it.
    void FailActivation(NotListening why);
    // Shows in the caption, the status bar and the tray icon's hint whether the listeners serve.
    void ShowListeningState();
    void Deactivate();
    void StopListenerForShutdown();
    // Starts the HTTPS listener beside the plain one (on its address, with its error report);
    // false, with the activation failed, when it cannot listen.
    bool ActivateTls(const http::TTCPHttpDaemon& plain);
    void StopTls();
    void RefreshMailboxInventory();
    std::string ModeText() const;
    // redirect_to_tls_port: the handler of a plain listener that sends every request to HTTPS.
    http::RequestHandler MakeRequestHandler(int redirect_to_tls_port) const;
    OperatorMessages Messages() const { return {setup_.show_information, setup_.show_error}; }
    void SetServiceMenu(bool installed);

    HostSetup setup_;
    std::string configured_corvane_folder_;  // CorvDir of http.ini
    std::shared_ptr<ServerContext> context_;
    std::shared_ptr<http::TTCPHttpDaemon> daemon_;
    // TLSPort and the certificate's names of http.ini; relative names are taken beside it.
    struct TlsSetting {
        int port = 0;
        std::string certificate;
        std::string key;
        std::string thumbprint;
        std::string folder;
        bool redirect = false;  // RedirectToTLS
    } tls_;
    std::shared_ptr<http::TTCPHttpDaemon> tls_daemon_;
    // Listeners asked to stop, which close their sockets on their own threads: the next activation
    // waits for them, so that it does not find its own port still held by them.
    std::vector<std::shared_ptr<http::TTCPHttpDaemon>> stopping_;
    std::optional<NotListening> activation_failure_;
    std::optional<std::string> settings_error_;
    bool destroyed_ = false;
};

}  // namespace host
