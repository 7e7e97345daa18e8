// The desktop program in a process of its own, and what the tests read of its windows.
#include "desktop_process.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/win32/operator_window_ids.h"
#include "platform/win32/tray_window_ids.h"
#include "support/source_paths.h"

namespace operator_window_test {
namespace {

using namespace host::win32;
using namespace platform::win32;

std::string WindowsPath(const std::string& posix_path) {
    std::string path = "Z:";
    for (const char c : posix_path)
        path += c == '/' ? '\\' : c;
    return path;
}

struct Search {
    std::function<bool(HWND)> match;
    HWND found = nullptr;
    int count = 0;
};

BOOL CALLBACK Visit(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<Search*>(search_address);
    if (search.match(window)) {
        ++search.count;
        if (search.found == nullptr) search.found = window;
    }
    return TRUE;
}

Search SearchTopLevel(std::function<bool(HWND)> match) {
    Search search{std::move(match)};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search;
}

DWORD ProcessOf(HWND window) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    return process_id;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string TextOf(HWND window) {
    char buffer[1024] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                        5000, &length);
    return std::string(buffer, std::min<std::size_t>(length, sizeof buffer - 1));
}

std::wstring WideTextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string ClassOf(HWND window) {
    char buffer[256] = {};
    const int length = GetClassNameA(window, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::vector<std::string> ListLines(HWND list) {
    std::vector<std::string> lines;
    const auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // Across processes only the wide text arrives whole.
        std::wstring wide(4096, L'\0');
        const auto length =
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide.data()));
        wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        std::string line(wide.size() * 2 + 1, '\0');
        const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                              line.data(), static_cast<int>(line.size()), nullptr, nullptr);
        line.resize(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
        lines.push_back(std::move(line));
    }
    return lines;
}

int NotificationAreaIcons() {
    const HWND tray = FindWindowA("__winex11_standalone_tray", nullptr);
    if (tray == nullptr) return 0;
    Search search{
        [](HWND window) { return ClassOf(window) == "__winex11_tray_icon" && IsWindowVisible(window); }};
    EnumChildWindows(tray, Visit, reinterpret_cast<LPARAM>(&search));
    return search.count;
}

HWND OpenMenuOf(DWORD process_id) {
    return SearchTopLevel([process_id](HWND window) {
               return ClassOf(window) == "#32768" && IsWindowVisible(window) &&
                      ProcessOf(window) == process_id;
           })
        .found;
}

bool Screenshot(const std::string& file_name) {
    const std::string target = std::string(CORVANE_ARTIFACT_DIR) + "/" + file_name;
    std::filesystem::create_directories(WindowsPath(CORVANE_ARTIFACT_DIR));
    std::filesystem::remove(WindowsPath(target));
    // Wine's start runs a program of the machine itself with /unix.
    std::string command = "start.exe /wait /unix /usr/bin/import -window root " + target;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return WaitUntil([&] { return std::filesystem::exists(WindowsPath(target)); }, 10s);
}

DesktopProcess::DesktopProcess(int port) : port_(port) {
    const auto corvane = dir_.path() / "corvane";
    std::filesystem::create_directories(corvane);
    for (const char* name : {"corvane.ini", "corvane.exe"})
        std::filesystem::copy_file(testing_support::SourcePath(std::string("demo/") + name), corvane / name);
    dir_.Write("web/index.html", "<p>hello</p>");
    std::filesystem::copy_file(WindowsPath(CORVANE_HTTP_EXE), dir_.path() / "corvane-http.exe");
    dir_.Write("http.ini", "[Defaults]\r\nBindPort=" + std::to_string(port_) +
                               "\r\nCorvDir=" + corvane.string() + "\\\r\nWebRoot=" + root() + "\r\n");
}

DesktopProcess::~DesktopProcess() {
    if (process_.hProcess != nullptr) {
        if (Running() && Exit() < 0) TerminateProcess(process_.hProcess, 9);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
}

std::string DesktopProcess::root() const {
    return (dir_.path() / "web").string();
}

bool DesktopProcess::Start() {
    std::string command = "\"" + (dir_.path() / "corvane-http.exe").string() + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    const std::string folder = dir_.str();
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process_)) {
        return false;
    }
    return WaitUntil([this] {
        window_ = FindTopLevel(kOperatorWindowClass);
        tray_window_ = FindTopLevel(kTrayWindowClass);
        return window_ != nullptr && tray_window_ != nullptr &&
               WideTextOf(window_).find(L"\u2014 inactive") != std::wstring::npos;
    });
}

int DesktopProcess::Exit() {
    PostMessageA(tray_window_, WM_COMMAND, kFirstTrayCommand + 4, 0);
    if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    return static_cast<int>(status);
}

bool DesktopProcess::Running() const {
    return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

HWND DesktopProcess::Control(int id) const {
    const HWND direct = GetDlgItem(window_, id);
    return direct != nullptr ? direct : GetDlgItem(GetDlgItem(window_, kPanelId), id);
}

void DesktopProcess::PostTrayMouse(UINT mouse_message) const {
    PostMessageA(tray_window_, RegisterWindowMessageA(kTrayCallbackMessage), kTrayIconId, mouse_message);
}

HWND DesktopProcess::FindTopLevel(const char* window_class) const {
    const DWORD process_id = process_.dwProcessId;
    return SearchTopLevel([&](HWND window) {
               return ClassOf(window) == window_class && ProcessOf(window) == process_id;
           })
        .found;
}

}  // namespace operator_window_test
