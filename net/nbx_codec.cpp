/*
 * Turns messages into chunk lists and back. EncodeMessage writes the body, NbxPacketCodec
 * compresses and then encrypts it, each layer putting its own header in front, and ComposeChunks
 * cuts the result into length-prefixed pieces; DecodeMessage reads a route block and then undoes
 * these steps in reverse. Each layer header carries the flags and lengths its decoder needs. The
 * zlib half runs over small stream objects, the AES half over EVP contexts set up when first
 * needed. The stream methods return status codes; the other int functions return 0 on failure.
 */
#include "net/nbx_codec.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "net/nbx_log.h"
#include "platform/fs.h"

namespace {

// The 32768-byte pieces go on the heap and the 4096-byte ones on the stack; the large side is the
// uncompressed one.
constexpr size_t kDeflateInPiece = 32768;
constexpr size_t kDeflateOutPiece = 4096;
constexpr size_t kInflateInPiece = 4096;
constexpr size_t kInflateOutPiece = 32768;

bool ValidMaxChunk(int maxChunk) {
  return maxChunk >= 1 && maxChunk <= kNbxMaxChunk;
}

// n must stay at least 15 below the size_t maximum, or the sum wraps. 0 stays 0, 1 gives 16 and 16
// stays 16.
size_t RoundUp16(size_t n) {
  return (n + 15) / 16 * 16;
}

// The payload must not point into the buffer: the header is written over the start of the block
// before the payload is read.
void PutLayer(NbxBuffer& buffer, const NbxLayerHeader& header, const uint8_t* payload, size_t n) {
  uint8_t head[kNbxLayerHeaderSize];
  WriteLayerHeader(header, head);
  buffer.Clear();
  buffer.Append(head, sizeof(head));
  if (n) buffer.Append(payload, n);
}

// Puts the plain layer header {0, L, 0, 0, L} in front of the buffer.
void PrependPlainHeader(NbxBuffer& buffer) {
  NbxLayerHeader header;
  header.originalLength = header.payloadLength = static_cast<uint32_t>(buffer.GetSize());
  uint8_t head[kNbxLayerHeaderSize];
  WriteLayerHeader(header, head);
  buffer.Prepend(head, sizeof(head));
}

// Drops the layer header and keeps `keep` bytes of what follows it.
void KeepPayload(NbxBuffer& buffer, size_t keep) {
  // The bytes are copied out first because the Append below writes over the place they came from.
  // Callers check beforehand that the buffer holds a whole header.
  std::vector<uint8_t> rest(buffer.GetData(kNbxLayerHeaderSize),
                            buffer.GetData(kNbxLayerHeaderSize) + keep);
  buffer.Clear();
  if (!rest.empty()) buffer.Append(rest.data(), rest.size());
}

}  // namespace

// Five 32-bit words go out in the order flags, original length, two reserved words, payload
// length. ReadLayerHeader relies on the same offsets, so both must change together.
void WriteLayerHeader(const NbxLayerHeader& header, uint8_t out[kNbxLayerHeaderSize]) {
  NbxStore32(out, header.flags);
  NbxStore32(out + 4, header.originalLength);
  NbxStore32(out + 8, header.reserved[0]);
  NbxStore32(out + 12, header.reserved[1]);
  NbxStore32(out + 16, header.payloadLength);
}

NbxLayerHeader ReadLayerHeader(const uint8_t in[kNbxLayerHeaderSize]) {
  NbxLayerHeader header;
  header.flags = NbxLoad32(in);
  header.originalLength = NbxLoad32(in + 4);
  header.reserved[0] = NbxLoad32(in + 8);
  header.reserved[1] = NbxLoad32(in + 12);
  header.payloadLength = NbxLoad32(in + 16);
  return header;
}

// --- streams --------------------------------------------------------------------------------

int NbxSequentialStream::QueryInterface(NbxStreamInterface id, void** object) {
  if (!object) return kNbxStreamNoInterface;
  if (id != NbxStreamInterface::kSequential) {
    *object = nullptr;
    return kNbxStreamNoInterface;
  }
  *object = this;
  // The pointer handed out carries its own reference.
  AddRef();
  return kNbxStreamOk;
}

