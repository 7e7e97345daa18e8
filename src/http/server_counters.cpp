// The server's counters.
#include "http/server_counters.h"

#include <algorithm>

namespace http {

void ServerCounters::CountRequest(int status, double seconds) {
    const auto code = std::find(kCodes.begin(), kCodes.end(), status);
    requests_[static_cast<std::size_t>(code - kCodes.begin())].fetch_add(1, std::memory_order_relaxed);
    const auto bound = std::lower_bound(kDurationBounds.begin(), kDurationBounds.end(), seconds);
    buckets_[static_cast<std::size_t>(bound - kDurationBounds.begin())].fetch_add(1,
                                                                                  std::memory_order_relaxed);
    duration_sum_us_.fetch_add(static_cast<std::uint64_t>(std::max(0.0, seconds) * 1e6),
                               std::memory_order_relaxed);
}

void ServerCounters::CountLoginFailure(LoginFailure::Reason reason) {
    const auto index = static_cast<std::size_t>(reason);
    if (index < login_failures_.size()) login_failures_[index].fetch_add(1, std::memory_order_relaxed);
}

void ServerCounters::CountHandshake(bool succeeded) {
    (succeeded ? handshakes_ok_ : handshakes_failed_).fetch_add(1, std::memory_order_relaxed);
}

ServerCounters::Snapshot ServerCounters::Read() const {
    Snapshot snapshot;
    for (std::size_t i = 0; i < requests_.size(); ++i)
        snapshot.requests[i] = requests_[i].load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < buckets_.size(); ++i)
        snapshot.buckets[i] = buckets_[i].load(std::memory_order_relaxed);
    snapshot.duration_sum = static_cast<double>(duration_sum_us_.load(std::memory_order_relaxed)) / 1e6;
    snapshot.connections = connections_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < login_failures_.size(); ++i)
        snapshot.login_failures[i] = login_failures_[i].load(std::memory_order_relaxed);
    snapshot.handshakes_ok = handshakes_ok_.load(std::memory_order_relaxed);
    snapshot.handshakes_failed = handshakes_failed_.load(std::memory_order_relaxed);
    return snapshot;
}

}  // namespace http
