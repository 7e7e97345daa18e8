#include "pages/page_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Pages that wait for a builder, each on a thread of its own, recording the order they get one in.
class Line {
public:
    explicit Line(pages::PageGate& gate) : gate_(gate) {}
    ~Line() {
        for (auto& t : threads_)
            t.join();
    }

    // Starts page number n and returns once it waits in line.
    void Arrive(int n) {
        const std::size_t before = gate_.Waiting();
        threads_.emplace_back([this, n] {
            pages::PageGate::Pass pass = gate_.Enter();
            {
                const std::lock_guard lock(mutex_);
                admitted_.push_back(n);
            }
            // Each admitted page is done at once; the test holds the builders it needs itself.
        });
        while (gate_.Waiting() == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::vector<int> Admitted() {
        for (auto& t : threads_)
            t.join();
        threads_.clear();
        const std::lock_guard lock(mutex_);
        return admitted_;
    }

private:
    pages::PageGate& gate_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::vector<int> admitted_;
};

TEST(PageGate, BuildsAsManyAsItHasBuildersAndTheRestInTheOrderTheyCame) {
    pages::PageGate gate(2);
    std::optional<pages::PageGate::Pass> first(gate.Enter());
    std::optional<pages::PageGate::Pass> second(gate.Enter());
    EXPECT_EQ(gate.Waiting(), 0u);
    Line line(gate);
    for (int n = 1; n <= 5; ++n)
        line.Arrive(n);
    EXPECT_EQ(gate.Waiting(), 5u);
    // One builder let go serves the line one page after the other.
    first.reset();
    EXPECT_EQ(line.Admitted(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(gate.Waiting(), 0u);
    second.reset();
}

// A page that waits on Corvane lets its builder go meanwhile, and after the wait takes the next free
// one before the pages in line, which came after it.
TEST(PageGate, APageThatStepsAsideLetsTheNextInAndReturnsBeforeThoseInLine) {
    pages::PageGate gate(1);
    std::optional<pages::PageGate::Pass> waiting_on_corvane(gate.Enter());
    Line line(gate);
    line.Arrive(1);
    std::optional<pages::PageGate::Aside> aside(&*waiting_on_corvane);
    EXPECT_EQ(line.Admitted(), (std::vector<int>{1}));

    std::optional<pages::PageGate::Pass> other(gate.Enter());
    line.Arrive(2);
    std::thread back([&] { aside.reset(); });  // waits for the builder, ahead of page 2
    while (gate.Waiting() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    other.reset();
    back.join();
    EXPECT_EQ(gate.Waiting(), 1u);  // page 2, still in line
    waiting_on_corvane.reset();
    EXPECT_EQ(line.Admitted(), (std::vector<int>{1, 2}));

    // Without a gate, stepping aside does nothing.
    const pages::PageGate::Aside none(nullptr);
}

}  // namespace
