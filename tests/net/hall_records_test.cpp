#include "net/hall_records.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace nbx::hall;

UserRecord MakeUser(int32_t id, int32_t chair, int32_t lookOn = 0) {
  UserRecord u;
  u.SetUserId(id);
  u.SetChair(chair);
  u.SetLookOn(lookOn);
  u.SetName("玩家");
  return u;
}

TEST(HallRecords, SizesAreExact) {
  EXPECT_EQ(UserRecord::kSize, 320u);
  EXPECT_EQ(RoomRecord::kSize, 444u);
  EXPECT_EQ(TableRecord::kSize, 176u);
  EXPECT_EQ(RoomEntry::kSize, 64u);
  EXPECT_EQ(LeaveRecord::kSize, 188u);
  EXPECT_EQ(UrlRecord::kSize, 544u);
  EXPECT_EQ(RoomSwitchRecord::kSize, 160u);
  EXPECT_EQ(SignAnswer::kSize, 272u);
  EXPECT_EQ(PlayerLeftRecord::kSize, 16u);
  EXPECT_EQ(HallStartupData::EncodedSize(1, 0, 0), 980u + 320u);
  EXPECT_EQ(HallStartupData::EncodedSize(2, 1, 3), 980u + 960u + 128u + 192u);
}

TEST(HallRecords, FieldsAreLittleEndianAtTheirOffsets) {
  LeaveRecord r;
  r.SetClientWindow(0x01020304);
  r.SetRoomId(-2);
  EXPECT_EQ(r.data()[0], 0x04);
  EXPECT_EQ(r.data()[3], 0x01);
  EXPECT_EQ(r.data()[36], 0xFE);
  EXPECT_EQ(r.data()[39], 0xFF);
  EXPECT_EQ(r.RoomId(), -2);
}

TEST(HallRecords, TextIsCutOnACharacterBoundary) {
  UserRecord u;
  // 15 one-byte characters then a two-byte one: 17 bytes into a 16-byte field (15 + NUL).
  u.SetRemark(std::string(15, 'a') + "两");
  EXPECT_EQ(u.Remark(), std::string(15, 'a'));
  u.SetRemark(std::string(14, 'a') + "两");
  EXPECT_EQ(u.Remark().size(), 14u);  // the two-byte character does not fit beside the NUL
  u.SetRemark(std::string(13, 'a') + "两");
  EXPECT_EQ(u.Remark(), std::string(13, 'a') + "两");
}

TEST(HallStartup, RoundTripKeepsPlayersLookersLevelsAndRooms) {
  HallStartupData d;
  d.room.SetRoomId(7);
  d.room.SetLevelNamesFlag(1);
  d.room.SetData(100, 0x5A);  // an unnamed byte is carried unchanged
  d.table.SetTableNumber(3);
  d.players = {MakeUser(11, 2), MakeUser(12, 0)};
  d.lookers = {MakeUser(13, 2, 1)};
  d.levelNames = "新手|入门||高手";
  d.switchKind = 1;
  RoomEntry e;
  e.SetKey(5);
  e.SetRanges(1000, 5000, 0, 0);
  d.roomList = {e};

  std::vector<uint8_t> bytes = d.Encode();
  ASSERT_EQ(bytes.size(), HallStartupData::EncodedSize(2, 1, 1));
  // The level text stands 960 bytes after the first player record.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 620 + 960, 4), "新手");

  auto back = HallStartupData::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->table.PlayerCount(), 2);
  EXPECT_EQ(back->table.LookerCount(), 1);
  EXPECT_EQ(back->room.RoomListCount(), 1);
  EXPECT_EQ(back->room.data()[100], 0x5A);
  ASSERT_EQ(back->players.size(), 2u);
  EXPECT_EQ(back->players[0].UserId(), 11);
  EXPECT_EQ(back->players[1].Chair(), 0);
  ASSERT_EQ(back->lookers.size(), 1u);
  EXPECT_EQ(back->lookers[0].LookOn(), 1);
  EXPECT_EQ(back->levelNames, "新手|入门||高手");
  EXPECT_EQ(back->switchKind, 1);
  ASSERT_EQ(back->roomList.size(), 1u);
  EXPECT_EQ(back->roomList[0].SilverHigh(), 5000);

  // Padded to whole cipher blocks, it still decodes.
  std::vector<uint8_t> padded = PadToBlocks(bytes);
  EXPECT_EQ(padded.size() % 16, 0u);
  EXPECT_TRUE(HallStartupData::Decode(padded.data(), padded.size()).has_value());
}

