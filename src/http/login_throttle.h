// Failed logins, and the decision whether a login attempt is checked at all: past the allowance
// within the window, an attempt is refused unchecked, after a delay that grows with each refusal,
// so guessing passwords gets slower instead of cheaper. A browser that holds a valid device cookie
// for the name is counted by that cookie alone, so neither a name nor an address locked by others
// keeps it out; every other client is counted per name and, with a higher bound, per address, so
// that a shared address (NAT, a proxy) does not lock its users out after a few mistakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/clock.h"

namespace http {

struct LoginThrottleSettings {
    int failures_allowed = 5;       // LoginFailuresAllowed: per name, and per device cookie
    int window_seconds = 300;       // LoginFailureWindow
    int failures_per_address = 50;  // LoginFailuresPerAddress
};

struct LoginDecision {
    bool refused = false;  // answer 401 without checking the password
    int delay_ms = 0;      // how long the refusal waits before it is sent
};

class LoginThrottle {
public:
    // Names and addresses remembered at most, each; a flood of new ones drops the oldest first.
    static constexpr std::size_t kDefaultCapacity = 10000;
    static constexpr int kFirstDelayMs = 1000;
    static constexpr int kLongestDelayMs = 30000;

    LoginThrottle(LoginThrottleSettings settings, std::shared_ptr<const platform::Clock> clock,
                  std::size_t capacity = kDefaultCapacity);

    // Before the password is checked: whether this attempt for user from peer is refused, and
    // after how long. Each refusal makes the next one for that name or address wait twice as long.
    // device: the id of the request's valid device cookie for user; empty: none.
    LoginDecision Decide(std::string_view user, std::string_view peer, std::string_view device = {});
    // A password check that failed.
    void RecordFailure(std::string_view user, std::string_view peer, std::string_view device = {});

    // Names, addresses and devices remembered now.
    std::size_t Remembered() const;

private:
    struct Failures {
        std::uint64_t window_start_ms = 0;
        int count = 0;
        int refusals = 0;
    };

    // The failures of one kind of key (user names or addresses), oldest window first.
    class Table {
    public:
        Failures* Find(const std::string& key, std::uint64_t now_ms, std::uint64_t window_ms);
        void AddFailure(const std::string& key, std::uint64_t now_ms, std::uint64_t window_ms,
                        std::size_t capacity);
        std::size_t Size() const { return entries_.size(); }

    private:
        void Expire(std::uint64_t now_ms, std::uint64_t window_ms, std::size_t capacity);
        std::unordered_map<std::string, Failures> entries_;
        // Keys in the order their windows started; an entry whose window started again later has
        // a stale item here, which is older than the window and so goes first.
        std::deque<std::pair<std::string, std::uint64_t>> order_;
    };

    std::uint64_t WindowMs() const;
    // A device cookie past its own allowance counts as none.
    bool TrustedDevice(std::string_view device, std::uint64_t now);

    const LoginThrottleSettings settings_;
    const std::shared_ptr<const platform::Clock> clock_;
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    Table users_;
    Table peers_;
    Table devices_;
};

}  // namespace http
