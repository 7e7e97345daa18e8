// The windows of other programs, through user32.
#include <windows.h>

#include <algorithm>

#include "platform/windows.h"

namespace platform {
namespace {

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
        std::string buffer(max_chars + 1, '\0');
        const LRESULT length =
            SendMessageA(Hwnd(window), WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
        // Some windows answer with more than they copied; the terminator tells.
        buffer.resize(length > 0 ? std::min(static_cast<std::size_t>(length), buffer.find('\0')) : 0);
        return buffer;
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
        if (item == nullptr) return {};
        std::string buffer(static_cast<std::size_t>(GetWindowTextLengthA(item)) + 1, '\0');
        const UINT length =
            GetDlgItemTextA(Hwnd(dialog), control_id, buffer.data(), static_cast<int>(buffer.size()));
        buffer.resize(length < buffer.size() ? length : 0);
        return buffer;
    }
    bool IsEnabled(WindowHandle window) override { return IsWindowEnabled(Hwnd(window)) != FALSE; }
    int ButtonCheckState(WindowHandle dialog, int control_id) override {
        return static_cast<int>(IsDlgButtonChecked(Hwnd(dialog), control_id));
    }
    void ClickButton(WindowHandle dialog, int control_id) override {
        SendDlgItemMessageA(Hwnd(dialog), control_id, BM_CLICK, 0, 0);
    }
    void PostMenuCommand(WindowHandle window, int code) override {
        PostMessageA(Hwnd(window), WM_COMMAND, static_cast<WPARAM>(code), 0);
    }
};

}  // namespace

std::unique_ptr<WindowSystem> MakeSystemWindows() {
    return std::make_unique<User32Windows>();
}

}  // namespace platform
