// The main window object: the operator's fields and menus, which mirror the server's state (the
// listeners of host::HttpServer) and carry the operator's intents to it. The same object serves
// the console front end, which has no window, and (on Windows) the operator window and the
// service.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_setup.h"
#include "host/http_server.h"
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
    const std::shared_ptr<http::TTCPHttpDaemon>& Daemon() const { return server_.Daemon(); }
    // The HTTPS listener beside it, when TLSPort asks for one.
    const std::shared_ptr<http::TTCPHttpDaemon>& TlsDaemon() const { return server_.TlsDaemon(); }
    // Why the last activation did not end listening; nothing after one that did, and before any.
    const std::optional<NotListening>& ActivationFailure() const { return server_.ActivationFailure(); }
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
    // The operator's fields as an activation takes them.
    ListenSettings ListenSettingsOfFields() const;
    // Shows in the caption, the status bar and the tray icon's hint whether the listeners serve.
    void ShowListeningState();
    void StopListenerForShutdown();
    std::string ModeText() const;
    OperatorMessages Messages() const { return {setup_.show_information, setup_.show_error}; }
    void SetServiceMenu(bool installed);

    HostSetup setup_;
    std::string configured_corvane_folder_;  // CorvDir of http.ini
    std::shared_ptr<ServerContext> context_;
    HttpServer server_;
    std::optional<std::string> settings_error_;
    bool destroyed_ = false;
};

}  // namespace host
