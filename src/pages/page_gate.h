// How many pages are built at once: about one a processor, so that a burst of pages is served in
// the order it came, each as fast as alone, and files go on beside them; the rest wait their turn.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace pages {

class PageGate {
public:
    explicit PageGate(std::size_t builders);
    PageGate(const PageGate&) = delete;
    PageGate& operator=(const PageGate&) = delete;

    // Held while a page is built; the next in line goes in when it is let go.
    class Pass {
    public:
        explicit Pass(PageGate& gate) : gate_(&gate) {}
        Pass(Pass&& other) noexcept : gate_(other.gate_), held_(other.held_) { other.gate_ = nullptr; }
        Pass& operator=(Pass&&) = delete;
        ~Pass() {
            if (gate_ && held_) gate_->Leave();
        }
        // Lets the builder go while the page waits on something else than processors (Corvane's
        // reply), and after it takes the next free one before the pages in line, which came later.
        void StepAside();
        void Return();

    private:
        PageGate* gate_;
        bool held_ = true;
    };

    // StepAside for as long as it lives; does nothing without a pass.
    class Aside {
    public:
        explicit Aside(Pass* pass) : pass_(pass) {
            if (pass_) pass_->StepAside();
        }
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;
        ~Aside() {
            if (pass_) pass_->Return();
        }

    private:
        Pass* pass_;
    };

    // Waits, behind every page that came before, until a builder is free.
    [[nodiscard]] Pass Enter();
    // The pages waiting now.
    std::size_t Waiting() const;

private:
    struct Waiter {
        std::condition_variable turn;
        bool admitted = false;
    };

    void Wait(bool came_before);
    void Leave();

    mutable std::mutex mutex_;
    std::size_t free_;
    std::deque<Waiter*> queue_;  // in the order they came; each waits on its own variable
};

}  // namespace pages
