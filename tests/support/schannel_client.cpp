// SChannel's client side for tests: a blocking socket with select for every wait.
#define SECURITY_WIN32
#include "support/schannel_client.h"

// The order matters: each of these needs the ones above it.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <schannel.h>
#include <security.h>
#include <sspi.h>
#include <wincrypt.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace testing_support {
namespace {

std::string StatusText(const char* call, long status) {
    char text[96];
    std::snprintf(text, sizeof text, "%s returned 0x%08lX", call, static_cast<unsigned long>(status));
    return text;
}

std::vector<BYTE> DerOf(const std::string& pem) {
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr))
        return {};
    std::vector<BYTE> der(size);
    CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                         &size, nullptr, nullptr);
    der.resize(size);
    return der;
}

constexpr ULONG kRequirements = ISC_REQ_STREAM | ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY |
                                ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_EXTENDED_ERROR |
                                ISC_REQ_MANUAL_CRED_VALIDATION;

}  // namespace

struct SchannelClient::State {
    SOCKET socket = INVALID_SOCKET;
    CredHandle credentials{};
    bool have_credentials = false;
    CtxtHandle context{};
    bool have_context = false;
    SecPkgContext_StreamSizes sizes{};
    std::vector<char> incoming;

    ~State() {
        if (have_context) DeleteSecurityContext(&context);
        if (have_credentials) FreeCredentialsHandle(&credentials);
        if (socket != INVALID_SOCKET) closesocket(socket);
    }

    // 1 when data came, 0 when the peer closed, -1 when the time ran out or the socket failed.
    int Fill(int timeout_ms) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket, &readable);
        timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
        if (select(0, &readable, nullptr, nullptr, &wait) != 1) return -1;
        char chunk[16384];
        const int n = recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0) return n == 0 ? 0 : -1;
        incoming.insert(incoming.end(), chunk, chunk + n);
        return 1;
    }

    bool SendAll(const char* data, std::size_t length) {
        while (length > 0) {
            const int n = send(socket, data, static_cast<int>(length), 0);
            if (n <= 0) return false;
            data += n;
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }
};

SchannelClient::SchannelClient(int port) : state_(std::make_unique<State>()) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    state_->socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(state_->socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        failure_ = "connect failed: " + std::to_string(WSAGetLastError());
        closesocket(state_->socket);
        state_->socket = INVALID_SOCKET;
    }
}

SchannelClient::~SchannelClient() = default;

bool SchannelClient::connected() const {
    return state_->socket != INVALID_SOCKET;
}

bool SchannelClient::Handshake(const std::string& trusted_certificate_pem, int timeout_ms) {
    State& s = *state_;
    if (s.socket == INVALID_SOCKET) return false;
    SCHANNEL_CRED settings{};
    settings.dwVersion = SCHANNEL_CRED_VERSION;
    settings.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    SECURITY_STATUS status =
        AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND, nullptr,
                                  &settings, nullptr, nullptr, &s.credentials, nullptr);
    if (status != SEC_E_OK) {
        failure_ = StatusText("AcquireCredentialsHandle(SECPKG_CRED_OUTBOUND)", status);
        return false;
    }
    s.have_credentials = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool need_more = false;
    for (bool first = true;; first = false) {
        if (need_more) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count();
            const int filled = left > 0 ? s.Fill(static_cast<int>(left)) : -1;
            if (filled <= 0) {
                failure_ = filled == 0 ? "the server closed the connection during the handshake"
                                       : "no answer from the server during the handshake";
                return false;
            }
        }
        SecBuffer in[2] = {
            {static_cast<unsigned long>(s.incoming.size()), SECBUFFER_TOKEN, s.incoming.data()},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc in_description{SECBUFFER_VERSION, 2, in};
        SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
        SecBufferDesc out_description{SECBUFFER_VERSION, 1, out};
        ULONG attributes = 0;
        status = InitializeSecurityContextA(
            &s.credentials, first ? nullptr : &s.context, const_cast<char*>("localhost"), kRequirements, 0, 0,
            first ? nullptr : &in_description, 0, first ? &s.context : nullptr, &out_description, &attributes,
            nullptr);
        if (first && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED)) s.have_context = true;
        if (out[0].cbBuffer > 0 && out[0].pvBuffer) {
            const bool sent = s.SendAll(static_cast<const char*>(out[0].pvBuffer), out[0].cbBuffer);
            FreeContextBuffer(out[0].pvBuffer);
            if (!sent) {
                failure_ = "the handshake could not be sent";
                return false;
            }
        }
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            need_more = true;
            continue;
        }
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) {
            failure_ = StatusText("InitializeSecurityContext", status);
            return false;
        }
        if (!first) {
            if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
                s.incoming.erase(s.incoming.begin(), s.incoming.end() - in[1].cbBuffer);
            else
                s.incoming.clear();
        }
        if (status == SEC_E_OK) break;
        need_more = s.incoming.empty();
    }
    PCCERT_CONTEXT presented = nullptr;
    status = QueryContextAttributesA(&s.context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &presented);
    if (status != SEC_E_OK || !presented) {
        failure_ = StatusText("QueryContextAttributes(SECPKG_ATTR_REMOTE_CERT_CONTEXT)", status);
        return false;
    }
    const std::vector<BYTE> trusted = DerOf(trusted_certificate_pem);
    const bool same = presented->cbCertEncoded == trusted.size() &&
                      std::memcmp(presented->pbCertEncoded, trusted.data(), trusted.size()) == 0;
    CertFreeCertificateContext(presented);
    if (!same) {
        failure_ = "the server's certificate is not the trusted one";
        return false;
    }
    QueryContextAttributesA(&s.context, SECPKG_ATTR_STREAM_SIZES, &s.sizes);
    return true;
}

