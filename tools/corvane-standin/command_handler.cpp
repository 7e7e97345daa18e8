// The commands 101, 104, 501, 502, 504, 601, 602 and 701.
#include "command_handler.h"

#include <charconv>
#include <random>

#include "alias_file.h"
#include "mailbox_files.h"
#include "text/text.h"

namespace standin {
namespace {

constexpr int kUnknownCommand = -1;

std::string_view CommandName(int command) {
    switch (command) {
        case 101:
            return "shutdown";
        case 104:
            return "frame window";
        case 501:
            return "pause";
        case 502:
            return "unpause";
        case 504:
            return "status";
        case 601:
            return "new user";
        case 602:
            return "password";
        case 701:
            return "alias";
        default:
            return "unknown";
    }
}

int CommandNumber(std::string_view s) {
    int number = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), number);
    return error == std::errc() && end == s.data() + s.size() && !s.empty() ? number : kUnknownCommand;
}

// The reply has exactly three fields, so a text may not bring a bar of its own.
std::string ReplyText(std::string_view s) {
    return text::ReplaceAll(s, "|", "/");
}

// Bytes that are no reply: any byte, bars, NULs and line ends among them, 1 to 3000 of them, the
// same for the same request.
std::string Garbage(std::string_view request) {
    std::seed_seq seed(request.begin(), request.end());
    std::mt19937 generator(seed);
    std::string bytes(std::uniform_int_distribution<std::size_t>(1, 3000)(generator), '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(generator));
    return bytes;
}

}  // namespace

CommandHandler::Answer CommandHandler::Handle(std::string_view request) {
    const auto [id, rest, has_command] = text::SplitAt(request, '|');
    const auto [command_text, parameter_text, has_parameter] = text::SplitAt(rest, '|');
    const int command = has_command ? CommandNumber(command_text) : kUnknownCommand;
    const std::optional<std::string_view> parameter =
        has_parameter ? std::optional<std::string_view>(parameter_text) : std::nullopt;

    Answer answer;
    const CommandResult result = !has_command ? Refused("Invalid request")
                                 : command == kUnknownCommand
                                     ? Refused("Unknown command " + std::string(command_text))
                                     : Carry(command, parameter, answer.shut_down);

    std::string line =
        "Command " + std::string(command_text) + " (" + std::string(CommandName(command)) + ") from pipe";
    if (command != 104 && command != 504 && result.done) line += ": " + result.text;
    if (!result.done) line += " refused: " + result.text;
    log_.Write(line);

    const std::string reply_id = ReplyText(id);
    if (!FaultApplies(command)) {
        answer.reply = reply_id + (result.done ? "|0|" : "|1|") + ReplyText(result.text);
        return answer;
    }
    switch (options_.fault) {
        case Fault::kTooManyFields:
            answer.reply = reply_id + "|0|a|b";
            break;
        case Fault::kErrorStatus:
            answer.reply = reply_id + "|5|Command " + ReplyText(command_text) + " failed";
            break;
        case Fault::kCut:
            answer.reply = reply_id + (result.done ? "|0" : "|1");
            answer.disconnect = true;
            break;
        case Fault::kGarbage:
            answer.reply = Garbage(request);
            break;
        case Fault::kNoReply:
        case Fault::kNone:
            break;
    }
    return answer;
}

bool CommandHandler::FaultApplies(int command) const {
    return options_.fault != Fault::kNone &&
           (options_.fault_commands.empty() || options_.fault_commands.count(command) > 0);
}

CommandResult CommandHandler::Carry(int command, std::optional<std::string_view> parameter, bool& shut_down) {
    switch (command) {
        case 101:
            shut_down = true;
            return Done("Corvane is shutting down");
        case 104:
            return Done(std::to_string(options_.frame_window));
        case 504:
            return Done(modules_.StatusReply());
        case 501:
        case 502:
        case 601:
        case 602:
        case 701:
            break;
        default:
            return Refused("Unknown command " + std::to_string(command));
    }
    if (!parameter) return Refused("Command " + std::to_string(command) + " needs a parameter");
    if (command == 501) return modules_.Pause(*parameter);
    if (command == 502) return modules_.Unpause(*parameter);

    std::lock_guard lock(files_mutex_);
    const corvane::CorvaneSettings& settings = installation_.settings;
    if (command == 601) return RegisterUser(files_, settings, *parameter);
    if (command == 602) return SetMailboxPassword(files_, settings, *parameter);
    return AddAlias(files_, installation_.alias_file, *parameter);
}

}  // namespace standin
