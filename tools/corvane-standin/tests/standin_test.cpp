// The stand-in as the server meets it: the real binary on a temporary installation, asked over
// its pipe, its files and its log read back byte for byte.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "corvane/corvane_settings.h"
#include "corvane/users.h"
#include "platform/clock.h"
#include "platform/pipes.h"
#include "standin_process.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using platform::PipeConnection;
using standin_testing::RunStandin;
using standin_testing::StandinProcess;
using testing_support::ReadWholeFile;
using testing_support::TempDir;

constexpr std::string_view kHost = "test.host";
constexpr std::string_view kPipeName = "test.host.corvane.commandPipe";
constexpr std::string_view kMaiserPassword = "s3cret";
constexpr std::string_view kBobPasswordFile =
    "# Corvane User Information File\r\n; kept as it is\r\nPop3_Access : old\r\nAPOP_secret: \r\n";
constexpr std::string_view kDefaultStatus =
    "@ -Online\r\nS -Online\r\nP -Online\r\nI -Not active\r\nE -Online\r\nC -Online\r\nD -Online\r\n"
    "B -Not active\r\nW -Not active\r\nF -Not active\r\nH -Not active\r\nX -Not active";

// The next message, or nothing when none came within timeout (the connection is stopped then).
std::optional<std::string> ReadWithin(PipeConnection& connection, std::chrono::milliseconds timeout) {
    auto reading = std::async(std::launch::async, [&connection]() -> std::optional<std::string> {
        platform::Result<std::string> message = connection.ReadMessage();
        if (!message.ok()) return std::nullopt;
        return std::move(message).Value();
    });
    if (reading.wait_for(timeout) != std::future_status::ready) connection.Stop();
    return reading.get();
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The alias file Corvane keeps, holding the records in the order given.
std::string AliasFile(const std::vector<std::pair<std::string, std::string>>& records) {
    const auto field = [](std::string value) {
        value.resize(180, '\0');
        return value;
    };
    std::string file = "v1.0 Corvane Alias File.\r\n\x1A";
    file.resize(128, '\0');
    for (const auto& [alias, address] : records)
        file += field(alias) + field(address);
    return file;
}

// A Corvane installation with three mailboxes: Admin with its password file, bob with one of his
// own making, alice without one; no [Protocols], so the default modules run.
class Standin : public testing::Test {
protected:
    Standin() : dir_(temp_.path() / "corvane"), pipes_(temp_.path() / "pipes") {
        setenv("CORVANE_PIPE_DIR", pipes_.c_str(), 1);
        temp_.Write("corvane/corvane.ini", "[General]\r\nmyname : " + std::string(kHost) +
                                               "\r\n\r\n[Maiser]\r\nAdmin_Passwords : " +
                                               (temp_.path() / "maiser.pw").string() + "\r\n");
        temp_.Write("maiser.pw", std::string(kMaiserPassword) + "\r\nsecond\r\n");
        temp_.Write("corvane/MAIL/CMAIL.USR", "U;Admin;Postmaster\r\n");
        temp_.Write("corvane/MAIL/Admin/PASSWD.CV", corvane::NewPasswordFile("adminpw"));
        temp_.Write("corvane/MAIL/bob/PASSWD.CV", kBobPasswordFile);
        temp_.MakeFolder("corvane/MAIL/alice");
    }
    ~Standin() override { unsetenv("CORVANE_PIPE_DIR"); }

    void Start(std::vector<std::string> options = {}) {
        ASSERT_NO_FATAL_FAILURE(StartConnected(process_, connection_, std::move(options)));
    }
    void StartConnected(StandinProcess& process, std::unique_ptr<PipeConnection>& connection,
                        std::vector<std::string> options) {
        options.insert(options.begin(), {dir_.string(), "--pipe-dir", pipes_.string()});
        ASSERT_TRUE(process.Start(options)) << "the stand-in did not come up";
        ASSERT_EQ(process.listening_line(), "Listening on " + (pipes_ / kPipeName).string());
        auto opened = platform::OpenPipe(kPipeName);
        ASSERT_TRUE(opened.ok()) << platform::Describe(opened.Error());
        connection = std::move(opened).Value();
    }

    std::optional<std::string> Ask(PipeConnection& connection, std::string_view request,
                                   std::chrono::milliseconds timeout = 10s) {
        EXPECT_TRUE(connection.Write(request).ok());
        return ReadWithin(connection, timeout);
    }
    std::string Ask(std::string_view request) { return Ask(*connection_, request).value_or("(no reply)"); }

    // The status word of the module's line in the reply to 504.
    std::string StatusOf(char letter) {
        for (const auto& line : text::SplitLines(Ask("1|504").substr(4))) {
            if (line[0] == letter) return line.substr(3);
        }
        return "(no line)";
    }

    std::string CoreLog() const {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char name[32];
        std::snprintf(name, sizeof name, "CORV%02d%02d.LOG", local.tm_year % 100, local.tm_mon + 1);
        return ReadWholeFile(dir_ / "LOGS" / name);
    }

    TempDir temp_;
    const fs::path dir_;
    const fs::path pipes_;
    StandinProcess process_;
    std::unique_ptr<PipeConnection> connection_;
};

TEST_F(Standin, ReportsModulesInTheirColumnsAndPausesAndUnpausesThem) {
    ASSERT_NO_FATAL_FAILURE(Start({"--modules", "P=Offline,I=Online,Q=Strange"}));
    EXPECT_EQ(
        Ask("1|504"),
        "1|0|@ -Online\r\nS -Online\r\nP -Offline\r\nI -Online\r\nE -Online\r\nC -Online\r\nD -Online\r\n"
        "B -Not active\r\nW -Not active\r\nF -Not active\r\nH -Not active\r\nX -Not active\r\nQ -Strange");

    const struct {
        const char* request;
        const char* reply;
        char letter;
        const char* status_after;
    } cases[] = {
        {"2|501|S", "2|0|SMTP server paused", 'S', "Offline"},
        {"3|501|S", "3|0|SMTP server paused", 'S', "Offline"},
        {"4|502|S", "4|0|SMTP server unpaused", 'S', "Online"},
        {"5|502|P", "5|0|POP3 server unpaused", 'P', "Online"},
        {"6|501|Q", "6|0|Module Q paused", 'Q', "Offline"},
        {"7|501|B", "7|1|HTTP server is not active", 'B', "Not active"},
        {"8|501|Z", "8|1|Unknown module (Z)", 'Z', "(no line)"},
        {"9|501|SP", "9|1|Unknown module (SP)", 'S', "Online"},
        {"10|502", "10|1|Command 502 needs a parameter", 'S', "Online"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Ask(c.request), c.reply);
        EXPECT_EQ(StatusOf(c.letter), c.status_after);
    }
}

TEST_F(Standin, RepliesAsTheOptionsSay) {
    const struct {
        const char* what;
        std::vector<std::string> options;
        const char* request;
        std::optional<std::string> reply;
    } cases[] = {
        {"the default modules", {}, "5|504", "5|0|" + std::string(kDefaultStatus)},
        {"no frame window", {}, "5|104", "5|0|0"},
        {"a frame window", {"--frame-window", "4242"}, "5|104", "5|0|4242"},
        {"an unknown command", {}, "5|999", "5|1|Unknown command 999"},
        {"no command at all", {}, "5", "5|1|Invalid request"},
        {"too many fields", {"--fault", "too-many-fields"}, "5|504", "5|0|a|b"},
        {"an error status", {"--fault=error-status"}, "5|504", "5|5|Command 504 failed"},
        {"no reply", {"--fault", "no-reply"}, "5|504", std::nullopt},
        {"no reply, but to 501 alone", {"--fault", "no-reply:501"}, "5|104", "5|0|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandinProcess process;
        std::unique_ptr<PipeConnection> connection;
        ASSERT_NO_FATAL_FAILURE(StartConnected(process, connection, c.options));
        EXPECT_EQ(Ask(*connection, c.request, c.reply ? 10s : 500ms), c.reply);
    }
}

TEST_F(Standin, ACutReplyEndsTheConnectionAndGarbageIsNoReplyAtAll) {
    {
        SCOPED_TRACE("cut");
        StandinProcess process;
        std::unique_ptr<PipeConnection> connection;
        ASSERT_NO_FATAL_FAILURE(StartConnected(process, connection, {"--fault", "cut:501"}));
        EXPECT_EQ(Ask(*connection, "5|501|S"), "5|0");
        EXPECT_TRUE(connection->ReadMessage().Failed(platform::ErrorKind::kPeerClosed));
        auto again = platform::OpenPipe(kPipeName);
        ASSERT_TRUE(again.ok()) << "a new client is served";
        connection_ = std::move(again).Value();
        EXPECT_EQ(StatusOf('S'), "Offline") << "carried out all the same";
    }
    {
        SCOPED_TRACE("garbage");
        StandinProcess process;
        std::unique_ptr<PipeConnection> connection;
        ASSERT_NO_FATAL_FAILURE(StartConnected(process, connection, {"--fault", "garbage"}));
        const auto first = Ask(*connection, "5|504");
        ASSERT_TRUE(first);
        EXPECT_FALSE(first->starts_with("5|0|"));
        EXPECT_EQ(Ask(*connection, "5|504"), first) << "the same bytes for the same request";
        EXPECT_NE(Ask(*connection, "6|504"), first);
    }
}

TEST_F(Standin, RegistersUsersAndSetsPasswordsInCorvanesFiles) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const fs::path mail = dir_ / "MAIL";
    const struct {
        const char* request;
        const char* reply;
        fs::path file;
        std::string contents_after;
    } cases[] = {
        {"1|601|carol|Carol Example", "1|0|User carol registered", mail / "CMAIL.USR",
         "U;Admin;Postmaster\r\nU;carol;Carol Example\r\n"},
        {"2|601|CAROL|Someone Else", "2|1|User CAROL already exists", mail / "CMAIL.USR",
         "U;Admin;Postmaster\r\nU;carol;Carol Example\r\n"},
        {"3|601|../x|Escaping", "3|1|Invalid user parameter", mail / "CMAIL.USR",
         "U;Admin;Postmaster\r\nU;carol;Carol Example\r\n"},
        {"4|602|alice|first pw", "4|0|Password changed for alice", mail / "alice" / "PASSWD.CV",
         "# Corvane User Information File\r\nPOP3_access: first pw\r\nAPOP_secret: \r\n"},
        {"5|602|alice|a|b", "5|0|Password changed for alice", mail / "alice" / "PASSWD.CV",
         "# Corvane User Information File\r\nPOP3_access: a|b\r\nAPOP_secret: \r\n"},
        {"6|602|bob|new", "6|0|Password changed for bob", mail / "bob" / "PASSWD.CV",
         "# Corvane User Information File\r\n; kept as it is\r\nPOP3_access: new\r\nAPOP_secret: \r\n"},
        {"7|602|bob|", "7|1|Invalid password", mail / "bob" / "PASSWD.CV",
         "# Corvane User Information File\r\n; kept as it is\r\nPOP3_access: new\r\nAPOP_secret: \r\n"},
        {"8|602|nobody|pw", "8|1|Mailbox nobody not found", mail / "nobody", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Ask(c.request), c.reply);
        EXPECT_EQ(ReadWholeFile(c.file), c.contents_after);
    }
    EXPECT_FALSE(fs::exists(mail / "nobody"));
}

TEST_F(Standin, KeepsTheAliasFileSortedWithoutRegardToCaseAndRefusesATakenAlias) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Ask("1|701|sales|bob@test.host"), "1|0|Alias sales created");
    EXPECT_EQ(Ask("2|701| help | postmaster@test.host "), "2|0|Alias help created");
    EXPECT_EQ(Ask("3|701|Info|alice@test.host"), "3|0|Alias Info created");
    EXPECT_EQ(Ask("4|701|INFO|carol@test.host"), "4|1|Alias INFO already exists");
    EXPECT_EQ(Ask("5|701|lonely"), "5|1|Invalid alias parameter");
    EXPECT_EQ(Ask("6|701|" + std::string(181, 'a') + "|x@test.host"), "6|1|Alias or address too long");

    const std::string expected = AliasFile(
        {{"help", "postmaster@test.host"}, {"Info", "alice@test.host"}, {"sales", "bob@test.host"}});
    const std::string file = ReadWholeFile(dir_ / "ALIAS.DAT");
    EXPECT_EQ(file.size(), 128u + 3 * 360u);
    EXPECT_TRUE(file == expected) << "the alias file differs";
}

