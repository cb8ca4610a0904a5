// One-shot zlib compression of whole buffers.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// Compresses src into a new buffer of exactly *outLen bytes. Null (and *outLen 0) when zlib
// fails.
std::unique_ptr<uint8_t[]> ZlibCompress(uint32_t* outLen, const uint8_t* src, uint32_t srcLen);

// Decompresses src into a new zero-filled buffer of *len bytes, the size the caller expects;
// *len becomes the size zlib produced. Damaged or truncated data, or data that would not fit in
// *len bytes, gives null (and *len 0).
std::unique_ptr<uint8_t[]> ZlibUncompress(uint32_t* len, const uint8_t* src, uint32_t srcLen);

}  // namespace engine
