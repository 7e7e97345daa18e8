#include "host/desktop_front_end.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/fake_clock.h"
#include "support/fake_operator_window.h"
#include "support/fake_registry.h"
#include "support/fake_service_manager.h"
#include "support/fake_tray_icon.h"
#include "support/http_client.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

using Control = host::OperatorControl;
using Lines = std::vector<std::string>;
using host::OperatorLog;
using platform::TrayMouse;
using testing_support::FakeOperatorWindow;
using testing_support::FakeTrayIcon;

// The front end over a fake window and tray, with a real main window object on a program folder
// with its http.ini, a copy of the demo installation and a web root.
class DesktopFrontEnd : public ::testing::Test {
protected:
    DesktopFrontEnd() {
        std::filesystem::create_directories(dir_.path() / "corvane");
        for (const char* name : {"corvane.ini", "corvane.exe"}) {
            std::filesystem::copy_file(testing_support::SourcePath(std::string("demo/") + name),
                                       dir_.path() / "corvane" / name);
        }
        dir_.MakeFolder("bin/web");
        dir_.Write("bin/web/index.html", "<p>hello</p>");
    }

    void Start(bool with_tray = true) {
        dir_.Write("bin/http.ini", "[Defaults]\r\nCorvDir=" + (dir_.path() / "corvane").string() +
                                       "\r\nBindPort=" + std::to_string(port_) + "\r\n");
        host::HostSetup setup;
        setup.services.registry = std::make_shared<testing_support::FakeRegistry>();
        setup.services.service_manager = std::make_shared<testing_support::FakeServiceManager>();
        setup.executable_path = (dir_.path() / "bin/corvane-http").string();
        host::DesktopParts parts;
        parts.make_window = [this](host::OperatorWindowEvents events) {
            auto window = std::make_unique<FakeOperatorWindow>(std::move(events));
            window_ = window.get();
            return window;
        };
        parts.make_tray_icon = [this, with_tray](platform::TrayIconEvents events) {
            std::unique_ptr<FakeTrayIcon> tray;
            if (with_tray) {
                tray = std::make_unique<FakeTrayIcon>(std::move(events));
                tray_ = tray.get();
            }
            return tray;
        };
        parts.show_error = [this](std::string_view message) { errors_.emplace_back(message); };
        parts.show_information = [this](std::string_view message) { notes_.emplace_back(message); };
        parts.clock = clock_;
        front_end_ = std::make_unique<host::DesktopFrontEnd>(std::move(setup), std::move(parts));
        ASSERT_TRUE(front_end_->ok());
    }

    host::TfmHTTPServerMain& form() { return front_end_->Form(); }
    // What the message loop does with posted lines: wakes, then the pacing timer.
    void DeliverLines() {
        if (window_->wakes > delivered_wakes_) {
            delivered_wakes_ = window_->wakes;
            window_->DeliverWake();
        }
        clock_->ticks += host::kLogRefreshIntervalMs;
        if (window_->timers.size() > delivered_timers_) {
            delivered_timers_ = window_->timers.size();
            window_->DeliverTimer();
        }
    }

    testing_support::TempDir dir_;
    int port_ = testing_support::FreeLoopbackPort();
    std::shared_ptr<testing_support::FakeClock> clock_ = std::make_shared<testing_support::FakeClock>();
    FakeOperatorWindow* window_ = nullptr;
    FakeTrayIcon* tray_ = nullptr;
    Lines errors_;
    Lines notes_;
    std::unique_ptr<host::DesktopFrontEnd> front_end_;
    int delivered_wakes_ = 0;
    std::size_t delivered_timers_ = 0;
};

TEST_F(DesktopFrontEnd, StartsHiddenBehindTheTrayIconWithTheFieldsInTheControls) {
    Start();
    EXPECT_FALSE(window_->visible);
    EXPECT_TRUE(tray_->shown);
    ASSERT_GE(tray_->requests.size(), 2u);
    EXPECT_EQ(tray_->requests[0], "add Corvane web tools");
    EXPECT_EQ(tray_->requests[1],
              "balloon Double-click this icon to open the operator window.|Corvane web tools|2000");
    EXPECT_EQ(tray_->timers.at(platform::TrayTimer::Balloon), 3000);

    EXPECT_EQ(window_->caption, "Corvane web tools \u2014 inactive (application mode)");
    EXPECT_EQ(window_->texts[Control::Port], std::to_string(port_));
    EXPECT_EQ(window_->texts[Control::Root], (dir_.path() / "bin/web").string());
    EXPECT_FALSE(window_->checked[Control::Active]);
    EXPECT_TRUE(window_->checked[Control::Authentication]);
    EXPECT_TRUE(window_->checked[Control::EnableLog]);
    for (const Control control :
         {Control::Port, Control::Root, Control::Active, Control::Authentication, Control::EnableLog}) {
        EXPECT_TRUE(window_->enabled[control]);
    }
    DeliverLines();
    EXPECT_EQ(window_->logs[OperatorLog::Session].back(), "Host is: demo.corvane.test");
}

