// Parsing of the stand-in's command line.
#include "options.h"

#include <charconv>

#include "text/text.h"

namespace standin {

const std::string_view kUsage =
    "usage: corvane-standin DIR [options]\n"
    "       corvane-standin DIR --show-mailbox NAME | --show-aliases\n"
    "Plays Corvane for the installation in DIR (the folder that holds corvane.ini; on Windows the\n"
    "program's own folder when DIR is left out).\n"
    "  --modules L=WORD,...   status words of modules, for example S=Online,P=Offline,I=Not active\n"
    "  --version V            the version named in the log (default 4.73)\n"
    "  --delay MS             wait before each reply\n"
    "  --fault KIND[:N,...]   too-many-fields, error-status, no-reply, cut or garbage, for\n"
    "                         commands N (default all)\n"
    "  --frame-window N       the number command 104 reports (default 0)\n"
    "  --pipe-dir DIR         the folder of the pipe sockets (sets CORVANE_PIPE_DIR)\n"
    "  --windows LAYOUT       Windows: frame-children (default), dialogs or none\n"
    "  --visible              Windows: shows the frame window, which is hidden otherwise\n"
    "  --hang MS              Windows: the windows answer no message for MS once they are made\n"
    "  --service NAME         Windows: runs as the service NAME of the service control manager\n"
    "  --show-mailbox NAME    prints what Corvane reads from the mailbox's forwarding, autoreply and\n"
    "                         lock files, and ends\n"
    "  --show-aliases         prints the alias file's records as ALIAS=ADDRESS lines, and ends\n";

namespace {

template <typename Number>
bool ParseNumber(std::string_view s, Number& out) {
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    return error == std::errc() && end == s.data() + s.size();
}

bool ParseModules(std::string_view list, Options& options, std::string& error) {
    while (!list.empty()) {
        const auto item = text::SplitAt(list, ',');
        const auto module = text::SplitAt(item.before, '=');
        if (!module.found || module.before.size() != 1) {
            error = "--modules wants LETTER=WORD items, not \"" + std::string(item.before) + "\"";
            return false;
        }
        options.modules.emplace_back(module.before[0], std::string(module.after));
        list = item.after;
    }
    return true;
}

bool ParseFault(std::string_view value, Options& options, std::string& error) {
    const auto kind = text::SplitAt(value, ':');
    if (kind.before == "too-many-fields") {
        options.fault = Fault::kTooManyFields;
    } else if (kind.before == "error-status") {
        options.fault = Fault::kErrorStatus;
    } else if (kind.before == "no-reply") {
        options.fault = Fault::kNoReply;
    } else if (kind.before == "cut") {
        options.fault = Fault::kCut;
    } else if (kind.before == "garbage") {
        options.fault = Fault::kGarbage;
    } else {
        error = "unknown fault \"" + std::string(kind.before) + "\"";
        return false;
    }
    for (std::string_view commands = kind.after; !commands.empty();) {
        const auto item = text::SplitAt(commands, ',');
        int command = 0;
        if (!ParseNumber(item.before, command)) {
            error = "--fault wants command numbers after the colon";
            return false;
        }
        options.fault_commands.insert(command);
        commands = item.after;
    }
    return true;
}

bool TakeOption(std::string_view name, std::string_view value, Options& options, std::string& error) {
    if (name == "--modules") return ParseModules(value, options, error);
    if (name == "--fault") return ParseFault(value, options, error);
    if (name == "--version") {
        options.version = std::string(value);
        return true;
    }
    if (name == "--show-mailbox") {
        options.show_mailbox = std::string(value);
        return true;
    }
    if (name == "--show-aliases" || name == "--visible") {
        error = std::string(name) + " takes no value";
        return false;
    }
    if (name == "--pipe-dir") {
        options.pipe_dir = std::string(value);
        return true;
    }
    if (name == "--windows") {
        if (value == "frame-children") {
            options.layout = WindowLayout::kFrameChildren;
        } else if (value == "dialogs") {
            options.layout = WindowLayout::kDialogs;
        } else if (value == "none") {
            options.layout = WindowLayout::kNone;
        } else {
            error = "--windows wants frame-children, dialogs or none";
            return false;
        }
        return true;
    }
    if (name == "--service") {
        if (!value.empty()) {
            options.service_name = std::string(value);
            return true;
        }
        error = "--service wants the service's name";
        return false;
    }
    if (name == "--delay") {
        if (ParseNumber(value, options.delay_ms) && options.delay_ms >= 0) return true;
        error = "--delay wants milliseconds";
        return false;
    }
    if (name == "--hang") {
        if (ParseNumber(value, options.hang_ms) && options.hang_ms >= 0) return true;
        error = "--hang wants milliseconds";
        return false;
    }
    if (name == "--frame-window") {
        if (ParseNumber(value, options.frame_window)) return true;
        error = "--frame-window wants a number";
        return false;
    }
    error = "unknown option " + std::string(name);
    return false;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    bool have_folder = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return options;
        }
        if (argument == "--show-aliases") {
            options.show_aliases = true;
            continue;
        }
        if (argument == "--visible") {
            options.visible = true;
            continue;
        }
        if (!argument.starts_with("--")) {
            if (have_folder) {
                error = "one installation folder only";
                return std::nullopt;
            }
            options.folder = std::string(argument);
            have_folder = true;
            continue;
        }
        const auto inline_value = text::SplitAt(argument, '=');
        std::string_view value = inline_value.after;
        if (!inline_value.found) {
            if (i + 1 == arguments.size()) {
                error = std::string(argument) + " wants a value";
                return std::nullopt;
            }
            value = arguments[++i];
        }
        if (!TakeOption(inline_value.before, value, options, error)) return std::nullopt;
    }
    if (have_folder && options.folder.empty()) {
        error = "the installation folder is empty";
        return std::nullopt;
    }
    if (options.show_mailbox && options.show_aliases) {
        error = "--show-mailbox and --show-aliases do not go together";
        return std::nullopt;
    }
    return options;
}

}  // namespace standin
