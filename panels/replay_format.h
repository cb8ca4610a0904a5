// The .vqrep replay file: a header stored as it is, then a zlib stream of the body (game block,
// player records, timed message records, optionally one key record). The replay image is the
// header followed by the uncompressed body; every offset counts from the header's first byte.
// The two formats differ only in their header and block layouts, which ReplayLayout describes.
// Everything here is bounded: a file is checked against every length before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/hall_records.h"
#include "platform/clock.h"

namespace replay {

inline constexpr const char* kReplayMagic = "VqRep";
inline constexpr const char* kReplayExtension = ".vqrep";
// A file above this size is refused before it is read; the body-size field is capped likewise.
inline constexpr uint32_t kMaxReplayFileBytes = 64u << 20;
inline constexpr uint32_t kMaxReplayBodyBytes = 64u << 20;
// The most chairs or players a game block may name (the application keeps eight chairs).
inline constexpr uint32_t kMaxReplayPlayers = 8;
// The 12 bytes before a message record's data: time, notification id, data length.
inline constexpr uint32_t kRecordHeadBytes = 12;
// The hand-start notification, after which the key record is dispatched.
inline constexpr uint32_t kHandStartNotifyId = 211040;
inline constexpr int32_t kNoKeyRecord = -1;

// Header and block positions of one format.
struct ReplayLayout {
  uint32_t headerSize;
  uint32_t gameBlockSize;
  uint32_t playerSize;
  uint32_t namePos;
  uint32_t nameSize;
  uint32_t majorPos;
  uint32_t minorPos;
  uint32_t countPos;
  uint32_t lastTimePos;
  uint32_t keyPos;
  uint32_t bodySizePos;
  uint32_t userPos;
  uint32_t chairPos;
  uint32_t startDatePos;
  uint32_t startTimePos;
  uint32_t endDatePos;
  uint32_t endTimePos;
  uint32_t playerCountPos;  // in the game block

