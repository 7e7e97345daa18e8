// HMAC, with the block size of 64 bytes that both hash functions have.
#include "crypto/hmac.h"

#include <string>

namespace crypto {
namespace {

constexpr std::size_t kBlockSize = 64;

template <typename Hash>
auto Hmac(std::string_view key, std::string_view message, Hash hash) {
    // A key longer than a block is hashed first.
    std::string block = key.size() > kBlockSize ? DigestBytes(hash(key)) : std::string(key);
    block.resize(kBlockSize, '\0');
    std::string inner(kBlockSize, '\0');
    std::string outer(kBlockSize, '\0');
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        inner[i] = static_cast<char>(block[i] ^ 0x36);
        outer[i] = static_cast<char>(block[i] ^ 0x5c);
    }
    inner.append(message);
    outer += DigestBytes(hash(inner));
    return hash(outer);
}

}  // namespace

Sha1Digest HmacSha1(std::string_view key, std::string_view message) {
    return Hmac(key, message, Sha1);
}

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
    return Hmac(key, message, Sha256);
}

}  // namespace crypto
