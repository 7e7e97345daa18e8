// What Corvane does with the controls that are not its command pipe: the menu commands its frame
// window gets, a click on a module's poll button or pause box, and its service's pause and
// continue. Each is written to the core log, so a test sees that it arrived.
#pragma once

#include "core_log.h"
#include "modules.h"

namespace standin {

inline constexpr int kMenuExit = 111;
inline constexpr int kMenuOffline = 320;
inline constexpr int kMenuOnline = 321;

enum class MenuOutcome { kIgnored, kCarriedOut, kExit };

// 111 asks Corvane to end (the caller ends it), 320 puts it offline and 321 online; other codes
// are Corvane's own and change nothing here.
MenuOutcome CarryMenuCommand(int code, Modules& modules, CoreLog& log);

void Poll(char letter, CoreLog& log);
// The operator checked (or cleared) a module's pause box.
void SetPaused(char letter, bool paused, Modules& modules, CoreLog& log);

// The service manager's pause and continue put Corvane offline and online.
void ServicePause(Modules& modules, CoreLog& log);
void ServiceContinue(Modules& modules, CoreLog& log);

}  // namespace standin
