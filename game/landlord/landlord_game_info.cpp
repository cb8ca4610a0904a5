/*
 * Keeps the client's copy of the hand, the chairs' status words, the last hand result and the
 * deposit sections, mostly as bytes taken over from server bodies. MarkPlayerStarted sets a
 * chair's started flag, StartHand clears the flags and overwrites the header, and SetHandResult
 * ends play and stores the result. The header getters read gameData_ directly. GetGameData and
 * GameDataBytes hand out that same storage, so a write through either shows in those getters at
 * once.
 */
#include "game/landlord/landlord_game_info.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "table/landlord_table.h"

namespace {

// Copies at most `size` bytes of the body into the target and zeroes what the body lacks.
void CopyBounded(void* target, size_t size, const uint8_t* body, size_t length) {
  // A null body counts as empty whatever length says, so the whole target is zeroed. With a size
  // of 8 and 5 bytes received, the last 3 become 0.
  const size_t n = body != nullptr ? std::min(length, size) : 0;
  if (n > 0) std::memcpy(target, body, n);
  if (n < size) std::memset(static_cast<uint8_t*>(target) + n, 0, size - n);
}

// Goes through memcpy because a word inside a byte body need not be aligned for an int32_t.
int32_t LoadWord(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

CLandlordGameInfo::CLandlordGameInfo() { LandlordTable::InitGameData(&gameData_); }

CLandlordGameInfo::~CLandlordGameInfo() = default;

// Indices 1 and 2 map to slots 0 and 1. Another index reads as 0, and SetWord ignores it.
int32_t CLandlordGameInfo::GetWord(int index) const {
  return index == 1 || index == 2 ? words_[static_cast<size_t>(index - 1)] : 0;
}

void CLandlordGameInfo::SetWord(int index, int32_t value) {
  if (index == 1 || index == 2) words_[static_cast<size_t>(index - 1)] = value;
}

void CLandlordGameInfo::Reset() { words_ = {}; }

int32_t CLandlordGameInfo::GetBaseSilver() const { return gameData_.header.baseDeposit; }

int CLandlordGameInfo::IsPlaying() const {
  return (gameData_.header.status & kStatusPlaying) != 0 ? 1 : 0;
}

int32_t CLandlordGameInfo::GetWord12() const { return gameData_.header.all4000; }

// Does no range check, so callers must keep chair within 0 to kStatusChairs - 1. Chair 2 is read 8
// bytes after kChairStatusByte.
int32_t CLandlordGameInfo::ChairStatus(int chair) const {
  return LoadWord(tableBlock_.data() + kChairStatusByte + 4 * static_cast<size_t>(chair));
}

void CLandlordGameInfo::SetChairStatus(int chair, int32_t value) {
  std::memcpy(tableBlock_.data() + kChairStatusByte + 4 * static_cast<size_t>(chair), &value,
              sizeof value);
}

int CLandlordGameInfo::IsPlayerStarted(int chair) const {
  if (chair < 0 || chair >= kStatusChairs) return 0;
  return (ChairStatus(chair) & kChairStarted) != 0 ? 1 : 0;
}

int32_t CLandlordGameInfo::GetTableStatus() const { return gameData_.header.status; }

void CLandlordGameInfo::SetTableStatus(int32_t value) { gameData_.header.status = value; }

int32_t CLandlordGameInfo::GetHandNumber() const { return gameData_.header.handNumber; }

int32_t CLandlordGameInfo::GetBaseScore() const { return gameData_.header.baseScore; }

int32_t CLandlordGameInfo::GetCurrentChair() const { return gameData_.header.currentChair; }

int32_t CLandlordGameInfo::GetBankerChair() const { return gameData_.header.banker; }

void CLandlordGameInfo::ResetGameData() {
  // Clears the fields first, so nothing of the old hand survives where InitGameData sets no value.
  // Chair flags, hand result and sections are not touched.
  gameData_ = LandlordGameData{};
  LandlordTable::InitGameData(&gameData_);
}

void CLandlordGameInfo::SetCurrentChair(int32_t chair) { gameData_.header.currentChair = chair; }

int32_t CLandlordGameInfo::MarkPlayerStarted(const uint8_t* record, size_t length) {
  // The chair is the word at bytes 12 to 15, so a shorter record cannot hold it and gives -1.
  if (record == nullptr || length < 16) return -1;
  const int32_t chair = LoadWord(record + 12);
  // The OR keeps the chair's other status bits. A chair out of range marks nobody but is still
  // returned, so the caller has to check it.
  if (chair >= 0 && chair < kStatusChairs) SetChairStatus(chair, ChairStatus(chair) | kChairStarted);
  return chair;
}

void CLandlordGameInfo::ClearStartedFlags() {
  for (int c = 0; c < kStatusChairs; ++c) SetChairStatus(c, ChairStatus(c) & ~kChairStarted);
}

uint8_t* CLandlordGameInfo::GetHandResult() { return handResult_.data(); }

LandlordGameData* CLandlordGameInfo::GetGameData() { return &gameData_; }

int32_t CLandlordGameInfo::GetAuctionKind() const { return gameData_.header.crazyMode; }

void CLandlordGameInfo::SetBankerChair(int32_t chair) { gameData_.header.banker = chair; }

int32_t CLandlordGameInfo::GetWord17() const { return gameData_.header.const90; }

int32_t CLandlordGameInfo::GetWord18() const { return gameData_.header.const3; }

int CLandlordGameInfo::GetLevelValue() const { return kLevelValue; }

int32_t CLandlordGameInfo::GetTurnSeconds() const { return gameData_.header.throwWait; }

int CLandlordGameInfo::StartHand(const uint8_t* body, size_t length) {
  ClearStartedFlags();
  // A short body leaves zeroes in the rest of this range, not values of the previous hand.
  CopyBounded(&gameData_.header, kHandStartBytes, body, length);
  handResult_.fill(0);
  return 0;
}

void CLandlordGameInfo::SetHandResult(const uint8_t* body, size_t length) {
  // Clears the whole status word, so IsPlaying gives 0 from here on.
  gameData_.header.status = 0;
  CopyBounded(handResult_.data(), handResult_.size(), body, length);
}

void CLandlordGameInfo::SetBidPoints(int32_t points) { gameData_.header.bid = points; }

int32_t CLandlordGameInfo::GetBidPoints() const { return gameData_.header.bid; }

int CLandlordGameInfo::IsRazzMode() const {
  // The low byte of razzWord holds two values: 0x5B has the mode nibble 0x50 and the rank 11.
  // GetRazzRank returns the rank whether or not the mode is on.
  return (gameData_.header.razzWord & 0xF0) == kRazzModeNibble ? 1 : 0;
}

int CLandlordGameInfo::GetRazzRank() const { return gameData_.header.razzWord & 0xF; }

void CLandlordGameInfo::SetDepositSections(const uint8_t* body, size_t length) {
  const GameApp* app = GetApp();
  SetDepositSections(body, length, app ? app->GetRoomMinSilver() : 0);
}

void CLandlordGameInfo::SetDepositSections(const uint8_t* body, size_t length,
                                           int32_t roomMinSilver) {
  // With a null body n is 0, so word() gives 0, no record is held and b is never read.
  const uint8_t* b = body != nullptr ? body : reinterpret_cast<const uint8_t*>("");
  const size_t n = body != nullptr ? length : 0;
  auto word = [&](size_t byte) { return byte + 4 <= n ? LoadWord(b + byte) : 0; };

  int32_t count = std::clamp(word(kSectionsCountByte), 0, kMaxServerSections);
  // The comparison comes first because the unsigned subtraction would wrap for a short body. The
  // division counts whole records only: an announced 5 with room for 3 and a half becomes 3, and
  // the unchecked loads below rely on that.
  const size_t held =
      n > kSectionsFirstRecordByte ? (n - kSectionsFirstRecordByte) / kSectionRecordBytes : 0;
  count = std::min<int32_t>(count, static_cast<int32_t>(std::min<size_t>(held, kMaxServerSections)));

  sectionsEnabled_ = 1;
  currentSection_ = word(kSectionsCurrentByte);
  sectionHeader_ = word(kSectionsHeaderByte);
  sectionCount_ = count;

  int64_t weights = 0;
  for (int i = 1; i < kSectionRecords; ++i) {
    SectionRecord& r = sections_[static_cast<size_t>(i)];
    // Cleared before the skip, so a shorter list leaves no sections of a longer one behind. Slot 0
    // is the room's own, hence the server's first record goes to slot 1.
    r.fill(0);
    if (i > count) continue;
    const size_t at = kSectionsFirstRecordByte + kSectionRecordBytes * static_cast<size_t>(i - 1);
    for (int w = 0; w < kSectionWordsKept; ++w) r[static_cast<size_t>(w)] = LoadWord(b + at + 4 * w);
    weights += r[kSectionWeight];
  }
  SectionRecord& room = sections_[0];
  room.fill(0);
  room[kSectionMinSilver] = roomMinSilver;
  // Summed and multiplied in 64 bits, then clamped: a product of 3,000,000,000 is stored as
  // 2,147,483,647 instead of wrapping to a negative number.
  room[kSectionWeight] = static_cast<int32_t>(
      std::clamp<int64_t>(weights * kRoomSectionWeightFactor, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()));
}

const CLandlordGameInfo::SectionRecord& CLandlordGameInfo::GetSection(int index) const {
  // Static, so the reference returned for a bad index stays valid; it reads as all zeroes.
  static const SectionRecord kEmpty{};
  return index >= 0 && index < kSectionRecords ? sections_[static_cast<size_t>(index)] : kEmpty;
}

GameDataBlock CLandlordGameInfo::GameDataBytes() {
  return {reinterpret_cast<uint8_t*>(&gameData_), sizeof gameData_};
}