int NbxMemoryReader::Read(void* buffer, size_t n, size_t* got) {
  // take is capped by what remains, so position_ cannot pass size_. At the end take is 0 and the
  // status is still kNbxStreamOk, which both zlib loops read as the end of input.
  size_t take = std::min(n, size_ - position_);
  if (take) std::memcpy(buffer, data_ + position_, take);
  position_ += take;
  if (got) *got = take;
  return kNbxStreamOk;
}

int NbxMemoryReader::Write(const void*, size_t, size_t* put) {
  if (put) *put = 0;
  return kNbxStreamDenied;
}

int NbxByteArrayWriter::Read(void*, size_t, size_t* got) {
  if (got) *got = 0;
  return kNbxStreamDenied;
}

int NbxByteArrayWriter::Write(const void* data, size_t n, size_t* put) {
  if (put) *put = 0;
  // Either all n bytes are stored or none. Testing n > limit_ first keeps limit_ - n from
  // wrapping: with a limit of 100 and 90 held, 10 more fit and 11 give kNbxStreamFull.
  if (n > limit_ || array_.size() > limit_ - n) return kNbxStreamFull;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  array_.insert(array_.end(), bytes, bytes + n);
  if (put) *put = n;
  return kNbxStreamOk;
}

// Compresses until the source gives no more bytes, flushing every piece with Z_SYNC_FLUSH so that
// its output is complete. The stream is not closed with Z_FINISH, so no end marker or checksum
// follows; ZlibInflateStream accepts that. An empty source writes nothing and still returns 1.
int ZlibDeflateStream(NbxSequentialStream& sink, NbxSequentialStream& source) {
  z_stream zs{};
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return 0;
  std::vector<uint8_t> in(kDeflateInPiece);
  uint8_t out[kDeflateOutPiece];
  int ok = 1;
  for (;;) {
    size_t got = 0;
    if (source.Read(in.data(), in.size(), &got) != kNbxStreamOk || got == 0) break;
    zs.next_in = in.data();
    zs.avail_in = static_cast<uInt>(got);
    do {
      zs.next_out = out;
      zs.avail_out = sizeof(out);
      int rc = deflate(&zs, Z_SYNC_FLUSH);
      // Z_BUF_ERROR is no failure here: when the output exactly filled out, the loop calls deflate
      // once more and there may be nothing left to give.
      if (rc != Z_OK && rc != Z_BUF_ERROR) {
        ok = 0;
        break;
      }
      size_t produced = sizeof(out) - zs.avail_out;
      size_t put = 0;
      if (produced && (sink.Write(out, produced, &put) != kNbxStreamOk || put != produced)) {
        ok = 0;
        break;
      }
    } while (zs.avail_out == 0);
    if (!ok) break;
  }
  deflateEnd(&zs);
  return ok;
}

// Running out of input before Z_STREAM_END counts as success, since ZlibDeflateStream never writes
// an end. Input that follows a stream end is ignored.
int ZlibInflateStream(NbxSequentialStream& sink, NbxSequentialStream& source) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return 0;
  uint8_t in[kInflateInPiece];
  std::vector<uint8_t> out(kInflateOutPiece);
  int ok = 1;
  bool finished = false;
  while (ok && !finished) {
    size_t got = 0;
    if (source.Read(in, sizeof(in), &got) != kNbxStreamOk || got == 0) break;
    zs.next_in = in;
    zs.avail_in = static_cast<uInt>(got);
    do {
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      int rc = inflate(&zs, Z_SYNC_FLUSH);
      if (rc == Z_STREAM_END) {
        finished = true;  // a peer that finished its stream: keep what came out
      } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
        ok = 0;
        break;
      }
      size_t produced = out.size() - zs.avail_out;
      size_t put = 0;
      if (produced && (sink.Write(out.data(), produced, &put) != kNbxStreamOk || put != produced)) {
        ok = 0;
        break;
      }
      if (rc == Z_BUF_ERROR && produced == 0) break;  // no progress possible with this input
    } while (!finished && zs.avail_out == 0);
  }
  inflateEnd(&zs);
  return ok;
}

