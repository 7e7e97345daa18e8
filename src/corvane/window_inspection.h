// Corvane's module status read from its windows, for when its command interface is not there.
#pragma once

#include <string_view>

#include "corvane/corvane_context.h"

namespace corvane {

enum class ModuleState { msRunning, msPaused, msNotRunning, msNotActive };

// What an inspection needs to know of one module.
struct ModuleWindowInfo {
    WindowModule module;
    std::string_view dialog_class;
    int frame_child_id;  // 0: the module has no frame child
    int pause_box;       // 0: the module cannot be paused
    int protocol_bit;    // -1: always configured
};
const ModuleWindowInfo& WindowInfoOf(WindowModule module);

// What Corvane's windows show now. Inspections run one at a time; one that finds no frame keeps
// the instance count and online state the last one found.
CorvaneWindows InspectCorvaneWindows(CorvaneContext& context, const CorvaneSettings& settings);

// Where no program has windows, the next inspection says again, once, that Corvane's are missing;
// each activation calls it.
void SayMissingWindowsAgain(CorvaneContext& context);

// Records in found what one descendant window of the frame tells about Corvane's modules.
void ClassifyChildWindow(CorvaneContext& context, const CorvaneSettings& settings,
                         platform::WindowHandle window, CorvaneWindows& found);

ModuleState ModuleStateOf(platform::WindowSystem& windows, platform::WindowHandle window, int pause_box,
                          bool configured);
bool IsPauseBoxChecked(platform::WindowSystem& windows, platform::WindowHandle dialog, int control_id);
void ClickDialogButton(platform::WindowSystem& windows, platform::WindowHandle dialog, int control_id);

}  // namespace corvane
