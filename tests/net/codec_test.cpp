/*
 * Follows a network message from its body to the wire and back, and checks the zlib, AES and
 * stream pieces it passes through. Encoding wraps the body in an inner layer, plain or zlib, then
 * in an outer layer, plain or AES, and cuts the result into pieces with a length word each.
 * Decoding skips a route block, joins the pieces and peels the layers off. Expected bytes come
 * from word lists built by hand and from libcrypto and zlib used directly, so an error made alike
 * in encoder and decoder still shows. Faulty input is built by altering a message known to decode.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/nbx_codec.h"
#include "net/nbx_log.h"
#include "net/nbx_message.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "tests/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes 00 to 0f are the AES-128 example key of FIPS-197, which lets the block test compare
// with the standard's own cipher text.
const uint8_t kKey[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                          0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};

// An empty buffer may have a null data pointer; with size 0 that still gives an empty vector.
Bytes ToBytes(const NbxBuffer& b) {
  return Bytes(b.GetData(), b.GetData() + b.GetSize());
}

// There is no range check: four bytes must remain from the offset on.
uint32_t Word(const Bytes& b, size_t offset) {
  return NbxLoad32(b.data() + offset);
}

// Stores each value as four bytes, one after another, so the five words of a layer header become
// 20 bytes.
Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes out(words.size() * 4);
  size_t i = 0;
  for (uint32_t w : words) NbxStore32(out.data() + 4 * i++, w);
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Reference AES-128-ECB straight from libcrypto, no padding.
Bytes ReferenceAes(const Bytes& in, bool encrypt) {
  // The input length must be a multiple of 16.
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr, encrypt ? 1 : 0);
  // With padding on, libcrypto would add a block when enciphering and strip one when deciphering;
  // the layers do their own zero padding.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  Bytes out(in.size());
  int n = 0;
  // Without padding, whole blocks come out of this one call, so no final call is needed.
  EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

// Word 1 of the header is the message id. The other words keep their initial value, which the wire
// tests expect to be zero.
NbxMessage MakeMessage(uint32_t id, const Bytes& data) {
  NbxMessage m;
  m.header[1] = id;
  SetMessageData(&m, data.data(), data.size());
  return m;
}

// The i / 251 part keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte 256
// is 1792 + 1, which is 1 in eight bits. Swapped or lost pieces thus show up in comparisons.
Bytes Pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return b;
}

// The wire message of an encoding (the joined chunk list).
Bytes EncodeWire(const NbxMessage& m, uint32_t crypt, uint32_t zip) {
  NbxBuffer body;
  WriteMessageBody(m, body);
  NbxPacketCodec codec(kKey, 128, crypt, zip);
  // Direction 1 encodes in place: the body goes in and the wire message comes out of the same
  // buffer.
  EXPECT_EQ(codec.Process(body, 1), 1);
  return ToBytes(body);
}

// A reassembled message: route block, then the wire message cut into pieces.
Bytes Reassembled(const Bytes& wire, int maxChunk = kNbxMaxChunk) {
  NbxBuffer chunks;
  ComposeChunks(wire.data(), wire.size(), chunks, maxChunk);
  Bytes route(kNbxRouteBlockSize, 0);
  // Puts a value other than zero into the route block, so it is not blank when decoded.
  NbxStore32(route.data() + 4, 9);
  return Concat({route, ToBytes(chunks)});
}

// Decodes and also checks the contract for results: route and message are both set on success and
// both null on failure.
int Decode(const Bytes& reassembled, std::unique_ptr<NbxMessage>* out, int maxChunk = kNbxMaxChunk,
           const uint8_t* key = kKey) {
  std::unique_ptr<NbxRouteBlock> route;
  std::unique_ptr<NbxMessage> message;
  // The layer settings passed here are fixed, yet plain and zlib messages decode through this
  // helper too: the decoder goes by the flag word in each layer.
  int rc = DecodeMessage(reassembled.data(), reassembled.size(), &route, &message, key, 128,
                         kNbxCodecAes, 0, maxChunk);
  EXPECT_EQ(rc == 1, route != nullptr);
  EXPECT_EQ(rc == 1, message != nullptr);
  if (out) *out = std::move(message);
  return rc;
}

TEST(NbxMessageTest, CopyAndFree) {
  NbxMessage a = MakeMessage(201001, {1, 2, 3});
  a.header[5] = 7;
  NbxMessage b;
  CopyMessage(&b, a);
  EXPECT_EQ(b.Id(), 201001u);
  EXPECT_EQ(b.header[5], 7u);
  ASSERT_EQ(b.length, 3u);
  // The copy owns a block of its own, so freeing one message leaves the other's data alone.
  EXPECT_NE(b.data.get(), a.data.get());
  EXPECT_EQ(b.data[2], 3);
  FreeMessageData(&b);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.length, 0u);
  // Null is accepted and does nothing.
  FreeMessageData(nullptr);
  NbxMessage empty;
  // Copying a message without data leaves the pointer null and allocates no empty block.
  CopyMessage(&b, empty);
  EXPECT_EQ(b.data, nullptr);
}

TEST(NbxCodecTest, EmptyMessageWithBothLayersOffIs68Bytes) {
  Bytes wire = EncodeWire(MakeMessage(200110, {}), 0, 0);
  // Two layer headers of 20 bytes each and a body of 28, which is six header words and the data
  // length.
  ASSERT_EQ(wire.size(), 68u);
  // A layer header is flag word, original length, two zero words and payload length. The outer
  // layer counts 48 bytes because it holds the inner header (20) and the body (28).
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 40),
            Concat({Words({0, 48, 0, 0, 48}), Words({0, 28, 0, 0, 28})}));
  EXPECT_EQ(Word(wire, 40), 0u);
  // The body starts at 40, so the id, header word 1, lies at 44 and the data length, after six
  // words, at 64.
  EXPECT_EQ(Word(wire, 44), 200110u);
  EXPECT_EQ(Word(wire, 64), 0u);  // data length
}

TEST(NbxCodecTest, EmptyMessageWithAesIs84BytesAndKeepsExactly48) {
  NbxMessage m = MakeMessage(201020, {});
  Bytes wire = EncodeWire(m, kNbxCodecAes, 0);
  // The 48 inner bytes already fill three blocks, yet a whole zero block is added: 48 - 0 + 16 =
  // 64, plus the 20-byte header.
  ASSERT_EQ(wire.size(), 84u);
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 20), Words({0x100, 48, 0, 0, 64}));
  // The payload is the 48-byte inner layer and one zero block, enciphered block by block.
  Bytes inner = Concat({Words({0, 28, 0, 0, 28}), Words({0, 201020, 0, 0, 0, 0, 0}), Bytes(16, 0)});
  EXPECT_EQ(Bytes(wire.begin() + 20, wire.end()), ReferenceAes(inner, true));

  NbxBuffer back;
  back.Append(wire.data(), wire.size());
  NbxPacketCodec codec(kKey, 128, kNbxCodecAes, 0);
  ASSERT_EQ(codec.CryptLayer(back, kNbxCodecDecode), 1);
  // Decoding cuts back to the original length in the header, so the added block does not stay
  // behind as extra data.
  EXPECT_EQ(back.GetSize(), 48u);
}

TEST(NbxCodecTest, LastPartialBlockIsZeroPadded) {
  Bytes wire = EncodeWire(MakeMessage(5, {0xAA, 0xBB, 0xCC, 0xDD}), kNbxCodecAes, 0);
  ASSERT_EQ(wire.size(), 20u + 64u);
  // The inner layer is 20 + 28 + 4 = 52 bytes. That is 4 over a block boundary, so it pads to 52 -
  // 4 + 16 = 64.
  EXPECT_EQ(Word(wire, 4), 52u);
  EXPECT_EQ(Word(wire, 16), 64u);
  Bytes plain = ReferenceAes(Bytes(wire.begin() + 20, wire.end()), false);
  // Inner layer bytes 48..51 are the data; the rest of the last block is zero.
  Bytes last(plain.begin() + 48, plain.end());
  EXPECT_EQ(last, Concat({Bytes{0xAA, 0xBB, 0xCC, 0xDD}, Bytes(12, 0)}));
}

TEST(NbxCodecTest, RoundTripsAcrossSizesLayersAndChunkLimits) {
  struct Layers {
    uint32_t crypt, zip;
  } layers[] = {{0, 0}, {kNbxCodecAes, 0}, {0, kNbxCodecZlib}, {kNbxCodecAes, kNbxCodecZlib}};
  // The sizes lie around the 16-byte block, and 3972 with the 28-byte body header makes exactly
  // 4000. The largest needs several zlib input pieces.
  for (size_t size : {0, 1, 15, 16, 17, 100, 3972, 4000, 10000, 70000}) {
    for (const Layers& l : layers) {
      // A limit of 1 turns each wire byte into a piece of its own with a four-byte length before
      // it.
      for (int maxChunk : {1, 100, 4000}) {
        NbxMessage m = MakeMessage(221170, Pattern(size));
        m.header[0] = 3;
        m.header[5] = 0xFFFFFFFF;
        NbxBuffer chunks;
        ASSERT_EQ(EncodeMessage(m, kKey, 128, l.crypt, l.zip, maxChunk, chunks), 1);
        Bytes route(kNbxRouteBlockSize, 0);
        Bytes reassembled = Concat({route, ToBytes(chunks)});
        std::unique_ptr<NbxMessage> out;
        // The decoder gets the same limit as the encoder, because it refuses pieces longer than
        // its own.
        ASSERT_EQ(Decode(reassembled, &out, maxChunk), 1)
            << size << " " << l.crypt << " " << l.zip << " " << maxChunk;
        EXPECT_EQ(out->header[0], 3u);
        EXPECT_EQ(out->Id(), 221170u);
        EXPECT_EQ(out->header[5], 0xFFFFFFFFu);
        ASSERT_EQ(out->length, size);
        // An empty message comes back with a null pointer, not with a block of length zero.
        EXPECT_EQ(size == 0, out->data == nullptr);
        if (size) {
          EXPECT_EQ(std::memcmp(out->data.get(), m.data.get(), size), 0);
        }
      }
    }
  }
}

TEST(NbxCodecTest, CompressedLayerIsSmallerForRepetitiveData) {
  NbxMessage m = MakeMessage(1, Bytes(5000, 'a'));
  Bytes wire = EncodeWire(m, 0, kNbxCodecZlib);
  // Outer plain layer, then the zlib layer with its configured flag word.
  EXPECT_EQ(Word(wire, 20), 0x400u);
  // The original length counts the 28 bytes of the body header along with the 5000 of data.
  EXPECT_EQ(Word(wire, 24), 5028u);
  EXPECT_LT(wire.size(), 200u);
  // The payload word must cover exactly what follows the two 20-byte headers.
  EXPECT_EQ(Word(wire, 36), wire.size() - 40);
}

TEST(NbxCodecTest, MissingKeyOrChunkLimitAbove4000FailsTheMessage) {
  NbxMessage m = MakeMessage(1, {1, 2, 3});
  NbxBuffer chunks;
  // AES is asked for without a key, so encoding fails instead of sending the message in clear.
  EXPECT_EQ(EncodeMessage(m, nullptr, 128, kNbxCodecAes, 0, 4000, chunks), 0);
  EXPECT_EQ(EncodeMessage(m, kKey, 100 * 8, kNbxCodecAes, 0, 4000, chunks), 0);  // no such key size
  EXPECT_EQ(EncodeMessage(m, kKey, 128, 0, 0, 4001, chunks), 0);
  EXPECT_EQ(EncodeMessage(m, kKey, 128, 0, 0, 0, chunks), 0);
  // The failed calls above left nothing in the output, so a caller cannot send half a message.
  EXPECT_EQ(chunks.GetSize(), 0u);
  EXPECT_EQ(EncodeMessage(m, nullptr, 128, 0, 0, 4000, chunks), 1);  // no AES: no key needed
}

TEST(NbxChunkTest, ComposeCutsIntoFullPiecesAndARest) {
  struct Case {
    size_t size;
    int maxChunk;
    std::vector<uint32_t> pieces;
  } cases[] = {
      {4000, 4000, {4000}},
      {4001, 4000, {4000, 1}},
      {8000, 4000, {4000, 4000}},
      {1, 4000, {1}},
      {0, 4000, {}},
      {10, 3, {3, 3, 3, 1}},
      {10, 4001, {}},
      {10, 0, {}},
  };
  for (const Case& c : cases) {
    Bytes src = Pattern(c.size);
    NbxBuffer dst;
    // The count is also the success sign: a limit of 0 or above 4000 gives 0, the same as empty
    // input.
    int count = ComposeChunks(src.data(), src.size(), dst, c.maxChunk);
    ASSERT_EQ(count, static_cast<int>(c.pieces.size())) << c.size << " / " << c.maxChunk;
    Bytes list = ToBytes(dst);
    size_t at = 0;
    for (uint32_t piece : c.pieces) {
      ASSERT_EQ(Word(list, at), piece);
      // Steps over the length word and the piece. Ten bytes with limit 3 give pieces of 3, 3, 3
      // and 1, so the walk ends at 4 * 4 + 10 = 26.
      at += 4 + piece;
    }
    EXPECT_EQ(at, list.size());
    if (count) {
      NbxBuffer joined;
      EXPECT_EQ(DecomposeChunks(list.data(), list.size(), joined, c.maxChunk), count);
      EXPECT_EQ(ToBytes(joined), src);
    }
  }
}

TEST(NbxChunkTest, DecomposeIgnoresUpToFourStrayBytes) {
  Bytes wire = EncodeWire(MakeMessage(77, {9, 8, 7}), kNbxCodecAes, 0);
  // Four spare bytes are just a length word with nothing behind it, so they are not taken for
  // another piece.
  for (size_t stray = 1; stray <= 4; ++stray) {
    Bytes reassembled = Reassembled(wire);
    reassembled.insert(reassembled.end(), stray, 0xEE);
    std::unique_ptr<NbxMessage> out;
    ASSERT_EQ(Decode(reassembled, &out), 1) << stray;
    EXPECT_EQ(out->Id(), 77u);
    EXPECT_EQ(out->length, 3u);
  }
}

TEST(NbxChunkTest, DecomposeFaultsAreRefusedAndLogged) {
  // The log goes to a program folder of this test's own.
  const qdzvtest::TempDir scratch("nbx_chunk_log");
  const std::filesystem::path dir = scratch.path();
  // This setting reaches beyond the test, so it is undone at the end. The checks in between are
  // EXPECT, which do not return early and skip that.
  plat::OverrideExeDirectory(dir.string() + "/");
  plat::ManualClock clock;
  plat::ScopedClock scoped(clock);
  // The frozen time fixes both the date in the log's file name and the stamp on its lines.
  clock.SetLocal(2026, 4, 5, 6, 7, 8);
  NbxLogInit("Chunks", 0);

  // A null logged field means the fault is refused silently; this applies to the limit above 4000,
  // which is rejected without a log line. Lengths are read as signed, so 0xFFFFFFFF is logged as
  // -1.
  struct Case {
    const char* what;
    Bytes list;
    int maxChunk;
    const char* logged;
  } cases[] = {
      {"piece above the limit", Concat({Words({5}), Bytes(5, 1)}), 4,
       "packet length error! len = 5"},
      {"negative piece", Concat({Words({0xFFFFFFFF}), Bytes(8, 1)}), 4000,
       "packet decompose error! len = -1"},
      {"piece longer than what follows", Concat({Words({3}), Bytes(2, 1)}), 4000,
       "packet decompose error! len = 3"},
      {"second piece cut short", Concat({Words({1}), Bytes(1, 1), Words({9}), Bytes(4, 1)}), 4000,
       "packet decompose error! len = 9"},
      {"limit above 4000", Concat({Words({1}), Bytes(1, 1)}), 4001, nullptr},
  };
  std::string expected;
  for (const Case& c : cases) {
    NbxBuffer dst;
    EXPECT_EQ(DecomposeChunks(c.list.data(), c.list.size(), dst, c.maxChunk), 0) << c.what;
    // Holds for the cut second piece as well: the good first piece must not be left in the output.
    EXPECT_EQ(dst.GetSize(), 0u) << c.what;
    if (c.logged) expected += std::string("2026/04/05  06:07:08  ") + c.logged + "\r\n";
  }
  // Opened as binary so that the \r\n line ends are compared as they were written.
  std::ifstream in(dir / "Chunks20260405.log", std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compares the whole file, so an extra line, such as one from the silent case, would fail too.
  EXPECT_EQ(log, expected);

  NbxLogClose();
  plat::OverrideExeDirectory("");
}

// Builds a reassembled message from an outer layer header and payload.
Bytes WithOuter(std::initializer_list<uint32_t> header, const Bytes& payload) {
  return Reassembled(Concat({Words(header), payload}));
}

// Builds an AES layer around an inner wire, enciphered with the test key.
Bytes AesAround(const Bytes& inner, uint32_t original, uint32_t payloadWord) {
  // The length words come from the caller and may contradict the real content; the malformed cases
  // depend on that.
  Bytes padded = inner;
  // Adds 1 to 16 zero bytes, as the encoder does: 51 becomes 51 - 3 + 16 = 64.
  padded.resize(inner.size() - inner.size() % 16 + 16, 0);
  return WithOuter({0x100, original, 0, 0, payloadWord}, ReferenceAes(padded, true));
}

TEST(NbxCodecTest, MalformedMessagesFailToDecode) {
  // 24 bytes of header words, 4 of data length and 3 of data make 31; with a layer header in front
  // that is the 51 used below.
  Bytes body = Concat({Words({0, 7, 0, 0, 0, 0}), Words({3}), Bytes{1, 2, 3}});
  Bytes plainInner = Concat({Words({0, 31, 0, 0, 31}), body});
  Bytes good = AesAround(plainInner, 51, 64);
  // The unaltered message must decode first, so that the cases below fail because of their one
  // change.
  ASSERT_EQ(Decode(good, nullptr), 1);

  Bytes packed(compressBound(body.size()));
  uLongf packedSize = packed.size();
  compress(packed.data(), &packedSize, body.data(), body.size());
  // compress has put the real size into packedSize; the spare room from compressBound must go,
  // since the payload length has to match exactly.
  packed.resize(packedSize);
  Bytes zipInner = Concat({Words({0x400, 31, 0, 0, static_cast<uint32_t>(packed.size())}), packed});

  // Makes a message whose stated data length can differ from the bytes that follow, for instance 4
  // stated and 3 present.
  auto bodyWith = [](uint32_t lengthWord, size_t dataBytes) {
    Bytes b = Concat({Words({0, 7, 0, 0, 0, 0}), Words({lengthWord}), Bytes(dataBytes, 1)});
    return WithOuter({0, static_cast<uint32_t>(b.size() + 20), 0, 0, 0},
                     Concat({Words({0, static_cast<uint32_t>(b.size()), 0, 0, 0}), b}));
  };
  // Each entry breaks one rule: the payload word has to equal what remains, an AES payload has to
  // be whole blocks and not empty, and the original length must not exceed it. For zlib, the
  // 31-byte body with an original length of 30 must fail and not be cut short.
  struct Case {
    const char* what;
    Bytes reassembled;
  } cases[] = {
      {"shorter than the route block", Bytes(23, 0)},
      {"route block only", Bytes(24, 0)},
      {"no whole piece", Concat({Bytes(24, 0), Bytes(4, 0)})},
      {"outer layer shorter than its header", WithOuter({0x100, 0}, {})},
      {"AES payload one more than what remains", AesAround(plainInner, 51, 65)},
      {"AES payload one less than what remains", AesAround(plainInner, 51, 63)},
      {"AES original length above the payload", AesAround(plainInner, 65, 64)},
      {"AES payload not a whole block", WithOuter({0x100, 10, 0, 0, 17}, Bytes(17, 0))},
      {"AES payload empty", WithOuter({0x100, 0, 0, 0, 0}, {})},
      {"outer flag word without the AES bit", WithOuter({0x400, 51, 0, 0, 64}, Bytes(64, 0))},
      {"zlib payload length disagrees",
       WithOuter(
           {0, 0, 0, 0, 0},
           Concat({Words({0x400, 31, 0, 0, static_cast<uint32_t>(packed.size() + 1)}), packed}))},
      {"zlib flag word without the zlib bit",
       WithOuter({0, 0, 0, 0, 0},
                 Concat({Words({0x100, 31, 0, 0, static_cast<uint32_t>(packed.size())}), packed}))},
      {"zlib data corrupt",
       WithOuter({0, 0, 0, 0, 0},
                 Concat({Words({0x400, 31, 0, 0, 6}), Bytes{0x78, 0x9c, 0xff, 0xff, 0xff, 0xff}}))},
      {"inflates past the original length",
       WithOuter({0, 0, 0, 0, 0},
                 Concat({Words({0x400, 30, 0, 0, static_cast<uint32_t>(packed.size())}), packed}))},
      {"inner layer shorter than its header", WithOuter({0, 0, 0, 0, 0}, Bytes(19, 0))},
      {"body shorter than 28 bytes",
       WithOuter({0, 0, 0, 0, 0}, Concat({Words({0, 27, 0, 0, 27}), Bytes(27, 0)}))},
      {"negative data length", bodyWith(0x80000000u, 0)},
      {"data length above the bytes that follow", bodyWith(4, 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.reassembled, nullptr), 0) << c.what;

  // The same zlib layer with its true lengths decodes; so does an AES layer with a null key
  // only when the layer is plain.
  EXPECT_EQ(Decode(WithOuter({0, 0, 0, 0, 0}, zipInner), nullptr), 1);
  // An AES layer cannot be opened without a key; the plain message on the next line needs none.
  EXPECT_EQ(Decode(good, nullptr, kNbxMaxChunk, nullptr), 0);
  EXPECT_EQ(Decode(WithOuter({0, 0, 0, 0, 0}, plainInner), nullptr, kNbxMaxChunk, nullptr), 1);
  // The limit of 4000 binds the decoder as well, even when the pieces themselves are small.
  EXPECT_EQ(Decode(good, nullptr, 4001), 0);
}

TEST(NbxCodecTest, InflateIsCappedByTheMessageLimit) {
  // Repeated bytes pack very tightly, so a short message unfolds into 200000 bytes; the wire size
  // says little about the memory needed.
  NbxMessage m = MakeMessage(1, Bytes(200000, 'z'));
  NbxBuffer chunks;
  ASSERT_EQ(EncodeMessage(m, kKey, 128, kNbxCodecAes, kNbxCodecZlib, 4000, chunks), 1);
  Bytes reassembled = Concat({Bytes(24, 0), ToBytes(chunks)});
  std::unique_ptr<NbxRouteBlock> route;
  std::unique_ptr<NbxMessage> out;
  // The last argument limits the inflated size. Both calls read the same bytes, so 100000 against
  // 300000 alone decides the outcome.
  EXPECT_EQ(DecodeMessage(reassembled.data(), reassembled.size(), &route, &out, kKey, 128,
                          kNbxCodecAes, kNbxCodecZlib, 4000, 100000),
            0);
  EXPECT_EQ(DecodeMessage(reassembled.data(), reassembled.size(), &route, &out, kKey, 128,
                          kNbxCodecAes, kNbxCodecZlib, 4000, 300000),
            1);
  EXPECT_EQ(out->length, 200000u);
}

TEST(NbxZlibTest, OurStreamIsSyncFlushedAndNeverFinished) {
  // 100000 bytes make three full pieces of 32768 and a rest of 1696.
  Bytes data = Pattern(100000);  // several 32768-byte input pieces
  std::vector<uint8_t> packed;
  ASSERT_EQ(ZlibCompressBuffer(data.data(), data.size(), packed), 1);
  // Must hold before the last four bytes are looked at below.
  ASSERT_GE(packed.size(), 6u);
  EXPECT_EQ(packed[0], 0x78);  // zlib header
  // Each piece ends with a sync flush: an empty stored block 00 00 ff ff.
  EXPECT_EQ(Bytes(packed.end() - 4, packed.end()), (Bytes{0x00, 0x00, 0xff, 0xff}));
  // No final block: a finishing inflate runs out of input instead of reaching the end.
  z_stream zs{};
  ASSERT_EQ(inflateInit(&zs), Z_OK);
  // Leaves 100 bytes spare, so that a missing stream end cannot be blamed on a full output.
  Bytes out(data.size() + 100);
  zs.next_in = packed.data();
  zs.avail_in = static_cast<uInt>(packed.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_NE(inflate(&zs, Z_FINISH), Z_STREAM_END);
  // The data is complete although the stream has no end mark.
  EXPECT_EQ(zs.total_out, data.size());
  inflateEnd(&zs);

  std::vector<uint8_t> back;
  // Our own inflate therefore has to accept a stream that stops after a flush.
  ASSERT_EQ(ZlibDecompressBuffer(packed.data(), packed.size(), back), 1);
  EXPECT_EQ(back, data);
}

TEST(NbxZlibTest, InflatesAPeersFinishedStream) {
  Bytes data = Pattern(50000);
  Bytes packed(compressBound(data.size()));
  uLongf size = packed.size();
  // zlib's own call writes a finished stream, the opposite of what our compressor produces, and
  // both kinds must be readable.
  ASSERT_EQ(compress2(packed.data(), &size, data.data(), data.size(), 9), Z_OK);
  packed.resize(size);
  packed.push_back(0x55);  // bytes after the end of the stream are not inflated
  std::vector<uint8_t> back;
  ASSERT_EQ(ZlibDecompressBuffer(packed.data(), packed.size(), back), 1);
  EXPECT_EQ(back, data);
}

TEST(NbxZlibTest, CoderNeedsItsBitsAndKeepsTheLimit) {
  Bytes data = Pattern(1000);
  std::vector<uint8_t> out;
  // A direction bit alone fails, and so does the zlib bit alone on the next line; 0x401 joins the
  // two, and 0x402 is the decoding pair.
  EXPECT_EQ(NbxZlibCoder::Process(data.data(), data.size(), out, kNbxCodecEncode), 0);
  EXPECT_EQ(NbxZlibCoder::Process(data.data(), data.size(), out, kNbxCodecZlib), 0);
  ASSERT_EQ(NbxZlibCoder::Process(data.data(), data.size(), out, 0x401), 1);
  // Kept apart because the decoding calls below write their result into out.
  std::vector<uint8_t> packed = out;
  // The limit is inclusive: 1000 bytes fail at 999 and pass at 1000.
  EXPECT_EQ(NbxZlibCoder::Process(packed.data(), packed.size(), out, 0x402, 999), 0);
  ASSERT_EQ(NbxZlibCoder::Process(packed.data(), packed.size(), out, 0x402, 1000), 1);
  EXPECT_EQ(out, data);
  EXPECT_EQ(ZlibCompressBuffer(data.data(), 0, out), 0);  // nothing in, nothing out: failure
}

TEST(NbxStreamTest, AdaptersRefuseTheWrongDirection) {
  uint8_t byte = 1;
  size_t n = 9;
  NbxMemoryReader reader(&byte, 1);
  EXPECT_EQ(reader.Write(&byte, 1, &n), kNbxStreamDenied);
  // The count started at 9, so this shows that a denied call still sets it to 0.
  EXPECT_EQ(n, 0u);
  std::vector<uint8_t> array;
  // Takes at most two bytes. The first write fills it, and the next one is refused without growing
  // the array.
  NbxByteArrayWriter writer(array, 2);
  EXPECT_EQ(writer.Read(&byte, 1, &n), kNbxStreamDenied);
  EXPECT_EQ(writer.Write("ab", 2, &n), kNbxStreamOk);
  EXPECT_EQ(writer.Write("c", 1, &n), kNbxStreamFull);
  EXPECT_EQ(array.size(), 2u);
}

// Both adapters live on the stack: they answer only to the sequential interface, and counting
// references on them changes nothing (a Release that freed them would be caught by the
// sanitizer, and the stream would no longer work).
TEST(NbxStreamTest, AdaptersAnswerOnlyTheSequentialInterfaceAndCountNothing) {
  uint8_t bytes[3] = {1, 2, 3};
  std::vector<uint8_t> array;
  NbxMemoryReader reader(bytes, sizeof bytes);
  NbxByteArrayWriter writer(array);
  for (NbxSequentialStream* stream : {static_cast<NbxSequentialStream*>(&reader),
                                      static_cast<NbxSequentialStream*>(&writer)}) {
    // Starts out as a real address, so the null check below proves that a refused query clears it.
    void* object = &array;
    EXPECT_EQ(stream->QueryInterface(NbxStreamInterface::kSequential, &object), kNbxStreamOk);
    EXPECT_EQ(object, stream);
    for (NbxStreamInterface other : {NbxStreamInterface::kUnknown, NbxStreamInterface::kSeekable}) {
      object = &array;
      EXPECT_EQ(stream->QueryInterface(other, &object), kNbxStreamNoInterface);
      EXPECT_EQ(object, nullptr);
    }
    // A null result pointer is answered with the same refusal and is not written through.
    EXPECT_EQ(stream->QueryInterface(NbxStreamInterface::kSequential, nullptr),
              kNbxStreamNoInterface);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(stream->AddRef(), 1u);
      EXPECT_EQ(stream->Release(), 1u);
      // Two releases follow each AddRef, six against three in total, and the reported count stays
      // at 1.
      EXPECT_EQ(stream->Release(), 1u);
    }
  }
  // Still usable after all that releasing.
  uint8_t got[3] = {};
  size_t n = 0;
  EXPECT_EQ(reader.Read(got, sizeof got, &n), kNbxStreamOk);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(writer.Write(got, n, &n), kNbxStreamOk);
  EXPECT_EQ(array, Bytes({1, 2, 3}));
}

TEST(NbxAesTest, Fips197AppendixC1) {
  const Bytes plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                       0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  const Bytes cipher = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                        0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
  NbxRijndael aes;
  ASSERT_EQ(aes.MakeKey(kKey, 128), 1);
  EXPECT_EQ(aes.Rounds(), 10);
  uint8_t out[16];
  ASSERT_EQ(aes.EncryptBlock(plain.data(), out), 1);
  EXPECT_EQ(Bytes(out, out + 16), cipher);
  ASSERT_EQ(aes.DecryptBlock(cipher.data(), out), 1);
  EXPECT_EQ(Bytes(out, out + 16), plain);

  // The same vector through the coder, which takes the key with each call. Flag 0x101 is the AES
  // bit plus encode, and 0x102 the AES bit plus decode.
  size_t n = 0;
  ASSERT_EQ(NbxAesCoder::Process(kKey, 128, plain.data(), 16, out, 16, &n, 0x101), 1);
  EXPECT_EQ(n, 16u);
  EXPECT_EQ(Bytes(out, out + 16), cipher);
  ASSERT_EQ(NbxAesCoder::Process(kKey, 128, cipher.data(), 16, out, 16, &n, 0x102), 1);
  EXPECT_EQ(Bytes(out, out + 16), plain);
}

TEST(NbxAesTest, KeySizes) {
  // 32 bytes are enough for the largest accepted key of 256 bits.
  const uint8_t key[32] = {};
  struct Case {
    int bits, rounds;
  } cases[] = {{128, 10}, {192, 12}, {256, 14}, {100, 10}, {64, 0}, {0, 0}, {512, 0}};
  for (const Case& c : cases) {
    NbxRijndael aes;
    EXPECT_EQ(aes.MakeKey(key, c.bits), c.rounds ? 1 : 0) << c.bits;
    EXPECT_EQ(aes.Rounds(), c.rounds) << c.bits;
  }
  NbxRijndael none;
  uint8_t block[16] = {};
  // Without a key the cipher reports failure and does not run with empty round keys.
  EXPECT_EQ(none.EncryptBlock(block, block), 0);  // no key yet
  EXPECT_EQ(none.MakeKey(nullptr, 128), 0);
}

TEST(NbxAesTest, StandaloneCoderWorksOnTheLengthRoundedUpTo16) {
  struct Case {
    // Here 16 stays 16, unlike in the packet layer, where a full block gains another one. Length 0
    // counts as success with nothing processed.
    size_t length, processed;
  } cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {64, 64}};
  for (const Case& c : cases) {
    Bytes in = Pattern(c.length);
    size_t n = 12345;
    // A null output asks for the size alone. The count starts at 12345, so an unwritten result
    // would be noticed.
    ASSERT_EQ(NbxAesCoder::Process(kKey, 128, in.data(), in.size(), nullptr, 0, &n, 0x101), 1);
    EXPECT_EQ(n, c.processed) << c.length;
    // An output of exactly that size with guard bytes behind it.
    Bytes out(c.processed + 8, 0xEE);
    ASSERT_EQ(
        NbxAesCoder::Process(kKey, 128, in.data(), in.size(), out.data(), c.processed, &n, 0x101),
        1);
    EXPECT_EQ(Bytes(out.end() - 8, out.end()), Bytes(8, 0xEE)) << c.length;
    Bytes padded = in;
    padded.resize(c.processed, 0);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + c.processed), ReferenceAes(padded, true));
    // Length 0 needs no output, so there is no smaller buffer to try.
    if (c.processed) {
      Bytes small(c.processed - 1 + 8, 0xEE);
      EXPECT_EQ(NbxAesCoder::Process(kKey, 128, in.data(), in.size(), small.data(), c.processed - 1,
                                     &n, 0x101),
                0);
      // One byte too few leaves the entire buffer as it was, so the size is checked before the
      // first write.
      EXPECT_EQ(small, Bytes(c.processed - 1 + 8, 0xEE));
    }
  }
}

TEST(NbxAesTest, StandaloneCoderNeedsItsBitsAndAKey) {
  uint8_t in[16] = {}, out[16];
  size_t n;
  struct Case {
    uint32_t flags;
    const uint8_t* key;
    int expected;
  } cases[] = {{0x101, kKey, 1}, {0x102, kKey, 1}, {0x100, kKey, 0},
               {0x001, kKey, 0}, {0x401, kKey, 0}, {0x101, nullptr, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(NbxAesCoder::Process(c.key, 128, in, 16, out, 16, &n, c.flags), c.expected)
        << std::hex << c.flags;
}

TEST(NbxCodecTest, ProcessFileRoundTripsBlockByBlock) {
  const qdzvtest::TempDir scratch("nbx_codec");
  const std::filesystem::path dir = scratch.path();
  Bytes data = Pattern(250);
  {
    std::ofstream(dir / "in.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), data.size());
  }
  std::string in = (dir / "in.bin").string(), sealed = (dir / "sealed.bin").string(),
              back = (dir / "back.bin").string();
  NbxPacketCodec codec(kKey, 128, kNbxCodecAes, 0);
  // Each block is padded by itself: 100 becomes 100 - 4 + 16 = 112, and the last 50 become 50 - 2
  // + 16 = 64.
  ASSERT_EQ(codec.ProcessFile(in.c_str(), sealed.c_str(), 100, kNbxCodecEncode), 1);
  // Blocks of 100, 100 and 50 bytes: each a layer header and a 112- or 64-byte payload.
  EXPECT_EQ(std::filesystem::file_size(sealed), 3 * 20u + 112 + 112 + 64);
  // A full sealed layer takes 132 bytes, more than the block size of 100, so decoding cannot
  // simply step through the file by block size.
  ASSERT_EQ(codec.ProcessFile(sealed.c_str(), back.c_str(), 100, kNbxCodecDecode), 1);
  std::ifstream got(back, std::ios::binary);
  Bytes result((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>());
  EXPECT_EQ(result, data);
  // Plain data read as layers fails instead of reading past the file.
  EXPECT_EQ(codec.ProcessFile(in.c_str(), back.c_str(), 100, kNbxCodecDecode), 0);
  // A block size of 0 would never get through the file, so it is refused.
  EXPECT_EQ(codec.ProcessFile(in.c_str(), back.c_str(), 0, kNbxCodecEncode), 0);
}

TEST(NbxCodecTest, ProcessNeedsADirection) {
  NbxBuffer b;
  b.Append("abc", 3);
  NbxPacketCodec codec(kKey, 128, 0, 0);
  EXPECT_EQ(codec.Process(b, 0), 0);
  // 3 holds the encode and decode bits at once and is refused just like 0.
  EXPECT_EQ(codec.Process(b, 3), 0);
  EXPECT_EQ(codec.ZlibLayer(b, 0), 0);
  EXPECT_EQ(codec.CryptLayer(b, 0), 0);
  // The refused calls must leave the caller's buffer as it was, even though processing works in
  // place.
  EXPECT_EQ(ToBytes(b), (Bytes{'a', 'b', 'c'}));
  // A null key is accepted at this point; it matters once an AES layer is asked for.
  EXPECT_EQ(codec.SetParams(nullptr, 0, 0, 0), 1);
}

}  // namespace
