// Connections per peer address.
#include "http/client_slots.h"

namespace http {

bool ClientSlots::Take(const std::string& address, int limit) {
    std::lock_guard lock(mutex_);
    int& open = open_[address];
    if (open >= limit) return false;
    ++open;
    return true;
}

void ClientSlots::Give(const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(address);
    if (found == open_.end()) return;
    // An address that holds nothing is forgotten, so the table stays as small as what is open.
    if (--found->second <= 0) open_.erase(found);
}

}  // namespace http
