// A Corvane installation of the test's own for the stand-in, and the server's side of it: the
// machine's real files, registry, windows and service manager, and a context that has read the
// installation's settings as the server does.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/corvane_context.h"
#include "corvane/machine.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "support/temp_dir.h"
#include "text/log_list.h"

namespace standin_windows {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s);

// The installation in a temporary folder, with the stand-in copied in as corvane.exe and as
// loader.exe, so the server finds Corvane's version, its service's image and its programs there,
// and a host name of its own, so the pipe is its own too.
class TestInstallation {
public:
    // protocols: the letters of the modules [Protocols] loads.
    explicit TestInstallation(std::string_view protocols = "SPIECD");

    // Ends in a backslash, as the server keeps Corvane's folder.
    const std::string& Dir() const { return dir_; }
    std::string Program() const { return dir_ + "corvane.exe"; }
    const std::string& HostName() const { return host_; }
    std::string PipeName() const { return host_ + ".corvane.commandPipe"; }
    // This month's core log.
    std::string CoreLog() const;
    bool WaitForLog(std::string_view text, std::chrono::milliseconds timeout = 15s) const;

private:
    testing_support::TempDir temp_;
    std::string host_;
    std::string dir_;
};

class ServerSide {
public:
    explicit ServerSide(const TestInstallation& installation);

    corvane::CorvaneContext& context() { return context_; }
    corvane::CorvaneSettings& settings() { return settings_; }
    platform::WindowSystem& windows() { return context_.machine.windows; }
    std::vector<std::string> Session() const { return session_.Lines(); }
    bool WaitForSession(std::string_view line, std::chrono::milliseconds timeout = 15s) const;
    // Runs on each new line of the session list, on the thread that logs it, before it returns.
    void OnSessionLine(text::LogList::Sink sink) { session_.SetSink(std::move(sink)); }
    // The message boxes the operator would have seen.
    std::vector<std::string> Messages() const;

private:
    platform::Files files_;
    std::unique_ptr<platform::Registry> registry_ = platform::MakeSystemRegistry();
    platform::SystemClock clock_;
    corvane::SystemMachine machine_{files_, *registry_, clock_};
    text::LogList session_{1000};
    corvane::CorvaneContext context_{machine_.machine(), session_};
    corvane::CorvaneSettings settings_;
    mutable std::mutex messages_mutex_;
    std::vector<std::string> messages_;
};

}  // namespace standin_windows
