#include "corvane/corvane_context.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/fake_registry.h"

namespace {

TEST(LogMessage, PutsTheHostInFrontWhenAskedAndOnlyWhileTheLogIsOn) {
    platform::Files files;
    testing_support::FakeRegistry registry;
    testing_support::FakeClock clock;
    text::LogList session;
    corvane::CorvaneContext context(files, registry, clock, session);
    context.UpdateSettings([](corvane::CorvaneSettings& s) { s.HostName = "mail.example.test"; });

    corvane::LogMessage(context, "Connected.", true);
    corvane::LogMessage(context, "Corvane settings retrieved.", false);
    session.SetEnabled(false);
    corvane::LogMessage(context, "Disconnected.", true);
    EXPECT_EQ(session.Lines(),
              (std::vector<std::string>{"mail.example.test: Connected.", "Corvane settings retrieved."}));
}

}  // namespace
