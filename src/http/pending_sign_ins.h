// Sign-ins halfway: the password was right, the second factor (or its enrolment) is still to
// come. Each is known by a random token that the next form carries, kept as its hash, for five
// minutes at most; a flood of them drops the oldest first.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/clock.h"

namespace http {

struct PendingSignIn {
    std::string user;       // as the login resolved it
    std::string next;       // where the sign-in goes when done
    std::string device_id;  // of the request's valid device cookie for the user; empty: none
    int wrong_codes = 0;
    // Set while the sign-in enrols a second factor: the secret (its bytes) the app is to take.
    std::string enrolment_secret;
    std::uint64_t started_ms = 0;
};

class PendingSignIns {
public:
    static constexpr std::uint64_t kLifetimeMs = 5 * 60 * 1000;
    static constexpr std::size_t kCapacity = 1000;

    explicit PendingSignIns(std::shared_ptr<const platform::Clock> clock);

    // The token of a new one.
    std::string Add(PendingSignIn sign_in);
    std::optional<PendingSignIn> Find(std::string_view token) const;
    void Update(std::string_view token, const PendingSignIn& sign_in);
    void Remove(std::string_view token);

private:
    const std::shared_ptr<const platform::Clock> clock_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, PendingSignIn> pending_;
};

}  // namespace http
