// The rules of the operator window's fields, shared by the window and the console front end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// Typing into the Port field: only the digits 0 to 9 and backspace are taken.
bool IsPortKeyAccepted(char key);
// After every change of the Port field (also a paste): its digits, in order.
std::string PortDigits(std::string_view text);
// Leaving the Port field empty or blank puts "80" back.
std::string PortTextOnExit(std::string_view text);
// The listener's port from the Port field: the text as a decimal integer, 80 when it is not one.
int PortNumberOf(std::string_view text);

// Four decimal numbers of 0 to 255 separated by dots.
bool IsDottedIPv4(std::string_view text);

// The address the listeners bind for BindIP: every address (0.0.0.0) for an empty one, 127.0.0.1
// for "localhost" (any letter case), a dotted IPv4 address as it is; nothing for anything else,
// which must not open the listener to every address.
std::optional<std::string> ListenAddressOf(std::string_view bind_ip);

}  // namespace host
