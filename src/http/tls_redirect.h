// The answer of the plain listener when RedirectToTLS is on: every request goes to the same
// address on the TLS port, so a login never has to cross the network in the clear.
#pragma once

#include <string>

#include "http/request.h"
#include "http/response.h"

namespace http {

// The https address of the request's target on tls_port, for the host the client asked for (its
// Host header), or for the address it reached when that header is missing or not a host name.
std::string TlsAddressOf(const Request& request, int tls_port);

// 302 to that address, with no body.
Response RedirectToTls(const Request& request, int tls_port);

}  // namespace http
