// Named pipes with overlapped I/O, so a read can wait for a message and for a stop at once. A
// client reads in message mode, so that replies written before it reads stay apart; a server that
// made a byte pipe refuses that mode, and its bytes are then read as they come.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/pipes.h"
#include "platform/win32/errors.h"
#include "platform/win32/unique_handle.h"

namespace platform {
namespace {

// A manual-reset event, closed with its owner.
class Event {
public:
    Event() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    HANDLE get() const { return handle_.get(); }

private:
    win32::UniqueHandle handle_;
};

bool IsSet(const Event& event) {
    return WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0;
}

// Waits for the operation or for stop. Unless the operation completed (ERROR_SUCCESS) it is
// cancelled and waited for, since its buffer and OVERLAPPED live on the caller's stack;
// ERROR_OPERATION_ABORTED means stopped.
DWORD WaitOrCancel(const Event& stop, HANDLE file, OVERLAPPED& operation) {
    const HANDLE waits[] = {stop.get(), operation.hEvent};
    const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 + 1) return ERROR_SUCCESS;
    const DWORD code = woken == WAIT_OBJECT_0 ? ERROR_OPERATION_ABORTED : GetLastError();
    CancelIo(file);
    DWORD ignored = 0;
    GetOverlappedResult(file, &operation, &ignored, TRUE);
    return code;
}

SystemError Stopped() {
    return {ErrorKind::kStopped, ERROR_OPERATION_ABORTED};
}

DWORD Clamp(std::size_t size) {
    return size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
}

class Win32PipeConnection final : public PipeConnection {
public:
    Win32PipeConnection(win32::UniqueHandle pipe, bool reads_messages)
        : pipe_(std::move(pipe)), reads_messages_(reads_messages) {}

    Result<std::string> ReadMessage() override {
        if (IsSet(stop_)) return Stopped();
        buffer_.assign(buffer_size_ + 1, '\0');
        OVERLAPPED read{};
        read.hEvent = read_event_.get();
        ResetEvent(read.hEvent);
        if (!::ReadFile(pipe_.get(), buffer_.data(), Clamp(buffer_size_), nullptr, &read) &&
            !IsUnderway(GetLastError())) {
            return win32::LastError();
        }
        if (const DWORD code = WaitOrCancel(stop_, pipe_.get(), read); code != ERROR_SUCCESS) {
            return code == ERROR_OPERATION_ABORTED ? Stopped() : win32::ErrorOf(code);
        }
        DWORD got = 0;
        // A message longer than the buffer, on a pipe that keeps messages apart: its rest waits.
        bool cut = false;
        if (!GetOverlappedResult(pipe_.get(), &read, &got, FALSE)) {
            if (GetLastError() != ERROR_MORE_DATA) return win32::LastError();
            cut = true;
        }
        std::size_t total = got;
        DWORD waiting = 0;
        // In byte mode a full buffer may have cut a message too: take what waits behind it. In
        // message mode what waits then is the next message. Either way the room is kept.
        if (!cut && !reads_messages_ && total == buffer_size_ &&
            PeekNamedPipe(pipe_.get(), nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            cut = true;
        }
        while (cut) {
            buffer_size_ = std::max(buffer_size_ * 2, total + waiting);
            buffer_.resize(buffer_size_ + 1, '\0');
            OVERLAPPED rest{};
            rest.hEvent = read_event_.get();
            ResetEvent(rest.hEvent);
            const DWORD room = Clamp(waiting > 0 ? waiting : buffer_size_ - total);
            DWORD more = 0;
            if (!::ReadFile(pipe_.get(), buffer_.data() + total, room, nullptr, &rest) &&
                !IsUnderway(GetLastError())) {
                return win32::LastError();
            }
            cut = !GetOverlappedResult(pipe_.get(), &rest, &more, TRUE);
            if (cut && GetLastError() != ERROR_MORE_DATA) return win32::LastError();
            total += more;
            waiting = 0;
        }
        const std::string_view bytes(buffer_.data(), total);
        return std::string(bytes.substr(0, bytes.find('\0')));
    }

    Result<void> Write(std::string_view message) override {
        std::lock_guard lock(write_mutex_);
        OVERLAPPED write{};
        write.hEvent = write_event_.get();
        ResetEvent(write.hEvent);
        if (!WriteFile(pipe_.get(), message.data(), Clamp(message.size()), nullptr, &write) &&
            GetLastError() != ERROR_IO_PENDING) {
            return win32::LastError();
        }
        DWORD written = 0;
        if (!GetOverlappedResult(pipe_.get(), &write, &written, TRUE)) return win32::LastError();
        return {};
    }

    void Stop() override { SetEvent(stop_.get()); }

private:
    // A read that goes on: pending, or stopped at the end of a buffer with more of its message.
    static bool IsUnderway(DWORD code) { return code == ERROR_IO_PENDING || code == ERROR_MORE_DATA; }

    win32::UniqueHandle pipe_;
    const bool reads_messages_;
    Event stop_;
    Event read_event_;
    Event write_event_;
    std::mutex write_mutex_;  // one write at a time, each whole
    std::size_t buffer_size_ = 1024;
    std::string buffer_;
};

constexpr DWORD kPipeBufferBytes = 65536;

// Returns the new instance, or none with the error left for GetLastError. The server side keeps
// messages apart, so two requests a client writes in a row are read as two however late the
// server reads.
win32::UniqueHandle CreateInstance(const std::string& path, bool first) {
    return win32::UniqueHandle(CreateNamedPipeA(
        path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, kPipeBufferBytes,
        kPipeBufferBytes, 0, nullptr));
}

class Win32PipeServer final : public PipeServer {
public:
    Win32PipeServer(std::string path, win32::UniqueHandle first)
        : path_(std::move(path)), instance_(std::move(first)) {}