  // Image offset of the game block, of player record i, of the first message record.
  uint32_t GameBlockOffset() const { return headerSize; }
  uint32_t PlayerOffset(uint32_t i) const { return headerSize + gameBlockSize + playerSize * i; }
};

// Ordinary tables: 108-byte header, 216-byte game block, 192-byte player records.
inline constexpr ReplayLayout kLayoutV1{108, 216, 192, 6, 10, 20, 24, 52, 56, 60,
                                        64,  68,  72,  76, 80, 84, 88, 8};
// Matches: 172-byte header, 252-byte game block, 180-byte player records.
inline constexpr ReplayLayout kLayoutV2{172, 252, 180, 5, 11, 16, 20, 48, 52, 56,
                                        60,  64,  68,  136, 140, 144, 148, 12};

// The first format's header.
struct VqRepHeaderV1 : nbx::hall::FixedRecord<108> {
  static constexpr uint32_t kGameIdPos = 16;
};
static_assert(sizeof(VqRepHeaderV1) == kLayoutV1.headerSize);

// The second format's header: no game id, the match name and the table head's word 1.
struct VqRepHeaderV2 : nbx::hall::FixedRecord<172> {
  static constexpr uint32_t kMatchNamePos = 72;
  static constexpr uint32_t kMatchNameSize = 64;
  static constexpr uint32_t kHeadWord1Pos = 152;
};
static_assert(sizeof(VqRepHeaderV2) == kLayoutV2.headerSize);

// The first format's game block. Bytes 0 to 67 are a RoomBrief.
struct ReplayGameBlockV1 : nbx::hall::FixedRecord<216> {
  static constexpr uint32_t kRoomId = 0, kTableNo = 4, kChairCount = 8, kRoomOptions = 16,
                            kSilverRoom = 20, kDataWord8 = 28, kDataWord13 = 32,
                            kDataWord10 = 56, kBaseSilver = 60, kRoomConfigs = 64;
  nbx::hall::RoomBrief Brief() const {
    nbx::hall::RoomBrief b;
    b.Load(data(), nbx::hall::RoomBrief::kSize);
    return b;
  }
};
static_assert(sizeof(ReplayGameBlockV1) == kLayoutV1.gameBlockSize);

// The second format's game block, taken from the match table head.
struct ReplayGameBlockV2 : nbx::hall::FixedRecord<252> {
  static constexpr uint32_t kHeadWords0To3 = 0;    // head bytes 0..15
  static constexpr uint32_t kHeadWords29To35 = 16;  // head bytes 116..143
  static constexpr uint32_t kText1 = 44, kText1Size = 16;    // head byte 144
  static constexpr uint32_t kText2 = 60, kText2Size = 192;   // head byte 160
  // Where those come from in the 244-byte head.
  static constexpr uint32_t kHeadWords29Pos = 116, kHeadText1Pos = 144, kHeadText1Size = 16,
                            kHeadText2Pos = 160, kHeadText2Size = 84;
};
static_assert(sizeof(ReplayGameBlockV2) == kLayoutV2.gameBlockSize);

// The second format's player record, taken from a StartupPlayerRecord.
struct ReplayPlayerRecordV2 : nbx::hall::FixedRecord<180> {
  static constexpr uint32_t kNamePos = 20, kNameSize = 32, kRemarkPos = 52, kRemarkSize = 16;
};
static_assert(sizeof(ReplayPlayerRecordV2) == kLayoutV2.playerSize);

// The word copies between a StartupPlayerRecord (first) and its replay record (second).
struct StartupWordMap {
  uint32_t startupPos;
  uint32_t replayPos;
};
inline constexpr StartupWordMap kStartupWords[] = {
    {0, 0},    {4, 4},    {8, 8},    {12, 12},  {16, 16},  {96, 68},  {100, 72},
    {264, 76}, {184, 84}, {188, 88}, {192, 92}, {196, 96}, {200, 100}, {204, 104},
    {208, 108}, {212, 112}};

ReplayPlayerRecordV2 MakeReplayPlayerRecordV2(const nbx::hall::StartupPlayerRecord& p);
// Writes every field the replay record carries into p; the others keep their values.
void RestoreStartupPlayer(nbx::hall::StartupPlayerRecord& p, const ReplayPlayerRecordV2& r);
ReplayGameBlockV2 MakeReplayGameBlockV2(const nbx::hall::TableHead& head);
// Writes head words 0 to 3 and 29 to 35 and the two texts back; the rest keeps its value.
void RestoreTableHead(nbx::hall::TableHead& head, const ReplayGameBlockV2& block);

// The 12 bytes in front of a message record's data.
struct ReplayRecord {
  uint32_t time = 0;  // ms since the start of recording
  uint32_t id = 0;    // notification id
  uint32_t length = 0;
  void WriteTo(uint8_t* out) const;
  static ReplayRecord ReadFrom(const uint8_t* in);
};

uint32_t ReadU32(const uint8_t* p);
void WriteU32(uint8_t* p, uint32_t v);

// The local date as year * 10000 + month * 100 + day, the time as hour * 10000 + minute * 100
// + second.
uint32_t DateNumber(const plat::LocalTime& t);
uint32_t TimeNumber(const plat::LocalTime& t);

// One path component made of a name read as GBK: '\', '/', ':', control characters and ".."
// become '_' (a two-byte character is kept whole, so a trail byte 0x5C stays part of it); an
// empty name or "." becomes "_".
std::string SafePathComponent(std::string_view name);
// "<name>_<y>年<m>月<d>日<h>时<min>分<s>秒" without leading zeros, the name made safe.
std::string ReplayFileBase(std::string_view name, const plat::LocalTime& t);

// Why a replay image does not hold together (empty when it does).
// image holds header + body; it must be at least the header long.
std::string CheckReplayImage(const ReplayLayout& layout, const uint8_t* image, uint32_t length);

// The player count of a game block of this layout inside a checked image.
uint32_t ReplayPlayerCount(const ReplayLayout& layout, const uint8_t* image);

}  // namespace replay
