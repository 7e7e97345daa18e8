// Corvane's module status read from its windows.
#include "corvane/window_inspection.h"

namespace corvane {
namespace {

constexpr ModuleWindowInfo kModules[kWindowModuleCount] = {
    {WindowModule::kCore, "mdlg_core", 503, 202, -1},
    {WindowModule::kSmtpServer, "mdlg_msc", 504, 103, 0},
    {WindowModule::kPop3Server, "mdlg_mpp", 506, 103, 1},
    {WindowModule::kImapServer, "mdlg_mis", 0, 103, 9},
    {WindowModule::kSmtpEndToEnd, "mdlg_mce", 0, 202, 2},
    {WindowModule::kSmtpRelay, "mdlg_mcc", 0, 0, 3},
    {WindowModule::kPop3Client, "mdlg_dpc", 0, 202, 4},
    {WindowModule::kHttpServer, "mdlg_mbs", 0, 103, 10},
    {WindowModule::kPopPass, "mdlg_mdw", 0, 0, 7},
};

constexpr std::string_view kFrameClass = "CVNFRAME";
constexpr std::string_view kFrameTitle = "Corvane";

// The first server status text met decides whether Corvane is online.
void TakeOnlineState(CorvaneContext& context, CorvaneWindows& found, platform::WindowHandle dialog,
                     int control) {
    if (found.Online != OnlineState::osUnknown) return;
    found.Online = context.machine.windows.DialogItemText(dialog, control) == "Ready"
                       ? OnlineState::osOnline
                       : OnlineState::osOffline;
}

}  // namespace

const ModuleWindowInfo& WindowInfoOf(WindowModule module) {
    return kModules[static_cast<std::size_t>(module)];
}

void ClassifyChildWindow(CorvaneContext& context, const CorvaneSettings& settings,
                         platform::WindowHandle window, CorvaneWindows& found) {
    if (window == 0) {
        LogMessage(context, "WARNING: enumerated window not found", false);
        return;
    }
    platform::WindowSystem& windows = context.machine.windows;
    const std::string class_name = windows.ClassName(window, 144);

    // Versions after 4.60 hold the module dialogs in frame children; the comparison is as text.
    if (class_name == "CVNMDICHILD" && settings.CorvaneVersion > "4.60") {
        const int id = windows.ControlId(window);
        const platform::WindowHandle dialog = windows.FirstChild(window);
        if (dialog == 0) return;
        if (id == 503) {
            found.Module(WindowModule::kCore) = dialog;
        } else if (id == 504 || id == 506) {
            found.Module(id == 504 ? WindowModule::kSmtpServer : WindowModule::kPop3Server) = dialog;
            if (found.Online == OnlineState::osUnknown) {
                const std::string status = windows.DialogItemText(dialog, 101);
                if (status.empty()) return;
                found.Online = status == "Ready" ? OnlineState::osOnline : OnlineState::osOffline;
            }
        }
        return;
    }

    for (const auto& info : kModules) {
        if (class_name != info.dialog_class) continue;
        platform::WindowHandle& recorded = found.Module(info.module);
        switch (info.module) {
            case WindowModule::kCore:
                recorded = window;
                return;
            case WindowModule::kSmtpServer:
            case WindowModule::kPop3Server:
                // Already met through its frame child: the same window.
                if (recorded == window) return;
                recorded = window;
                TakeOnlineState(context, found, window, 102);
                return;
            case WindowModule::kImapServer:
                recorded = window;
                TakeOnlineState(context, found, window, 102);
                return;
            default:
                recorded = window;
                return;
        }
    }
}

CorvaneWindows InspectCorvaneWindows(CorvaneContext& context, const CorvaneSettings& settings) {
    // One inspection at a time, each starting from what the last one found.
    std::lock_guard lock(context.window_record.mutex);
    CorvaneWindows& found = context.window_record.last;
    platform::WindowSystem& windows = context.machine.windows;
    found.FrameWindow = 0;
    found.ModuleWindow.fill(0);

    // On a system without windows the warnings would fill the session list, once a page.
    const bool warn = windows.HasWindows() || !context.window_record.missing_said;
    if (!windows.HasWindows()) context.window_record.missing_said = true;
    platform::WindowHandle frame = windows.FindTopLevel(kFrameClass);
    if (frame == 0) frame = context.PipeFrameWindow.load();
    if (frame == 0) {
        // The instance count and online state of the previous inspection stay as they were.
        if (warn) LogMessage(context, "WARNING: CVNFRAME not found", false);
        if (warn && found.InstanceCount == 0) LogMessage(context, "WARNING: Corvane window not found", false);
        return found;
    }
    found.FrameWindow = frame;
    found.InstanceCount = 0;
    found.Online = OnlineState::osUnknown;

    windows.EnumTopLevel([&](platform::WindowHandle window) {
        // A title longer than "Corvane" that begins with it counts too: only that many characters are read.
        if (windows.ClassName(window, 10) == kFrameClass &&
            windows.Title(window, kFrameTitle.size()) == kFrameTitle) {
            ++found.InstanceCount;
        }
    });
    if (found.InstanceCount > 1) {
        LogMessage(context,
                   "WARNING: " + std::to_string(found.InstanceCount) + " instances of Corvane are running!",
                   false);
    }
    if (found.InstanceCount > 0) {
        windows.EnumDescendants(frame, [&](platform::WindowHandle window) {
            ClassifyChildWindow(context, settings, window, found);
        });
        if (found.Online == OnlineState::osOffline) LogMessage(context, "Server is offline", false);
    }
    if (warn && found.InstanceCount == 0) LogMessage(context, "WARNING: Corvane window not found", false);
    return found;
}

void SayMissingWindowsAgain(CorvaneContext& context) {
    std::lock_guard lock(context.window_record.mutex);
    context.window_record.missing_said = false;
}

bool IsPauseBoxChecked(platform::WindowSystem& windows, platform::WindowHandle dialog, int control_id) {
    return windows.IsEnabled(windows.DialogItem(dialog, control_id)) &&
           windows.ButtonCheckState(dialog, control_id) == 1;
}

ModuleState ModuleStateOf(platform::WindowSystem& windows, platform::WindowHandle window, int pause_box,
                          bool configured) {
    if (window != 0) {
        return pause_box != 0 && IsPauseBoxChecked(windows, window, pause_box) ? ModuleState::msPaused
                                                                               : ModuleState::msRunning;
    }
    return configured ? ModuleState::msNotRunning : ModuleState::msNotActive;
}

void ClickDialogButton(platform::WindowSystem& windows, platform::WindowHandle dialog, int control_id) {
    windows.ClickButton(dialog, control_id);
}

}  // namespace corvane
