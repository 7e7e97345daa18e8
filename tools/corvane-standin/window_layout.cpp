// The module dialogs and the texts they show.
#include "window_layout.h"

#include "modules.h"

namespace standin {
namespace {

// The frame child ids 503, 504 and 506 are the ones the server knows; the others are Corvane's own.
constexpr ModuleDialog kDialogs[] = {
    {'@', "mdlg_core", 503, false, 202, true}, {'S', "mdlg_msc", 504, true, 103, false},
    {'I', "mdlg_mis", 505, true, 103, false},  {'P', "mdlg_mpp", 506, true, 103, false},
    {'E', "mdlg_mce", 507, false, 202, true},  {'C', "mdlg_mcc", 508, false, 0, true},
    {'D', "mdlg_dpc", 509, false, 202, true},  {'B', "mdlg_mbs", 510, false, 103, false},
    {'W', "mdlg_mdw", 511, false, 0, false},
};

}  // namespace

std::span<const ModuleDialog> ModuleDialogs() {
    return kDialogs;
}

int StatusTextControl(const ModuleDialog& dialog, WindowLayout layout) {
    if (!dialog.has_status_text) return 0;
    const bool in_known_frame_child = dialog.frame_child_id == 504 || dialog.frame_child_id == 506;
    return layout == WindowLayout::kFrameChildren && in_known_frame_child ? 101 : 102;
}

bool HasWindow(std::string_view status) {
    return status == kOnline || status == kOffline;
}

std::string_view StatusText(std::string_view status) {
    return status == kOnline ? "Ready" : "Paused";
}

}  // namespace standin