TEST_F(Standin, ShowsWhatCorvaneReadsFromAMailboxFolder) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* what;
        Files files;
        const char* shown;
    } cases[] = {
        {"forwarding to two addresses without a local copy",
         {{"FORWARD",
           "Forward-To : one@example.net\r\nforward-to : not.a.key@example.net\r\nDeliver-Also : N\r\n"
           "Forward-To:two@example.net\r\nDeliver-Also : Y\r\n"}},
         "forward: one@example.net\nforward: two@example.net\ndeliver-also: N\n"
         "autoreply: off\nimap-lock: no\n"},
        {"a FORWARD without the flag delivers also",
         {{"FORWARD", "Forward-To : one@example.net\r\n"}},
         "forward: one@example.net\ndeliver-also: Y\nautoreply: off\nimap-lock: no\n"},
        {"a dated autoreply with tokens over AREPLY.CV, its never-reply list and the IMAP lock",
         {{"AREPLY.CFG", "4, 20240301, 20240315, 0000, 2400, AR.TXT, 1\r\n"},
          {"AR.TXT", "Away until ~D.\r\nPath C:\\mail\0"s},
          {"AREPLY.CV", "Not this one"},
          {"AREPLY.KFS", "news@example.com\r\n\r\nspam@example.org"},
          {"mailboxp.lck", "locked"}},
         "autoreply: dated 20240301 20240315 tokens\nreply-text: Away until ~D.\\r\\nPath C:\\\\mail\\0\n"
         "never-reply: news@example.com\nnever-reply: spam@example.org\nimap-lock: yes\n"},
        {"a dated rule after a line too short to be one, without tokens",
         {{"AREPLY.CFG", "4, 20240301, 20240315\r\n  4, 20261220, 20270106, 0000, 2400, AR.TXT  \r\n"},
          {"AR.TXT", "Away"}},
         "autoreply: dated 20261220 20270106\nreply-text: Away\nimap-lock: no\n"},
        {"AREPLY.CV alone",
         {{"AREPLY.CV", "Gone\n"}},
         "autoreply: until cancelled\nreply-text: Gone\\n\nimap-lock: no\n"},
        {"a dated rule without AR.TXT",
         {{"AREPLY.CFG", "4, 20240301, 20240315, 0000, 2400, AR.TXT\r\n"}},
         "autoreply: off\nimap-lock: no\n"},
        {"AREPLY alone is off, its text kept",
         {{"AREPLY", "Old text"}},
         "autoreply: off\nreply-text: Old text\nimap-lock: no\n"},
        {"nothing set", {}, "autoreply: off\nimap-lock: no\n"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Asked in another case than the folder's, as a login name may come.
        const std::string folder = "Case" + std::to_string(++number);
        temp_.MakeFolder("corvane/MAIL/" + folder);
        for (const auto& [name, contents] : c.files)
            temp_.Write("corvane/MAIL/" + folder + "/" + name, contents);
        const auto run = RunStandin({dir_.string(), "--show-mailbox", text::ToUpper(folder)});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, c.shown);
    }
}

