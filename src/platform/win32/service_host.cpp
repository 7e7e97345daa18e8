// The service dispatcher: the process's main thread hands itself to the service control manager,
// which calls the service's main function on a thread of its own.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/service_host.h"
#include "platform/unique_resource.h"
#include "platform/win32/errors.h"

namespace platform {
namespace {

class Win32ServiceThread final : public ServiceThread {
public:
    Win32ServiceThread(DWORD thread_id, SERVICE_STATUS_HANDLE status_handle)
        : thread_id_(thread_id), status_handle_(status_handle) {}

    void ReportRunning() override;

    void WaitForQuit() override {
        MSG message;
        // GetMessage gives 0 for the quit message and -1 on failure; both end the wait.
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    void Quit() override { PostThreadMessageA(thread_id_, WM_QUIT, 0, 0); }

private:
    const DWORD thread_id_;
    const SERVICE_STATUS_HANDLE status_handle_;
};

// What the dispatcher's callbacks reach. The service main function takes no context of the
// caller's, so the one service of the process is found here, set only while RunAsService runs.
struct RunningService {
    std::string name;
    const std::function<int(ServiceThread&)>* serve = nullptr;
    SERVICE_STATUS_HANDLE status_handle = nullptr;
    std::atomic<DWORD> thread_id{0};
    DWORD register_error = NO_ERROR;  // the control handler could not be registered
};
RunningService* g_running = nullptr;

// service_specific_exit_code: the service's own reason for stopping, 0 for none.
void Report(SERVICE_STATUS_HANDLE handle, DWORD state, DWORD service_specific_exit_code = 0) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = service_specific_exit_code != 0 ? ERROR_SERVICE_SPECIFIC_ERROR : NO_ERROR;
    status.dwServiceSpecificExitCode = service_specific_exit_code;
    status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 10000;
    SetServiceStatus(handle, &status);
}

void Win32ServiceThread::ReportRunning() {
    Report(status_handle_, SERVICE_RUNNING);
}

DWORD WINAPI ControlHandler(DWORD control, DWORD, void*, void* context) {
    auto* running = static_cast<RunningService*>(context);
    switch (control) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN:
            Report(running->status_handle, SERVICE_STOP_PENDING);
            PostThreadMessageA(running->thread_id.load(), WM_QUIT, 0, 0);
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI ServiceMain(DWORD, LPSTR*) {
    RunningService* running = g_running;
    // The thread's message queue exists before the manager can post the quit message to it.
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    running->thread_id = GetCurrentThreadId();
    running->status_handle = RegisterServiceCtrlHandlerExA(running->name.c_str(), ControlHandler, running);
    if (running->status_handle == nullptr) {
        running->register_error = GetLastError();
        return;
    }
    // Starting, until the service has seen to its listeners.
    Report(running->status_handle, SERVICE_START_PENDING);
    Win32ServiceThread thread(running->thread_id, running->status_handle);
    const int exit_code = (*running->serve)(thread);
    Report(running->status_handle, SERVICE_STOPPED, static_cast<DWORD>(exit_code));
}

// An event source of the event log, which has a close of its own.
struct EventSourceTraits {
    using Type = HANDLE;
    static HANDLE Invalid() { return nullptr; }
    static bool IsValid(HANDLE handle) { return handle != nullptr; }
    static void Close(HANDLE handle) { DeregisterEventSource(handle); }
};

}  // namespace

Result<void> RunAsService(std::string_view name, const std::function<int(ServiceThread&)>& serve) {
    RunningService running;
    running.name = std::string(name);
    running.serve = &serve;
    g_running = &running;
    SERVICE_TABLE_ENTRYA table[] = {{running.name.data(), ServiceMain}, {nullptr, nullptr}};
    const bool dispatched = StartServiceCtrlDispatcherA(table) != FALSE;
    const DWORD error = dispatched ? NO_ERROR : GetLastError();
    g_running = nullptr;
    if (!dispatched) return win32::ErrorOf(error);
    if (running.register_error != NO_ERROR) return win32::ErrorOf(running.register_error);
    return {};
}

void WriteEventLog(std::string_view source, EventType type, std::uint32_t event_id,
                   const std::vector<std::string>& strings) {
    const UniqueResource<EventSourceTraits> log(RegisterEventSourceA(nullptr, std::string(source).c_str()));
    if (!log.valid()) return;
    std::vector<const char*> pointers;
    for (const auto& text : strings)
        pointers.push_back(text.c_str());
    const WORD kind = type == EventType::kError     ? EVENTLOG_ERROR_TYPE
                      : type == EventType::kWarning ? EVENTLOG_WARNING_TYPE
                                                    : EVENTLOG_INFORMATION_TYPE;
    ReportEventA(log.get(), kind, 0, event_id, nullptr, static_cast<WORD>(pointers.size()), 0,
                 pointers.empty() ? nullptr : pointers.data(), nullptr);
}

}  // namespace platform
