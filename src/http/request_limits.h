// What one request may cost the server before it is refused.
#pragma once

#include <cstddef>

namespace http {

struct RequestLimits {
    std::size_t MaxHeaderBytes = 65536;  // request line plus header lines; answered with 431
    std::size_t MaxBodyBytes = 1048576;  // answered with 413
    int MaxConnections = 512;            // open at once; answered with 503
    int MaxConnectionsPerClient = 32;    // open at once from one peer address; answered with 503
    int RequestTimeout = 120000;         // milliseconds from accept to the request's last byte
    int HeaderTimeout = 10000;           // milliseconds from accept to the end of the request's head,
                                         // a TLS handshake included
};

}  // namespace http
