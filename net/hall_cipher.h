// The hall cipher: AES-128 in ECB mode over a whole payload with the 16-byte hall key, through
// the network library's AES coder. A payload is a whole number of 16-byte blocks and the
// ciphertext has exactly its length; any other length is refused, so nothing is ever read or
// written beyond the bytes received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nbx::hall {

// The hall key both sides use unless configured otherwise, as 32 hex digits.
constexpr const char* kDefaultHallKeyHex = "5e0c9a2b7d41f386a9c0e25b8d7f1a43";
constexpr size_t kHallKeySize = 16;

// The 16 key bytes of 32 hex digits (either case); nullopt for anything else.
std::optional<std::vector<uint8_t>> ParseHallKeyHex(std::string_view hex);

// Enciphers in place; false when the length is 0 or not a multiple of 16 or the key is not
// 16 bytes.
bool HallEncipher(const std::vector<uint8_t>& key, std::vector<uint8_t>& bytes);
// Deciphers a received payload into a new block; nullopt under the same conditions.
std::optional<std::vector<uint8_t>> HallDecipher(const std::vector<uint8_t>& key,
                                                 const uint8_t* data, size_t len);

}  // namespace nbx::hall
