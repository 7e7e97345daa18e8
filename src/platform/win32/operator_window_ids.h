// The names by which the operator window and the tray icon's window are found: window classes,
// control ids and registered messages. Shared with the tests that look at the real windows.
#pragma once

namespace platform::win32 {

inline constexpr const char* kOperatorWindowClass = "TfmHTTPServerMain";
inline constexpr const char* kTrayWindowClass = "TTrayNotifyIconWindow";
// The tray icon's callback message, registered under this name.
inline constexpr const char* kTrayCallbackMessage = "TNI.TrayNotifyIconMsg";
inline constexpr unsigned kTrayIconId = 1;
// The tray menu's items are commands kFirstTrayCommand, kFirstTrayCommand + 1, ... in their order.
inline constexpr int kFirstTrayCommand = 1000;
// The application icon in the executable's resources.
inline constexpr int kApplicationIconId = 1;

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

}  // namespace platform::win32
