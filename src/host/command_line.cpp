// The program's command line.
#include "host/command_line.h"

#include <algorithm>

#include "host/http_ini_place.h"
#include "host/main_window.h"

namespace host {
namespace {

enum class OptionGroup { kConsole, kService, kInformation };

// One option of the command line: the parser takes exactly these, and the usage lists them.
struct KnownOption {
    OptionGroup group;
    std::string_view name;
    std::string_view value_name;  // empty: the option takes no value
    std::string_view help;
    void (*apply)(ConsoleOptions& options, const std::string& value);
};

void SetActivate(ConsoleOptions& options, bool activate) {
    if (options.activate && *options.activate != activate)
        options.error = "--activate and --no-activate exclude each other";
    options.activate = activate;
}

constexpr KnownOption kKnownOptions[] = {
    {OptionGroup::kConsole, "--console", "",
     "run in this console (Windows; elsewhere the console is all there is)",
     [](ConsoleOptions&, const std::string&) {}},
    {OptionGroup::kConsole, "--config", "FILE", "read this http.ini (see \"Settings\" below)",
     [](ConsoleOptions& options, const std::string& value) { options.config = value; }},
    {OptionGroup::kConsole, "--port", "N", "the Port field: the TCP port to listen on; listens at start",
     [](ConsoleOptions& options, const std::string& value) { options.port = value; }},
    {OptionGroup::kConsole, "--root", "DIR", "the Root field: the web root folder; listens at start",
     [](ConsoleOptions& options, const std::string& value) { options.root = value; }},
    {OptionGroup::kConsole, "--no-auth", "", "switch \"Require authentication\" off",
     [](ConsoleOptions& options, const std::string&) { options.no_auth = true; }},
    {OptionGroup::kConsole, "--no-log", "", "switch \"Enable log display\" off",
     [](ConsoleOptions& options, const std::string&) { options.no_log = true; }},
    {OptionGroup::kConsole, "--activate", "", "listen at start, whatever Autostart says",
     [](ConsoleOptions& options, const std::string&) { SetActivate(options, true); }},
    {OptionGroup::kConsole, "--no-activate", "",
     "listen at start only when Autostart=1 says so, even with --port or --root",
     [](ConsoleOptions& options, const std::string&) { SetActivate(options, false); }},
    {OptionGroup::kService, "--install-service", "",
     "install the Windows service HTTPServerForCorvane for this program; with --config FILE it reads FILE",
     [](ConsoleOptions& options, const std::string&) { options.service_command = ServiceCommand::kInstall; }},
    {OptionGroup::kService, "--account", "NAME",
     "with --install-service: LocalSystem (the default) or \"NT SERVICE\\HTTPServerForCorvane\"",
     [](ConsoleOptions& options, const std::string& value) { options.account = value; }},
    {OptionGroup::kService, "--uninstall-service", "", "stop the service if it runs, then remove it",
     [](ConsoleOptions& options, const std::string&) {
         options.service_command = ServiceCommand::kUninstall;
     }},
    {OptionGroup::kService, "--start-service", "", "start the service and wait until it runs",
     [](ConsoleOptions& options, const std::string&) { options.service_command = ServiceCommand::kStart; }},
    {OptionGroup::kService, "--stop-service", "", "stop the service and wait until it has stopped",
     [](ConsoleOptions& options, const std::string&) { options.service_command = ServiceCommand::kStop; }},
    {OptionGroup::kInformation, "--help", "", "this text (also -h and /?)",
     [](ConsoleOptions& options, const std::string&) { options.help = true; }},
    {OptionGroup::kInformation, "--version", "", "the program's version",
     [](ConsoleOptions& options, const std::string&) { options.version = true; }},
};

std::string Spelled(const KnownOption& known) {
    std::string spelled(known.name);
    if (!known.value_name.empty()) spelled.append(" ").append(known.value_name);
    return spelled;
}

// The group's options as the usage's first lines show them, wrapped before 100 columns.
std::string Synopsis(OptionGroup group) {
    constexpr std::string_view kLead = "       corvane-http ";
    constexpr std::size_t kWidth = 100;
    std::string synopsis;
    std::size_t column = kLead.size();
    for (const KnownOption& known : kKnownOptions) {
        if (known.group != group || known.name == "--account") continue;
        std::string item = group == OptionGroup::kConsole ? "[" + Spelled(known) + "]" : Spelled(known);
        // The one service option that takes others.
        if (known.name == "--install-service") item += " [--config FILE] [--account NAME]";
        if (!synopsis.empty()) {
            const std::string_view join = group == OptionGroup::kConsole ? " " : " | ";
            if (column + join.size() + item.size() > kWidth) {
                // Alternatives keep their bar at the end of the line they wrap.
                if (group != OptionGroup::kConsole) synopsis.append(" |");
                synopsis.append("\n").append(kLead.size(), ' ');
                column = kLead.size();
            } else {
                synopsis.append(join);
                column += join.size();
            }
        }
        synopsis += item;
        column += item.size();
    }
    return std::string(kLead) + synopsis + "\n";
}

// The group's options one to a line, their texts in one column.
std::string OptionList(OptionGroup group) {
    std::size_t width = 0;
    for (const KnownOption& known : kKnownOptions)
        if (known.group == group) width = std::max(width, Spelled(known).size());
    std::string list;
    for (const KnownOption& known : kKnownOptions) {
        if (known.group != group) continue;
        const std::string spelled = Spelled(known);
        list.append("  ")
            .append(spelled)
            .append(width - spelled.size() + 2, ' ')
            .append(known.help)
            .append("\n");
    }
    return list;
}

}  // namespace

std::string ConsoleUsage() {
    std::string usage = Synopsis(OptionGroup::kConsole) + Synopsis(OptionGroup::kService) +
                        Synopsis(OptionGroup::kInformation);
    usage.replace(0, 6, "Usage:");
    usage += "\n" + OptionList(OptionGroup::kConsole) + "\n" + OptionList(OptionGroup::kService) +
             "  Each says what happened and exits with status 0 on success; otherwise 1060 when the\n"
             "  service is not installed, 5 when access is denied, 1053 when it did not start or stop\n"
             "  within 30 s, and 1 for any other failure.\n\n" +
             OptionList(OptionGroup::kInformation) +
             "\n"
             "Standard input takes \"quit\", \"save\" (the session list to httplog.wri), \"activate\" and\n"
             "\"deactivate\". SIGINT and SIGTERM stop the server.\n";
    return usage;
}

std::string ConsoleHelp(const ConsoleOptions& options, const std::string& executable_path) {
    const HostSetup setup = SetupFromOptions(options, executable_path);
    const platform::Files& files = *setup.services.files;
    const std::string path = files.FullPathName(ChooseHttpIni(setup, files));
    std::string help = ConsoleUsage();
    help += "\nSettings: " + path + (files.FileExists(path) ? "" : " (not found: every key at its default)") +
            "\n  --config names the file; without it the program reads http.ini beside itself";
    if (!setup.system_http_ini_path.empty())
        help += ",\n  or " + setup.system_http_ini_path + " when none lies there";
    help +=
        ".\n  Its keys are explained in the comments of the shipped http.ini and in docs/configuration.md.\n";
    return help;
}

ConsoleOptions ParseConsoleOptions(const std::vector<std::string>& arguments) {
    ConsoleOptions options;
    for (std::size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
        const bool help = arguments[i] == "-h" || arguments[i] == "/?";
        const std::string& argument = help ? std::string("--help") : arguments[i];
        const auto known = std::find_if(std::begin(kKnownOptions), std::end(kKnownOptions),
                                        [&](const KnownOption& entry) { return argument == entry.name; });
        if (known == std::end(kKnownOptions)) {
            options.console = true;
            options.error = "unknown argument: " + argument;
            break;
        }
        if (known->group == OptionGroup::kConsole) options.console = true;
        std::string value;
        if (!known->value_name.empty()) {
            if (i + 1 >= arguments.size()) {
                options.error = argument + " needs a value";
                break;
            }
            value = arguments[++i];
        }
        known->apply(options, value);
    }
    if (!options.error.empty()) return options;
    if (options.account && options.service_command != ServiceCommand::kInstall) {
        options.error = "--account goes with --install-service";
    } else if (options.account && !ServiceAccount(*options.account)) {
        options.error = "--account takes LocalSystem or \"" + std::string(kVirtualAccount) + "\"";
    } else if (options.service_command) {
        // Installing takes the http.ini and the account; the others come alone.
        const std::size_t allowed = options.service_command == ServiceCommand::kInstall
                                        ? 1 + (options.config ? 2 : 0) + (options.account ? 2 : 0)
                                        : 1;
        if (arguments.size() > allowed)
            options.error = "a service option comes alone (--install-service takes --config and --account)";
    }
    return options;
}

HostSetup SetupFromOptions(const ConsoleOptions& options, const std::string& executable_path) {
    HostSetup setup;
    setup.executable_path = executable_path;
    setup.http_ini_path = options.config.value_or("");
    setup.system_http_ini_path = SystemHttpIniPath();
    setup.operator_settings.port = options.port;
    setup.operator_settings.root = options.root;
    if (options.no_auth) setup.operator_settings.require_authentication = false;
    if (options.no_log) setup.operator_settings.enable_log = false;
    // Whoever names the port or the root wants it served; a console has no "Activate" box to tick.
    setup.operator_settings.activate = options.activate.value_or(options.port || options.root);
    return setup;
}

}  // namespace host
