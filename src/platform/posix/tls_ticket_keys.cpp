// The session ticket keys and their daily rotation.
#include "platform/posix/tls_ticket_keys.h"

#include <algorithm>

namespace platform::posix {

TicketKeys::TicketKeys(Fill fill, Clock now) : fill_(std::move(fill)), now_(std::move(now)) {}

void TicketKeys::RotateLocked() {
    const auto now = now_();
    if (current_ && now - made_ < kKeyLifetime) return;
    TicketKey key;
    if (!fill_(key.name.data(), key.name.size()) || !fill_(key.cipher_key.data(), key.cipher_key.size()) ||
        !fill_(key.mac_key.data(), key.mac_key.size()))
        return;  // the key in use stays; none at all: no tickets
    // Two days after it was made, a key no longer opens anything.
    previous_ = current_ && now - made_ < 2 * kKeyLifetime ? current_ : std::nullopt;
    current_ = key;
    made_ = now;
}

std::optional<TicketKey> TicketKeys::Current() {
    const std::lock_guard lock(mutex_);
    RotateLocked();
    return current_;
}

std::optional<TicketKeys::Found> TicketKeys::Named(const unsigned char* name) {
    const std::lock_guard lock(mutex_);
    RotateLocked();
    const auto same = [name](const std::optional<TicketKey>& key) {
        return key && std::equal(key->name.begin(), key->name.end(), name);
    };
    if (same(current_)) return Found{*current_, false};
    if (same(previous_)) return Found{*previous_, true};
    return std::nullopt;
}

}  // namespace platform::posix
