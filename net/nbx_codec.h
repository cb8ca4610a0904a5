// The Nbx message codec. A message is written as a plain body (six header words, a length word,
// the data), passed through a zlib layer (inner) and an AES-128 layer (outer), each behind a
// 20-byte layer header, and cut into a chunk list of [u32 n][n bytes] pieces that become frame
// fragments. Decoding joins the chunks and peels the layers again. Integers are 32-bit
// little-endian. Every decoding step checks its lengths against the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/nbx_buffer.h"
#include "net/nbx_message.h"

// Codec flag words: one coder bit per layer, plus the direction bit a layer adds for its coder.
enum : uint32_t {
  kNbxCodecEncode = 0x1,
  kNbxCodecDecode = 0x2,
  kNbxCodecAes = 0x100,
  kNbxCodecZlib = 0x400,
};

constexpr size_t kNbxLayerHeaderSize = 20;
// The largest chunk piece; also the largest fragment of a frame.
constexpr int kNbxMaxChunk = 4000;
// Default cap on a reassembled or inflated message.
constexpr size_t kNbxDefaultMaxMessage = size_t{1} << 20;

struct NbxLayerHeader {
  uint32_t flags = 0;           // 0: payload stored plain; else the layer's flag word
  uint32_t originalLength = 0;  // length of the layer's input
  uint32_t reserved[2] = {};
  uint32_t payloadLength = 0;  // payload bytes that follow the header
};

void WriteLayerHeader(const NbxLayerHeader& header, uint8_t out[kNbxLayerHeaderSize]);
NbxLayerHeader ReadLayerHeader(const uint8_t in[kNbxLayerHeaderSize]);

// --- zlib streams ---------------------------------------------------------------------------

// Results of the stream calls: kNbxStreamDenied for the direction an adapter does not serve,
// kNbxStreamFull for a sink at its limit, kNbxStreamNoInterface for an interface not offered.
enum NbxStreamStatus : int {
  kNbxStreamOk = 0,
  kNbxStreamDenied = 1,
  kNbxStreamFull = 2,
  kNbxStreamNoInterface = 3,
};

// Interfaces a stream object may be asked for.
enum class NbxStreamInterface : int {
  kUnknown,     // the base object interface
  kSequential,  // NbxSequentialStream: read and write
  kSeekable,    // a stream with a position that can be moved
};

// A sequential byte stream: read from a source, write to a sink. The adapters below live on the
// stack of the zlib loops: they answer only to the sequential interface, and their reference
// counting manages nothing (AddRef and Release always give 1, Release never deletes).
class NbxSequentialStream {
 public:
  virtual ~NbxSequentialStream() = default;
  // Sets *object to this stream for kSequential (kNbxStreamOk); for any other interface sets it
  // to null and gives kNbxStreamNoInterface.
  virtual int QueryInterface(NbxStreamInterface id, void** object);
  virtual uint32_t AddRef() { return 1; }
  virtual uint32_t Release() { return 1; }
  virtual int Read(void* buffer, size_t n, size_t* got) = 0;
  virtual int Write(const void* data, size_t n, size_t* put) = 0;
};

// Reads from a memory block; writing is refused.
class NbxMemoryReader : public NbxSequentialStream {
 public:
  NbxMemoryReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  int Read(void* buffer, size_t n, size_t* got) override;
  int Write(const void*, size_t, size_t* put) override;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Writes into a growing byte array, refusing to grow it beyond a limit; reading is refused.
class NbxByteArrayWriter : public NbxSequentialStream {
 public:
  explicit NbxByteArrayWriter(std::vector<uint8_t>& array, size_t limit = SIZE_MAX)
      : array_(array), limit_(limit) {}
  int Read(void*, size_t, size_t* got) override;
  int Write(const void* data, size_t n, size_t* put) override;

 private:
  std::vector<uint8_t>& array_;
  size_t limit_;
};

// Deflates the source at the default level in 32768-byte input pieces, each ended with a sync
// flush, into 4096-byte output pieces written to the sink. The stream is never finished (no
// final block, no Adler-32 trailer). Returns 1, or 0 on a zlib or sink error.
int ZlibDeflateStream(NbxSequentialStream& sink, NbxSequentialStream& source);
// Inflates 4096-byte input pieces with sync flushes into 32768-byte output pieces. Accepts an
// unfinished stream and a finished one (the output up to its end is kept). Returns 1, or 0 on
// corrupt data or a sink error (a full sink included).
int ZlibInflateStream(NbxSequentialStream& sink, NbxSequentialStream& source);
// Both return 1 when the array holds output afterwards; maxOut bounds the inflated size.
int ZlibCompressToArray(std::vector<uint8_t>& array, const void* data, size_t n);
int ZlibDecompressToArray(std::vector<uint8_t>& array, const void* data, size_t n,
                          size_t maxOut = kNbxDefaultMaxMessage);
int ZlibCompressBuffer(const void* data, size_t n, std::vector<uint8_t>& out);
int ZlibDecompressBuffer(const void* data, size_t n, std::vector<uint8_t>& out,
                         size_t maxOut = kNbxDefaultMaxMessage);

class NbxZlibCoder {
 public:
  virtual ~NbxZlibCoder() = default;
  // Needs kNbxCodecZlib: with the encode bit compresses, with the decode bit inflates (at most
  // maxOut bytes). Returns 1 or 0.
  static int Process(const uint8_t* data, size_t n, std::vector<uint8_t>& out, uint32_t flags,
                     size_t maxOut = kNbxDefaultMaxMessage);
};

// --- AES ------------------------------------------------------------------------------------

struct evp_cipher_st;
struct evp_cipher_ctx_st;

// The AES block cipher in ECB mode, over libcrypto. Key sizes of 128, 192 and 256 bits
// (Nk = (bits + 31) / 32 words of 4, 6 or 8).
class NbxRijndael {
 public:
  NbxRijndael() = default;
  virtual ~NbxRijndael();
  NbxRijndael(const NbxRijndael&) = delete;
  NbxRijndael& operator=(const NbxRijndael&) = delete;

