#include "corvane/user_list.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

TEST(UserList, FullNamesComeFromTheFirstMatchingLine) {
    testing_support::TempDir temp;
    temp.Write("MAIL/CMAIL.USR",
               "U;Admin;Postmaster\r\nshort\r\nU;;nobody\r\nU;bob;Bob Example; the second\r\nU;BOB;Other\r\n"
               "U;carol\r\n");
    corvane::CorvaneSettings settings;
    settings.MailboxRoot = temp.str() + "\\MAIL\\";
    const platform::Files files;
    struct Case {
        const char* name;
        const char* full_name;
    };
    const Case cases[] = {
        {"bob", "Bob Example; the second"},
        {"Bob", "Bob Example; the second"},
        {"admin", "Postmaster"},
        {"carol", ""},
        {"nobody", ""},
        {"", ""},
        {"short", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(corvane::LookupFullName(files, settings, c.name), c.full_name);
    }
    settings.MailboxRoot = temp.str() + "\\missing\\";
    EXPECT_EQ(corvane::LookupFullName(files, settings, "bob"), "");
}

}  // namespace