// An empty result is reported as 0, so compressing zero bytes gives 0 although the deflate loop
// itself succeeds. ZlibLayer then sends such data plain.
int ZlibCompressToArray(std::vector<uint8_t>& array, const void* data, size_t n) {
  array.clear();
  NbxMemoryReader reader(data, n);
  NbxByteArrayWriter writer(array);
  if (!ZlibDeflateStream(writer, reader)) array.clear();
  return array.empty() ? 0 : 1;
}

// Going past maxOut makes the writer refuse the piece, which fails the inflate and clears the
// array, so no partial output is left. Data that inflates to nothing also gives 0.
int ZlibDecompressToArray(std::vector<uint8_t>& array, const void* data, size_t n, size_t maxOut) {
  array.clear();
  NbxMemoryReader reader(data, n);
  NbxByteArrayWriter writer(array, maxOut);
  if (!ZlibInflateStream(writer, reader)) array.clear();
  return array.empty() ? 0 : 1;
}

int ZlibCompressBuffer(const void* data, size_t n, std::vector<uint8_t>& out) {
  return ZlibCompressToArray(out, data, n);
}

int ZlibDecompressBuffer(const void* data, size_t n, std::vector<uint8_t>& out, size_t maxOut) {
  return ZlibDecompressToArray(out, data, n, maxOut);
}

int NbxZlibCoder::Process(const uint8_t* data, size_t n, std::vector<uint8_t>& out, uint32_t flags,
                          size_t maxOut) {
  out.clear();
  if (!(flags & kNbxCodecZlib) || (!data && n)) return 0;
  // The encode bit is tested first and wins when both direction bits are set.
  if (flags & kNbxCodecEncode) return ZlibCompressBuffer(data, n, out);
  if (flags & kNbxCodecDecode) return ZlibDecompressBuffer(data, n, out, maxOut);
  return 0;
}

// --- AES ------------------------------------------------------------------------------------

NbxRijndael::~NbxRijndael() {
  // A context is still null when its direction was never used, which EVP_CIPHER_CTX_free accepts.
  EVP_CIPHER_CTX_free(encrypt_);
  EVP_CIPHER_CTX_free(decrypt_);
  OPENSSL_cleanse(key_, sizeof(key_));
}

// Rounds the bit count up to whole 32-bit words and accepts 4, 6 or 8, so 128 and also 100 select
// AES-128, and 256 selects AES-256. The key must hold words * 4 bytes, which are copied. rounds_
// is set last: while it is 0 Context returns null, so after a failed call the earlier key is no
// longer used.
int NbxRijndael::MakeKey(const uint8_t* key, int keyBits) {
  rounds_ = 0;
  cipher_ = nullptr;
  // Clearing both flags makes Context load the new key at its next use; context objects already
  // made are kept and reused.
  encryptReady_ = decryptReady_ = false;
  if (!key || keyBits <= 0) return 0;
  int words = (keyBits + 31) / 32;
  if (words != 4 && words != 6 && words != 8) return 0;
  // The ciphers are looked up once per process; a lookup for every key set-up costs more than
  // enciphering a small message.
  static EVP_CIPHER* const kCiphers[3] = {EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr),
                                          EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr),
                                          EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr)};
  // 4, 6 and 8 words map to entries 0, 1 and 2.
  cipher_ = kCiphers[(words - 4) / 2];
  if (!cipher_) return 0;
  std::memcpy(key_, key, static_cast<size_t>(words) * 4);
  rounds_ = words + 6;
  return 1;
}

