// Threads for connection workers.
#include "http/worker_pool.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace http {

std::shared_ptr<WorkerPool> WorkerPool::Create(std::chrono::milliseconds idle_time) {
    return std::shared_ptr<WorkerPool>(new WorkerPool(idle_time));
}

bool WorkerPool::Run(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            Slot* slot = idle_.back();
            idle_.pop_back();
            slot->job = std::move(job);
            slot->wake.notify_one();
            return true;
        }
        ++threads_;
    }
    try {
        std::thread([self = shared_from_this(), job = std::move(job)]() mutable {
            self->Loop(std::move(job));
        }).detach();
        return true;
    } catch (const std::system_error&) {
        std::lock_guard lock(mutex_);
        --threads_;
        return false;
    }
}

void WorkerPool::Loop(Job first) {
    Slot slot;
    Job job = std::move(first);
    for (;;) {
        job();
        job = nullptr;
        std::unique_lock lock(mutex_);
        if (retired_) break;
        idle_.push_back(&slot);
        const bool woken =
            slot.wake.wait_for(lock, idle_time_, [&] { return slot.job != nullptr || retired_; });
        if (!woken || !slot.job) {
            // Nobody took this thread while it waited; it leaves the idle list and ends.
            idle_.erase(std::remove(idle_.begin(), idle_.end(), &slot), idle_.end());
            break;
        }
        job = std::move(slot.job);
        slot.job = nullptr;
    }
    std::lock_guard lock(mutex_);
    --threads_;
}

void WorkerPool::Retire() {
    std::lock_guard lock(mutex_);
    retired_ = true;
    for (Slot* slot : idle_)
        slot->wake.notify_one();
}

int WorkerPool::ThreadCount() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

int WorkerPool::IdleCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(idle_.size());
}

}  // namespace http
