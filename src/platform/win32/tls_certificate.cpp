// SChannel takes a certificate context whose key it can open by name, in its own process: so a
// key from a PEM file is imported into a named machine key container (CNG where it takes the key,
// else the RSA provider of CryptoAPI), and that container is removed when the certificate goes.
#include "platform/win32/tls_certificate.h"

#include <bcrypt.h>
#include <ncrypt.h>

#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/sockets.h"
#include "platform/win32/system_message.h"

namespace platform::win32 {
namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

SystemError Failure(std::string text) {
    return {ErrorKind::kInvalidInput, 0, std::move(text)};
}

std::string StatusText(long status) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    return std::string(code) + " (" + SystemMessage(static_cast<DWORD>(status)) + ")";
}

struct FreeLocal {
    void operator()(void* memory) const { LocalFree(memory); }
};
template <typename T>
using LocalMemory = std::unique_ptr<T, FreeLocal>;

// The DER bytes of each "-----BEGIN label-----" block of text, in order.
std::vector<std::vector<BYTE>> PemBlocks(std::string_view text, std::string_view label) {
    const std::string begin = "-----BEGIN " + std::string(label) + "-----";
    const std::string end = "-----END " + std::string(label) + "-----";
    std::vector<std::vector<BYTE>> blocks;
    for (std::size_t at = text.find(begin); at != std::string_view::npos; at = text.find(begin, at)) {
        const std::size_t body = at + begin.size();
        const std::size_t stop = text.find(end, body);
        if (stop == std::string_view::npos) break;
        const auto base64 = text.substr(body, stop - body);
        DWORD size = 0;
        if (CryptStringToBinaryA(base64.data(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64,
                                 nullptr, &size, nullptr, nullptr) &&
            size > 0) {
            std::vector<BYTE> der(size);
            if (CryptStringToBinaryA(base64.data(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64,
                                     der.data(), &size, nullptr, nullptr)) {
                der.resize(size);
                blocks.push_back(std::move(der));
            }
        }
        at = stop + end.size();
    }
    return blocks;
}

// The few DER forms of a private key file: read to find the key inside PKCS #8 (not every
// system decodes that structure), and written to put a PKCS #1 key into it for CNG.
struct Der {
    BYTE tag = 0;
    const BYTE* content = nullptr;
    std::size_t length = 0;
};

bool ReadDer(const BYTE*& at, const BYTE* end, Der& out) {
    if (end - at < 2) return false;
    out.tag = *at++;
    std::size_t length = *at++;
    if (length & 0x80) {
        const std::size_t count = length & 0x7f;
        if (count == 0 || count > 4 || static_cast<std::size_t>(end - at) < count) return false;
        length = 0;
        for (std::size_t i = 0; i < count; ++i)
            length = (length << 8) | *at++;
    }
    if (static_cast<std::size_t>(end - at) < length) return false;
    out.content = at;
    out.length = length;
    at += length;
    return true;
}

std::vector<BYTE> WriteDer(BYTE tag, const std::vector<BYTE>& content) {
    std::vector<BYTE> der{tag};
    const std::size_t length = content.size();
    if (length < 0x80) {
        der.push_back(static_cast<BYTE>(length));
    } else {
        BYTE digits[4];
        int count = 0;
        for (std::size_t left = length; left > 0; left >>= 8)
            digits[count++] = static_cast<BYTE>(left & 0xff);
        der.push_back(static_cast<BYTE>(0x80 | count));
        while (count > 0)
            der.push_back(digits[--count]);
    }
    der.insert(der.end(), content.begin(), content.end());
    return der;
}

// rsaEncryption, 1.2.840.113549.1.1.1, with its empty parameters.
const std::vector<BYTE> kRsaAlgorithm = {0x30, 0x0d, 0x06, 0x09, 0x2a, 0x86, 0x48, 0x86,
                                         0xf7, 0x0d, 0x01, 0x01, 0x01, 0x05, 0x00};

std::vector<BYTE> Pkcs8OfRsa(const std::vector<BYTE>& pkcs1) {
    std::vector<BYTE> content = {0x02, 0x01, 0x00};  // version 0
    content.insert(content.end(), kRsaAlgorithm.begin(), kRsaAlgorithm.end());
    const auto key = WriteDer(0x04, pkcs1);
    content.insert(content.end(), key.begin(), key.end());
    return WriteDer(0x30, content);
}

// The PKCS #1 key inside a PKCS #8 one, when it is an RSA key.
std::vector<BYTE> RsaKeyIn(const std::vector<BYTE>& pkcs8) {
    const BYTE* at = pkcs8.data();
    Der outer, version, algorithm, key;
    if (!ReadDer(at, pkcs8.data() + pkcs8.size(), outer) || outer.tag != 0x30) return {};
    at = outer.content;
    const BYTE* end = outer.content + outer.length;
    if (!ReadDer(at, end, version) || version.tag != 0x02 || !ReadDer(at, end, algorithm) ||
        algorithm.tag != 0x30 || !ReadDer(at, end, key) || key.tag != 0x04)
        return {};
    const BYTE* oid = algorithm.content;
    Der identifier;
    if (!ReadDer(oid, algorithm.content + algorithm.length, identifier) ||
        !std::equal(identifier.content - 2, identifier.content + identifier.length, kRsaAlgorithm.begin() + 2,
                    kRsaAlgorithm.begin() + 13))
        return {};
    return std::vector<BYTE>(key.content, key.content + key.length);
}

Result<std::vector<BYTE>> Pkcs8KeyOf(const std::string& key_pem) {
    if (!PemBlocks(key_pem, "ENCRYPTED PRIVATE KEY").empty())
        return Failure("TLSKey holds a key with a passphrase, which cannot be used");
    if (auto blocks = PemBlocks(key_pem, "PRIVATE KEY"); !blocks.empty()) return std::move(blocks.front());
    if (auto blocks = PemBlocks(key_pem, "RSA PRIVATE KEY"); !blocks.empty())
        return Pkcs8OfRsa(blocks.front());
    return Failure("TLSKey holds no usable private key (PKCS #8, or PKCS #1 for RSA, without a passphrase)");
}

// A name no other server's container has.
std::wstring FreshContainerName() {
    BYTE random[16] = {};
    BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    std::wstring name = L"corvane-http-tls-";
    for (const BYTE b : random) {
        wchar_t hex[3];
        std::swprintf(hex, 3, L"%02x", b);
        name += hex;
    }
    return name;
}

bool KeyMatches(PCCERT_CONTEXT certificate, HCRYPTPROV_OR_NCRYPT_KEY_HANDLE key, DWORD key_spec) {
    DWORD size = 0;
    if (!CryptExportPublicKeyInfo(key, key_spec, kEncoding, nullptr, &size)) return false;
    std::vector<BYTE> info(size);
    auto* exported = reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(info.data());
    if (!CryptExportPublicKeyInfo(key, key_spec, kEncoding, exported, &size)) return false;
    return CertComparePublicKeyInfo(kEncoding, &certificate->pCertInfo->SubjectPublicKeyInfo, exported);
}

struct ImportedKey {
    CRYPT_KEY_PROV_INFO info{};
    std::function<void()> forget;
    bool matches = false;
};

// CNG's key storage: any key of PKCS #8, RSA or elliptic curve.
Result<ImportedKey> ImportIntoCng(PCCERT_CONTEXT certificate, std::vector<BYTE>& pkcs8,
                                  const std::wstring& name) {
    NCRYPT_PROV_HANDLE provider = 0;
    SECURITY_STATUS status = NCryptOpenStorageProvider(&provider, MS_KEY_STORAGE_PROVIDER, 0);
    if (status != ERROR_SUCCESS) return Failure("NCryptOpenStorageProvider returned " + StatusText(status));
    NCryptBuffer buffer{static_cast<ULONG>((name.size() + 1) * sizeof(wchar_t)), NCRYPTBUFFER_PKCS_KEY_NAME,
                        const_cast<wchar_t*>(name.c_str())};
    NCryptBufferDesc parameters{NCRYPTBUFFER_VERSION, 1, &buffer};
    NCRYPT_KEY_HANDLE key = 0;
    status = NCryptImportKey(provider, 0, NCRYPT_PKCS8_PRIVATE_KEY_BLOB, &parameters, &key, pkcs8.data(),
                             static_cast<DWORD>(pkcs8.size()),
                             NCRYPT_MACHINE_KEY_FLAG | NCRYPT_OVERWRITE_KEY_FLAG);
    NCryptFreeObject(provider);
    if (status != ERROR_SUCCESS) return Failure("NCryptImportKey returned " + StatusText(status));
    ImportedKey imported;
    imported.matches = KeyMatches(certificate, key, CERT_NCRYPT_KEY_SPEC);
    imported.info.pwszProvName = const_cast<wchar_t*>(MS_KEY_STORAGE_PROVIDER);
    imported.info.dwProvType = 0;  // CNG
    imported.info.dwFlags = NCRYPT_MACHINE_KEY_FLAG;
    imported.forget = [key] { NCryptDeleteKey(key, 0); };
    return imported;
}

// CryptoAPI's RSA provider, for systems whose CNG does not import PKCS #8. The container is the
// user's: such systems may open a certificate's key without the machine flag it names.
Result<ImportedKey> ImportIntoCsp(PCCERT_CONTEXT certificate, const std::vector<BYTE>& pkcs8,
                                  const std::wstring& name) {
    std::vector<BYTE> rsa = RsaKeyIn(pkcs8);
    if (rsa.empty()) return Failure("TLSKey holds a key this system can import only as RSA");
    BYTE* blob = nullptr;
    DWORD size = 0;
    const BOOL decoded =
        CryptDecodeObjectEx(kEncoding, PKCS_RSA_PRIVATE_KEY, rsa.data(), static_cast<DWORD>(rsa.size()),
                            CRYPT_DECODE_ALLOC_FLAG, nullptr, &blob, &size);
    SecureZeroMemory(rsa.data(), rsa.size());
    if (!decoded) return Failure("TLSKey holds no usable RSA key");
    LocalMemory<BYTE> blob_owner(blob);
    const auto wipe = [blob, size] { SecureZeroMemory(blob, size); };
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, name.c_str(), MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES,
                              CRYPT_NEWKEYSET | CRYPT_SILENT))
        return Failure("CryptAcquireContext returned " + StatusText(static_cast<long>(GetLastError())));
    const auto forget = [provider, name] {
        CryptReleaseContext(provider, 0);
        HCRYPTPROV deleted = 0;
        CryptAcquireContextW(&deleted, name.c_str(), MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES,
                             CRYPT_DELETEKEYSET | CRYPT_SILENT);
    };
    HCRYPTKEY key = 0;
    // Exportable: such a system's SChannel (Wine's) exports the key to hand it to its TLS library.
    // The key came from a file beside http.ini, so this exposes nothing that was not there.
    const BOOL stored = CryptImportKey(provider, blob, size, 0, CRYPT_EXPORTABLE, &key);
    wipe();
    if (!stored) {
        const DWORD error = GetLastError();
        forget();
        return Failure("CryptImportKey returned " + StatusText(static_cast<long>(error)));
    }
    CryptDestroyKey(key);
    ImportedKey imported;
    imported.matches = KeyMatches(certificate, provider, AT_KEYEXCHANGE);
    imported.info.pwszProvName = const_cast<wchar_t*>(MS_ENH_RSA_AES_PROV_W);
    imported.info.dwProvType = PROV_RSA_AES;
    imported.info.dwKeySpec = AT_KEYEXCHANGE;
    imported.forget = forget;
    return imported;
}

}  // namespace

