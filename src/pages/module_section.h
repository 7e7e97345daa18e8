// The modules' part of the status page where Corvane's command interface is up: which modules the
// pause and unpause forms offer, and what a pause or an unpause did, read back from Corvane's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/window_inspection.h"
#include "pages/html.h"
#include "pages/module_status.h"

namespace pages {

// What the pause and unpause forms send after the chosen module: alone, none was chosen (an
// empty value would not reach the page).
inline constexpr std::string_view kNoModuleChosen = "none";

// A module's state in a reply to the status command, by the letter the reply gives it; none when
// the reply has no line for it.
std::optional<corvane::ModuleState> StateInStatusReply(std::string_view reply, char letter);

// The modules a pause (or an unpause) can be offered for: configured, and running (or paused).
std::vector<PauseTarget> PauseChoices(std::string_view status_reply, std::uint16_t loaded_protocols,
                                      bool pause);

// The pause and the unpause form, each with only the modules it can change; where there are none,
// a line that says so.
Html PauseForms(std::string_view status_reply, std::uint16_t loaded_protocols);

// What a pause or an unpause did: Corvane's reply (none when it did not answer) and the module's
// state read back after it (none when the state could not be read).
Html PauseOutcomeWords(const PauseTarget& target, bool pause, const std::optional<std::string>& reply,
                       std::optional<corvane::ModuleState> state_after);

// The target of a key of the pause forms; none for a key that names none.
std::optional<PauseTarget> PauseTargetOf(std::string_view key);

// What a poll did: whether the click reached the module's window. A poll changes no state that
// could be read back, so the words say what was done.
Html PollOutcomeWords(std::string_view key, bool sent);

}  // namespace pages
