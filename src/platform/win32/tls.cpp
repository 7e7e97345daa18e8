// TLS with SChannel. The security package works on buffers and this file moves the bytes between
// them and the socket, which it keeps non-blocking while it is wrapped: so every wait is a select
// bounded by the caller's time, and a peer that stops reading cannot hold a send.
#define SECURITY_WIN32
#define SCHANNEL_USE_BLACKLISTS
// The order matters: each of these needs the ones above it.
#include <winsock2.h>

#include <windows.h>

#include <subauth.h>

#include <schannel.h>
#include <security.h>
#include <sspi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/deadline.h"
#include "platform/socket_access.h"
#include "platform/tls.h"
#include "platform/win32/errors.h"
#include "platform/win32/system_message.h"
#include "platform/win32/tls_certificate.h"

namespace platform {
namespace {

// A handshake message may span records; a client's flight beyond this is not a client of ours.
constexpr std::size_t kMaxHandshakeBytes = 65536;

std::string StatusText(const char* call, SECURITY_STATUS status) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    return std::string(call) + " returned " + code + " (" + win32::SystemMessage(static_cast<DWORD>(status)) +
           ")";
}

struct FreeContextBufferOf {
    void operator()(void* buffer) const {
        if (buffer) FreeContextBuffer(buffer);
    }
};
using PackageMemory = std::unique_ptr<void, FreeContextBufferOf>;

class SchannelConnection final : public TlsConnection {
public:
    SchannelConnection(CredHandle credentials, const Socket& socket)
        : credentials_(credentials), socket_(static_cast<SOCKET>(SocketAccess::HandleOf(socket))) {
        u_long non_blocking = 1;
        ioctlsocket(socket_, static_cast<long>(FIONBIO), &non_blocking);
    }
    ~SchannelConnection() override {
        if (have_context_) DeleteSecurityContext(&context_);
        // The caller gets its socket back as it gave it: blocking.
        u_long blocking = 0;
        ioctlsocket(socket_, static_cast<long>(FIONBIO), &blocking);
    }

    Result<void> Handshake(int timeout_ms) override {
        const Deadline deadline(timeout_ms);
        Result<void> result = Negotiate(deadline);
        if (result.ok() && QueryContextAttributes(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) != SEC_E_OK)
            return Aborted("QueryContextAttributes(SECPKG_ATTR_STREAM_SIZES)", SEC_E_INTERNAL_ERROR);
        handshaken_ = result.ok();
        return result;
    }

    Result<std::size_t> Read(char* buffer, std::size_t capacity, int timeout_ms) override {
        if (!handshaken_) return SystemError{ErrorKind::kNotConnected, WSAENOTCONN};
        const Deadline deadline(timeout_ms);
        while (plain_.empty()) {
            if (Result<void> decrypted = DecryptWaiting(deadline); !decrypted.ok())
                return std::move(decrypted).Error();
        }
        const std::size_t received = std::min(capacity, plain_.size());
        std::memcpy(buffer, plain_.data(), received);
        plain_.erase(plain_.begin(), plain_.begin() + static_cast<std::ptrdiff_t>(received));
        return received;
    }

    Result<void> Write(const char* data, std::size_t length, int timeout_ms) override {
        if (!handshaken_) return SystemError{ErrorKind::kNotConnected, WSAENOTCONN};
        const Deadline deadline(timeout_ms);
        std::string records;
        for (std::size_t sent = 0; sent < length;) {
            const std::size_t piece = std::min<std::size_t>(length - sent, sizes_.cbMaximumMessage);
            records.clear();
            if (Result<void> sealed = Seal(data + sent, piece, records); !sealed.ok()) return sealed;
            if (Result<void> result = SendAll(records.data(), records.size(), deadline); !result.ok())
                return result;
            sent += piece;
        }
        return {};
    }

    void Shutdown() override {
        if (!handshaken_ || shut_) return;
        const std::string token = CloseNotify();
        // One short try: a peer that does not read is not waited for.
        if (!token.empty()) IgnoreFailure(SendAll(token.data(), token.size(), Deadline(100)));
    }

