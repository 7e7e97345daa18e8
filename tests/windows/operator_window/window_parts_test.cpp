// The Win32 operator window, tray icon and desktop front end in the test's own process: what a
// look from outside cannot see (fonts, the status bar, the events the controls raise, the shell's
// answers), and a flood of log lines from many threads.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "desktop_process.h"
#include "host/desktop_front_end.h"
#include "host/operator_window.h"
#include "host/win32/operator_window_ids.h"
#include "platform/tray_icon.h"
#include "platform/win32/tray_window_ids.h"
#include "support/fake_registry.h"
#include "support/fake_service_manager.h"
#include "support/http_client.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

using namespace operator_window_test;
using namespace host::win32;
using namespace platform::win32;
using host::OperatorControl;

void Pump() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Pumps the calling thread's messages until the predicate holds.
bool PumpUntil(const std::function<bool()>& predicate) {
    return WaitUntil([&] {
        Pump();
        return predicate();
    });
}

HWND ThreadWindow(DWORD thread_id, const char* window_class) {
    struct Search {
        const char* window_class;
        HWND found;
    } search{window_class, nullptr};
    EnumThreadWindows(
        thread_id,
        [](HWND window, LPARAM address) {
            auto& each = *reinterpret_cast<Search*>(address);
            if (ClassOf(window) == each.window_class) each.found = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class OperatorWindowParts : public ::testing::Test {
protected:
    void SetUp() override {
        host::OperatorWindowEvents events;
        events.check_box_clicked = [this](OperatorControl box, bool checked) {
            clicks_.emplace_back(box, checked);
        };
        events.key_typed = [this](OperatorControl, char key) {
            typed_ += key;
            return key != 'x';
        };
        events.text_changed = [this](OperatorControl field, std::string text) {
            changes_.emplace_back(field, std::move(text));
        };
        events.close_requested = [this] { ++closes_; };
        events.minimize_requested = [this] { ++minimizes_; };
        events.woken = [this] { woken_on_.push_back(GetCurrentThreadId()); };
        events.timer_elapsed = [this] { ++timers_; };
        window_ = host::MakeOperatorWindow(std::move(events));
        ASSERT_NE(window_, nullptr);
        hwnd_ = ThreadWindow(GetCurrentThreadId(), kOperatorWindowClass);
        ASSERT_NE(hwnd_, nullptr);
    }
    HWND Child(int id) const {
        const HWND direct = GetDlgItem(hwnd_, id);
        return direct != nullptr ? direct : GetDlgItem(GetDlgItem(hwnd_, kPanelId), id);
    }
    int Width(int id) const {
        RECT frame{};
        GetWindowRect(Child(id), &frame);
        return frame.right - frame.left;
    }

    std::unique_ptr<host::OperatorWindow> window_;
    HWND hwnd_ = nullptr;
    std::vector<std::pair<OperatorControl, bool>> clicks_;
    std::string typed_;
    std::vector<std::pair<OperatorControl, std::string>> changes_;
    int closes_ = 0;
    int minimizes_ = 0;
    std::vector<DWORD> woken_on_;
    int timers_ = 0;
};

TEST_F(OperatorWindowParts, TheBoldActivateTheStatusPanelAndTheSplitter) {
    const auto weight = [&](int id) {
        LOGFONTA font{};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Child(id), WM_GETFONT, 0, 0)), sizeof font, &font);
        return font.lfWeight;
    };
    EXPECT_EQ(weight(kActiveId), FW_BOLD);
    EXPECT_LT(weight(kAuthenticationId), FW_BOLD);

    const HWND status = Child(kStatusBarId);
    EXPECT_EQ(SendMessageA(status, SB_GETPARTS, 0, 0), 1);
    char text[64] = {};
    SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, " Corvane web tools ");

    EXPECT_EQ(Width(kSessionListId), 196);
    const HWND splitter = Child(kSplitterId);
    SendMessageA(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 10));
    SendMessageA(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-48), 10));
    SendMessageA(splitter, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-48), 10));
    EXPECT_EQ(Width(kSessionListId), 246);
    RECT client{};
    GetClientRect(hwnd_, &client);
    EXPECT_EQ(Width(kRequestLogId) + Width(kSplitterId) + Width(kSessionListId), client.right);
}