bool SchannelClient::Send(std::string_view data) {
    State& s = *state_;
    std::vector<char> record;
    while (!data.empty()) {
        const std::size_t piece = std::min<std::size_t>(data.size(), s.sizes.cbMaximumMessage);
        record.assign(s.sizes.cbHeader + piece + s.sizes.cbTrailer, 0);
        std::memcpy(record.data() + s.sizes.cbHeader, data.data(), piece);
        SecBuffer buffers[4] = {
            {s.sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
            {static_cast<unsigned long>(piece), SECBUFFER_DATA, record.data() + s.sizes.cbHeader},
            {s.sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + s.sizes.cbHeader + piece},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc description{SECBUFFER_VERSION, 4, buffers};
        if (EncryptMessage(&s.context, 0, &description, 0) != SEC_E_OK) return false;
        if (!s.SendAll(record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer))
            return false;
        data.remove_prefix(piece);
    }
    return true;
}

std::string SchannelClient::ReadAll(int timeout_ms) {
    State& s = *state_;
    std::string plain;
    for (;;) {
        if (!s.incoming.empty()) {
            SecBuffer buffers[4] = {
                {static_cast<unsigned long>(s.incoming.size()), SECBUFFER_DATA, s.incoming.data()},
                {0, SECBUFFER_EMPTY, nullptr},
                {0, SECBUFFER_EMPTY, nullptr},
                {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc description{SECBUFFER_VERSION, 4, buffers};
            const SECURITY_STATUS status = DecryptMessage(&s.context, &description, 0, nullptr);
            if (status == SEC_E_OK || status == SEC_I_CONTEXT_EXPIRED || status == SEC_I_RENEGOTIATE) {
                const SecBuffer* extra = nullptr;
                for (const SecBuffer& buffer : buffers) {
                    if (buffer.BufferType == SECBUFFER_DATA)
                        plain.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
                    if (buffer.BufferType == SECBUFFER_EXTRA) extra = &buffer;
                }
                if (extra)
                    s.incoming.erase(s.incoming.begin(), s.incoming.end() - extra->cbBuffer);
                else
                    s.incoming.clear();
                if (status == SEC_I_CONTEXT_EXPIRED) return plain;
                // A post-handshake message (a TLS 1.3 session ticket) goes to the handshake call.
                if (status == SEC_I_RENEGOTIATE && !s.incoming.empty()) {
                    SecBuffer in[2] = {
                        {static_cast<unsigned long>(s.incoming.size()), SECBUFFER_TOKEN, s.incoming.data()},
                        {0, SECBUFFER_EMPTY, nullptr}};
                    SecBufferDesc in_description{SECBUFFER_VERSION, 2, in};
                    SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
                    SecBufferDesc out_description{SECBUFFER_VERSION, 1, out};
                    ULONG attributes = 0;
                    InitializeSecurityContextA(&s.credentials, &s.context, const_cast<char*>("localhost"),
                                               kRequirements, 0, 0, &in_description, 0, nullptr,
                                               &out_description, &attributes, nullptr);
                    if (out[0].pvBuffer) FreeContextBuffer(out[0].pvBuffer);
                    if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
                        s.incoming.erase(s.incoming.begin(), s.incoming.end() - in[1].cbBuffer);
                    else
                        s.incoming.clear();
                }
                continue;
            }
            if (status != SEC_E_INCOMPLETE_MESSAGE) {
                failure_ = StatusText("DecryptMessage", status);
                return plain;
            }
        }
        if (s.Fill(timeout_ms) <= 0) return plain;
    }
}

bool SchannelClient::ClosedWithin(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return false;
        const std::size_t before = state_->incoming.size();
        const int filled = state_->Fill(static_cast<int>(left));
        if (filled == 0) return true;
        if (filled < 0 && state_->incoming.size() == before) {
            // A reset ends the connection too; a time-out does not.
            return std::chrono::steady_clock::now() < end;
        }
    }
}

}  // namespace testing_support
