#include "host/tray_notify_icon.h"

#include <gtest/gtest.h>

#include "support/fake_tray_icon.h"

namespace {

using platform::TrayMouse;
using platform::TrayTimer;
using Requests = std::vector<std::string>;

class TrayNotifyIcon : public ::testing::Test {
protected:
    TrayNotifyIcon() {
        icon_.OnClick = [this] { ++clicks_; };
        icon_.OnDblClick = [this] { ++double_clicks_; };
        shell_.events.timer_elapsed = [this](TrayTimer timer) { icon_.HandleTimer(timer); };
    }

    testing_support::FakeTrayIcon shell_;
    host::TTrayNotifyIcon icon_{shell_, "Corvane Tools HTTP Server"};
    int clicks_ = 0;
    int double_clicks_ = 0;
};

TEST_F(TrayNotifyIcon, VisibilityAddsAndDeletesOnlyOnChangeAndTheHintIsCut) {
    icon_.SetHint("hidden hint");  // not visible: nothing to tell the shell
    icon_.SetIconVisible(true);
    icon_.SetIconVisible(true);
    const std::string long_hint(100, 'h');
    icon_.SetHint(long_hint);
    icon_.SetIconVisible(false);
    icon_.SetIconVisible(false);
    EXPECT_EQ(icon_.Hint(), long_hint.substr(0, 63));
    EXPECT_EQ(shell_.requests, (Requests{"add hidden hint", "tip " + long_hint.substr(0, 63), "delete"}));
}

TEST_F(TrayNotifyIcon, ADoubleClickRaisesOnlyOnDblClickAndASingleClickWaitsForTheTimer) {
    icon_.HandleMouse(TrayMouse::LeftDown);
    EXPECT_EQ(shell_.timers.at(TrayTimer::Click), 500);  // the system's double-click time
    icon_.HandleMouse(TrayMouse::LeftDoubleClick);
    EXPECT_EQ(double_clicks_, 1);
    ASSERT_TRUE(shell_.Fire(TrayTimer::Click));
    EXPECT_EQ(clicks_, 0);
    EXPECT_FALSE(shell_.timers.count(TrayTimer::Click));

    icon_.HandleMouse(TrayMouse::LeftDown);
    EXPECT_EQ(clicks_, 0);  // a double click may still follow
    ASSERT_TRUE(shell_.Fire(TrayTimer::Click));
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(double_clicks_, 1);
}

TEST_F(TrayNotifyIcon, ABalloonShowsAHiddenIconAndItsRemovalHidesItAgain) {
    icon_.SetHint("tip");
    icon_.ShowBalloon(std::string(300, 'b'), 3000);
    EXPECT_TRUE(icon_.IconVisible());
    EXPECT_EQ(shell_.timers.at(TrayTimer::Balloon), 3000);
    ASSERT_TRUE(shell_.Fire(TrayTimer::Balloon));
    EXPECT_FALSE(icon_.IconVisible());
    EXPECT_FALSE(shell_.timers.count(TrayTimer::Balloon));
    EXPECT_EQ(shell_.requests,
              (Requests{"add tip", "balloon " + std::string(255, 'b') + "|Corvane Tools HTTP Server|2000",
                        "delete", "balloon |Corvane Tools HTTP Server|2000"}));

    // An icon that was visible before the balloon stays.
    shell_.requests.clear();
    icon_.SetIconVisible(true);
    icon_.ShowBalloon("again", 3000);
    ASSERT_TRUE(shell_.Fire(TrayTimer::Balloon));
    EXPECT_TRUE(icon_.IconVisible());
    EXPECT_EQ(shell_.requests, (Requests{"add tip", "balloon again|Corvane Tools HTTP Server|2000",
                                         "balloon |Corvane Tools HTTP Server|2000"}));
}

TEST_F(TrayNotifyIcon, WithoutBalloonSupportABalloonDoesNothing) {
    shell_.balloon_capable = false;
    icon_.ShowBalloon("text", 3000);
    EXPECT_FALSE(icon_.IconVisible());
    EXPECT_TRUE(shell_.requests.empty());
    EXPECT_TRUE(shell_.timers.empty());
}

TEST_F(TrayNotifyIcon, ARestartedTaskbarGetsAVisibleIconAgain) {
    icon_.HandleTaskbarCreated();
    EXPECT_TRUE(shell_.requests.empty());

    icon_.SetHint("tip");
    icon_.SetIconVisible(true);
    shell_.shown = false;  // the new taskbar knows nothing of it
    icon_.HandleTaskbarCreated();
    EXPECT_TRUE(shell_.shown);
    EXPECT_EQ(shell_.requests, (Requests{"add tip", "delete", "add tip"}));
}

TEST_F(TrayNotifyIcon, ARightClickOpensTheMenuBuiltThenAndTheChoiceComesBack) {
    icon_.HandleMouse(TrayMouse::RightDown);  // no menu yet
    EXPECT_TRUE(shell_.opened_menus.empty());

    std::string caption = "&Show";
    icon_.PopupMenu = [&] { return std::vector<platform::TrayMenuItem>{{caption, true, true}}; };
    int chosen = -1;
    icon_.OnPopupMenuItem = [&](int item) { chosen = item; };
    caption = "&Now";
    icon_.HandleMouse(TrayMouse::RightDown);
    ASSERT_EQ(shell_.opened_menus.size(), 1u);
    EXPECT_EQ(shell_.opened_menus[0][0].caption, "&Now");
    icon_.HandleMenuItem(0);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(clicks_ + double_clicks_, 0);
}

TEST(TrayNotifyIconLifetime, DestructionRemovesAVisibleIconAndStopsTheTimers) {
    testing_support::FakeTrayIcon shell;
    {
        host::TTrayNotifyIcon icon(shell, std::string(80, 't'));
        icon.ShowBalloon("hello", 3000);
        icon.HandleMouse(TrayMouse::LeftDown);
        EXPECT_EQ(shell.requests.back(), "balloon hello|" + std::string(63, 't') + "|2000");
    }
    EXPECT_EQ(shell.requests.back(), "delete");
    EXPECT_FALSE(shell.shown);
    EXPECT_TRUE(shell.timers.empty());
}

}  // namespace
