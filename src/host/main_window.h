// The main window object: the operator's fields, the configuration from http.ini, and the
// activation and deactivation of the listener. The same object serves the console front end,
// which has no window, and (on Windows) the operator window and the service.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/server_context.h"
#include "host/service_tools.h"
#include "http/http_daemon.h"

namespace host {

// Values the operator set before start-up (the console's options); they win over http.ini.
struct OperatorSettings {
    std::optional<std::string> port;
    std::optional<std::string> root;
    std::optional<bool> require_authentication;
    std::optional<bool> enable_log;
};

struct HostSetup {
    PlatformServices services;
    std::string executable_path;
    std::string http_ini_path;  // empty: http.ini in the program folder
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

    ServerContext& Context() { return *context_; }
    text::LogList& RequestLog() { return context_->request_log; }
    text::LogList& SessionList() { return context_->session_list; }
    // The current listener; absent before the first activation and after deactivation.
    const std::shared_ptr<http::TTCPHttpDaemon>& Daemon() const { return daemon_; }

    std::string Caption = "Corvane Tools HTTP Server";
    EditField edPort{"80"};
    EditField edRoot{"c:\\httpserver\\web"};
    CheckBox cbActive{false};
    CheckBox cbAuthentication{true};
    CheckBox cbEnableLog{true};
    MenuItem Installservice1{"&Install service"};
    MenuItem Uninstallservice1{"&Uninstall service"};
    MenuItem Startservice1{"S&tart as service", false};
    MenuItem Exit1{"&Exit"};

    std::string ProgramFolder;
    std::string BindIP;
    bool LogEnabled = true;
    bool Autostart = false;

private:
    void ReadConfiguration();
    void Activate();
    void Deactivate();
    void StopListenerForShutdown();
    void RefreshMailboxInventory();
    std::string ModeText() const;
    http::RequestHandler MakeRequestHandler() const;
    OperatorMessages Messages() const { return {setup_.show_information, setup_.show_error}; }
    void SetServiceMenu(bool installed);

    HostSetup setup_;
    std::string configured_corvane_folder_;  // CorvDir of http.ini
    std::shared_ptr<ServerContext> context_;
    std::shared_ptr<http::TTCPHttpDaemon> daemon_;
    bool destroyed_ = false;
};

}  // namespace host