// Sets up the key schedule of one direction when it is first needed.
evp_cipher_ctx_st* NbxRijndael::Context(bool encrypt) {
  if (rounds_ == 0) return nullptr;
  // A reference, so that a context created here is stored in the member.
  evp_cipher_ctx_st*& ctx = encrypt ? encrypt_ : decrypt_;
  bool& ready = encrypt ? encryptReady_ : decryptReady_;
  if (ready) return ctx;
  if (!ctx) ctx = EVP_CIPHER_CTX_new();
  // ready stays false when the set-up fails, so the next call tries again.
  if (!ctx || EVP_CipherInit_ex(ctx, cipher_, nullptr, key_, nullptr, encrypt ? 1 : 0) != 1)
    return nullptr;
  // The zero padding is ours; the cipher works on whole blocks only.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  ready = true;
  return ctx;
}

int NbxRijndael::Run(bool encrypt, const uint8_t* in, size_t n, uint8_t* out) {
  if (n % 16 != 0) return 0;
  EVP_CIPHER_CTX* ctx = Context(encrypt);
  if (!ctx) return 0;
  constexpr size_t kStep = size_t{1} << 30;  // EVP counts in int
  while (n > 0) {
    size_t step = std::min(n, kStep);
    int produced = 0;
    // With padding off, each update gives back exactly as many bytes as it takes, which this check
    // relies on; with padding on, decryption would hold back the last block.
    if (EVP_CipherUpdate(ctx, out, &produced, in, static_cast<int>(step)) != 1 ||
        static_cast<size_t>(produced) != step)
      return 0;
    in += step;
    out += step;
    n -= step;
  }
  return 1;
}

int NbxRijndael::EncryptBlock(const uint8_t in[16], uint8_t out[16]) {
  return Run(true, in, 16, out);
}

int NbxRijndael::DecryptBlock(const uint8_t in[16], uint8_t out[16]) {
  return Run(false, in, 16, out);
}

int NbxRijndael::EncryptEcb(const uint8_t* in, size_t n, uint8_t* out) {
  return Run(true, in, n, out);
}

int NbxRijndael::DecryptEcb(const uint8_t* in, size_t n, uint8_t* out) {
  return Run(false, in, n, out);
}

// With output null it reports the needed size through outLength, before key and input are checked.
// A partial last block is filled with zeros: 37 bytes give a total of 48, the first 32 processed
// straight from input and the other 5 through a local block.
int NbxAesCoder::Process(const uint8_t* key, int keyBits, const uint8_t* input, size_t length,
                         uint8_t* output, size_t outputCapacity, size_t* outLength,
                         uint32_t flags) {
  if (!(flags & kNbxCodecAes) || !(flags & (kNbxCodecEncode | kNbxCodecDecode))) return 0;
  // RoundUp16 adds 15, so a larger length would wrap to a small total.
  if (length > std::numeric_limits<size_t>::max() - 15) return 0;
  size_t total = RoundUp16(length);
  if (outLength) *outLength = total;
  if (!output) return 1;
  if (!key || (!input && length) || outputCapacity < total) return 0;
  NbxRijndael aes;
  if (!aes.MakeKey(key, keyBits)) return 0;
  bool encrypt = (flags & kNbxCodecEncode) != 0;
  size_t whole = length - length % 16;
  if (whole &&
      !(encrypt ? aes.EncryptEcb(input, whole, output) : aes.DecryptEcb(input, whole, output)))
    return 0;
  if (whole < length) {
    uint8_t last[16] = {};
    std::memcpy(last, input + whole, length - whole);
    if (!(encrypt ? aes.EncryptBlock(last, output + whole)
                  : aes.DecryptBlock(last, output + whole)))
      return 0;
  }
  return 1;
}

// --- packet codec ---------------------------------------------------------------------------

NbxPacketCodec::NbxPacketCodec(const uint8_t* key, int keyBits, uint32_t cryptFlags,
                               uint32_t zipFlags)
    : key_(key), keyBits_(keyBits), cryptFlags_(cryptFlags), zipFlags_(zipFlags) {}

