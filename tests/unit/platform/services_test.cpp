#include "platform/services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace {

constexpr const char* kMissingService = "CorvaneNoSuchService";

TEST(Services, AMissingServiceHasNoStateAndSaysWhy) {
    const auto services = platform::MakeSystemServiceManager();
    const platform::Result<int> state = services->QueryServiceState(kMissingService);
    ASSERT_FALSE(state.ok());
    EXPECT_NE(platform::Describe(state.Error()), "");
}

#ifdef _WIN32
TEST(Services, ControllingAMissingServiceFailsAtOpeningIt) {
    const auto services = platform::MakeSystemServiceManager();
    const struct {
        const char* request;
        platform::Result<void> (platform::ServiceManager::*call)(std::string_view);
    } cases[] = {
        {"start", &platform::ServiceManager::Start},
        {"stop", &platform::ServiceManager::Stop},
        {"pause", &platform::ServiceManager::Pause},
        {"continue", &platform::ServiceManager::Continue},
        {"uninstall", &platform::ServiceManager::Uninstall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const platform::Result<void> result = ((*services).*c.call)(kMissingService);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.Error().call, platform::kOpenServiceCall);
        EXPECT_EQ(result.Error().kind, platform::ErrorKind::kNotFound);
        const std::string why = platform::Describe(result.Error());
        EXPECT_NE(why, "");
        EXPECT_NE(why.back(), '\n');
    }
}

TEST(Services, NamesTheInstalledServicesAndTheActiveAmongThem) {
    const auto services = platform::MakeSystemServiceManager();
    // The active ones first: Wine starts its driver hosts as services on demand, so one can become
    // active between the two lists, but none that was active is gone from the list after.
    const std::vector<std::string> active = services->ServiceNames(true);
    const std::vector<std::string> all = services->ServiceNames(false);
    ASSERT_FALSE(all.empty()) << "Windows and Wine both install own-process services";
    for (const auto& name : all) {
        SCOPED_TRACE(name);
        EXPECT_NE(name, "");
        const int state = services->QueryServiceState(name).ValueOr(-1);
        EXPECT_GE(state, 1);
        EXPECT_LE(state, 7);
    }
    for (const auto& name : active) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(all.begin(), all.end(), name), all.end());
        EXPECT_NE(services->QueryServiceState(name).ValueOr(-1), 1) << "an active service is not stopped";
    }
}
#endif

TEST(Services, NoServiceStartedATestProgram) {
    const auto services = platform::MakeSystemServiceManager();
    EXPECT_FALSE(services->StartedThisProcess(kMissingService));
    for (const auto& name : services->ServiceNames(true)) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(services->StartedThisProcess(name));
    }
}

TEST(ShellOpen, AMissingFileIsFileNotFound) {
    testing_support::TempDir dir;
    EXPECT_EQ(platform::ShellOpen((dir.path() / "missing.exe").string(), dir.str()), 2);
}

TEST(ShellOpen, StartsAProgramInTheWorkingFolder) {
    testing_support::TempDir dir;
    const auto work = dir.MakeFolder("work");
#ifdef _WIN32
    const auto program = dir.Write("start.bat", "@echo started> started.txt\r\n");
#else
    const auto program = dir.Write("start.sh", "#!/bin/sh\necho started > started.txt\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
#endif
    EXPECT_GT(platform::ShellOpen(program.string(), work.string()), 32);
    // The program runs on its own; its mark appears in the working folder.
    const auto mark = work / "started.txt";
    for (int i = 0; i < 200 && !std::filesystem::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(std::filesystem::exists(mark));
    // The folder can go once the program has ended and let go of it.
    std::error_code busy;
    for (int i = 0; i < 200 && std::filesystem::remove_all(work, busy) == static_cast<std::uintmax_t>(-1);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace
