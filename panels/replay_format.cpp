/*
 * Converts between the application's records and the bytes of a replay image, builds replay file
 * names, and checks an image before playback walks it. The Make functions copy live match data
 * into replay records, and the Restore functions write the same fields back through the same
 * position tables. CheckReplayImage goes from the header through the game block and players to the
 * message records, testing the length before it reads further. Numbers are stored with the low
 * byte first, through ReadU32 and WriteU32.
 */
#include "panels/replay_format.h"

#include <cstdio>

namespace replay {

using nbx::hall::StartupPlayerRecord;
using nbx::hall::TableHead;

// Assembling single bytes works at unaligned positions and on any host byte order: 6C 00 00 00
// reads as 108. The casts come before the shifts so that a high top byte doesn't shift into a sign
// bit.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void ReplayRecord::WriteTo(uint8_t* out) const {
  WriteU32(out, time);
  WriteU32(out + 4, id);
  WriteU32(out + 8, length);
}

ReplayRecord ReplayRecord::ReadFrom(const uint8_t* in) {
  return {ReadU32(in), ReadU32(in + 4), ReadU32(in + 8)};
}

ReplayPlayerRecordV2 MakeReplayPlayerRecordV2(const StartupPlayerRecord& p) {
  ReplayPlayerRecordV2 r;
  // The table drives both directions, so a pair added to kStartupWords is saved here and restored
  // by RestoreStartupPlayer. For example, the word at startup byte 264 is kept at replay byte 76.
  for (const StartupWordMap& m : kStartupWords) r.SetI32(m.replayPos, p.I32(m.startupPos));
  r.SetText(ReplayPlayerRecordV2::kNamePos, ReplayPlayerRecordV2::kNameSize, p.Name());
  r.SetText(ReplayPlayerRecordV2::kRemarkPos, ReplayPlayerRecordV2::kRemarkSize, p.Remark());
  return r;
}

void RestoreStartupPlayer(StartupPlayerRecord& p, const ReplayPlayerRecordV2& r) {
  for (const StartupWordMap& m : kStartupWords) p.SetI32(m.startupPos, r.I32(m.replayPos));
  p.SetName(r.Text(ReplayPlayerRecordV2::kNamePos, ReplayPlayerRecordV2::kNameSize));
  p.SetRemark(r.Text(ReplayPlayerRecordV2::kRemarkPos, ReplayPlayerRecordV2::kRemarkSize));
}

ReplayGameBlockV2 MakeReplayGameBlockV2(const TableHead& head) {
  using B = ReplayGameBlockV2;
  B b;
  for (uint32_t w = 0; w < 4; ++w) b.SetI32(B::kHeadWords0To3 + 4 * w, head.I32(4 * w));
  // Word 29 sits at head byte 4 * 29 = 116 and moves to block byte 16, directly behind words 0 to
  // 3.
  for (uint32_t w = 0; w < 7; ++w) b.SetI32(B::kHeadWords29To35 + 4 * w, head.I32(B::kHeadWords29Pos + 4 * w));
  b.SetText(B::kText1, B::kText1Size, head.Text(B::kHeadText1Pos, B::kHeadText1Size));
  b.SetText(B::kText2, B::kText2Size, head.Text(B::kHeadText2Pos, B::kHeadText2Size));
  return b;
}

void RestoreTableHead(TableHead& head, const ReplayGameBlockV2& b) {
  using B = ReplayGameBlockV2;
  for (uint32_t w = 0; w < 4; ++w) head.SetI32(4 * w, b.I32(B::kHeadWords0To3 + 4 * w));
  for (uint32_t w = 0; w < 7; ++w) head.SetI32(B::kHeadWords29Pos + 4 * w, b.I32(B::kHeadWords29To35 + 4 * w));
  head.SetText(B::kHeadText1Pos, B::kHeadText1Size, b.Text(B::kText1, B::kText1Size));
  head.SetText(B::kHeadText2Pos, B::kHeadText2Size, b.Text(B::kText2, B::kText2Size));
}

uint32_t DateNumber(const plat::LocalTime& t) {
  return static_cast<uint32_t>(t.year * 10000 + t.month * 100 + t.day);
}

