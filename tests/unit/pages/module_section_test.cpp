// Which modules the pause forms offer, and the words for what a pause or an unpause did.
#include "pages/module_section.h"

#include <gtest/gtest.h>

#include "html_text.h"

namespace {

using corvane::ModuleState;
using pages_testing::Text;

constexpr std::uint16_t kEveryModule = 0xffff;

std::vector<std::string> KeysOf(const std::vector<pages::PauseTarget>& targets) {
    std::vector<std::string> keys;
    for (const auto& target : targets)
        keys.emplace_back(target.key);
    return keys;
}

TEST(PauseChoices, FollowTheStateEachModuleIsInAndItsConfiguration) {
    struct Case {
        const char* what;
        std::string_view reply;
        std::uint16_t loaded;
        std::vector<std::string> to_pause;
        std::vector<std::string> to_unpause;
    };
    const Case cases[] = {
        {"running and paused modules",
         "S -Online\r\nP -Offline\r\nC -Online\r\nI -Not active",
         kEveryModule,
         {"smtp", "smtpc"},
         {"pop3"}},
        {"a module not configured is offered for neither", "S -Online\r\nP -Offline", 0, {}, {}},
        {"not active and not running modules are offered for neither",
         "S -Not active\r\nE -Stopped",
         kEveryModule,
         {},
         {}},
        {"a module the reply does not name", "Q -Online", kEveryModule, {}, {}},
        {"no reply", "", kEveryModule, {}, {}},
        {"a line too short to be one", "S -On", kEveryModule, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeysOf(pages::PauseChoices(c.reply, c.loaded, true)), c.to_pause);
        EXPECT_EQ(KeysOf(pages::PauseChoices(c.reply, c.loaded, false)), c.to_unpause);
    }
}

TEST(PauseForms, SayWhenThereIsNothingToPauseOrUnpause) {
    const std::string none = Text(pages::PauseForms("S -Not active", kEveryModule));
    EXPECT_EQ(none,
              "<BR><p class=\"pause-none\">No module is running: nothing to pause.</p>"
              "<p class=\"pause-none\">No module is paused: nothing to unpause.</p>");
    const std::string unpause = Text(pages::PauseForms("I -Offline", kEveryModule));
    EXPECT_NE(
        unpause.find("<input type=\"radio\" name=\"unpause\" value=\"imap\">Unpause IMAP4 server</label></p>"
                     "<input type=\"hidden\" name=\"unpause\" value=\"none\"><input type=\"Submit\" "
                     "value=\"Unpause\"></form>"),
        std::string::npos)
        << unpause;
}

TEST(PauseOutcomeWords, SayWhatCorvaneDidFromItsStateAfterTheCommand) {
    struct Case {
        bool pause;
        std::optional<std::string> reply;
        std::optional<ModuleState> state_after;
        std::string words;
    };
    const Case cases[] = {
        {true, "SMTP server paused", ModuleState::msPaused, "SMTP server paused."},
        {false, "SMTP server unpaused", ModuleState::msRunning, "SMTP server unpaused."},
        {true, "SMTP server paused", ModuleState::msRunning,
         "SMTP server is still running: the pause did not take."},
        {false, "SMTP server unpaused", ModuleState::msPaused,
         "SMTP server is still paused: the unpause did not take."},
        {true, "ok", ModuleState::msNotRunning, "SMTP server is not running: the pause did not take."},
        {false, "ok", ModuleState::msNotActive, "SMTP server is not active: the unpause did not take."},
        // Corvane's refusal is its answer: the state is not asked for.
        {true, "Error: <not active>", std::nullopt,
         "SMTP server was not paused. Corvane answered: Error: &lt;not active&gt;"},
        {true, "a & b", std::nullopt,
         "SMTP server: pause sent, Corvane answered \"a &amp; b\", but its state afterwards could "
         "not be read."},
        {false, std::nullopt, std::nullopt,
         "SMTP server: the unpause was sent, not confirmed: Corvane may still carry it out when it answers "
         "again."},
    };
    const pages::PauseTarget smtp = *pages::PauseTargetOf("smtp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(Text(pages::PauseOutcomeWords(smtp, c.pause, c.reply, c.state_after)), c.words);
    }
    EXPECT_FALSE(pages::PauseTargetOf("core"));
    EXPECT_FALSE(pages::PauseTargetOf(""));
}

TEST(PollOutcomeWords, NameTheModuleAndWhetherItsWindowWasFound) {
    EXPECT_EQ(Text(pages::PollOutcomeWords("smtpc", true)), "SMTP relay client: poll requested.");
    EXPECT_EQ(Text(pages::PollOutcomeWords("pop3", false)),
              "POP3 client could not be polled: its window was not found.");
    EXPECT_EQ(Text(pages::PollOutcomeWords("<x>", false)), "No module &lt;x&gt; to poll.");
}

}  // namespace
