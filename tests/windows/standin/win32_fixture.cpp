// Child processes, services, a byte pipe and posted messages through Win32.
#include "win32_fixture.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace standin_windows {
namespace {

HWND Hwnd(platform::WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

std::string ErrorText(std::string_view what) {
    return std::string(what) + " failed with error " + std::to_string(GetLastError());
}

// One argument of a command line, as the C runtime splits it again.
std::string Quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    void Reset(HANDLE handle = nullptr) {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = handle;
    }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

}  // namespace

struct ChildProcess::State {
    Handle process;
    Handle output;  // the reading end of the child's standard output and error
    std::thread reader;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::string text;

    std::atomic<bool> stopping{false};

    // Reads until the program has ended and its output is drained, or until stopped. Not until the
    // pipe closes: a process the program started (Wine's desktop, when it was not running yet)
    // may hold its output open for as long as the Wine server runs.
    void Read() {
        bool ended = false;
        for (;;) {
            DWORD waiting = 0;
            if (!PeekNamedPipe(output.get(), nullptr, 0, nullptr, &waiting, nullptr)) return;
            if (waiting == 0) {
                if (ended || stopping) return;
                ended = WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
                if (!ended) Sleep(20);
                continue;
            }
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(output.get(), buffer, std::min<DWORD>(waiting, sizeof buffer), &got, nullptr))
                return;
            {
                std::lock_guard lock(mutex);
                text.append(buffer, got);
            }
            changed.notify_all();
        }
    }
};

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {}

ChildProcess::~ChildProcess() {
    Kill();
    state_->stopping = true;
    if (state_->reader.joinable()) state_->reader.join();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherited, 0)) {
        state_->text = ErrorText("CreatePipe");
        return false;
    }
    state_->output.Reset(read_end);
    const Handle child_output(write_end);
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    std::string command_line = Quoted(program);
    for (const auto& argument : arguments)
        command_line += " " + Quoted(argument);
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nullptr;
    startup.StartupInfo.hStdOutput = write_end;
    startup.StartupInfo.hStdError = write_end;
    // The program inherits its output and nothing else of the test's: not the test's own output,
    // which ctest waits on, and which a process the program starts might keep open.
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    HANDLE inherited_handles[] = {write_end};
    DWORD flags = 0;
    if (size > 0 && InitializeProcThreadAttributeList(list, 1, 0, &size)) {
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited_handles,
                                      sizeof inherited_handles, nullptr, nullptr)) {
            startup.lpAttributeList = list;
            flags = EXTENDED_STARTUPINFO_PRESENT;
        }
    }
    PROCESS_INFORMATION started{};
    const BOOL created = CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                                        nullptr, nullptr, &startup.StartupInfo, &started);
    if (startup.lpAttributeList) DeleteProcThreadAttributeList(list);
    if (!created) {
        state_->text = ErrorText("CreateProcess of " + program);
        return false;
    }
    CloseHandle(started.hThread);
    state_->process.Reset(started.hProcess);
    state_->reader = std::thread([state = state_.get()] { state->Read(); });
    return true;
}

