// Signed-in browsers: sessions kept in memory only, so a restart ends them all. A session is
// known by a random identifier of 256 bits that only its cookie holds; the store keeps the
// identifier's SHA-256, so neither a look-up's time nor the store's memory gives it away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/clock.h"

namespace http {

struct SessionSettings {
    int idle_minutes = 30;       // SessionIdleTimeout
    int lifetime_minutes = 720;  // SessionLifetime
};

// What a request learns of its session.
struct SessionView {
    std::string key;         // the store's name of it (the identifier's hash), never the identifier
    std::string user;        // as the sign-in resolved it
    std::string form_token;  // the token every form of this session carries
};

class SessionStore {
public:
    // Sessions kept at most, and per user: a flood of sign-ins drops the least recently used.
    static constexpr std::size_t kMaxSessions = 10000;
    static constexpr std::size_t kMaxSessionsPerUser = 32;

    SessionStore(SessionSettings settings, std::shared_ptr<const platform::Clock> clock);

    struct Opened {
        std::string cookie_value;  // the identifier, for the cookie alone
        SessionView view;
    };
    // A new session for user, with a new identifier and a new form token: an identifier a client
    // brought along is never taken over (no session fixation).
    Opened Open(std::string_view user);

    // The session of a cookie's value, which counts as its use; nothing when it does not exist,
    // or was idle or lived too long (and is then forgotten).
    std::optional<SessionView> Find(std::string_view cookie_value);

    void End(std::string_view key);
    // Ends every session of user but the one named keep (none: all of them).
    void EndOthers(std::string_view user, std::string_view keep = {});

    // A second factor's secret being set up in the session, until its first code confirms it.
    void SetEnrolmentSecret(std::string_view key, std::string secret);
    std::optional<std::string> EnrolmentSecret(std::string_view key) const;

    std::size_t Count() const;

    // The store's key of a cookie's value.
    static std::string KeyOf(std::string_view cookie_value);

private:
    struct Session {
        std::string user_key;  // upper case
        std::string user;
        std::string form_token;
        std::uint64_t created_ms = 0;
        std::uint64_t used_ms = 0;
        std::optional<std::string> enrolment_secret;
    };

    bool Expired(const Session& session, std::uint64_t now) const;
    // Makes room for one more session of user_key.
    void MakeRoom(const std::string& user_key, std::uint64_t now);

    const SessionSettings settings_;
    const std::shared_ptr<const platform::Clock> clock_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Session> sessions_;
};

// A random value of bytes bytes as hexadecimal; from the system's generator, or an exception
// when it fails, since nothing may be signed in with a guessable value.
std::string RandomHex(std::size_t bytes);

}  // namespace http
