// A tree of real windows in this process for the window tests (Windows only).
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

namespace test_windows {

inline constexpr const char* kFrameTitle = "Corvane Mail Server";
inline constexpr int kPanelId = 100;
inline constexpr int kCheckboxId = 101;  // an auto-checkbox "Pause"
inline constexpr int kStatusId = 102;    // a static text "Ready"
inline constexpr int kDisabledId = 103;  // a disabled push button "Stop"

// A hidden top-level window holding a panel with the three controls, made on the calling thread,
// which must handle its messages. Its class is "CVNFRAME" and this process's id, so that tests
// running at the same time find their own.
class WindowTree {
public:
    WindowTree();
    ~WindowTree();
    WindowTree(const WindowTree&) = delete;
    WindowTree& operator=(const WindowTree&) = delete;

    std::string frame_class;
    platform::WindowHandle frame = 0;
    platform::WindowHandle panel = 0;
    platform::WindowHandle checkbox = 0;
    platform::WindowHandle status = 0;
    platform::WindowHandle disabled = 0;

    // The menu commands (WM_COMMAND from no control) the frame's procedure has handled, and the
    // control ids of the clicks the panel was told of.
    std::vector<int> frame_commands;
    std::vector<int> panel_clicks;
};

// Handles the messages waiting for the calling thread.
void PumpMessages();
// Asks the calling thread's message loop to end, and tells whether that request still waits
// (taking it out of the queue).
void PostQuit();
bool TakeQuit();

}  // namespace test_windows
