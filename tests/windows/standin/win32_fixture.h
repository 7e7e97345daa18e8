// What the stand-in's Windows tests need of Win32 beyond the server's own code: the stand-in as a
// child process, a service installed for the time of a test, a pipe server of byte type, and
// messages posted to windows. Only win32_fixture.cpp includes <windows.h>.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows.h"

namespace standin_windows {

using namespace std::chrono_literals;

// A program started by the test, its standard output and error read as they come; ended, if it
// still runs, when the object goes.
class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with the arguments; false, with the reason in Output(), when it cannot.
    bool Start(const std::string& program, const std::vector<std::string>& arguments);
    // The first line that begins with prefix, once printed within timeout.
    std::optional<std::string> WaitForLine(std::string_view prefix, std::chrono::milliseconds timeout = 30s);
    // The exit code once the process ended within timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    std::string Output() const;
    void Kill();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// A service of the service control manager, own process and interactive, started on demand, for
// the time of a test: stopped and deleted when the object goes.
class InstalledService {
public:
    enum Start { kOnDemand, kDisabled };
    InstalledService(std::string name, const std::string& command_line, Start start = kOnDemand);
    ~InstalledService();
    InstalledService(const InstalledService&) = delete;
    InstalledService& operator=(const InstalledService&) = delete;

    const std::string& name() const { return name_; }
    // Empty once installed; else why not.
    const std::string& error() const { return error_; }

private:
    std::string name_;
    std::string error_;
};

// A command daemon that made its pipe of byte type, as a daemon may: each request read is
// answered with the bytes the function gives; a hang-up closes the connection after them, and
// the server waits for the next client.
class BytePipeServer {
public:
    struct Answer {
        std::string bytes;
        bool hang_up = false;
    };
    BytePipeServer(const std::string& name, std::function<Answer(std::string_view request)> answer);
    ~BytePipeServer();
    BytePipeServer(const BytePipeServer&) = delete;
    BytePipeServer& operator=(const BytePipeServer&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Posts count messages at random to the windows: menu commands other than 111, 320 and 321,
// commands from controls that are none of the windows', the private messages of the program's own
// range, keys, mouse moves and empty messages, all with random parameters; none that asks a
// window to close or that carries a pointer. Returns how many the queues took.
int Flood(const std::vector<platform::WindowHandle>& windows, int count, unsigned seed);
bool WindowExists(platform::WindowHandle window);
platform::WindowHandle ParentOf(platform::WindowHandle window);

}  // namespace standin_windows