std::optional<std::string> ChildProcess::WaitForLine(std::string_view prefix,
                                                     std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    std::optional<std::string> found;
    state_->changed.wait_for(lock, timeout, [&] {
        std::size_t start = 0;
        for (std::size_t end; (end = state_->text.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = state_->text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.starts_with(prefix)) {
                found = std::move(line);
                return true;
            }
        }
        return false;
    });
    return found;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (!state_->process.valid()) return std::nullopt;
    if (WaitForSingleObject(state_->process.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(state_->process.get(), &code);
    return static_cast<int>(code);
}

std::string ChildProcess::Output() const {
    std::lock_guard lock(state_->mutex);
    return state_->text;
}

void ChildProcess::Kill() {
    if (!state_->process.valid()) return;
    if (WaitForSingleObject(state_->process.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(state_->process.get(), 99);
        WaitForSingleObject(state_->process.get(), 10000);
    }
}

InstalledService::InstalledService(std::string name, const std::string& command_line, Start start)
    : name_(std::move(name)) {
    const SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) {
        error_ = ErrorText("OpenSCManager");
        return;
    }
    const SC_HANDLE service =
        CreateServiceA(manager, name_.c_str(), name_.c_str(), SERVICE_ALL_ACCESS,
                       SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS,
                       start == kDisabled ? SERVICE_DISABLED : SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                       command_line.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (service == nullptr) {
        error_ = ErrorText("CreateService");
    } else {
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

InstalledService::~InstalledService() {
    if (!error_.empty()) return;
    const SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) return;
    const SC_HANDLE service = OpenServiceA(manager, name_.c_str(), SERVICE_ALL_ACCESS);
    if (service != nullptr) {
        SERVICE_STATUS status{};
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        for (int poll = 0; poll < 100; ++poll) {
            if (!QueryServiceStatus(service, &status) || status.dwCurrentState == SERVICE_STOPPED) break;
            Sleep(100);
        }
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

struct BytePipeServer::State {
    std::string path;
    std::function<Answer(std::string_view)> answer;
    Handle stop{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    Handle event{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::thread thread;

    // Waits for the overlapped operation; false when stopped or failed.
    bool Complete(HANDLE pipe, OVERLAPPED& operation, BOOL started, DWORD& bytes) {
        if (!started && GetLastError() != ERROR_IO_PENDING) return GetLastError() == ERROR_PIPE_CONNECTED;
        const HANDLE waits[] = {stop.get(), operation.hEvent};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
            CancelIo(pipe);
            GetOverlappedResult(pipe, &operation, &bytes, TRUE);
            return false;
        }
        return GetOverlappedResult(pipe, &operation, &bytes, FALSE) != FALSE;
    }

    void Serve() {
        while (WaitForSingleObject(stop.get(), 0) == WAIT_TIMEOUT) {
            const Handle pipe(CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096,
                                               0, nullptr));
            if (!pipe.valid()) return;
            OVERLAPPED operation{};
            operation.hEvent = event.get();
            DWORD bytes = 0;
            ResetEvent(event.get());
            if (!Complete(pipe.get(), operation, ConnectNamedPipe(pipe.get(), &operation), bytes)) continue;
            for (;;) {
                char request[4096];
                ResetEvent(event.get());
                if (!Complete(pipe.get(), operation,
                              ReadFile(pipe.get(), request, sizeof request, nullptr, &operation), bytes) ||
                    bytes == 0) {
                    break;
                }
                const Answer reply = answer(std::string_view(request, bytes));
                if (!reply.bytes.empty()) {
                    ResetEvent(event.get());
                    if (!Complete(pipe.get(), operation,
                                  WriteFile(pipe.get(), reply.bytes.data(),
                                            static_cast<DWORD>(reply.bytes.size()), nullptr, &operation),
                                  bytes)) {
                        break;
                    }
                }
                if (reply.hang_up) break;
            }
            // Closing keeps what the client has not read yet for it; only then it sees the end.
        }
    }
};

BytePipeServer::BytePipeServer(const std::string& name, std::function<Answer(std::string_view)> answer)
    : state_(std::make_unique<State>()) {
    state_->path = "\\\\.\\pipe\\" + name;
    state_->answer = std::move(answer);
    state_->thread = std::thread([state = state_.get()] { state->Serve(); });
}

BytePipeServer::~BytePipeServer() {
    SetEvent(state_->stop.get());
    state_->thread.join();
}

int Flood(const std::vector<platform::WindowHandle>& windows, int count, unsigned seed) {
    std::mt19937 random(seed);
    const auto any = [&random](std::uint32_t below) {
        return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(random);
    };
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        const HWND window = Hwnd(windows[any(static_cast<std::uint32_t>(windows.size()))]);
        UINT message = WM_NULL;
        WPARAM first = any(0xFFFFFFFFu);
        LPARAM second = static_cast<LPARAM>(any(0xFFFFFFFFu));
        switch (any(7)) {
            case 0: {
                WORD code = 0;
                do {
                    code = static_cast<WORD>(any(0x10000));
                } while (code == 111 || code == 320 || code == 321);
                message = WM_COMMAND;
                first = code;
                second = 0;
                break;
            }
            case 1:
                // From a control that is none of the program's: a window that does not exist.
                message = WM_COMMAND;
                second = static_cast<LPARAM>(0x7FFF0000 + any(0x10000));
                break;
            case 2:
                message = WM_APP + any(0x100);
                break;
            case 3:
                message = WM_USER + any(0x100);
                break;
            case 4:
                message = any(2) ? WM_KEYDOWN : WM_CHAR;
                first = 'A' + any(26);
                break;
            case 5:
                message = WM_MOUSEMOVE;
                break;
            default:
                break;
        }
        if (PostMessageA(window, message, first, second)) ++taken;
    }
    return taken;
}

bool WindowExists(platform::WindowHandle window) {
    return IsWindow(Hwnd(window)) != FALSE;
}

platform::WindowHandle ParentOf(platform::WindowHandle window) {
    return reinterpret_cast<platform::WindowHandle>(GetParent(Hwnd(window)));
}

}  // namespace standin_windows
