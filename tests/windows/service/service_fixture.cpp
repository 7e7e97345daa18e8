// The one file of the service tests that includes <windows.h>.
#include "service_fixture.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace test_service {
namespace {

// Owns one handle of either kind and closes it the way its kind needs.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() { Close(); }
    void Close() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = nullptr;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }

private:
    HANDLE handle_;
};

class ServiceHandle {
public:
    explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
    ~ServiceHandle() {
        if (handle_) CloseServiceHandle(handle_);
    }
    ServiceHandle(ServiceHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    ServiceHandle& operator=(ServiceHandle&&) = delete;
    SC_HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    SC_HANDLE handle_;
};

struct OpenedService {
    ServiceHandle manager;
    ServiceHandle service;
};

OpenedService Open(std::string_view name, DWORD access) {
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    SC_HANDLE service = manager ? OpenServiceA(manager.get(), std::string(name).c_str(), access) : nullptr;
    return {std::move(manager), ServiceHandle(service)};
}

std::string ReadAll(HANDLE pipe) {
    std::string all;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        all.append(buffer, got);
    return all;
}

std::string Quote(const std::string& argument) {
    return argument.find(' ') == std::string::npos ? argument : '"' + argument + '"';
}

// Undoes the escapes of Wine's debug output of a wide string: \\ \" \n \r \t and \xHHHH.
std::string Unescape(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const char next = text[++i];
        switch (next) {
            case 'n':
                plain += '\n';
                break;
            case 'r':
                plain += '\r';
                break;
            case 't':
                plain += '\t';
                break;
            case 'x': {
                const std::string digits(text.substr(i + 1, 4));
                plain += static_cast<char>(std::strtoul(digits.c_str(), nullptr, 16));
                i += digits.size();
                break;
            }
            default:
                plain += next;
        }
    }
    return plain;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      std::string_view input, int timeout_ms) {
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle in_read, in_write, out_read, out_write, err_read, err_write;
    if (!CreatePipe(in_read.out(), in_write.out(), &inherit, 0) ||
        !CreatePipe(out_read.out(), out_write.out(), &inherit, 0) ||
        !CreatePipe(err_read.out(), err_write.out(), &inherit, 0)) {
        return run;
    }
    // Our ends stay ours, so the child's end of file comes when it ends.
    SetHandleInformation(in_write.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);

    std::string command_line = Quote(program);
    for (const auto& argument : arguments)
        command_line += ' ' + Quote(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read.get();
    startup.hStdOutput = out_write.get();
    startup.hStdError = err_write.get();
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
        return run;
    }
    const Handle process_handle(process.hProcess);
    const Handle thread_handle(process.hThread);
    // Only the child holds these now.
    in_read.Close();
    out_write.Close();
    err_write.Close();

    std::thread out_reader([&] { run.out = ReadAll(out_read.get()); });
    std::thread err_reader([&] { run.err = ReadAll(err_read.get()); });
    DWORD written = 0;
    if (!input.empty())
        WriteFile(in_write.get(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    in_write.Close();

    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        run.status = -2;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.status = static_cast<int>(code);
    }
    out_reader.join();
    err_reader.join();
    return run;
}

std::optional<ServiceConfig> QueryConfig(std::string_view name) {
    const OpenedService opened = Open(name, SERVICE_QUERY_CONFIG);
    if (!opened.service) return std::nullopt;
    DWORD needed = 0;
    QueryServiceConfigA(opened.service.get(), nullptr, 0, &needed);
    std::vector<QUERY_SERVICE_CONFIGA> buffer(needed / sizeof(QUERY_SERVICE_CONFIGA) + 1);
    if (!QueryServiceConfigA(opened.service.get(), buffer.data(),
                             static_cast<DWORD>(buffer.size() * sizeof(QUERY_SERVICE_CONFIGA)), &needed)) {
        return std::nullopt;
    }
    const QUERY_SERVICE_CONFIGA& config = buffer.front();
    auto text = [](const char* value) { return std::string(value ? value : ""); };
    return ServiceConfig{config.dwServiceType,
                         config.dwStartType,
                         config.dwErrorControl,
                         text(config.lpBinaryPathName),
                         text(config.lpServiceStartName),
                         text(config.lpDisplayName)};
}

namespace {

std::optional<SERVICE_STATUS_PROCESS> Status(std::string_view name) {
    const OpenedService opened = Open(name, SERVICE_QUERY_STATUS);
    if (!opened.service) return std::nullopt;
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(opened.service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                              sizeof status, &needed)) {
        return std::nullopt;
    }
    return status;
}

}  // namespace

int ServiceState(std::string_view name) {
    const auto status = Status(name);
    return status ? static_cast<int>(status->dwCurrentState) : -1;
}

