// The module table and its states.
#include "modules.h"

#include <algorithm>

#include "corvane/corvane_settings.h"

namespace standin {
namespace {

struct Module {
    char letter;
    std::string_view name;
};

// In the order the status page lists the modules, the ones it does not list after them.
constexpr Module kModules[] = {
    {'@', "Core process"},
    {'S', "SMTP server"},
    {'P', "POP3 server"},
    {'I', "IMAP4 server"},
    {'E', "SMTP end-to-end client"},
    {'C', "SMTP relay client"},
    {'D', "POP3 client"},
    {'B', "HTTP server"},
    {'W', "PopPass server"},
    {'F', "Finger protocol server"},
    {'H', "PH directory service"},
    {'X', "Corvane scheduler"},
};

constexpr std::string_view kLoadedWithoutProtocols = "SPECD";

bool IsLoaded(char letter, std::uint16_t loaded_protocols) {
    if (letter == '@') return true;
    if (loaded_protocols == 0) return kLoadedWithoutProtocols.find(letter) != std::string_view::npos;
    const std::size_t bit = corvane::kProtocolLetters.find(letter);
    return bit != std::string_view::npos && (loaded_protocols & (1u << bit)) != 0;
}

}  // namespace

std::string_view ModuleName(char letter) {
    for (const auto& module : kModules) {
        if (module.letter == letter) return module.name;
    }
    return {};
}

std::vector<ModuleState> StartStates(std::uint16_t loaded_protocols,
                                     const std::vector<std::pair<char, std::string>>& given) {
    std::vector<ModuleState> states;
    for (const auto& module : kModules)
        states.push_back(
            {module.letter, std::string(IsLoaded(module.letter, loaded_protocols) ? kOnline : kNotActive)});
    for (const auto& [letter, status] : given) {
        const auto known =
            std::find_if(states.begin(), states.end(),
                         [letter = letter](const ModuleState& s) { return s.letter == letter; });
        if (known != states.end()) {
            known->status = status;
        } else {
            states.push_back({letter, status});
        }
    }
    return states;
}

std::vector<ModuleState> Modules::States() const {
    std::lock_guard lock(mutex_);
    return states_;
}

std::string Modules::StatusReply() const {
    std::lock_guard lock(mutex_);
    std::string reply;
    for (const auto& state : states_) {
        if (!reply.empty()) reply += "\r\n";
        reply += state.letter;
        reply += " -";
        reply += state.status;
    }
    return reply;
}

CommandResult Modules::Change(std::string_view letter, bool pause) {
    std::lock_guard lock(mutex_);
    const auto state = std::find_if(states_.begin(), states_.end(), [&](const ModuleState& s) {
        return letter.size() == 1 && s.letter == letter[0];
    });
    if (state == states_.end()) return Refused("Unknown module (" + std::string(letter) + ")");
    const std::string_view known_name = ModuleName(state->letter);
    const std::string name = known_name.empty() ? "Module " + std::string(letter) : std::string(known_name);
    if (state->status == kNotActive) return Refused(name + " is not active");
    state->status = pause ? kOffline : kOnline;
    Changed();
    return Done(name + (pause ? " paused" : " unpaused"));
}

void Modules::SetOnline(bool online) {
    std::lock_guard lock(mutex_);
    const std::string_view from = online ? kOffline : kOnline;
    for (auto& state : states_) {
        if (state.status == from) state.status = online ? kOnline : kOffline;
    }
    Changed();
}

void Modules::OnChange(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void Modules::Changed() {
    if (listener_) listener_();
}

}  // namespace standin
