// The test peer's own reading of the Nbx wire formats, written straight against zlib and
// libcrypto and sharing no code with net/, so that a fault common to both sides of our codec
// still shows in a test. Little-endian 32-bit words throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nbxpeer {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& out, uint32_t v);
uint32_t Get32(const uint8_t* p);

uint32_t Crc32(const uint8_t* data, size_t n);

// AES-128 in ECB mode without padding; n must be a multiple of 16.
Bytes AesEcb(const uint8_t key[16], const uint8_t* data, size_t n, bool encrypt);
// A zlib stream with a sync flush after the input and no final block.
Bytes DeflateSync(const uint8_t* data, size_t n);
// Inflates a finished or unfinished stream; false on corrupt data.
bool Inflate(const uint8_t* data, size_t n, Bytes& out);

// A message as the application sees it: six header words (word 1 the id) and the data.
struct PeerMessage {
  uint32_t header[6] = {};
  Bytes data;
  uint32_t Id() const { return header[1]; }
};

// The wire message: plain body, zlib layer, AES layer (each layer with its 20-byte header).
Bytes EncodeWire(const PeerMessage& message, const uint8_t key[16], bool aes, bool zlib);
// The reverse; false on any length that disagrees with the bytes present.
bool DecodeWire(const uint8_t* data, size_t n, const uint8_t key[16], PeerMessage& out);

// Cuts a wire message into pieces of at most maxChunk bytes.
std::vector<Bytes> CutPieces(const Bytes& wire, size_t maxChunk);

struct FrameFields {
  uint32_t kind = 1;
  uint32_t serial = 0;
  uint32_t crcFlag = 0;
  uint32_t crc = 0;
  uint32_t messageId = 0;
  uint32_t index = 0;
  uint32_t last = 0;
  uint32_t replyWanted = 0;
};

// [N][52-byte header][L][fragment], the CRC computed over the whole frame with the flag and CRC
// words at 0 when `crc` is set.
Bytes BuildFrame(FrameFields fields, const Bytes& fragment, bool crc);

// A frame read off the stream.
struct ParsedFrame {
  FrameFields fields;
  Bytes fragment;
  bool crcGood = true;     // true also when the frame carries no CRC
  bool lengthGood = true;  // L agrees with N
};

// Takes stream bytes in any split and gives whole frames.
class FrameParser {
 public:
  void Feed(const uint8_t* data, size_t n);
  // Next whole frame, false when none is complete yet.
  bool Next(ParsedFrame& out);
  size_t Buffered() const { return buffer_.size(); }

 private:
  Bytes buffer_;
};

}  // namespace nbxpeer
