// The replay file as written and read: exact header bytes of both formats, the body's size and
// compression, the name and version checks, and damaged files refused without a read past the
// buffer and without touching the application's own user and chair.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "engine/core/compress.h"
#include "panels/replay_panel.h"
#include "tests/panels/replay_fixture.h"

namespace {

using namespace replaytest;
using replay::ReadU32;
using replay::WriteU32;

// A 32-bit word expected at a byte offset, for the tables that check headers and blocks.
struct Field {
  uint32_t pos;
  uint32_t value;
};

std::string Bytes(const std::string& file, uint32_t pos, uint32_t n) { return file.substr(pos, n); }
// Does not check the range: four bytes must exist at pos, so the tests assert the string's size
// first.
uint32_t Word(const std::string& s, uint32_t pos) {
  return ReadU32(reinterpret_cast<const uint8_t*>(s.data()) + pos);
}
void SetWord(std::string& s, uint32_t pos, uint32_t v) {
  WriteU32(reinterpret_cast<uint8_t*>(s.data()) + pos, v);
}

// The body of a saved file, by the header's body size.
std::string Body(const replay::ReplayLayout& l, const std::string& file) {
  uint32_t size = Word(file, l.bodySizePos);
  auto body = engine::ZlibUncompress(&size, reinterpret_cast<const uint8_t*>(file.data()) + l.headerSize,
                                     static_cast<uint32_t>(file.size() - l.headerSize));
  // A body that cannot be unpacked gives an empty string, which the size checks in the tests then
  // report.
  return body ? std::string(reinterpret_cast<char*>(body.get()), size) : std::string();
}

// A file of this header and body: the body compressed, its size written into the header.
std::string Pack(const replay::ReplayLayout& l, std::string header, const std::string& body) {
  uint32_t packedSize = 0;
  auto packed = engine::ZlibCompress(&packedSize, reinterpret_cast<const uint8_t*>(body.data()),
                                     static_cast<uint32_t>(body.size()));
  // Sets the body size whatever the header held before. A test that wants a wrong size must
  // therefore change the finished file.
  SetWord(header, l.bodySizePos, static_cast<uint32_t>(body.size()));
  return header + std::string(reinterpret_cast<char*>(packed.get()), packedSize);
}

// Game block, three chairs of 192 bytes and the three records of Hand(), each with 12 bytes before
// its data: 216 + 576 + 17 + 17 + 16 = 842.
constexpr uint32_t kBodyV1 = 216 + 3 * 192 + (12 + 5) + (12 + 5) + (12 + 4);

TEST_F(ReplayTest, FirstFormatHeaderBodyAndFileLength) {
  CReplayV1 panel;
  const std::string file = Record(panel, Hand());
  ASSERT_GT(file.size(), 108u);
  // The mark takes 6 bytes and the game's name 10 here, against 5 and 11 in the second format.
  // Both add up to 16, but the name starts one byte later.
  EXPECT_EQ(Bytes(file, 0, 6), std::string("VqRep\0", 6));
  EXPECT_EQ(Bytes(file, 6, 10), std::string("qdzv\0\0\0\0\0\0", 10));
  // Dates and times are decimal digits in one number: 2017 * 10000 + 2 * 100 + 3 = 20170203 and 9
  // * 10000 + 5 * 100 + 7 = 90507. 900 is the time of the last record, 300 + 600, and 0xFFFFFFFF
  // means no key record.
  const Field fields[] = {{16, 77},       {20, 14},       {24, 0},     {52, 3},
                          {56, 900},      {60, 0xFFFFFFFF}, {64, kBodyV1}, {68, 1001},
                          {72, 1},        {76, 20170203}, {80, 90507}, {84, 20170203},
                          {88, 90507}};
  for (const Field& f : fields) EXPECT_EQ(Word(file, f.pos), f.value) << "offset " << f.pos;
  EXPECT_EQ(Bytes(file, 28, 24), std::string(24, '\0'));
  EXPECT_EQ(Bytes(file, 92, 16), std::string(16, '\0'));
  // The rest of the file is exactly one zlib stream of the body.
  const std::string body = Body(replay::kLayoutV1, file);
  ASSERT_EQ(body.size(), kBodyV1);
  uint32_t packedSize = 0;
  // Packing the same body again gives the length the stream should have, so extra bytes after it
  // would show.
  engine::ZlibCompress(&packedSize, reinterpret_cast<const uint8_t*>(body.data()), kBodyV1);
  EXPECT_EQ(file.size(), 108u + packedSize);
  // Game block, then the chairs' records, then the records.
  const Field block[] = {{0, 5}, {4, 12}, {8, 3}, {16, 4}, {20, 1}, {28, 108}, {32, 113},
                         {56, 110}, {60, 109}, {64, 0x1008}};
  // The fixture fills words 8, 9, 10 and 13 with 100 plus their index. The values 108, 113, 110
  // and 109 thus tell which source word landed at which offset.
  for (const Field& f : block) EXPECT_EQ(Word(body, f.pos), f.value) << "block offset " << f.pos;
  // Chair 1's record comes after the game block and chair 0's record; its user is 1001 and its
  // name starts at byte 28.
  EXPECT_EQ(Word(body, 216 + 192 + 0), 1001u);
  EXPECT_EQ(body.substr(216 + 192 + 28, 3), std::string("乙\0", 3));
  const uint32_t rec = 216 + 3 * 192;
  // A record is time, id and data length, then the data without padding. The next one therefore
  // starts at 12 + 5 = 17, which is not a multiple of four.
  EXPECT_EQ(Word(body, rec), 0u);
  EXPECT_EQ(Word(body, rec + 4), 211040u);
  EXPECT_EQ(Word(body, rec + 8), 5u);
  EXPECT_EQ(body.substr(rec + 12, 5), "start");
  EXPECT_EQ(Word(body, rec + 17), 300u);
}

TEST_F(ReplayTest, SecondFormatHeaderAndBlocks) {
  app_.SetMatchClient(1);
  app_.Match().SetName("周赛");
  nbx::hall::TableHead& head = app_.Head();
  head.SetRoomId(9);
  head.SetWord1(44);
  head.SetTableNumber(6);
  // Two players although the fixture seats three: the number of player blocks in the body has to
  // follow the table head.
  head.SetPlayerCount(2);
  head.SetWord35(0);
  head.SetText(144, 16, "第一轮");
  head.SetText(160, 84, "决赛桌");
  app_.ApplyTableHead();
  app_.StartupPlayer(0).SetUserId(1001);
  app_.StartupPlayer(0).SetName("乙");
  app_.StartupPlayer(0).SetMatchScore(321);
  app_.StartupPlayer(0).SetNextGradeScore(264);
  CReplayV2 panel;
  const std::string file = Record(panel, Hand());
  ASSERT_GT(file.size(), 172u);
  EXPECT_EQ(Bytes(file, 0, 5), "VqRep");
  EXPECT_EQ(Bytes(file, 5, 11), std::string("qdzv\0\0\0\0\0\0\0", 11));
  // 252 bytes of table block, two players of 180, three record heads and 5 + 5 + 4 = 14 bytes of
  // data make 662.
  const uint32_t bodySize = 252 + 2 * 180 + 12 * 3 + 14;
  const Field fields[] = {{16, 14}, {20, 0},  {48, 3},  {52, 900}, {56, 0xFFFFFFFF},
                          {60, bodySize}, {64, 1001}, {68, 1}, {136, 20170203}, {140, 90507},
                          {144, 20170203}, {148, 90507}, {152, 44}};
  for (const Field& f : fields) EXPECT_EQ(Word(file, f.pos), f.value) << "offset " << f.pos;
  EXPECT_EQ(Bytes(file, 72, 5), std::string("周赛\0", 5));
  EXPECT_EQ(Bytes(file, 24, 24), std::string(24, '\0'));
  const std::string body = Body(replay::kLayoutV2, file);
  ASSERT_EQ(body.size(), bodySize);
  EXPECT_EQ(Word(body, 0), 9u);
  EXPECT_EQ(Word(body, 4), 44u);
  EXPECT_EQ(Word(body, 8), 6u);
  EXPECT_EQ(Word(body, 12), 2u);
  // The texts set at 144 and 160 of the table head appear at 44 and 60 of the block, both 100
  // bytes lower.
  EXPECT_EQ(body.substr(44, 7), std::string("第一轮\0", 7));
  EXPECT_EQ(body.substr(60, 7), std::string("决赛桌\0", 7));
  EXPECT_EQ(Word(body, 252 + 0), 1001u);
  EXPECT_EQ(Word(body, 252 + 76), 264u);
  EXPECT_EQ(Word(body, 252 + 88), 321u);
}

// The name sits at byte 6 in one format and at byte 5 in the other, so each reader finds it
// shifted. The load ends with one message and no data kept.
TEST_F(ReplayTest, AFileOfTheOtherFormatFailsTheNameCheck) {
  CReplayV1 v1;
  const std::string first = Record(v1, Hand());
  app_.SetMatchClient(1);
  CReplayV2 v2;
  const std::string second = Record(v2, Hand());
  struct Case {
    CReplayPanel* reader;
    const std::string* file;
  } cases[] = {{&v2, &first}, {&v1, &second}};
  for (const Case& c : cases) {
    frame_.boxes.clear();
    EXPECT_EQ(Load(*c.reader, *c.file), 0);
    EXPECT_EQ(c.reader->GetData().GetLength(), 0);
    ASSERT_EQ(frame_.boxes.size(), 1u);
    EXPECT_EQ(frame_.boxes[0], "游戏类型不符，请选择本游戏的Replay");
    EXPECT_EQ(frame_.lastSeconds, 10);
  }
}

class Version141App : public GameApp {
 public:
  // The name is the same as in the recorded file, so the name check passes and the version, 14,1
  // against 14,0, is the one difference left.
  Version141App() : GameApp("qdzv", 31353, 14, 1) {}
  int GetChairCount() const override { return 3; }
};

TEST_F(ReplayTest, AnOlderVersionShowsBothVersionsAndStillPlays) {
  CReplayV1 writer;
  const std::string file = Record(writer, Hand());
  // Created after the recording, so that the file still carries the old version. The load then
  // works on this application, which is why it needs the frame and takes over the file's user and
  // chair.
  Version141App newer;
  newer.SetGameFrame(&frame_);
  CReplayV1 reader;
  RecordingDispatcher sink;
  reader.SetDispatcher(&sink);
  ASSERT_EQ(Load(reader, file), 1);
  ASSERT_EQ(frame_.boxes.size(), 1u);
  EXPECT_EQ(frame_.boxes[0], "当前游戏版本:14,1，录像版本:14,0,可能出现无法预料的观看错误!");
  // A step sends the due record and returns the wait until the next one: from 0 to 300 ms.
  EXPECT_EQ(reader.StepReplay(), 300);
  EXPECT_EQ(sink.Ids(), std::vector<uint32_t>{211040});
  EXPECT_EQ(newer.GetUserId(), 1001);
  EXPECT_EQ(newer.GetChairNo(), 1);
}

TEST_F(ReplayTest, NoRecordsLoadsWithNothingToStep) {
  CReplayV1 panel;
  const std::string file = Record(panel, {});
  RecordingDispatcher sink;
  panel.SetDispatcher(&sink);
  ASSERT_EQ(Load(panel, file), 1);
  // -1 means there is nothing to step to. Seeking past the end must not send anything either.
  EXPECT_EQ(panel.StepReplay(), -1);
  panel.SeekToTime(1000);
  EXPECT_TRUE(sink.records.empty());
  // The offset counts from the start of the file, header included: 108 + 216 + 576 = 900, which is
  // also the end of the data here.
  EXPECT_EQ(panel.GetFirstRecordOffset(), 108u + 216 + 3 * 192);
}

// Each damaged file is made from a good one.
struct Damage {
  const char* name;
  // Gets the good file, its header and its unpacked body, and returns the damaged file.
  std::function<std::string(const std::string& file, const std::string& header,
                            const std::string& body)>
      make;
  // The result expected from LoadReplay, 1 for a file that is accepted.
  int loads;
};

TEST_F(ReplayTest, DamagedFilesAreRefusedAndLeaveTheOwnUserAlone) {
  CReplayV1 writer;
  const std::string good = Record(writer, Hand());
  const replay::ReplayLayout& l = replay::kLayoutV1;
  const std::string header = good.substr(0, l.headerSize);
  const std::string body = Body(l, good);
  ASSERT_EQ(body.size(), kBodyV1);
  const uint32_t records = 216 + 3 * 192;
  // Skips the first two records, 12 + 5 bytes each. The record's length word is 8 bytes further
  // on.
  const uint32_t lastRecord = records + 2 * 12 + 10;
  // Changes a copy of the header and packs it with the good body, so that the changed word is the
  // one thing wrong. withBody does the same for a word of the unpacked body.
  auto withHeader = [&](uint32_t pos, uint32_t v) {
    std::string h = header;
    SetWord(h, pos, v);
    return Pack(l, h, body);
  };
  auto withBody = [&](uint32_t pos, uint32_t v) {
    std::string b = body;
    SetWord(b, pos, v);
    return Pack(l, header, b);
  };
  // The key offset counts from the start of the file with the body unpacked. 108 + kBodyV1 - 4
  // leaves four bytes, too few for a record head. The last two cases are valid values and must
  // load.
  const Damage cases[] = {
      {"short file", [&](auto& f, auto&, auto&) { return f.substr(0, 50); }, 0},
      {"header only", [&](auto& f, auto&, auto&) { return f.substr(0, 108); }, 0},
      {"huge body size", [&](auto& f, auto&, auto&) {
         std::string d = f;
         // Written into the finished file, since Pack would put the right size back.
         SetWord(d, l.bodySizePos, 0xFFFFFFF0u);
         return d;
       }, 0},
      {"body size above 64 MiB", [&](auto& f, auto&, auto&) {
         std::string d = f;
         // One byte above the limit of 64 MiB.
         SetWord(d, l.bodySizePos, (64u << 20) + 1);
         return d;
       }, 0},
      {"bad zlib", [&](auto& f, auto&, auto&) {
         std::string d = f;
         // Starts at 110 to leave the two-byte zlib header at 108 intact, so that the error lies
         // within the compressed data.
         for (size_t i = 110; i < d.size(); i += 7) d[i] = static_cast<char>(d[i] ^ 0x5A);
         return d;
       }, 0},
      {"truncated zlib", [&](auto& f, auto&, auto&) { return f.substr(0, 108 + (f.size() - 108) / 2); }, 0},
      {"zlib shorter than the body size", [&](auto& f, auto&, auto&) {
         std::string d = f;
         // The stream itself is good but yields ten bytes fewer than the header promises.
         SetWord(d, l.bodySizePos, kBodyV1 + 10);
         return d;
       }, 0},
      {"record count above the records", [&](auto&, auto&, auto&) { return withHeader(l.countPos, 4); }, 0},
      {"a record past the end", [&](auto&, auto&, auto&) { return withBody(lastRecord + 8, 5000); }, 0},
      {"key offset outside", [&](auto&, auto&, auto&) { return withHeader(l.keyPos, 108 + kBodyV1 - 4); }, 0},
      {"key offset inside the header", [&](auto&, auto&, auto&) { return withHeader(l.keyPos, 0); }, 0},
      {"key offset negative", [&](auto&, auto&, auto&) { return withHeader(l.keyPos, 0x80000000u); }, 0},
      {"chair count 9", [&](auto&, auto&, auto&) { return withBody(8, 9); }, 0},
      {"own chair 8", [&](auto&, auto&, auto&) { return withHeader(l.chairPos, 8); }, 0},
      {"name without NUL", [&](auto&, auto&, auto&) {
         std::string h = header;
         // Fills the whole name field, so that a reader looking for its end would run on into the
         // next fields.
         for (uint32_t i = 0; i < l.nameSize; ++i) h[l.namePos + i] = 'q';
         return Pack(l, h, body);
       }, 0},
      {"key offset -1", [&](auto& f, auto&, auto&) { return f; }, 1},
      {"key record at the last record", [&](auto&, auto&, auto&) { return withHeader(l.keyPos, 108 + lastRecord); }, 1},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    // 555 and chair 2 differ from the 1001 and chair 1 in the file, so a load that fails halfway
    // would show if it had already taken them over.
    app_.CommandLine().userId = 555;
    app_.SetChairNo(2);
    frame_.boxes.clear();
    const std::string file = c.make(good, header, body);
    // An exact-size copy, so that ASan sees any read past the file.
    std::vector<uint8_t> exact(file.begin(), file.end());
    CReplayV1 reader;
    EXPECT_EQ(reader.LoadReplay(exact.data(), static_cast<uint32_t>(exact.size())), c.loads);
    if (c.loads) {
      EXPECT_EQ(app_.GetUserId(), 1001);
      EXPECT_EQ(app_.GetChairNo(), 1);
    } else {
      EXPECT_EQ(reader.GetData().GetLength(), 0);
      EXPECT_EQ(app_.GetUserId(), 555);
      EXPECT_EQ(app_.GetChairNo(), 2);
      // Damaged files are refused without a message, unlike a file with another game's name.
      EXPECT_TRUE(frame_.boxes.empty());
      EXPECT_EQ(reader.StepReplay(), -1);
    }
  }
}

TEST_F(ReplayTest, AFileAbove64MiBIsRefusedBeforeItIsRead) {
  const std::string big = folders_.exe.File("big.vqrep");
  {
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Seeking to 64 MiB and writing one byte makes the file one byte too long without writing the
    // rest of its content.
    std::fseek(f, (64L << 20), SEEK_SET);
    std::fputc(0, f);
    std::fclose(f);
  }
  CReplayV1 panel;
  app_.CommandLine().userId = 555;
  panel.OpenReplayFile(folders_.exe.program() + "big.vqrep");
  EXPECT_EQ(panel.GetData().GetLength(), 0);
  // The refusal must come before the application switches to replay mode or takes over a user.
  EXPECT_EQ(app_.IsReplayMode(), 0);
  EXPECT_EQ(app_.GetUserId(), 555);
}

}  // namespace
