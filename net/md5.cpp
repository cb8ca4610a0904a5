/*
 * Hashes a byte stream with MD5 in steps: MD5Init sets the state, MD5Update folds in 64-byte
 * blocks and keeps the remainder in the context, and MD5Final pads and writes the digest. MD5Final
 * feeds its padding through MD5Update, so a context must be set up again before it hashes another
 * text. Md5Hex runs the three in order on a local context.
 */
#include "net/md5.h"

#include <cstring>

// MD5_Transform is the only libcrypto entry that takes a caller-chosen state; it is marked
// deprecated in OpenSSL 3 but stays exported.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

namespace {

void TransformBlock(uint32_t state[4], const uint8_t block[64]) {
  MD5_CTX ctx{};
  ctx.A = state[0];
  ctx.B = state[1];
  ctx.C = state[2];
  ctx.D = state[3];
  MD5_Transform(&ctx, block);
  state[0] = ctx.A;
  state[1] = ctx.B;
  state[2] = ctx.C;
  state[3] = ctx.D;
}

void StoreLe32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void MD5Init(MD5Context* context, const uint32_t* initialState) {
  static constexpr uint32_t kStandard[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  std::memset(context, 0, sizeof(*context));
  std::memcpy(context->state, initialState ? initialState : kStandard, sizeof(context->state));
}

void MD5Update(MD5Context* context, const void* data, size_t length) {
  const uint8_t* in = static_cast<const uint8_t*>(data);
  // The byte count modulo 64 is the fill of the buffer: after 70 bytes count[0] is 560 and used is
  // 6. It must be read before the count is advanced.
  size_t used = (context->count[0] >> 3) & 63;
  uint64_t bits = (uint64_t{context->count[1]} << 32 | context->count[0]) + uint64_t{length} * 8;
  context->count[0] = static_cast<uint32_t>(bits);
  context->count[1] = static_cast<uint32_t>(bits >> 32);

  if (used) {
    size_t take = 64 - used;
    if (length < take) {
      std::memcpy(context->buffer + used, in, length);
      return;
    }
    std::memcpy(context->buffer + used, in, take);
    TransformBlock(context->state, context->buffer);
    in += take;
    length -= take;
  }
  for (; length >= 64; in += 64, length -= 64) TransformBlock(context->state, in);
  if (length) std::memcpy(context->buffer, in, length);
}

void MD5Final(MD5Context* context) {
  uint8_t bitCount[8];
  // The length is saved first because the padding below advances count too.
  StoreLe32(bitCount, context->count[0]);
  StoreLe32(bitCount + 4, context->count[1]);
  // 0x80 then zeros up to 56 bytes modulo 64, then the 64-bit bit count.
  static const uint8_t kPadding[64] = {0x80};
  size_t used = (context->count[0] >> 3) & 63;
  // With used at 3 the padding is 53 bytes, with 56 it is 64, so at least the 0x80 byte is added.
  size_t padLength = used < 56 ? 56 - used : 120 - used;
  MD5Update(context, kPadding, padLength);
  MD5Update(context, bitCount, 8);
  for (int i = 0; i < 4; ++i) StoreLe32(context->digest + 4 * i, context->state[i]);
}

std::string Md5Hex(std::string_view text) {
  MD5Context context;
  MD5Init(&context);
  MD5Update(&context, text.data(), text.size());
  MD5Final(&context);
  static const char kHex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (int i = 0; i < 16; ++i) {
    out[2 * i] = kHex[context.digest[i] >> 4];
    out[2 * i + 1] = kHex[context.digest[i] & 15];
  }
  return out;
}
