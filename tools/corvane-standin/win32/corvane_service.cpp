// The service dispatcher, its control handler and the status reports.
#include "corvane_service.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/system_message.h"

namespace standin {
namespace {

struct RunningService {
    std::string name;
    const ServiceRequests* requests = nullptr;
    const std::function<int()>* serve = nullptr;
    SERVICE_STATUS_HANDLE status_handle = nullptr;
    std::atomic<DWORD> thread_id{0};
};

// The service main function takes no context of the caller's, so the process's one service is
// found here, set only while RunCorvaneService runs.
RunningService* g_running = nullptr;

void Report(SERVICE_STATUS_HANDLE handle, DWORD state, int exit_code = 0) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS;
    status.dwCurrentState = state;
    const bool settled = state == SERVICE_RUNNING || state == SERVICE_PAUSED;
    status.dwControlsAccepted =
        settled ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_PAUSE_CONTINUE : 0;
    status.dwWin32ExitCode = exit_code == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    status.dwServiceSpecificExitCode = static_cast<DWORD>(exit_code);
    status.dwWaitHint = settled || state == SERVICE_STOPPED ? 0 : 10000;
    SetServiceStatus(handle, &status);
}

DWORD WINAPI ControlHandler(DWORD control, DWORD, void*, void* context) {
    auto* running = static_cast<RunningService*>(context);
    switch (control) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN:
            Report(running->status_handle, SERVICE_STOP_PENDING);
            PostThreadMessageA(running->thread_id.load(), WM_QUIT, 0, 0);
            return NO_ERROR;
        case SERVICE_CONTROL_PAUSE:
            running->requests->pause();
            Report(running->status_handle, SERVICE_PAUSED);
            return NO_ERROR;
        case SERVICE_CONTROL_CONTINUE:
            running->requests->resume();
            Report(running->status_handle, SERVICE_RUNNING);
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
    if (running->status_handle == nullptr) return;
    Report(running->status_handle, SERVICE_RUNNING);
    const int exit_code = (*running->serve)();
    Report(running->status_handle, SERVICE_STOPPED, exit_code);
}

}  // namespace

bool RunCorvaneService(std::string_view name, const ServiceRequests& requests,
                       const std::function<int()>& serve, std::string& error) {
    RunningService running;
    running.name = std::string(name);
    running.requests = &requests;
    running.serve = &serve;
    g_running = &running;
    SERVICE_TABLE_ENTRYA table[] = {{running.name.data(), ServiceMain}, {nullptr, nullptr}};
    const bool dispatched = StartServiceCtrlDispatcherA(table) != FALSE;
    const DWORD code = dispatched ? NO_ERROR : GetLastError();
    g_running = nullptr;
    if (!dispatched)
        error = "cannot run as the service " + running.name + ": " + platform::win32::SystemMessage(code);
    return dispatched;
}

}  // namespace standin
