// MD5 (RFC 1321) with an optional initial state. The 64-byte block transform comes from
// libcrypto; the context, buffering and padding are ours so that the start state can be chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct MD5Context {
  uint32_t count[2];   // bits hashed so far, low word first
  uint32_t state[4];   // A, B, C, D
  uint8_t buffer[64];  // the input block being filled
  uint8_t digest[16];  // written by MD5Final
};

// initialState: four words replacing 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476; nullptr
// for the standard start.
void MD5Init(MD5Context* context, const uint32_t* initialState = nullptr);
void MD5Update(MD5Context* context, const void* data, size_t length);
// Pads, hashes the bit count and writes the digest (state words in little-endian byte order).
void MD5Final(MD5Context* context);

// The MD5 digest of the text's bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view text);