TEST_F(Standin, ShowsTheAliasFileRecordByRecordInFileOrder) {
    const auto show = [&] { return RunStandin({dir_.string(), "--show-aliases"}); };
    const auto missing = show();
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.output, "") << "a missing alias file holds no aliases";

    const std::string longest_alias(180, 'a');
    const std::string longest_address = std::string(168, 'b') + "@example.net";
    temp_.Write("corvane/ALIAS.DAT", AliasFile({{"zeta", "alice@test.host"},
                                                {longest_alias, longest_address},
                                                {"Info", "bob@test.host"}}));
    const auto shown = show();
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.output,
              "zeta=alice@test.host\n" + longest_alias + "=" + longest_address + "\nInfo=bob@test.host\n");
}

TEST_F(Standin, ShowingEndsWithStatusOneWithoutTheMailboxOrTheInstallation) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"no such mailbox", {dir_.string(), "--show-mailbox", "nobody"}},
        {"a name outside the mailbox root", {dir_.string(), "--show-mailbox", "../MAIL"}},
        {"no installation", {(temp_.path() / "none").string(), "--show-aliases"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = RunStandin(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
    }
}

TEST_F(Standin, CarriesOutTheReloadMailOnlyUnderTheMaiserPassword) {
    corvane::CorvaneSettings settings;
    settings.HostName = kHost;
    const auto reload_mail = [&](std::string_view password) {
        return corvane::ReloadMessage(settings, "Admin", password, platform::SystemClock().Now());
    };
    const fs::path message = dir_ / "QUEUE" / "reload.101";
    // One that waits in the queue before the stand-in starts is carried out at once.
    temp_.Write("corvane/QUEUE/reload.101", reload_mail(kMaiserPassword));
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(message); }));
    EXPECT_NE(CoreLog().find(" Maiser: users reloaded, 1 users\r\n"), std::string::npos) << CoreLog();

    const struct {
        const char* what;
        std::string mail;
        const char* logged;
    } cases[] = {
        {"after a new user", "", " Maiser: users reloaded, 2 users\r\n"},
        {"a wrong password", reload_mail("guess"), " Maiser: reload.101 refused, wrong password\r\n"},
        {"the second password line", reload_mail("second"),
         " Maiser: reload.101 refused, wrong password\r\n"},
        {"no command", "PASSWORD s3cret\r\n", " Maiser: reload.101 holds no command\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t log_size = CoreLog().size();
        if (c.mail.empty()) {
            ASSERT_EQ(Ask("1|601|dora|Dora Example"), "1|0|User dora registered");
            temp_.Write("corvane/QUEUE/reload.101", reload_mail(kMaiserPassword));
        } else {
            temp_.Write("corvane/QUEUE/reload.101", c.mail);
        }
        EXPECT_TRUE(WaitUntil([&] { return !fs::exists(message); })) << "deleted either way";
        EXPECT_TRUE(WaitUntil([&] { return CoreLog().find(c.logged, log_size) != std::string::npos; }))
            << CoreLog().substr(log_size);
    }
}

