/*
 * Pins the byte layout of the hall records and of the two startup images built from them. Records
 * are tested alone first: size, word offsets, byte order and text limits. The startup tests then
 * encode records into one image, check where the parts stand, and decode it again. Damaged images
 * are made by overwriting words or cutting the end of a good one, so the numeric offsets in those
 * tests depend on the record sizes checked at the top.
 */
#include "net/hall_records.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace nbx::hall;

// Builds the smallest user record the startup tests need. A lookOn of 0 is used for seated players
// and 1 for lookers.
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
  // The fixed part of 980 bytes is a 444-byte room record, a 176-byte table record and 360 bytes
  // for the level text. Without rooms there is no list header.
  EXPECT_EQ(HallStartupData::EncodedSize(1, 0, 0), 980u + 320u);
  // Two players and one looker take 3 * 320 = 960 bytes. Three rooms take 3 * 64 = 192, after a
  // 128-byte list header, which gives 2260 in all.
  EXPECT_EQ(HallStartupData::EncodedSize(2, 1, 3), 980u + 960u + 128u + 192u);
}

TEST(HallRecords, NewRecordSizesAreExact) {
  EXPECT_EQ(ServerUserRecord::kSize, 136u);
  EXPECT_EQ(StartupPlayerRecord::kSize, 288u);
  EXPECT_EQ(TableHead::kSize, 244u);
  EXPECT_EQ(RoomBrief::kSize, 68u);
  EXPECT_EQ(MatchRecord::kSize, 1480u);
}

// Each word accessor writes its own offset and nothing else.
template <typename R>
void CheckWordOffsets(const std::vector<std::pair<size_t, void (R::*)(int32_t)>>& setters,
                      const std::vector<std::pair<size_t, int32_t (R::*)() const>>& getters) {
  // Setters and getters are paired by position, so both lists must name the same fields in the
  // same order. The assertion stops the test before the loop could index past the shorter list.
  ASSERT_EQ(setters.size(), getters.size());
  for (size_t i = 0; i < setters.size(); ++i) {
    // A fresh record for each field keeps an earlier write from hiding a wrong offset. The value
    // grows with i, so neighbouring fields never get the same number.
    R r;
    (r.*setters[i].second)(0x11223344 + static_cast<int32_t>(i));
    // The raw word is read at the setter's offset; the getter's offset only labels a failure.
    EXPECT_EQ(r.I32(setters[i].first), 0x11223344 + static_cast<int32_t>(i)) << setters[i].first;
    EXPECT_EQ((r.*getters[i].second)(), 0x11223344 + static_cast<int32_t>(i)) << getters[i].first;
    R expect;
    // The same word written directly into a second fresh record must give an equal record, which
    // shows that the named setter changed no other byte.
    expect.SetI32(setters[i].first, 0x11223344 + static_cast<int32_t>(i));
    EXPECT_TRUE(r == expect) << "offset " << setters[i].first << " touched other bytes";
  }
}

TEST(HallRecords, RoomRecordWordsAtTheirOffsets) {
  using R = RoomRecord;
  CheckWordOffsets<R>({{12, &R::SetNotifyFileId}, {16, &R::SetOptions}, {276, &R::SetHallId},
                       {288, &R::SetNoticePeriod}, {292, &R::SetConfigs}, {296, &R::SetField820},
                       {304, &R::SetField828}, {308, &R::SetExtFlags}, {312, &R::SetMinSilver},
                       {320, &R::SetLevelNamesFlag}},
                      {{12, &R::NotifyFileId}, {16, &R::Options}, {276, &R::HallId},
                       {288, &R::NoticePeriod}, {292, &R::Configs}, {296, &R::Field820},
                       {304, &R::Field828}, {308, &R::ExtFlags}, {312, &R::MinSilver},
                       {320, &R::LevelNamesFlag}});
  RoomRecord r;
  r.SetAdvertHost("ad.example");
  r.SetNotifyHost("note.example");
  // Reading by raw offset and by name separates a wrong offset from a wrong accessor: if the
  // setter and getter shared the same mistake, the named check alone would still pass.
  EXPECT_EQ(r.Text(84, 64), "ad.example");
  EXPECT_EQ(r.Text(148, 64), "note.example");
  EXPECT_EQ(r.AdvertHost(), "ad.example");
  EXPECT_EQ(r.NotifyHost(), "note.example");
}

