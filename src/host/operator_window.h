// The operator's window on the desktop: its controls, the events they raise and the message loop
// of the thread that made it. Only Windows has one; elsewhere the factory makes none and the
// console front end runs instead.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class OperatorControl { Port, Root, Active, Authentication, EnableLog };
enum class OperatorLog { Request, Session };

// Lines to add to a log list; with reset, what the list showed is dropped first. The list keeps
// its newest keep lines and makes the last one its current item.
struct LogListUpdate {
    bool reset = false;
    std::vector<std::string> lines;
};

// Every event arrives on the window's thread, from its message loop.
struct OperatorWindowEvents {
    // A click on a check box; the box changes only when the handler sets it.
    std::function<void(OperatorControl box, bool checked_after_click)> check_box_clicked;
    // A character typed into an edit field; false discards it.
    std::function<bool(OperatorControl field, char key)> key_typed;
    // The text of an edit field changed (typing, pasting), but not by SetText.
    std::function<void(OperatorControl field, std::string text)> text_changed;
    std::function<void(OperatorControl field)> field_left;
    std::function<void()> session_list_double_clicked;
    // The close box or Alt+F4.
    std::function<void()> close_requested;
    // The minimize box or the system menu's Minimize; the window itself stays as it is.
    std::function<void()> minimize_requested;
    // After Wake, from any thread.
    std::function<void()> woken;
    // Once, after StartTimer.
    std::function<void()> timer_elapsed;
};

class OperatorWindow {
public:
    virtual ~OperatorWindow() = default;

    virtual void SetCaption(std::string_view caption) = 0;
    // The status bar's one panel.
    virtual void SetStatusText(std::string_view text) = 0;
    // For the two edit fields.
    virtual void SetText(OperatorControl field, std::string_view text) = 0;
    // For the three check boxes.
    virtual void SetChecked(OperatorControl box, bool checked) = 0;
    virtual void SetEnabled(OperatorControl control, bool enabled) = 0;
    virtual void UpdateLog(OperatorLog log, const LogListUpdate& update, int keep) = 0;

    // Shows the window in its normal state, in front of the others.
    virtual void Show() = 0;
    virtual void Hide() = 0;

    // From any thread: raises `woken` on the window's thread. Never touches the window itself.
    virtual void Wake() = 0;
    // A one-shot timer on the window's thread; a running one is started again.
    virtual void StartTimer(int milliseconds) = 0;

    // Handles the thread's messages until Quit; returns Quit's code.
    virtual int RunMessageLoop() = 0;
    virtual void Quit(int code) = 0;
};

// The window, hidden, on the calling thread; none where there is no desktop (POSIX) or when it
// could not be made.
std::unique_ptr<OperatorWindow> MakeOperatorWindow(OperatorWindowEvents events);

}  // namespace host
