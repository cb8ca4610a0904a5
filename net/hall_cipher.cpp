/*
 * Turns hex digits into a key and runs whole payloads through the AES coder in a single call. Both
 * directions pass through the same check of key and length and differ only in the flag they hand
 * on. Each writes into a buffer of its own, so a failed call leaves the caller's bytes as they
 * were.
 */
#include "net/hall_cipher.h"

#include "net/nbx_codec.h"

namespace nbx::hall {
namespace {

bool Run(const std::vector<uint8_t>& key, const uint8_t* in, size_t len, uint8_t* out,
         uint32_t flags) {
  if (key.size() != 16 || in == nullptr || len == 0 || len % 16 != 0) return false;
  size_t outLen = 0;
  if (!NbxAesCoder::Process(key.data(), 128, in, len, out, len, &outLen, flags)) return false;
  // A coder that succeeds but reports another length also counts as a failure.
  return outLen == len;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> ParseHallKeyHex(std::string_view hex) {
  if (hex.size() != 2 * kHallKeySize) return std::nullopt;
  std::vector<uint8_t> key(kHallKeySize);
  for (size_t i = 0; i < kHallKeySize; ++i) {
    int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high half: "a3" gives 10 * 16 + 3 = 163.
    key[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return key;
}

bool HallEncipher(const std::vector<uint8_t>& key, std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out(bytes.size());
  if (!Run(key, bytes.data(), bytes.size(), out.data(), kNbxCodecAes | kNbxCodecEncode)) return false;
  bytes.swap(out);
  return true;
}

std::optional<std::vector<uint8_t>> HallDecipher(const std::vector<uint8_t>& key,
                                                 const uint8_t* data, size_t len) {
  std::vector<uint8_t> out(len);
  if (!Run(key, data, len, out.data(), kNbxCodecAes | kNbxCodecDecode)) return std::nullopt;
  return out;
}

}  // namespace nbx::hall
