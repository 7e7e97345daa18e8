// Sessions.
#include "http/sessions.h"

#include <stdexcept>
#include <vector>

#include "crypto/digest.h"
#include "platform/random.h"
#include "text/text.h"

namespace http {
namespace {

constexpr std::size_t kIdentifierBytes = 32;
constexpr std::size_t kFormTokenBytes = 32;

std::uint64_t MinutesMs(int minutes) {
    return static_cast<std::uint64_t>(minutes) * 60 * 1000;
}

}  // namespace

std::string RandomHex(std::size_t bytes) {
    platform::Result<std::string> random = platform::SystemRandomBytes(bytes);
    if (!random.ok()) throw std::runtime_error(platform::Describe(random.Error()));
    return crypto::ToHex(random.Value());
}

SessionStore::SessionStore(SessionSettings settings, std::shared_ptr<const platform::Clock> clock)
    : settings_(settings), clock_(std::move(clock)) {}

std::string SessionStore::KeyOf(std::string_view cookie_value) {
    return crypto::ToHex(crypto::DigestBytes(crypto::Sha256(cookie_value)));
}

bool SessionStore::Expired(const Session& session, std::uint64_t now) const {
    return now - session.used_ms >= MinutesMs(settings_.idle_minutes) ||
           now - session.created_ms >= MinutesMs(settings_.lifetime_minutes);
}

void SessionStore::MakeRoom(const std::string& user_key, std::uint64_t now) {
    std::size_t of_user = 0;
    auto least_used = sessions_.end();
    auto least_used_of_user = sessions_.end();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (Expired(it->second, now)) {
            it = sessions_.erase(it);
            continue;
        }
        if (least_used == sessions_.end() || it->second.used_ms < least_used->second.used_ms) least_used = it;
        if (it->second.user_key == user_key) {
            ++of_user;
            if (least_used_of_user == sessions_.end() ||
                it->second.used_ms < least_used_of_user->second.used_ms)
                least_used_of_user = it;
        }
        ++it;
    }
    // One user's sign-ins push out that user's own sessions first, never another's.
    if (of_user >= kMaxSessionsPerUser) {
        sessions_.erase(least_used_of_user);
    } else if (sessions_.size() >= kMaxSessions) {
        sessions_.erase(least_used);
    }
}

SessionStore::Opened SessionStore::Open(std::string_view user) {
    Opened opened;
    opened.cookie_value = RandomHex(kIdentifierBytes);
    opened.view = {KeyOf(opened.cookie_value), std::string(user), RandomHex(kFormTokenBytes)};
    const std::uint64_t now = clock_->TickCountMs();
    Session session{text::ToUpper(user), std::string(user), opened.view.form_token, now, now, std::nullopt};
    std::lock_guard lock(mutex_);
    MakeRoom(session.user_key, now);
    sessions_.insert_or_assign(opened.view.key, std::move(session));
    return opened;
}

std::optional<SessionView> SessionStore::Find(std::string_view cookie_value) {
    if (cookie_value.empty()) return std::nullopt;
    const std::string key = KeyOf(cookie_value);
    const std::uint64_t now = clock_->TickCountMs();
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(key);
    if (found == sessions_.end()) return std::nullopt;
    if (Expired(found->second, now)) {
        sessions_.erase(found);
        return std::nullopt;
    }
    found->second.used_ms = now;
    return SessionView{key, found->second.user, found->second.form_token};
}

void SessionStore::End(std::string_view key) {
    std::lock_guard lock(mutex_);
    sessions_.erase(std::string(key));
}

void SessionStore::EndOthers(std::string_view user, std::string_view keep) {
    const std::string user_key = text::ToUpper(user);
    std::lock_guard lock(mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (it->second.user_key == user_key && it->first != keep) {
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

void SessionStore::SetEnrolmentSecret(std::string_view key, std::string secret) {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(std::string(key));
    if (found != sessions_.end()) found->second.enrolment_secret = std::move(secret);
}

std::optional<std::string> SessionStore::EnrolmentSecret(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(std::string(key));
    if (found == sessions_.end()) return std::nullopt;
    return found->second.enrolment_secret;
}

std::size_t SessionStore::Count() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

}  // namespace http