ServiceExit ExitOf(std::string_view name) {
    const auto status = Status(name);
    if (!status) return {};
    return {status->dwWin32ExitCode, status->dwServiceSpecificExitCode};
}

unsigned long ServiceProcess(std::string_view name) {
    const auto status = Status(name);
    return status ? status->dwProcessId : 0;
}

bool WaitForState(std::string_view name, int state, int timeout_ms) {
    for (int waited = 0; waited <= timeout_ms; waited += 50) {
        if (ServiceState(name) == state) return true;
        Sleep(50);
    }
    return false;
}

bool WaitForProcessEnd(unsigned long process_id, int timeout_ms) {
    if (process_id == 0) return true;
    const Handle process(OpenProcess(SYNCHRONIZE, FALSE, process_id));
    if (process.get() == nullptr) return true;  // gone already
    return WaitForSingleObject(process.get(), static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0;
}

bool StartThroughManager(std::string_view name) {
    const OpenedService opened = Open(name, SERVICE_START);
    return opened.service && StartServiceA(opened.service.get(), 0, nullptr);
}

bool StopThroughManager(std::string_view name) {
    const OpenedService opened = Open(name, SERVICE_STOP);
    SERVICE_STATUS status{};
    return opened.service && ControlService(opened.service.get(), SERVICE_CONTROL_STOP, &status);
}

void RemoveService(std::string_view name) {
    const unsigned long process = ServiceProcess(name);
    if (ServiceState(name) != SERVICE_STOPPED && ServiceState(name) != -1) {
        StopThroughManager(name);
        WaitForState(name, SERVICE_STOPPED, 20000);
    }
    WaitForProcessEnd(process, 20000);
    const OpenedService opened = Open(name, DELETE);
    if (opened.service) DeleteService(opened.service.get());
}

std::optional<std::string> MachineString(std::string_view key, std::string_view value_name) {
    char buffer[1024];
    DWORD size = sizeof buffer;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, std::string(key).c_str(), std::string(value_name).c_str(),
                     RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(buffer);
}

std::string SystemText(unsigned long code) {
    char buffer[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, buffer, sizeof buffer, nullptr);
    while (length > 0 &&
           (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' || buffer[length - 1] == ' '))
        --length;
    return std::string(buffer, length);
}

std::optional<std::vector<EventEntry>> EventLog() {
    const char* path = std::getenv("CORVANE_EVENT_LOG");
    if (path == nullptr) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<EventEntry> entries;
    // By the thread that wrote it, the entry whose strings follow (ReportEventA hands an entry
    // with strings on to ReportEventW, which notes it again):
    //   0150:fixme:advapi:ReportEventA (handle,0x0004,0x0000,0x40000001,sid,0x0001,...): stub
    //   0150:trace:eventlog:ReportEventW L"the string"
    std::map<std::string, std::size_t> open_entries;
    static constexpr std::string_view kEntry = ":fixme:advapi:ReportEventA (";
    static constexpr std::string_view kString = ":eventlog:ReportEventW L\"";
    std::string line;
    while (std::getline(in, line)) {
        const std::string thread = line.substr(0, line.find(':'));
        if (const auto mark = line.find(kEntry); mark != std::string::npos) {
            std::vector<std::string> fields;
            std::stringstream list(line.substr(mark + kEntry.size()));
            for (std::string field; std::getline(list, field, ',');)
                fields.push_back(field);
            if (fields.size() < 6) continue;
            EventEntry entry;
            entry.type = static_cast<int>(std::strtoul(fields[1].c_str(), nullptr, 16));
            entry.id = std::strtoul(fields[3].c_str(), nullptr, 16);
            entries.push_back(entry);
            open_entries[thread] = entries.size() - 1;
            continue;
        }
        const auto mark = line.find(kString);
        const auto end = line.rfind('"');
        const auto open = open_entries.find(thread);
        if (mark == std::string::npos || end <= mark + kString.size() - 1 || open == open_entries.end())
            continue;
        const auto start = mark + kString.size();
        entries[open->second].strings.push_back(Unescape(std::string_view(line).substr(start, end - start)));
    }
    return entries;
}

std::string EventText(const std::string& message_file, const EventEntry& entry) {
    const HMODULE module = LoadLibraryExA(message_file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return {};
    // The strings' addresses, as the array of arguments FormatMessage takes.
    std::vector<DWORD_PTR> strings;
    for (const auto& text : entry.strings)
        strings.push_back(reinterpret_cast<DWORD_PTR>(text.c_str()));
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY, module,
        entry.id, 0, reinterpret_cast<char*>(&buffer), 0,
        strings.empty() ? nullptr : reinterpret_cast<va_list*>(strings.data()));
    std::string text = length > 0 ? std::string(buffer, length) : std::string();
    LocalFree(buffer);
    FreeLibrary(module);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace test_service
