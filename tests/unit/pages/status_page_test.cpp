#include "pages/status_page.h"

#include <gtest/gtest.h>

#include "html_text.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "corvane/command_pipe.h"
#include "pages/disk_space_text.h"
#include "pages/log_links.h"
#include "pages/log_search_page.h"
#include "pages/page_frame.h"
#include "pages_fixture.h"
#include "support/corvane_pipe.h"

namespace {

using pages_testing::Text;

using Lines = std::vector<std::string>;
using platform::WindowHandle;

class StatusPage : public pages_testing::Installation {
protected:
    StatusPage() {
        settings_.CorvaneDir = temp_.str() + "\\";
        settings_.CorvaneVersion = "4.73";
        temp_.Write("corvane.ini",
                    "[Protocols]\r\nc:\\corvane\\corvanes.dll\r\nc:\\corvane\\corvaned.dll\r\n");
    }

    std::string Page(const http::Params& params, std::string_view user = "admin",
                     bool pause_control = false) {
        context_.SetSettings(settings_);  // what the log lines and the protocol reading see
        return Text(pages::BuildStatusPage({context_, settings_, user, pause_control}, params));
    }

    // A running Corvane program: its frame, the core and SMTP server dialogs, and the POP3 client.
    void ProgramWindows(const std::string& smtp_status = "Ready") {
        frame_ = windows_.Add("CVNFRAME", 0, 0, "Corvane");
        core_ = windows_.Add("mdlg_core", frame_);
        const WindowHandle smtp = windows_.Add("mdlg_msc", frame_);
        smtp_status_ = windows_.Add("STATIC", smtp, 102, "", smtp_status);
        pop3_client_ = windows_.Add("mdlg_dpc", frame_);
        windows_[windows_.Add("BUTTON", pop3_client_, 202)].check_state = 1;
    }

    // The log pages' search form, which the log search's own tests show byte for byte.
    std::string SearchForms(std::string_view module, bool with_trace = false) {
        return Text(pages::LogSearchForms({context_, settings_, "admin"}, {}, module, with_trace));
    }

    static std::string Frame(const std::string& sections) {
        return Text(pages::PageFrameOpen()) + Text(pages::InnerTableOpen()) + sections +
               Text(pages::SectionSeparator()) + Text(pages::BackRow(pages::BackToStatusPage())) +
               "</TABLE>\r\n" + Text(pages::PageFrameClose());
    }

    WindowHandle frame_ = 0;
    WindowHandle core_ = 0;
    WindowHandle smtp_status_ = 0;
    WindowHandle pop3_client_ = 0;
};

TEST_F(StatusPage, OnlyTheAdministratorSeesIt) {
    const std::string denied =
        "<p>You do not have sufficient privileges to access this document.</p>\r"
        "<p class=\"back\"><a href=\"/\">Back to the start page</a></p>";
    EXPECT_EQ(Page({"service=status"}, "bob"), denied);
    EXPECT_EQ(Page({"service=status"}, ""), denied);
}

TEST_F(StatusPage, StatusOfARunningProgramComesFromItsWindows) {
    ProgramWindows();
    const std::string page = Page({"service=status"});
    EXPECT_EQ(page, Frame(Text(pages::SectionBoxOpen("25%")) +
                          "<H2>Corvane status: <Img src=up.gif border=\"0\" title=\"Server is up\" "
                          "style=\"vertical-align:-10px;\"><br></H2>"
                          "<H3>Running as program</H3><br>"
                          "Program version - 4.73<BR>Hostname - mail.example.test<BR>"
                          "Core process - <font color=\"green\">running</font><BR>"
                          "SMTP server - <font color=\"green\">running</font><BR>"
                          "POP3 server - <font color=\"white\">not active</font><BR>"
                          "IMAP4 server - <font color=\"white\">not active</font><BR>"
                          "SMTP end-to-end client - <font color=\"white\">not active</font><BR>"
                          "SMTP relay client - <font color=\"white\">not active</font><BR>"
                          "POP3 client - <font color=\"yellow\">paused</font><BR>"
                          "HTTP server - <font color=\"white\">not active</font><BR>"
                          "PopPass server - <font color=\"white\">not active</font><BR>" +
                          Text(pages::SectionBoxClose(2)) + Text(pages::SectionSeparator())));
    EXPECT_EQ(session_.Lines(), Lines{"Getting Corvane status"});
}

TEST_F(StatusPage, IconFollowsTheWindowsOrTheService) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string state;
    };
    const Case cases[] = {
        {"no window", [] {}, "down"},
        {"offline program", [this] { ProgramWindows("Paused"); }, "offline"},
        {"paused service",
         [this] {
             services_.services["CorvaneSvc"].state = 7;
             registry_.Set("SYSTEM\\CurrentControlSet\\Services\\CorvaneSvc", "ImagePath",
                           settings_.CorvaneDir + "corvane.exe");
         },
         "offline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_NE(Page({"statusicon=1"})
                      .find("<H3 align=\"left\">Corvane status: <Img src=" + c.state +
                            ".gif border=\"0\" title=\"Server is " + c.state + "\""),
                  std::string::npos);
    }
}

