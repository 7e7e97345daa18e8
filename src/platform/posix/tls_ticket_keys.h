// The keys that seal TLS session tickets: made at random when the server starts and replaced once a
// day, so a key that leaked opens at most two days of sessions; the one before stays to open the
// tickets it sealed (which are then sealed anew with the current key). Never written anywhere.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace platform::posix {

struct TicketKey {
    std::array<unsigned char, 16> name{};
    std::array<unsigned char, 32> cipher_key{};  // AES-256-CBC
    std::array<unsigned char, 32> mac_key{};     // HMAC-SHA256
};

class TicketKeys {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::hours kKeyLifetime{24};

    // fill makes a key's random bytes; false when the system's generator fails.
    using Fill = std::function<bool(unsigned char* bytes, std::size_t length)>;
    TicketKeys(Fill fill, Clock now);

    // The key to seal a new ticket with; nothing when no key could be made.
    std::optional<TicketKey> Current();
    // The key of that name, and whether it is the one before (its tickets are sealed anew).
    struct Found {
        TicketKey key;
        bool previous = false;
    };
    std::optional<Found> Named(const unsigned char* name);

private:
    void RotateLocked();

    Fill fill_;
    Clock now_;
    std::mutex mutex_;
    std::optional<TicketKey> current_;
    std::optional<TicketKey> previous_;
    std::chrono::steady_clock::time_point made_{};
};

}  // namespace platform::posix
