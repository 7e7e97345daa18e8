// Corvane's frame window with its menu and the status dialogs of its running modules, in one of
// the two layouts, made on the calling thread, which must run their messages (RunMessageLoop).
// The dialogs show the modules' states as they change, whichever thread changes them.
#pragma once

#include <memory>
#include <string>

#include "standin.h"
#include "window_layout.h"

namespace standin {

class FrameWindow {
public:
    // Nothing, with the reason, when the windows cannot be made (Wine without a display).
    static std::unique_ptr<FrameWindow> Create(Standin& standin, WindowLayout layout, bool visible,
                                               std::string& error);
    ~FrameWindow();
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    struct Windows;

private:
    explicit FrameWindow(std::unique_ptr<Windows> windows);
    std::unique_ptr<Windows> windows_;
};

// Runs the calling thread's messages until the quit message: the frame's end (menu command 111,
// closing it) posts it, and so may any thread.
void RunMessageLoop();

}  // namespace standin