    Result<std::unique_ptr<PipeConnection>> Accept() override {
        if (IsSet(stop_)) return Stopped();
        if (!instance_.valid()) {
            instance_ = CreateInstance(path_, false);
            if (!instance_.valid()) return win32::LastError();
        }
        OVERLAPPED connect{};
        connect.hEvent = connect_event_.get();
        ResetEvent(connect.hEvent);
        if (!ConnectNamedPipe(instance_.get(), &connect)) {
            const DWORD code = GetLastError();
            // A client that came before the call is connected already; one that came and went
            // reads as closed.
            if (code == ERROR_IO_PENDING) {
                if (const DWORD failure = WaitOrCancel(stop_, instance_.get(), connect);
                    failure != ERROR_SUCCESS) {
                    return failure == ERROR_OPERATION_ABORTED ? Stopped() : win32::ErrorOf(failure);
                }
                DWORD ignored = 0;
                if (!GetOverlappedResult(instance_.get(), &connect, &ignored, FALSE))
                    return win32::LastError();
            } else if (code != ERROR_PIPE_CONNECTED && code != ERROR_NO_DATA) {
                return win32::ErrorOf(code);
            }
        }
        std::unique_ptr<PipeConnection> connection =
            std::make_unique<Win32PipeConnection>(std::move(instance_), true);
        // The next client finds an instance waiting even before the next call.
        instance_ = CreateInstance(path_, false);
        return connection;
    }

    void Stop() override { SetEvent(stop_.get()); }

private:
    std::string path_;
    win32::UniqueHandle instance_;  // the one that waits for the next client
    Event stop_;
    Event connect_event_;
};

}  // namespace

std::string PipePath(std::string_view name) {
    return "\\\\.\\pipe\\" + std::string(name);
}

Result<std::unique_ptr<PipeConnection>> OpenPipe(std::string_view name) {
    win32::UniqueHandle pipe(CreateFileA(PipePath(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                                         nullptr));
    if (!pipe.valid()) return win32::LastError();
    DWORD mode = PIPE_READMODE_MESSAGE;
    const bool reads_messages = SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr) != FALSE;
    return std::unique_ptr<PipeConnection>(
        std::make_unique<Win32PipeConnection>(std::move(pipe), reads_messages));
}

Result<std::unique_ptr<PipeServer>> ListenOnPipe(std::string_view name) {
    const std::string path = PipePath(name);
    // The first instance claims the name: on Windows a second server of the same name fails here
    // (Wine 8 lets it through).
    win32::UniqueHandle first = CreateInstance(path, true);
    if (!first.valid()) return win32::LastError();
    return std::unique_ptr<PipeServer>(std::make_unique<Win32PipeServer>(path, std::move(first)));
}

}  // namespace platform
