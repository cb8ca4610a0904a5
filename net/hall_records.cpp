/*
 * Builds and parses the start-up images and settles how texts are cut and payloads padded. A table
 * client's image is its records laid end to end, so each part's position follows from the counts
 * before it, and Encode, EncodedSize and Decode must keep the same order. Decode checks the counts
 * and the total length before it walks the variable part, which is why its loads ignore their
 * results.
 */
#include "net/hall_records.h"

namespace nbx::hall {

bool IsEncipheredKind(uint32_t kind) {
  switch (kind) {
    case kStartupData:
    case kLookerEnter:
    case kPlayerLeft:
    case kPlayerDetail:
    case kUrl:
    case kHallUnknown13:
    case kSignAnswer:
    case kRoomSwitch:
      return true;
    // Unlisted kinds, unknown numbers included, count as plain.
    default:
      return false;
  }
}

size_t GbkPrefixLength(std::string_view text, size_t max) {
  size_t i = 0;
  while (i < text.size() && text[i] != 0) {
    // A lead byte that ends the text counts as one byte. With max 2, the bytes 41 B0 A1 give 1,
    // because the pair would end at 3.
    size_t step = (static_cast<uint8_t>(text[i]) > 0x80 && i + 1 < text.size()) ? 2 : 1;
    if (i + step > max) break;
    i += step;
  }
  return i;
}

// The fixed parts take 444 + 176 + 360 = 980 bytes; 3 players and 2 rooms add 960 and 128 + 128,
// giving 2196.
size_t HallStartupData::EncodedSize(size_t players, size_t lookers, size_t rooms) {
  size_t n = RoomRecord::kSize + TableRecord::kSize + UserRecord::kSize * (players + lookers) +
             kLevelTextSize;
  if (rooms > 0) n += kRoomListHeaderSize + RoomEntry::kSize * rooms;
  return n;
}

std::vector<uint8_t> HallStartupData::Encode() const {
  if (players.size() > kMaxPlayers || lookers.size() > kMaxLookers ||
      roomList.size() > kMaxRoomEntries)
    return {};
  // The counts go into copies, so the image always matches the vectors while this object's own
  // records keep their old values.
  RoomRecord r = room;
  r.SetI32(328, static_cast<int32_t>(roomList.size()));
  TableRecord t = table;
  t.SetI32(8, static_cast<int32_t>(players.size()));
  t.SetI32(12, static_cast<int32_t>(lookers.size()));

  std::vector<uint8_t> out;
  out.reserve(EncodedSize(players.size(), lookers.size(), roomList.size()));
  r.AppendTo(out);
  t.AppendTo(out);
  for (const auto& p : players) p.AppendTo(out);
  for (const auto& l : lookers) l.AppendTo(out);
  FixedRecord<kLevelTextSize> levels;
  levels.SetText(0, kLevelTextSize, levelNames);
  levels.AppendTo(out);
  // An empty list writes no header either, so switchKind is lost and decodes as 0.
  if (!roomList.empty()) {
    FixedRecord<kRoomListHeaderSize> header;
    header.SetI32(8, static_cast<int32_t>(roomList.size()));
    header.SetI32(12, switchKind);
    header.AppendTo(out);
    for (const auto& e : roomList) e.AppendTo(out);
  }
  return out;
}

std::optional<HallStartupData> HallStartupData::Decode(const uint8_t* data, size_t len) {
  if (data == nullptr || len < EncodedSize(0, 0, 0)) return std::nullopt;
  HallStartupData d;
  d.room.Load(data, len);
  d.table.Load(data + RoomRecord::kSize, len - RoomRecord::kSize);
  int32_t p = d.table.PlayerCount();
  int32_t l = d.table.LookerCount();
  int32_t n = d.room.RoomListCount();
  // Negative counts must go before they are converted to size_t; the upper bounds keep the size
  // sum small, at most 88148 bytes.
  if (p < 0 || static_cast<size_t>(p) > kMaxPlayers || l < 0 ||
      static_cast<size_t>(l) > kMaxLookers || n < 0 || static_cast<size_t>(n) > kMaxRoomEntries)
    return std::nullopt;
  if (len < EncodedSize(p, l, n)) return std::nullopt;

  size_t at = RoomRecord::kSize + TableRecord::kSize;
  for (int32_t i = 0; i < p; ++i, at += UserRecord::kSize) {
    UserRecord u;
    u.Load(data + at, len - at);
    // One chair out of range rejects the whole image, not just that player.
    if (u.Chair() < 0 || u.Chair() >= static_cast<int32_t>(kMaxPlayers)) return std::nullopt;
    d.players.push_back(u);
  }
  for (int32_t i = 0; i < l; ++i, at += UserRecord::kSize) {
    UserRecord u;
    u.Load(data + at, len - at);
    d.lookers.push_back(u);
  }
  FixedRecord<kLevelTextSize> levels;
  levels.Load(data + at, len - at);
  d.levelNames = levels.Text(0, kLevelTextSize);
  at += kLevelTextSize;
  if (n > 0) {
    FixedRecord<kRoomListHeaderSize> header;
    header.Load(data + at, len - at);
    at += kRoomListHeaderSize;
    // Read before the counts are compared, so it is kept even when the list is dropped.
    d.switchKind = header.I32(12);
    // A header whose count disagrees with the room record's leaves the list empty.
    if (header.I32(8) == n) {
      for (int32_t i = 0; i < n; ++i, at += RoomEntry::kSize) {
        RoomEntry e;
        e.Load(data + at, len - at);
        d.roomList.push_back(e);
      }
    }
  }
  return d;
}

std::vector<uint8_t> MatchStartupData::Encode() const {
  std::vector<uint8_t> out;
  out.reserve(kSize);
  room.AppendTo(out);
  // Fills the gap from 444 to 572. The later records adjoin: 572 + 176 = 748, and 748 + 320 =
  // 1068.
  out.resize(kTableOffset, 0);
  table.AppendTo(out);
  own.AppendTo(out);
  match.AppendTo(out);
  return out;
}

std::optional<MatchStartupData> MatchStartupData::Decode(const uint8_t* data, size_t len) {
  if (data == nullptr || len < kSize) return std::nullopt;
  MatchStartupData d;
  d.room.Load(data, len);
  d.table.Load(data + kTableOffset, len - kTableOffset);
  d.own.Load(data + kOwnRecordOffset, len - kOwnRecordOffset);
  d.match.Load(data + kMatchOffset, len - kMatchOffset);
  // The counts don't affect the layout here, as no player list follows; they are checked only as
  // values.
  const int32_t p = d.table.PlayerCount();
  const int32_t l = d.table.LookerCount();
  if (p < 0 || static_cast<size_t>(p) > HallStartupData::kMaxPlayers || l < 0 ||
      static_cast<size_t>(l) > HallStartupData::kMaxLookers)
    return std::nullopt;
  return d;
}

std::optional<std::string> UrlRecord::Url() const {
  // Text would return an unterminated field as 256 plain bytes, so the NUL is looked for first.
  for (size_t i = 0; i < 256; ++i)
    if (data()[20 + i] == 0) return Text(20, 256);
  return std::nullopt;
}

std::optional<std::string> SignAnswer::Sign() const {
  for (size_t i = 0; i < 256; ++i)
    if (data()[8 + i] == 0) return Text(8, 256);
  return std::nullopt;
}

std::vector<uint8_t> PadToBlocks(std::vector<uint8_t> bytes) {
  // 2548 bytes become 2560, while a multiple of 16 stays as it is. Empty input stays empty, which
  // HallEncipher refuses.
  bytes.resize((bytes.size() + 15) / 16 * 16, 0);
  return bytes;
}

}  // namespace nbx::hall
