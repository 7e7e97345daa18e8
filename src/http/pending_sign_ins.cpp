// Sign-ins halfway.
#include "http/pending_sign_ins.h"

#include "http/sessions.h"

namespace http {

PendingSignIns::PendingSignIns(std::shared_ptr<const platform::Clock> clock) : clock_(std::move(clock)) {}

std::string PendingSignIns::Add(PendingSignIn sign_in) {
    const std::string token = RandomHex(32);
    const std::uint64_t now = clock_->TickCountMs();
    sign_in.started_ms = now;
    std::lock_guard lock(mutex_);
    auto oldest = pending_.end();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (now - it->second.started_ms >= kLifetimeMs) {
            it = pending_.erase(it);
            continue;
        }
        if (oldest == pending_.end() || it->second.started_ms < oldest->second.started_ms) oldest = it;
        ++it;
    }
    if (pending_.size() >= kCapacity && oldest != pending_.end()) pending_.erase(oldest);
    pending_.emplace(SessionStore::KeyOf(token), std::move(sign_in));
    return token;
}

std::optional<PendingSignIn> PendingSignIns::Find(std::string_view token) const {
    if (token.empty()) return std::nullopt;
    const std::uint64_t now = clock_->TickCountMs();
    std::lock_guard lock(mutex_);
    const auto found = pending_.find(SessionStore::KeyOf(token));
    if (found == pending_.end() || now - found->second.started_ms >= kLifetimeMs) return std::nullopt;
    return found->second;
}

void PendingSignIns::Update(std::string_view token, const PendingSignIn& sign_in) {
    std::lock_guard lock(mutex_);
    const auto found = pending_.find(SessionStore::KeyOf(token));
    if (found != pending_.end()) found->second = sign_in;
}

void PendingSignIns::Remove(std::string_view token) {
    std::lock_guard lock(mutex_);
    pending_.erase(SessionStore::KeyOf(token));
}

}  // namespace http