// key_ keeps the pointer, not the bytes, so the key must outlive the later Process and ProcessFile
// calls that use it.
int NbxPacketCodec::SetParams(const uint8_t* key, int keyBits, uint32_t cryptFlags,
                              uint32_t zipFlags) {
  key_ = key;
  keyBits_ = keyBits;
  cryptFlags_ = cryptFlags;
  zipFlags_ = zipFlags;
  return 1;
}

// Direction 1 encodes and 2 decodes. Compression comes before encryption because ciphertext hardly
// shrinks, so decoding strips the crypt layer first. A layer that fails leaves the buffer as it
// found it; when the second one fails, the buffer holds the result of the first.
int NbxPacketCodec::Process(NbxBuffer& buffer, int direction) {
  if (direction == 1)
    return ZlibLayer(buffer, kNbxCodecEncode) && CryptLayer(buffer, kNbxCodecEncode);
  if (direction == 2)
    return CryptLayer(buffer, kNbxCodecDecode) && ZlibLayer(buffer, kNbxCodecDecode);
  return 0;
}

int NbxPacketCodec::ZlibLayer(NbxBuffer& buffer, uint32_t flags) {
  if (flags & kNbxCodecEncode) {
    size_t length = buffer.GetSize();
    std::vector<uint8_t> packed;
    // The packed form is used even when it is longer than the input; both lengths have to fit the
    // header's 32-bit words.
    if (zipFlags_ != 0 && length <= UINT32_MAX &&
        NbxZlibCoder::Process(buffer.GetData(), length, packed, zipFlags_ | kNbxCodecEncode) &&
        packed.size() <= UINT32_MAX) {
      NbxLayerHeader header;
      header.flags = zipFlags_;
      header.originalLength = static_cast<uint32_t>(length);
      header.payloadLength = static_cast<uint32_t>(packed.size());
      PutLayer(buffer, header, packed.data(), packed.size());
    } else {
      // No compression, or it failed: the data goes plain; this layer never fails a send.
      PrependPlainHeader(buffer);
    }
    return 1;
  }
  if (flags & kNbxCodecDecode) {
    if (buffer.GetSize() < kNbxLayerHeaderSize) return 0;
    NbxLayerHeader header = ReadLayerHeader(buffer.GetData());
    size_t rest = buffer.GetSize() - kNbxLayerHeaderSize;
    // Zero flags mark a plain layer: the payload is everything after the header, and zipFlags_
    // plays no part.
    if (header.flags == 0) {
      KeepPayload(buffer, rest);
      return 1;
    }
    if (rest != header.payloadLength) return 0;
    // An inflate gives at most the length the sender stated, and never more than the cap.
    size_t limit = std::min<size_t>(header.originalLength, maxMessage_);
    std::vector<uint8_t> plain;
    if (!NbxZlibCoder::Process(buffer.GetData(kNbxLayerHeaderSize), rest, plain,
                               header.flags | kNbxCodecDecode, limit))
      return 0;
    buffer.Clear();
    buffer.Append(plain.data(), plain.size());
    return 1;
  }
  return 0;
}