Result<std::unique_ptr<ServerCertificate>> StoreCertificate(const std::string& thumbprint) {
    std::string hex;
    for (const char c : thumbprint) {
        if (c == ' ' || c == '\t') continue;
        hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (hex.size() != 40 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
        return Failure("TLSCertificateThumbprint is not a SHA-1 thumbprint (40 hexadecimal digits)");
    BYTE hash[20];
    for (std::size_t i = 0; i < sizeof hash; ++i)
        hash[i] = static_cast<BYTE>(std::stoi(hex.substr(i * 2, 2), nullptr, 16));

    HCERTSTORE store = CertOpenStore(
        CERT_STORE_PROV_SYSTEM_W, 0, 0,
        CERT_SYSTEM_STORE_LOCAL_MACHINE | CERT_STORE_OPEN_EXISTING_FLAG | CERT_STORE_READONLY_FLAG, L"MY");
    const DWORD open_error = store ? 0 : GetLastError();
    // A machine where nothing was ever imported may have no such store yet: then it holds no
    // certificate either.
    if (!store && open_error != ERROR_FILE_NOT_FOUND)
        return Failure("The local machine's certificate store (MY) cannot be opened: " +
                       StatusText(static_cast<long>(open_error)));
    CRYPT_HASH_BLOB blob{sizeof hash, hash};
    PCCERT_CONTEXT found =
        store ? CertFindCertificateInStore(store, kEncoding, 0, CERT_FIND_SHA1_HASH, &blob, nullptr)
              : nullptr;
    if (store) CertCloseStore(store, 0);  // a found certificate keeps the store open for itself
    if (!found)
        return Failure("The local machine's certificate store (MY) has no certificate with the thumbprint " +
                       hex);
    auto certificate = std::make_unique<ServerCertificate>(found, nullptr);

    HCRYPTPROV_OR_NCRYPT_KEY_HANDLE key = 0;
    DWORD key_spec = 0;
    BOOL free_key = FALSE;
    if (!CryptAcquireCertificatePrivateKey(found,
                                           CRYPT_ACQUIRE_SILENT_FLAG | CRYPT_ACQUIRE_ALLOW_NCRYPT_KEY_FLAG,
                                           nullptr, &key, &key_spec, &free_key))
        return Failure(
            "The certificate with the thumbprint " + hex +
            " has no private key that can be used: " + StatusText(static_cast<long>(GetLastError())));
    if (free_key) {
        if (key_spec == CERT_NCRYPT_KEY_SPEC)
            NCryptFreeObject(key);
        else
            CryptReleaseContext(key, 0);
    }
    return certificate;
}

Result<std::unique_ptr<ServerCertificate>> PemCertificate(const std::string& certificate_pem,
                                                          const std::string& key_pem) {
    const auto certificates = PemBlocks(certificate_pem, "CERTIFICATE");
    if (certificates.empty()) return Failure("TLSCertificate holds no usable certificate");
    // The chain goes into the same memory store as the leaf, where SChannel looks for it.
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
    if (!store)
        return Failure("A memory store cannot be made: " + StatusText(static_cast<long>(GetLastError())));
    PCCERT_CONTEXT leaf = nullptr;
    bool usable = true;
    for (const auto& der : certificates) {
        PCCERT_CONTEXT added = nullptr;
        if (!CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                              static_cast<DWORD>(der.size()), CERT_STORE_ADD_ALWAYS,
                                              leaf ? nullptr : &added)) {
            usable = false;
            break;
        }
        if (!leaf) leaf = added;
    }
    CertCloseStore(store, 0);
    if (!usable) {
        CertFreeCertificateContext(leaf);
        return Failure(leaf ? "TLSCertificate holds a certificate that cannot be used"
                            : "TLSCertificate holds no usable certificate");
    }
    auto certificate = std::make_unique<ServerCertificate>(leaf, nullptr);

    auto pkcs8 = Pkcs8KeyOf(key_pem);
    if (!pkcs8.ok()) return std::move(pkcs8).Error();
    const std::wstring name = FreshContainerName();
    auto imported = ImportIntoCng(leaf, pkcs8.Value(), name);
    if (!imported.ok()) {
        auto legacy = ImportIntoCsp(leaf, pkcs8.Value(), name);
        if (!legacy.ok()) return Failure(legacy.Error().text + "; before it, " + imported.Error().text);
        imported = std::move(legacy);
    }
    SecureZeroMemory(pkcs8.Value().data(), pkcs8.Value().size());
    ImportedKey& key = imported.Value();
    if (!key.matches) {
        key.forget();
        return Failure("TLSKey is not the key of the certificate in TLSCertificate");
    }
    key.info.pwszContainerName = const_cast<wchar_t*>(name.c_str());
    if (!CertSetCertificateContextProperty(leaf, CERT_KEY_PROV_INFO_PROP_ID, 0, &key.info)) {
        const DWORD error = GetLastError();
        key.forget();
        return Failure("The key cannot be attached to the certificate: " +
                       StatusText(static_cast<long>(error)));
    }
    return std::make_unique<ServerCertificate>(CertDuplicateCertificateContext(leaf), std::move(key.forget));
}

}  // namespace platform::win32
