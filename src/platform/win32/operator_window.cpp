// The operator window through user32: its controls, their notifications as events, the log lists
// and the thread's message loop.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/operator_window.h"
#include "platform/win32/operator_window_ids.h"

namespace platform {
namespace {

using namespace platform::win32;

constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT_PTR kTimerId = 1;
constexpr int kClientWidth = 398;
constexpr int kClientHeight = 277;
constexpr int kSessionListWidth = 196;
constexpr int kSplitterWidth = 4;
constexpr int kListTop = 90;
constexpr int kMinListWidth = 30;
constexpr const char* kPanelClass = "TfmHTTPServerMainPanel";
constexpr const char* kSplitterClass = "TfmHTTPServerMainSplitter";
constexpr const char* kStatusText = " Corvane Tools HTTP Server ";
constexpr const char* kDesignCaption = "Corvane Tools HTTP Server";

HMENU ChildId(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

std::string TextOf(HWND window) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool RegisterClassOnce(const char* name, WNDPROC procedure, HICON icon, HCURSOR cursor, HBRUSH background) {
    WNDCLASSEXA description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = procedure;
    description.hInstance = GetModuleHandleA(nullptr);
    description.hIcon = icon;
    description.hCursor = cursor;
    description.hbrBackground = background;
    description.lpszClassName = name;
    return RegisterClassExA(&description) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HICON ApplicationIcon() {
    // Test programs have no icon of their own.
    const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kApplicationIconId));
    return icon != nullptr ? icon : LoadIconA(nullptr, IDI_APPLICATION);
}

class Win32OperatorWindow final : public OperatorWindow {
public:
    explicit Win32OperatorWindow(OperatorWindowEvents events) : events_(std::move(events)) {}
    ~Win32OperatorWindow() override {
        if (window_ != nullptr) {
            SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
        if (bold_font_ != nullptr) DeleteObject(bold_font_);
    }
    Win32OperatorWindow(const Win32OperatorWindow&) = delete;
    Win32OperatorWindow& operator=(const Win32OperatorWindow&) = delete;

    bool Create();

    void SetCaption(std::string_view caption) override { SetTextOf(window_, caption); }
    void SetStatusText(std::string_view text) override {
        SendMessageA(status_bar_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(std::string(text).c_str()));
    }
    void SetText(OperatorControl field, std::string_view text) override {
        const HWND edit = Control(field);
        if (!SetTextOf(edit, text)) return;
        // Typing goes on at the end of what the rules left.
        const auto end = static_cast<WPARAM>(text.size());
        SendMessageA(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
    }
    void SetChecked(OperatorControl box, bool checked) override {
        const WPARAM state = checked ? BST_CHECKED : BST_UNCHECKED;
        const HWND button = Control(box);
        if (static_cast<WPARAM>(SendMessageA(button, BM_GETCHECK, 0, 0)) != state)
            SendMessageA(button, BM_SETCHECK, state, 0);
    }
    void SetEnabled(OperatorControl control, bool enabled) override {
        const HWND child = Control(control);
        if ((IsWindowEnabled(child) != FALSE) != enabled) EnableWindow(child, enabled ? TRUE : FALSE);
    }
    void UpdateLog(OperatorLog log, const LogListUpdate& update, int keep) override;

    void Show() override {
        ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOWNORMAL);
        SetForegroundWindow(window_);
        BringWindowToTop(window_);
    }
    void Hide() override { ShowWindow(window_, SW_HIDE); }

    void Wake() override { PostMessageA(window_, kWakeMessage, 0, 0); }
    void StartTimer(int milliseconds) override {
        SetTimer(window_, kTimerId, static_cast<UINT>(milliseconds > 0 ? milliseconds : 1), nullptr);
    }

    int RunMessageLoop() override {
        MSG message{};
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            // Tab and the controls' mnemonics, as in a dialog.
            if (IsDialogMessageA(window_, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return static_cast<int>(message.wParam);
    }
    void Quit(int code) override { PostQuitMessage(code); }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK SplitterProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK EditProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static Win32OperatorWindow* Of(HWND window) {
        return reinterpret_cast<Win32OperatorWindow*>(
            GetWindowLongPtrA(GetAncestor(window, GA_ROOT), GWLP_USERDATA));
    }

    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void Command(int id, int code);
    HWND MakeChild(HWND parent, const char* window_class, const char* text, DWORD style, int id,
                   DWORD extended_style = 0);
    void Layout();
    void DragSplitter(int panel_x);
    HWND Control(OperatorControl control) const { return controls_[static_cast<std::size_t>(control)]; }
    // Sets a window's text unless it is already that; tells whether it changed.
    bool SetTextOf(HWND window, std::string_view text);

    OperatorWindowEvents events_;
    HWND window_ = nullptr;
    HWND panel_ = nullptr;
    HWND splitter_ = nullptr;
    HWND status_bar_ = nullptr;
    std::array<HWND, 5> controls_{};  // by OperatorControl
    std::array<HWND, 2> logs_{};      // by OperatorLog
    HWND label_port_ = nullptr;
    HWND label_root_ = nullptr;
    HFONT bold_font_ = nullptr;
    int session_list_width_ = kSessionListWidth;
    bool setting_text_ = false;  // the change comes from SetText, not from the operator
};

bool Win32OperatorWindow::Create() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    if (!RegisterClassOnce(kOperatorWindowClass, WindowProcedure, ApplicationIcon(),
                           LoadCursorA(nullptr, IDC_ARROW), face) ||
        !RegisterClassOnce(kPanelClass, PanelProcedure, nullptr, LoadCursorA(nullptr, IDC_ARROW), face) ||
        !RegisterClassOnce(kSplitterClass, SplitterProcedure, nullptr, LoadCursorA(nullptr, IDC_SIZEWE),
                           face)) {
        return false;
    }

    constexpr DWORD kStyle =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_APPWINDOW);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT desktop{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &desktop, 0);
    const int x = desktop.left + (desktop.right - desktop.left - width) / 2;
    const int y = desktop.top + (desktop.bottom - desktop.top - height) / 2;
    window_ = CreateWindowExA(WS_EX_APPWINDOW, kOperatorWindowClass, kDesignCaption, kStyle, x, y, width,
                              height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr) return false;
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    const auto font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA bold{};
    GetObjectA(font, sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    bold_font_ = CreateFontIndirectA(&bold);

    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kBox = kChild | WS_TABSTOP | BS_CHECKBOX;
    label_port_ = MakeChild(window_, "STATIC", "Port:", kChild, kLabelPortId);
    controls_[0] =
        MakeChild(window_, "EDIT", "", kChild | WS_TABSTOP | ES_AUTOHSCROLL, kPortId, WS_EX_CLIENTEDGE);
    controls_[2] = MakeChild(window_, "BUTTON", "&Activate", kBox, kActiveId);
    controls_[3] = MakeChild(window_, "BUTTON", "Require authentication", kBox, kAuthenticationId);
    controls_[4] = MakeChild(window_, "BUTTON", "Enable log display", kBox, kEnableLogId);
    label_root_ = MakeChild(window_, "STATIC", "Root:", kChild, kLabelRootId);
    controls_[1] =
        MakeChild(window_, "EDIT", "", kChild | WS_TABSTOP | ES_AUTOHSCROLL, kRootId, WS_EX_CLIENTEDGE);
    panel_ = MakeChild(window_, kPanelClass, "", kChild | WS_CLIPCHILDREN, kPanelId, WS_EX_CONTROLPARENT);
    constexpr DWORD kList =
        kChild | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT;
    logs_[0] = MakeChild(panel_, "LISTBOX", "", kList, kRequestLogId, WS_EX_CLIENTEDGE);
    splitter_ = MakeChild(panel_, kSplitterClass, "", kChild, kSplitterId);
    logs_[1] = MakeChild(panel_, "LISTBOX", "", kList, kSessionListId, WS_EX_CLIENTEDGE);
    status_bar_ = MakeChild(window_, STATUSCLASSNAMEA, "", kChild | SBARS_SIZEGRIP, kStatusBarId);
    for (HWND child : {label_port_, label_root_, controls_[0], controls_[1], controls_[3], controls_[4],
                       logs_[0], logs_[1], status_bar_}) {
        if (child == nullptr) return false;
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (controls_[2] == nullptr || splitter_ == nullptr) return false;
    SendMessageA(controls_[2], WM_SETFONT, reinterpret_cast<WPARAM>(bold_font_ ? bold_font_ : font), FALSE);

    // One panel; as the last one it reaches the right edge, whatever its width of 50.
    int edges[] = {-1};
    SendMessageA(status_bar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(edges));
    SendMessageA(status_bar_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(kStatusText));

    // Keys typed into the edit fields pass the window's rules first.
    for (HWND field : {controls_[0], controls_[1]})
        SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProcedure));
    Layout();
    return true;
}

HWND Win32OperatorWindow::MakeChild(HWND parent, const char* window_class, const char* text, DWORD style,
                                    int id, DWORD extended_style) {
    return CreateWindowExA(extended_style, window_class, text, style, 0, 0, 10, 10, parent, ChildId(id),
                           GetModuleHandleA(nullptr), nullptr);
}

void Win32OperatorWindow::Layout() {
    RECT client{};
    GetClientRect(window_, &client);
    const int width = client.right;
    SendMessageA(status_bar_, WM_SIZE, 0, 0);
    RECT status{};
    GetWindowRect(status_bar_, &status);
    const int status_height = status.bottom - status.top;

    MoveWindow(label_port_, 8, 12, 30, 16, TRUE);
    MoveWindow(Control(OperatorControl::Port), 44, 8, 56, 22, TRUE);
    MoveWindow(Control(OperatorControl::Active), 116, 10, 100, 18, TRUE);
    MoveWindow(Control(OperatorControl::Authentication), 8, 36, 150, 18, TRUE);
    MoveWindow(Control(OperatorControl::EnableLog), 170, 36, 150, 18, TRUE);
    MoveWindow(label_root_, 8, 64, 30, 16, TRUE);
    MoveWindow(Control(OperatorControl::Root), 44, 60, width > 52 ? width - 52 : 0, 22, TRUE);

    const int panel_height = client.bottom - kListTop - status_height;
    MoveWindow(panel_, 0, kListTop, width, panel_height > 0 ? panel_height : 0, TRUE);
    const int session = session_list_width_ < width - kSplitterWidth - kMinListWidth
                            ? session_list_width_
                            : std::max(0, width - kSplitterWidth - kMinListWidth);
    const int request = width - session - kSplitterWidth;
    MoveWindow(logs_[0], 0, 0, request, panel_height, TRUE);
    MoveWindow(splitter_, request, 0, kSplitterWidth, panel_height, TRUE);
    MoveWindow(logs_[1], request + kSplitterWidth, 0, session, panel_height, TRUE);
}

void Win32OperatorWindow::DragSplitter(int panel_x) {
    RECT panel{};
    GetClientRect(panel_, &panel);
    const int wanted = panel.right - panel_x - kSplitterWidth / 2;
    const int widest = panel.right - kSplitterWidth - kMinListWidth;
    session_list_width_ = std::max(kMinListWidth, std::min(wanted, widest));
    Layout();
}

bool Win32OperatorWindow::SetTextOf(HWND window, std::string_view text) {
    if (TextOf(window) == text) return false;
    setting_text_ = true;
    SetWindowTextA(window, std::string(text).c_str());
    setting_text_ = false;
    return true;
}

void Win32OperatorWindow::UpdateLog(OperatorLog log, const LogListUpdate& update, int keep) {
    const HWND list = logs_[static_cast<std::size_t>(log)];
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    if (update.reset) SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : update.lines)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (; count > keep; --count)
        SendMessageA(list, LB_DELETESTRING, 0, 0);
    // The newest line is the current item, scrolled into view.
    if (count > 0) SendMessageA(list, LB_SETCARETINDEX, static_cast<WPARAM>(count - 1), FALSE);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

LRESULT CALLBACK Win32OperatorWindow::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    Win32OperatorWindow* self = Of(window);
    return self != nullptr ? self->Handle(message, w, l) : DefWindowProcA(window, message, w, l);
}

LRESULT Win32OperatorWindow::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(w), HIWORD(w));
            return 0;
        case WM_CLOSE:
            // Closing is the operator's request; the handler decides (it hides the window).
            if (events_.close_requested) events_.close_requested();
            return 0;
        case WM_SYSCOMMAND:
            if ((w & 0xFFF0) == SC_MINIMIZE) {
                if (events_.minimize_requested) events_.minimize_requested();
                return 0;
            }
            break;
        case WM_SIZE:
            if (w == SIZE_MINIMIZED) {
                // Minimized by another way than the box (ShowWindow): the same as the box.
                if (events_.minimize_requested) events_.minimize_requested();
            } else {
                Layout();
            }
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(l);
            limits->ptMinTrackSize = {240, 200};
            return 0;
        }
        case kWakeMessage:
            if (events_.woken) events_.woken();
            return 0;
        case WM_TIMER:
            if (w == kTimerId) {
                KillTimer(window_, kTimerId);
                if (events_.timer_elapsed) events_.timer_elapsed();
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcA(window_, message, w, l);
}

