// What SHA-1 and SHA-256 share around their compression functions: 64-byte blocks, the padding
// with the message's length in bits, and the state read out big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace crypto {

template <std::size_t Words, typename Compress>
std::array<std::uint8_t, Words * 4> BlockDigest(std::string_view message,
                                                std::array<std::uint32_t, Words> state, Compress compress) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    const std::size_t whole = message.size() / 64 * 64;
    for (std::size_t at = 0; at < whole; at += 64)
        compress(state, bytes + at);
    // The tail, the bit 1, zeros and the length in bits: one block or two.
    unsigned char tail[128] = {};
    const std::size_t left = message.size() - whole;
    if (left > 0) std::memcpy(tail, bytes + whole, left);
    tail[left] = 0x80;
    const std::size_t tail_size = left < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tail_size - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (std::size_t at = 0; at < tail_size; at += 64)
        compress(state, tail + at);
    std::array<std::uint8_t, Words * 4> digest{};
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

}  // namespace crypto