TEST_F(DesktopFrontEnd, WithoutANotificationAreaTheWindowShowsAtStart) {
    Start(/*with_tray=*/false);
    EXPECT_TRUE(window_->visible);
    EXPECT_TRUE(form().Visible);
}

TEST_F(DesktopFrontEnd, ADoubleClickShowsTheWindowAndClosingOrMinimizingHidesItBehindTheIcon) {
    Start();
    tray_->events.mouse(TrayMouse::LeftDown);
    tray_->events.mouse(TrayMouse::LeftDoubleClick);
    EXPECT_TRUE(window_->visible);
    EXPECT_FALSE(tray_->shown);

    window_->events.close_requested();
    EXPECT_FALSE(window_->visible);
    EXPECT_TRUE(tray_->shown);
    EXPECT_FALSE(window_->quit_code);  // closing only hides

    tray_->events.mouse(TrayMouse::LeftDoubleClick);
    window_->events.minimize_requested();
    EXPECT_FALSE(window_->visible);
    EXPECT_TRUE(tray_->shown);
    EXPECT_EQ(window_->shows, 2);

    // The close of a hidden window (the system's, not the operator's) ends the application.
    window_->events.close_requested();
    EXPECT_EQ(window_->quit_code, 0);
}

TEST_F(DesktopFrontEnd, TheTrayMenuShowsTheItemStatesAndShowAndExitWork) {
    Start();
    tray_->events.mouse(TrayMouse::RightDown);
    ASSERT_EQ(tray_->opened_menus.size(), 1u);
    const auto& items = tray_->opened_menus[0];
    ASSERT_EQ(items.size(), 5u);
    const std::vector<std::tuple<std::string, bool, bool>> expected = {
        {"&Show", true, true},
        {"&Install service", true, false},
        {"&Uninstall service", false, false},  // not installed
        {"S&tart as service", false, false},
        {"&Exit", true, false}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::tie(items[i].caption, items[i].enabled, items[i].is_default),
                  std::tie(std::get<0>(expected[i]), std::get<1>(expected[i]), std::get<2>(expected[i])));
    }

    tray_->events.menu_item_chosen(static_cast<int>(host::TrayMenu::Show));
    EXPECT_TRUE(window_->visible);
    // The service items run the service menu's handlers, and the next menu shows their outcome.
    tray_->events.menu_item_chosen(static_cast<int>(host::TrayMenu::InstallService));
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    tray_->events.mouse(TrayMouse::RightDown);
    const auto& after_install = tray_->opened_menus.back();
    EXPECT_FALSE(after_install[1].enabled);
    EXPECT_TRUE(after_install[2].enabled);
    EXPECT_TRUE(after_install[3].enabled);
    tray_->events.menu_item_chosen(static_cast<int>(host::TrayMenu::Exit));
    EXPECT_EQ(window_->quit_code, 0);
}

TEST_F(DesktopFrontEnd, ActivateServesAndTheControlsFollowTheActivation) {
    Start();
    window_->events.check_box_clicked(Control::Authentication, false);
    window_->events.check_box_clicked(Control::Active, true);
    EXPECT_TRUE(form().cbActive.Checked);
    EXPECT_EQ(window_->caption, "Corvane web tools \u2014 active (application mode)");
    EXPECT_TRUE(window_->checked[Control::Active]);
    EXPECT_FALSE(window_->checked[Control::Authentication]);
    for (const Control control : {Control::Port, Control::Root, Control::Authentication, Control::EnableLog})
        EXPECT_FALSE(window_->enabled[control]);
    // A disabled box ignores a click that reaches it anyway.
    window_->events.check_box_clicked(Control::Authentication, true);
    EXPECT_FALSE(form().cbAuthentication.Checked);

    EXPECT_EQ(testing_support::Get(port_, "/index.html").status, 200);
    DeliverLines();
    const Lines& log = window_->logs[OperatorLog::Request];
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Listening for HTTP connections on 127.0.0.1:" + std::to_string(port_));

    window_->events.check_box_clicked(Control::Active, false);
    EXPECT_EQ(window_->caption, "Corvane web tools \u2014 inactive (application mode)");
    EXPECT_TRUE(window_->enabled[Control::Port]);
}

