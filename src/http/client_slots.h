// The connections each peer address holds open at once, so that one address cannot take every
// connection the listener serves.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace http {

class ClientSlots {
public:
    // Takes a slot for the address; false when it already holds limit of them.
    bool Take(const std::string& address, int limit);
    // Gives back a slot that Take gave.
    void Give(const std::string& address);

private:
    std::mutex mutex_;
    std::unordered_map<std::string, int> open_;
};

}  // namespace http
