/*
 * Gives the test peer its own encoder and decoder for the wire format. A message becomes a body of
 * header words, length and data, then an inner layer that may be compressed and an outer layer
 * that may be enciphered. CutPieces splits the result and BuildFrame wraps each piece in a frame.
 * On the way back FrameParser takes frames out of a byte stream; the caller joins their fragments
 * and hands them to DecodeWire.
 */
#include "tests/net/peer/peer_codec.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace nbxpeer {

// Writes low byte first whatever the host's order: 0x400 becomes 00 04 00 00.
void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t Crc32(const uint8_t* data, size_t n) {
  return static_cast<uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), data, static_cast<uInt>(n)));
}

// Padding is off, so n must be a multiple of 16 and the output has the same length. EncodeWire
// pads beforehand and DecodeWire checks the length first.
Bytes AesEcb(const uint8_t key[16], const uint8_t* data, size_t n, bool encrypt) {
  // The cipher is looked up once and each thread keeps its context: a peer that answers every
  // request should not spend more on its set-up than on the bytes.
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  struct Context {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Runs when the thread ends, so each thread frees its own context.
    ~Context() { EVP_CIPHER_CTX_free(ctx); }
  };
  thread_local Context context;
  EVP_CIPHER_CTX* ctx = context.ctx;
  Bytes out(n + 16);
  int len = 0, tail = 0;
  // The context is reused, so key and direction must be set again on each call, and padding is
  // switched off after that.
  EVP_CipherInit_ex(ctx, cipher, nullptr, key, nullptr, encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_CipherUpdate(ctx, out.data(), &len, data, static_cast<int>(n));
  EVP_CipherFinal_ex(ctx, out.data() + len, &tail);
  out.resize(static_cast<size_t>(len + tail));
  return out;
}

// A sync flush ends on a byte boundary but writes no end-of-stream mark, so the reader must not
// wait for one. The 64 bytes above the bound leave room for the flush marker, and one deflate call
// is enough.
Bytes DeflateSync(const uint8_t* data, size_t n) {
  z_stream zs{};
  deflateInit(&zs, Z_DEFAULT_COMPRESSION);
  Bytes out(deflateBound(&zs, static_cast<uLong>(n)) + 64);
  zs.next_in = const_cast<uint8_t*>(data);
  zs.avail_in = static_cast<uInt>(n);
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_SYNC_FLUSH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

bool Inflate(const uint8_t* data, size_t n, Bytes& out) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  out.clear();
  zs.next_in = const_cast<uint8_t*>(data);
  zs.avail_in = static_cast<uInt>(n);
  uint8_t piece[16384];
  int r = Z_OK;
  while (r == Z_OK) {
    zs.next_out = piece;
    zs.avail_out = sizeof piece;
    r = inflate(&zs, Z_SYNC_FLUSH);
    out.insert(out.end(), piece, piece + (sizeof piece - zs.avail_out));
    // Input used up and room left in the piece means nothing is pending. If the piece is exactly
    // full, another round is needed; it may find nothing more and return Z_BUF_ERROR, which
    // therefore counts as success below.
    if (r == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;
  }
  inflateEnd(&zs);
  return r == Z_OK || r == Z_STREAM_END || r == Z_BUF_ERROR;
}

namespace {

// Puts a 20-byte header before the payload: flags, the length before compression or padding, two
// zero words and the payload length.
Bytes Layer(uint32_t flags, size_t original, const uint8_t* payload, size_t n) {
  Bytes out;
  Put32(out, flags);
  Put32(out, static_cast<uint32_t>(original));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(n));
  out.insert(out.end(), payload, payload + n);
  return out;
}

}  // namespace

// Compression comes before enciphering, as enciphered bytes no longer compress. With 10 data bytes
// and no zlib, the body is 28 + 10 = 38, the inner layer 58, the padded form 64 and the wire 84.
Bytes EncodeWire(const PeerMessage& message, const uint8_t key[16], bool aes, bool zlib) {
  Bytes body;
  for (uint32_t w : message.header) Put32(body, w);
  Put32(body, static_cast<uint32_t>(message.data.size()));
  body.insert(body.end(), message.data.begin(), message.data.end());

  Bytes inner;
  if (zlib) {
    Bytes packed = DeflateSync(body.data(), body.size());
    inner = Layer(0x400, body.size(), packed.data(), packed.size());
  } else {
    inner = Layer(0, body.size(), body.data(), body.size());
  }
  if (!aes) return Layer(0, inner.size(), inner.data(), inner.size());
  // Whole blocks; a full last block still gets one more block of zeros.
  Bytes padded(inner);
  // 58 bytes grow to 48 + 16 = 64, and 64 bytes to 80.
  padded.resize(inner.size() - inner.size() % 16 + 16, 0);
  Bytes sealed = AesEcb(key, padded.data(), padded.size(), true);
  // The unpadded length goes into the header so that the receiver can cut the zeros off again.
  return Layer(0x100, inner.size(), sealed.data(), sealed.size());
}

// Undoes the layers from the outside in. The header words are stored before the data length is
// checked, so out is valid only when the result is true.
bool DecodeWire(const uint8_t* data, size_t n, const uint8_t key[16], PeerMessage& out) {
  if (n < 20) return false;
  uint32_t flags = Get32(data), original = Get32(data + 4), payload = Get32(data + 16);
  if (payload != n - 20) return false;
  Bytes inner;
  if (flags == 0) {
    inner.assign(data + 20, data + n);
  } else if (flags == 0x100) {
    // An original length above the payload would make the resize below add bytes instead of
    // trimming padding.
    if (payload % 16 || original > payload) return false;
    inner = AesEcb(key, data + 20, payload, false);
    inner.resize(original);
  } else {
    return false;
  }
  if (inner.size() < 20) return false;
  uint32_t zflags = Get32(inner.data()), zpayload = Get32(inner.data() + 16);
  Bytes body;
  if (zflags == 0) {
    body.assign(inner.begin() + 20, inner.end());
  } else if (zflags == 0x400) {
    if (zpayload != inner.size() - 20) return false;
    if (!Inflate(inner.data() + 20, zpayload, body)) return false;
  } else {
    return false;
  }
  if (body.size() < 28) return false;
  for (int i = 0; i < 6; ++i) out.header[i] = Get32(body.data() + 4 * i);
  uint32_t length = Get32(body.data() + 24);
  // Bytes beyond the stated length are ignored; a length beyond the body is refused.
  if (length > body.size() - 28) return false;
  out.data.assign(body.begin() + 28, body.begin() + 28 + length);
  return true;
}

// maxChunk is the loop's step and must be above zero. 40 bytes with a limit of 16 give 16, 16 and
// 8; an empty wire gives no pieces.
std::vector<Bytes> CutPieces(const Bytes& wire, size_t maxChunk) {
  std::vector<Bytes> pieces;
  for (size_t at = 0; at < wire.size(); at += maxChunk) {
    size_t n = std::min(maxChunk, wire.size() - at);
    pieces.emplace_back(wire.begin() + at, wire.begin() + at + n);
  }
  return pieces;
}

Bytes BuildFrame(FrameFields f, const Bytes& fragment, bool crc) {
  Bytes out;
  // Counts the bytes after this word: 13 header words and the fragment length make 56, so the
  // whole frame is the fragment plus 60.
  Put32(out, static_cast<uint32_t>(fragment.size() + 56));
  const uint32_t words[13] = {f.kind, f.serial,      0, 0, 0, 0, f.messageId, f.index, f.last,
                              0,      f.replyWanted, 0, 0};
  for (uint32_t w : words) Put32(out, w);
  Put32(out, static_cast<uint32_t>(fragment.size()));
  out.insert(out.end(), fragment.begin(), fragment.end());
  if (crc) {
    // The checksum covers the frame while its flag and checksum words are still zero. Both are
    // filled in afterwards, at offsets 12 and 16.
    uint32_t c = Crc32(out.data(), out.size());
    Bytes flag, value;
    Put32(flag, 1);
    Put32(value, c);
    std::copy(flag.begin(), flag.end(), out.begin() + 12);
    std::copy(value.begin(), value.end(), out.begin() + 16);
  }
  return out;
}

void FrameParser::Feed(const uint8_t* data, size_t n) {
  buffer_.insert(buffer_.end(), data, data + n);
}

// Takes at most one frame, so callers repeat it after each Feed until it returns false. A false
// result consumes nothing, and a half-received frame waits for more bytes.
bool FrameParser::Next(ParsedFrame& out) {
  if (buffer_.size() < 4) return false;
  uint32_t n = Get32(buffer_.data());
  if (n < 56 || buffer_.size() < size_t{n} + 4) return false;
  // Skips the length word, so offsets from here are 4 lower than in BuildFrame.
  const uint8_t* h = buffer_.data() + 4;
  out.fields.kind = Get32(h);
  out.fields.serial = Get32(h + 4);
  out.fields.crcFlag = Get32(h + 8);
  out.fields.crc = Get32(h + 12);
  out.fields.messageId = Get32(h + 24);
  out.fields.index = Get32(h + 28);
  out.fields.last = Get32(h + 32);
  out.fields.replyWanted = Get32(h + 40);
  uint32_t length = Get32(h + 52);
  // A wrong length or checksum is only reported, and the frame is still delivered and removed.
  out.lengthGood = length == n - 56;
  out.fragment.assign(h + 56, h + n);
  out.crcGood = true;
  if (out.fields.crcFlag) {
    Bytes copy(buffer_.begin(), buffer_.begin() + n + 4);
    // Clears the flag and checksum words in a copy, to match the bytes the sender summed.
    std::fill(copy.begin() + 12, copy.begin() + 20, 0);
    out.crcGood = Crc32(copy.data(), copy.size()) == out.fields.crc;
  }
  // Removes just this frame, as the next one may already follow it in the buffer.
  buffer_.erase(buffer_.begin(), buffer_.begin() + n + 4);
  return true;
}

}  // namespace nbxpeer