    std::string SealLastAnswer(std::string_view data) override {
        std::string records;
        if (!handshaken_ || shut_) return records;
        for (std::size_t at = 0; at < data.size();) {
            const std::size_t piece = std::min<std::size_t>(data.size() - at, sizes_.cbMaximumMessage);
            if (!Seal(data.data() + at, piece, records).ok()) return {};
            at += piece;
        }
        return records + CloseNotify();
    }

private:
    static constexpr ULONG kRequirements = ASC_REQ_STREAM | ASC_REQ_CONFIDENTIALITY | ASC_REQ_EXTENDED_ERROR |
                                           ASC_REQ_SEQUENCE_DETECT | ASC_REQ_REPLAY_DETECT |
                                           ASC_REQ_ALLOCATE_MEMORY;

    // The peer sent what is not TLS or fails it: the package's status says what.
    static SystemError Aborted(const char* call, SECURITY_STATUS status) {
        return {ErrorKind::kProtocol, static_cast<int>(status), StatusText(call, status)};
    }

    // The handshake, or the renegotiation a peer asked for, until the context is whole.
    Result<void> Negotiate(const Deadline& deadline) {
        bool need_more = incoming_.empty();
        for (;;) {
            if (need_more) {
                if (incoming_.size() >= kMaxHandshakeBytes)
                    return Aborted("AcceptSecurityContext", SEC_E_INCOMPLETE_MESSAGE);
                if (Result<void> filled = Fill(deadline); !filled.ok()) return filled;
            }
            SecBuffer in[2] = {
                {static_cast<unsigned long>(incoming_.size()), SECBUFFER_TOKEN, incoming_.data()},
                {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc in_description{SECBUFFER_VERSION, 2, in};
            SecBuffer out[2] = {{0, SECBUFFER_TOKEN, nullptr}, {0, SECBUFFER_ALERT, nullptr}};
            SecBufferDesc out_description{SECBUFFER_VERSION, 2, out};
            ULONG attributes = 0;
            const SECURITY_STATUS status = AcceptSecurityContext(
                &credentials_, have_context_ ? &context_ : nullptr, &in_description, kRequirements, 0,
                have_context_ ? nullptr : &context_, &out_description, &attributes, nullptr);
            PackageMemory token(out[0].pvBuffer);
            PackageMemory alert(out[1].pvBuffer);
            if (status == SEC_E_INCOMPLETE_MESSAGE) {
                need_more = true;
                continue;
            }
            if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED) have_context_ = true;
            // The next flight, or the alert that tells the client why the handshake failed.
            Result<void> sent;
            if (out[0].cbBuffer > 0 && out[0].pvBuffer)
                sent = SendAll(static_cast<const char*>(out[0].pvBuffer), out[0].cbBuffer, deadline);
            if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED)
                return Aborted("AcceptSecurityContext", status);
            if (!sent.ok()) return sent;
            KeepExtra(in[1]);
            if (status == SEC_E_OK) return {};
            need_more = incoming_.empty();
        }
    }

    // The input the last call did not use is the start of the next one.
    void KeepExtra(const SecBuffer& extra) {
        if (extra.BufferType == SECBUFFER_EXTRA && extra.cbBuffer > 0 && extra.cbBuffer <= incoming_.size())
            incoming_.erase(incoming_.begin(), incoming_.end() - extra.cbBuffer);
        else
            incoming_.clear();
    }

    // Decrypts what has arrived, waiting for more while a record is incomplete; the data goes to plain_.
    Result<void> DecryptWaiting(const Deadline& deadline) {
        for (;;) {
            if (!incoming_.empty()) {
                SecBuffer buffers[4] = {
                    {static_cast<unsigned long>(incoming_.size()), SECBUFFER_DATA, incoming_.data()},
                    {0, SECBUFFER_EMPTY, nullptr},
                    {0, SECBUFFER_EMPTY, nullptr},
                    {0, SECBUFFER_EMPTY, nullptr}};
                SecBufferDesc description{SECBUFFER_VERSION, 4, buffers};
                const SECURITY_STATUS status = DecryptMessage(&context_, &description, 0, nullptr);
                if (status == SEC_E_OK || status == SEC_I_RENEGOTIATE || status == SEC_I_CONTEXT_EXPIRED) {
                    const SecBuffer* extra = nullptr;
                    for (const SecBuffer& buffer : buffers) {
                        if (buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer > 0) {
                            const char* at = static_cast<const char*>(buffer.pvBuffer);
                            plain_.insert(plain_.end(), at, at + buffer.cbBuffer);
                        }
                        if (buffer.BufferType == SECBUFFER_EXTRA) extra = &buffer;
                    }
                    if (extra) {
                        KeepExtra(*extra);
                    } else {
                        incoming_.clear();
                    }
                    // The peer's close_notify: its data has ended.
                    if (status == SEC_I_CONTEXT_EXPIRED) {
                        if (plain_.empty()) return SystemError{ErrorKind::kPeerClosed};
                        return {};
                    }
                    // TLS 1.3's post-handshake messages, or a renegotiation: the package wants them
                    // through the handshake call.
                    if (status == SEC_I_RENEGOTIATE) {
                        if (Result<void> negotiated = Negotiate(deadline); !negotiated.ok())
                            return negotiated;
                    }
                    if (!plain_.empty()) return {};
                    continue;
                }
                if (status != SEC_E_INCOMPLETE_MESSAGE) return Aborted("DecryptMessage", status);
                if (incoming_.size() >= sizes_.cbHeader + sizes_.cbMaximumMessage + sizes_.cbTrailer)
                    return Aborted("DecryptMessage", status);
            }
            if (Result<void> filled = Fill(deadline); !filled.ok()) return filled;
        }
    }

