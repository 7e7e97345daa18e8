// Corvane's modules as the status page shows them: a state in words and colour, the lines of a
// status reply, the modules that window inspection lists, and those that can be paused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "corvane/window_inspection.h"
#include "pages/html.h"

namespace pages {

// The module lines shown from window inspection, in their order.
struct InspectedModule {
    Markup label;
    corvane::WindowModule module;
};
std::span<const InspectedModule> InspectedModules();

// The pause and unpause buttons, with the module letter each one sends.
struct PauseTarget {
    std::string_view key;
    char letter;
    int protocol_bit;
    Markup label;  // after "Pause " / "Unpause "; the two SMTP clients by the names the status gives them
};
std::span<const PauseTarget> PauseTargets();

// The state as the page shows it: "running" in green, and so on.
Markup ModuleStateDisplay(corvane::ModuleState state);

// One line of the reply to the status command: the module's name and its state.
Html StatusReplyLine(std::string_view line);

// The same line as a record; none for a line too short to be one.
struct ReplyModuleState {
    std::string name;
    corvane::ModuleState state;
};
std::optional<ReplyModuleState> ReadStatusReplyLine(std::string_view line);

// Whether the module of that bit of LoadedProtocols is configured; the core (bit -1) always is.
bool IsConfigured(std::uint16_t loaded_protocols, int protocol_bit);

}  // namespace pages
