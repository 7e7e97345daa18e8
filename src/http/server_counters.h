// What the server counts of its own work, for /metrics: requests by status, their durations,
// connections open, failed logins and TLS handshakes. One per server, in its context, shared by
// every listener and worker; lock-free, since every request adds to it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

#include "http/auth.h"

namespace http {

class ServerCounters {
public:
    // The status codes counted by name; any other counts as "other".
    static constexpr std::array<int, 19> kCodes = {200, 204, 301, 302, 304, 400, 401, 403, 404, 405,
                                                   408, 413, 414, 415, 429, 431, 500, 501, 503};
    // The upper bounds, in seconds, of the duration histogram's buckets; +Inf follows.
    static constexpr std::array<double, 11> kDurationBounds = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                                               0.5,   1.0,  2.5,   5.0,  10.0};

    void CountRequest(int status, double seconds);
    void CountLoginFailure(LoginFailure::Reason reason);
    void CountHandshake(bool succeeded);
    void ConnectionOpened() { connections_.fetch_add(1, std::memory_order_relaxed); }
    void ConnectionClosed() { connections_.fetch_sub(1, std::memory_order_relaxed); }

    struct Snapshot {
        std::array<std::uint64_t, kCodes.size() + 1> requests{};          // by kCodes, then other
        std::array<std::uint64_t, kDurationBounds.size() + 1> buckets{};  // each bucket's own, +Inf last
        double duration_sum = 0;
        std::int64_t connections = 0;
        std::array<std::uint64_t, 3> login_failures{};  // by LoginFailure::Reason
        std::uint64_t handshakes_ok = 0;
        std::uint64_t handshakes_failed = 0;
    };
    Snapshot Read() const;

private:
    std::array<std::atomic<std::uint64_t>, kCodes.size() + 1> requests_{};
    std::array<std::atomic<std::uint64_t>, kDurationBounds.size() + 1> buckets_{};
    // In microseconds, so that it adds without a lock.
    std::atomic<std::uint64_t> duration_sum_us_{0};
    std::atomic<std::int64_t> connections_{0};
    std::array<std::atomic<std::uint64_t>, 3> login_failures_{};
    std::atomic<std::uint64_t> handshakes_ok_{0};
    std::atomic<std::uint64_t> handshakes_failed_{0};
};

// Counts a connection open while it lives.
class OpenConnection {
public:
    explicit OpenConnection(ServerCounters* counters) : counters_(counters) {
        if (counters_) counters_->ConnectionOpened();
    }
    ~OpenConnection() {
        if (counters_) counters_->ConnectionClosed();
    }
    OpenConnection(const OpenConnection&) = delete;
    OpenConnection& operator=(const OpenConnection&) = delete;

private:
    ServerCounters* counters_;
};

}  // namespace http
