// The stand-in's command line: the installation folder and the options that shape its answers.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "window_layout.h"

namespace standin {

enum class Fault {
    kNone,
    kTooManyFields,  // "id|0|a|b"
    kErrorStatus,    // "id|5|Command N failed"
    kNoReply,
    kCut,      // "id|0", and the connection closed: a reply cut short
    kGarbage,  // 1 to 3000 bytes of anything
};

struct Options {
    // The Corvane installation folder, which holds corvane.ini; empty when none was given, which
    // on Windows means the program's own folder (the stand-in installed as corvane.exe).
    std::string folder;
    // Module letter and status word, in the order given, over the defaults.
    std::vector<std::pair<char, std::string>> modules;
    std::string version = "4.73";
    int delay_ms = 0;
    Fault fault = Fault::kNone;
    std::set<int> fault_commands;  // the commands the fault applies to; empty: every one
    std::int64_t frame_window = 0;
    std::string pipe_dir;
    // Windows: the layout of the frame window and its module dialogs, and the name of the service
    // to run as (empty: a program on the desktop).
    WindowLayout layout = WindowLayout::kFrameChildren;
    // The frame is hidden unless asked: Wine without a window manager takes two seconds to take a
    // shown window down, and a restart does not wait that long for the old Corvane to go.
    bool visible = false;
    // A hung Corvane: once its windows are made, the window thread handles no message for so long.
    int hang_ms = 0;
    std::string service_name;
    // The print-and-exit modes, which read the installation's files and serve no pipe.
    std::optional<std::string> show_mailbox;
    bool show_aliases = false;
    bool help = false;
};

// The options of arguments (without the program name); nothing, with the reason, when they are wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error);

extern const std::string_view kUsage;

}  // namespace standin
