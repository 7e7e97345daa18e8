// The main window object: the operator's fields and menus over the server's state.
#include "host/main_window.h"

#include "corvane/process_control.h"
#include "host/operator_fields.h"
#include "host/server_assembly.h"

namespace host {

TfmHTTPServerMain::TfmHTTPServerMain(HostSetup setup)
    : setup_(std::move(setup)),
      context_(std::make_shared<ServerContext>(setup_.services, setup_.show_error)),
      server_(context_) {
    context_->IsServiceMode = setup_.is_service_mode;
}

TfmHTTPServerMain::~TfmHTTPServerMain() {
    FormDestroy();
}

std::string TfmHTTPServerMain::ModeText() const {
    return context_->IsServiceMode ? "(service mode)" : "(application mode)";
}

void TfmHTTPServerMain::SetPortText(std::string_view text) {
    edPort.Text = PortDigits(text);
}

void TfmHTTPServerMain::FormCreate() {
    // Menu state.
    if (context_->IsServiceMode) {
        Installservice1.Enabled = false;
        Exit1.Caption = "St&op service";
    } else if (context_->services.service_manager->QueryServiceState(kServiceName).ValueOr(-1) >= 1) {
        Installservice1.Enabled = false;
        Startservice1.Enabled = true;
    } else {
        Uninstallservice1.Enabled = false;
    }
    CreateTrayIcon();
    // Minimizing the application while the window is visible closes, so hides, the window: the
    // desktop front end calls ApplicationMinimize.

    const ServerConfiguration configuration = ConfigureServer(*context_, setup_);
    ProgramFolder = configuration.program_folder;
    settings_error_ = configuration.settings_error;
    if (configuration.port) SetPortText(*configuration.port);
    BindIP = configuration.bind_ip;
    edRoot.Text = configuration.web_root;
    configured_corvane_folder_ = configuration.corvane_folder;
    Autostart = configuration.autostart;
    server_.ConfigureTls(configuration.tls);
    const OperatorSettings& chosen = setup_.operator_settings;
    if (chosen.port) edPort.Text = PortTextOnExit(PortDigits(*chosen.port));
    if (chosen.root) edRoot.Text = *chosen.root;
    if (chosen.require_authentication) cbAuthentication.Checked = *chosen.require_authentication;
    if (chosen.enable_log) cbEnableLog.Checked = *chosen.enable_log;

    LogEnabled = cbEnableLog.Checked;
    ConnectCorvane(*context_, configured_corvane_folder_, LogEnabled, setup_.show_error);

    if (settings_error_) {
        // Defaults in place of settings that were meant are no ground to listen on. The service
        // reports it with an event of its own.
        if (setup_.show_error && !setup_.is_service_mode) setup_.show_error(*settings_error_);
        server_.NotListeningBecause(
            NotListening{ServingFailure::kSettings, *settings_error_, "http.ini cannot be read"});
        ShowListeningState();
    } else if (Autostart) {
        SetActive(true);
    } else {
        ShowListeningState();
    }
}

void TfmHTTPServerMain::CreateTrayIcon() {
    // The window is not shown at start; the icon and its balloon stand for it.
    TTrayNotifyIcon* tray = setup_.tray_icon;
    if (tray == nullptr) return;
    tray->SetHint(kApplicationTitle);
    tray->OnDblClick = [this] { Show1Click(); };
    tray->SetIconVisible(true);
    tray->ShowBalloon(kStartupBalloon, kStartupBalloonMs);
}

void TfmHTTPServerMain::Show1Click() {
    if (!Visible) Show();
}

void TfmHTTPServerMain::Show() {
    if (Visible) return;
    Visible = true;
    FormShow();
}

void TfmHTTPServerMain::Hide() {
    if (!Visible) return;
    Visible = false;
    FormHide();
}

void TfmHTTPServerMain::FormShow() {
    // Restoring and bringing the window to the front is the real window's part of showing it.
    if (setup_.tray_icon) setup_.tray_icon->SetIconVisible(false);
}

void TfmHTTPServerMain::FormHide() {
    if (setup_.tray_icon) setup_.tray_icon->SetIconVisible(true);
}

void TfmHTTPServerMain::FormCloseQuery(bool& CanClose) {
    if (Visible) {
        CanClose = false;
        Hide();
    }
}

void TfmHTTPServerMain::Close() {
    bool can_close = true;
    FormCloseQuery(can_close);
    if (can_close && setup_.end_application) setup_.end_application();
}

void TfmHTTPServerMain::ApplicationMinimize() {
    if (Visible) Close();
}

void TfmHTTPServerMain::SetActive(bool checked) {
    if (cbActive.Checked == checked) return;
    cbActive.Checked = checked;
    acActivateExecute();
}

ListenSettings TfmHTTPServerMain::ListenSettingsOfFields() const {
    return {edPort.Text, edRoot.Text, cbAuthentication.Checked, cbEnableLog.Checked, BindIP};
}

void TfmHTTPServerMain::acActivateExecute() {
    if (cbActive.Checked) {
        LogEnabled = cbEnableLog.Checked;
        // What cannot listen leaves "Activate" unchecked.
        if (!server_.Activate(ListenSettingsOfFields())) cbActive.Checked = false;
    } else {
        server_.Deactivate();
    }
    ShowListeningState();
    const bool inactive = !cbActive.Checked;
    edPort.Enabled = inactive;
    edRoot.Enabled = inactive;
    cbAuthentication.Enabled = inactive;
    cbEnableLog.Enabled = inactive;
}

void TfmHTTPServerMain::ShowListeningState() {
    std::string hint(kApplicationTitle);
    if (const auto& failure = server_.ActivationFailure()) {
        const std::string said = "not listening: " + failure->brief;
        Caption = said;
        StatusText = " " + said + " ";
        hint += " (" + said + ")";
    } else {
        Caption = (server_.Active() ? "active " : "inactive ") + ModeText();
        StatusText = std::string(kStatusBarTitle);
    }
    if (setup_.tray_icon) setup_.tray_icon->SetHint(hint);
}

void TfmHTTPServerMain::StopListenerForShutdown() {
    if (!cbActive.Checked) return;
    if (!server_.StopForShutdown() && setup_.show_error)
        setup_.show_error("Timoeout while stopping HTTP daemon thread");
}

void TfmHTTPServerMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    StopListenerForShutdown();
    if (context_->pipe_client) context_->pipe_client->Stop();
}

