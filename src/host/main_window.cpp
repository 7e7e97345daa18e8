// The main window object: configuration, start-up and the switching of the listener.
#include "host/main_window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <thread>

#include "corvane/password_file.h"
#include "corvane/process_control.h"
#include "corvane/queue_report.h"
#include "corvane/settings_reader.h"
#include "corvane/users.h"
#include "corvane/window_inspection.h"
#include "host/http_ini.h"
#include "host/http_ini_place.h"
#include "host/operator_fields.h"
#include "http/request_handler.h"
#include "mail/charset_conversion.h"
#include "mail/form_text.h"
#include "pages/page_server.h"
#include "platform/settings_text.h"
#include "platform/sockets.h"
#include "platform/tls.h"
#include "text/named_error.h"
#include "text/text.h"

namespace host {
namespace {

// A path from the root or from a drive, in either system's form; anything else is relative.
bool IsAbsolutePath(std::string_view path) {
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return true;
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// A stopping listener closes its socket within about a second.
constexpr int kStoppingWaitMs = 2000;

NotListening CannotListen(std::string_view protocol, const std::string& ip, int port, int error) {
    const std::string words = platform::SocketErrorText(error);
    const std::string where = ip + ":" + std::to_string(port);
    return {ServingFailure::kCannotListen,
            "Cannot listen for " + std::string(protocol) + " connections on " + where + ": " + words +
                " (error " + std::to_string(error) + ").",
            error == platform::wsa::kAddressInUse ? "port " + std::to_string(port) + " is in use"
                                                  : where + ": " + words,
            where, error};
}

// A failure said in a sentence, shown after "not listening: " without its full stop.
NotListening HttpsNotStarted(std::string line) {
    std::string brief = line;
    if (brief.ends_with('.')) brief.pop_back();
    return {ServingFailure::kHttpsNotStarted, std::move(line), std::move(brief)};
}

}  // namespace

TfmHTTPServerMain::TfmHTTPServerMain(HostSetup setup)
    : setup_(std::move(setup)),
      context_(std::make_shared<ServerContext>(setup_.services, setup_.show_error)) {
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
    } else if (context_->services.service_manager->QueryServiceState(kServiceName) >= 1) {
        Installservice1.Enabled = false;
        Startservice1.Enabled = true;
    } else {
        Uninstallservice1.Enabled = false;
    }
    CreateTrayIcon();
    // Minimizing the application while the window is visible closes, so hides, the window: the
    // desktop front end calls ApplicationMinimize.

    ReadConfiguration();

    auto& corvane = context_->corvane;
    std::string located = corvane::LocateCorvane(corvane, configured_corvane_folder_);
    if (located.size() > 2 && located.back() != '\\') located += '\\';
    corvane.UpdateSettings([&](corvane::CorvaneSettings& settings) { settings.CorvaneDir = located; });

    LogEnabled = cbEnableLog.Checked;
    context_->request_log.SetEnabled(LogEnabled);
    context_->session_list.SetEnabled(LogEnabled);

    try {
        corvane::ReadCorvaneSettings(corvane);
    } catch (const std::exception& error) {
        // The version record of corvane.exe could not be read; start-up goes on without the rest.
        if (setup_.show_error) setup_.show_error(error.what());
    }
    context_->SettingsFresh = true;

    context_->session_list.Append("Host is: " + corvane.Settings()->HostName);

    try {
        context_->pipe_client = std::make_unique<corvane::TPipeClientWrapper>(
            corvane, corvane.Settings()->HostName + ".corvane.commandPipe");
        corvane.pipe = context_->pipe_client.get();
    } catch (const std::exception& error) {
        // A host name the pipe cannot be named after: no command interface, the rest works.
        if (setup_.show_error) setup_.show_error(error.what());
    }

