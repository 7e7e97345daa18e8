// The modules' pause and unpause forms and what they did.
#include "pages/module_section.h"

#include "corvane/command_pipe.h"
#include "text/text.h"

namespace pages {
namespace {

using corvane::ModuleState;

Markup StateWords(ModuleState state) {
    switch (state) {
        case ModuleState::msRunning:
            return "running";
        case ModuleState::msPaused:
            return "paused";
        case ModuleState::msNotActive:
            return "not active";
        case ModuleState::msNotRunning:
            break;
    }
    return "not running";
}

Html ChoiceForm(const std::vector<PauseTarget>& choices, bool pause) {
    const std::string_view name = pause ? "pause" : "unpause";
    Html form("<form method=\"POST\"><input type=\"hidden\" name=\"action\" value=\"tools\"><p>");
    for (const PauseTarget& target : choices) {
        // A label of its own, so that a click on the text chooses the button.
        form << "<label class=\"choice\"><input type=\"radio\" name=\"" << name << "\" value=\"" << target.key
             << "\">" << (pause ? Markup("Pause ") : Markup("Unpause ")) << target.label << "</label>";
    }
    // Sent after the buttons, so that a press with none chosen is answered "Choose a module".
    form << "</p><input type=\"hidden\" name=\"" << name << "\" value=\"" << kNoModuleChosen
         << "\"><input type=\"Submit\" value=\"" << (pause ? Markup("Pause") : Markup("Unpause"))
         << "\"></form>";
    return form;
}

}  // namespace

std::optional<ModuleState> StateInStatusReply(std::string_view reply, char letter) {
    for (const auto& line : text::SplitLines(reply)) {
        if (line.empty() || line[0] != letter) continue;
        if (const auto module = ReadStatusReplyLine(line)) return module->state;
    }
    return std::nullopt;
}

std::vector<PauseTarget> PauseChoices(std::string_view status_reply, std::uint16_t loaded_protocols,
                                      bool pause) {
    const ModuleState wanted = pause ? ModuleState::msRunning : ModuleState::msPaused;
    std::vector<PauseTarget> choices;
    for (const PauseTarget& target : PauseTargets()) {
        if (IsConfigured(loaded_protocols, target.protocol_bit) &&
            StateInStatusReply(status_reply, target.letter) == wanted)
            choices.push_back(target);
    }
    return choices;
}

Html PauseForms(std::string_view status_reply, std::uint16_t loaded_protocols) {
    Html html("<BR>");
    const auto to_pause = PauseChoices(status_reply, loaded_protocols, true);
    const auto to_unpause = PauseChoices(status_reply, loaded_protocols, false);
    if (to_pause.empty()) {
        html << "<p class=\"pause-none\">No module is running: nothing to pause.</p>";
    } else {
        html << ChoiceForm(to_pause, true);
    }
    if (to_unpause.empty()) {
        html << "<p class=\"pause-none\">No module is paused: nothing to unpause.</p>";
    } else {
        html << ChoiceForm(to_unpause, false);
    }
    return html;
}

Html PauseOutcomeWords(const PauseTarget& target, bool pause, const std::optional<std::string>& reply,
                       std::optional<ModuleState> state_after) {
    Html words;
    if (!reply) {
        words << target.label << (pause ? Markup(": the pause was ") : Markup(": the unpause was "))
              << corvane::kSentNotConfirmed << ".";
        return words;
    }
    if (corvane::TPipeClientWrapper::IsRefusal(*reply)) {
        words << target.label << (pause ? Markup(" was not paused. ") : Markup(" was not unpaused. "))
              << "Corvane answered: " << *reply;
        return words;
    }
    const ModuleState wanted = pause ? ModuleState::msPaused : ModuleState::msRunning;
    if (!state_after) {
        words << target.label << (pause ? Markup(": pause sent") : Markup(": unpause sent"))
              << ", Corvane answered \"" << *reply << "\", but its state afterwards could not be read.";
    } else if (*state_after == wanted) {
        words << target.label << (pause ? Markup(" paused.") : Markup(" unpaused."));
    } else {
        // Offered only in the state it changes: one it is still in is a command that did not take.
        const bool unchanged = *state_after == (pause ? ModuleState::msRunning : ModuleState::msPaused);
        words << target.label << (unchanged ? Markup(" is still ") : Markup(" is "))
              << StateWords(*state_after)
              << (pause ? Markup(": the pause did not take.") : Markup(": the unpause did not take."));
    }
    return words;
}

std::optional<PauseTarget> PauseTargetOf(std::string_view key) {
    for (const PauseTarget& target : PauseTargets()) {
        if (target.key == key) return target;
    }
    return std::nullopt;
}

Html PollOutcomeWords(std::string_view key, bool sent) {
    struct PolledModule {
        std::string_view key;
        Markup name;
    };
    static constexpr PolledModule kPolled[] = {
        {"core", "Core process"},
        {"pop3", "POP3 client"},
        {"smtpe", "SMTP end-to-end client"},
        {"smtpc", "SMTP relay client"},
    };
    Html words;
    for (const PolledModule& module : kPolled) {
        if (module.key != key) continue;
        words << module.name
              << (sent ? Markup(": poll requested.")
                       : Markup(" could not be polled: its window was not found."));
        return words;
    }
    words << "No module " << key << " to poll.";
    return words;
}

}  // namespace pages
