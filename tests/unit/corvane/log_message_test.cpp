#include "corvane/corvane_context.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

TEST(LogMessage, PutsTheHostInFrontWhenAskedAndOnlyWhileTheLogIsOn) {
    testing_support::TestMachine machine;
    text::LogList session;
    corvane::CorvaneContext context(machine.machine(), session);
    context.UpdateSettings([](corvane::CorvaneSettings& s) { s.HostName = "mail.example.test"; });

    corvane::LogMessage(context, "Connected.", true);
    corvane::LogMessage(context, "Corvane settings retrieved.", false);
    session.SetEnabled(false);
    corvane::LogMessage(context, "Disconnected.", true);
    EXPECT_EQ(session.Lines(),
              (std::vector<std::string>{"mail.example.test: Connected.", "Corvane settings retrieved."}));
}

}  // namespace
