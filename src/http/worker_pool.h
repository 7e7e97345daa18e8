// Threads for connection workers. Each job gets a thread of its own at once, as a thread per
// connection would, but a thread that finished its job waits a while for the next one instead of
// ending, which spares the cost of a new thread per connection.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace http {

class WorkerPool : public std::enable_shared_from_this<WorkerPool> {
public:
    using Job = std::function<void()>;

    static std::shared_ptr<WorkerPool> Create(std::chrono::milliseconds idle_time = std::chrono::seconds(10));

    // Runs the job on an idle thread, or on a new one when none is idle. False when no thread
    // could be started; the job has then not run.
    bool Run(Job job);
    // Idle threads end now, busy ones after their job.
    void Retire();

    int ThreadCount() const;
    int IdleCount() const;

private:
    struct Slot {
        std::condition_variable wake;
        Job job;
    };

    explicit WorkerPool(std::chrono::milliseconds idle_time) : idle_time_(idle_time) {}
    void Loop(Job first);

    const std::chrono::milliseconds idle_time_;
    mutable std::mutex mutex_;
    std::vector<Slot*> idle_;  // the most recently idle thread is reused first, while it is warm
    int threads_ = 0;
    bool retired_ = false;
};

}  // namespace http