TEST_F(StatusPage, ServiceWithoutCommandInterfaceCannotListModules) {
    services_.services["CorvaneSvc"].state = 4;
    registry_.Set("SYSTEM\\CurrentControlSet\\Services\\CorvaneSvc", "ImagePath",
                  settings_.CorvaneDir + "corvane.exe");
    const std::string page = Page({"service=status", "poll=core"});
    EXPECT_NE(page.find("<H3>Running as service</H3><br>"), std::string::npos);
    EXPECT_NE(page.find("Module status information not available<BR>(Corvane is running as service without "
                        "command daemon loaded)<BR>"),
              std::string::npos);
    EXPECT_NE(page.find("Poll function not available when Corvane is running as service<BR>"),
              std::string::npos);
}

TEST_F(StatusPage, PollsClickTheModulesButtonWhenItsWindowIsThere) {
    ProgramWindows();
    EXPECT_EQ(Page({"poll=core"}),
              Frame(Text(pages::SectionSeparator()) + Text(pages::SectionBoxOpen("30%")) +
                    "<H2>Polling</H2><p class=\"command-outcome\">Core process: poll requested.</p><P>" +
                    Text(pages::SectionBoxClose(2)) + Text(pages::SectionSeparator())));
    EXPECT_EQ(windows_.messages, Lines{"click " + std::to_string(core_) + " 201"});
    const std::string page = Page({"poll=pop3", "poll=smtps", "poll="});
    EXPECT_NE(page.find(">POP3 client: poll requested.</p>"), std::string::npos);
    EXPECT_NE(page.find(">No module smtps to poll.</p>"), std::string::npos);
    EXPECT_EQ(windows_.messages.back(), "click " + std::to_string(pop3_client_) + " 201");
}

TEST_F(StatusPage, PausingNeedsTheCommandInterface) {
    const std::string page = Page({"pause=smtp", "unpause=smtp"});
    EXPECT_NE(page.find("Pause function only available when the command interface daemon is loaded<BR>"),
              std::string::npos);
    EXPECT_NE(page.find("Unpause function only available when the command interface daemon is loaded<BR>"),
              std::string::npos);
}

TEST_F(StatusPage, CommandsAreCarriedOutAndSaidSent) {
    ProgramWindows();
    const std::string page = Page({"control=<offline>"});
    EXPECT_NE(
        page.find("<H2>Server command sent</H2>Command <u>&lt;offline&gt;</u> has been sent to server."),
        std::string::npos);
    EXPECT_EQ(session_.Lines().back(), "Unknown command (<offline>)");
    Page({"control=offline"});
    EXPECT_EQ(windows_.messages.back(), "command 256 320");  // the frame, as the inspection found it
}

