// SChannel's server side: the certificate from PEM files or from the machine's store, the errors
// that name what is wrong, and a handshake with SChannel's client over a real socket. The
// certificates are made by the openssl tool when the tests run (make-tls-certificates.sh).
#include <gtest/gtest.h>
#include <windows.h>

#include <wincrypt.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "loopback_pair.h"
#include "platform/tls.h"
#include "support/schannel_client.h"

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(CORVANE_TLS_CERTIFICATES_DIR) + "\\" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The RSA certificate with its key, put into the machine's store (as an operator imports a PKCS #12
// file) for as long as the object lives; then the certificate and its key container are removed.
class StoreEntry {
public:
    explicit StoreEntry(const std::string& pfx_file, bool with_key = true) {
        const std::string bytes = Fixture(pfx_file);
        CRYPT_DATA_BLOB blob{static_cast<DWORD>(bytes.size()),
                             reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
        HCERTSTORE imported = PFXImportCertStore(&blob, L"", 0);
        if (!imported) {
            failure_ = "PFXImportCertStore failed: " + std::to_string(GetLastError());
            return;
        }
        PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(imported, nullptr);
        store_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"MY");
        if (certificate && !with_key) {
            key_ = ContainerOf(certificate);
            CertSetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, 0, nullptr);
        }
        if (!certificate || !store_ ||
            !CertAddCertificateContextToStore(store_, certificate, CERT_STORE_ADD_REPLACE_EXISTING, &added_))
            failure_ = "the certificate cannot be put into the store: " + std::to_string(GetLastError());
        if (with_key && added_) key_ = ContainerOf(added_);
        // Another opening of the store (the server's) sees it only once it is written.
        if (added_) CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
        CertFreeCertificateContext(certificate);
        CertCloseStore(imported, 0);
    }
    ~StoreEntry() {
        if (added_) {
            CertDeleteCertificateFromStore(added_);  // frees the context too
            CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
        }
        if (store_) CertCloseStore(store_, 0);
        if (!key_.container.empty()) {
            HCRYPTPROV deleted = 0;
            CryptAcquireContextW(&deleted, key_.container.c_str(), key_.provider.c_str(), key_.type,
                                 CRYPT_DELETEKEYSET | CRYPT_SILENT);
        }
    }
    const std::string& failure() const { return failure_; }

private:
    struct Container {
        std::wstring container;
        std::wstring provider;
        DWORD type = 0;
    };
    static Container ContainerOf(PCCERT_CONTEXT certificate) {
        DWORD size = 0;
        if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size))
            return {};
        std::string bytes(size, '\0');
        CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, bytes.data(), &size);
        const auto* info = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(bytes.data());
        return {info->pwszContainerName ? info->pwszContainerName : L"",
                info->pwszProvName ? info->pwszProvName : L"", info->dwProvType};
    }

    HCERTSTORE store_ = nullptr;
    PCCERT_CONTEXT added_ = nullptr;
    Container key_;
    std::string failure_;
};

std::string Thumbprint() {
    std::string thumbprint = Fixture("server.thumbprint");
    while (!thumbprint.empty() && (thumbprint.back() == '\n' || thumbprint.back() == '\r'))
        thumbprint.pop_back();
    return thumbprint;
}

// As Windows shows it: pairs of lower-case digits with blanks between them.
std::string ShownAsWindowsDoes(const std::string& thumbprint) {
    std::string shown;
    for (std::size_t i = 0; i < thumbprint.size(); i += 2) {
        if (i > 0) shown += ' ';
        for (const char c : thumbprint.substr(i, 2))
            shown += static_cast<char>(std::tolower(c));
    }
    return shown;
}

TEST(SchannelCredentials, AContextIsMadeFromPemFiles) {
    struct Case {
        const char* certificate;
        const char* key;
    };
    for (const Case& c : {Case{"server.crt", "server.key"}, Case{"server.crt", "server-pkcs1.key"}}) {
        SCOPED_TRACE(c.key);
        const auto made = platform::MakeTlsServerContext({Fixture(c.certificate), Fixture(c.key), {}});
        EXPECT_TRUE(made.ok()) << made.Error().text;
    }
}

TEST(SchannelCredentials, AContextIsMadeFromAnEllipticCurveKeyWhereCngImportsIt) {
    const auto made = platform::MakeTlsServerContext({Fixture("ec.crt"), Fixture("ec.key"), {}});
    if (!made.ok() && made.Error().text.find("NCryptImportKey returned") != std::string::npos)
        GTEST_SKIP() << "this system's CNG does not import the key: " << made.Error().text;
    EXPECT_TRUE(made.ok()) << made.Error().text;
}

TEST(SchannelCredentials, AContextIsMadeFromTheMachineStoreByThumbprint) {
    StoreEntry entry("server.pfx");
    ASSERT_EQ(entry.failure(), "");
    for (const std::string& thumbprint : {Thumbprint(), ShownAsWindowsDoes(Thumbprint())}) {
        SCOPED_TRACE(thumbprint);
        const auto made = platform::MakeTlsServerContext({{}, {}, thumbprint});
        EXPECT_TRUE(made.ok()) << made.Error().text;
    }
}

