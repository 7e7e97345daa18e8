// What Corvane's windows look like, in the two layouts its versions have: the frame window of
// class "CVNFRAME" titled "Corvane", and in it one status dialog per running module, found by its
// class (older versions) or as the first child of a frame child of class "CVNMDICHILD" with its
// own id (versions after 4.60). The Windows build makes these windows; this is their plan.
#pragma once

#include <span>
#include <string_view>

namespace standin {

enum class WindowLayout { kFrameChildren, kDialogs, kNone };

inline constexpr std::string_view kFrameClass = "CVNFRAME";
inline constexpr std::string_view kFrameTitle = "Corvane";
inline constexpr std::string_view kFrameChildClass = "CVNMDICHILD";
inline constexpr int kPollButton = 201;

struct ModuleDialog {
    char letter;
    std::string_view dialog_class;
    int frame_child_id;    // the id of its frame child in the newer layout
    bool has_status_text;  // the servers show "Ready" while online
    int pause_box;         // the check box's control id; 0: the module cannot be paused
    bool has_poll_button;  // control 201
};

// The modules that have a status dialog, in the order their windows are made.
std::span<const ModuleDialog> ModuleDialogs();

// The status text's control id: 101 in the frame children 504 and 506, else 102.
int StatusTextControl(const ModuleDialog& dialog, WindowLayout layout);
// A module has its window while it runs, online or paused; one that is not active or down has none.
bool HasWindow(std::string_view status);
// The status text for the module's status word: "Ready" while online.
std::string_view StatusText(std::string_view status);

}  // namespace standin