TEST_F(Standin, LogsEachCommandInTheCurrentPeriodsCoreLog) {
    ASSERT_NO_FATAL_FAILURE(Start({"--version", "9.87"}));
    ASSERT_EQ(Ask("1|504").substr(0, 4), "1|0|");
    ASSERT_EQ(Ask("2|501|S"), "2|0|SMTP server paused");
    ASSERT_EQ(Ask("3|602|bob|hidden"), "3|0|Password changed for bob");

    const auto lines = text::SplitLines(CoreLog());
    ASSERT_EQ(lines.size(), 4u) << CoreLog();
    const std::string today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[16];
        std::strftime(stamp, sizeof stamp, "%Y%m%d ", &local);
        return std::string(stamp);
    }();
    const char* const texts[] = {
        "Corvane 9.87 (stand-in) started for test.host",
        "Command 504 (status) from pipe",
        "Command 501 (pause) from pipe: SMTP server paused",
        "Command 602 (password) from pipe: Password changed for bob",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(lines[i].substr(0, 9), today);
        EXPECT_EQ(lines[i].substr(16), texts[i]);
    }
    EXPECT_EQ(CoreLog().find("hidden"), std::string::npos) << "no password in the log";
}

TEST_F(Standin, AnIdleClientHoldsUpNoOtherAndRepliesWaitTheDelay) {
    ASSERT_NO_FATAL_FAILURE(Start({"--delay", "300"}));
    auto opened = platform::OpenPipe(kPipeName);
    ASSERT_TRUE(opened.ok());
    const std::unique_ptr<PipeConnection> second = std::move(opened).Value();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask(*second, "7|104"), "7|0|0");
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 300ms);
    EXPECT_EQ(Ask("8|104"), "8|0|0") << "the first client is still served";
}

