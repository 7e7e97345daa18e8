// Named pipes with overlapped I/O, so a read can wait for a message and for a stop at once. A
// client reads in byte mode, as the pipe of the real Corvane may be either kind.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/pipes.h"

namespace platform {
namespace {

// An event handle closed with its owner.
class Event {
public:
    Event() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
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

DWORD Clamp(std::size_t size) {
    return size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
}

class Win32PipeConnection final : public PipeConnection {
public:
    explicit Win32PipeConnection(HANDLE pipe) : pipe_(pipe) {}
    ~Win32PipeConnection() override { CloseHandle(pipe_); }
    Win32PipeConnection(const Win32PipeConnection&) = delete;
    Win32PipeConnection& operator=(const Win32PipeConnection&) = delete;

    ReadResult ReadMessage(std::string& message, int& error) override {
        message.clear();
        error = 0;
        if (IsSet(stop_)) return ReadResult::kStopped;
        buffer_.assign(buffer_size_ + 1, '\0');
        OVERLAPPED read{};
        read.hEvent = read_event_.get();
        ResetEvent(read.hEvent);
        if (!::ReadFile(pipe_, buffer_.data(), Clamp(buffer_size_), nullptr, &read) &&
            !IsUnderway(GetLastError())) {
            return Failure(GetLastError(), error);
        }
        if (const DWORD code = WaitOrCancel(stop_, pipe_, read); code != ERROR_SUCCESS) {
            return code == ERROR_OPERATION_ABORTED ? ReadResult::kStopped : Failure(code, error);
        }
        DWORD got = 0;
        // A message longer than the buffer, on a pipe that keeps messages apart: its rest waits.
        bool cut = false;
        if (!GetOverlappedResult(pipe_, &read, &got, FALSE)) {
            if (GetLastError() != ERROR_MORE_DATA) return Failure(GetLastError(), error);
            cut = true;
        }
        std::size_t total = got;
        DWORD waiting = 0;
        // In byte mode a full buffer may have cut a message too: take what waits behind it. Either
        // way the room is kept for next time.
        if (!cut && total == buffer_size_ && PeekNamedPipe(pipe_, nullptr, 0, nullptr, &waiting, nullptr) &&
            waiting > 0) {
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
            if (!::ReadFile(pipe_, buffer_.data() + total, room, nullptr, &rest) &&
                !IsUnderway(GetLastError())) {
                return Failure(GetLastError(), error);
            }
            cut = !GetOverlappedResult(pipe_, &rest, &more, TRUE);
            if (cut && GetLastError() != ERROR_MORE_DATA) return Failure(GetLastError(), error);
            total += more;
            waiting = 0;
        }
        const std::string_view bytes(buffer_.data(), total);
        message.assign(bytes.substr(0, bytes.find('\0')));
        return ReadResult::kMessage;
    }

    int Write(std::string_view message) override {
        std::lock_guard lock(write_mutex_);
        OVERLAPPED write{};
        write.hEvent = write_event_.get();
        ResetEvent(write.hEvent);
        if (!WriteFile(pipe_, message.data(), Clamp(message.size()), nullptr, &write) &&
            GetLastError() != ERROR_IO_PENDING) {
            return static_cast<int>(GetLastError());
        }
        DWORD written = 0;
        return GetOverlappedResult(pipe_, &write, &written, TRUE) ? 0 : static_cast<int>(GetLastError());
    }

    void Stop() override { SetEvent(stop_.get()); }

private:
    // A read that goes on: pending, or stopped at the end of a buffer with more of its message.
    static bool IsUnderway(DWORD code) { return code == ERROR_IO_PENDING || code == ERROR_MORE_DATA; }

    static ReadResult Failure(DWORD code, int& error) {
        error = static_cast<int>(code);
        return code == ERROR_BROKEN_PIPE ? ReadResult::kClosed : ReadResult::kError;
    }

    HANDLE pipe_;
    Event stop_;
    Event read_event_;
    Event write_event_;
    std::mutex write_mutex_;  // one write at a time, each whole
    std::size_t buffer_size_ = 1024;
    std::string buffer_;
};

constexpr DWORD kPipeBufferBytes = 65536;

// Returns the new instance, or INVALID_HANDLE_VALUE with the error left for GetLastError. The
// server side keeps messages apart, so two requests a client writes in a row are read as two
// however late the server reads.
HANDLE CreateInstance(const std::string& path, bool first) {
    return CreateNamedPipeA(
        path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, kPipeBufferBytes,
        kPipeBufferBytes, 0, nullptr);
}

class Win32PipeServer final : public PipeServer {
public:
    Win32PipeServer(std::string path, HANDLE first) : path_(std::move(path)), instance_(first) {}
    ~Win32PipeServer() override {
        if (instance_ != INVALID_HANDLE_VALUE) CloseHandle(instance_);
    }
    Win32PipeServer(const Win32PipeServer&) = delete;
    Win32PipeServer& operator=(const Win32PipeServer&) = delete;

    int Accept(std::unique_ptr<PipeConnection>& out) override {
        if (IsSet(stop_)) return -1;
        if (instance_ == INVALID_HANDLE_VALUE) {
            instance_ = CreateInstance(path_, false);
            if (instance_ == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
        }
        OVERLAPPED connect{};
        connect.hEvent = connect_event_.get();
        ResetEvent(connect.hEvent);
        if (!ConnectNamedPipe(instance_, &connect)) {
            const DWORD code = GetLastError();
            // A client that came before the call is connected already; one that came and went
            // reads as closed.
            if (code == ERROR_IO_PENDING) {
                if (const DWORD failure = WaitOrCancel(stop_, instance_, connect); failure != ERROR_SUCCESS) {
                    return failure == ERROR_OPERATION_ABORTED ? -1 : static_cast<int>(failure);
                }
                DWORD ignored = 0;
                if (!GetOverlappedResult(instance_, &connect, &ignored, FALSE)) {
                    return static_cast<int>(GetLastError());
                }
            } else if (code != ERROR_PIPE_CONNECTED && code != ERROR_NO_DATA) {
                return static_cast<int>(code);
            }
        }
        out = std::make_unique<Win32PipeConnection>(instance_);
        // The next client finds an instance waiting even before the next call.
        instance_ = CreateInstance(path_, false);
        return 0;
    }

    void Stop() override { SetEvent(stop_.get()); }

private:
    std::string path_;
    HANDLE instance_;  // the one that waits for the next client
    Event stop_;
    Event connect_event_;
};

}  // namespace

std::string PipePath(std::string_view name) {
    return "\\\\.\\pipe\\" + std::string(name);
}

int OpenPipe(std::string_view name, std::unique_ptr<PipeConnection>& out) {
    const HANDLE pipe = CreateFileA(PipePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    out = std::make_unique<Win32PipeConnection>(pipe);
    return 0;
}

int ListenOnPipe(std::string_view name, std::unique_ptr<PipeServer>& out) {
    const std::string path = PipePath(name);
    // The first instance claims the name: on Windows a second server of the same name fails here
    // (Wine 8 lets it through).
    const HANDLE first = CreateInstance(path, true);
    if (first == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    out = std::make_unique<Win32PipeServer>(path, first);
    return 0;
}

}  // namespace platform
