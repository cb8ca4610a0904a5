// Records that travel between the hall and the game client over the hall link: the fixed-size
// records with their byte layouts, and the start-up data of a game-table client (the kinds that
// carry them are in net/hall_ids.h). Every record is a little-endian byte image of exact size;
// fields the layouts do not name are carried unchanged. Decoders check every count and offset against the bytes received.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/hall_ids.h"

namespace nbx::hall {

// Room configs bit 0x40: the client's enter request carries its own record (in the server's
// form), so whatever the hall put in that record's carried words reaches the server.
constexpr int32_t kRoomConfigOwnRecord = 0x40;

// Whether the payload of a kind is enciphered with the hall key.
bool IsEncipheredKind(uint32_t kind);

// A record of N bytes with little-endian accessors.
template <size_t N>
class FixedRecord {
 public:
  static constexpr size_t kSize = N;
  FixedRecord() { bytes_.fill(0); }

  int32_t I32(size_t offset) const {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[offset + i];
    return static_cast<int32_t>(v);
  }
  void SetI32(size_t offset, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  uint32_t U32(size_t offset) const { return static_cast<uint32_t>(I32(offset)); }
  void SetU32(size_t offset, uint32_t value) { SetI32(offset, static_cast<int32_t>(value)); }

  // A NUL-terminated text in a field of `size` bytes; reading stops at the field's end.
  std::string Text(size_t offset, size_t size) const {
    const char* p = reinterpret_cast<const char*>(bytes_.data() + offset);
    size_t n = 0;
    while (n < size && p[n] != 0) ++n;
    return std::string(p, n);
  }
  // Writes a text cut to size-1 bytes on a GBK character boundary, NUL-padded.
  void SetText(size_t offset, size_t size, std::string_view text);

  void SetData(size_t offset, uint8_t value) { bytes_[offset] = value; }
  const uint8_t* data() const { return bytes_.data(); }
  uint8_t* data() { return bytes_.data(); }
  static constexpr size_t size() { return N; }

  bool Load(const uint8_t* src, size_t len) {
    if (len < N) return false;
    std::memcpy(bytes_.data(), src, N);
    return true;
  }
  void AppendTo(std::vector<uint8_t>& out) const {
    out.insert(out.end(), bytes_.begin(), bytes_.end());
  }
  bool operator==(const FixedRecord&) const = default;

 private:
  std::array<uint8_t, N> bytes_;
};

// Length of the longest prefix of `text` of at most `max` bytes that ends on a character boundary
// (a byte above 0x80 starts a two-byte character).
size_t GbkPrefixLength(std::string_view text, size_t max);

template <size_t N>
void FixedRecord<N>::SetText(size_t offset, size_t size, std::string_view text) {
  size_t n = GbkPrefixLength(text, size - 1);
  std::memset(bytes_.data() + offset, 0, size);
  std::memcpy(bytes_.data() + offset, text.data(), n);
}

// The client's record of a person at the table (320 bytes).
struct UserRecord : FixedRecord<320> {
  int32_t UserId() const { return I32(0); }
  void SetUserId(int32_t v) { SetI32(0, v); }
  uint32_t Status() const { return U32(4); }
  void SetStatus(uint32_t v) { SetU32(4, v); }
  int32_t Word2() const { return I32(8); }
  void SetWord2(int32_t v) { SetI32(8, v); }
  std::string Name() const { return Text(20, 32); }
  void SetName(std::string_view v) { SetText(20, 32, v); }
  std::string Remark() const { return Text(52, 16); }
  void SetRemark(std::string_view v) { SetText(52, 16, v); }
  int32_t Sex() const { return I32(68); }
  void SetSex(int32_t v) { SetI32(68, v); }
  int32_t Avatar() const { return I32(76); }
  void SetAvatar(int32_t v) { SetI32(76, v); }
  int32_t Silver() const { return I32(80); }
  void SetSilver(int32_t v) { SetI32(80, v); }
  int32_t LevelId() const { return I32(84); }
  void SetLevelId(int32_t v) { SetI32(84, v); }
  std::string LevelName() const { return Text(88, 16); }
  void SetLevelName(std::string_view v) { SetText(88, 16, v); }
  int32_t Score() const { return I32(104); }
  void SetScore(int32_t v) { SetI32(104, v); }
  // Word 29, which the client only carries: into the record it sends on entering (at offset 28
  // of the server's form) and nowhere else, neither into replay files nor onto the screen. The
  // local hall puts the seat secret of the client's launch there.
  int32_t SeatSecret() const { return I32(116); }
  void SetSeatSecret(int32_t v) { SetI32(116, v); }
  int32_t Table() const { return I32(140); }
  void SetTable(int32_t v) { SetI32(140, v); }
  int32_t Chair() const { return I32(144); }
  void SetChair(int32_t v) { SetI32(144, v); }
  int32_t LookOn() const { return I32(148); }
  void SetLookOn(int32_t v) { SetI32(148, v); }
  // Words the client only carries between the hall and the server records.
  int32_t Word18() const { return I32(72); }
  void SetWord18(int32_t v) { SetI32(72, v); }
  int32_t Minutes() const { return I32(108); }
  void SetMinutes(int32_t v) { SetI32(108, v); }
  int32_t Word28() const { return I32(112); }
  void SetWord28(int32_t v) { SetI32(112, v); }
  int32_t Word29() const { return I32(116); }
  void SetWord29(int32_t v) { SetI32(116, v); }
  int32_t Wins() const { return I32(120); }
  void SetWins(int32_t v) { SetI32(120, v); }
  int32_t Losses() const { return I32(124); }
  void SetLosses(int32_t v) { SetI32(124, v); }
  int32_t Draws() const { return I32(128); }
  void SetDraws(int32_t v) { SetI32(128, v); }
  int32_t Games() const { return I32(132); }
  void SetGames(int32_t v) { SetI32(132, v); }
  int32_t Seconds() const { return I32(136); }
  void SetSeconds(int32_t v) { SetI32(136, v); }
  int32_t Word41() const { return I32(164); }
  void SetWord41(int32_t v) { SetI32(164, v); }
};

// The server's form of a user (136 bytes): table notifications, the enter request, replays.
struct ServerUserRecord : FixedRecord<136> {
  int32_t UserId() const { return I32(0); }
  void SetUserId(int32_t v) { SetI32(0, v); }
  uint32_t Status() const { return U32(4); }
  void SetStatus(uint32_t v) { SetU32(4, v); }
  int32_t Word2() const { return I32(8); }
  void SetWord2(int32_t v) { SetI32(8, v); }
  int32_t Table() const { return I32(12); }
  void SetTable(int32_t v) { SetI32(12, v); }
  int32_t Chair() const { return I32(16); }
  void SetChair(int32_t v) { SetI32(16, v); }
  int32_t Sex() const { return I32(20); }
  void SetSex(int32_t v) { SetI32(20, v); }
  int32_t Word18() const { return I32(24); }
  void SetWord18(int32_t v) { SetI32(24, v); }
  int32_t Word29() const { return I32(28); }
  void SetWord29(int32_t v) { SetI32(28, v); }
  int32_t Avatar() const { return I32(32); }
  void SetAvatar(int32_t v) { SetI32(32, v); }
  std::string Name() const { return Text(36, 32); }
  void SetName(std::string_view v) { SetText(36, 32, v); }
  std::string Remark() const { return Text(68, 16); }
  void SetRemark(std::string_view v) { SetText(68, 16, v); }
  int32_t Silver() const { return I32(84); }
  void SetSilver(int32_t v) { SetI32(84, v); }
  int32_t LevelId() const { return I32(88); }
  void SetLevelId(int32_t v) { SetI32(88, v); }
  int32_t Score() const { return I32(92); }
  void SetScore(int32_t v) { SetI32(92, v); }
  int32_t Word28() const { return I32(96); }
  void SetWord28(int32_t v) { SetI32(96, v); }
  int32_t Wins() const { return I32(100); }
  void SetWins(int32_t v) { SetI32(100, v); }
  int32_t Losses() const { return I32(104); }
  void SetLosses(int32_t v) { SetI32(104, v); }
  int32_t Draws() const { return I32(108); }
  void SetDraws(int32_t v) { SetI32(108, v); }
  int32_t Games() const { return I32(112); }
  void SetGames(int32_t v) { SetI32(112, v); }
  int32_t Seconds() const { return I32(116); }
  void SetSeconds(int32_t v) { SetI32(116, v); }
};

// The hall's and the match's form of a player (288 bytes), following a TableHead.
struct StartupPlayerRecord : FixedRecord<288> {
  int32_t UserId() const { return I32(0); }
  void SetUserId(int32_t v) { SetI32(0, v); }
  uint32_t Status() const { return U32(4); }
  void SetStatus(uint32_t v) { SetU32(4, v); }
  int32_t Sex() const { return I32(8); }
  void SetSex(int32_t v) { SetI32(8, v); }
  int32_t Word18() const { return I32(12); }
  void SetWord18(int32_t v) { SetI32(12, v); }
  int32_t Avatar() const { return I32(16); }
  void SetAvatar(int32_t v) { SetI32(16, v); }
  std::string Name() const { return Text(20, 32); }
  void SetName(std::string_view v) { SetText(20, 32, v); }
  std::string Remark() const { return Text(52, 16); }
  void SetRemark(std::string_view v) { SetText(52, 16, v); }
  int32_t GradeKnown() const { return I32(88); }
  void SetGradeKnown(int32_t v) { SetI32(88, v); }
  int32_t Grade() const { return I32(96); }
  void SetGrade(int32_t v) { SetI32(96, v); }
  int32_t GradeScore() const { return I32(100); }
  void SetGradeScore(int32_t v) { SetI32(100, v); }
  int32_t Rank() const { return I32(184); }
  void SetRank(int32_t v) { SetI32(184, v); }
  int32_t MatchScore() const { return I32(188); }
  void SetMatchScore(int32_t v) { SetI32(188, v); }
  int32_t Silver() const { return I32(192); }
  void SetSilver(int32_t v) { SetI32(192, v); }
  int32_t Wins() const { return I32(196); }
  void SetWins(int32_t v) { SetI32(196, v); }
  int32_t Losses() const { return I32(200); }
  void SetLosses(int32_t v) { SetI32(200, v); }
  int32_t Draws() const { return I32(204); }
  void SetDraws(int32_t v) { SetI32(204, v); }
  int32_t Games() const { return I32(208); }
  void SetGames(int32_t v) { SetI32(208, v); }
  int32_t Word28() const { return I32(212); }
  void SetWord28(int32_t v) { SetI32(212, v); }
  int32_t Seconds() const { return I32(216); }
  void SetSeconds(int32_t v) { SetI32(216, v); }
  int32_t NextGradeScore() const { return I32(264); }
  void SetNextGradeScore(int32_t v) { SetI32(264, v); }
};

// Header of the start-up table data of a match (244 bytes).
struct TableHead : FixedRecord<244> {
  int32_t RoomId() const { return I32(0); }
  void SetRoomId(int32_t v) { SetI32(0, v); }
  int32_t Word1() const { return I32(4); }
  void SetWord1(int32_t v) { SetI32(4, v); }
  int32_t TableNumber() const { return I32(8); }
  void SetTableNumber(int32_t v) { SetI32(8, v); }
  int32_t PlayerCount() const { return I32(12); }
  void SetPlayerCount(int32_t v) { SetI32(12, v); }
  // The match's elimination round this table plays (1..; 0: none told). A word the replay's
  // second format keeps with the head.
  int32_t Round() const { return I32(136); }
  void SetRound(int32_t v) { SetI32(136, v); }
  int32_t Word35() const { return I32(140); }
  void SetWord35(int32_t v) { SetI32(140, v); }
};

// Room record (444 bytes).
struct RoomRecord : FixedRecord<444> {
  int32_t RoomId() const { return I32(0); }
  void SetRoomId(int32_t v) { SetI32(0, v); }
  int32_t NotifyFileId() const { return I32(12); }
  void SetNotifyFileId(int32_t v) { SetI32(12, v); }
  int32_t Options() const { return I32(16); }
  void SetOptions(int32_t v) { SetI32(16, v); }
  std::string Name() const { return Text(20, 64); }
  void SetName(std::string_view v) { SetText(20, 64, v); }
  std::string AdvertHost() const { return Text(84, 64); }
  void SetAdvertHost(std::string_view v) { SetText(84, 64, v); }
  std::string NotifyHost() const { return Text(148, 64); }
  void SetNotifyHost(std::string_view v) { SetText(148, 64, v); }
  std::string AreaName() const { return Text(212, 64); }
  void SetAreaName(std::string_view v) { SetText(212, 64, v); }
  int32_t HallId() const { return I32(276); }
  void SetHallId(int32_t v) { SetI32(276, v); }
  // Seconds between notice downloads (match start-up only).
  int32_t NoticePeriod() const { return I32(288); }
  void SetNoticePeriod(int32_t v) { SetI32(288, v); }
  int32_t Configs() const { return I32(292); }
  void SetConfigs(int32_t v) { SetI32(292, v); }
  // Values the client sends back: 820 in the match log-in, 828 in enter and match requests.
  int32_t Field820() const { return I32(296); }
  void SetField820(int32_t v) { SetI32(296, v); }
  int32_t Field828() const { return I32(304); }
  void SetField828(int32_t v) { SetI32(304, v); }
  // The silver a player must carry in this room (the local hall writes it; carried otherwise).
  int32_t MinSilver() const { return I32(312); }
  void SetMinSilver(int32_t v) { SetI32(312, v); }
  int32_t ExtFlags() const { return I32(308); }
  void SetExtFlags(int32_t v) { SetI32(308, v); }
  int32_t LevelNamesFlag() const { return I32(320); }
  void SetLevelNamesFlag(int32_t v) { SetI32(320, v); }
  int32_t RoomListCount() const { return I32(328); }
};

// Table record (176 bytes): word 0 table number, word 2 players, word 3 lookers-on.
struct TableRecord : FixedRecord<176> {
  int32_t TableNumber() const { return I32(0); }
  void SetTableNumber(int32_t v) { SetI32(0, v); }
  int32_t PlayerCount() const { return I32(8); }
  void SetPlayerCount(int32_t v) { SetI32(8, v); }
  int32_t LookerCount() const { return I32(12); }
  void SetLookerCount(int32_t v) { SetI32(12, v); }
};

// Match start-up record (1480 bytes): the match name and the base address of the award links.
struct MatchRecord : FixedRecord<1480> {
  std::string Name() const { return Text(72, 128); }
  void SetName(std::string_view v) { SetText(72, 128, v); }
  std::string AwardUrl() const { return Text(200, 128); }
  void SetAwardUrl(std::string_view v) { SetText(200, 128, v); }
};

// A room brief (68 bytes): what a room switch tells the client of its new room.
struct RoomBrief : FixedRecord<68> {
  int32_t RoomId() const { return I32(0); }
  void SetRoomId(int32_t v) { SetI32(0, v); }
  int32_t TableNumber() const { return I32(4); }
  void SetTableNumber(int32_t v) { SetI32(4, v); }
  int32_t PlayerCount() const { return I32(8); }
  void SetPlayerCount(int32_t v) { SetI32(8, v); }
  int32_t Options() const { return I32(16); }
  void SetOptions(int32_t v) { SetI32(16, v); }
  int32_t Configs() const { return I32(64); }
  void SetConfigs(int32_t v) { SetI32(64, v); }
};

// One entry of the hall's room list (64 bytes).
struct RoomEntry : FixedRecord<64> {
  int32_t Key() const { return I32(0); }
  void SetKey(int32_t v) { SetI32(0, v); }
  int32_t SilverLow() const { return I32(4); }
  int32_t SilverHigh() const { return I32(8); }
  int32_t ScoreLow() const { return I32(12); }
  int32_t ScoreHigh() const { return I32(16); }
  void SetRanges(int32_t silverLow, int32_t silverHigh, int32_t scoreLow, int32_t scoreHigh) {
    SetI32(4, silverLow);
    SetI32(8, silverHigh);
    SetI32(12, scoreLow);
    SetI32(16, scoreHigh);
  }
};

// Start-up data of a game-table client (kStartupData, before enciphering).
struct HallStartupData {
  static constexpr size_t kMaxPlayers = 8;
  static constexpr size_t kMaxLookers = 64;
  static constexpr size_t kLevelTextSize = 360;
  static constexpr size_t kRoomListHeaderSize = 128;
  // Room-list entries accepted at most; bounds what a decoder allocates.
  static constexpr size_t kMaxRoomEntries = 1000;