  virtual int MakeKey(const uint8_t* key, int keyBits);
  virtual int EncryptBlock(const uint8_t in[16], uint8_t out[16]);
  virtual int DecryptBlock(const uint8_t in[16], uint8_t out[16]);
  // n must be a multiple of 16. Return 1 or 0.
  int EncryptEcb(const uint8_t* in, size_t n, uint8_t* out);
  int DecryptEcb(const uint8_t* in, size_t n, uint8_t* out);
  int Rounds() const { return rounds_; }

 private:
  evp_cipher_ctx_st* Context(bool encrypt);
  int Run(bool encrypt, const uint8_t* in, size_t n, uint8_t* out);

  const evp_cipher_st* cipher_ = nullptr;
  evp_cipher_ctx_st* encrypt_ = nullptr;
  evp_cipher_ctx_st* decrypt_ = nullptr;
  bool encryptReady_ = false;
  bool decryptReady_ = false;
  uint8_t key_[32] = {};
  int rounds_ = 0;
};

class NbxAesCoder {
 public:
  virtual ~NbxAesCoder() = default;
  // Needs kNbxCodecAes and a direction bit (0x101 enciphers, 0x102 deciphers) and a key. Works
  // on exactly `length` rounded up to 16 bytes, a last partial block zero-padded, and sets
  // *outLength to that count. With a null output only *outLength is set. Never writes past
  // outputCapacity: a smaller output fails. Returns 1 or 0.
  static int Process(const uint8_t* key, int keyBits, const uint8_t* input, size_t length,
                     uint8_t* output, size_t outputCapacity, size_t* outLength, uint32_t flags);
};

// --- packet codec ---------------------------------------------------------------------------

class NbxPacketCodec {
 public:
  // The codec does not own the key. cryptFlags is 0 or kNbxCodecAes, zipFlags 0 or kNbxCodecZlib.
  NbxPacketCodec(const uint8_t* key, int keyBits, uint32_t cryptFlags, uint32_t zipFlags);
  virtual ~NbxPacketCodec() = default;

  // Direction 1 encodes (zlib layer, then AES layer), 2 decodes (AES, then zlib), in place.
  // Returns 1 only when both layers succeed.
  virtual int Process(NbxBuffer& buffer, int direction);
  virtual int SetParams(const uint8_t* key, int keyBits, uint32_t cryptFlags, uint32_t zipFlags);
  // flags: kNbxCodecEncode or kNbxCodecDecode.
  virtual int ZlibLayer(NbxBuffer& buffer, uint32_t flags);
  virtual int CryptLayer(NbxBuffer& buffer, uint32_t flags);
  // Passes a file through the AES layer in blocks of blockSize bytes and writes the results to
  // outputPath: encoding writes one layer (header and payload) per block, decoding reads them
  // back one by one. Paths are program paths. Returns 1 or 0.
  virtual int ProcessFile(const char* inputPath, const char* outputPath, int blockSize,
                          uint32_t flags);

  // Cap on the output of an inflate (at most the layer's original length in any case).
  void SetMaxMessage(size_t maxMessage) { maxMessage_ = maxMessage; }

 private:
  const uint8_t* key_;
  int keyBits_;
  uint32_t cryptFlags_;
  uint32_t zipFlags_;
  size_t maxMessage_ = kNbxDefaultMaxMessage;
};

// --- chunks and messages --------------------------------------------------------------------

// Cuts src into pieces of exactly maxChunk bytes while more than maxChunk remain, then one last
// piece with the rest. Returns the piece count; 0 with dst empty when maxChunk is not in
// 1..4000.
int ComposeChunks(const uint8_t* src, size_t n, NbxBuffer& dst, int maxChunk);
// Joins the pieces of a chunk list into dst; fewer than 5 trailing bytes are ignored. A piece
// longer than maxChunk, a negative piece length, or a piece longer than the bytes that remain
// is logged and gives 0; so does a maxChunk outside 1..4000. Returns the piece count.
int DecomposeChunks(const uint8_t* src, size_t n, NbxBuffer& dst, int maxChunk);

// Writes the message body, encodes it and composes the chunk list. Returns 1 or 0.
int EncodeMessage(const NbxMessage& message, const uint8_t* key, int keyBits, uint32_t cryptFlags,
                  uint32_t zipFlags, int maxChunk, NbxBuffer& chunkList);

// Decodes one reassembled message (a 24-byte route block, then the chunk list) into a new route
// block and a new message. On failure both stay null. Returns 1 or 0.
int DecodeMessage(const uint8_t* buffer, size_t length, std::unique_ptr<NbxRouteBlock>* route,
                  std::unique_ptr<NbxMessage>* message, const uint8_t* key, int keyBits,
                  uint32_t cryptFlags, uint32_t zipFlags, int maxChunk,
                  size_t maxMessage = kNbxDefaultMaxMessage);
