#include "corvane/window_inspection.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

using Lines = std::vector<std::string>;
using corvane::OnlineState;
using corvane::WindowModule;
using platform::WindowHandle;

class WindowInspection : public ::testing::Test {
protected:
    WindowInspection() { settings_.CorvaneVersion = "4.73"; }

    void Inspect() { found_ = corvane::InspectCorvaneWindows(context_, settings_); }
    const corvane::CorvaneWindows& Found() const { return found_; }

    // A frame titled Corvane with the module dialogs reached by their classes.
    WindowHandle ClassicFrame(const std::string& smtp_status = "Ready") {
        const WindowHandle frame = windows_.Add("CVNFRAME", 0, 0, "Corvane - demo");
        core_ = windows_.Add("mdlg_core", frame);
        smtp_ = windows_.Add("mdlg_msc", frame);
        windows_.Add("STATIC", smtp_, 102, "", smtp_status);
        pop3_client_ = windows_.Add("mdlg_dpc", frame);
        pause_ = windows_.Add("BUTTON", pop3_client_, 202);
        return frame;
    }

    testing_support::TestMachine machine_;
    testing_support::FakeWindows& windows_ = machine_.windows;
    testing_support::FakeServiceManager& services_ = machine_.services;
    testing_support::FakeRegistry& registry_ = machine_.registry;
    testing_support::FakeClock& clock_ = machine_.clock;
    platform::Files& files_ = machine_.files;
    text::LogList session_{1000};
    corvane::CorvaneContext context_{machine_.machine(), session_};
    corvane::CorvaneWindows found_;
    corvane::CorvaneSettings settings_;
    WindowHandle core_ = 0, smtp_ = 0, pop3_client_ = 0, pause_ = 0;
};

TEST_F(WindowInspection, NoFrameAndNoPipeFrameLeavesEverythingEmptyWithBothWarnings) {
    Inspect();
    EXPECT_EQ(Found().FrameWindow, 0u);
    for (const auto handle : Found().ModuleWindow)
        EXPECT_EQ(handle, 0u);
    EXPECT_EQ(session_.Lines(), (Lines{"WARNING: CVNFRAME not found", "WARNING: Corvane window not found"}));
}

// On Windows Corvane may come and go, so each inspection says so; where no program has windows
// (POSIX) it never comes, and once per activation is enough.
TEST_F(WindowInspection, WithoutWindowsAtAllTheWarningsComeOncePerActivation) {
    const Lines warnings = {"WARNING: CVNFRAME not found", "WARNING: Corvane window not found"};
    Inspect();
    Inspect();
    EXPECT_EQ(session_.Lines().size(), 4u) << "with windows: every time";

    windows_.has_windows = false;
    corvane::SayMissingWindowsAgain(context_);
    const std::size_t before = session_.Lines().size();
    for (int page = 0; page < 3; ++page)
        Inspect();
    EXPECT_EQ(session_.Lines().size(), before + 2);
    corvane::SayMissingWindowsAgain(context_);
    Inspect();
    Inspect();
    const Lines lines = session_.Lines();
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), warnings);
    EXPECT_EQ(lines.size(), before + 4);
}

TEST_F(WindowInspection, DialogsByClassGiveModulesAndTheFirstStatusTextTheOnlineState) {
    const WindowHandle frame = ClassicFrame();
    const WindowHandle imap = windows_.Add("mdlg_mis", frame);
    windows_.Add("STATIC", imap, 102, "", "Busy");  // met after the SMTP server: changes nothing
    windows_.Add("mdlg_unknown", frame);
    settings_.CorvaneVersion = "4.60";
    Inspect();
    EXPECT_EQ(Found().FrameWindow, frame);
    EXPECT_EQ(Found().InstanceCount, 1);
    EXPECT_EQ(Found().Online, OnlineState::osOnline);
    EXPECT_EQ(Found().Module(WindowModule::kCore), core_);
    EXPECT_EQ(Found().Module(WindowModule::kSmtpServer), smtp_);
    EXPECT_EQ(Found().Module(WindowModule::kImapServer), imap);
    EXPECT_EQ(Found().Module(WindowModule::kPop3Client), pop3_client_);
    EXPECT_EQ(Found().Module(WindowModule::kHttpServer), 0u);
    EXPECT_TRUE(session_.Lines().empty());
}

TEST_F(WindowInspection, StatusTextOtherThanReadyMeansOffline) {
    ClassicFrame("Paused");
    Inspect();
    EXPECT_EQ(Found().Online, OnlineState::osOffline);
    EXPECT_EQ(session_.Lines(), Lines{"Server is offline"});
}

TEST_F(WindowInspection, NewerVersionsReachModulesThroughFrameChildren) {
    const WindowHandle frame = windows_.Add("CVNFRAME", 0, 0, "Corvane");
    const WindowHandle core_child = windows_.Add("CVNMDICHILD", frame, 503);
    const WindowHandle core = windows_.Add("mdlg_core", core_child);
    const WindowHandle smtp_child = windows_.Add("CVNMDICHILD", frame, 504);
    const WindowHandle smtp = windows_.Add("mdlg_msc", smtp_child);
    windows_.Add("STATIC", smtp, 101, "", "Ready");
    windows_.Add("STATIC", smtp, 102, "", "ignored");
    windows_.Add("CVNMDICHILD", frame, 506);  // no first child: nothing
    struct Case {
        std::string version;
        OnlineState online;
    };
    // Versions compare as text: only those after "4.60" look into frame children.
    const Case cases[] = {{"4.73", OnlineState::osOnline},
                          {"4.61", OnlineState::osOnline},
                          {"4.60", OnlineState::osOffline},
                          {"4.6", OnlineState::osOffline},
                          {"", OnlineState::osOffline}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        settings_.CorvaneVersion = c.version;
        Inspect();
        EXPECT_EQ(Found().Module(WindowModule::kCore), core);
        EXPECT_EQ(Found().Module(WindowModule::kSmtpServer), smtp);
        // Through the frame child the status is control 101; by class it is control 102.
        EXPECT_EQ(Found().Online, c.online);
    }
}