  RoomRecord room;
  TableRecord table;
  std::vector<UserRecord> players;
  std::vector<UserRecord> lookers;
  std::string levelNames;  // '|'-separated, at most 359 bytes
  int32_t switchKind = 0;
  std::vector<RoomEntry> roomList;

  // The byte image: the counts P, L and N are written from the vectors. Fails (empty result)
  // when a count is beyond its bound.
  std::vector<uint8_t> Encode() const;
  // Reads a byte image, checking P, L and N against their bounds and the length received, the
  // room-list header count against N, and every player's chair (0..7).
  static std::optional<HallStartupData> Decode(const uint8_t* data, size_t len);
  // Bytes the image of given counts takes.
  static size_t EncodedSize(size_t players, size_t lookers, size_t rooms);
};

// Start-up data of a match client (kStartupData to a match client, before enciphering): one
// fixed layout of 2548 bytes.
struct MatchStartupData {
  static constexpr size_t kTableOffset = 572;
  static constexpr size_t kOwnRecordOffset = 748;
  static constexpr size_t kMatchOffset = 1068;
  static constexpr size_t kSize = kMatchOffset + MatchRecord::kSize;  // 2548

  RoomRecord room;
  TableRecord table;
  UserRecord own;
  MatchRecord match;

  // The byte image; the 128 bytes after the room record are zero.
  std::vector<uint8_t> Encode() const;
  // Reads a byte image of at least kSize bytes (a deciphered payload carries zero padding), and
  // checks the table record's counts against the same bounds as a game-table client's (players
  // at most 8, lookers-on at most 64).
  static std::optional<MatchStartupData> Decode(const uint8_t* data, size_t len);
};
static_assert(MatchStartupData::kSize == 2548);

// kPlayerLeft: a player left through the hall (16 bytes).
struct PlayerLeftRecord : FixedRecord<16> {
  uint32_t HallWindow() const { return U32(0); }
  int32_t UserId() const { return I32(4); }
  int32_t Table() const { return I32(8); }
  int32_t Chair() const { return I32(12); }
  void Set(uint32_t hallWindow, int32_t userId, int32_t table, int32_t chair) {
    SetU32(0, hallWindow);
    SetI32(4, userId);
    SetI32(8, table);
    SetI32(12, chair);
  }
};

// kLeave and kLeaveAfterBreak: the client leaves (188 bytes, plain).
struct LeaveRecord : FixedRecord<188> {
  uint32_t ClientWindow() const { return U32(0); }
  void SetClientWindow(uint32_t v) { SetU32(0, v); }
  int32_t UserId() const { return I32(4); }
  void SetUserId(int32_t v) { SetI32(4, v); }
  int32_t Table() const { return I32(8); }
  void SetTable(int32_t v) { SetI32(8, v); }
  int32_t Chair() const { return I32(12); }
  void SetChair(int32_t v) { SetI32(12, v); }
  int32_t RequiredMajor() const { return I32(16); }
  void SetRequiredMajor(int32_t v) { SetI32(16, v); }
  int32_t LookOn() const { return I32(20); }
  void SetLookOn(int32_t v) { SetI32(20, v); }
  int32_t DisconnectedInHand() const { return I32(24); }
  void SetDisconnectedInHand(int32_t v) { SetI32(24, v); }
  int32_t GameId() const { return I32(28); }
  void SetGameId(int32_t v) { SetI32(28, v); }
  int32_t RequiredMinor() const { return I32(32); }
  void SetRequiredMinor(int32_t v) { SetI32(32, v); }
  int32_t RoomId() const { return I32(36); }
  void SetRoomId(int32_t v) { SetI32(36, v); }
};

// kUrl: a page the client wants opened (544 bytes).
struct UrlRecord : FixedRecord<544> {
  uint32_t ClientWindow() const { return U32(0); }
  void SetClientWindow(uint32_t v) { SetU32(0, v); }
  int32_t UserId() const { return I32(4); }
  void SetUserId(int32_t v) { SetI32(4, v); }
  int32_t GameId() const { return I32(8); }
  void SetGameId(int32_t v) { SetI32(8, v); }
  int32_t RoomKey() const { return I32(12); }
  void SetRoomKey(int32_t v) { SetI32(12, v); }
  int32_t RequestKind() const { return I32(16); }
  void SetRequestKind(int32_t v) { SetI32(16, v); }
  // The text is NUL-terminated within its 256 bytes; nullopt when it is not.
  std::optional<std::string> Url() const;
  void SetUrl(std::string_view v) { SetText(20, 256, v); }
};

// kRoomSwitch: the client asks for another room (160 bytes).
struct RoomSwitchRecord : FixedRecord<160> {
  int32_t SwitchKind() const { return I32(0); }
  void SetSwitchKind(int32_t v) { SetI32(0, v); }
  int32_t UserId() const { return I32(4); }
  void SetUserId(int32_t v) { SetI32(4, v); }
  int32_t GameId() const { return I32(8); }
  void SetGameId(int32_t v) { SetI32(8, v); }
  int32_t CurrentKey() const { return I32(12); }
  void SetCurrentKey(int32_t v) { SetI32(12, v); }
  int32_t Table() const { return I32(16); }
  void SetTable(int32_t v) { SetI32(16, v); }
  int32_t Chair() const { return I32(20); }
  void SetChair(int32_t v) { SetI32(20, v); }
  int32_t TargetKey() const { return I32(24); }
  void SetTargetKey(int32_t v) { SetI32(24, v); }
};

// kSignAnswer: the hall's answer to a sign request (272 bytes). The token at 268 is the opaque
// 32-bit value the client sent in the request's lParam.
struct SignAnswer : FixedRecord<272> {
  int32_t UserId() const { return I32(0); }
  void SetUserId(int32_t v) { SetI32(0, v); }
  std::optional<std::string> Sign() const;  // NUL-terminated within 256 bytes, else nullopt
  void SetSign(std::string_view v) { SetText(8, 256, v); }
  uint32_t Token() const { return U32(268); }
  void SetToken(uint32_t v) { SetU32(268, v); }
};

// Decodes a fixed record from a payload of at least its size; nullopt when shorter.
template <typename R>
std::optional<R> DecodeRecord(const uint8_t* data, size_t len) {
  R r;
  if (data == nullptr || !r.Load(data, len)) return std::nullopt;
  return r;
}

// Zero-pads a payload to a whole number of 16-byte blocks (the hall cipher works on blocks).
std::vector<uint8_t> PadToBlocks(std::vector<uint8_t> bytes);

}  // namespace nbx::hall
