#include "corvane/password_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/test_machine.h"

namespace {

TEST(MailboxFolderName, TrimsAndCutsTheName) {
    struct Case {
        std::string mailbox;
        bool short_names;
        std::string expected;
    };
    const Case cases[] = {
        {" \tmaximilian\r\n", false, "maximilian"},
        {"maximilian", true, "maximili"},
        {"12345678", true, "12345678"},
        {std::string(90, 'n'), false, std::string(80, 'n')},
        {"   ", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mailbox);
        corvane::CorvaneSettings settings;
        settings.ShortMailboxNames = c.short_names;
        EXPECT_EQ(corvane::MailboxFolderName(settings, c.mailbox), c.expected);
    }
}

class GetMailboxPassword : public ::testing::Test {
protected:
    testing_support::TempDir temp;
    testing_support::TestMachine machine;
    text::LogList session;
    corvane::CorvaneContext context{machine.machine(), session};
};

TEST_F(GetMailboxPassword, ReadsPop3AccessAsTheIniReaderSeesIt) {
    context.UpdateSettings([&](corvane::CorvaneSettings& s) { s.MailboxRoot = temp.str() + "\\"; });
    struct Case {
        const char* passwd_cv;
        const char* expected;
    };
    const Case cases[] = {
        {"# Corvane User Information File\r\nPOP3_access: secret\r\nAPOP_secret: \r\n", "secret"},
        {"pop3_ACCESS :  spaced out  \r\n", "spaced out"},
        {"POP3_access: pa#ss\r\n", "pa"},
        {"POP3_access: pa;ss\r\n", "pa"},
        {"APOP_secret: x\r\n", ""},
        {"POP3_access: first\r\nPOP3_access: second\r\n", "first"},
        // Only keys outside any section count.
        {"[User]\r\nPOP3_access: hidden\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passwd_cv);
        temp.Write("box/PASSWD.CV", c.passwd_cv);
        EXPECT_EQ(corvane::GetMailboxPassword(context, *context.Settings(), "box"), c.expected);
    }
    EXPECT_EQ(corvane::GetMailboxPassword(context, *context.Settings(), "nobody"), "");
    EXPECT_TRUE(session.Lines().empty());
}

TEST_F(GetMailboxPassword, WithoutAMailboxRootLogsAndYieldsEmpty) {
    EXPECT_EQ(corvane::GetMailboxPassword(context, *context.Settings(), "box"), "");
    EXPECT_EQ(session.Lines(), std::vector<std::string>{"Cannot log in; mailbox directory not found"});
}

}  // namespace