TEST(HallRecords, UserAndServerRecordWordsAtTheirOffsets) {
  using U = UserRecord;
  CheckWordOffsets<U>({{72, &U::SetWord18}, {108, &U::SetMinutes}, {112, &U::SetWord28},
                       {116, &U::SetWord29}, {120, &U::SetWins}, {124, &U::SetLosses},
                       {128, &U::SetDraws}, {132, &U::SetGames}, {136, &U::SetSeconds},
                       {164, &U::SetWord41}},
                      {{72, &U::Word18}, {108, &U::Minutes}, {112, &U::Word28}, {116, &U::Word29},
                       {120, &U::Wins}, {124, &U::Losses}, {128, &U::Draws}, {132, &U::Games},
                       {136, &U::Seconds}, {164, &U::Word41}});
  using S = ServerUserRecord;
  CheckWordOffsets<S>(
      {{0, &S::SetUserId}, {8, &S::SetWord2}, {12, &S::SetTable}, {16, &S::SetChair},
       {20, &S::SetSex}, {24, &S::SetWord18}, {28, &S::SetWord29}, {32, &S::SetAvatar},
       {84, &S::SetSilver}, {88, &S::SetLevelId}, {92, &S::SetScore}, {96, &S::SetWord28},
       {100, &S::SetWins}, {104, &S::SetLosses}, {108, &S::SetDraws}, {112, &S::SetGames},
       {116, &S::SetSeconds}},
      {{0, &S::UserId}, {8, &S::Word2}, {12, &S::Table}, {16, &S::Chair}, {20, &S::Sex},
       {24, &S::Word18}, {28, &S::Word29}, {32, &S::Avatar}, {84, &S::Silver}, {88, &S::LevelId},
       {92, &S::Score}, {96, &S::Word28}, {100, &S::Wins}, {104, &S::Losses}, {108, &S::Draws},
       {112, &S::Games}, {116, &S::Seconds}});
  ServerUserRecord s;
  s.SetName(std::string(40, 'n'));  // cut to its 32-byte field with the NUL
  s.SetRemark("备注");
  EXPECT_EQ(s.Name(), std::string(31, 'n'));
  EXPECT_EQ(s.Text(68, 16), "备注");
  // The name field ends at byte 67, just before the remark at 68, so 31 characters fill bytes 36
  // to 66 and the NUL takes the last one.
  EXPECT_EQ(s.data()[67], 0);
}

