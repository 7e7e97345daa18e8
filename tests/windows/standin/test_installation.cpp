// Writing the installation and reading it the server's way.
#include "test_installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <thread>

#include "corvane/settings_reader.h"

namespace standin_windows {

namespace fs = std::filesystem;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

TestInstallation::TestInstallation(std::string_view protocols) {
    host_ = "standin" + std::to_string(std::random_device{}() % 1000000) + ".test";
    std::string ini = "[General]\r\nmyname : " + host_ + "\r\n\r\n[Protocols]\r\n";
    for (const char letter : protocols)
        ini += std::string("c:\\corvane\\corvane") + static_cast<char>(letter + ('a' - 'A')) + ".dll\r\n";
    temp_.Write("Corvane/corvane.ini", ini);
    const fs::path dir = temp_.path() / "Corvane";
    for (const char* name : {"corvane.exe", "loader.exe"})
        fs::copy_file(CORVANE_STANDIN_EXE, dir / name);
    dir_ = dir.string() + "\\";
}

std::string TestInstallation::CoreLog() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    char name[32];
    std::snprintf(name, sizeof name, "CORV%02d%02d.LOG", local.tm_year % 100, local.tm_mon + 1);
    return testing_support::ReadWholeFile(fs::path(dir_) / "LOGS" / name);
}

bool TestInstallation::WaitForLog(std::string_view text, std::chrono::milliseconds timeout) const {
    const std::string line_end = std::string(text) + "\r\n";
    return WaitUntil([&] { return CoreLog().find(" " + line_end) != std::string::npos; }, timeout);
}

ServerSide::ServerSide(const TestInstallation& installation) {
    context_.machine.show_message = [this](std::string_view text) {
        std::lock_guard lock(messages_mutex_);
        messages_.emplace_back(text);
    };
    const std::string dir = corvane::LocateCorvane(context_, installation.Dir());
    EXPECT_EQ(dir, installation.Dir());
    context_.UpdateSettings([&](corvane::CorvaneSettings& s) { s.CorvaneDir = dir; });
    corvane::ReadCorvaneSettings(context_);
    settings_ = *context_.Settings();
}

bool ServerSide::WaitForSession(std::string_view line, std::chrono::milliseconds timeout) const {
    return WaitUntil(
        [&] {
            const auto lines = Session();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        },
        timeout);
}

std::vector<std::string> ServerSide::Messages() const {
    std::lock_guard lock(messages_mutex_);
    return messages_;
}

}  // namespace standin_windows
