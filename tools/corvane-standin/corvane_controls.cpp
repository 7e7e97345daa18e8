// Menu commands, poll buttons, pause boxes and the service's pause and continue.
#include "corvane_controls.h"

#include <string>

namespace standin {

MenuOutcome CarryMenuCommand(int code, Modules& modules, CoreLog& log) {
    switch (code) {
        case kMenuExit:
            log.Write("Menu command 111 (exit)");
            return MenuOutcome::kExit;
        case kMenuOffline:
            modules.SetOnline(false);
            log.Write("Menu command 320 (offline)");
            return MenuOutcome::kCarriedOut;
        case kMenuOnline:
            modules.SetOnline(true);
            log.Write("Menu command 321 (online)");
            return MenuOutcome::kCarriedOut;
        default:
            // A flood of strange commands must not flood the log too.
            return MenuOutcome::kIgnored;
    }
}

void Poll(char letter, CoreLog& log) {
    log.Write(std::string(ModuleName(letter)) + " polled from its window");
}

void SetPaused(char letter, bool paused, Modules& modules, CoreLog& log) {
    const std::string module(1, letter);
    const CommandResult result = paused ? modules.Pause(module) : modules.Unpause(module);
    log.Write("Pause box: " + result.text);
}

void ServicePause(Modules& modules, CoreLog& log) {
    modules.SetOnline(false);
    log.Write("Service paused: Corvane is offline");
}

void ServiceContinue(Modules& modules, CoreLog& log) {
    modules.SetOnline(true);
    log.Write("Service continued: Corvane is online");
}

}  // namespace standin