    if (settings_error_) {
        // Defaults in place of settings that were meant are no ground to listen on. The service
        // reports it with an event of its own.
        if (setup_.show_error && !setup_.is_service_mode) setup_.show_error(*settings_error_);
        activation_failure_ =
            NotListening{ServingFailure::kSettings, *settings_error_, "http.ini cannot be read"};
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

void TfmHTTPServerMain::ReadConfiguration() {
    ProgramFolder = FolderOf(setup_.executable_path);
    const std::string ini_path = ChooseHttpIni(setup_, *context_->services.files);
    std::string contents;
    std::string why;
    // A missing http.ini means every default, unless the operator named one.
    switch (context_->services.files->ReadFile(ini_path, contents, &why)) {
        case platform::ReadStatus::kOk:
            break;
        case platform::ReadStatus::kNotFound:
            if (!setup_.http_ini_path.empty())
                settings_error_ = "The settings file " + ini_path + " does not exist.";
            break;
        case platform::ReadStatus::kOpenFailed:
            settings_error_ = "The settings file " + ini_path + " cannot be read. " + why;
            break;
    }
    auto text = platform::SettingsFileText(contents);
    if (!text.ok()) {
        settings_error_ = "The settings file " + ini_path + " cannot be read: " + text.Error().text + ".";
    }
    const HttpIni ini = ParseHttpIni(text.ok() ? text.Value() : contents);

    context_->services.files->SetDriveMap(ini.Drives);
    if (ini.BindPort != 0) SetPortText(std::to_string(ini.BindPort));
    BindIP = ini.BindIP;
    context_->LogCut = ini.LogCut;
    std::string root = text::Trim(ini.WebRoot.value_or(ProgramFolder + "web"));
    if (!root.empty() && root.back() == '\\') root.pop_back();
    edRoot.Text = root;
    configured_corvane_folder_ = ini.CorvDir;
    Autostart = context_->IsServiceMode || ini.Autostart == "1" || setup_.operator_settings.activate;
    context_->ModulePauseControl = ini.ModulePauseControl == "1";
    // UTF-8 is the one charset that every page, message and form text fits in; any other value
    // keeps the system's.
    const std::string page_charset = text::Trim(ini.PageCharset);
    if (!page_charset.empty() && mail::CharsetFromName(page_charset) == mail::CharsetId::kUtf8)
        context_->PageCharset = mail::CharsetId::kUtf8;
    context_->limits = ini.Limits;
    if (const std::string audit_file = text::Trim(ini.AuditLogFile); !audit_file.empty()) {
        context_->audit_trail.emplace(
            *context_->services.files, *context_->services.clock,
            IsAbsolutePath(audit_file) ? audit_file : FolderOf(ini_path) + audit_file);
    }
    context_->login_throttle =
        std::make_unique<http::LoginThrottle>(ini.LoginThrottle, context_->services.clock);
    // A relative AuthLogFile lies beside http.ini, where the operator looks for it.
    std::string auth_log_file = text::Trim(ini.AuthLogFile);
    if (!auth_log_file.empty() && !IsAbsolutePath(auth_log_file))
        auth_log_file = FolderOf(ini_path) + auth_log_file;
    context_->auth_log = std::make_unique<http::AuthLog>(*context_->services.files, context_->services.clock,
                                                         auth_log_file, context_->session_list);
    if (std::string request_log_file = text::Trim(ini.RequestLogFile); !request_log_file.empty()) {
        if (!IsAbsolutePath(request_log_file)) request_log_file = FolderOf(ini_path) + request_log_file;
        auto& session_list = context_->session_list;
        auto& file = context_->request_log_file;
        file = std::make_unique<RequestLogFile>(
            *context_->services.files, context_->services.clock, request_log_file, ini.RequestLogDays,
            [&session_list](std::string_view failure) { session_list.Append(std::string(failure)); });
        context_->request_log.SetRecord(
            [&file = *file](std::string_view line) { file.Record("request", line); });
        context_->session_list.SetRecord(
            [&file = *file](std::string_view line) { file.Record("session", line); });
    }
    tls_ = {ini.TLSPort,
            text::Trim(ini.TLSCertificate),
            text::Trim(ini.TLSKey),
            text::Trim(ini.TLSCertificateThumbprint),
            FolderOf(ini_path),
            ini.RedirectToTLS == "1"};

    const OperatorSettings& chosen = setup_.operator_settings;
    if (chosen.port) edPort.Text = PortTextOnExit(PortDigits(*chosen.port));
    if (chosen.root) edRoot.Text = *chosen.root;
    if (chosen.require_authentication) cbAuthentication.Checked = *chosen.require_authentication;
    if (chosen.enable_log) cbEnableLog.Checked = *chosen.enable_log;
}

void TfmHTTPServerMain::SetActive(bool checked) {
    if (cbActive.Checked == checked) return;
    cbActive.Checked = checked;
    acActivateExecute();
}

void TfmHTTPServerMain::acActivateExecute() {
    if (cbActive.Checked) {
        Activate();
    } else {
        Deactivate();
    }
    const bool inactive = !cbActive.Checked;
    edPort.Enabled = inactive;
    edRoot.Enabled = inactive;
    cbAuthentication.Enabled = inactive;
    cbEnableLog.Enabled = inactive;
}

void TfmHTTPServerMain::Activate() {
    corvane::SayMissingWindowsAgain(context_->corvane);
    activation_failure_.reset();
    for (const auto& stopping : stopping_)
        stopping->WaitFor(kStoppingWaitMs);
    stopping_.clear();
    if (!context_->services.files->FolderExists(edRoot.Text)) {
        return FailActivation({ServingFailure::kWebRootMissing,
                               "Web root folder (" + edRoot.Text + ") not found.",
                               "web root folder (" + edRoot.Text + ") not found"});
    }
    // A typo must not open the listeners to every address.
    const auto address = ListenAddressOf(BindIP);
    if (!address) {
        return FailActivation({ServingFailure::kBadBindAddress,
                               "BindIP " + BindIP + " is not an IPv4 address: nothing listens.",
                               "BindIP " + BindIP + " is not an IPv4 address"});
    }
    try {
        LogEnabled = cbEnableLog.Checked;
        context_->request_log.SetEnabled(LogEnabled);
        context_->session_list.SetEnabled(LogEnabled);

        auto daemon = http::TTCPHttpDaemon::Create();
        daemon->Port = PortNumberOf(edPort.Text);
        daemon->IP = *address;
        daemon->Limits = context_->limits;
        daemon->Clock = context_->services.clock;
        daemon->ReportError = [context = context_](std::string_view message) {
            context->request_log.Append(std::string(message));
        };
        // HTTPS first, so the plain listener redirects only to a port that listens.
        if (tls_.port != 0 && !ActivateTls(*daemon)) return;
        daemon->Handler = MakeRequestHandler(tls_daemon_ && tls_.redirect ? tls_.port : 0);
        daemon->Start();
        // Start has bound by the time it returns; only now does anything listen.
        if (const int error = daemon->WaitListening(0).value_or(platform::wsa::kNotSocket); error != 0) {
            daemon->Terminate();
            StopTls();
            return FailActivation(CannotListen("HTTP", daemon->IP, daemon->Port, error));
        }
        daemon_ = daemon;
        context_->request_log.Append("Listening for HTTP connections on " + daemon->IP + ":" + edPort.Text);
        if (tls_daemon_) {
            context_->request_log.Append("Listening for HTTPS connections on " + tls_daemon_->IP + ":" +
                                         std::to_string(tls_.port));
        }
        ShowListeningState();
        if (context_->SettingsFresh) {
            context_->SettingsFresh = false;
        } else {
            corvane::ReadCorvaneSettings(context_->corvane);
        }
        RefreshMailboxInventory();
    } catch (const std::exception& error) {
        StopTls();
        FailActivation({ServingFailure::kCannotListen,
                        "Exception " + std::string(text::ClassNameOf(error)) + " in Activate. Error is:\"" +
                            error.what() + "\".",
                        error.what()});
    }
}

void TfmHTTPServerMain::FailActivation(NotListening why) {
    SetActive(false);
    context_->request_log.Append(why.line);
    activation_failure_ = std::move(why);
    ShowListeningState();
}

void TfmHTTPServerMain::ShowListeningState() {
    std::string hint(kApplicationTitle);
    if (activation_failure_) {
        const std::string said = "not listening: " + activation_failure_->brief;
        Caption = said;
        StatusText = " " + said + " ";
        hint += " (" + said + ")";
    } else {
        Caption = (daemon_ ? "active " : "inactive ") + ModeText();
        StatusText = std::string(kStatusBarTitle);
    }
    if (setup_.tray_icon) setup_.tray_icon->SetHint(hint);
}

bool TfmHTTPServerMain::ActivateTls(const http::TTCPHttpDaemon& plain) {
    const auto beside_ini = [this](const std::string& name) {
        const bool absolute =
            name.starts_with('/') || name.starts_with('\\') || (name.size() > 1 && name[1] == ':');
        return absolute ? name : tls_.folder + name;
    };
    platform::TlsSettings settings;
    settings.certificate_thumbprint = tls_.thumbprint;
    const platform::Files& files = *context_->services.files;
    std::string why;
    if (!tls_.certificate.empty() && files.ReadFile(beside_ini(tls_.certificate), settings.certificate_pem,
                                                    &why) != platform::ReadStatus::kOk) {
        FailActivation(HttpsNotStarted("HTTPS not started: TLSCertificate " + tls_.certificate +
                                       " cannot be read." + (why.empty() ? "" : " " + why)));
        return false;
    }
    if (!tls_.key.empty() &&
        files.ReadFile(beside_ini(tls_.key), settings.key_pem, &why) != platform::ReadStatus::kOk) {
        FailActivation(HttpsNotStarted("HTTPS not started: TLSKey " + tls_.key + " cannot be read." +
                                       (why.empty() ? "" : " " + why)));
        return false;
    }
    auto tls = platform::MakeTlsServerContext(settings);
    // The key is not kept beyond the context that holds it.
    std::fill(settings.key_pem.begin(), settings.key_pem.end(), '\0');
    if (!tls.ok()) {
        FailActivation(HttpsNotStarted("HTTPS not started: " + tls.Error().text));
        return false;
    }
    auto daemon = http::TTCPHttpDaemon::Create();
    daemon->Port = tls_.port;
    daemon->IP = plain.IP;
    daemon->Handler = MakeRequestHandler(0);
    daemon->Limits = context_->limits;
    daemon->Clock = context_->services.clock;
    daemon->ReportError = plain.ReportError;
    daemon->Tls = std::move(tls).Value();
    daemon->Start();
    // Start has bound by the time it returns.
    if (const int error = daemon->WaitListening(0).value_or(platform::wsa::kNotSocket); error != 0) {
        daemon->Terminate();
        FailActivation(CannotListen("HTTPS", daemon->IP, tls_.port, error));
        return false;
    }
    tls_daemon_ = daemon;
    return true;
}

void TfmHTTPServerMain::StopTls() {
    if (!tls_daemon_) return;
    tls_daemon_->Terminate();
    stopping_.push_back(std::move(tls_daemon_));
    tls_daemon_.reset();
}

void TfmHTTPServerMain::Deactivate() {
    StopTls();
    if (daemon_) {
        daemon_->Terminate();
        stopping_.push_back(std::move(daemon_));
        daemon_.reset();
        context_->request_log.Append("Stop listening.");
    }
    ShowListeningState();
}

http::RequestHandler TfmHTTPServerMain::MakeRequestHandler(int redirect_to_tls_port) const {
    // The pages keep the context alive for the requests still running after a deactivation.
    ServerContext& context = *context_;
    auto pages = std::make_shared<const pages::PageServer>(pages::PageServerSetup{
        .keep_alive = context_,
        .corvane = context.corvane,
        .request_log = context.request_log,
        .web_root = edRoot.Text,
        .require_authentication = cbAuthentication.Checked,
        .module_pause_control = context.ModulePauseControl,
        .log_cut = context.LogCut,
        .page_charset = context.PageCharset,
        .rendered_messages = &context.rendered_messages,
        .audit_trail = context.audit_trail ? &*context.audit_trail : nullptr,
        .login_throttle = context.login_throttle.get(),
        .auth_log = context.auth_log.get(),
        .redirect_to_tls_port = redirect_to_tls_port,
    });
    return [pages](http::Request request) { return pages->Handle(std::move(request)); };
}

void TfmHTTPServerMain::RefreshMailboxInventory() {
    corvane::MailboxInventory(context_->corvane, *context_->corvane.Settings());
}

void TfmHTTPServerMain::StopListenerForShutdown() {
    if (!cbActive.Checked || !daemon_) return;
    const auto daemon = daemon_;
    daemon->Terminate();
    if (tls_daemon_) {
        tls_daemon_->Terminate();
        tls_daemon_->WaitFor(5000);
        // Its last thread would free the TLS context by itself, maybe while the program's end
        // frees the TLS library's locks; once the threads let go, it is freed here, before that.
        for (int i = 0; i < 200 && tls_daemon_.use_count() > 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tls_daemon_.reset();
    }
    if (!daemon->WaitFor(5000) && setup_.show_error)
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
    std::string error;
    if (!files.ReplaceFileContents("httplog.wri", contents, &error) && setup_.show_error) {
        setup_.show_error(error);
    }
}

}  // namespace host