TEST_F(WindowInspection, FrameChildWithoutStatusTextLeavesTheStateUnknownButImapSaysOffline) {
    const WindowHandle frame = windows_.Add("CVNFRAME", 0, 0, "Corvane");
    const WindowHandle smtp_child = windows_.Add("CVNMDICHILD", frame, 504);
    windows_.Add("mdlg_msc", smtp_child);
    Inspect();
    EXPECT_EQ(Found().Online, OnlineState::osUnknown);
    windows_.Add("mdlg_mis", frame);
    Inspect();
    EXPECT_EQ(Found().Online, OnlineState::osOffline);
}

TEST_F(WindowInspection, InstancesAreFramesWhoseTitleBeginsWithCorvane) {
    ClassicFrame();
    windows_.Add("CVNFRAME", 0, 0, "Corvane");
    windows_.Add("CVNFRAME", 0, 0, "Another program");
    Inspect();
    EXPECT_EQ(Found().InstanceCount, 2);
    EXPECT_EQ(session_.Lines(), Lines{"WARNING: 2 instances of Corvane are running!"});
    EXPECT_EQ(Found().Module(WindowModule::kCore), core_);  // from the frame found first
}

TEST_F(WindowInspection, AFrameWithAnotherTitleGivesNoModules) {
    const WindowHandle frame = windows_.Add("CVNFRAME", 0, 0, "Corvan");
    windows_.Add("mdlg_core", frame);
    Inspect();
    EXPECT_EQ(Found().FrameWindow, frame);
    EXPECT_EQ(Found().Module(WindowModule::kCore), 0u);
    EXPECT_EQ(session_.Lines(), Lines{"WARNING: Corvane window not found"});
}

TEST_F(WindowInspection, ThePipesFrameStandsInForAMissingClassButGivesNoModules) {
    context_.PipeFrameWindow = 0x999;
    Inspect();
    EXPECT_EQ(Found().FrameWindow, 0x999u);
    EXPECT_EQ(session_.Lines(), Lines{"WARNING: Corvane window not found"});
}

TEST_F(WindowInspection, WithoutAFrameTheLastInspectionsCountsStay) {
    ClassicFrame("Paused");
    windows_.Add("CVNFRAME", 0, 0, "Corvane");
    Inspect();
    testing_support::FakeWindows empty;
    corvane::CorvaneContext later({files_, registry_, clock_, empty, services_}, session_);
    later.window_record.last = Found();
    const corvane::CorvaneWindows again = corvane::InspectCorvaneWindows(later, settings_);
    EXPECT_EQ(again.FrameWindow, 0u);
    EXPECT_EQ(again.InstanceCount, 2);
    EXPECT_EQ(again.Online, OnlineState::osOffline);
    EXPECT_EQ(session_.Lines().back(), "WARNING: CVNFRAME not found");
}

TEST_F(WindowInspection, ModuleStatesFollowWindowsPauseBoxesAndConfiguration) {
    ClassicFrame();
    struct Case {
        std::string name;
        std::function<void()> arrange;
        WindowHandle window;
        int pause_box;
        bool configured;
        corvane::ModuleState state;
    };
    const Case cases[] = {
        {"running", [] {}, 1, 202, true, corvane::ModuleState::msRunning},
        {"paused", [this] { windows_[pause_].check_state = 1; }, 1, 202, true,
         corvane::ModuleState::msPaused},
        {"indeterminate", [this] { windows_[pause_].check_state = 2; }, 1, 202, true,
         corvane::ModuleState::msRunning},
        {"disabled box",
         [this] {
             windows_[pause_].check_state = 1;
             windows_[pause_].enabled = false;
         },
         1, 202, true, corvane::ModuleState::msRunning},
        {"no pause box", [this] { windows_[pause_].check_state = 1; }, 1, 0, true,
         corvane::ModuleState::msRunning},
        {"no window, configured", [] {}, 0, 202, true, corvane::ModuleState::msNotRunning},
        {"no window, not configured", [] {}, 0, 202, false, corvane::ModuleState::msNotActive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        windows_[pause_].check_state = 0;
        windows_[pause_].enabled = true;
        c.arrange();
        const WindowHandle window = c.window ? pop3_client_ : 0;
        EXPECT_EQ(corvane::ModuleStateOf(windows_, window, c.pause_box, c.configured), c.state);
    }
}

TEST_F(WindowInspection, ClassifyingANullWindowWarns) {
    corvane::CorvaneWindows found;
    corvane::ClassifyChildWindow(context_, settings_, 0, found);
    EXPECT_EQ(session_.Lines(), Lines{"WARNING: enumerated window not found"});
}

}  // namespace
