// The fuzz seeds are written by a separate encoder (fuzz/net/make_seeds.py, over Python's zlib
// and the openssl command); decoding them checks our codec against it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "net/nbx_codec.h"
#include "net/nbx_frame.h"
#include "qdzv_test_paths.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The seeds were encrypted with this key, so changing it means writing them again. Its 16 bytes
// match the 128 bits passed to the decoder.
const uint8_t kKey[16] = {0x5e, 0x0c, 0x9a, 0x2b, 0x7d, 0x41, 0xf3, 0x86,
                          0xa9, 0xc0, 0xe2, 0x5b, 0x8d, 0x7f, 0x1a, 0x43};

// Returns the whole file. A file that cannot be opened records a failure but does not stop the
// test; the caller then gets an empty buffer.
Bytes Seed(const std::string& target, const std::string& name) {
  std::ifstream in(std::string(QDZV_SOURCE_DIR) + "/fuzz/net/" + target + "/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(NbxSeedTest, MessagesOfAnotherEncoderDecode) {
  struct Case {
    const char* name;
    uint32_t length;
    uint8_t first;
  } cases[] = {{"plain", 0, 0}, {"aes", 4, 1}, {"zlib", 360, 'l'}, {"aes_zlib", 5120, 0}};
  for (const Case& c : cases) {
    Bytes seed = Seed("nbx_decode_message", c.name);
    std::unique_ptr<NbxRouteBlock> route;
    std::unique_ptr<NbxMessage> message;
    // Fatal on failure, because the lines below dereference `message`.
    ASSERT_EQ(DecodeMessage(seed.data(), seed.size(), &route, &message, kKey, 128, kNbxCodecAes,
                            kNbxCodecZlib, 4000),
              1)
        << c.name;
    EXPECT_EQ(message->Id(), 221170u) << c.name;
    ASSERT_EQ(message->length, c.length) << c.name;
    // The "plain" seed decodes to an empty payload, which has no first byte to look at.
    if (c.length) {
      EXPECT_EQ(message->data[0], c.first) << c.name;
    }
  }
  // This seed is a bare encrypted record without a message around it, so it goes straight to the
  // AES coder.
  Bytes hall = Seed("nbx_decode_message", "hall_record");
  Bytes plain(64);
  size_t n = 0;
  ASSERT_EQ(NbxAesCoder::Process(kKey, 128, hall.data(), hall.size(), plain.data(), plain.size(),
                                 &n, 0x102),
            1);
  EXPECT_EQ(n, 64u);
  EXPECT_EQ(plain[63], 63);
}

// Reduces each delivered message to its id. One that does not decode adds nothing, so the lists
// compared by the test come out short.
class Collect : public NbxReassembler::Sink {
 public:
  void DeliverPush(const uint8_t* m, size_t n) override { Decode(m, n, pushes); }
  void DeliverReply(const uint8_t* m, size_t n) override { Decode(m, n, replies); }
  std::vector<uint32_t> pushes, replies;

 private:
  static void Decode(const uint8_t* m, size_t n, std::vector<uint32_t>& ids) {
    std::unique_ptr<NbxRouteBlock> route;
    std::unique_ptr<NbxMessage> message;
    if (DecodeMessage(m, n, &route, &message, kKey, 128, kNbxCodecAes, 0, 4000))
      ids.push_back(message->Id());
  }
};

TEST(NbxSeedTest, FrameStreamsOfAnotherEncoderReassemble) {
  struct Case {
    const char* name;
    std::vector<uint32_t> pushes, replies;
  } cases[] = {
      {"push_and_reply", {211080}, {201001}}, {"byte_reads", {201001}, {}}, {"zlib_push", {5}, {}}};
  for (const Case& c : cases) {
    Bytes seed = Seed("nbx_frame_reader", c.name);
    Collect sink;
    NbxReassembler assembler(sink);
    NbxFrameReader reader(assembler);
    // A seed begins with a five-byte prefix: byte 0 is not used here, bytes 1 to 4 hold the number
    // to expect a reply for, and the stream starts at byte 5. The expectation must be set before
    // Feed, since it decides the route: 201001 arrives as a reply in "push_and_reply" but as a
    // push in "byte_reads".
    assembler.ExpectReply(NbxLoad32(seed.data() + 1));
    EXPECT_EQ(reader.Feed(seed.data() + 5, seed.size() - 5), 1) << c.name;
    EXPECT_EQ(sink.pushes, c.pushes) << c.name;
    EXPECT_EQ(sink.replies, c.replies) << c.name;
  }
}

}  // namespace
