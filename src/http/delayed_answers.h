// Answers held back for a while (refused logins) without holding a worker: one thread sends each
// when it is due and closes its connection.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sockets.h"

namespace http {

class DelayedAnswers : public std::enable_shared_from_this<DelayedAnswers> {
public:
    // Connections waiting at once; past it a refusal is closed without an answer, which costs the
    // server as little as it tells the client. Each holds a descriptor, and a process often gets
    // only 1024 of them, which MaxConnections (512 by default) shares.
    static constexpr std::size_t kDefaultCapacity = 256;
    // The thread ends when nothing waited for this long, and starts again with the next answer.
    static constexpr int kIdleMsBeforeEnd = 10000;

    static std::shared_ptr<DelayedAnswers> Create(std::size_t capacity = kDefaultCapacity);

    // Takes the connection: sends answer once delay_ms passed, closes the connection and calls
    // closed. False when the queue is full (or no thread could start); the connection is then
    // closed at once, without an answer, and closed is not called.
    bool Queue(platform::Socket connection, std::string answer, int delay_ms, std::function<void()> closed);
    std::size_t Waiting() const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Item {
        platform::Socket connection;
        std::string answer;
        std::function<void()> closed;
    };

    explicit DelayedAnswers(std::size_t capacity) : capacity_(capacity) {}
    void Run();
    static void SendAndClose(Item& item);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<TimePoint, Item> waiting_;
    bool running_ = false;
};

}  // namespace http