void Win32OperatorWindow::Command(int id, int code) {
    const auto box = [&](OperatorControl control) {
        if (code != BN_CLICKED || !events_.check_box_clicked) return;
        const bool checked = SendMessageA(Control(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
        events_.check_box_clicked(control, !checked);
    };
    const auto edit = [&](OperatorControl control) {
        if (code == EN_CHANGE && !setting_text_ && events_.text_changed) {
            events_.text_changed(control, TextOf(Control(control)));
        } else if (code == EN_KILLFOCUS && events_.field_left) {
            events_.field_left(control);
        }
    };
    switch (id) {
        case kActiveId:
            box(OperatorControl::Active);
            break;
        case kAuthenticationId:
            box(OperatorControl::Authentication);
            break;
        case kEnableLogId:
            box(OperatorControl::EnableLog);
            break;
        case kPortId:
            edit(OperatorControl::Port);
            break;
        case kRootId:
            edit(OperatorControl::Root);
            break;
        case kSessionListId:
            if (code == LBN_DBLCLK && events_.session_list_double_clicked)
                events_.session_list_double_clicked();
            break;
        default:
            break;
    }
}

LRESULT CALLBACK Win32OperatorWindow::PanelProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // The lists' notifications belong to the window.
    if (message == WM_COMMAND) return SendMessageA(GetParent(window), message, w, l);
    return DefWindowProcA(window, message, w, l);
}

LRESULT CALLBACK Win32OperatorWindow::SplitterProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_LBUTTONDOWN:
            SetCapture(window);
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == window) {
                if (Win32OperatorWindow* self = Of(window)) {
                    POINT point{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
                    MapWindowPoints(window, GetParent(window), &point, 1);
                    self->DragSplitter(point.x);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == window) ReleaseCapture();
            return 0;
        default:
            return DefWindowProcA(window, message, w, l);
    }
}

LRESULT CALLBACK Win32OperatorWindow::EditProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // The class's own procedure is the edit control's, which does the rest.
    const auto edit_procedure = reinterpret_cast<WNDPROC>(GetClassLongPtrA(window, GCLP_WNDPROC));
    Win32OperatorWindow* self = Of(window);
    if (message == WM_CHAR && self != nullptr && self->events_.key_typed) {
        const bool is_port = window == self->Control(OperatorControl::Port);
        const OperatorControl field = is_port ? OperatorControl::Port : OperatorControl::Root;
        if (!self->events_.key_typed(field, static_cast<char>(static_cast<unsigned char>(w)))) return 0;
    }
    return CallWindowProcA(edit_procedure, window, message, w, l);
}

}  // namespace

std::unique_ptr<OperatorWindow> MakeOperatorWindow(OperatorWindowEvents events) {
    auto window = std::make_unique<Win32OperatorWindow>(std::move(events));
    if (!window->Create()) return nullptr;
    return window;
}

}  // namespace platform
