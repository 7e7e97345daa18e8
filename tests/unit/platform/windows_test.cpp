#include "platform/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/services.h"
#include "win32_window_fixture.h"

namespace {

using platform::WindowHandle;
using test_windows::WindowTree;

TEST(Windows, FindsTheFrameAmongTheTopLevelWindowsAndEveryDescendant) {
    const WindowTree tree;
    const auto windows = platform::MakeSystemWindows();
    EXPECT_EQ(windows->FindTopLevel(tree.frame_class), tree.frame);
    EXPECT_EQ(windows->FindTopLevel("CVNNOSUCHCLASS"), 0u);

    std::set<WindowHandle> top_level;
    windows->EnumTopLevel([&](WindowHandle window) { top_level.insert(window); });
    EXPECT_TRUE(top_level.contains(tree.frame));
    EXPECT_FALSE(top_level.contains(tree.panel));

    std::set<WindowHandle> descendants;
    windows->EnumDescendants(tree.frame, [&](WindowHandle window) { descendants.insert(window); });
    EXPECT_EQ(descendants, (std::set<WindowHandle>{tree.panel, tree.checkbox, tree.status, tree.disabled}))
        << "the controls are the frame's grandchildren";

    EXPECT_EQ(windows->FirstChild(tree.frame), tree.panel);
    EXPECT_EQ(windows->FirstChild(tree.checkbox), 0u);
    EXPECT_EQ(windows->DialogItem(tree.panel, test_windows::kStatusId), tree.status);
    EXPECT_EQ(windows->DialogItem(tree.panel, 999), 0u);
    EXPECT_EQ(windows->ControlId(tree.panel), test_windows::kPanelId);
    EXPECT_EQ(windows->ControlId(tree.checkbox), test_windows::kCheckboxId);
}

TEST(Windows, ReadsNamesAndTitlesIntoBuffersOfTheGivenSize) {
    const WindowTree tree;
    const auto windows = platform::MakeSystemWindows();
    const struct {
        const char* what;
        WindowHandle window;
        std::size_t max_chars;
        std::string class_name;
        std::string title;
    } cases[] = {
        {"frame, room enough", tree.frame, 144, tree.frame_class, "Corvane Mail Server"},
        {"frame, exactly", tree.frame, 19, tree.frame_class.substr(0, 19), "Corvane Mail Server"},
        {"frame, cut", tree.frame, 7, "CVNFRAM", "Corvane"},
        {"checkbox", tree.checkbox, 144, "Button", "Pause"},
        {"no window", 0, 144, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(windows->ClassName(c.window, c.max_chars), c.class_name);
        EXPECT_EQ(windows->Title(c.window, c.max_chars), c.title);
    }
    EXPECT_EQ(windows->DialogItemText(tree.panel, test_windows::kStatusId), "Ready");
    EXPECT_EQ(windows->DialogItemText(tree.panel, 999), "");
}

TEST(Windows, ReadsAndClicksButtons) {
    WindowTree tree;
    const auto windows = platform::MakeSystemWindows();
    EXPECT_TRUE(windows->IsEnabled(tree.checkbox));
    EXPECT_FALSE(windows->IsEnabled(tree.disabled));
    EXPECT_FALSE(windows->IsEnabled(windows->DialogItem(tree.panel, 999)));

    EXPECT_EQ(windows->ButtonCheckState(tree.panel, test_windows::kCheckboxId), 0);
    for (const int expected : {1, 0}) {
        SCOPED_TRACE(expected);
        const std::size_t clicks = tree.panel_clicks.size();
        windows->ClickButton(tree.panel, test_windows::kCheckboxId);
        // Handled before the call returned, without a message loop.
        EXPECT_EQ(windows->ButtonCheckState(tree.panel, test_windows::kCheckboxId), expected);
        EXPECT_EQ(tree.panel_clicks.size(), clicks + 1);
    }
    EXPECT_EQ(tree.panel_clicks, (std::vector<int>{test_windows::kCheckboxId, test_windows::kCheckboxId}));
}

TEST(Windows, AMenuCommandIsPostedAndHandledByTheMessageLoop) {
    WindowTree tree;
    const auto windows = platform::MakeSystemWindows();
    windows->PostMenuCommand(tree.frame, 40001);
    EXPECT_TRUE(tree.frame_commands.empty()) << "posted, not sent";
    test_windows::PumpMessages();
    EXPECT_EQ(tree.frame_commands, std::vector<int>{40001});
    windows->PostMenuCommand(0, 40002);  // nobody to get it
    test_windows::PumpMessages();
    EXPECT_EQ(tree.frame_commands, std::vector<int>{40001});
}

TEST(Windows, TrimmingTheWorkingSetHandlesWaitingMessagesButLeavesAQuit) {
    WindowTree tree;
    const auto windows = platform::MakeSystemWindows();
    windows->PostMenuCommand(tree.frame, 40003);
    test_windows::PostQuit();
    platform::TrimWorkingSet();
    EXPECT_EQ(tree.frame_commands, std::vector<int>{40003});
    EXPECT_TRUE(test_windows::TakeQuit()) << "the thread's loop must still see it";
}

}  // namespace
