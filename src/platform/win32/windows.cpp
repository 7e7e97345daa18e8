// The windows of other programs, through user32. What is read or clicked by a message is sent
// with a time limit: a hung Corvane must not hang the page that looks at it, nor every page after
// it that waits for the inspection.
#include <windows.h>

#include <algorithm>

#include "platform/windows.h"

namespace platform {
namespace {

constexpr UINT kAnswerWithinMs = 2000;
constexpr std::size_t kDialogTextBound = 4096;

// The window's answer, or nothing when it gave none in time (or does not exist).
bool Ask(HWND window, UINT message, WPARAM w, LPARAM l, DWORD_PTR& answer) {
    answer = 0;
    return window != nullptr &&
           SendMessageTimeoutA(window, message, w, l, SMTO_ABORTIFHUNG, kAnswerWithinMs, &answer) != 0;
}

HWND Hwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

WindowHandle Handle(HWND window) {
    return reinterpret_cast<WindowHandle>(window);
}

BOOL CALLBACK VisitOne(HWND window, LPARAM visit) {
    (*reinterpret_cast<const WindowSystem::Visit*>(visit))(Handle(window));
    return TRUE;
}

LPARAM AsParameter(const WindowSystem::Visit& visit) {
    return reinterpret_cast<LPARAM>(&visit);
}

class User32Windows final : public WindowSystem {
public:
    WindowHandle FindTopLevel(std::string_view class_name) override {
        return Handle(FindWindowA(std::string(class_name).c_str(), nullptr));
    }
    void EnumTopLevel(const Visit& visit) override { EnumWindows(VisitOne, AsParameter(visit)); }
    void EnumDescendants(WindowHandle parent, const Visit& visit) override {
        EnumChildWindows(Hwnd(parent), VisitOne, AsParameter(visit));
    }
    std::string ClassName(WindowHandle window, std::size_t max_chars) override {
        std::string buffer(max_chars + 1, '\0');
        const int length = GetClassNameA(Hwnd(window), buffer.data(), static_cast<int>(buffer.size()));
        buffer.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        return buffer;
    }
    std::string Title(WindowHandle window, std::size_t max_chars) override {
        return Text(Hwnd(window), max_chars);
    }
    int ControlId(WindowHandle window) override {
        return static_cast<int>(GetWindowLongPtrA(Hwnd(window), GWLP_ID));
    }
    WindowHandle FirstChild(WindowHandle window) override {
        return Handle(GetWindow(Hwnd(window), GW_CHILD));
    }
    WindowHandle DialogItem(WindowHandle dialog, int control_id) override {
        return Handle(GetDlgItem(Hwnd(dialog), control_id));
    }
    std::string DialogItemText(WindowHandle dialog, int control_id) override {
        const HWND item = GetDlgItem(Hwnd(dialog), control_id);
        // Read at once, not after asking its length: Wine lets that question, asked of another
        // process, wait past the time limit. No status text comes near the bound.
        return Text(item, kDialogTextBound);
    }
    bool IsEnabled(WindowHandle window) override { return IsWindowEnabled(Hwnd(window)) != FALSE; }
    int ButtonCheckState(WindowHandle dialog, int control_id) override {
        DWORD_PTR state = 0;
        return Ask(GetDlgItem(Hwnd(dialog), control_id), BM_GETCHECK, 0, 0, state) ? static_cast<int>(state)
                                                                                   : 0;
    }
    void ClickButton(WindowHandle dialog, int control_id) override {
        DWORD_PTR ignored = 0;
        Ask(GetDlgItem(Hwnd(dialog), control_id), BM_CLICK, 0, 0, ignored);
    }
    void PostMenuCommand(WindowHandle window, int code) override {
        PostMessageA(Hwnd(window), WM_COMMAND, static_cast<WPARAM>(code), 0);
    }

private:
    // The window's text, read into a buffer of max_chars characters and the terminator.
    static std::string Text(HWND window, std::size_t max_chars) {
        std::string buffer(max_chars + 1, '\0');
        DWORD_PTR length = 0;
        if (!Ask(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), length))
            return {};
        // Some windows answer with more than they copied; the terminator tells.
        buffer.resize(std::min(static_cast<std::size_t>(length), buffer.find('\0')));
        return buffer;
    }
};

}  // namespace

std::unique_ptr<WindowSystem> MakeSystemWindows() {
    return std::make_unique<User32Windows>();
}

}  // namespace platform
