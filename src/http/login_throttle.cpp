// Failed logins and the throttle's decision.
#include "http/login_throttle.h"

#include <algorithm>

#include "text/text.h"

namespace http {
namespace {

// Mailbox names are compared without regard to case, so "ALICE" and "alice" share one count.
std::string UserKey(std::string_view user) {
    return text::ToUpper(user);
}

}  // namespace

LoginThrottle::LoginThrottle(LoginThrottleSettings settings, std::shared_ptr<const platform::Clock> clock,
                             std::size_t capacity)
    : settings_(settings), clock_(std::move(clock)), capacity_(std::max<std::size_t>(capacity, 1)) {}

std::uint64_t LoginThrottle::WindowMs() const {
    return static_cast<std::uint64_t>(settings_.window_seconds) * 1000;
}

LoginThrottle::Failures* LoginThrottle::Table::Find(const std::string& key, std::uint64_t now_ms,
                                                    std::uint64_t window_ms) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    if (now_ms - found->second.window_start_ms >= window_ms) return nullptr;
    return &found->second;
}

void LoginThrottle::Table::AddFailure(const std::string& key, std::uint64_t now_ms, std::uint64_t window_ms,
                                      std::size_t capacity) {
    Expire(now_ms, window_ms, capacity);
    auto [entry, added] = entries_.try_emplace(key);
    if (added || now_ms - entry->second.window_start_ms >= window_ms) {
        entry->second = Failures{now_ms, 0, 0};
        order_.emplace_back(key, now_ms);
    }
    ++entry->second.count;
    // Only now can the table hold one more than its capacity.
    Expire(now_ms, window_ms, capacity);
}

void LoginThrottle::Table::Expire(std::uint64_t now_ms, std::uint64_t window_ms, std::size_t capacity) {
    while (!order_.empty()) {
        const auto& [key, started] = order_.front();
        const bool expired = now_ms - started >= window_ms;
        if (!expired && entries_.size() <= capacity) break;
        const auto found = entries_.find(key);
        // A stale item (its key's window started again) leaves the entry alone.
        if (found != entries_.end() && found->second.window_start_ms == started) entries_.erase(found);
        order_.pop_front();
    }
}

bool LoginThrottle::TrustedDevice(std::string_view device, std::uint64_t now) {
    if (device.empty()) return false;
    const Failures* failures = devices_.Find(std::string(device), now, WindowMs());
    return failures == nullptr || failures->count < settings_.failures_allowed;
}

LoginDecision LoginThrottle::Decide(std::string_view user, std::string_view peer, std::string_view device) {
    const std::uint64_t now = clock_->TickCountMs();
    std::lock_guard lock(mutex_);
    if (TrustedDevice(device, now)) return {};
    Failures* by_user = user.empty() ? nullptr : users_.Find(UserKey(user), now, WindowMs());
    Failures* by_peer = peers_.Find(std::string(peer), now, WindowMs());
    const bool user_over = by_user != nullptr && by_user->count >= settings_.failures_allowed;
    const bool peer_over = by_peer != nullptr && by_peer->count >= settings_.failures_per_address;
    if (!user_over && !peer_over) return {};
    int refusals = 0;
    if (user_over) refusals = std::max(refusals, by_user->refusals++);
    if (peer_over) refusals = std::max(refusals, by_peer->refusals++);
    // 1 s, 2 s, 4 s ... up to the longest; the shift is bounded before it could overflow.
    const int delay = refusals >= 5 ? kLongestDelayMs : std::min(kLongestDelayMs, kFirstDelayMs << refusals);
    return {true, delay};
}

void LoginThrottle::RecordFailure(std::string_view user, std::string_view peer, std::string_view device) {
    const std::uint64_t now = clock_->TickCountMs();
    std::lock_guard lock(mutex_);
    if (TrustedDevice(device, now)) {
        devices_.AddFailure(std::string(device), now, WindowMs(), capacity_);
        return;
    }
    if (!user.empty()) users_.AddFailure(UserKey(user), now, WindowMs(), capacity_);
    peers_.AddFailure(std::string(peer), now, WindowMs(), capacity_);
}

std::size_t LoginThrottle::Remembered() const {
    std::lock_guard lock(mutex_);
    return users_.Size() + peers_.Size() + devices_.Size();
}

}  // namespace http