int NbxPacketCodec::CryptLayer(NbxBuffer& buffer, uint32_t flags) {
  if (flags & kNbxCodecEncode) {
    if (cryptFlags_ == 0) {
      PrependPlainHeader(buffer);
      return 1;
    }
    size_t length = buffer.GetSize();
    // The margin keeps total, at most 16 more than length, within the header's 32-bit field.
    if (!key_ || length > UINT32_MAX - 32) return 0;
    // Whole blocks, the last one zero-padded; a length that is a multiple of 16 still gets one
    // further block, so the payload is always length - length % 16 + 16 bytes.
    size_t total = length - length % 16 + 16;
    std::vector<uint8_t> plain(total, 0);
    if (length) std::memcpy(plain.data(), buffer.GetData(), length);
    std::vector<uint8_t> sealed(total);
    size_t produced = 0;
    if (!NbxAesCoder::Process(key_, keyBits_, plain.data(), total, sealed.data(), sealed.size(),
                              &produced, cryptFlags_ | kNbxCodecEncode) ||
        produced != total)
      return 0;
    NbxLayerHeader header;
    header.flags = cryptFlags_;
    // The true length travels in the header, since zero padding cannot be told from zero bytes in
    // the data.
    header.originalLength = static_cast<uint32_t>(length);
    header.payloadLength = static_cast<uint32_t>(total);
    PutLayer(buffer, header, sealed.data(), sealed.size());
    return 1;
  }
  if (flags & kNbxCodecDecode) {
    if (buffer.GetSize() < kNbxLayerHeaderSize) return 0;
    NbxLayerHeader header = ReadLayerHeader(buffer.GetData());
    size_t rest = buffer.GetSize() - kNbxLayerHeaderSize;
    if (header.flags == 0) {
      KeepPayload(buffer, rest);
      return 1;
    }
    // originalLength may not exceed the payload, because that many bytes are taken from plain
    // below. With 20 original bytes the payload is 32 and the last 12 are dropped.
    if (rest != header.payloadLength || header.originalLength > header.payloadLength ||
        rest % 16 != 0 || !key_)
      return 0;
    std::vector<uint8_t> plain(rest);
    size_t produced = 0;
    if (!NbxAesCoder::Process(key_, keyBits_, buffer.GetData(kNbxLayerHeaderSize), rest,
                              plain.data(), plain.size(), &produced,
                              header.flags | kNbxCodecDecode))
      return 0;
    buffer.Clear();
    if (header.originalLength) buffer.Append(plain.data(), header.originalLength);
    return 1;
  }
  return 0;
}

// Runs the crypt layer alone, block by block, with input and output held wholly in memory. The
// output is written after the last block has succeeded, so a bad block leaves the output file
// untouched. When encoding, blockSize sets the plain bytes per layer; when decoding it must still
// be positive, but the lengths come from the headers.
int NbxPacketCodec::ProcessFile(const char* inputPath, const char* outputPath, int blockSize,
                                uint32_t flags) {
  if (!inputPath || !outputPath || blockSize <= 0) return 0;
  std::vector<uint8_t> input;
  if (plat::ReadFileBytes(inputPath, input) != plat::FileStatus::kOk) return 0;
  std::vector<uint8_t> output;
  NbxBuffer block;
  size_t position = 0;
  while (position < input.size()) {
    size_t take;
    if (flags & kNbxCodecEncode) {
      take = std::min(input.size() - position, static_cast<size_t>(blockSize));
    } else if (flags & kNbxCodecDecode) {
      // Each block was written as one layer: its header says how long it is.
      if (input.size() - position < kNbxLayerHeaderSize) return 0;
      NbxLayerHeader header = ReadLayerHeader(input.data() + position);
      // Compared with what remains after the header, so the block taken below stays inside the
      // input.
      if (header.payloadLength > input.size() - position - kNbxLayerHeaderSize) return 0;
      take = kNbxLayerHeaderSize + header.payloadLength;
    } else {
      return 0;
    }
    block.Clear();
    block.Append(input.data() + position, take);
    if (!CryptLayer(block, flags)) return 0;
    output.insert(output.end(), block.GetData(), block.GetData() + block.GetSize());
    position += take;
  }
  return plat::WriteFileBytes(outputPath, output.data(), output.size()) ? 1 : 0;
}

// --- chunks and messages --------------------------------------------------------------------

int ComposeChunks(const uint8_t* src, size_t n, NbxBuffer& dst, int maxChunk) {
  // dst is emptied even when the arguments are refused, so src must not point into it. 2500 bytes
  // with maxChunk 1000 become pieces of 1000, 1000 and 500, each after a 4-byte length word, 2512
  // bytes in all. An empty src gives 0 pieces, the same value as a refusal.
  dst.Clear();
  if (!ValidMaxChunk(maxChunk) || (!src && n)) return 0;
  size_t max = static_cast<size_t>(maxChunk);
  // The quotient is rounded up to count a short last piece; reserving the whole size at once
  // avoids regrowing.
  dst.Reserve(n + 4 * ((n + max - 1) / max));
  int pieces = 0;
  size_t position = 0;
  while (position < n) {
    size_t piece = std::min(max, n - position);
    uint8_t word[4];
    NbxStore32(word, static_cast<uint32_t>(piece));
    dst.Append(word, 4);
    dst.Append(src + position, piece);
    position += piece;
    ++pieces;
  }
  return pieces;
}

