// The assembly of the server: http.ini read into its services, Corvane found and its command pipe
// client made, and the pages put behind each listener.
#include "host/server_assembly.h"

#include <cctype>
#include <exception>
#include <string>
#include <vector>

#include "corvane/command_pipe.h"
#include "corvane/settings_reader.h"
#include "host/http_ini.h"
#include "host/http_ini_place.h"
#include "mail/charset_conversion.h"
#include "pages/page_server.h"
#include "platform/settings_text.h"
#include "text/text.h"

namespace host {
namespace {

// A path from the root or from a drive, in either system's form; anything else is relative.
bool IsAbsolutePath(std::string_view path) {
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return true;
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// RequireSecondFactor: names separated by commas or blanks, upper-cased as the sign-in compares them.
std::vector<std::string> RequiredNames(std::string_view list) {
    std::vector<std::string> names;
    std::string name;
    for (const char c : std::string(list) + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!name.empty()) names.push_back(text::ToUpper(name));
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

void ConfigureSignIn(ServerContext& context, const HttpIni& ini, const std::string& ini_folder) {
    http::SignInSettings& sign_in = context.sign_in;
    sign_in.mode =
        text::EqualsIgnoreCase(ini.SignIn, "basic") ? http::SignInMode::kBasic : http::SignInMode::kPage;
    sign_in.basic_changes_need_header = ini.BasicChangesNeedHeader;
    sign_in.require_second_factor = RequiredNames(ini.RequireSecondFactor);
    context.sessions = std::make_unique<http::SessionStore>(ini.Sessions, context.services.clock);
    context.pending_sign_ins = std::make_unique<http::PendingSignIns>(context.services.clock);
    sign_in.sessions = context.sessions.get();
    sign_in.pending = context.pending_sign_ins.get();
    sign_in.secrets = nullptr;
    const std::string secrets_file = text::Trim(ini.AuthSecretsFile);
    if (secrets_file.empty()) return;
    context.auth_secrets = std::make_unique<http::AuthSecrets>(
        *context.services.files, IsAbsolutePath(secrets_file) ? secrets_file : ini_folder + secrets_file,
        context.services.clock);
    // An unreadable file keeps its store unusable: sign-ins are then refused with a reason, as
    // none may pass a second factor that cannot be checked.
    if (const auto failure = context.auth_secrets->Load()) context.session_list.Append(*failure);
    sign_in.secrets = context.auth_secrets.get();
}

}  // namespace

ServerConfiguration ConfigureServer(ServerContext& context, const HostSetup& setup) {
    ServerConfiguration configuration;
    configuration.program_folder = FolderOf(setup.executable_path);
    const std::string ini_path = ChooseHttpIni(setup, *context.services.files);
    // A missing http.ini means every default, unless the operator named one.
    const platform::Result<std::string> read = context.services.files->ReadFile(ini_path);
    if (read.Failed(platform::ErrorKind::kNotFound)) {
        if (!setup.http_ini_path.empty())
            configuration.settings_error = "The settings file " + ini_path + " does not exist.";
    } else if (!read.ok()) {
        configuration.settings_error =
            "The settings file " + ini_path + " cannot be read. " + read.Error().text;
    }
    const std::string contents = read.ValueOr({});
    auto text = platform::SettingsFileText(contents);
    if (!text.ok()) {
        configuration.settings_error =
            "The settings file " + ini_path + " cannot be read: " + text.Error().text + ".";
    }
    const HttpIni ini = ParseHttpIni(text.ok() ? text.Value() : contents);

    context.services.files->SetDriveMap(ini.Drives);
    if (ini.BindPort != 0) configuration.port = std::to_string(ini.BindPort);
    configuration.bind_ip = ini.BindIP;
    context.LogCut = ini.LogCut;
    std::string root = text::Trim(ini.WebRoot.value_or(configuration.program_folder + "web"));
    if (!root.empty() && root.back() == '\\') root.pop_back();
    configuration.web_root = root;
    configuration.corvane_folder = ini.CorvDir;
    configuration.autostart =
        context.IsServiceMode || ini.Autostart == "1" || setup.operator_settings.activate;
    context.ModulePauseControl = ini.ModulePauseControl == "1";
    // UTF-8 is the one charset that every page, message and form text fits in; any other value
    // keeps the system's.
    const std::string page_charset = text::Trim(ini.PageCharset);
    if (!page_charset.empty() && mail::CharsetFromName(page_charset) == mail::CharsetId::kUtf8)
        context.PageCharset = mail::CharsetId::kUtf8;
    context.limits = ini.Limits;
    if (const std::string audit_file = text::Trim(ini.AuditLogFile); !audit_file.empty()) {
        context.audit_trail.emplace(
            *context.services.files, *context.services.clock,
            IsAbsolutePath(audit_file) ? audit_file : FolderOf(ini_path) + audit_file);
    }
    context.login_throttle = std::make_unique<http::LoginThrottle>(ini.LoginThrottle, context.services.clock);
    // A relative AuthLogFile lies beside http.ini, where the operator looks for it.
    std::string auth_log_file = text::Trim(ini.AuthLogFile);
    if (!auth_log_file.empty() && !IsAbsolutePath(auth_log_file))
        auth_log_file = FolderOf(ini_path) + auth_log_file;
    context.auth_log = std::make_unique<http::AuthLog>(*context.services.files, context.services.clock,
                                                       auth_log_file, context.session_list);
    if (std::string request_log_file = text::Trim(ini.RequestLogFile); !request_log_file.empty()) {
        if (!IsAbsolutePath(request_log_file)) request_log_file = FolderOf(ini_path) + request_log_file;
        auto& session_list = context.session_list;
        auto& file = context.request_log_file;
        file = std::make_unique<RequestLogFile>(
            *context.services.files, context.services.clock, request_log_file, ini.RequestLogDays,
            [&session_list](std::string_view failure) { session_list.Append(std::string(failure)); });
        context.request_log.SetRecord(
            [&file = *file](std::string_view line) { file.Record("request", line); });
        context.session_list.SetRecord(
            [&file = *file](std::string_view line) { file.Record("session", line); });
    }
    ConfigureSignIn(context, ini, FolderOf(ini_path));
    context.MetricsToken = text::Trim(ini.MetricsToken);
    context.metrics_cache = std::make_unique<pages::MetricsCache>(ini.MetricsCacheSeconds);
    configuration.tls = {ini.TLSPort,
                         text::Trim(ini.TLSCertificate),
                         text::Trim(ini.TLSKey),
                         text::Trim(ini.TLSCertificateThumbprint),
                         FolderOf(ini_path),
                         ini.RedirectToTLS == "1"};

    return configuration;
}

void ConnectCorvane(ServerContext& context, const std::string& configured_folder, bool enable_log,
                    const std::function<void(std::string_view)>& show_error) {
    auto& corvane = context.corvane;
    std::string located = corvane::LocateCorvane(corvane, configured_folder);
    if (located.size() > 2 && located.back() != '\\') located += '\\';
    corvane.UpdateSettings([&](corvane::CorvaneSettings& settings) { settings.CorvaneDir = located; });

    context.request_log.SetEnabled(enable_log);
    context.session_list.SetEnabled(enable_log);

    try {
        corvane::ReadCorvaneSettings(corvane);
    } catch (const std::exception& error) {
        // The version record of corvane.exe could not be read; start-up goes on without the rest.
        if (show_error) show_error(error.what());
    }
    context.SettingsFresh = true;

    context.session_list.Append("Host is: " + corvane.Settings()->HostName);

    try {
        context.pipe_client = std::make_unique<corvane::TPipeClientWrapper>(
            corvane, corvane.Settings()->HostName + ".corvane.commandPipe");
        corvane.pipe = context.pipe_client.get();
    } catch (const std::exception& error) {
        // A host name the pipe cannot be named after: no command interface, the rest works.
        if (show_error) show_error(error.what());
    }
}

http::RequestHandler MakeRequestHandler(const std::shared_ptr<ServerContext>& shared,
                                        const ListenSettings& listen, int redirect_to_tls_port) {
    // The pages keep the context alive for the requests still running after a deactivation.
    ServerContext& context = *shared;
    auto pages = std::make_shared<const pages::PageServer>(pages::PageServerSetup{
        .keep_alive = shared,
        .corvane = context.corvane,
        .request_log = context.request_log,
        .web_root = listen.web_root,
        .require_authentication = listen.require_authentication,
        .module_pause_control = context.ModulePauseControl,
        .log_cut = context.LogCut,
        .page_charset = context.PageCharset,
        .rendered_messages = &context.rendered_messages,
        .page_gate = &context.page_gate,
        .audit_trail = context.audit_trail ? &*context.audit_trail : nullptr,
        .login_throttle = context.login_throttle.get(),
        .auth_log = context.auth_log.get(),
        .sign_in = context.sign_in,
        .redirect_to_tls_port = redirect_to_tls_port,
        .counters = context.counters.get(),
        .metrics_cache = context.metrics_cache.get(),
        .metrics_token = context.MetricsToken,
    });
    return [pages](http::Request request) { return pages->Handle(std::move(request)); };
}

}  // namespace host
