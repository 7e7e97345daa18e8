// Corvane's modules as its command interface reports them (command 504), paused and unpaused by
// commands 501 and 502.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_result.h"

namespace standin {

inline constexpr std::string_view kOnline = "Online";
inline constexpr std::string_view kOffline = "Offline";
inline constexpr std::string_view kNotActive = "Not active";

// "SMTP server" for S; empty for a letter that names no module of Corvane.
std::string_view ModuleName(char letter);

struct ModuleState {
    char letter;
    std::string status;
};

// The core online, every module that [Protocols] loads online (S, P, E, C and D when it loads
// none) and the others not active, in the order of the status page; then the given states
// replace those of their letters, and letters Corvane does not have come last.
std::vector<ModuleState> StartStates(std::uint16_t loaded_protocols,
                                     const std::vector<std::pair<char, std::string>>& given);

// Shared by the command pipe, Corvane's windows and its service, each on threads of its own.
class Modules {
public:
    explicit Modules(std::vector<ModuleState> states) : states_(std::move(states)) {}

    std::vector<ModuleState> States() const;
    // One line per module, CR LF between them: the letter, " -", the status word from column 4.
    std::string StatusReply() const;
    // A module that is not active cannot be paused or unpaused.
    CommandResult Pause(std::string_view letter) { return Change(letter, true); }
    CommandResult Unpause(std::string_view letter) { return Change(letter, false); }
    // Corvane offline pauses every module that runs, the core too; online unpauses every paused one.
    void SetOnline(bool online);

    // Called after each change, on the thread that made it and with the states held: it may post
    // a message, but must not ask for the states nor wait for another thread.
    void OnChange(std::function<void()> listener);

private:
    CommandResult Change(std::string_view letter, bool pause);
    void Changed();

    mutable std::mutex mutex_;
    std::vector<ModuleState> states_;
    std::function<void()> listener_;
};

}  // namespace standin
