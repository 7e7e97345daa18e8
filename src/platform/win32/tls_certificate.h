// The certificate the TLS listener serves, with a private key SChannel can use: one of the
// machine's store found by its thumbprint, or one made from PEM files, whose key is imported into
// a machine key container of its own for as long as the certificate is held.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/result.h"

namespace platform::win32 {

class ServerCertificate {
public:
    ServerCertificate(PCCERT_CONTEXT context, std::function<void()> forget_key)
        : context_(context), forget_key_(std::move(forget_key)) {}
    ~ServerCertificate() {
        CertFreeCertificateContext(context_);
        if (forget_key_) forget_key_();
    }
    ServerCertificate(const ServerCertificate&) = delete;
    ServerCertificate& operator=(const ServerCertificate&) = delete;

    PCCERT_CONTEXT context() const { return context_; }

private:
    PCCERT_CONTEXT context_;
    std::function<void()> forget_key_;  // removes an imported key from the machine's containers
};

// The SHA-1 thumbprint as Windows shows it; blanks and letter case do not matter.
Result<std::unique_ptr<ServerCertificate>> StoreCertificate(const std::string& thumbprint);

// The first certificate of certificate_pem with the key of key_pem (PKCS #8, or PKCS #1 for RSA,
// without a passphrase); the certificates behind it are offered as its chain.
Result<std::unique_ptr<ServerCertificate>> PemCertificate(const std::string& certificate_pem,
                                                          const std::string& key_pem);

}  // namespace platform::win32
