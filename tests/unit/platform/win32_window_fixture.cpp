// The one test file that includes <windows.h>: it makes the windows the window tests look at.
#include "win32_window_fixture.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace test_windows {
namespace {

constexpr const char* kPanelClass = "CVNPANEL";

HWND Hwnd(platform::WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

platform::WindowHandle Handle(HWND window) {
    return reinterpret_cast<platform::WindowHandle>(window);
}

WindowTree* TreeOf(HWND window) {
    HWND top = GetAncestor(window, GA_ROOT);
    return reinterpret_cast<WindowTree*>(GetWindowLongPtrA(top, GWLP_USERDATA));
}

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_COMMAND && l == 0) {
        if (WindowTree* tree = TreeOf(window)) tree->frame_commands.push_back(static_cast<int>(w));
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_COMMAND && HIWORD(w) == BN_CLICKED && l != 0) {
        if (WindowTree* tree = TreeOf(window)) tree->panel_clicks.push_back(LOWORD(w));
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

void RegisterOnce(const char* name, WNDPROC procedure) {
    WNDCLASSEXA description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = procedure;
    description.hInstance = GetModuleHandleA(nullptr);
    description.lpszClassName = name;
    if (!RegisterClassExA(&description) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw std::runtime_error("RegisterClassEx failed: " + std::to_string(GetLastError()));
    }
}

HWND Create(const char* window_class, const char* title, DWORD style, HWND parent, int id) {
    SetLastError(ERROR_SUCCESS);
    const HWND window = CreateWindowExA(0, window_class, title, style, 0, 0, 400, 300, parent,
                                        parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        const DWORD code = GetLastError();
        // Wine without a display driver fails without saying why.
        throw std::runtime_error(std::string("CreateWindowEx of ") + window_class + " failed: " +
                                 (code == ERROR_SUCCESS ? std::string("no display (run Wine under xvfb-run)")
                                                        : std::to_string(code)));
    }
    return window;
}

}  // namespace

WindowTree::WindowTree() {
    frame_class = "CVNFRAME" + std::to_string(GetCurrentProcessId());
    RegisterOnce(frame_class.c_str(), FrameProcedure);
    RegisterOnce(kPanelClass, PanelProcedure);
    const HWND top = Create(frame_class.c_str(), kFrameTitle, WS_OVERLAPPEDWINDOW, nullptr, 0);
    frame = Handle(top);
    SetWindowLongPtrA(top, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    const HWND inner = Create(kPanelClass, "", WS_CHILD | WS_VISIBLE, top, kPanelId);
    panel = Handle(inner);
    checkbox = Handle(Create("BUTTON", "Pause", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, inner, kCheckboxId));
    status = Handle(Create("STATIC", "Ready", WS_CHILD | WS_VISIBLE, inner, kStatusId));
    disabled = Handle(
        Create("BUTTON", "Stop", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, inner, kDisabledId));
}

WindowTree::~WindowTree() {
    SetWindowLongPtrA(Hwnd(frame), GWLP_USERDATA, 0);
    DestroyWindow(Hwnd(frame));
    PumpMessages();
}

void PumpMessages() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void PostQuit() {
    PostQuitMessage(7);
}

bool TakeQuit() {
    MSG message{};
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

}  // namespace test_windows