    // Appends what the peer has sent, waiting until the deadline for it.
    Result<void> Fill(const Deadline& deadline) {
        char chunk[16384 + 512];
        for (;;) {
            const int n = recv(socket_, chunk, sizeof chunk, 0);
            if (n > 0) {
                incoming_.insert(incoming_.end(), chunk, chunk + n);
                return {};
            }
            // The end of the stream without close_notify: a record may have been cut short.
            if (n == 0) return SystemError{ErrorKind::kPeerClosed};
            const int error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK) return win32::ErrorOf(static_cast<DWORD>(error));
            if (Result<void> waited = Wait(true, deadline); !waited.ok()) return waited;
        }
    }

    // Appends the record of up to cbMaximumMessage bytes.
    Result<void> Seal(const char* data, std::size_t length, std::string& records) {
        const std::size_t start = records.size();
        records.resize(start + sizes_.cbHeader + length + sizes_.cbTrailer);
        char* record = records.data() + start;
        std::memcpy(record + sizes_.cbHeader, data, length);
        SecBuffer buffers[4] = {
            {sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record},
            {static_cast<unsigned long>(length), SECBUFFER_DATA, record + sizes_.cbHeader},
            {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, record + sizes_.cbHeader + length},
            {0, SECBUFFER_EMPTY, nullptr},
        };
        SecBufferDesc description{SECBUFFER_VERSION, 4, buffers};
        if (const SECURITY_STATUS status = EncryptMessage(&context_, 0, &description, 0);
            status != SEC_E_OK) {
            records.resize(start);
            return Aborted("EncryptMessage", status);
        }
        records.resize(start + buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
        return {};
    }

    // The close_notify alert; the connection sends nothing after it.
    std::string CloseNotify() {
        shut_ = true;
        DWORD type = SCHANNEL_SHUTDOWN;
        SecBuffer token{sizeof type, SECBUFFER_TOKEN, &type};
        SecBufferDesc description{SECBUFFER_VERSION, 1, &token};
        if (ApplyControlToken(&context_, &description) != SEC_E_OK) return {};
        SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
        SecBufferDesc out_description{SECBUFFER_VERSION, 1, &out};
        ULONG attributes = 0;
        AcceptSecurityContext(&credentials_, &context_, nullptr, kRequirements, 0, nullptr, &out_description,
                              &attributes, nullptr);
        PackageMemory owner(out.pvBuffer);
        return std::string(static_cast<const char*>(out.pvBuffer), out.cbBuffer);
    }

    Result<void> SendAll(const char* data, std::size_t length, const Deadline& deadline) {
        while (length > 0) {
            const int n = send(socket_, data, static_cast<int>(std::min<std::size_t>(length, 1 << 20)), 0);
            if (n > 0) {
                data += n;
                length -= static_cast<std::size_t>(n);
                continue;
            }
            const int error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK) return win32::ErrorOf(static_cast<DWORD>(error));
            if (Result<void> waited = Wait(false, deadline); !waited.ok()) return waited;
        }
        return {};
    }

    Result<void> Wait(bool readable, const Deadline& deadline) {
        fd_set set{};
        set.fd_count = 1;
        set.fd_array[0] = socket_;
        const int left = deadline.LeftMs();
        timeval limit{left / 1000, (left % 1000) * 1000};
        const int n = select(0, readable ? &set : nullptr, readable ? nullptr : &set, nullptr, &limit);
        if (n == SOCKET_ERROR) return win32::ErrorOf(static_cast<DWORD>(WSAGetLastError()));
        if (n == 0) return SystemError{ErrorKind::kTimedOut, WSAETIMEDOUT};
        return {};
    }

