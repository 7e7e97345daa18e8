// Corvane's modules as the status page shows them.
#include "pages/module_status.h"

#include <string>

#include "text/text.h"

namespace pages {
namespace {

using corvane::ModuleState;
using corvane::WindowModule;

// Corvane's modules by the letter its status replies give them.
struct ReplyModule {
    char letter;
    std::string_view name;
};
constexpr ReplyModule kReplyModules[] = {
    {'@', "Core process"},         {'S', "SMTP server"},
    {'P', "POP3 server"},          {'E', "SMTP end-to-end client"},
    {'C', "SMTP relay client"},    {'D', "POP3 client"},
    {'H', "PH directory service"}, {'F', "Finger protocol server"},
    {'W', "PopPass server"},       {'X', "Corvane scheduler"},
    {'I', "IMAP4 server"},         {'B', "HTTP server"},
};

constexpr InspectedModule kInspectedModules[] = {
    {"Core process - ", WindowModule::kCore},
    {"SMTP server - ", WindowModule::kSmtpServer},
    {"POP3 server - ", WindowModule::kPop3Server},
    {"IMAP4 server - ", WindowModule::kImapServer},
    {"SMTP end-to-end client - ", WindowModule::kSmtpEndToEnd},
    {"SMTP relay client - ", WindowModule::kSmtpRelay},
    {"POP3 client - ", WindowModule::kPop3Client},
    {"HTTP server - ", WindowModule::kHttpServer},
    {"PopPass server - ", WindowModule::kPopPass},
};

constexpr PauseTarget kPauseTargets[] = {
    {"smtp", 'S', 0, "SMTP server"},        {"smtpe", 'E', 2, "SMTP end-to-end client"},
    {"smtpc", 'C', 3, "SMTP relay client"}, {"pop3", 'P', 1, "POP3 server"},
    {"imap", 'I', 9, "IMAP4 server"},
};

ModuleState StateOfWord(std::string_view word) {
    if (word == "Online") return ModuleState::msRunning;
    if (word == "Offline") return ModuleState::msPaused;
    if (word == "Not active") return ModuleState::msNotActive;
    return ModuleState::msNotRunning;
}

}  // namespace

std::span<const InspectedModule> InspectedModules() {
    return kInspectedModules;
}

std::span<const PauseTarget> PauseTargets() {
    return kPauseTargets;
}

Markup ModuleStateDisplay(ModuleState state) {
    switch (state) {
        case ModuleState::msRunning:
            return "<font color=\"green\">running</font>";
        case ModuleState::msPaused:
            return "<font color=\"yellow\">paused</font>";
        case ModuleState::msNotActive:
            return "<font color=\"white\">not active</font>";
        case ModuleState::msNotRunning:
            break;
    }
    return "<font color=\"red\">not running</font>";
}

// One line of the reply to the status command.
std::optional<ReplyModuleState> ReadStatusReplyLine(std::string_view line) {
    if (line.size() < 9) return std::nullopt;
    std::string name = "Unknown module (" + std::string(line.substr(0, 1)) + ")";
    for (const auto& module : kReplyModules) {
        if (module.letter == line[0]) name = std::string(module.name);
    }
    return ReplyModuleState{std::move(name), StateOfWord(text::CutTo(line.substr(3), 10))};
}

Html StatusReplyLine(std::string_view line) {
    const std::optional<ReplyModuleState> module = ReadStatusReplyLine(line);
    if (!module) return Html("<font color=\"magenta\">Unknown error</font>");
    Html html;
    html << text::CutTo(module->name + " - ", 28) << ModuleStateDisplay(module->state) << "<BR>";
    return html;
}

bool IsConfigured(std::uint16_t loaded_protocols, int protocol_bit) {
    return protocol_bit < 0 || (loaded_protocols >> protocol_bit & 1u) != 0;
}

}  // namespace pages
