#include "net/hall_cipher.h"

#include "net/nbx_codec.h"

namespace nbx::hall {
namespace {

bool Run(const std::vector<uint8_t>& key, const uint8_t* in, size_t len, uint8_t* out,
         uint32_t flags) {
  if (key.size() != 16 || in == nullptr || len == 0 || len % 16 != 0) return false;
  size_t outLen = 0;
  if (!NbxAesCoder::Process(key.data(), 128, in, len, out, len, &outLen, flags)) return false;
  return outLen == len;
}

}  // namespace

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
