// Why the server does not serve.
#include "host/serving_failure.h"

namespace host {

int ConsoleExitStatus(ServingFailure failure) {
    switch (failure) {
        case ServingFailure::kFault:
            return 1;
        case ServingFailure::kSettings:
            return 2;
        default:
            return 3;
    }
}

std::string_view ServingFailureText(int code) {
    switch (static_cast<ServingFailure>(code)) {
        case ServingFailure::kFault:
            return "it failed while starting";
        case ServingFailure::kSettings:
            return "its http.ini cannot be read";
        case ServingFailure::kCannotListen:
            return "it cannot listen: its port is in use or cannot be bound";
        case ServingFailure::kWebRootMissing:
            return "its web root folder does not exist";
        case ServingFailure::kBadBindAddress:
            return "BindIP of its http.ini is not an IPv4 address";
        case ServingFailure::kHttpsNotStarted:
            return "HTTPS cannot start with the certificate and key its http.ini names";
    }
    return {};
}

}  // namespace host
