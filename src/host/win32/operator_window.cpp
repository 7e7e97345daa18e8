// The operator window through user32: its controls, their notifications as events, the log lists
// and the thread's message loop.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>

#include "host/operator_window.h"
#include "host/win32/operator_window_ids.h"
#include "platform/win32/tray_window_ids.h"

namespace host {
namespace {

using namespace host::win32;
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
constexpr const char* kStatusText = " Corvane web tools ";
constexpr const char* kDesignCaption = "Corvane web tools";

// The pixels per inch that the window's sizes are given for; the manifest makes the program look
// after every monitor's own (Windows 10 1607 and later tell it; before, the system's is all there is).
constexpr int kDesignDpi = 96;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED

template <typename Function>
Function User32Function(const char* name) {
    const FARPROC address = GetProcAddress(GetModuleHandleA("user32.dll"), name);
    // Through void (*)(), which -Wcast-function-type accepts as any function's type.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

int SystemDpi() {
    if (const auto for_system = User32Function<UINT(WINAPI*)()>("GetDpiForSystem"))
        return static_cast<int>(for_system());
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

int WindowDpi(HWND window) {
    if (const auto for_window = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow")) {
        const UINT dpi = for_window(window);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return SystemDpi();
}

HMENU ChildId(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

std::string TextOf(HWND window) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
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
        DeleteFonts();
    }
    Win32OperatorWindow(const Win32OperatorWindow&) = delete;
    Win32OperatorWindow& operator=(const Win32OperatorWindow&) = delete;

    bool Create();

    // The caption is UTF-8 and may hold what no ANSI code page does (its dash); the window's own
    // procedure is an ANSI one, so the text goes straight to the Unicode default handling.
    void SetCaption(std::string_view caption) override {
        const std::wstring wide = Wide(caption);
        std::wstring now(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
        now.resize(
            static_cast<std::size_t>(GetWindowTextW(window_, now.data(), static_cast<int>(now.size()))));
        if (now != wide) DefWindowProcW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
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
    int Scaled(int design_pixels) const { return MulDiv(design_pixels, dpi_, kDesignDpi); }
    // The dialog font and its bold form at the window's DPI, given to every control.
    void MakeFonts();
    void DeleteFonts();

    OperatorWindowEvents events_;
    HWND window_ = nullptr;
    HWND panel_ = nullptr;
    HWND splitter_ = nullptr;
    HWND status_bar_ = nullptr;
    std::array<HWND, 5> controls_{};  // by OperatorControl
    std::array<HWND, 2> logs_{};      // by OperatorLog
    HWND label_port_ = nullptr;
    HWND label_root_ = nullptr;
    HFONT font_ = nullptr;
    HFONT bold_font_ = nullptr;
    int dpi_ = kDesignDpi;
    int session_list_width_ = kSessionListWidth;  // at kDesignDpi
    bool setting_text_ = false;                   // the change comes from SetText, not from the operator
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
    // The window appears on the primary monitor, whose DPI is the system's.
    dpi_ = SystemDpi();
    RECT frame{0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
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
    dpi_ = WindowDpi(window_);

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
    for (HWND child : {label_port_, label_root_, controls_[0], controls_[1], controls_[2], controls_[3],
                       controls_[4], logs_[0], logs_[1], status_bar_, splitter_}) {
        if (child == nullptr) return false;
    }
    MakeFonts();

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

void Win32OperatorWindow::MakeFonts() {
    DeleteFonts();
    LOGFONTA face{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    // The stock font is made for the system's DPI.
    face.lfHeight = MulDiv(face.lfHeight, dpi_, SystemDpi());
    font_ = CreateFontIndirectA(&face);
    face.lfWeight = FW_BOLD;
    bold_font_ = CreateFontIndirectA(&face);
    const auto font = font_ != nullptr ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (HWND child : {label_port_, label_root_, controls_[0], controls_[1], controls_[3], controls_[4],
                       logs_[0], logs_[1], status_bar_}) {
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    SendMessageA(controls_[2], WM_SETFONT, reinterpret_cast<WPARAM>(bold_font_ ? bold_font_ : font), TRUE);
}

void Win32OperatorWindow::DeleteFonts() {
    if (font_ != nullptr) DeleteObject(font_);
    if (bold_font_ != nullptr) DeleteObject(bold_font_);
    font_ = nullptr;
    bold_font_ = nullptr;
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

    const auto place = [this](HWND child, int x, int y, int w, int h) {
        MoveWindow(child, Scaled(x), Scaled(y), Scaled(w), Scaled(h), TRUE);
    };
    place(label_port_, 8, 12, 30, 16);
    place(Control(OperatorControl::Port), 44, 8, 56, 22);
    place(Control(OperatorControl::Active), 116, 10, 100, 18);
    place(Control(OperatorControl::Authentication), 8, 36, 150, 18);
    place(Control(OperatorControl::EnableLog), 170, 36, 150, 18);
    place(label_root_, 8, 64, 30, 16);
    const int root_left = Scaled(44);
    const int root_width = width - root_left - Scaled(8);
    MoveWindow(Control(OperatorControl::Root), root_left, Scaled(60), root_width > 0 ? root_width : 0,
               Scaled(22), TRUE);

    const int list_top = Scaled(kListTop);
    const int splitter = Scaled(kSplitterWidth);
    const int narrowest = Scaled(kMinListWidth);
    const int panel_height = client.bottom - list_top - status_height;
    MoveWindow(panel_, 0, list_top, width, panel_height > 0 ? panel_height : 0, TRUE);
    const int wanted = Scaled(session_list_width_);
    const int session =
        wanted < width - splitter - narrowest ? wanted : std::max(0, width - splitter - narrowest);
    const int request = width - session - splitter;
    MoveWindow(logs_[0], 0, 0, request, panel_height, TRUE);
    MoveWindow(splitter_, request, 0, splitter, panel_height, TRUE);
    MoveWindow(logs_[1], request + splitter, 0, session, panel_height, TRUE);
}

void Win32OperatorWindow::DragSplitter(int panel_x) {
    RECT panel{};
    GetClientRect(panel_, &panel);
    const int wanted = panel.right - panel_x - Scaled(kSplitterWidth) / 2;
    const int widest = panel.right - Scaled(kSplitterWidth) - Scaled(kMinListWidth);
    const int pixels = std::max(Scaled(kMinListWidth), std::min(wanted, widest));
    session_list_width_ = MulDiv(pixels, kDesignDpi, dpi_);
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
            limits->ptMinTrackSize = {Scaled(240), Scaled(200)};
            return 0;
        }
        case kDpiChanged: {
            // Moved to a monitor of another DPI: the sizes that Windows suggests, everything scaled.
            dpi_ = HIWORD(w);
            MakeFonts();
            const auto* suggested = reinterpret_cast<const RECT*>(l);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            Layout();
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

}  // namespace host