TEST_F(Standin, EndsWithStatusZeroOnCommand101AndOnTheStopSignals) {
    const struct {
        const char* what;
        int signal_number;  // 0: command 101
    } cases[] = {{"command 101", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandinProcess process;
        std::unique_ptr<PipeConnection> client;
        ASSERT_NO_FATAL_FAILURE(StartConnected(process, client, {}));
        if (c.signal_number == 0) {
            EXPECT_EQ(Ask(*client, "9|101"), "9|0|Corvane is shutting down");
        } else {
            process.Signal(c.signal_number);
        }
        EXPECT_EQ(process.WaitForExit(10s), 0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(pipes_ / kPipeName))) << "the pipe went with it";
        EXPECT_TRUE(CoreLog().ends_with(" Corvane 4.73 (stand-in) stopped\r\n"));
    }
}

TEST_F(Standin, ASecondStandInForTheSamePipeIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Start());
    StandinProcess second;
    EXPECT_FALSE(second.Start({dir_.string(), "--pipe-dir", pipes_.string()}));
    EXPECT_EQ(second.WaitForExit(10s), 1);
    EXPECT_EQ(Ask("1|104"), "1|0|0") << "the first one still serves";
}

TEST_F(Standin, TheInstalledLoaderStartsItInTheBackground) {
    const std::string install = std::string(CORVANE_SOURCE_DIR) +
                                "/tools/corvane-standin/install-loader.sh '" + dir_.string() + "' '" +
                                CORVANE_STANDIN_BINARY + "' --frame-window 77";
    ASSERT_EQ(std::system(install.c_str()), 0);
    // As the server starts it: the loader alone, in the installation folder, and back at once.
    const std::string loader = "cd '" + dir_.string() + "' && ./loader.exe";
    ASSERT_EQ(std::system(loader.c_str()), 0);
    std::unique_ptr<PipeConnection> client;
    ASSERT_TRUE(WaitUntil([&] {
        auto opened = platform::OpenPipe(kPipeName);
        if (opened.ok()) client = std::move(opened).Value();
        return client != nullptr;
    }));
    EXPECT_EQ(Ask(*client, "1|104"), "1|0|77");
    EXPECT_EQ(Ask(*client, "2|101"), "2|0|Corvane is shutting down");
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(fs::symlink_status(pipes_ / kPipeName)); }));
    EXPECT_TRUE(ReadWholeFile(dir_ / "LOGS" / "standin.out").starts_with("Listening on "));
}

}  // namespace
