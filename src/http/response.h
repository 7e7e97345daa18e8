// The pieces of an HTTP/1.0 response that every answer shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

namespace http {

// A body read while it is sent, so that a worker holds a piece of it, never the whole. The size is
// announced before the first byte goes out; read gives up to length bytes, 0 when the body ended
// before its size (the connection then closes early, so the client sees it is short).
struct BodySource {
    std::uint64_t size = 0;
    std::function<std::size_t(char* into, std::size_t length)> read;
    // The file read, when the body is one: it then goes from the file to the connection without
    // passing through the worker.
    std::shared_ptr<platform::FileReader> file = nullptr;
};

// What the handler answers: the status, its own header lines (the fixed ones follow them), the
// body, and the realm to challenge for Basic credentials, if any. A source, when there is one,
// is the body instead.
struct Response {
    int status = 200;
    std::vector<std::string> headers;
    std::string body;
    std::string realm;
    std::optional<BodySource> source = std::nullopt;
    // Milliseconds to hold the answer back (a throttled login); the worker does not wait for it.
    int delay_ms = 0;
};

// The status line "HTTP/1.0 <code>" with its CR LF; there is no reason phrase.
std::string StatusLine(int code);

// The header lines after the handler's own ones, each ended by CR LF, with the empty line. The
// body's size goes out twice: as "Content-size", which this server has always sent, and as the
// standard "Content-Length", by which a client tells a cut body from a whole one. A HEAD request
// gets the same lines as a GET.
std::string FixedHeaderLines(std::uint64_t content_size, std::string_view realm,
                             const platform::LocalTime& now);

// Status line, the handler's header lines and the fixed ones: the whole head of a response to a
// request that named a protocol.
std::string ResponseHead(int code, const std::vector<std::string>& headers, std::uint64_t content_size,
                         std::string_view realm, const platform::LocalTime& now);

// The fixed error pages, in the form of the unsupported-scheme page.
std::string ErrorPage(std::string_view heading);

// Another site may not show the server's answers in a frame of its own, where a click meant for
// its page would land on ours: every generated page, download and error page says so, with
// "X-Frame-Options: DENY" and "Content-Security-Policy: frame-ancestors 'none'", unless the answer
// says either itself (a viewed HTML part, framed by our own page only).
void ForbidFraming(std::vector<std::string>& headers);
// The header lines of a fixed error page.
std::vector<std::string> ErrorPageHeaders();

}  // namespace http