TEST_F(OperatorWindowParts, ALogListKeepsTheNewestLinesWithTheLastOneCurrent) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i)
        lines.push_back("line " + std::to_string(i));
    window_->UpdateLog(host::OperatorLog::Request, {false, {lines.begin(), lines.begin() + 30}}, 50);
    window_->UpdateLog(host::OperatorLog::Request, {false, {lines.begin() + 30, lines.end()}}, 50);
    const HWND list = Child(kRequestLogId);
    const auto shown = ListLines(list);
    ASSERT_EQ(shown.size(), 50u);
    EXPECT_EQ(shown.front(), "line 11");
    EXPECT_EQ(shown.back(), "line 60");
    EXPECT_EQ(SendMessageA(list, LB_GETCARETINDEX, 0, 0), 49);

    window_->UpdateLog(host::OperatorLog::Request, {true, {"fresh"}}, 50);
    EXPECT_EQ(ListLines(list), std::vector<std::string>{"fresh"});
    EXPECT_TRUE(ListLines(Child(kSessionListId)).empty());
}

TEST_F(OperatorWindowParts, ControlsRaiseTheirEventsButChangesMadeByTheProgramDoNot) {
    const HWND port = Child(kPortId);
    window_->SetText(OperatorControl::Port, "80");
    EXPECT_TRUE(changes_.empty());
    for (const char key : {'x', '1'})
        SendMessageA(port, WM_CHAR, static_cast<WPARAM>(key), 0);
    EXPECT_EQ(typed_, "x1");
    EXPECT_EQ(TextOf(port), "801");  // the caret stood at the end
    ASSERT_EQ(changes_.size(), 1u);
    EXPECT_EQ(changes_.back(), std::make_pair(OperatorControl::Port, std::string("801")));
    SendMessageA(Child(kRootId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("D:\\web"));
    EXPECT_EQ(changes_.back(), std::make_pair(OperatorControl::Root, std::string("D:\\web")));

    // A click asks; the box changes only when told to.
    SendMessageA(Child(kActiveId), BM_CLICK, 0, 0);
    ASSERT_EQ(clicks_.size(), 1u);
    EXPECT_EQ(clicks_[0], std::make_pair(OperatorControl::Active, true));
    EXPECT_EQ(SendMessageA(Child(kActiveId), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    window_->SetChecked(OperatorControl::Active, true);
    window_->SetEnabled(OperatorControl::Port, false);
    EXPECT_EQ(SendMessageA(Child(kActiveId), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(port));

    window_->Show();
    SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(minimizes_, 1);
    EXPECT_TRUE(IsWindow(hwnd_));  // the handlers decide; the window stays
    EXPECT_FALSE(IsIconic(hwnd_));
    window_->Hide();
    EXPECT_FALSE(IsWindowVisible(hwnd_));
}

TEST_F(OperatorWindowParts, AWakeFromAnotherThreadAndTheTimerArriveOnTheWindowsThread) {
    std::thread([this] { window_->Wake(); }).join();
    window_->StartTimer(10);
    ASSERT_TRUE(PumpUntil([this] { return !woken_on_.empty() && timers_ > 0; }));
    EXPECT_EQ(woken_on_, std::vector<DWORD>{GetCurrentThreadId()});
    Sleep(50);
    Pump();
    EXPECT_EQ(timers_, 1);  // once
}

TEST(TrayIcon, TheShellTakesAndDropsTheIconAndItsMessagesBecomeEvents) {
    std::vector<std::string> events_seen;
    platform::TrayIconEvents events;
    events.mouse = [&](platform::TrayMouse mouse) {
        events_seen.push_back("mouse " + std::to_string(static_cast<int>(mouse)));
    };
    events.taskbar_created = [&] { events_seen.push_back("taskbar"); };
    events.timer_elapsed = [&](platform::TrayTimer timer) {
        events_seen.push_back("timer " + std::to_string(static_cast<int>(timer)));
    };
    events.menu_item_chosen = [&](int item) { events_seen.push_back("item " + std::to_string(item)); };
    const int icons_before = NotificationAreaIcons();
    auto tray = platform::MakeTrayIcon(std::move(events));
    ASSERT_NE(tray, nullptr);
    const HWND hidden = ThreadWindow(GetCurrentThreadId(), kTrayWindowClass);
    ASSERT_NE(hidden, nullptr);

    EXPECT_TRUE(tray->Add("Corvane web tools"));
    EXPECT_TRUE(PumpUntil([&] { return NotificationAreaIcons() == icons_before + 1; }));
    EXPECT_TRUE(tray->ModifyTip("another tip"));
    EXPECT_TRUE(tray->BalloonCapable());
    EXPECT_TRUE(tray->ShowBalloon("text", "title", 2000));
    EXPECT_GT(tray->DoubleClickTimeMs(), 0);

    const UINT callback = RegisterWindowMessageA(kTrayCallbackMessage);
    for (const UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN})
        PostMessageA(hidden, callback, kTrayIconId, mouse);
    PostMessageA(hidden, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    PostMessageA(hidden, WM_COMMAND, kFirstTrayCommand + 3, 0);
    tray->StartTimer(platform::TrayTimer::Click, 10);
    ASSERT_TRUE(PumpUntil([&] { return events_seen.size() >= 6; }));
    tray->StopTimer(platform::TrayTimer::Click);
    EXPECT_EQ(events_seen,
              (std::vector<std::string>{"mouse 0", "mouse 1", "mouse 2", "taskbar", "item 3", "timer 0"}));

    EXPECT_TRUE(tray->Delete());
    EXPECT_FALSE(tray->Delete());  // no icon left to delete
    EXPECT_TRUE(PumpUntil([&] { return NotificationAreaIcons() == icons_before; }));
}

// The whole front end on a thread of its own, as in the program, while eight threads log.
TEST(DesktopFrontEndUnderLoad, AFloodOfLinesNeverStopsTheWindowAnsweringAndEndsInTheNewest) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "corvane");
    for (const char* name : {"corvane.ini", "corvane.exe"}) {
        std::filesystem::copy_file(testing_support::SourcePath(std::string("demo/") + name),
                                   dir.path() / "corvane" / name);
    }
    dir.MakeFolder("web");
    dir.Write("http.ini", "[Defaults]\r\nBindPort=" + std::to_string(testing_support::FreeLoopbackPort()) +
                              "\r\nCorvDir=" + (dir.path() / "corvane").string() + "\\\r\n");

    std::atomic<host::DesktopFrontEnd*> running{nullptr};
    std::atomic<DWORD> ui_thread{0};
    std::vector<std::string> errors;
    std::thread ui([&] {
        host::HostSetup setup;
        setup.services.registry = std::make_shared<testing_support::FakeRegistry>();
        setup.services.service_manager = std::make_shared<testing_support::FakeServiceManager>();
        setup.executable_path = (dir.path() / "corvane-http.exe").string();
        host::DesktopParts parts = host::MakeDesktopParts();
        parts.show_error = [&](std::string_view message) { errors.emplace_back(message); };
        host::DesktopFrontEnd front_end(std::move(setup), std::move(parts));
        ASSERT_TRUE(front_end.ok());
        ui_thread = GetCurrentThreadId();
        running = &front_end;
        front_end.Run();
        running = nullptr;
    });
    ASSERT_TRUE(WaitUntil([&] { return running.load() != nullptr; }));
    const HWND window = ThreadWindow(ui_thread, kOperatorWindowClass);
    const HWND list = GetDlgItem(GetDlgItem(window, kPanelId), kRequestLogId);
    text::LogList& log = running.load()->Form().RequestLog();

    constexpr int kThreads = 8;
    constexpr int kLinesEach = 2500;
    std::atomic<int> unanswered{0};
    std::atomic<bool> flooding{true};
    std::thread prober([&] {
        while (flooding) {
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)) ++unanswered;
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&log, t] {
            for (int i = 0; i < kLinesEach; ++i)
                log.Append("worker " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& worker : workers)
        worker.join();
    flooding = false;
    prober.join();
    EXPECT_EQ(unanswered, 0);
    EXPECT_TRUE(WaitUntil([&] { return ListLines(list) == log.Lines(); }));
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 50);

    // Closing the hidden window is the system's close, which ends the program.
    PostMessageA(window, WM_CLOSE, 0, 0);
    ui.join();
    EXPECT_TRUE(errors.empty());
}

}  // namespace
