#include "corvane/settings_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "corvane/ver_info.h"
#include "support/fake_registry.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"

namespace {

using Lines = std::vector<std::string>;

constexpr const char* kBaseDirKey = "SOFTWARE\\Classes\\Software\\Corvane\\BaseDir";

// A temporary Corvane folder and the context that reads it.
class CorvaneFolder : public ::testing::Test {
protected:
    CorvaneFolder() {
        context.UpdateSettings([&](corvane::CorvaneSettings& s) { s.CorvaneDir = dir; });
    }

    testing_support::TempDir temp;
    const std::string dir = temp.str() + "\\";
    testing_support::TestMachine machine;
    platform::Files& files = machine.files;
    testing_support::FakeRegistry& registry = machine.registry;
    text::LogList session;
    corvane::CorvaneContext context{machine.machine(), session};
};

TEST_F(CorvaneFolder, LocateCorvaneTriesTheRegistryThenTheConfiguredFolder) {
    temp.MakeFolder("registered");
    temp.MakeFolder("configured");
    const std::string registered = dir + "registered";
    const std::string configured = dir + "configured";
    const std::string missing = dir + "missing";
    struct Case {
        const char* name;
        std::optional<std::string> base_dir;
        std::string configured;
        std::string expected;
    };
    const Case cases[] = {
        {"registry first", registered, configured, registered + "\\"},
        {"registry folder missing", missing, configured, configured + "\\"},
        {"registry value empty", "", configured, configured + "\\"},
        {"no registry value", std::nullopt, configured + "\\", configured + "\\"},
        {"neither exists", missing, missing, ""},
        {"nothing configured", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::FakeRegistry fresh;
        if (c.base_dir) fresh.Set(kBaseDirKey, "", *c.base_dir);
        const corvane::CorvaneContext located(
            {files, fresh, machine.clock, machine.windows, machine.services}, session);
        EXPECT_EQ(corvane::LocateCorvane(located, c.configured), c.expected);
    }
}

TEST_F(CorvaneFolder, LocateCorvaneLeavesABareDriveAsItIs) {
    // On Windows the map is ignored and "C:" is the drive's current folder.
    files.SetDriveMap({{'C', temp.str()}});
    EXPECT_EQ(corvane::LocateCorvane(context, "C:"), "C:");
}

TEST_F(CorvaneFolder, WithoutAFolderOnlyTheWarningIsLogged) {
    context.UpdateSettings([](corvane::CorvaneSettings& s) {
        s.CorvaneDir.clear();
        s.HostName = "earlier";
    });
    corvane::ReadCorvaneSettings(context);
    EXPECT_EQ(session.Lines(), Lines{"WARNING: Corvane not found on this computer!"});
    EXPECT_EQ(context.Settings()->HostName, "earlier");
    EXPECT_EQ(context.Settings()->MailQueueDir, "");
}

TEST_F(CorvaneFolder, WithoutCorvaneIniEveryFieldTakesItsDefault) {
    corvane::ReadCorvaneSettings(context);
    const auto snapshot = context.Settings();
    const auto& s = *snapshot;
    EXPECT_EQ(session.Lines(), (Lines{"Corvane settings retrieved.", "Standard daemon settings retrieved."}));
    EXPECT_EQ(s.CorvaneVersion, "");
    EXPECT_EQ(s.MailQueueDir, dir + "QUEUE");
    EXPECT_EQ(s.SmtpQueueDir, dir + "QUEUE");
    EXPECT_EQ(s.MailboxRoot, dir + "MAIL\\");
    EXPECT_FALSE(s.ShortMailboxNames);
    EXPECT_EQ(s.Logs.core, dir + "LOGS\\CORV~Y~M.LOG");
    EXPECT_EQ(s.Logs.smtp_e2e, dir + "LOGS\\SMTE~Y~M.LOG");
    EXPECT_EQ(s.Logs.smtp_relay, dir + "LOGS\\SMTC~Y~M.LOG");
    EXPECT_EQ(s.Logs.pop3, dir + "LOGS\\POP~Y~M.LOG");
    EXPECT_EQ(s.Logs.imap, dir + "LOGS\\IMAP~Y~M.LOG");
    EXPECT_EQ(s.Logs.smtp_server, dir + "LOGS\\SMTP~Y~M.LOG");
    EXPECT_EQ(s.Logs.maiser, dir + "LOGS\\MAISER.LOG");
    EXPECT_EQ(s.MaiserPasswordFile, "");
    EXPECT_EQ(s.PostmasterName, "ADMIN");
    EXPECT_EQ(s.AliasFile, "");
    EXPECT_EQ(s.ScratchDir, "");
    EXPECT_EQ(s.HostName, "host");
    EXPECT_EQ(s.PostmasterPassword, "");
    // Daemons without an ini file are not installed.
    EXPECT_EQ(s.Logs.junkward, "");
    EXPECT_EQ(s.Logs.holdgate, "");
    EXPECT_EQ(s.Logs.scanmoat, "");
}

TEST_F(CorvaneFolder, ReadsCorvaneIniAndTheDaemonsIniFiles) {
    const std::string postmaster = "postmaster" + std::string(80, 'x');
    temp.Write("corvane.ini",
               "# Corvane\r\n"
               "[General]\r\n"
               "mailqueue : " +
                   dir +
                   "MQ\r\n"
                   "smtpqueue: " +
                   dir +
                   "SQ\r\n"
                   "newmail_path: " +
                   dir +
                   "MAIL\\~8\r\n"
                   "myname : mail.example.com\r\n"
                   "[Corvane]\r\n"
                   "logfile : " +
                   dir +
                   "LOG\\core~Y~M.LOG   # moved\r\n"
                   "postmaster: " +
                   postmaster +
                   "\r\n"
                   "aliasfile: " +
                   dir +
                   "alias.txt\r\n"
                   "scratch :\r\n"
                   "[CorvaneS]\r\n"
                   "logfile: " +
                   dir +
                   "LOG\\smtps~Y~M.LOG\r\n"
                   "[Maiser]\r\n"
                   "Admin_Passwords : " +
                   dir + "maiser.pw\r\n");
    // Eight-character folder names: the postmaster's folder is POSTMAST.
    temp.Write("MAIL/postmast/PASSWD.CV",
               "# Corvane User Information File\r\nPOP3_access: secret\r\nAPOP_secret: \r\n");
    temp.Write("junkward.ini", "[Junkward]\r\nlogfile=" + dir + "LOG\\junk~Y~W.LOG\r\n");
    temp.Write("Holdgate.ini", "[Holdgate]\r\nenabled=1\r\n");

    corvane::ReadCorvaneSettings(context);
    const auto snapshot = context.Settings();
    const auto& s = *snapshot;
    EXPECT_EQ(session.Lines(), (Lines{"Corvane settings retrieved.", "Standard daemon settings retrieved."}));
    EXPECT_EQ(s.MailQueueDir, dir + "MQ");
    EXPECT_EQ(s.SmtpQueueDir, dir + "SQ");
    EXPECT_EQ(s.MailboxRoot, dir + "MAIL\\");
    EXPECT_TRUE(s.ShortMailboxNames);
    EXPECT_EQ(s.HostName, "mail.example.com");
    EXPECT_EQ(s.Logs.core, dir + "LOG\\core~Y~M.LOG");
    EXPECT_EQ(s.Logs.smtp_server, dir + "LOG\\smtps~Y~M.LOG");
    EXPECT_EQ(s.Logs.smtp_e2e, dir + "LOGS\\SMTE~Y~M.LOG");
    EXPECT_EQ(s.Logs.maiser, dir + "LOGS\\MAISER.LOG");
    EXPECT_EQ(s.MaiserPasswordFile, dir + "maiser.pw");
    EXPECT_EQ(s.PostmasterName, text::ToUpper(postmaster.substr(0, 80)));
    EXPECT_EQ(s.AliasFile, text::ToUpper(dir + "alias.txt"));
    EXPECT_EQ(s.ScratchDir, "");
    EXPECT_EQ(s.PostmasterPassword, "secret");
    EXPECT_EQ(s.Logs.junkward, dir + "LOG\\junk~Y~W.LOG");
    EXPECT_EQ(s.Logs.holdgate, dir + "LOGS\\hg~Y~W.LOG");
    EXPECT_EQ(s.Logs.scanmoat, "");
}

TEST_F(CorvaneFolder, NewmailPathMarkersAreRemovedOnce) {
    struct Case {
        const char* newmail_path;
        const char* mailbox_root;
        bool short_names;
    };
    const Case cases[] = {
        {"D:\\MAIL\\~8", "D:\\MAIL\\", true},   {"D:\\MAIL\\~N", "D:\\MAIL\\", false},
        {"D:\\MAIL\\~N~8", "D:\\MAIL\\", true}, {"D:\\~8MAIL\\~8", "D:\\MAIL\\~8", true},
        {"D:\\MAIL\\", "D:\\MAIL\\", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newmail_path);
        temp.Write("corvane.ini", std::string("[General]\r\nnewmail_path: ") + c.newmail_path + "\r\n");
        corvane::ReadCorvaneSettings(context);
        EXPECT_EQ(context.Settings()->MailboxRoot, c.mailbox_root);
        EXPECT_EQ(context.Settings()->ShortMailboxNames, c.short_names);
    }
}

TEST_F(CorvaneFolder, ADaemonWhoseIniVanishedKeepsItsPattern) {
    temp.Write("Holdgate.ini", "[Holdgate]\r\nlogfile=" + dir + "old~Y~W.LOG\r\n");
    corvane::ReadCorvaneSettings(context);
    ASSERT_EQ(context.Settings()->Logs.holdgate, dir + "old~Y~W.LOG");

    std::filesystem::remove(temp.path() / "Holdgate.ini");
    temp.Write("Scanmoat.ini", "[Scanmoat]\r\nlogfile=ignored\r\n");
    corvane::ReadCorvaneSettings(context);
    EXPECT_EQ(context.Settings()->Logs.holdgate, dir + "old~Y~W.LOG");
    // Scanmoat spells its key LogFile; the lookup ignores case.
    EXPECT_EQ(context.Settings()->Logs.scanmoat, "ignored");
}

TEST_F(CorvaneFolder, ReadLoadedProtocolsSetsABitPerModuleOfTheProtocolsSection) {
    temp.Write("corvane.ini",
               "[General]\r\n"
               "smtp : c:\\corvane\\corvaneE.dll\r\n"
               "[Protocols]\r\n"
               "c:\\corvane\\corvanes.dll\r\n"
               "C:\\Corvane\\CorvaneP.dll # POP3\r\n"
               "; c:\\corvane\\corvanei.dll\r\n"
               "c:\\corvane\\CORVANEB.DLL\r\n");
    EXPECT_EQ(corvane::ReadLoadedProtocols(context, *context.Settings()), (1u << 0) | (1u << 1) | (1u << 10));

    temp.Write("corvane.ini", "[Protocols]\r\nc:\\corvane\\corvanew.dll\r\n");
    EXPECT_EQ(corvane::ReadLoadedProtocols(context, *context.Settings()), 1u << 7);

    context.UpdateSettings([](corvane::CorvaneSettings& s) { s.CorvaneDir.clear(); });
    EXPECT_EQ(corvane::ReadLoadedProtocols(context, *context.Settings()), 0u);
}

TEST_F(CorvaneFolder, ReadsTheProductVersionOfTheDemoExecutable) {
    const std::string demo = testing_support::SourcePath("demo/corvane.exe");
    if (!std::filesystem::exists(demo)) GTEST_SKIP() << demo << " is not there yet";
    std::filesystem::copy_file(demo, temp.path() / "corvane.exe");
    corvane::ReadCorvaneSettings(context);
    EXPECT_EQ(context.Settings()->CorvaneVersion, "4.73");
    EXPECT_EQ(session.Lines().front(), "Corvane version 4.7.3.0 found.");
}

#ifndef _WIN32
// Outside Windows the version record is found by scanning the file for its signature, so a
// handmade file can carry any record.
std::string VersionFile(std::uint32_t product_high, std::uint32_t product_low, std::size_t words = 13) {
    const std::uint32_t record[13] = {0xFEEF04BD,  0x00010000, 0x00010002, 0x00030004, product_high,
                                      product_low, 0x3F,       0,          0x40004,    1,
                                      0,           0,          0};
    std::string bytes("MZ\x90\0pad!", 8);  // keeps the record DWORD-aligned
    for (std::size_t i = 0; i < words; ++i) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((record[i] >> shift) & 0xFF);
    }
    return bytes;
}

TEST_F(CorvaneFolder, VersionIsMajorMinorAndReleaseCutToSixCharacters) {
    struct Case {
        std::uint32_t high;
        std::uint32_t low;
        const char* logged;
        const char* version;
    };
    const Case cases[] = {
        {0x00040007, 0x00030000, "Corvane version 4.7.3.0 found.", "4.73"},
        {0x000A000C, 0x00220005, "Corvane version 10.12.34.5 found.", "10.123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        temp.Write("corvane.exe", VersionFile(c.high, c.low));
        corvane::ReadCorvaneSettings(context);
        EXPECT_EQ(session.Lines().at(session.Lines().size() - 3), c.logged);
        EXPECT_EQ(context.Settings()->CorvaneVersion, c.version);
    }
}

TEST_F(CorvaneFolder, AnUnreadableVersionRecordEndsTheReadingBeforeTheIni) {
    temp.Write("corvane.exe", VersionFile(0x00040007, 0x00030000, 5));
    temp.Write("corvane.ini", "[General]\r\nmyname: mx\r\n");
    try {
        corvane::ReadCorvaneSettings(context);
        FAIL() << "no error";
    } catch (const corvane::VersionInfoError& error) {
        EXPECT_STREQ(error.what(), "Fixed file information record wrong size");
        EXPECT_EQ(error.ClassName(), "VersionInfoError");
    }
    EXPECT_TRUE(session.Lines().empty());
    EXPECT_EQ(context.Settings()->HostName, "");
}
#endif

}  // namespace
