/*
 * Checks the way of a message from a chunk list to numbered frames and back to one reassembled
 * buffer. Frames come from NbxFrameWriter through WriteMessage, or from HandFrame when a test
 * needs an odd or damaged one. A Receiver feeds them to NbxFrameReader, which splits the byte
 * stream and checks each frame, then to NbxReassembler, which joins fragments and hands finished
 * messages to the Recorder. Pushes need no preparation, while a reply is taken only after
 * ExpectReply named its message id. Tests read both the recorded messages and the 1 or 0 that Feed
 * returns.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/nbx_codec.h"
#include "net/nbx_frame.h"
#include "net/nbx_message.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kKey[16] = {0x5e, 0x0c, 0x9a, 0x2b, 0x7d, 0x41, 0xf3, 0x86,
                          0xa9, 0xc0, 0xe2, 0x5b, 0x8d, 0x7f, 0x1a, 0x43};

Bytes ToBytes(const NbxBuffer& b) {
  return Bytes(b.GetData(), b.GetData() + b.GetSize());
}
// Offsets count from the start of the whole frame, length word included: 0 holds N, 56 the
// fragment length, and the fragment itself begins at 60. NbxValidateFrame, in contrast, is given
// the frame from offset 4 on.
uint32_t Word(const Bytes& b, size_t offset) {
  return NbxLoad32(b.data() + offset);
}

// The i / 97 term keeps the bytes from repeating every 256: b[0] is 0, while b[256] is 3328 + 2,
// which is 2 as a byte. Swapped or shifted fragments therefore show up in a comparison. Different
// seeds give fragments of equal length but different content.
Bytes Pattern(size_t n, uint8_t seed = 0) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 13 + i / 97);
  return b;
}

// Frames of one message, sent by a writer, collected back to back.
struct Sent {
  // The same bytes as in frames, without gaps, as a socket read would see them.
  Bytes stream;
  std::vector<Bytes> frames;
};

// Each call takes a new id from the writer, so calls on one writer number their messages 1, 2, 3
// and so on. A caller that checks the id gets it through idOut.
Sent WriteMessage(NbxFrameWriter& writer, const Bytes& chunks, bool replyWanted, bool crc,
                  uint32_t* idOut = nullptr) {
  Sent sent;
  uint32_t id = writer.NextMessageId();
  if (idOut) *idOut = id;
  writer.WriteFrames(chunks.data(), chunks.size(), id, replyWanted, crc,
                     [&](const uint8_t* frame, size_t size) {
                       // The frame is copied twice, once by itself for field checks and once onto
                       // the stream for feeding.
                       sent.frames.emplace_back(frame, frame + size);
                       sent.stream.insert(sent.stream.end(), frame, frame + size);
                       // True asks for the next frame; false would make WriteFrames stop and
                       // return 0.
                       return true;
                     });
  return sent;
}

// Cuts the bytes into pieces of at most maxChunk, each behind its own 32-bit length word. With a
// limit of 4000, 9000 bytes become pieces of 4000, 4000 and 1000, and each piece later fills one
// frame.
Bytes ChunksOf(const Bytes& wire, int maxChunk = kNbxMaxChunk) {
  NbxBuffer chunks;
  ComposeChunks(wire.data(), wire.size(), chunks, maxChunk);
  // The copy is needed because the buffer ends with this function.
  return ToBytes(chunks);
}

// A frame made by hand: kind, id, index, last flag, fragment, with or without a CRC.
Bytes HandFrame(uint32_t kind, uint32_t id, uint32_t index, bool last, const Bytes& fragment,
                bool crc = true) {
  // Fields not set here keep the header's defaults. The serial is 1 in every frame made by hand,
  // so the sequence tests depend on ids and fragment indexes alone.
  NbxFrameHeader h;
  h.kind = kind;
  h.serial = 1;
  h.messageId = id;
  h.fragmentIndex = index;
  h.lastFlag = last ? 1 : 0;
  NbxBuffer out;
  EXPECT_EQ(BuildFrame(h, fragment.data(), static_cast<uint32_t>(fragment.size()), crc, out), 1);
  return ToBytes(out);
}

// Records every delivered message.
class Recorder : public NbxReassembler::Sink {
 public:
  void DeliverPush(const uint8_t* m, size_t n) override { pushes.emplace_back(m, m + n); }
  void DeliverReply(const uint8_t* m, size_t n) override { replies.emplace_back(m, m + n); }
  // This value and the token below are arbitrary but fixed, so the route block test can recognise
  // them in the delivered message.
  int32_t RouteSocket() override { return 17; }
  uint32_t RouteToken() override { return 99; }
  std::vector<Bytes> pushes, replies;
};

// One complete receiving side with fresh state. Tests build a new one per case so that a partial
// message or a broken reader can't leak into the next case.
struct Receiver {
  explicit Receiver(int maxChunk = kNbxMaxChunk, size_t maxMessage = kNbxDefaultMaxMessage)
      : assembler(recorder, maxMessage), reader(assembler, maxChunk) {}
  int Feed(const Bytes& b) { return reader.Feed(b.data(), b.size()); }
  // The order of these three members matters: they are built top to bottom, and the assembler is
  // given the recorder, then the reader is given the assembler.
  Recorder recorder;
  NbxReassembler assembler;
  NbxFrameReader reader;
};

// The fragments of a reassembled message after its route block.
std::vector<Bytes> FragmentsOf(const Bytes& message) {
  // After the route block a message is a run of length words, each followed by that many bytes.
  // With two fragments of 8, the second length word lies 12 bytes after the first.
  std::vector<Bytes> out;
  size_t at = kNbxRouteBlockSize;
  while (at + 4 <= message.size()) {
    uint32_t n = Word(message, at);
    out.emplace_back(message.begin() + at + 4, message.begin() + at + 4 + n);
    at += 4 + n;
  }
  return out;
}

// Null data gives 0 even with a length of 5, and so does a length of 0.
TEST(NbxCrcTest, MatchesZlibAndTheCheckValue) {
  EXPECT_EQ(Crc32Compute("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32Compute(nullptr, 5), 0u);
  EXPECT_EQ(Crc32Compute("x", 0), 0u);
  for (size_t n : {1, 3, 255, 4096, 100000}) {
    Bytes b = Pattern(n, 5);
    EXPECT_EQ(Crc32Compute(b.data(), n), crc32(0, b.data(), static_cast<uInt>(n))) << n;
  }
}

TEST(NbxFrameTest, EmptyAesMessageIsOne144ByteFrame) {
  NbxMessage m;
  m.header[1] = 201020;
  NbxBuffer chunks;
  ASSERT_EQ(EncodeMessage(m, kKey, 128, kNbxCodecAes, 0, 4000, chunks), 1);
  NbxFrameWriter writer;
  Sent sent = WriteMessage(writer, ToBytes(chunks), true, true);
  ASSERT_EQ(sent.frames.size(), 1u);
  const Bytes& f = sent.frames[0];
  ASSERT_EQ(f.size(), 144u);
  // Expected words by offset. The 84 at offset 56 is the fragment length; N at offset 0 is 84 + 56
  // = 140, as it leaves out its own 4 bytes, and the whole frame is 144.
  struct Field {
    size_t offset;
    uint32_t value;
  } fields[] = {{0, 140}, {4, 1},  {8, 1},  {12, 1}, {20, 0}, {24, 0}, {28, 1},
                {32, 1},  {36, 1}, {40, 0}, {44, 1}, {48, 0}, {52, 0}, {56, 84}};
  for (const Field& field : fields) EXPECT_EQ(Word(f, field.offset), field.value) << field.offset;
  // CRC over the whole frame with the flag and CRC words as 0.
  Bytes zeroed = f;
  // Eight bytes from offset 12 cover both the flag at 12 and the CRC at 16. A copy is cleared
  // because the frame is still validated below with its real values.
  std::memset(zeroed.data() + 12, 0, 8);
  EXPECT_EQ(Word(f, 16), crc32(0, zeroed.data(), static_cast<uInt>(zeroed.size())));
  EXPECT_EQ(NbxValidateFrame(f.data() + 4, 140, 4000), 1);
}

// The serial runs on from one message to the next, while the fragment index starts again at 1 for
// each message. The 9000-byte message uses serials 1 to 3, so the short one after it gets serial 4
// but index 1.
TEST(NbxFrameTest, MessagesAndFragmentsAreNumberedAcrossMessages) {
  NbxFrameWriter writer;
  uint32_t id1 = 0, id2 = 0;
  Sent a = WriteMessage(writer, ChunksOf(Pattern(9000)), false, false, &id1);
  Sent b = WriteMessage(writer, ChunksOf(Pattern(10)), false, false, &id2);
  EXPECT_EQ(id1, 1u);
  EXPECT_EQ(id2, 2u);
  ASSERT_EQ(a.frames.size(), 3u);
  ASSERT_EQ(b.frames.size(), 1u);
  struct Expect {
    const Bytes* frame;
    uint32_t serial, id, index, last, length;
  } expects[] = {{&a.frames[0], 1, 1, 1, 0, 4000},
                 {&a.frames[1], 2, 1, 2, 0, 4000},
                 {&a.frames[2], 3, 1, 3, 1, 1000},
                 {&b.frames[0], 4, 2, 1, 1, 10}};
  for (const Expect& e : expects) {
    EXPECT_EQ(Word(*e.frame, 4), 1u);  // kind
    EXPECT_EQ(Word(*e.frame, 8), e.serial);
    EXPECT_EQ(Word(*e.frame, 12), 0u);  // no CRC asked
    EXPECT_EQ(Word(*e.frame, 28), e.id);
    EXPECT_EQ(Word(*e.frame, 32), e.index);
    EXPECT_EQ(Word(*e.frame, 36), e.last);
    EXPECT_EQ(Word(*e.frame, 56), e.length);
    EXPECT_EQ(Word(*e.frame, 0), e.length + 56);
  }
  // After a reset the ids begin at 1 again, although two were already given out.
  writer.Reset();
  EXPECT_EQ(writer.NextMessageId(), 1u);
}

TEST(NbxFrameTest, WriterRefusesMalformedChunkLists) {
  NbxFrameWriter writer;
  auto sink = [](const uint8_t*, size_t) { return true; };
  // The length word promises 5 bytes but only 3 follow.
  Bytes longer = {5, 0, 0, 0, 1, 2, 3};
  // A piece of length 0 makes the list invalid even though a proper one-byte piece comes after it.
  Bytes empty = {0, 0, 0, 0, 1, 0, 0, 0, 7};
  EXPECT_EQ(writer.WriteFrames(longer.data(), longer.size(), 1, false, false, sink), 0);
  EXPECT_EQ(writer.WriteFrames(empty.data(), empty.size(), 1, false, false, sink), 0);
  Bytes good = ChunksOf(Pattern(10));
  // A sink that refuses a frame makes the whole write fail, though the list itself is well formed.
  auto failing = [](const uint8_t*, size_t) { return false; };
  EXPECT_EQ(writer.WriteFrames(good.data(), good.size(), 1, false, false, failing), 0);
  // Up to four stray bytes after the last piece: that piece is still the last.
  good.insert(good.end(), {1, 2, 3, 4});
  int frames = 0;
  uint32_t lastFlag = 0;
  // Four bytes could be a length word but leave no room for data behind it, so the write succeeds
  // and the real piece still carries the last flag.
  EXPECT_EQ(writer.WriteFrames(good.data(), good.size(), 1, false, false,
                               [&](const uint8_t* f, size_t) {
                                 ++frames;
                                 lastFlag = NbxLoad32(f + 36);
                                 return true;
                               }),
            1);
  EXPECT_EQ(lastFlag, 1u);
}

TEST(NbxFrameTest, CrcIsCheckedOnlyWhenFlagged) {
  Bytes f = HandFrame(1, 1, 1, true, Pattern(30));
  uint32_t n = Word(f, 0);
  EXPECT_EQ(NbxValidateFrame(f.data() + 4, n, 4000), 1);
  Bytes broken = f;
  // Byte 70 is the eleventh byte of the fragment, which starts at 60.
  broken[70] ^= 1;
  EXPECT_EQ(NbxValidateFrame(broken.data() + 4, n, 4000), 0);
  Bytes badCrc = f;
  // Here the content is intact and only the stored CRC word differs.
  badCrc[16] ^= 0x80;
  EXPECT_EQ(NbxValidateFrame(badCrc.data() + 4, n, 4000), 0);

  // With the flag at 0 neither the junk CRC nor the changed fragment byte is noticed, so the same
  // kind of damage that fails above passes here.
  Bytes plain = HandFrame(1, 1, 1, true, Pattern(30), false);
  NbxStore32(plain.data() + 16, 0xDEADBEEF);  // junk in the CRC word
  plain[70] ^= 1;
  EXPECT_EQ(NbxValidateFrame(plain.data() + 4, n, 4000), 1);
}

// N must lie between 57, which is 56 plus a fragment of at least one byte, and 56 + maxChunk. That
// gives upper bounds of 4056 for chunks of 4000 and 156 for chunks of 100. The verdict falls as
// soon as the four bytes of the word are in, before a frame of that size is awaited.
TEST(NbxFrameReaderTest, LengthWordIsRangeCheckedBeforeBuffering) {
  struct Case {
    uint32_t n;
    int maxChunk;
    bool accepted;
  } cases[] = {{0, 4000, false},   {0xFFFFFFFF, 4000, false}, {1, 4000, false},
               {24, 4000, false},  {56, 4000, false},         {57, 4000, true},
               {4056, 4000, true}, {4057, 4000, false},       {156, 100, true},
               {157, 100, false},  {0x7FFFFFFF, 4000, false}};
  for (const Case& c : cases) {
    Receiver r(c.maxChunk);
    Bytes word(4);
    NbxStore32(word.data(), c.n);
    EXPECT_EQ(r.Feed(word), c.accepted ? 1 : 0) << c.n;
    EXPECT_EQ(r.reader.IsBroken(), !c.accepted) << c.n;
    // An accepted word stays buffered until its frame is complete; a refused one leaves nothing
    // pending.
    EXPECT_EQ(r.reader.Pending(), c.accepted ? 4u : 0u) << c.n;
    if (!c.accepted) {
      // With a bad length the start of the next frame is unknown, so even a valid frame is refused
      // from then on.
      EXPECT_EQ(r.Feed(HandFrame(1, 1, 1, true, {1})), 0);  // stays broken
      EXPECT_TRUE(r.recorder.pushes.empty());
    }
  }
}

// These frames have a usable N, so the reader knows where the next one starts and can skip just
// the bad one. This is what separates them from a bad length word, which breaks the reader for
// good.
TEST(NbxFrameReaderTest, BadFramesAreDroppedAndReadingGoesOn) {
  Bytes good = HandFrame(1, 1, 1, true, Pattern(20));
  Bytes lengthMismatch = HandFrame(1, 2, 1, true, Pattern(20), false);
  // N is 76, so the fragment must have 20 bytes; 19 contradicts it. Both length cases are built
  // without a CRC, so that the length check and not a CRC mismatch refuses them.
  NbxStore32(lengthMismatch.data() + 56, 19);
  Bytes lengthTooLong = HandFrame(1, 2, 1, true, Pattern(20), false);
  NbxStore32(lengthTooLong.data() + 56, 5000);
  Bytes crcWrong = HandFrame(1, 2, 1, true, Pattern(20));
  crcWrong[60] ^= 0xFF;
  // This frame and the ones after it carry a CRC that matches their odd field, so it is the field
  // that gets them refused.
  Bytes kind3 = HandFrame(3, 2, 1, true, Pattern(20));
  Bytes id0 = HandFrame(1, 0, 1, true, Pattern(20));
  // As a signed 32-bit number this id is below zero.
  Bytes idNegative = HandFrame(1, 0x80000000u, 1, true, Pattern(20));
  Bytes index0 = HandFrame(1, 2, 0, true, Pattern(20));
  // Refused only because no case here calls ExpectReply; the frame itself is well formed.
  Bytes replyUnasked = HandFrame(2, 2, 1, true, Pattern(20));
  struct Case {
    const char* what;
    const Bytes* bad;
  } cases[] = {{"fragment length below N - 56", &lengthMismatch},
               {"fragment length above the frame", &lengthTooLong},
               {"CRC mismatch", &crcWrong},
               {"kind 3", &kind3},
               {"message id 0", &id0},
               {"negative message id", &idNegative},
               {"fragment index 0", &index0},
               {"reply while no request waits", &replyUnasked}};
  for (const Case& c : cases) {
    Receiver r;
    Bytes stream = *c.bad;
    stream.insert(stream.end(), good.begin(), good.end());
    // The 0 reports the bad frame, although the good frame in the same call is still delivered.
    EXPECT_EQ(r.Feed(stream), 0) << c.what;
    EXPECT_FALSE(r.reader.IsBroken()) << c.what;
    ASSERT_EQ(r.recorder.pushes.size(), 1u) << c.what;
    EXPECT_EQ(FragmentsOf(r.recorder.pushes[0]), std::vector<Bytes>{Pattern(20)}) << c.what;
    // The failure belongs to that one call: the next good frame gives 1 again.
    EXPECT_EQ(r.Feed(good), 1) << c.what;
  }
}

TEST(NbxFrameReaderTest, AnySplitOfTheStreamGivesTheSameMessages) {
  // Small pieces keep the stream short enough to cut at every offset; the messages still span
  // one, two and four frames.
  NbxFrameWriter writer;
  Bytes stream;
  // With pieces of 100 these make 1, 1, 2 and 4 frames. Eight frames of 60 bytes overhead plus 556
  // bytes of data give a stream of 1036 bytes.
  std::vector<Bytes> wires = {Pattern(5), Pattern(100, 1), Pattern(101, 2), Pattern(350, 3)};
  for (const Bytes& w : wires) {
    Sent s = WriteMessage(writer, ChunksOf(w, 100), false, true);
    stream.insert(stream.end(), s.stream.begin(), s.stream.end());
  }
  // Fragments are joined before comparing, since only the content has to match the original
  // message. A failed ASSERT in here leaves just the lambda, not the test.
  auto check = [&](const Receiver& r, const std::string& how) {
    ASSERT_EQ(r.recorder.pushes.size(), wires.size()) << how;
    for (size_t i = 0; i < wires.size(); ++i) {
      Bytes joined;
      for (const Bytes& f : FragmentsOf(r.recorder.pushes[i]))
        joined.insert(joined.end(), f.begin(), f.end());
      EXPECT_EQ(joined, wires[i]) << how << " message " << i;
    }
  };
  {
    Receiver r;
    // Feed returns 1 while a frame is still incomplete; waiting for more bytes is no error.
    for (uint8_t byte : stream) ASSERT_EQ(r.reader.Feed(&byte, 1), 1);
    check(r, "byte by byte");
  }
  // The first and last cuts feed one empty part, which must also give 1.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    Receiver r;
    ASSERT_EQ(r.reader.Feed(stream.data(), cut), 1);
    ASSERT_EQ(r.reader.Feed(stream.data() + cut, stream.size() - cut), 1);
    check(r, "cut at " + std::to_string(cut));
    // Ends the loop at the first bad cut instead of repeating the failure for the remaining ones.
    if (HasFatalFailure()) return;
  }
  // The fixed seed makes the read sizes the same for a given library, so a failure can be
  // repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    Receiver r;
    size_t at = 0;
    while (at < stream.size()) {
      // A size of 0 can come up and stands for an empty read; a later draw moves the loop on.
      size_t n = std::min<size_t>(stream.size() - at, rng() % 200);
      ASSERT_EQ(r.reader.Feed(stream.data() + at, n), 1);
      at += n;
    }
    check(r, "random reads");
  }
}

TEST(NbxReassemblerTest, RouteBlockCarriesSocketIdReplyFlagAndToken) {
  Receiver r;
  NbxFrameWriter writer;
  // Uses up id 1 so that the message gets id 2, which can't be confused with the replyWanted value
  // of 1 checked below.
  writer.NextMessageId();
  Sent s = WriteMessage(writer, ChunksOf(Pattern(10)), true, false);
  ASSERT_EQ(r.Feed(s.stream), 1);
  ASSERT_EQ(r.recorder.pushes.size(), 1u);
  NbxRouteBlock route = ReadRouteBlock(r.recorder.pushes[0].data());
  EXPECT_EQ(route.socket, 17);
  EXPECT_EQ(route.messageId, 2u);
  EXPECT_EQ(route.replyWanted, 1u);
  EXPECT_EQ(route.token, 99u);
  EXPECT_EQ(route.reserved[0], 0u);
}

// A push must start at index 1 and go on without a gap or repeat. A frame that doesn't fit is
// dropped together with the partial message. In the lost last fragment case, frame 1 of message 2
// clears message 1 and is lost itself, so frame 2 of message 2 has no start to join and only
// message 3 arrives.
TEST(NbxReassemblerTest, PushSequences) {
  Bytes a = Pattern(8), b = Pattern(8, 1), c = Pattern(8, 2);
  auto F = [](uint32_t id, uint32_t index, bool last, const Bytes& frag) {
    return HandFrame(1, id, index, last, frag);
  };
  struct Case {
    const char* what;
    std::vector<Bytes> frames;
    std::vector<std::vector<Bytes>> delivered;
  } cases[] = {
      {"three fragments in order",
       {F(1, 1, false, a), F(1, 2, false, b), F(1, 3, true, c)},
       {{a, b, c}}},
      {"fragment 2 lost: 3 goes with the partial message, the next one arrives",
       {F(1, 1, false, a), F(1, 3, true, c), F(2, 1, true, b)},
       {{b}}},
      {"last fragment lost: the next message is lost with it",
       {F(1, 1, false, a), F(2, 1, false, b), F(2, 2, true, c), F(3, 1, true, a)},
       {{a}}},
      {"a message not starting at index 1 is dropped", {F(4, 2, true, a), F(5, 1, true, b)}, {{b}}},
      {"a repeated fragment breaks the message",
       {F(1, 1, false, a), F(1, 1, false, a), F(1, 2, true, b)},
       {}},
  };
  for (const Case& cs : cases) {
    Receiver r;
    // Frames lost to a sequence error still give 1; for pushes this is not reported as a failure.
    for (const Bytes& f : cs.frames) EXPECT_EQ(r.Feed(f), 1) << cs.what;
    ASSERT_EQ(r.recorder.pushes.size(), cs.delivered.size()) << cs.what;
    for (size_t i = 0; i < cs.delivered.size(); ++i)
      EXPECT_EQ(FragmentsOf(r.recorder.pushes[i]), cs.delivered[i]) << cs.what;
  }
}

// Replies are judged against the expected id. Older ids and repeated fragments are ignored with 1,
// while a newer id or a gap gives 0 and ends the waiting. A repeat is thus harmless here, unlike
// in a push.
TEST(NbxReassemblerTest, ReplySequences) {
  Bytes a = Pattern(8), b = Pattern(8, 1);
  auto R = [](uint32_t id, uint32_t index, bool last, const Bytes& frag) {
    return HandFrame(2, id, index, last, frag);
  };
  struct Step {
    Bytes frame;
    int result;
  };
  struct Case {
    const char* what;
    uint32_t expected;
    std::vector<Step> steps;
    size_t replies;
    // The id still awaited after the last step; 0 means none, either because the reply was
    // delivered or because the expectation was cleared.
    uint32_t idAfter;
  } cases[] = {
      {"two fragments", 5, {{R(5, 1, false, a), 1}, {R(5, 2, true, b), 1}}, 1, 0},
      {"a repeated fragment is ignored",
       5,
       {{R(5, 1, false, a), 1}, {R(5, 1, false, a), 1}, {R(5, 2, true, b), 1}},
       1,
       0},
      {"an older reply is ignored", 5, {{R(4, 1, true, a), 1}, {R(5, 1, true, b), 1}}, 1, 0},
      {"a newer reply clears the expectation", 5, {{R(6, 1, true, a), 0}}, 0, 0},
      {"a gap clears the expectation", 5, {{R(5, 1, false, a), 1}, {R(5, 3, true, b), 0}}, 0, 0},
      {"no request waits", 0, {{R(1, 1, true, a), 0}}, 0, 0},
      {"after delivery nothing waits", 5, {{R(5, 1, true, a), 1}, {R(5, 1, true, a), 0}}, 1, 0},
      {"unfinished reply stays expected", 5, {{R(5, 1, false, a), 1}}, 0, 5},
  };
  for (const Case& c : cases) {
    Receiver r;
    r.assembler.ExpectReply(c.expected);
    for (const Step& s : c.steps) EXPECT_EQ(r.Feed(s.frame), s.result) << c.what;
    EXPECT_EQ(r.recorder.replies.size(), c.replies) << c.what;
    EXPECT_TRUE(r.recorder.pushes.empty()) << c.what;
    // Starting at 1234 shows that the call really writes the id, also when it is 0.
    uint32_t id = 1234, index = 1234;
    r.assembler.GetExpectedReply(&id, &index);
    EXPECT_EQ(id, c.idAfter) << c.what;
  }
}

// Push and reply share id 3 and the same indexes, so only the kind tells them apart. Each keeps
// its own partial message, and neither counts the other's fragments as a gap or a repeat.
TEST(NbxReassemblerTest, PushesAndRepliesInterleavedStayApart) {
  Receiver r;
  r.assembler.ExpectReply(3);
  Bytes p1 = Pattern(10), p2 = Pattern(10, 1), q1 = Pattern(10, 2), q2 = Pattern(10, 3);
  for (const Bytes& f : {HandFrame(1, 3, 1, false, p1), HandFrame(2, 3, 1, false, q1),
                         HandFrame(1, 3, 2, true, p2), HandFrame(2, 3, 2, true, q2)})
    ASSERT_EQ(r.Feed(f), 1);
  ASSERT_EQ(r.recorder.pushes.size(), 1u);
  ASSERT_EQ(r.recorder.replies.size(), 1u);
  EXPECT_EQ(FragmentsOf(r.recorder.pushes[0]), (std::vector<Bytes>{p1, p2}));
  EXPECT_EQ(FragmentsOf(r.recorder.replies[0]), (std::vector<Bytes>{q1, q2}));
}

TEST(NbxReassemblerTest, NewExpectationDropsAPartialReply) {
  Receiver r;
  r.assembler.ExpectReply(1);
  ASSERT_EQ(r.Feed(HandFrame(2, 1, 1, false, Pattern(5))), 1);
  r.assembler.ExpectReply(2);
  uint32_t id = 0, index = 9;
  r.assembler.GetExpectedReply(&id, &index);
  EXPECT_EQ(id, 2u);
  // Index 0 means that no fragment of the new reply has come; the count of 1 from the dropped
  // reply is gone.
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(r.Feed(HandFrame(2, 1, 2, true, Pattern(5))), 1);  // older id: ignored
  ASSERT_EQ(r.Feed(HandFrame(2, 2, 1, true, Pattern(6))), 1);
  ASSERT_EQ(r.recorder.replies.size(), 1u);
  EXPECT_EQ(FragmentsOf(r.recorder.replies[0]), std::vector<Bytes>{Pattern(6)});
}

TEST(NbxReassemblerTest, MessagesAboveTheCapAreRefused) {
  // Cap 24 + 2 * (4 + 100): two fragments of 100 fit, a third does not.
  Receiver r(kNbxMaxChunk, 232);
  Bytes f = Pattern(100);
  EXPECT_EQ(r.Feed(HandFrame(1, 1, 1, false, f)), 1);
  EXPECT_EQ(r.Feed(HandFrame(1, 1, 2, false, f)), 1);
  // A third fragment would bring the message to 232 + 104 = 336 bytes, so it is refused and the
  // two before it are dropped too.
  EXPECT_EQ(r.Feed(HandFrame(1, 1, 3, true, f)), 0);
  EXPECT_TRUE(r.recorder.pushes.empty());
  EXPECT_EQ(r.Feed(HandFrame(1, 2, 1, false, f)), 1);  // the push state is free again
  EXPECT_EQ(r.Feed(HandFrame(1, 2, 2, true, f)), 1);
  EXPECT_EQ(r.recorder.pushes.size(), 1u);

  r.assembler.ExpectReply(7);
  EXPECT_EQ(r.Feed(HandFrame(2, 7, 1, false, f)), 1);
  EXPECT_EQ(r.Feed(HandFrame(2, 7, 2, false, f)), 1);
  EXPECT_EQ(r.Feed(HandFrame(2, 7, 3, true, f)), 0);
  uint32_t id = 1;
  // Either output can be of no interest: null is accepted for the index. The id is 0 because going
  // over the cap also ends the waiting for reply 7.
  r.assembler.GetExpectedReply(&id, nullptr);
  EXPECT_EQ(id, 0u);
  EXPECT_TRUE(r.recorder.replies.empty());
}

// From a message to frames and back, with AES, several fragments and uneven reads.
TEST(NbxFrameTest, EndToEndThroughCodecFramesAndReassembly) {
  NbxMessage m;
  m.header[1] = 221170;
  Bytes data = Pattern(12000, 9);
  SetMessageData(&m, data.data(), data.size());
  NbxBuffer chunks;
  ASSERT_EQ(EncodeMessage(m, kKey, 128, kNbxCodecAes, 0, 4000, chunks), 1);
  NbxFrameWriter writer;
  Sent sent = WriteMessage(writer, ToBytes(chunks), false, true);
  // Three frames of 4000 would hold exactly the 12000 data bytes; what the codec adds around them
  // needs a fourth.
  EXPECT_EQ(sent.frames.size(), 4u);

  Receiver r;
  std::mt19937 rng(3);
  size_t at = 0;
  while (at < sent.stream.size()) {
    // Reads of 1 to 5000 bytes may end inside a frame or, as a full frame has 4060 bytes, reach
    // into the next.
    size_t n = std::min<size_t>(sent.stream.size() - at, 1 + rng() % 5000);
    ASSERT_EQ(r.reader.Feed(sent.stream.data() + at, n), 1);
    at += n;
  }
  ASSERT_EQ(r.recorder.pushes.size(), 1u);
  const Bytes& reassembled = r.recorder.pushes[0];
  std::unique_ptr<NbxRouteBlock> route;
  std::unique_ptr<NbxMessage> out;
  // Decoding takes the message as delivered, route block included, with the same key and codec
  // settings as the encoding above.
  ASSERT_EQ(DecodeMessage(reassembled.data(), reassembled.size(), &route, &out, kKey, 128,
                          kNbxCodecAes, 0, 4000),
            1);
  EXPECT_EQ(route->messageId, 1u);
  EXPECT_EQ(out->Id(), 221170u);
  ASSERT_EQ(out->length, data.size());
  EXPECT_EQ(Bytes(out->data.get(), out->data.get() + out->length), data);
}

}  // namespace
