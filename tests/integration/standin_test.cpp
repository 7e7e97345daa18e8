// The server binary with the stand-in for Corvane on the demo installation: the status page over
// the command pipe, module control, shutdown and start through the loader, and the logs.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "with_standin.h"

namespace {

using integration_testing::WithStandin;
using testing_support::BasicAuthorization;
using testing_support::Exchange;
using testing_support::ServerProcess;

TEST_F(WithStandin, StatusPageShowsTheModulesTheStandinReportsAndPausingChangesThem) {
    StartStandin();
    StartServer();
    const std::string start =
        Exchange(port_, testing_support::GetRequest("/", BasicAuthorization("Admin", "adminpw"))).body;
    EXPECT_NE(start.find("<H2>Corvane status: <Img src=up.gif"), std::string::npos) << start;
    EXPECT_NE(
        start.find("<H3>Running as program</H3><br>Program version - 4.73<BR>Hostname - demo.corvane.test<BR>"
                   "Core process - <font color=\"green\">running</font><BR>"
                   "SMTP server - <font color=\"green\">running</font><BR>"),
        std::string::npos);
    EXPECT_NE(start.find("<input type=\"radio\" name=\"pause\" value=\"smtp\">Pause SMTP server"),
              std::string::npos);
    EXPECT_NE(start.find("<H2>Mail queue status</H2>"), std::string::npos);

    // What Corvane did, read back from its status after the command.
    EXPECT_NE(Page("action=tools&pause=smtp")
                  .find("<H2>Pausing</H2><p class=\"command-outcome\">SMTP server "
                        "paused.</p>"),
              std::string::npos);
    const std::string paused = Page("action=tools&service=status");
    EXPECT_NE(paused.find("SMTP server - <font color=\"yellow\">paused</font><BR>"), std::string::npos);
    // The paused module is offered for an unpause, no longer for a pause.
    EXPECT_NE(paused.find("name=\"unpause\" value=\"smtp\">Unpause SMTP server"), std::string::npos)
        << paused;
    EXPECT_EQ(paused.find("name=\"pause\" value=\"smtp\">"), std::string::npos);
    EXPECT_NE(
        Page("action=tools&unpause=smtp").find("<p class=\"command-outcome\">SMTP server unpaused.</p>"),
        std::string::npos);
    EXPECT_NE(
        Page("action=tools&service=status").find("SMTP server - <font color=\"green\">running</font><BR>"),
        std::string::npos);
    // Where no program has windows, that Corvane's are missing is said once, not on every page.
    if (!ServerProcess::UnderWine()) {
        const auto lines = server_.OutputLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[session] WARNING: Corvane window not found"), 1);
    }
    // Both are in the audit trail, with what Corvane answered.
    const std::string trail = Page("action=tools&service=audit");
    ASSERT_NE(trail.find("<td>pause: smtp, reply: "), std::string::npos) << trail;
    EXPECT_LT(trail.find("<td>unpause: smtp, reply: "), trail.find("<td>pause: smtp, reply: ")) << trail;
}

TEST_F(WithStandin, ShutdownEndsTheStandinAndTheLoaderStartsItAgain) {
    ASSERT_EQ(
        std::system(("'" + testing_support::SourcePath("tools/corvane-standin/install-loader.sh") + "' '" +
                     corvane_.string() + "' '" + CORVANE_STANDIN_BINARY + "' --frame-window 4242")
                        .c_str()),
        0);
    StartStandin();
    StartServer();
    EXPECT_NE(Page("action=tools&control=exit").find("Shut down requested."), std::string::npos);
    EXPECT_EQ(standin_.WaitForExit(std::chrono::seconds(10)), 0);
    EXPECT_TRUE(server_.WaitForLine(
        [](std::string_view line) { return line == "[session] demo.corvane.test: Disconnected."; }));

    // Without the pipe the page falls back to the windows, and there are none.
    const std::string down = Page("action=tools&service=status");
    EXPECT_NE(down.find("<Img src=down.gif"), std::string::npos) << down;
    EXPECT_NE(down.find("Core process - <font color=\"red\">not running</font><BR>"), std::string::npos);

    Page("action=tools&control=start&loader=1");
    detached_ = true;
    EXPECT_TRUE(WaitConnected(2));
    EXPECT_TRUE(WaitUntilUp());
    EXPECT_TRUE(server_.WaitForLine(
        [](std::string_view line) { return line == "[session] Admin command start received"; }));
}

TEST_F(WithStandin, LogsShowTheNewestEntriesAndTheHoldgateSummary) {
    ASSERT_EQ(std::system(("'" + testing_support::SourcePath("tools/prepare-demo-logs.sh") + "' '" +
                           corvane_.string() + "' >/dev/null")
                              .c_str()),
              0);
    // Without its files, the POP3 server's log is not offered.
    for (const auto& entry : std::filesystem::directory_iterator(corvane_ / "LOGS")) {
        if (entry.path().filename().string().starts_with("POP")) std::filesystem::remove(entry.path());
    }
    StartStandin();
    StartServer();
    const std::string core = Page("action=tools&log=core");
    EXPECT_NE(
        core.find("<H2>Core log, latest entries</H2><SCRIPT language=\"JavaScript1.1\" "
                  "src=\"logfilter.js\"></SCRIPT><FORM onSubmit=\"filterText(this.logtext,this.filter); "
                  "return false;\"><label><span class=\"sr-only\">core log</span><TEXTAREA "
                  "name=\"logtext\""),
        std::string::npos)
        << core;
    // The logs the demo has, and only those, are offered on every log page.
    EXPECT_NE(
        core.find("<p class=\"log-links\"><strong>Core</strong> | <a href=\"/?action=tools&amp;log=smtps\">"
                  "SMTP server</a> | <a href=\"/?action=tools&amp;log=smtpe\">SMTP end-to-end client</a> | "
                  "<a href=\"/?action=tools&amp;log=smtpc\">SMTP relay client</a> | "
                  "<a href=\"/?action=tools&amp;log=imap\">IMAP4 server</a> | "
                  "<a href=\"/?action=tools&amp;log=maiser\">Maiser</a> | "
                  "<a href=\"/?action=tools&amp;log=holdgate\">Holdgate</a></p>"),
        std::string::npos);
    EXPECT_NE(Page("action=tools&log=smtps").find("filterText(this.form.logtext,this.form.filter)"),
              std::string::npos);
    const std::string holdgate = Page("action=tools&log=holdgate");
    EXPECT_NE(holdgate.find("<H2>Log summary</H2><H4>From "), std::string::npos) << holdgate;
    EXPECT_NE(holdgate.find("<h3>TOTALS</H3>"), std::string::npos);
}

// Corvane's process stalled: its command interface takes the commands and answers none of them in
// time, and carries them out later. The page shows Corvane as not answering, neither up nor down,
// and says of each command that it went out unconfirmed, never that it was done.
TEST_F(WithStandin, ACorvaneThatDoesNotAnswerIsShownSoAndNothingSentToItIsSaidDone) {
    StartStandin({"--fault", "no-reply:504,501,601,701"});
    StartServer();
    const std::string status = Page("action=tools&service=status");
    EXPECT_NE(status.find("<H2>Corvane status: <Img src=notanswering.gif border=\"0\" title=\"Corvane is not "
                          "answering\" style=\"vertical-align:-10px;\"><br></H2><H3>Corvane is not "
                          "answering</H3><br>"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find("(Timeout while waiting for server reply)"), std::string::npos);
    EXPECT_EQ(status.find("Running as program"), std::string::npos);
    EXPECT_EQ(status.find("up.gif"), std::string::npos);

    const std::string not_confirmed =
        " sent, not confirmed: Corvane may still carry it out when it answers again.";
    EXPECT_NE(Page("action=tools&pause=smtp")
                  .find("<H2>Pausing</H2><p class=\"command-outcome\">SMTP server: the pause was" +
                        not_confirmed + "</p><P>"),
              std::string::npos);
    EXPECT_NE(Page("action=tools&service=newuser&accountname=carol&fullname=Carol&accountpasswd=c4rol")
                  .find("<H3>New user <U>carol</U>" + not_confirmed + "</H3><BR>"),
              std::string::npos);
    EXPECT_NE(Page("action=tools&service=alias&alias=help&realaddress=alice%40demo.corvane.test")
                  .find("<H3>New alias <U>help</U>" + not_confirmed + "</H3><BR>"),
              std::string::npos);
    // And so it did: the stand-in went on with what it was told.
    EXPECT_NE(CorvaneSees("--show-aliases").find("help=alice@demo.corvane.test\n"), std::string::npos);
}

}  // namespace
