// The names by which the operator window is found: its window class and its controls' ids.
// Shared with the tests that look at the real window.
#pragma once

namespace host::win32 {

inline constexpr const char* kOperatorWindowClass = "TfmHTTPServerMain";

// Children of the operator window; the two lists and the splitter are children of Panel1.
enum OperatorControlId : int {
    kLabelPortId = 101,
    kPortId = 102,
    kActiveId = 103,
    kAuthenticationId = 104,
    kEnableLogId = 105,
    kLabelRootId = 106,
    kRootId = 107,
    kPanelId = 108,
    kRequestLogId = 109,
    kSplitterId = 110,
    kSessionListId = 111,
    kStatusBarId = 112,
};

}  // namespace host::win32
