// The names by which the tray icon's window is found: its window class, icon id and registered
// message, and the numbers of its menu's commands. Shared with the tests that look at the real
// windows.
#pragma once

namespace platform::win32 {

inline constexpr const char* kTrayWindowClass = "TTrayNotifyIconWindow";
// The tray icon's callback message, registered under this name.
inline constexpr const char* kTrayCallbackMessage = "TNI.TrayNotifyIconMsg";
inline constexpr unsigned kTrayIconId = 1;
// The tray menu's items are commands kFirstTrayCommand, kFirstTrayCommand + 1, ... in their order.
inline constexpr int kFirstTrayCommand = 1000;
// The application icon in the executable's resources.
inline constexpr int kApplicationIconId = 1;

}  // namespace platform::win32
