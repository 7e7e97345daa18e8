// Corvane's modules as its command interface reports them (command 504), paused and unpaused by
// commands 501 and 502.
#pragma once

#include <cstdint>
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

class Modules {
public:
    explicit Modules(std::vector<ModuleState> states) : states_(std::move(states)) {}

    // One line per module, CR LF between them: the letter, " -", the status word from column 4.
    std::string StatusReply() const;
    // A module that is not active cannot be paused or unpaused.
    CommandResult Pause(std::string_view letter) { return Change(letter, true); }
    CommandResult Unpause(std::string_view letter) { return Change(letter, false); }

private:
    CommandResult Change(std::string_view letter, bool pause);

    mutable std::mutex mutex_;
    std::vector<ModuleState> states_;
};

}  // namespace standin