void TfmHTTPServerMain::SetServiceMenu(bool installed) {
    Installservice1.Enabled = !installed;
    Uninstallservice1.Enabled = installed;
    Startservice1.Enabled = installed;
}

bool TfmHTTPServerMain::Installservice1Click() {
    auto& services = context_->services;
    // The program without arguments, as the menu always made it; --install-service chooses more.
    if (!InstallService(*services.service_manager, Messages(),
                        OwnServiceDefinition(setup_.executable_path, {}))) {
        return false;
    }
    SetServiceDescription(*services.registry, kServiceName, kServiceDescription);
    SetServiceMenu(true);
    return true;
}

bool TfmHTTPServerMain::Uninstallservice1Click() {
    if (!UninstallService(*context_->services.service_manager, Messages(), kServiceName)) return false;
    if (context_->IsServiceMode) {
        if (setup_.quit_service) setup_.quit_service();
    } else {
        SetServiceMenu(false);
    }
    return true;
}

bool TfmHTTPServerMain::Startservice1Click() {
    // The service will want the port.
    StopListenerForShutdown();
    if (!corvane::StartServiceByName(context_->corvane, kServiceName)) {
        // The listener has stopped, so "Activate" must not claim otherwise.
        SetActive(false);
        return false;
    }
    if (setup_.end_application) setup_.end_application();
    return true;
}

void TfmHTTPServerMain::Exit1Click() {
    const auto& end = context_->IsServiceMode ? setup_.quit_service : setup_.end_application;
    if (end) end();
}

void TfmHTTPServerMain::lbSessionListDblClick() {
    std::string contents;
    for (const auto& line : context_->session_list.Lines())
        contents.append(line).append("\r\n");
    const auto& files = *context_->services.files;
    if (const platform::Result<void> saved = files.ReplaceFileContents("httplog.wri", contents);
        !saved.ok() && setup_.show_error) {
        setup_.show_error(platform::Describe(saved.Error()));
    }
}

}  // namespace host
