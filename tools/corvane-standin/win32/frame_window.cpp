// The frame, its menu, its frame children and the module dialogs, as real windows.
#include "frame_window.h"

#include <windows.h>

#include <string>
#include <vector>

#include "corvane_controls.h"

namespace standin {
namespace {

// Posted to the frame when the modules' states changed.
constexpr UINT kRefreshMessage = WM_APP + 1;
constexpr int kMdiClientId = 500;
constexpr int kDialogWidth = 200;
constexpr int kDialogHeight = 110;

struct Dialog {
    const ModuleDialog* module;
    HWND window;
    int status_text;  // its control id, 0 for none
};

}  // namespace

struct FrameWindow::Windows {
    Standin& standin;
    WindowLayout layout;
    HWND frame = nullptr;
    HWND mdi_client = nullptr;
    std::vector<Dialog> dialogs;

    // The dialogs show what the modules' states are now.
    void Refresh() const;
    void OnDialogCommand(HWND dialog, int control, int notification) const;
};

namespace {

FrameWindow::Windows* WindowsOf(HWND window) {
    const HWND frame = GetAncestor(window, GA_ROOT);
    return reinterpret_cast<FrameWindow::Windows*>(GetWindowLongPtrA(frame, GWLP_USERDATA));
}

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    FrameWindow::Windows* windows = WindowsOf(window);
    const HWND mdi_client = windows ? windows->mdi_client : nullptr;
    switch (message) {
        case WM_COMMAND:
            // A menu command: no control sends it, and its code fills the first parameter.
            if (windows && l == 0 && HIWORD(w) == 0) {
                Standin& standin = windows->standin;
                if (CarryMenuCommand(LOWORD(w), standin.modules(), standin.log()) == MenuOutcome::kExit)
                    DestroyWindow(window);
                return 0;
            }
            break;
        case kRefreshMessage:
            if (windows) windows->Refresh();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return mdi_client ? DefFrameProcA(window, mdi_client, message, w, l)
                      : DefWindowProcA(window, message, w, l);
}

LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Only a control of the dialog's own tells of a click; anyone may post the message.
    if (message == WM_COMMAND && l != 0 && GetDlgItem(window, LOWORD(w)) == reinterpret_cast<HWND>(l)) {
        if (const FrameWindow::Windows* windows = WindowsOf(window))
            windows->OnDialogCommand(window, LOWORD(w), HIWORD(w));
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

bool Register(const std::string& name, WNDPROC procedure, std::string& error) {
    WNDCLASSEXA description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = procedure;
    description.hInstance = GetModuleHandleA(nullptr);
    description.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    description.lpszClassName = name.c_str();
    if (RegisterClassExA(&description) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
    error = "cannot register the window class " + name + ", error " + std::to_string(GetLastError());
    return false;
}

HWND Child(const char* window_class, const std::string& text, DWORD style, HWND parent, int id, int x, int y,
           int width, int height) {
    return CreateWindowExA(0, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

HMENU MakeMenu() {
    const HMENU bar = CreateMenu();
    const HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kMenuOffline, "Go &offline");
    AppendMenuA(file, MF_STRING, kMenuOnline, "Go o&nline");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, kMenuExit, "E&xit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    return bar;
}

// The module's status dialog with its controls, in parent.
HWND MakeDialog(const ModuleDialog& module, int status_text, HWND parent, int id, int x, int y) {
    const HWND dialog =
        Child(std::string(module.dialog_class).c_str(), std::string(ModuleName(module.letter)), WS_BORDER,
              parent, id, x, y, kDialogWidth, kDialogHeight);
    if (dialog == nullptr) return nullptr;
    SetWindowLongPtrA(dialog, GWLP_USERDATA, module.letter);
    Child("STATIC", std::string(ModuleName(module.letter)), SS_LEFT, dialog, -1, 8, 4, 180, 18);
    if (status_text != 0) Child("STATIC", "", SS_LEFT, dialog, status_text, 8, 24, 180, 18);
    if (module.pause_box != 0)
        Child("BUTTON", "Pause", BS_AUTOCHECKBOX, dialog, module.pause_box, 8, 46, 90, 20);
    if (module.has_poll_button) Child("BUTTON", "Poll", BS_PUSHBUTTON, dialog, kPollButton, 104, 46, 80, 24);
    return dialog;
}

}  // namespace

void FrameWindow::Windows::Refresh() const {
    const std::vector<ModuleState> states = standin.modules().States();
    for (const Dialog& dialog : dialogs) {
        for (const ModuleState& state : states) {
            if (state.letter != dialog.module->letter) continue;
            if (dialog.status_text != 0)
                SetDlgItemTextA(dialog.window, dialog.status_text,
                                std::string(StatusText(state.status)).c_str());
            if (dialog.module->pause_box != 0)
                CheckDlgButton(dialog.window, dialog.module->pause_box,
                               state.status == kOffline ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

void FrameWindow::Windows::OnDialogCommand(HWND dialog, int control, int notification) const {
    if (notification != BN_CLICKED) return;
    const char letter = static_cast<char>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    for (const Dialog& known : dialogs) {
        if (known.window != dialog) continue;
        if (control == kPollButton && known.module->has_poll_button) {
            Poll(letter, standin.log());
        } else if (control == known.module->pause_box && control != 0) {
            // The box checked itself; the module follows, and the refresh that follows shows it.
            SetPaused(letter, IsDlgButtonChecked(dialog, control) == BST_CHECKED, standin.modules(),
                      standin.log());
        }
        return;
    }
}

std::unique_ptr<FrameWindow> FrameWindow::Create(Standin& standin, WindowLayout layout, bool visible,
                                                 std::string& error) {
    if (!Register(std::string(kFrameClass), FrameProcedure, error) ||
        !Register(std::string(kFrameChildClass), DefWindowProcA, error)) {
        return nullptr;
    }
    for (const ModuleDialog& module : ModuleDialogs()) {
        if (!Register(std::string(module.dialog_class), DialogProcedure, error)) return nullptr;
    }
    auto windows = std::make_unique<Windows>(Windows{standin, layout, nullptr, nullptr, {}});
    SetLastError(ERROR_SUCCESS);
    windows->frame = CreateWindowExA(0, std::string(kFrameClass).c_str(), std::string(kFrameTitle).c_str(),
                                     WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 660,
                                     480, nullptr, MakeMenu(), GetModuleHandleA(nullptr), nullptr);
    if (windows->frame == nullptr) {
        const DWORD code = GetLastError();
        error = code == ERROR_SUCCESS ? "cannot make the frame window (no display?)"
                                      : "cannot make the frame window, error " + std::to_string(code);
        return nullptr;
    }
    std::unique_ptr<FrameWindow> frame(new FrameWindow(std::move(windows)));
    Windows& made = *frame->windows_;

    HWND dialog_parent = made.frame;
    if (layout == WindowLayout::kFrameChildren) {
        CLIENTCREATESTRUCT client{};
        client.idFirstChild = 60000;  // none of Corvane's own frame children: those are made here
        made.mdi_client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                          WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 420, made.frame,
                                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMdiClientId)),
                                          GetModuleHandleA(nullptr), &client);
        dialog_parent = made.mdi_client;
    }
    // Only running modules show a window; which run does not change while Corvane runs.
    const std::vector<ModuleState> states = standin.modules().States();
    int slot = 0;
    for (const ModuleDialog& module : ModuleDialogs()) {
        bool runs = false;
        for (const ModuleState& state : states)
            runs = runs || (state.letter == module.letter && HasWindow(state.status));
        if (!runs) continue;
        const int x = 4 + (slot % 3) * (kDialogWidth + 8);
        const int y = 4 + (slot / 3) * (kDialogHeight + 8);
        ++slot;
        const int status_text = StatusTextControl(module, layout);
        HWND dialog = nullptr;
        if (layout == WindowLayout::kFrameChildren) {
            const HWND child =
                Child(std::string(kFrameChildClass).c_str(), std::string(ModuleName(module.letter)), 0,
                      dialog_parent, module.frame_child_id, x, y, kDialogWidth, kDialogHeight);
            if (child != nullptr) dialog = MakeDialog(module, status_text, child, 100, 0, 0);
        } else {
            dialog = MakeDialog(module, status_text, dialog_parent, 1000 + slot, x, y);
        }
        if (dialog == nullptr) {
            error = "cannot make the window of the " + std::string(ModuleName(module.letter)) + ", error " +
                    std::to_string(GetLastError());
            return nullptr;
        }
        made.dialogs.push_back({&module, dialog, status_text});
    }
    SetWindowLongPtrA(made.frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&made));
    const HWND frame_window = made.frame;
    standin.modules().OnChange([frame_window] { PostMessageA(frame_window, kRefreshMessage, 0, 0); });
    made.Refresh();
    if (visible) ShowWindow(made.frame, SW_SHOWNOACTIVATE);
    return frame;
}

FrameWindow::FrameWindow(std::unique_ptr<Windows> windows) : windows_(std::move(windows)) {}

FrameWindow::~FrameWindow() {
    windows_->standin.modules().OnChange({});
    if (IsWindow(windows_->frame)) {
        SetWindowLongPtrA(windows_->frame, GWLP_USERDATA, 0);
        DestroyWindow(windows_->frame);
    }
}

void RunMessageLoop() {
    MSG message{};
    // 0 for the quit message, -1 for a failure; both end the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace standin