// Joins the pieces that ComposeChunks cut. A piece with a wrong length empties dst and gives 0, so
// the pieces already joined are dropped as well.
int DecomposeChunks(const uint8_t* src, size_t n, NbxBuffer& dst, int maxChunk) {
  dst.Clear();
  if (!ValidMaxChunk(maxChunk) || (!src && n)) return 0;
  dst.Reserve(n);
  int pieces = 0;
  size_t position = 0;
  // Five bytes are a length word and at least one byte after it; one to four bytes left at the end
  // are not read.
  while (n - position >= 5) {
    int32_t length = static_cast<int32_t>(NbxLoad32(src + position));
    // length is signed, so a word from 0x80000000 up turns negative, passes this test and is
    // caught by length < 0 below.
    if (length > maxChunk) {
      NbxLogPrintf("packet length error! len = %ld", static_cast<long>(length));
      dst.Clear();
      return 0;
    }
    position += 4;
    // position now stands past the length word, so n - position is the data that remains. A length
    // of 0 passes and counts as a piece.
    if (length < 0 || static_cast<size_t>(length) > n - position) {
      NbxLogPrintf("packet decompose error! len = %ld", static_cast<long>(length));
      dst.Clear();
      return 0;
    }
    if (length) dst.Append(src + position, static_cast<size_t>(length));
    position += static_cast<size_t>(length);
    ++pieces;
  }
  return pieces;
}

// Builds the chunk list alone; DecodeMessage expects a route block in front of it, which the
// caller has to supply. On failure chunkList is left empty.
int EncodeMessage(const NbxMessage& message, const uint8_t* key, int keyBits, uint32_t cryptFlags,
                  uint32_t zipFlags, int maxChunk, NbxBuffer& chunkList) {
  chunkList.Clear();
  if (!ValidMaxChunk(maxChunk)) return 0;
  NbxBuffer body;
  WriteMessageBody(message, body);
  NbxPacketCodec codec(key, keyBits, cryptFlags, zipFlags);
  if (!codec.Process(body, 1)) return 0;
  return ComposeChunks(body.GetData(), body.GetSize(), chunkList, maxChunk) > 0 ? 1 : 0;
}

// The results are reset at the start and filled only after every step has succeeded, so on failure
// they stay empty. The layer headers in the data, not cryptFlags and zipFlags, decide how each
// layer is undone; the key is used when the crypt header's flags are not zero.
int DecodeMessage(const uint8_t* buffer, size_t length, std::unique_ptr<NbxRouteBlock>* route,
                  std::unique_ptr<NbxMessage>* message, const uint8_t* key, int keyBits,
                  uint32_t cryptFlags, uint32_t zipFlags, int maxChunk, size_t maxMessage) {
  if (route) route->reset();
  if (message) message->reset();
  if (!buffer || !route || !message || length < kNbxRouteBlockSize) return 0;
  auto block = std::make_unique<NbxRouteBlock>(ReadRouteBlock(buffer));
  NbxBuffer joined;
  // A result of 0 covers both a bad length word and data too short to hold one piece.
  if (DecomposeChunks(buffer + kNbxRouteBlockSize, length - kNbxRouteBlockSize, joined, maxChunk) <=
      0)
    return 0;
  NbxPacketCodec codec(key, keyBits, cryptFlags, zipFlags);
  // Must come before Process, as ZlibLayer takes its inflate limit from it.
  codec.SetMaxMessage(maxMessage);
  if (!codec.Process(joined, 2)) return 0;
  auto decoded = std::make_unique<NbxMessage>();
  if (!ReadMessageBody(joined.GetData(), joined.GetSize(), decoded.get())) return 0;
  *route = std::move(block);
  *message = std::move(decoded);
  return 1;
}