    CredHandle credentials_;
    SOCKET socket_;
    CtxtHandle context_{};
    bool have_context_ = false;
    bool handshaken_ = false;
    bool shut_ = false;
    SecPkgContext_StreamSizes sizes_{};
    std::vector<char> incoming_;  // bytes from the peer not yet used
    std::vector<char> plain_;     // decrypted bytes not yet read
};

class SchannelContext final : public TlsServerContext {
public:
    SchannelContext(std::unique_ptr<win32::ServerCertificate> certificate, CredHandle credentials)
        : certificate_(std::move(certificate)), credentials_(credentials) {}
    ~SchannelContext() override { FreeCredentialsHandle(&credentials_); }

    std::unique_ptr<TlsConnection> Wrap(const Socket& connection) const override {
        return std::make_unique<SchannelConnection>(credentials_, connection);
    }

private:
    std::unique_ptr<win32::ServerCertificate> certificate_;
    CredHandle credentials_;
};

constexpr DWORD kOldProtocols = SP_PROT_SSL2 | SP_PROT_SSL3 | SP_PROT_TLS1_0 | SP_PROT_TLS1_1;

// The modern form where the system has it (it is the one that offers TLS 1.3), else the older one
// with TLS 1.3 where offered, else TLS 1.2 alone.
SECURITY_STATUS AcquireServerCredentials(PCCERT_CONTEXT certificate, CredHandle& credentials,
                                         std::string& tried) {
    TLS_PARAMETERS parameters{};
    parameters.grbitDisabledProtocols = kOldProtocols;
    SCH_CREDENTIALS modern{};
    modern.dwVersion = SCH_CREDENTIALS_VERSION;
    modern.cCreds = 1;
    modern.paCred = &certificate;
    modern.cTlsParameters = 1;
    modern.pTlsParameters = &parameters;
    SECURITY_STATUS status =
        AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_INBOUND, nullptr,
                                  &modern, nullptr, nullptr, &credentials, nullptr);
    if (status == SEC_E_OK) return status;
    tried = StatusText("AcquireCredentialsHandle(SCH_CREDENTIALS)", status);
    for (const DWORD protocols :
         {DWORD{SP_PROT_TLS1_2_SERVER | SP_PROT_TLS1_3_SERVER}, DWORD{SP_PROT_TLS1_2_SERVER}}) {
        SCHANNEL_CRED older{};
        older.dwVersion = SCHANNEL_CRED_VERSION;
        older.cCreds = 1;
        older.paCred = &certificate;
        older.grbitEnabledProtocols = protocols;
        status = AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_INBOUND,
                                           nullptr, &older, nullptr, nullptr, &credentials, nullptr);
        if (status == SEC_E_OK) return status;
        tried += "; " + StatusText("AcquireCredentialsHandle(SCHANNEL_CRED)", status);
    }
    return status;
}

}  // namespace

Result<std::shared_ptr<const TlsServerContext>> MakeTlsServerContext(const TlsSettings& settings) {
    Result<std::unique_ptr<win32::ServerCertificate>> certificate =
        !settings.certificate_thumbprint.empty() ? win32::StoreCertificate(settings.certificate_thumbprint)
        : settings.certificate_pem.empty() || settings.key_pem.empty()
            ? SystemError{ErrorKind::kInvalidInput, 0,
                          "HTTPS needs TLSCertificateThumbprint, or TLSCertificate and TLSKey (PEM files)"}
            : win32::PemCertificate(settings.certificate_pem, settings.key_pem);
    if (!certificate.ok()) return std::move(certificate).Error();
    CredHandle credentials{};
    std::string tried;
    const SECURITY_STATUS status =
        AcquireServerCredentials(certificate.Value()->context(), credentials, tried);
    if (status != SEC_E_OK)
        return SystemError{ErrorKind::kInvalidInput, static_cast<int>(status),
                           "SChannel refused the certificate: " + tried};
    return std::shared_ptr<const TlsServerContext>(
        std::make_shared<SchannelContext>(std::move(certificate).Value(), credentials));
}

void ReleaseThreadTlsState() {}

}  // namespace platform
