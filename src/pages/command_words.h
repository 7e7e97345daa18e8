// A server command in the words of the one who sends it, and what became of it.
#pragma once

#include <string_view>

#include "pages/html.h"

namespace pages {

struct CommandFace {
    std::string_view command;    // "exit"
    std::string_view requested;  // "Shut down requested"
    std::string_view done;       // "Corvane has shut down."
    std::string_view not_done;   // "Corvane did not shut down", before the state in words
};

// The command's words; none for a command without them.
const CommandFace* FaceOfCommand(std::string_view command);

// A server state ("up", "offline", "down") as the end of "Corvane did not ... (it is still running)".
Markup StateInWords(std::string_view state);

}  // namespace pages
