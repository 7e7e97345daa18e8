// Answers held back without a worker.
#include "http/delayed_answers.h"

#include <system_error>
#include <thread>
#include <vector>

namespace http {

std::shared_ptr<DelayedAnswers> DelayedAnswers::Create(std::size_t capacity) {
    return std::shared_ptr<DelayedAnswers>(new DelayedAnswers(capacity));
}

bool DelayedAnswers::Queue(platform::Socket connection, std::string answer, int delay_ms,
                           std::function<void()> closed) {
    const TimePoint due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms);
    {
        std::lock_guard lock(mutex_);
        if (waiting_.size() >= capacity_) return false;
        if (!running_) {
            try {
                std::thread([self = shared_from_this()] { self->Run(); }).detach();
            } catch (const std::system_error&) {
                return false;
            }
            running_ = true;
        }
        waiting_.emplace(due, Item{std::move(connection), std::move(answer), std::move(closed)});
    }
    changed_.notify_one();
    return true;
}

std::size_t DelayedAnswers::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

void DelayedAnswers::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (waiting_.empty()) {
            const bool more = changed_.wait_for(lock, std::chrono::milliseconds(kIdleMsBeforeEnd),
                                                [this] { return !waiting_.empty(); });
            if (!more) break;
        }
        const TimePoint first_due = waiting_.begin()->first;
        // A new answer may fall due before the first one did.
        if (changed_.wait_until(lock, first_due, [&] { return waiting_.begin()->first < first_due; }))
            continue;
        std::vector<Item> due;
        const TimePoint now = std::chrono::steady_clock::now();
        while (!waiting_.empty() && waiting_.begin()->first <= now) {
            due.push_back(std::move(waiting_.begin()->second));
            waiting_.erase(waiting_.begin());
        }
        lock.unlock();
        for (Item& item : due)
            SendAndClose(item);
        lock.lock();
    }
    running_ = false;
}

void DelayedAnswers::SendAndClose(Item& item) {
    // The answer is a small page into an empty send buffer; a client that stopped reading gets
    // what fits, and never holds this thread, which serves every other waiting answer.
    platform::IgnoreFailure(item.connection.SetNonBlocking(true));
    platform::IgnoreFailure(item.connection.Send(item.answer));
    platform::IgnoreFailure(item.connection.ShutdownSend());
    item.connection.Close();
    if (item.closed) item.closed();
}

}  // namespace http
