// Whether calls of the POSIX backends close every descriptor they open, on the ways that fail too.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

namespace testing_platform {

inline std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
         it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return count;
}

struct DescriptorCase {
    const char* what;
    std::function<void()> run;
};

inline void ExpectEachClosesWhatItOpens(const std::vector<DescriptorCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = OpenDescriptors();
        c.run();
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

}  // namespace testing_platform
