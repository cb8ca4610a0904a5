// The records of a table-game replay that the application itself reads back: the 192-byte
// player record (a chair's UserRecord in compact order) with its writer. GameApp restores a
// chair from it with ConvertUserRecord148, and the room from the game block's first 68 bytes
// (a RoomBrief) with SetRoomBrief.
#pragma once

#include <cstdint>

#include "net/hall_records.h"

// Player record of the first replay format.
struct ReplayPlayerRecordV1 : nbx::hall::FixedRecord<192> {
  static constexpr size_t kNameSize = 32;
  static constexpr size_t kRemarkSize = 16;
  static constexpr size_t kLevelNameSize = 16;

  int32_t UserId() const { return I32(0); }
  uint32_t Status() const { return U32(4); }
  int32_t Word2() const { return I32(8); }
  int32_t Chair() const { return I32(12); }
  int32_t Sex() const { return I32(16); }
  int32_t Word18() const { return I32(20); }
  int32_t Avatar() const { return I32(24); }
  std::string Name() const { return Text(28, kNameSize); }
  std::string Remark() const { return Text(60, kRemarkSize); }
  int32_t Silver() const { return I32(76); }
  int32_t LevelId() const { return I32(80); }
  std::string LevelName() const { return Text(84, kLevelNameSize); }
  int32_t Score() const { return I32(100); }
  int32_t Word28() const { return I32(104); }
  int32_t Wins() const { return I32(108); }
  int32_t Losses() const { return I32(112); }
  int32_t Draws() const { return I32(116); }
  int32_t Games() const { return I32(120); }
  int32_t Seconds() const { return I32(124); }
};
static_assert(sizeof(ReplayPlayerRecordV1) == 192);

// The player record of one chair, as the recorder writes it.
ReplayPlayerRecordV1 MakeReplayPlayerRecordV1(const nbx::hall::UserRecord& user);
