// The owner of a system resource: each resource it is given is released once, by its last owner.
#include "platform/unique_resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Resources are numbers, 0 is none, and every release is recorded.
std::vector<int> released;

struct CountingTraits {
    using Type = int;
    static int Invalid() { return 0; }
    static bool IsValid(int value) { return value != 0; }
    static void Close(int value) { released.push_back(value); }
};

using Owner = platform::UniqueResource<CountingTraits>;

TEST(UniqueResource, ReleasesEachResourceOnceByItsLastOwner) {
    const struct {
        const char* what;
        std::function<void()> run;
        std::vector<int> released;
    } cases[] = {
        {"an owner that ends", [] { const Owner owner(1); }, {1}},
        {"an owner of nothing", [] { const Owner owner; }, {}},
        {"a move to a new owner",
         [] {
             Owner first(1);
             const Owner second(std::move(first));
             EXPECT_FALSE(first.valid());
             EXPECT_EQ(second.get(), 1);
         },
         {1}},
        {"a move over an owner of another",
         [] {
             Owner first(1);
             Owner second(2);
             second = std::move(first);
             EXPECT_EQ(released, std::vector<int>{2}) << "the one it held goes at once";
             EXPECT_EQ(second.get(), 1);
         },
         {2, 1}},
        {"a move onto itself",
         [] {
             Owner owner(1);
             Owner& same = owner;
             owner = std::move(same);
             EXPECT_EQ(owner.get(), 1);
         },
         {1}},
        {"a reset to another", [] { Owner(1).Reset(2); }, {1, 2}},
        {"a release to the caller",
         [] {
             Owner owner(1);
             EXPECT_EQ(owner.Release(), 1);
             EXPECT_FALSE(owner.valid());
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        released.clear();
        c.run();
        EXPECT_EQ(released, c.released);
    }
}

}  // namespace