// Half-open digit pairs keep the numbers in time order: 9:05:07 becomes 90507, without a leading
// zero.
uint32_t TimeNumber(const plat::LocalTime& t) {
  return static_cast<uint32_t>(t.hour * 10000 + t.minute * 100 + t.second);
}

std::string SafePathComponent(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // Taking both bytes together keeps a trail byte equal to a backslash from being replaced,
    // which would split the character.
    if (c > 0x80) {
      // A lead byte: the character is its two bytes, whatever the trail is.
      if (i + 1 < name.size()) {
        out += name[i];
        out += name[i + 1];
        ++i;
      } else {
        out += '_';  // a lead byte without its trail
      }
      continue;
    }
    // Both dots are consumed at once, so three dots become two underscores and a dot, while a
    // single dot inside a name stays.
    if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') {
      out.append(2, '_');
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':' || c < 0x20 || c == 0x7F || c == 0x80) {
      out += '_';
      continue;
    }
    out += static_cast<char>(c);
  }
  // Tested on the result, since an empty component or a lone dot would not name a file or folder
  // of its own.
  if (out.empty() || out == ".") out.assign(1, '_');
  return out;
}

std::string ReplayFileBase(std::string_view name, const plat::LocalTime& t) {
  // Six numbers of at most 11 characters, the underscore and six characters of up to 3 bytes need
  // 85 bytes and the terminator, so 96 is enough.
  char when[96];
  std::snprintf(when, sizeof when, "_%d年%d月%d日%d时%d分%d秒", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::string out = SafePathComponent(name);
  out.append(when);
  return out;
}

uint32_t ReplayPlayerCount(const ReplayLayout& layout, const uint8_t* image) {
  // Reads without a length test: the caller must already know that the header and game block are
  // present.
  return ReadU32(image + layout.GameBlockOffset() + layout.playerCountPos);
}

namespace {

// Whether a whole record (head and data) starts at offset inside an image of length bytes.
bool RecordFits(const uint8_t* image, uint64_t offset, uint32_t length) {
  // The head must fit before its length word may be read. The 64-bit offset keeps the sums from
  // wrapping when that length is close to the 32-bit limit.
  if (offset + kRecordHeadBytes > length) return false;
  const ReplayRecord r = ReplayRecord::ReadFrom(image + offset);
  return offset + kRecordHeadBytes + r.length <= length;
}

}  // namespace

std::string CheckReplayImage(const ReplayLayout& layout, const uint8_t* image, uint32_t length) {
  if (length < layout.headerSize) return "shorter than its header";
  const uint32_t chair = ReadU32(image + layout.chairPos);
  if (chair >= kMaxReplayPlayers) return "own chair outside 0 to 7";
  if (length < layout.headerSize + layout.gameBlockSize) return "no whole game block";
  const uint32_t players = ReplayPlayerCount(layout, image);
  if (players > kMaxReplayPlayers) return "more than 8 players";
  // With 4 players in the first format the message records start at 108 + 216 + 4 * 192 = 1092.
  uint64_t offset = layout.PlayerOffset(players);
  if (offset > length) return "player records past the end";
  const uint32_t count = ReadU32(image + layout.countPos);
  // Even a huge count ends soon, because each accepted record moves the offset by at least 12
  // bytes towards the image's end.
  for (uint32_t i = 0; i < count; ++i) {
    if (offset + kRecordHeadBytes > length) return "record count above the records present";
    if (!RecordFits(image, offset, length)) return "a record runs past the image";
    offset += kRecordHeadBytes + ReplayRecord::ReadFrom(image + offset).length;
  }
  const auto key = static_cast<int32_t>(ReadU32(image + layout.keyPos));
  if (key != kNoKeyRecord) {
    // The key record may not overlap the header, game block or players, and must fit whole, since
    // playback jumps straight to this offset.
    if (key < 0 || static_cast<uint32_t>(key) < layout.PlayerOffset(players) ||
        !RecordFits(image, static_cast<uint32_t>(key), length))
      return "key record outside the image";
  }
  return {};
}

}  // namespace replay
