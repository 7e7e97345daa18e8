// corvane-http.exe as the operator meets it: hidden behind its tray icon, its window read and
// clicked from outside with Win32 calls, serving over loopback while it fills its request log.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "desktop_process.h"
#include "host/win32/operator_window_ids.h"
#include "platform/win32/tray_window_ids.h"
#include "support/http_client.h"

namespace {

using namespace operator_window_test;
using namespace host::win32;
using namespace platform::win32;

class DesktopProgram : public ::testing::Test {
protected:
    void SetUp() override {
        icons_before_ = NotificationAreaIcons();
        ASSERT_TRUE(program_.Start()) << "the operator window did not appear";
    }

    bool Visible() const { return IsWindowVisible(program_.window()) != FALSE; }
    void ShowThroughTheTray() {
        program_.PostTrayMouse(WM_LBUTTONDOWN);
        program_.PostTrayMouse(WM_LBUTTONDBLCLK);
        ASSERT_TRUE(WaitUntil([this] { return Visible(); }));
    }
    // Without authentication, so that the pages need no password.
    void Activate() {
        SendMessageA(program_.Control(kAuthenticationId), BM_CLICK, 0, 0);
        ASSERT_EQ(SendMessageA(program_.Control(kAuthenticationId), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        SendMessageA(program_.Control(kActiveId), BM_CLICK, 0, 0);
        ASSERT_TRUE(WaitUntil([this] {
            return WideTextOf(program_.window()) == L"Corvane web tools \u2014 active (application mode)";
        }));
    }

    int port_ = testing_support::FreeLoopbackPort();
    DesktopProcess program_{port_};
    int icons_before_ = 0;
};

TEST_F(DesktopProgram, StartsHiddenBehindItsTrayIconWithEveryControlInPlace) {
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(WaitUntil([this] { return NotificationAreaIcons() == icons_before_ + 1; }));
    EXPECT_EQ(WideTextOf(program_.window()), L"Corvane web tools \u2014 inactive (application mode)");

    const auto style = static_cast<DWORD>(GetWindowLongPtrA(program_.window(), GWL_STYLE));
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    RECT client{};
    GetClientRect(program_.window(), &client);
    EXPECT_EQ(client.right, 398);
    EXPECT_EQ(client.bottom, 277);
    RECT frame{}, desktop{};
    GetWindowRect(program_.window(), &frame);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &desktop, 0);
    EXPECT_NEAR((frame.left + frame.right) / 2, (desktop.left + desktop.right) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (desktop.top + desktop.bottom) / 2, 1);

    struct Expected {
        int id;
        const char* window_class;
        std::string text;
        int check;  // -1: not a check box
    };
    const std::vector<Expected> controls = {
        {kLabelPortId, "Static", "Port:", -1},
        {kPortId, "Edit", std::to_string(port_), -1},
        {kActiveId, "Button", "&Activate", BST_UNCHECKED},
        {kAuthenticationId, "Button", "Require authentication", BST_CHECKED},
        {kEnableLogId, "Button", "Enable log display", BST_CHECKED},
        {kLabelRootId, "Static", "Root:", -1},
        {kRootId, "Edit", program_.root(), -1},
        {kRequestLogId, "ListBox", "", -1},
        {kSessionListId, "ListBox", "", -1},
        {kStatusBarId, "msctls_statusbar32", "", -1},
    };
    for (const auto& expected : controls) {
        SCOPED_TRACE(expected.id);
        const HWND control = program_.Control(expected.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ClassOf(control), expected.window_class);
        if (expected.id != kStatusBarId) {
            EXPECT_EQ(TextOf(control), expected.text);
        }
        EXPECT_TRUE(IsWindowEnabled(control));
        if (expected.check >= 0) {
            EXPECT_EQ(SendMessageA(control, BM_GETCHECK, 0, 0), expected.check);
        }
    }
    for (const int id : {kRequestLogId, kSessionListId}) {
        const auto style_of_list = GetWindowLongPtrA(program_.Control(id), GWL_STYLE);
        EXPECT_TRUE(style_of_list & LBS_EXTENDEDSEL) << id;
    }
    RECT session_frame{};
    GetWindowRect(program_.Control(kSessionListId), &session_frame);
    EXPECT_EQ(session_frame.right - session_frame.left, 196);
    EXPECT_TRUE(WaitUntil([&] {
        return ListLines(program_.Control(kSessionListId)) ==
               std::vector<std::string>{"Corvane version 4.7.3.0 found.", "Corvane settings retrieved.",
                                        "Standard daemon settings retrieved.", "Host is: demo.corvane.test"};
    })) << testing::PrintToString(ListLines(program_.Control(kSessionListId)));
    EXPECT_EQ(program_.Exit(), 0);
}

TEST_F(DesktopProgram, ActivateServesAndTheRequestLogKeepsTheNewestFiftyLines) {
    Activate();
    EXPECT_EQ(SendMessageA(program_.Control(kActiveId), BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageA(program_.Control(kAuthenticationId), BM_CLICK, 0, 0);  // disabled now: no effect
    EXPECT_EQ(SendMessageA(program_.Control(kAuthenticationId), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    for (const int id : {kPortId, kRootId, kAuthenticationId, kEnableLogId})
        EXPECT_FALSE(IsWindowEnabled(program_.Control(id))) << id;

    const HWND log = program_.Control(kRequestLogId);
    constexpr int kRequests = 30;  // three lines each
    for (int i = 0; i < kRequests; ++i) {
        const auto reply = testing_support::Get(port_, "/index.html");
        ASSERT_EQ(reply.status, 200) << reply.raw;
    }
    ASSERT_TRUE(WaitUntil([&] {
        const auto lines = ListLines(log);
        return !lines.empty() && lines.back().find("MIME type") != std::string::npos &&
               SendMessageA(log, LB_GETCOUNT, 0, 0) == 50;
    })) << testing::PrintToString(ListLines(log));
    const auto lines = ListLines(log);
    EXPECT_EQ(lines.front().rfind("Listening", 0), std::string::npos);  // the oldest went
    EXPECT_EQ(lines[47].rfind("Command GET /index.html received from 127.0.0.1:", 0), 0u) << lines[47];
    EXPECT_EQ(lines[48].rfind("Serving file ", 0), 0u) << lines[48];
    // The newest line is the current item.
    EXPECT_EQ(SendMessageA(log, LB_GETCARETINDEX, 0, 0), 49);

    SendMessageA(program_.Control(kActiveId), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([this] {
        return WideTextOf(program_.window()) == L"Corvane web tools \u2014 inactive (application mode)";
    }));
    EXPECT_TRUE(IsWindowEnabled(program_.Control(kPortId)));
}

// Another program holds the port: the window says so in its caption and status bar, and "Activate"
// stays unchecked with the fields free to change; once the port is free, it listens.
TEST_F(DesktopProgram, APortInUseShowsInTheCaptionAndStatusBarAndActivateStaysUnchecked) {
    auto holder = std::make_unique<testing_support::ListeningSocket>(port_);
    ASSERT_TRUE(holder->listening());
    SendMessageA(program_.Control(kActiveId), BM_CLICK, 0, 0);
    const std::string said = "not listening: port " + std::to_string(port_) + " is in use";
    const std::wstring caption = L"Corvane web tools \u2014 " + std::wstring(said.begin(), said.end());
    EXPECT_TRUE(WaitUntil([&] { return WideTextOf(program_.window()) == caption; }))
        << TextOf(program_.window());
    EXPECT_EQ(TextOf(program_.Control(kStatusBarId)), " " + said + " ");
    EXPECT_EQ(SendMessageA(program_.Control(kActiveId), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowEnabled(program_.Control(kPortId)));

    holder.reset();
    SendMessageA(program_.Control(kActiveId), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] {
        return WideTextOf(program_.window()) == L"Corvane web tools \u2014 active (application mode)";
    }));
    EXPECT_EQ(TextOf(program_.Control(kStatusBarId)), " Corvane web tools ");
}

TEST_F(DesktopProgram, TheTrayShowsTheWindowAndClosingOrMinimizingHidesItAgain) {
    ASSERT_TRUE(WaitUntil([this] { return NotificationAreaIcons() == icons_before_ + 1; }));
    Activate();
    ShowThroughTheTray();
    EXPECT_TRUE(WaitUntil([this] { return NotificationAreaIcons() == icons_before_; }));
    // Let the window paint before the picture is taken.
    SendMessageTimeoutA(program_.window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    Sleep(300);
    EXPECT_TRUE(Screenshot("operator-window.png"));

    PostMessageA(program_.window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([this] { return !Visible(); }));
    EXPECT_TRUE(WaitUntil([this] { return NotificationAreaIcons() == icons_before_ + 1; }));
    EXPECT_TRUE(program_.Running());
    EXPECT_EQ(testing_support::Get(port_, "/index.html").status, 200);  // the listener goes on

    ShowThroughTheTray();
    PostMessageA(program_.window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(WaitUntil([this] { return !Visible(); }));
    EXPECT_FALSE(IsIconic(program_.window()));
    EXPECT_TRUE(WaitUntil([this] { return NotificationAreaIcons() == icons_before_ + 1; }));
}

TEST_F(DesktopProgram, ThePortFieldKeepsOnlyDigitsAndGetsBack80WhenLeftEmpty) {
    ShowThroughTheTray();
    const HWND port = program_.Control(kPortId);
    SendMessageA(port, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("8a0"));  // as a paste changes it
    EXPECT_TRUE(WaitUntil([&] { return TextOf(port) == "80"; })) << TextOf(port);
    SendMessageA(port, WM_CHAR, 'x', 0);
    SendMessageA(port, WM_CHAR, '7', 0);
    EXPECT_EQ(TextOf(port), "807");

    SendMessageA(port, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // Leaving the field: the focus goes to the next control.
    SendMessageA(port, WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return TextOf(port) == "80"; })) << TextOf(port);
}

TEST_F(DesktopProgram, ARightClickOpensTheTrayMenuAndItsExitEndsTheProgram) {
    program_.PostTrayMouse(WM_RBUTTONDOWN);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = OpenMenuOf(program_.process_id())) != nullptr; }));
    Sleep(300);
    EXPECT_TRUE(Screenshot("tray-menu.png"));
    // The menu's five items, by their mnemonics: "e" is "&Exit".
    PostMessageA(menu, WM_CHAR, 'e', 0);
    ASSERT_TRUE(WaitUntil([&] { return !program_.Running(); }));
    EXPECT_EQ(program_.Exit(), 0);  // already ended: its status
    EXPECT_TRUE(WaitUntil([this] { return NotificationAreaIcons() == icons_before_; }));
}

}  // namespace