TEST(HallStartup, MalformedImagesAreRefused) {
  HallStartupData d;
  d.players = {MakeUser(11, 1)};
  std::vector<uint8_t> good = d.Encode();
  ASSERT_TRUE(HallStartupData::Decode(good.data(), good.size()).has_value());

  struct Case {
    const char* what;
    size_t offset;  // a 32-bit word to overwrite; SIZE_MAX: cut the image instead
    int32_t value;
    size_t cut;
  };
  const Case cases[] = {
      {"one byte short", SIZE_MAX, 0, 1},
      {"no room for the level text", SIZE_MAX, 0, 360},
      {"player count beyond the bytes", 444 + 8, 2, 0},
      {"player count beyond eight", 444 + 8, 9, 0},
      {"negative player count", 444 + 8, -1, 0},
      {"looker count beyond sixty-four", 444 + 12, 65, 0},
      {"room list beyond the bytes", 328, 1, 0},
      {"negative room list", 328, -5, 0},
      {"chair beyond eight", 620 + 144, 8, 0},
      {"negative chair", 620 + 144, -1, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.offset == SIZE_MAX) {
      bytes.resize(bytes.size() - c.cut);
    } else {
      for (int i = 0; i < 4; ++i)
        bytes[c.offset + i] = static_cast<uint8_t>(uint32_t(c.value) >> (8 * i));
    }
    EXPECT_FALSE(HallStartupData::Decode(bytes.data(), bytes.size()).has_value()) << c.what;
  }
  EXPECT_FALSE(HallStartupData::Decode(nullptr, 0).has_value());
}

TEST(HallStartup, RoomListHeaderCountMismatchLeavesTheListEmpty) {
  HallStartupData d;
  d.players = {MakeUser(11, 0)};
  RoomEntry e;
  e.SetKey(1);
  d.roomList = {e, e};
  std::vector<uint8_t> bytes = d.Encode();
  size_t header = 620 + 320 + 360;
  bytes[header + 8] = 3;  // the header says three entries, the room record two
  auto back = HallStartupData::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->roomList.empty());
}

TEST(HallRecords, TextsMustEndWithinTheirFields) {
  SignAnswer a;
  a.SetSign("签名");
  a.SetToken(0xDEADBEEF);
  ASSERT_TRUE(a.Sign().has_value());
  EXPECT_EQ(*a.Sign(), "签名");
  std::memset(a.data() + 8, 'x', 256);
  EXPECT_FALSE(a.Sign().has_value());
  EXPECT_EQ(a.Token(), 0xDEADBEEFu);

  UrlRecord u;
  u.SetUrl(std::string(400, 'h'));  // cut to 255 and a NUL
  ASSERT_TRUE(u.Url().has_value());
  EXPECT_EQ(u.Url()->size(), 255u);

  std::vector<uint8_t> shortPayload(271, 0);
  EXPECT_FALSE(DecodeRecord<SignAnswer>(shortPayload.data(), shortPayload.size()).has_value());
  shortPayload.resize(272);
  EXPECT_TRUE(DecodeRecord<SignAnswer>(shortPayload.data(), shortPayload.size()).has_value());
}

// Every kind but the two leave records is enciphered; a number that is no kind is not.
TEST(HallRecords, EncipheredKinds) {
  const std::set<uint32_t> enciphered = {kStartupData, kLookerEnter,   kPlayerLeft, kPlayerDetail,
                                         kUrl,         kHallUnknown13, kSignAnswer, kRoomSwitch};
  const std::set<uint32_t> plain = {kLeave, kLeaveAfterBreak};
  for (uint32_t k : enciphered) EXPECT_TRUE(IsEncipheredKind(k)) << k;
  for (uint32_t k : plain) EXPECT_FALSE(IsEncipheredKind(k)) << k;
  for (uint32_t k = 0; k <= kRoomSwitch + 1; ++k) {
    if (!enciphered.count(k) && !plain.count(k)) {
      EXPECT_FALSE(IsEncipheredKind(k)) << k;
    }
  }
}

}  // namespace
