// Server commands in words.
#include "pages/command_words.h"

namespace pages {
namespace {

constexpr CommandFace kCommandFaces[] = {
    {"exit", "Shut down requested", "Corvane has shut down.", "Corvane did not shut down"},
    {"restart", "Restart requested", "Corvane has restarted and is running.",
     "Corvane is not running again yet"},
    {"offline", "Going offline requested", "Corvane is offline.", "Corvane did not go offline"},
    {"online", "Going online requested", "Corvane is online.", "Corvane did not go online"},
    {"start", "Start requested", "Corvane is running.", "Corvane has not started"},
};

}  // namespace

const CommandFace* FaceOfCommand(std::string_view command) {
    for (const CommandFace& face : kCommandFaces) {
        if (face.command == command) return &face;
    }
    return nullptr;
}

Markup StateInWords(std::string_view state) {
    if (state == "up") return "it is still running";
    if (state == "offline") return "it is offline";
    return "it is not running";
}

}  // namespace pages