// The operator learns it where the window and the icon show: the caption, the status bar and the
// tray icon's hint; "Activate" stays unchecked. Once the port is free, all is as before.
TEST_F(DesktopFrontEnd, APortInUseShowsInTheCaptionTheStatusBarAndTheTrayHint) {
    auto holder = std::make_unique<testing_support::ListeningSocket>(port_);
    Start();
    window_->events.check_box_clicked(Control::Active, true);
    const std::string said = "not listening: port " + std::to_string(port_) + " is in use";
    EXPECT_EQ(window_->caption, "Corvane web tools \u2014 " + said);
    EXPECT_EQ(window_->status_text, " " + said + " ");
    EXPECT_FALSE(window_->checked[Control::Active]);
    EXPECT_TRUE(window_->enabled[Control::Port]);
    ASSERT_NE(front_end_->TrayIcon(), nullptr);
    EXPECT_EQ(front_end_->TrayIcon()->Hint(), "Corvane web tools (" + said + ")");
    DeliverLines();
    EXPECT_EQ(window_->logs[OperatorLog::Request].back(),
              "Cannot listen for HTTP connections on 127.0.0.1:" + std::to_string(port_) +
                  ": address already in use (error " +
                  testing_support::AddressInUseCode(testing_support::kWindowsProgram) + ").");

    holder.reset();
    window_->events.check_box_clicked(Control::Active, true);
    EXPECT_EQ(window_->caption, "Corvane web tools \u2014 active (application mode)");
    EXPECT_EQ(window_->status_text, " Corvane web tools ");
    EXPECT_EQ(front_end_->TrayIcon()->Hint(), "Corvane web tools");
}

TEST_F(DesktopFrontEnd, ThePortFieldTakesDigitsOnlyAndGetsBackItsDefault) {
    Start();
    const auto& key_typed = window_->events.key_typed;
    EXPECT_TRUE(key_typed(Control::Port, '7'));
    EXPECT_TRUE(key_typed(Control::Port, '\b'));
    EXPECT_FALSE(key_typed(Control::Port, 'a'));
    EXPECT_FALSE(key_typed(Control::Port, '\x16'));  // Ctrl+V as typed: the paste comes as a change
    EXPECT_TRUE(key_typed(Control::Root, 'a'));

    window_->events.text_changed(Control::Port, "8a0");  // pasted
    EXPECT_EQ(window_->texts[Control::Port], "80");
    EXPECT_EQ(form().edPort.Text, "80");
    window_->events.text_changed(Control::Port, "");
    window_->events.field_left(Control::Port);
    EXPECT_EQ(window_->texts[Control::Port], "80");

    window_->events.text_changed(Control::Root, "C:\\other");
    EXPECT_EQ(form().edRoot.Text, "C:\\other");
}

TEST_F(DesktopFrontEnd, AFloodOfLinesReachesTheListsAtMostOnceAnIntervalAndKeepsTheNewest) {
    Start();
    DeliverLines();
    const int updates_before = window_->log_updates;
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 2500;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([this, t] {
            for (int i = 0; i < kLinesEach; ++i)
                form().RequestLog().Append(std::to_string(t) + ":" + std::to_string(i));
        });
    }
    for (auto& worker : workers)
        worker.join();
    // One wake for the whole flood, since nothing took the lines meanwhile.
    EXPECT_EQ(window_->wakes, delivered_wakes_ + 1);
    DeliverLines();
    EXPECT_EQ(window_->log_updates, updates_before + 1);
    EXPECT_EQ(window_->logs[OperatorLog::Request], form().RequestLog().Lines());
    EXPECT_EQ(window_->logs[OperatorLog::Request].size(), 50u);

    // A line soon after that refresh waits for the pacing timer.
    clock_->ticks -= host::kLogRefreshIntervalMs;
    form().SessionList().Append("late");
    window_->DeliverWake();
    EXPECT_EQ(window_->logs[OperatorLog::Session].back(), "Host is: demo.corvane.test");
    ASSERT_FALSE(window_->timers.empty());
    EXPECT_LE(window_->timers.back(), host::kLogRefreshIntervalMs);
    window_->DeliverTimer();
    EXPECT_EQ(window_->logs[OperatorLog::Session].back(), "late");
}

}  // namespace
