// Why the server does not serve: what the operator window, the console's exit status and the
// service's exit code tell, so that systemd and the service control manager can act on it.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The values are the service's service-specific exit codes.
enum class ServingFailure : int {
    kFault = 1,            // an error that nothing else caught
    kSettings = 2,         // http.ini cannot be read
    kCannotListen = 3,     // a listener could not bind or listen, or its activation failed
    kWebRootMissing = 4,   // the Root folder does not exist
    kBadBindAddress = 5,   // BindIP is not an IPv4 address
    kHttpsNotStarted = 6,  // TLSPort is set, and the certificate or key cannot be used
};

// The console's exit status: 2 for settings that cannot be read, 3 for anything that keeps the
// listeners from starting.
int ConsoleExitStatus(ServingFailure failure);

// What --start-service says of the service that stopped with this service-specific exit code;
// empty for a code that is not one of ours.
std::string_view ServingFailureText(int code);

// Why an activation ended without listening, as its front ends show it.
struct NotListening {
    ServingFailure failure = ServingFailure::kCannotListen;
    std::string line;   // as the request log has it, in a sentence
    std::string brief;  // after "not listening: " in the window's caption, status bar and tray hint
    // For a listener that could not bind or listen: its address and port, and the system's code.
    std::string address = {};
    int error = 0;
};

}  // namespace host
