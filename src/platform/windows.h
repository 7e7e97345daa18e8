// The windows of other programs: finding, reading and clicking them. POSIX has no windows, so
// nothing is ever found there; tests use a fake window tree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

using WindowHandle = std::uintptr_t;  // 0: no window

class WindowSystem {
public:
    using Visit = std::function<void(WindowHandle)>;

    virtual ~WindowSystem() = default;
    // False where no program has windows (POSIX): nothing can ever be found.
    virtual bool HasWindows() const { return true; }
    // The first top-level window of the class, or 0.
    virtual WindowHandle FindTopLevel(std::string_view class_name) = 0;
    virtual void EnumTopLevel(const Visit& visit) = 0;
    // Every descendant of parent, not only its direct children, as EnumChildWindows gives them.
    virtual void EnumDescendants(WindowHandle parent, const Visit& visit) = 0;
    // The class name and the title, read into buffers of max_chars characters (and the terminator).
    virtual std::string ClassName(WindowHandle window, std::size_t max_chars) = 0;
    virtual std::string Title(WindowHandle window, std::size_t max_chars) = 0;
    virtual int ControlId(WindowHandle window) = 0;
    virtual WindowHandle FirstChild(WindowHandle window) = 0;
    virtual WindowHandle DialogItem(WindowHandle dialog, int control_id) = 0;
    // The control's text; empty when none could be read.
    virtual std::string DialogItemText(WindowHandle dialog, int control_id) = 0;
    virtual bool IsEnabled(WindowHandle window) = 0;
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual int ButtonCheckState(WindowHandle dialog, int control_id) = 0;
    // Clicks the button and returns once the window has handled the click.
    virtual void ClickButton(WindowHandle dialog, int control_id) = 0;
    // Posts a menu command (WM_COMMAND with the code and 0); a window that no longer exists ignores it.
    virtual void PostMenuCommand(WindowHandle window, int code) = 0;
};

std::unique_ptr<WindowSystem> MakeSystemWindows();

}  // namespace platform
