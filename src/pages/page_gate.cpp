// The gate of the pages being built.
#include "pages/page_gate.h"

namespace pages {

PageGate::PageGate(std::size_t builders) : free_(builders > 0 ? builders : 1) {}

PageGate::Pass PageGate::Enter() {
    Wait(false);
    return Pass(*this);
}

void PageGate::Wait(bool came_before) {
    std::unique_lock lock(mutex_);
    if (free_ > 0 && queue_.empty()) {
        --free_;
        return;
    }
    Waiter waiter;
    // A page back from its wait came before every page in line.
    if (came_before) {
        queue_.push_front(&waiter);
    } else {
        queue_.push_back(&waiter);
    }
    waiter.turn.wait(lock, [&] { return waiter.admitted; });
}

void PageGate::Pass::StepAside() {
    if (!gate_ || !held_) return;
    held_ = false;
    gate_->Leave();
}

void PageGate::Pass::Return() {
    if (!gate_ || held_) return;
    gate_->Wait(true);
    held_ = true;
}

void PageGate::Leave() {
    const std::lock_guard lock(mutex_);
    // The builder goes straight to the first in line, so none that came later overtakes it.
    if (queue_.empty()) {
        ++free_;
        return;
    }
    Waiter* next = queue_.front();
    queue_.pop_front();
    next->admitted = true;
    next->turn.notify_one();
}

std::size_t PageGate::Waiting() const {
    const std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace pages
