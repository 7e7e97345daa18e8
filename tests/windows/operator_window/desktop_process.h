// The real corvane-http.exe as a desktop program in a process of its own: a copy of it in a
// program folder with its http.ini, a web root and a copy of the demo installation (a console
// option would choose the console front end); its windows found and read with Win32 calls from
// the test's process. Also the screenshots of the display (ImageMagick).
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace operator_window_test {

using namespace std::chrono_literals;

// Waits until the predicate holds; false when timeout passed first.
bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = 20s);

// The text of a window of another process (WM_GETTEXT, which the system carries across).
std::string TextOf(HWND window);
// The window's text as Windows holds it, in UTF-16: a caption may hold what no ANSI code page does.
std::wstring WideTextOf(HWND window);
std::string ClassOf(HWND window);
std::vector<std::string> ListLines(HWND list);

// The visible windows of Wine's notification area that show an icon, in every process.
int NotificationAreaIcons();
// A visible pop-up menu of the process, or null.
HWND OpenMenuOf(DWORD process_id);

// Writes a PNG of the whole display to the test's artifact folder; false when it could not.
bool Screenshot(const std::string& file_name);

class DesktopProcess {
public:
    // Writes the program folder; the server listens on port once activated.
    explicit DesktopProcess(int port);
    ~DesktopProcess();
    DesktopProcess(const DesktopProcess&) = delete;
    DesktopProcess& operator=(const DesktopProcess&) = delete;

    // Starts the program; true once its window exists and its start-up has set the caption.
    bool Start();
    // Ends the program through the tray menu's "&Exit"; its exit status, or -1 when it did not end.
    int Exit();
    bool Running() const;

    HWND window() const { return window_; }
    HWND tray_window() const { return tray_window_; }
    HWND Control(int id) const;  // a child of the window or of its panel
    DWORD process_id() const { return process_.dwProcessId; }
    std::string root() const;

    // The icon's mouse message as the shell sends it.
    void PostTrayMouse(UINT mouse_message) const;

private:
    HWND FindTopLevel(const char* window_class) const;

    int port_;
    testing_support::TempDir dir_;
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
    HWND tray_window_ = nullptr;
};

}  // namespace operator_window_test