TEST_F(StatusPage, TheStatusAfterACommandIsTheOneTheCommandLeft) {
    struct Case {
        std::string name;
        http::Params params;
        std::string smtp_status_before;
        int takes_ms;  // how long Corvane takes to carry the command out; -1 never
        std::string state_after;
        int waited_ms;     // what the page waited, at least
        std::string said;  // what the page says was asked and what Corvane did, read back
    };
    const Case cases[] = {
        {"offline at once",
         {"control=offline", "service=status"},
         "Ready",
         0,
         "offline",
         0,
         "Going offline requested. Corvane is offline."},
        {"offline after a while",
         {"control=offline", "service=status"},
         "Ready",
         600,
         "offline",
         600,
         "Going offline requested. Corvane is offline."},
        {"online",
         {"control=online", "service=status"},
         "Paused",
         0,
         "up",
         0,
         "Going online requested. Corvane is online."},
        {"shut down",
         {"control=exit", "service=status"},
         "Ready",
         300,
         "down",
         300,
         "Shut down requested. Corvane has shut down."},
        {"the heading of the control page",
         {"control=offline", "statusicon=1"},
         "Ready",
         0,
         "offline",
         0,
         "Going offline requested. Corvane is offline."},
        // No longer than a status request waits for its reply, and then the status as it is.
        {"a command never carried out",
         {"control=offline", "service=status"},
         "Ready",
         -1,
         "up",
         2500,
         "Going offline requested. Corvane did not go offline (it is still running)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramWindows(c.smtp_status_before);
        clock_.slept_ms = 0;
        std::optional<std::uint64_t> carry_out_at;
        int code = 0;
        const auto carry_out = [&](std::uint64_t now) {
            if (!carry_out_at || now < *carry_out_at) return;
            carry_out_at.reset();
            if (code == 111) windows_[frame_].class_name = "ended";
            windows_[smtp_status_].text = code == 320 ? "Paused" : "Ready";
        };
        windows_.on_menu_command = [&](WindowHandle, int posted) {
            code = posted;
            if (c.takes_ms >= 0) carry_out_at = clock_.ticks + static_cast<std::uint64_t>(c.takes_ms);
            carry_out(clock_.ticks);
        };
        clock_.after_sleep = carry_out;

        const std::string page = Page(c.params);
        EXPECT_NE(page.find("<H2>Server command sent</H2><p class=\"command-outcome\">" + c.said + "</p>"),
                  std::string::npos)
            << page;
        EXPECT_NE(page.find("title=\"Server is " + c.state_after + "\""), std::string::npos) << page;
        EXPECT_EQ(page.find("title=\"Server is " + std::string(c.state_after == "up" ? "offline" : "up")),
                  std::string::npos);
        EXPECT_GE(clock_.slept_ms, c.waited_ms);
        EXPECT_LE(clock_.slept_ms, 2500);
        if (c.state_after == "down") {
            EXPECT_EQ(page.find("Running as program"), std::string::npos);
        }
        clock_.after_sleep = nullptr;
        windows_.on_menu_command = nullptr;
        windows_[frame_].class_name = "ended";  // the next case's Corvane is the only one
    }
}

TEST_F(StatusPage, DiskSectionGivesGigabytesAndABar) {
    const std::string page = Page({"service=disk"});
    // The drive part of the mailbox root: "C:" and the like on Windows, none on POSIX.
    const std::string& root = settings_.MailboxRoot;
    const std::string drive = root.size() >= 2 && root[1] == ':' ? "Drive " + root.substr(0, 2) + " " : "";
    EXPECT_NE(page.find("<H2>Disk capacity</H2><p class=\"disk\">" + drive), std::string::npos) << page;
    EXPECT_NE(page.find(" GB free of "), std::string::npos) << page;
    EXPECT_NE(page.find("<meter class=\"disk\""), std::string::npos) << page;
    EXPECT_EQ(session_.Lines().back(), "Getting disk usage");
}

TEST(DiskSpaceText, GigabytesFreeAndTheShareInUse) {
    constexpr std::int64_t kGB = std::int64_t{1} << 30;
    struct Case {
        std::string drive;
        platform::DiskSpace space;
        std::string html;
    };
    const std::string bar =
        "</p>\r\n<meter class=\"disk\" min=\"0\" max=\"100\" low=\"80\" high=\"90\" optimum=\"0\" value=\"";
    const Case cases[] = {
        {"C:",
         {.free = 123 * kGB + kGB / 2, .total = 500 * kGB},
         "<p class=\"disk\">Drive C: 123.5 GB free of 500.0 GB (24 percent)." + bar +
             "76\" aria-label=\"Space in use\">76 percent in use</meter>"},
        {"",
         {.free = 0, .total = 2 * kGB},
         "<p class=\"disk\">0.0 GB free of 2.0 GB (0 percent)." + bar +
             "100\" aria-label=\"Space in use\">100 percent in use</meter>"},
        {"D:", {.free = -1, .total = -1}, "<p class=\"disk\">Drive D: the free space is not known.</p>"},
        {"", {.free = 10, .total = 99}, "<p class=\"disk\">The free space is not known.</p>"},
        {"", {.free = 200, .total = 100}, "<p class=\"disk\">The free space is not known.</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(pages::DiskSpaceText(c.drive, c.space).str(), c.html);
    }
}

TEST_F(StatusPage, LogSectionsSayWhatIsMissing) {
    settings_.Logs.core = temp_.str() + "\\LOGS\\CORV~Y~M.LOG";
    const std::string page = Page({"log=nonsense", "log=core"});
    const std::string none = "<p class=\"log-links\">No log files found.</p>";
    EXPECT_NE(page.find("<TR><td align=\"left\">" + none + SearchForms("nonsense") +
                        "No such log file (nonsense)</TD></TR>"),
              std::string::npos);
    EXPECT_NE(page.find("<TR><td align=\"left\">" + none + SearchForms("core") +
                        "<H2>Core log not found</H2></TD></TR>"),
              std::string::npos);
}

TEST_F(StatusPage, LogLinksOfferOnlyTheLogsThatExistByTheirNames) {
    clock_.SetDate(2024, 3, 10);
    settings_.Logs.core = temp_.str() + "\\LOGS\\CORV~Y~M.LOG";
    settings_.Logs.smtp_server = temp_.str() + "\\LOGS\\SMTP~Y~M.LOG";
    settings_.Logs.pop3 = temp_.str() + "\\LOGS\\POP~Y~M.LOG";
    settings_.Logs.maiser = temp_.str() + "\\LOGS\\MAISER.LOG";
    temp_.Write("LOGS/CORV2403.LOG", "now\r\n");
    temp_.Write("LOGS/POP2402.LOG", "last month\r\n");  // found as the previous period's
    temp_.Write("LOGS/SMTP2401.LOG", "too old\r\n");
    temp_.Write("LOGS/MAISER.LOG", "always\r\n");
    const std::string links =
        "<p class=\"log-links\"><strong>Core</strong> | "
        "<a href=\"/?action=tools&amp;log=pop3\">POP3 server</a> | "
        "<a href=\"/?action=tools&amp;log=maiser\">Maiser</a></p>";
    EXPECT_NE(Page({"log=core"})
                  .find("<TR><td align=\"left\">" + links + SearchForms("core") +
                        "<H2>Core log, latest entries</H2>"),
              std::string::npos);
    context_.SetSettings(settings_);
    EXPECT_EQ(Text(pages::BuildLogsPage({context_, settings_, "admin"}, {})),
              Text(pages::PageFrameOpen()) + Text(pages::InnerTableOpen()) +
                  "<TR><td align=\"left\"><H2>Logs</H2><p class=\"log-links\">"
                  "<a href=\"/?action=tools&amp;log=core\">Core</a> | "
                  "<a href=\"/?action=tools&amp;log=pop3\">POP3 server</a> | "
                  "<a href=\"/?action=tools&amp;log=maiser\">Maiser</a></p>" +
                  SearchForms("", true) + "</TD></TR>" + Text(pages::SectionSeparator()) +
                  Text(pages::BackRow(pages::BackToStatusPage())) + "</TABLE>\r\n" +
                  Text(pages::PageFrameClose()));
    EXPECT_EQ(Text(pages::BuildLogsPage({context_, settings_, "bob"}, {})),
              Text(pages::AccessDeniedText(pages::AccessDeniedForm::kWithBackLink)));
}

TEST_F(StatusPage, LogSectionsShowTheNewestEntriesEscapedAndTheFilterForEveryLog) {
    settings_.Logs.smtp_server = temp_.str() + "\\LOGS\\SMTP.LOG";
    settings_.Logs.imap = temp_.str() + "\\LOGS\\IMAP.LOG";
    temp_.Write("LOGS/SMTP.LOG", "first <a>\r\nsecond\r\n");
    temp_.Write("LOGS/IMAP.LOG", "imap\r\n");
    const std::string page = Page({"log=smtps"});
    EXPECT_NE(
        page.find(
            "<H2>SMTP server log, latest entries</H2><SCRIPT language=\"JavaScript1.1\" "
            "src=\"logfilter.js\"></SCRIPT><FORM onSubmit=\"filterText(this.logtext,this.filter); return "
            "false;\"><label><span class=\"sr-only\">smtps log</span>"
            "<TEXTAREA name=\"logtext\" rows=\"15\" cols=\"95\" style=\"float:left;\" "
            "READONLY>second\r\nfirst &lt;a&gt;\r\n</TEXTAREA></label>&nbsp;<label>Lines with <INPUT"),
        std::string::npos)
        << page;
    EXPECT_NE(page.find("notifications.\"></label><P>"), std::string::npos);
    EXPECT_NE(page.find("onClick=\"filterText(this.form.logtext,this.form.filter);\"></FORM></TD></TR>"),
              std::string::npos);
    EXPECT_NE(Page({"log=imap"}).find("READONLY>imap\r\n</TEXTAREA></label>&nbsp;<label>Lines with <INPUT"),
              std::string::npos);
}

}  // namespace

namespace {

// The status page with Corvane's command interface up.
class StatusPageWithPipe : public StatusPage {
protected:
    void Connect(testing_support::TestDaemon::Answer answer) {
        pipe_ = std::make_unique<testing_support::CorvanePipe>(context_, temp_.str(), std::move(answer));
    }

    std::vector<std::string> requests_;
    std::mutex requests_mutex_;
    std::unique_ptr<testing_support::CorvanePipe> pipe_;
};

TEST_F(StatusPageWithPipe, ModuleLinesComeFromTheStatusReplyAndPauseFormsFromTheStateAndConfiguration) {
    std::string status_reply = "S -Online\r\nQ -Online\r\nP -Offline\r\nI -Not active\r\nshort\r\nC -Stopped";
    Connect([this, &status_reply](std::string_view request) -> std::optional<std::string> {
        const std::string id = testing_support::IdOf(request);
        const std::string command = testing_support::CommandOf(request);
        std::lock_guard lock(requests_mutex_);
        requests_.emplace_back(request.substr(request.find('|') + 1));
        if (command == "504") return id + "|0|" + status_reply;
        return id + "|0|x";
    });
    const std::string page = Page({"service=status"}, "admin", true);
    EXPECT_NE(
        page.find("SMTP server - <font color=\"green\">running</font><BR>"
                  "Unknown module (Q) - <font color=\"green\">running</font><BR>"
                  "POP3 server - <font color=\"yellow\">paused</font><BR>"
                  "IMAP4 server - <font color=\"white\">not active</font><BR>"
                  "<font color=\"magenta\">Unknown error</font>"
                  "SMTP relay client - <font color=\"red\">not running</font><BR>"
                  // Only the SMTP server is configured among the modules that can be paused, and it
                  // runs: the paused POP3 server is not configured, so there is nothing to unpause.
                  "<BR><form method=\"POST\"><input type=\"hidden\" name=\"action\" value=\"tools\"><p>"
                  "<label class=\"choice\"><input type=\"radio\" name=\"pause\" value=\"smtp\">Pause SMTP "
                  "server</label></p><input type=\"hidden\" name=\"pause\" value=\"none\">"
                  "<input type=\"Submit\" value=\"Pause\"></form>"
                  "<p class=\"pause-none\">No module is paused: nothing to unpause.</p>"),
        std::string::npos)
        << page;
    // With every module configured, each button has a label of its own, in the form of its state.
    temp_.Write(
        "corvane.ini",
        "[Protocols]\r\ncorvanes.dll\r\ncorvanep.dll\r\ncorvanee.dll\r\ncorvanec.dll\r\ncorvanei.dll\r\n");
    const auto labels_of = [](const std::string& html, const std::string& action) {
        std::vector<std::string> labels;
        for (std::size_t at = html.find("\">" + action + " "); at != std::string::npos;
             at = html.find("\">" + action + " ", at + 1)) {
            labels.push_back(html.substr(at + 2, html.find("</label>", at) - at - 2));
        }
        return labels;
    };
    {
        std::lock_guard lock(requests_mutex_);
        status_reply = "S -Online\r\nE -Offline\r\nC -Online\r\nP -Offline\r\nI -Online";
    }
    const std::string all = Page({"service=status"}, "admin", true);
    EXPECT_EQ(
        labels_of(all, "Pause"),
        (std::vector<std::string>{"Pause SMTP server", "Pause SMTP relay client", "Pause IMAP4 server"}));
    EXPECT_EQ(labels_of(all, "Unpause"),
              (std::vector<std::string>{"Unpause SMTP end-to-end client", "Unpause POP3 server"}));
    {
        std::lock_guard lock(requests_mutex_);
        status_reply = "S -Offline\r\nE -Offline\r\nC -Offline\r\nP -Offline\r\nI -Offline";
    }
    const std::string paused = Page({"service=status"}, "admin", true);
    EXPECT_NE(paused.find("<p class=\"pause-none\">No module is running: nothing to pause.</p><form"),
              std::string::npos)
        << paused;
    EXPECT_EQ(labels_of(paused, "Unpause").size(), 5u);
    // Without ModulePauseControl there are no forms.
    EXPECT_EQ(Page({"service=status"}).find("<form"), std::string::npos);
}

TEST_F(StatusPageWithPipe, PauseAndUnpauseSendTheModuleLetterAndShowTheReplyEscaped) {
    Connect([this](std::string_view request) -> std::optional<std::string> {
        {
            std::lock_guard lock(requests_mutex_);
            requests_.emplace_back(request.substr(request.find('|') + 1));
        }
        return testing_support::IdOf(request) + "|0|<b>done</b>";
    });
    const std::string page = Page({"pause=imap", "unpause=smtpc", "pause=bogus"});
    // The status read back after each has no line for the module: its reply is shown, and that
    // its state is not known.
    EXPECT_NE(page.find("<H2>Pausing</H2><p class=\"command-outcome\">IMAP4 server: pause sent, Corvane "
                        "answered \"&lt;b&gt;done&lt;/b&gt;\", but its state afterwards could not be "
                        "read.</p><P>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<H2>Unpausing</H2><p class=\"command-outcome\">SMTP relay client: unpause sent, "
                        "Corvane answered \"&lt;b&gt;done&lt;/b&gt;\""),
              std::string::npos);
    EXPECT_NE(page.find("<H2>Pausing</H2>bogus pause failed<P>"), std::string::npos);
    // Pressed with no module chosen, the form sends only its empty choice.
    EXPECT_NE(Page({"action=tools", "pause=none"})
                  .find("<H2>Pausing</H2><p class=\"command-outcome\">Choose a "
                        "module.</p>"),
              std::string::npos);
    EXPECT_EQ(Page({"action=tools", "unpause=smtp", "unpause=none"}).find("Choose a module"),
              std::string::npos);
    std::lock_guard lock(requests_mutex_);
    EXPECT_EQ(requests_, (Lines{"104", "501|I", "504", "502|C", "504", "502|S", "504"}));
}

// Corvane's command interface is connected but Corvane does not answer (its process stalled): it is
// shown as neither up nor down, and what was sent to it is not said to be done.
TEST_F(StatusPageWithPipe, ACorvaneThatDoesNotAnswerIsShownSoAndNoCommandIsSaidDone) {
    Connect([](std::string_view request) -> std::optional<std::string> {
        if (testing_support::CommandOf(request) == "104") return testing_support::IdOf(request) + "|0|0";
        return std::nullopt;
    });
    const std::string status = Page({"service=status"});
    EXPECT_NE(status.find("<H2>Corvane status: <Img src=notanswering.gif border=\"0\" title=\"Corvane is not "
                          "answering\" style=\"vertical-align:-10px;\"><br></H2><H3>Corvane is not "
                          "answering</H3><br>Program version - "),
              std::string::npos)
        << status;
    EXPECT_NE(status.find("Module status information not available<BR>(Timeout while waiting for "
                          "server reply)"),
              std::string::npos);
    EXPECT_EQ(status.find("Running as"), std::string::npos);

    const std::string pause = Page({"pause=smtp"});
    EXPECT_NE(pause.find("<H2>Pausing</H2><p class=\"command-outcome\">SMTP server: the pause was sent, not "
                         "confirmed: Corvane may still carry it out when it answers again.</p><P>"),
              std::string::npos)
        << pause;
    const std::string exit = Page({"control=exit", "statusicon=1"});
    EXPECT_NE(
        exit.find("Shut down requested. The request was sent, not confirmed: Corvane may still carry it "
                  "out when it answers again."),
        std::string::npos)
        << exit;
    EXPECT_NE(exit.find("<H3 align=\"left\">Corvane status: <Img src=notanswering.gif"), std::string::npos);
}

TEST_F(StatusPageWithPipe, ExitGoesThroughThePipeAndARestartStartsTheLoader) {
    Connect([this](std::string_view request) -> std::optional<std::string> {
        {
            std::lock_guard lock(requests_mutex_);
            requests_.emplace_back(request.substr(request.find('|') + 1));
        }
        return testing_support::IdOf(request) + "|0|Corvane is shutting down";
    });
    Lines opened;
    context_.machine.shell_open = [&](std::string_view file, std::string_view) {
        opened.emplace_back(file);
        return 42;
    };
    Page({"control=exit"});
    EXPECT_EQ(session_.Lines().back(), "mail.example.test: Corvane is shutting down");
    Page({"control=restart", "loader=1"});
    EXPECT_EQ(opened, Lines{settings_.CorvaneDir + "loader.exe"});
    EXPECT_EQ(clock_.slept_ms, 1000);
    // The restart does not wait for its reply, so its request may still be on its way.
    for (int i = 0; i < 300; ++i) {
        {
            std::lock_guard lock(requests_mutex_);
            if (requests_.size() >= 3) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(requests_mutex_);
    EXPECT_EQ(requests_, (Lines{"104", "101", "101"}));
    EXPECT_TRUE(windows_.messages.empty());
}

}  // namespace
