// The notification-area icon through Shell_NotifyIcon, with a hidden window of its own that
// receives the icon's mouse messages, the taskbar's restart, the timers and the menu's commands.
#include <windows.h>

#include <shellapi.h>
#include <shlwapi.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/tray_icon.h"
#include "platform/win32/tray_window_ids.h"

namespace platform {
namespace {

using namespace platform::win32;

// The notification record as shells since version 5 read it, balloon fields included.
constexpr DWORD kRecordSize = offsetof(NOTIFYICONDATAA, guidItem);

template <std::size_t N>
void CopyCut(char (&target)[N], std::string_view text) {
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

UINT_PTR TimerId(TrayTimer timer) {
    return timer == TrayTimer::Click ? 1 : 2;
}

// Balloons need the common controls of version 5.80 or later.
bool CommonControlsHaveBalloons() {
    const HMODULE library = LoadLibraryA("comctl32.dll");
    if (library == nullptr) return false;
    bool capable = false;
    const auto get_version = reinterpret_cast<DLLGETVERSIONPROC>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllGetVersion")));
    DLLVERSIONINFO version{};
    version.cbSize = sizeof version;
    if (get_version != nullptr && SUCCEEDED(get_version(&version))) {
        capable = version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion >= 80);
    }
    FreeLibrary(library);
    return capable;
}

HICON ApplicationIcon() {
    const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kApplicationIconId));
    return icon != nullptr ? icon : LoadIconA(nullptr, IDI_APPLICATION);
}

class Win32TrayIcon final : public TrayIcon {
public:
    explicit Win32TrayIcon(TrayIconEvents events)
        : events_(std::move(events)),
          callback_message_(RegisterWindowMessageA(kTrayCallbackMessage)),
          taskbar_created_message_(RegisterWindowMessageA("TaskbarCreated")),
          balloon_capable_(CommonControlsHaveBalloons()),
          icon_(ApplicationIcon()) {}
    ~Win32TrayIcon() override {
        if (window_ != nullptr) {
            SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
    }
    Win32TrayIcon(const Win32TrayIcon&) = delete;
    Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

    bool Create() {
        WNDCLASSEXA description{};
        description.cbSize = sizeof description;
        description.lpfnWndProc = WindowProcedure;
        description.hInstance = GetModuleHandleA(nullptr);
        description.lpszClassName = kTrayWindowClass;
        if (!RegisterClassExA(&description) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
        // A top-level window that is never shown: a message-only one would miss the taskbar's
        // broadcast of its restart.
        window_ = CreateWindowExA(WS_EX_TOOLWINDOW, kTrayWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
        if (window_ == nullptr) return false;
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }

    bool Add(std::string_view tip) override {
        NOTIFYICONDATAA record = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
        record.uCallbackMessage = callback_message_;
        record.hIcon = icon_;
        CopyCut(record.szTip, tip);
        return Shell_NotifyIconA(NIM_ADD, &record) != FALSE;
    }
    bool ModifyTip(std::string_view tip) override {
        NOTIFYICONDATAA record = Record(NIF_TIP);
        CopyCut(record.szTip, tip);
        return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
    }
    bool ShowBalloon(std::string_view text, std::string_view title, int timeout_ms) override {
        NOTIFYICONDATAA record = Record(NIF_INFO);
        CopyCut(record.szInfo, text);
        CopyCut(record.szInfoTitle, title);
        record.uTimeout = static_cast<UINT>(timeout_ms);
        record.dwInfoFlags = NIIF_INFO;
        return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
    }
    bool Delete() override {
        NOTIFYICONDATAA record = Record(0);
        return Shell_NotifyIconA(NIM_DELETE, &record) != FALSE;
    }

    void StartTimer(TrayTimer timer, int milliseconds) override {
        SetTimer(window_, TimerId(timer), static_cast<UINT>(milliseconds > 0 ? milliseconds : 1), nullptr);
    }
    void StopTimer(TrayTimer timer) override { KillTimer(window_, TimerId(timer)); }
    int DoubleClickTimeMs() const override { return static_cast<int>(GetDoubleClickTime()); }
    bool BalloonCapable() const override { return balloon_capable_; }

    void OpenMenu(const std::vector<TrayMenuItem>& items) override {
        const HMENU menu = CreatePopupMenu();
        if (menu == nullptr) return;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto command = static_cast<UINT_PTR>(kFirstTrayCommand) + i;
            AppendMenuA(menu, MF_STRING | (items[i].enabled ? MF_ENABLED : MF_GRAYED), command,
                        items[i].caption.c_str());
            if (items[i].is_default) SetMenuDefaultItem(menu, static_cast<UINT>(command), FALSE);
        }
        POINT cursor{};
        GetCursorPos(&cursor);
        // Without the foreground the menu would not close when the operator clicks elsewhere, and
        // without a message after it, it would not close at the second right click.
        SetForegroundWindow(window_);
        TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window_, nullptr);
        PostMessageA(window_, WM_USER, 0, 0);
        DestroyMenu(menu);
    }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<Win32TrayIcon*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self != nullptr && self->Handle(message, w, l)) return 0;
        return DefWindowProcA(window, message, w, l);
    }

    // True when the message was the icon's.
    bool Handle(UINT message, WPARAM w, LPARAM l) {
        if (message == callback_message_) {
            if (!events_.mouse) return true;
            switch (LOWORD(l)) {
                case WM_LBUTTONDOWN:
                    events_.mouse(TrayMouse::LeftDown);
                    break;
                case WM_LBUTTONDBLCLK:
                    events_.mouse(TrayMouse::LeftDoubleClick);
                    break;
                case WM_RBUTTONDOWN:
                    events_.mouse(TrayMouse::RightDown);
                    break;
                default:
                    break;
            }
            return true;
        }
        if (message == taskbar_created_message_) {
            if (events_.taskbar_created) events_.taskbar_created();
            return true;
        }
        switch (message) {
            case WM_TIMER:
                if (events_.timer_elapsed && (w == 1 || w == 2))
                    events_.timer_elapsed(w == 1 ? TrayTimer::Click : TrayTimer::Balloon);
                return true;
            case WM_COMMAND:
                if (HIWORD(w) == 0 && LOWORD(w) >= kFirstTrayCommand && events_.menu_item_chosen)
                    events_.menu_item_chosen(LOWORD(w) - kFirstTrayCommand);
                return true;
            default:
                return false;
        }
    }

    NOTIFYICONDATAA Record(UINT flags) const {
        NOTIFYICONDATAA record{};
        record.cbSize = kRecordSize;
        record.hWnd = window_;
        record.uID = kTrayIconId;
        record.uFlags = flags;
        return record;
    }

    TrayIconEvents events_;
    const UINT callback_message_;
    const UINT taskbar_created_message_;
    const bool balloon_capable_;
    const HICON icon_;
    HWND window_ = nullptr;
};

}  // namespace

std::unique_ptr<TrayIcon> MakeTrayIcon(TrayIconEvents events) {
    auto icon = std::make_unique<Win32TrayIcon>(std::move(events));
    if (!icon->Create()) return nullptr;
    return icon;
}

}  // namespace platform
