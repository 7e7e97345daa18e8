// How quickly the operator window answers while the server is busy: starts corvane-http.exe as a
// desktop program, activates it with a click, keeps 64 connections busy with requests (each one
// logged, so the lists fill as fast as they can) and meanwhile asks the window for WM_NULL every
// few milliseconds. Prints the answer times; bench/window_responsiveness.sh runs it under Wine.
//
// Usage: window_responsiveness.exe SERVER_EXE PORT [SECONDS], with http.ini beside SERVER_EXE
// setting BindPort to PORT.
#include <windows.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/win32/operator_window_ids.h"
#include "platform/win32/tray_window_ids.h"

namespace {

using namespace host::win32;
using namespace platform::win32;

constexpr int kConnections = 64;

struct Search {
    DWORD process_id;
    const char* window_class;
    HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM address) {
    auto& search = *reinterpret_cast<Search*>(address);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    if (process_id == search.process_id && std::string(name) == search.window_class) search.found = window;
    return TRUE;
}

HWND WindowOf(DWORD process_id, const char* window_class) {
    Search search{process_id, window_class, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Caption(HWND window) {
    char text[128] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        5000, &length);
    return text;
}

// One request on a new connection; false when the server could not be reached.
bool Request(int port) {
    const SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (connection == INVALID_SOCKET) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    static const char kRequest[] = "GET /index.html HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    ok = ok && send(connection, kRequest, sizeof kRequest - 1, 0) == sizeof kRequest - 1;
    char buffer[4096];
    int received = 0;
    while (ok && (received = recv(connection, buffer, sizeof buffer, 0)) > 0) {
    }
    closesocket(connection);
    return ok && received == 0;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: window_responsiveness.exe SERVER_EXE PORT [SECONDS]\n", stderr);
        return 2;
    }
    const int port = std::atoi(argv[2]);
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;
    WSADATA winsock{};
    WSAStartup(MAKEWORD(2, 2), &winsock);

    // No option: an option would choose the console front end.
    std::string command = std::string("\"") + argv[1] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 1;
    }
    HWND window = nullptr;
    for (int i = 0; i < 600 && (window == nullptr || Caption(window).rfind("inactive", 0) != 0); ++i) {
        Sleep(50);
        window = WindowOf(process.dwProcessId, kOperatorWindowClass);
    }
    if (window == nullptr) {
        std::fputs("the operator window did not appear\n", stderr);
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    SendMessageA(GetDlgItem(window, kAuthenticationId), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(window, kActiveId), BM_CLICK, 0, 0);
    if (Caption(window) != "active (application mode)") {
        std::fputs("activation failed\n", stderr);
        TerminateProcess(process.hProcess, 1);
        return 1;
    }

    std::atomic<bool> running{true};
    std::atomic<long> requests{0};
    std::atomic<long> failures{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kConnections; ++i) {
        clients.emplace_back([&] {
            while (running) {
                if (Request(port)) {
                    ++requests;
                } else {
                    ++failures;
                }
            }
        });
    }

    LARGE_INTEGER frequency{}, start{}, before{}, after{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    std::vector<double> answers_ms;
    int unanswered = 0;
    do {
        QueryPerformanceCounter(&before);
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result)) ++unanswered;
        QueryPerformanceCounter(&after);
        answers_ms.push_back(1000.0 * static_cast<double>(after.QuadPart - before.QuadPart) /
                             static_cast<double>(frequency.QuadPart));
        Sleep(5);
    } while (after.QuadPart - start.QuadPart < seconds * frequency.QuadPart);
    running = false;
    for (auto& client : clients)
        client.join();

    const auto slow = std::count_if(answers_ms.begin(), answers_ms.end(), [](double ms) { return ms > 100; });
    std::printf("connections %d, %d s: %ld requests (%.0f/s), %ld failed\n", kConnections, seconds,
                requests.load(), static_cast<double>(requests.load()) / seconds, failures.load());
    std::printf(
        "WM_NULL answers: %zu, p50 %.2f ms, p99 %.2f ms, max %.2f ms, over 100 ms: %ld, unanswered: %d\n",
        answers_ms.size(), Percentile(answers_ms, 0.5), Percentile(answers_ms, 0.99),
        Percentile(answers_ms, 1.0), static_cast<long>(slow), unanswered);

    // "&Exit", the tray menu's last item.
    PostMessageA(WindowOf(process.dwProcessId, kTrayWindowClass), WM_COMMAND, kFirstTrayCommand + 4, 0);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return slow == 0 && unanswered == 0 ? 0 : 3;
}