TEST(HallRecords, StartupPlayerTableHeadBriefAndMatchOffsets) {
  using P = StartupPlayerRecord;
  CheckWordOffsets<P>(
      {{0, &P::SetUserId}, {8, &P::SetSex}, {12, &P::SetWord18}, {16, &P::SetAvatar},
       {88, &P::SetGradeKnown}, {96, &P::SetGrade}, {100, &P::SetGradeScore}, {184, &P::SetRank},
       {188, &P::SetMatchScore}, {192, &P::SetSilver}, {196, &P::SetWins}, {200, &P::SetLosses},
       {204, &P::SetDraws}, {208, &P::SetGames}, {212, &P::SetWord28}, {216, &P::SetSeconds},
       {264, &P::SetNextGradeScore}},
      {{0, &P::UserId}, {8, &P::Sex}, {12, &P::Word18}, {16, &P::Avatar}, {88, &P::GradeKnown},
       {96, &P::Grade}, {100, &P::GradeScore}, {184, &P::Rank}, {188, &P::MatchScore},
       {192, &P::Silver}, {196, &P::Wins}, {200, &P::Losses}, {204, &P::Draws}, {208, &P::Games},
       {212, &P::Word28}, {216, &P::Seconds}, {264, &P::NextGradeScore}});
  using T = TableHead;
  CheckWordOffsets<T>({{0, &T::SetRoomId}, {4, &T::SetWord1}, {8, &T::SetTableNumber},
                       {12, &T::SetPlayerCount}, {140, &T::SetWord35}},
                      {{0, &T::RoomId}, {4, &T::Word1}, {8, &T::TableNumber},
                       {12, &T::PlayerCount}, {140, &T::Word35}});
  using B = RoomBrief;
  CheckWordOffsets<B>({{0, &B::SetRoomId}, {4, &B::SetTableNumber}, {8, &B::SetPlayerCount},
                       {16, &B::SetOptions}, {64, &B::SetConfigs}},
                      {{0, &B::RoomId}, {4, &B::TableNumber}, {8, &B::PlayerCount},
                       {16, &B::Options}, {64, &B::Configs}});
  MatchRecord m;
  m.SetName("周末赛");
  m.SetAwardUrl("http://award.example/");
  EXPECT_EQ(m.Text(72, 128), "周末赛");
  EXPECT_EQ(m.Text(200, 128), "http://award.example/");
  // A round trip through bytes keeps every byte, named or not.
  m.SetData(1479, 0x7F);
  // Byte 1479 is the last of the 1480, so the round trip also covers the very end of the record.
  std::vector<uint8_t> bytes;
  m.AppendTo(bytes);
  auto back = DecodeRecord<MatchRecord>(bytes.data(), bytes.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(*back == m);
  // A record decodes only when its full size is there; one missing byte is enough to refuse it.
  EXPECT_FALSE(DecodeRecord<MatchRecord>(bytes.data(), bytes.size() - 1).has_value());
}

TEST(HallRecords, FieldsAreLittleEndianAtTheirOffsets) {
  LeaveRecord r;
  r.SetClientWindow(0x01020304);
  // As a 32-bit two's complement word, -2 is FE FF FF FF in memory order, so bytes 36 and 39 show
  // both the byte order and the sign.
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
  // Cutting by bytes alone would keep no half here, since the NUL already takes the 16th byte. The
  // case with 14 characters below is the one where a plain cut would leave half a character.
  EXPECT_EQ(u.Remark(), std::string(15, 'a'));
  u.SetRemark(std::string(14, 'a') + "两");
  EXPECT_EQ(u.Remark().size(), 14u);  // the two-byte character does not fit beside the NUL
  // 13 + 2 + 1 for the NUL is exactly 16, the longest text that still holds the whole character.
  u.SetRemark(std::string(13, 'a') + "两");
  EXPECT_EQ(u.Remark(), std::string(13, 'a') + "两");
}

// Encodes a startup image with every optional part filled and compares what Decode gives back. The
// player, looker and room counts are never set by the test, so they must come from the sizes of
// the vectors.
TEST(HallStartup, RoundTripKeepsPlayersLookersLevelsAndRooms) {
  HallStartupData d;
  d.room.SetRoomId(7);
  d.room.SetLevelNamesFlag(1);
  d.room.SetData(100, 0x5A);  // an unnamed byte is carried unchanged
  d.table.SetTableNumber(3);
  d.players = {MakeUser(11, 2), MakeUser(12, 0)};
  // The looker has chair 2, the same as player 11: a chair number may be shared between a player
  // and a looker.
  d.lookers = {MakeUser(13, 2, 1)};
  // The empty name between the two bars must survive, because a level's position in the text would
  // shift if it were dropped.
  d.levelNames = "新手|入门||高手";
  d.switchKind = 1;
  RoomEntry e;
  e.SetKey(5);
  e.SetRanges(1000, 5000, 0, 0);
  d.roomList = {e};

  std::vector<uint8_t> bytes = d.Encode();
  // 980 + 3 * 320 + 128 + 64 = 2132 bytes.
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
  // 2132 is 4 past a multiple of 16, so padding has to add bytes, and Decode must accept bytes
  // after the last room entry.
  EXPECT_EQ(padded.size() % 16, 0u);
  EXPECT_TRUE(HallStartupData::Decode(padded.data(), padded.size()).has_value());
}

// Starts from one valid image and makes a single change per case, so a refusal can only come from
// that change.
TEST(HallStartup, MalformedImagesAreRefused) {
  HallStartupData d;
  d.players = {MakeUser(11, 1)};
  std::vector<uint8_t> good = d.Encode();
  // Confirms the base image is accepted; without this, the cases below could pass for an unrelated
  // reason.
  ASSERT_TRUE(HallStartupData::Decode(good.data(), good.size()).has_value());

  struct Case {
    const char* what;
    size_t offset;  // a 32-bit word to overwrite; SIZE_MAX: cut the image instead
    int32_t value;
    size_t cut;
  };
  // The good image is 620 + 320 + 360 = 1300 bytes. Offset 444 + 8 is the player count in the
  // table record, 444 + 12 the looker count, 328 the room list count in the room record and 620 +
  // 144 the chair of the first player. A count of 2 would need 1620 bytes, and cutting 360 leaves
  // the records but none of the level text. Chair 8 is the first number past the valid 0 to 7.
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
      // The value is written low byte first, as the records store it. The cast to unsigned turns
      // -1 into four FF bytes.
      for (int i = 0; i < 4; ++i)
        bytes[c.offset + i] = static_cast<uint8_t>(uint32_t(c.value) >> (8 * i));
    }
    EXPECT_FALSE(HallStartupData::Decode(bytes.data(), bytes.size()).has_value()) << c.what;
  }
  EXPECT_FALSE(HallStartupData::Decode(nullptr, 0).has_value());
}

