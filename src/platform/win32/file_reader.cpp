// Reading an open file piece by piece, and sending it to a connection with TransmitFile.
#include <mswsock.h>
#include <versionhelpers.h>
#include <winsock2.h>

#include <algorithm>
#include <vector>

#include "platform/socket_access.h"
#include "platform/win32/errors.h"
#include "platform/win32/file_reader.h"

namespace platform::win32 {
namespace {

// A connection's send time-out does not bound an overlapped TransmitFile, so each piece is waited
// for with the time-out instead; a piece is small enough that a slow reader still gets it in time.
constexpr std::uint64_t kTransmitPiece = 256 * 1024;

// Client editions of Windows run two TransmitFile calls at a time across the system and queue the
// others, so there a body that a slow client could hold up goes by plain sends; one this small is
// taken into the connection's buffer at once and holds no one up.
constexpr std::uint64_t kTransmitOnAnyEditionUpTo = 64 * 1024;
constexpr std::size_t kSendPiece = 16 * 1024;

bool TransmitsWhole(std::uint64_t length) {
    static const bool server_edition = IsWindowsServer();
    return server_edition || length <= kTransmitOnAnyEditionUpTo;
}

SystemError SocketError(int code) {
    return ErrorOf(static_cast<DWORD>(code));
}

// Sends all of data within the connection's own send time-out.
Result<void> SendAll(SOCKET socket, std::string_view data) {
    while (!data.empty()) {
        const int sent =
            send(socket, data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1u << 30)), 0);
        if (sent == SOCKET_ERROR) return SocketError(WSAGetLastError());
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

// Waits for a transmission to finish and tells how many bytes went, head included; after the
// time-out it is cancelled and reported as a send time-out is.
int FinishTransmit(SOCKET socket, OVERLAPPED& overlapped, int timeout_ms, DWORD& went) {
    int error = 0;
    if (WaitForSingleObject(overlapped.hEvent, timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms)) !=
        WAIT_OBJECT_0) {
        CancelIoEx(reinterpret_cast<HANDLE>(socket), &overlapped);
        error = WSAETIMEDOUT;
    }
    DWORD flags = 0;
    if (!WSAGetOverlappedResult(socket, &overlapped, &went, TRUE, &flags) && error == 0) {
        error = WSAGetLastError();
    }
    return error;
}

class Win32FileReader final : public FileReader {
public:
    Win32FileReader(UniqueHandle file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
    std::uint64_t Size() const override { return size_; }

    Result<std::size_t> Read(char* into, std::size_t length) override {
        std::size_t got = 0;
        if (const DWORD code = ReadUpTo(file_.get(), into, length, got); code != ERROR_SUCCESS)
            return ErrorOf(code);
        return got;
    }

    Result<std::uint64_t> SendTo(const Socket& connection, std::string_view head, std::uint64_t length,
                                 int timeout_ms) override {
        const auto socket = static_cast<SOCKET>(SocketAccess::HandleOf(connection));
        if (!TransmitsWhole(length)) return SendByPieces(socket, head, length);
        // TransmitFile starts where the overlapped offset says, and the reader goes on from the
        // file pointer, so the offset comes from the pointer and goes back to it.
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(file_.get(), LARGE_INTEGER{}, &start, FILE_CURRENT)) return LastError();
        const UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!done.valid()) return LastError();
        std::uint64_t file_bytes = 0;
        int failure = 0;
        do {
            const auto want = static_cast<DWORD>(std::min(length - file_bytes, kTransmitPiece));
            const std::uint64_t offset = static_cast<std::uint64_t>(start.QuadPart) + file_bytes;
            OVERLAPPED overlapped{};
            overlapped.Offset = static_cast<DWORD>(offset);
            overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
            overlapped.hEvent = done.get();
            ResetEvent(done.get());
            TRANSMIT_FILE_BUFFERS buffers{};
            buffers.Head = const_cast<char*>(head.data());
            buffers.HeadLength = static_cast<DWORD>(head.size());
            // No file with a length of 0, which would ask for the whole file.
            DWORD went = 0;
            int error = 0;
            if (!TransmitFile(socket, want > 0 ? file_.get() : nullptr, want, 0, &overlapped,
                              head.empty() ? nullptr : &buffers, 0)) {
                error = WSAGetLastError();
                if (error != WSA_IO_PENDING && error != ERROR_IO_PENDING) {
                    failure = error;
                    break;
                }
            }
            failure = FinishTransmit(socket, overlapped, timeout_ms, went);
            const DWORD file_went = went > head.size() ? went - static_cast<DWORD>(head.size()) : 0;
            file_bytes += file_went;
            head = {};
            // A piece that came short ended at the end of the file.
            if (failure != 0 || file_went < want) break;
        } while (file_bytes < length);
        LARGE_INTEGER after{};
        after.QuadPart = start.QuadPart + static_cast<LONGLONG>(file_bytes);
        SetFilePointerEx(file_.get(), after, nullptr, FILE_BEGIN);
        if (failure != 0) return SocketError(failure);
        return file_bytes;
    }

private:
    Result<std::uint64_t> SendByPieces(SOCKET socket, std::string_view head, std::uint64_t length) {
        if (Result<void> sent = SendAll(socket, head); !sent.ok()) return std::move(sent).Error();
        std::vector<char> piece(kSendPiece);
        std::uint64_t file_bytes = 0;
        while (file_bytes < length) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(length - file_bytes, kSendPiece));
            Result<std::size_t> got = Read(piece.data(), want);
            if (!got.ok()) return std::move(got).Error();
            if (got.Value() == 0) break;  // the file ended first
            if (Result<void> sent = SendAll(socket, std::string_view(piece.data(), got.Value())); !sent.ok())
                return std::move(sent).Error();
            file_bytes += got.Value();
        }
        return file_bytes;
    }

    UniqueHandle file_;
    std::uint64_t size_;
};

}  // namespace

DWORD ReadUpTo(HANDLE file, char* into, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        const std::size_t room = size - got;
        DWORD n = 0;
        if (!::ReadFile(file, into + got, room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room), &n,
                        nullptr)) {
            return GetLastError();
        }
        if (n == 0) break;
        got += n;
    }
    return ERROR_SUCCESS;
}

std::unique_ptr<FileReader> MakeFileReader(UniqueHandle file, std::uint64_t size) {
    return std::make_unique<Win32FileReader>(std::move(file), size);
}

}  // namespace platform::win32
