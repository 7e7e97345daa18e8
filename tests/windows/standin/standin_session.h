// One stand-in for one test: started on the test's installation with the options given, and
// ended, if it still runs, when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_installation.h"
#include "win32_fixture.h"

namespace standin_windows {

class StandinTest : public testing::Test {
protected:
    // Returns once the stand-in serves its pipe (and shows its windows).
    void StartStandin(ChildProcess& process, const std::vector<std::string>& options,
                      const TestInstallation& installation) {
        std::vector<std::string> arguments = {installation.Dir()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ASSERT_TRUE(process.Start(CORVANE_STANDIN_EXE, arguments)) << process.Output();
        ASSERT_TRUE(process.WaitForLine("Listening on "))
            << "the stand-in did not come up: " << process.Output();
    }
    void StartStandin(const std::vector<std::string>& options = {}) {
        ASSERT_NO_FATAL_FAILURE(StartStandin(standin_, options, installation_));
    }

    TestInstallation installation_;
    ServerSide server_{installation_};
    ChildProcess standin_;
};

}  // namespace standin_windows
