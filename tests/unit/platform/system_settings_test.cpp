// The locale, the registry and the service manager as the system has them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace {

TEST(Locale, FormatsAreCompleteWithTheWeekStartingOnSunday) {
    const platform::LocaleFormats f = platform::SystemLocaleFormats();
    EXPECT_NE(f.short_date, "");
    EXPECT_NE(f.long_time, "");
    EXPECT_NE(f.date_separator, '\0');
    EXPECT_NE(f.time_separator, '\0');
    for (const auto& name : f.short_month_names)
        EXPECT_NE(name, "");
    for (const auto& name : f.long_month_names)
        EXPECT_NE(name, "");
    for (const auto& name : f.short_day_names)
        EXPECT_NE(name, "");
    if (f.long_month_names[0] == "January") {  // an English locale, which the test can read
        EXPECT_EQ(f.short_day_names[0], "Sun");
        EXPECT_EQ(f.short_day_names[1], "Mon");
        EXPECT_EQ(f.short_day_names[6], "Sat");
        EXPECT_EQ(f.short_month_names[11], "Dec");
    }
    EXPECT_GT(platform::AnsiCodePage(), 0);
}

#ifndef _WIN32
TEST(Locale, CodePageComesFromTheEnvironment) {
    const char* old = std::getenv("CORVANE_ACP");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    const struct {
        const char* value;
        int expected;
    } cases[] = {{nullptr, 1252}, {"1250", 1250}, {"932", 932},   {"", 1252},
                 {"12x", 1252},   {"0", 1252},    {"65536", 1252}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) {
            setenv("CORVANE_ACP", c.value, 1);
        } else {
            unsetenv("CORVANE_ACP");
        }
        EXPECT_EQ(platform::AnsiCodePage(), c.expected);
    }
    if (saved) {
        setenv("CORVANE_ACP", saved->c_str(), 1);
    } else {
        unsetenv("CORVANE_ACP");
    }
}
#endif

TEST(Registry, AbsentKeysAndValuesReadAsNothing) {
    const auto registry = platform::MakeSystemRegistry();
    EXPECT_EQ(registry->ReadMachineString("SOFTWARE\\No Such Vendor\\No Such Product", "Path"), std::nullopt);
#ifdef _WIN32
    EXPECT_EQ(registry->ReadMachineString("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "NoSuchValue"),
              std::nullopt);
    // A value of another type is no string.
    EXPECT_EQ(registry->ReadMachineString("SYSTEM\\CurrentControlSet\\Control\\Windows", "ShutdownTime"),
              std::nullopt);
#else
    EXPECT_FALSE(platform::MakeSystemRegistry()->WriteMachineString("SOFTWARE\\Test", "Value", "x"));
#endif
}

#ifdef _WIN32
TEST(Registry, ReadsWhatWasWrittenWithoutTheTerminatingNul) {
    const auto registry = platform::MakeSystemRegistry();
    const std::string system_root =
        registry->ReadMachineString("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot")
            .value_or("");
    EXPECT_GE(system_root.size(), 3u);
    EXPECT_NE(system_root.back(), '\0');

    // Writing needs rights that an ordinary user lacks on Windows; the Wine prefix grants them.
    const char* key = "SOFTWARE\\Corvane HTTP platform test";
    if (!registry->WriteMachineString(key, "", "default"))
        GTEST_SKIP() << "no right to write HKEY_LOCAL_MACHINE";
    const std::string long_value(1000, 'v');
    const struct {
        const char* name;
        std::string value;
    } cases[] = {{"", "default"}, {"Path", "C:\\Corvane\\"}, {"Empty", ""}, {"Long", long_value}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(registry->WriteMachineString(key, c.name, c.value));
        EXPECT_EQ(registry->ReadMachineString(key, c.name), c.value);
    }
}
#endif

TEST(Services, AMissingServiceHasNoStateAndAReason) {
    const auto services = platform::MakeSystemServiceManager();
    const platform::Result<int> missing = services->QueryServiceState("NoSuchServiceForCorvaneTests");
    ASSERT_FALSE(missing.ok());
    const std::string error = platform::Describe(missing.Error());
    EXPECT_NE(error, "");
    EXPECT_NE(error.back(), '\n');
#ifdef _WIN32
    // The RPC service is installed on every Windows and in every Wine prefix.
    const platform::Result<int> state = services->QueryServiceState("RpcSs");
    ASSERT_TRUE(state.ok()) << platform::Describe(state.Error());
    EXPECT_GE(state.Value(), 1);
    EXPECT_LE(state.Value(), 7);
#endif
}

TEST(Services, ATestIsNotStartedByTheServiceManager) {
    EXPECT_FALSE(platform::IsLocalSystemLogon());
}

}  // namespace