TEST(SchannelCredentials, TheErrorNamesWhatIsWrong) {
    struct Case {
        const char* name;
        platform::TlsSettings settings;
        std::string error;  // the start of the text
    };
    const std::string zeros(40, '0');
    const Case cases[] = {
        {"no such thumbprint",
         {{}, {}, zeros},
         "The local machine's certificate store (MY) has no certificate with the thumbprint " + zeros},
        {"a thumbprint that is none",
         {{}, {}, "8A:BB"},
         "TLSCertificateThumbprint is not a SHA-1 thumbprint (40 hexadecimal digits)"},
        {"nothing given",
         {},
         "HTTPS needs TLSCertificateThumbprint, or TLSCertificate and TLSKey (PEM files)"},
        {"a certificate file without a certificate",
         {Fixture("server.key"), Fixture("server.key"), {}},
         "TLSCertificate holds no usable certificate"},
        {"a certificate that does not decode",
         {"-----BEGIN CERTIFICATE-----\nTm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n",
          Fixture("server.key"),
          {}},
         "TLSCertificate holds no usable certificate"},
        {"a key file without a key",
         {Fixture("server.crt"), Fixture("server.crt"), {}},
         "TLSKey holds no usable private key"},
        {"a key with a passphrase",
         {Fixture("server.crt"), Fixture("encrypted.key"), {}},
         "TLSKey holds a key with a passphrase, which cannot be used"},
        {"the key of another certificate",
         {Fixture("server.crt"), Fixture("other.key"), {}},
         "TLSKey is not the key of the certificate in TLSCertificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = platform::MakeTlsServerContext(c.settings);
        ASSERT_FALSE(made.ok());
        EXPECT_EQ(made.Error().text.substr(0, c.error.size()), c.error) << made.Error().text;
    }
}

TEST(SchannelCredentials, AStoreCertificateWithoutItsKeyIsNamed) {
    StoreEntry entry("server.pfx", false);
    ASSERT_EQ(entry.failure(), "");
    const auto made = platform::MakeTlsServerContext({{}, {}, Thumbprint()});
    ASSERT_FALSE(made.ok());
    std::string lower = Thumbprint();
    for (char& c : lower)
        c = static_cast<char>(std::tolower(c));
    const std::string expected = "The certificate with the thumbprint " + lower + " has no private key";
    EXPECT_EQ(made.Error().text.substr(0, expected.size()), expected) << made.Error().text;
}

// SChannel's client against our server side, over loopback. Wine's SChannel has no server side:
// there the exact call and status are shown and the connection must still end within its time.
TEST(SchannelServer, HandshakesWithSchannelsClientAndCarriesData) {
    const auto made = platform::MakeTlsServerContext({Fixture("server.crt"), Fixture("server.key"), {}});
    ASSERT_TRUE(made.ok()) << made.Error().text;
    ASSERT_TRUE(platform::StartSockets().ok());
    platform_testing::LoopbackPair pair;
    pair.Open();  // only for its listener; the client makes its own connection
    pair.client.Close();
    pair.server.Close();

    std::string client_failure;
    std::string client_received;
    std::thread client_side([&] {
        testing_support::SchannelClient client(pair.port);
        if (!client.Handshake(Fixture("server.crt"), 5000)) {
            client_failure = client.failure();
            return;
        }
        client.Send("ping");
        client_received = client.ReadAll(5000);
    });
    const platform::Result<bool> ready = pair.listener.WaitReadable(5000);
    ASSERT_TRUE(ready.ok() && ready.Value());
    pair.server = platform_testing::Must(pair.listener.Accept());
    auto connection = made.Value()->Wrap(pair.server);
    const auto started = std::chrono::steady_clock::now();
    const platform::Result<void> handshake = connection->Handshake(3000);
    const auto took = std::chrono::steady_clock::now() - started;
    if (!handshake.ok()) {
        const std::string server_failure = handshake.Error().text;
        connection.reset();
        pair.server.Close();
        client_side.join();
        EXPECT_EQ(handshake.Error().kind, platform::ErrorKind::kProtocol);
        EXPECT_LT(took, std::chrono::milliseconds(3500));
        if (server_failure.find("AcceptSecurityContext returned 0x80090302") == 0)
            GTEST_SKIP() << "this system's SChannel cannot act as a TLS server: " << server_failure
                         << "; the client said: " << client_failure;
        FAIL() << server_failure << "; the client said: " << client_failure;
    }
    char buffer[64];
    const platform::Result<std::size_t> received = connection->Read(buffer, sizeof buffer, 5000);
    ASSERT_TRUE(received.ok()) << received.Error().text;
    EXPECT_EQ(std::string(buffer, received.Value()), "ping");
    EXPECT_TRUE(connection->Write("pong", 4, 5000).ok());
    connection->Shutdown();
    client_side.join();
    EXPECT_EQ(client_failure, "");
    EXPECT_EQ(client_received, "pong");
}

}  // namespace