// Two room counts that disagree cost only the room list, and the rest of the image still decodes.
// This differs from a bad count in the room record, which refuses the whole image.
TEST(HallStartup, RoomListHeaderCountMismatchLeavesTheListEmpty) {
  HallStartupData d;
  d.players = {MakeUser(11, 0)};
  RoomEntry e;
  e.SetKey(1);
  d.roomList = {e, e};
  std::vector<uint8_t> bytes = d.Encode();
  // Room and table records, one player and the level text put the list header at 1300.
  size_t header = 620 + 320 + 360;
  // Only the low byte needs changing, since the count is small and stored low byte first.
  bytes[header + 8] = 3;  // the header says three entries, the room record two
  auto back = HallStartupData::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->roomList.empty());
}

// Checks the match image by raw position before the round trip, because Encode and Decode could
// share a wrong offset and still agree with each other.
TEST(MatchStartup, FieldsSitAtTheirOffsetsAndRoundTrip) {
  MatchStartupData d;
  d.room.SetRoomId(300);
  d.room.SetNoticePeriod(45);
  d.table.SetTableNumber(9);
  d.own = MakeUser(42, 3);
  d.match.SetName("周末杯");
  std::vector<uint8_t> bytes = d.Encode();
  // 444 for the room, a gap of 128, 176 for the table, 320 for the player's own record and 1480
  // for the match make 2548. The parts therefore start at 0, 572, 748 and 1068.
  ASSERT_EQ(bytes.size(), 2548u);
  // Reads a little-endian word without the record accessors, so the check does not depend on the
  // code it tests.
  auto word = [&](size_t at) {
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                   uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24);
  };
  EXPECT_EQ(word(0), 300);
  EXPECT_EQ(word(288), 45);
  EXPECT_EQ(word(572), 9);
  EXPECT_EQ(word(748), 42);
  EXPECT_EQ(word(748 + 144), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 1068 + 72), "周末杯");
  // The 128 bytes between the room and table records must be zero.
  for (size_t i = 444; i < 572; ++i) ASSERT_EQ(bytes[i], 0) << i;

  // A deciphered payload carries the padding to whole blocks.
  bytes = PadToBlocks(bytes);
  auto back = MatchStartupData::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->room, d.room);
  EXPECT_EQ(back->table, d.table);
  EXPECT_EQ(back->own, d.own);
  EXPECT_EQ(back->match, d.match);
}

// The image has a fixed size, so one byte less is refused, while the padded image above shows that
// extra bytes are accepted.
TEST(MatchStartup, ShortImagesAndCountsOutOfBoundsAreRefused) {
  std::vector<uint8_t> good = MatchStartupData().Encode();
  EXPECT_FALSE(MatchStartupData::Decode(good.data(), good.size() - 1).has_value());
  EXPECT_FALSE(MatchStartupData::Decode(nullptr, 0).has_value());
  const struct {
    size_t offset;
    // Both counts stand in the table record at 572. The values lie just outside the limits of 8
    // players and 64 lookers, and just below zero.
    int32_t value;
  } cases[] = {{572 + 8, 9}, {572 + 8, -1}, {572 + 12, 65}, {572 + 12, -1}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i)
      bytes[c.offset + i] = static_cast<uint8_t>(uint32_t(c.value) >> (8 * i));
    EXPECT_FALSE(MatchStartupData::Decode(bytes.data(), bytes.size()).has_value())
        << c.offset << " = " << c.value;
  }
}

TEST(HallRecords, TextsMustEndWithinTheirFields) {
  SignAnswer a;
  a.SetSign("签名");
  a.SetToken(0xDEADBEEF);
  ASSERT_TRUE(a.Sign().has_value());
  EXPECT_EQ(*a.Sign(), "签名");
  // Fills the whole 256-byte text field and so removes its NUL. Sign then has no end to find
  // within the field and must return nothing instead of reading on into the next bytes.
  std::memset(a.data() + 8, 'x', 256);
  EXPECT_FALSE(a.Sign().has_value());
  // The token lies outside the filled range, so it stays readable even when the text is not.
  EXPECT_EQ(a.Token(), 0xDEADBEEFu);

  UrlRecord u;
  u.SetUrl(std::string(400, 'h'));  // cut to 255 and a NUL
  ASSERT_TRUE(u.Url().has_value());
  EXPECT_EQ(u.Url()->size(), 255u);

  std::vector<uint8_t> shortPayload(271, 0);
  EXPECT_FALSE(DecodeRecord<SignAnswer>(shortPayload.data(), shortPayload.size()).has_value());
  // All zeros is a valid record, since a zero first byte ends the text at once; only the length
  // decided the refusal before.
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
  // The sweep goes one past kRoomSwitch, so unassigned numbers between the kinds and the first one
  // after it are covered as well.
  for (uint32_t k = 0; k <= kRoomSwitch + 1; ++k) {
    if (!enciphered.count(k) && !plain.count(k)) {
      EXPECT_FALSE(IsEncipheredKind(k)) << k;
    }
  }
}

}  // namespace
