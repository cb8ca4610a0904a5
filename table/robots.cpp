// Robots shown as ordinary players (names, random looks kept per viewer), loss softening of
// marked users, the kick time, and the locked state and active counts read by other threads.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "table/game_table.h"
#include "table/levels.h"
#include "table/settings.h"
#include "table/table_services.h"

namespace {

const char* const kSeatMarks[kMaxChairs] = {"【甲】", "【乙】", "【丙】", "【丁】",
                                            "【戊】", "【己】", "【庚】", "【辛】"};

// This is the spacing of the slots; the code below uses the first three integers of each.
constexpr int kAttributeSlotInts = 8;
constexpr int kNameSlotBytes = 52;

}  // namespace

// Chair 0 gives 游戏玩家【甲】, which is 21 bytes in UTF-8 and fits the 32-byte name field. A chair out
// of range gets the name without a mark.
std::string GameTable::RobotName(int chair) const {
  std::string name = "游戏玩家";
  if (chair >= 0 && chair < kMaxChairs) name += kSeatMarks[chair];
  return name;
}

// The chair must already be set in the entry, because it selects both the seed and the name. The
// tick count is part of the seed, so a later call usually gives another look; the attribute slots
// exist to hold it steady.
void GameTable::FillRobot(int, int32_t* entry) {
  const int chair = entry[ul::kChair];
  const TableUser* u = ChairOk(chair) ? chairState_[chair].user : nullptr;
  // An empty chair seeds with zero seed words.
  const uint32_t seed = tablesvc::TickCount() + 10u * static_cast<uint32_t>(u ? u->seedWord2 : 0) +
                        static_cast<uint32_t>(u ? u->seedWord1 : 0);
  tablesvc::SeedRandom(seed);
  // Ten draws in a hundred set the mark.
  entry[ul::kMark] = tablesvc::Rand() % 100 < 10 ? 1 : 0;
  entry[ul::kAttr5] = tablesvc::Rand() % 2;
  entry[ul::kAttr6] = tablesvc::Rand() % 107;
  // Gives 10 to 100 inclusive.
  entry[ul::kAttr7] = tablesvc::Rand() % 91 + 10;
  entry[ul::kAttr8] = tablesvc::Rand() % 187;
  // Keeps the two attributes consistent: kAttr8 may not be 1 when kAttr5 is 0, nor 0 when kAttr5
  // is 1.
  if (entry[ul::kAttr5] == 0 && entry[ul::kAttr8] == 1) entry[ul::kAttr8] = 0;
  if (entry[ul::kAttr5] == 1 && entry[ul::kAttr8] == 0) entry[ul::kAttr8] = 1;
  entry[21] = 1000;
  entry[23] = 100;
  // The level comes from the same 100 that was just written to entry 23, so the two must change
  // together.
  entry[22] = ::LevelOf(100, levelKind_);
  for (int i = 24; i <= 29; ++i) entry[i] = 0;
  char name[32] = {};
  std::snprintf(name, sizeof(name), "%s", RobotName(chair).c_str());
  // Copies all 32 bytes, so the zeros after the text also wipe what an earlier name left behind.
  std::memcpy(entry + ul::kName, name, sizeof(name));
  for (int i = 17; i <= 20; ++i) entry[i] = 0;
}

// Rows are viewers and columns are chairs. With three chairs, viewer 1 looking at chair 2 starts
// at (1 * 3 + 2) * 8 = 40. The result is null until StoreRobotAttributes has created the table.
const int32_t* GameTable::RobotAttributeSlot(int viewer, int chair) const {
  if (robotAttributes_.empty() || !ChairOk(viewer) || !ChairOk(chair)) return nullptr;
  return robotAttributes_.data() +
         (static_cast<size_t>(viewer) * chairs_ + chair) * kAttributeSlotInts;
}

// FillRobot has to run first, since it would overwrite the kept values. Only three attributes are
// restored; the mark and kAttr7 are drawn anew.
void GameTable::FillRobotKeepAttributes(int viewer, int32_t* entry) {
  FillRobot(viewer, entry);
  const int32_t* slot = RobotAttributeSlot(viewer, entry[ul::kChair]);
  if (slot == nullptr) return;
  entry[ul::kAttr5] = slot[0];
  entry[ul::kAttr6] = slot[1];
  entry[ul::kAttr8] = slot[2];
}

void GameTable::StoreRobotAttributes(int viewer, const UserListRecord& list) {
  // The table is created on first use with zeros for every pair of viewer and chair.
  if (robotAttributes_.empty()) {
    robotAttributes_.assign(static_cast<size_t>(chairs_) * chairs_ * kAttributeSlotInts, 0);
  }
  if (!ChairOk(viewer)) return;
  const int n = std::min(list.Count(), static_cast<int>(chairs_));
  for (int i = 0; i < n; ++i) {
    if (i == viewer || !list.Present(i)) continue;
    int32_t* slot =
        robotAttributes_.data() + (static_cast<size_t>(viewer) * chairs_ + i) * kAttributeSlotInts;
    const int32_t* e = list.Entry(i);
    slot[0] = e[ul::kAttr5];
    slot[1] = e[ul::kAttr6];
    slot[2] = e[ul::kAttr8];
  }
}

// Overwrites every present entry except the viewer's own, then stores the looks so that
// FillRobotKeepAttributes can show this viewer the same ones again.
void GameTable::FillRobotsForViewer(int viewer, UserListRecord& list) {
  const int n = list.Count();
  for (int i = 0; i < n; ++i) {
    if (i == viewer || !list.Present(i)) continue;
    FillRobot(viewer, list.Entry(i));
  }
  StoreRobotAttributes(viewer, list);
}

// Names are packed in list order, not by chair. If entries 0 and 2 are present, the name from
// entry 2 lands in slot 1, and StoredName must be asked for index 1.
void GameTable::StoreNames(const UserListRecord& list) {
  if (nameBuffer_.empty()) nameBuffer_.assign(static_cast<size_t>(chairs_) * kNameSlotBytes, 0);
  const int n = list.Count();
  int slot = 0;
  for (int i = 0; i < n && slot < chairs_; ++i) {
    if (!list.Present(i)) continue;
    char* dst = nameBuffer_.data() + static_cast<size_t>(slot) * kNameSlotBytes;
    std::memset(dst, 0, kNameSlotBytes);
    std::memcpy(dst, list.Entry(i) + ul::kName, 32);
    // Ends the text inside the 32 copied bytes even if the source filled them all.
    dst[31] = 0;
    ++slot;
  }
}

// The pointer leads into nameBuffer_, so a later StoreNames can change the text behind it.
const char* GameTable::StoredName(int index) const {
  if (nameBuffer_.empty() || index < 0 || index >= chairs_) return nullptr;
  return nameBuffer_.data() + static_cast<size_t>(index) * kNameSlotBytes;
}

int GameTable::KickTime() const {
  return kickSettings_.Int("SoloAlone", "KickTime", 120);
}

// --- loss softening

void GameTable::SofteningParameters(int* chance, int weights[4], int percents[4], int* n) const {
  *chance = 55;
  // The weights add up to 100, matching the draw in SoftenLoss, so one of the first three entries
  // always applies.
  const int w[4] = {84, 12, 4, 0};
  const int p[4] = {10, 50, 100, 0};
  std::copy(w, w + 4, weights);
  std::copy(p, p + 4, percents);
  *n = 4;
}

// Gains and zero pass through unchanged. A loss may be reduced by a percentage picked by weight,
// and never turns into a gain.
int32_t GameTable::SoftenLoss(int32_t amount) {
  if (amount >= 0) return amount;
  int chance = 0, n = 0;
  int weights[4] = {}, percents[4] = {};
  SofteningParameters(&chance, weights, percents, &n);
  if (tablesvc::Rand() % 100 > chance) return amount;
  const int r = tablesvc::Rand() % 100;
  int percent = 0;
  int upTo = 0;
  // Walks the running total of the weights. A draw of 90 is past 84 but below 96, so it picks 50
  // percent.
  for (int i = 0; i < n; ++i) {
    upTo += weights[i];
    if (r < upTo) {
      percent = percents[i];
      break;
    }
  }
  // Widening before the minus sign keeps the smallest 32-bit loss from overflowing. At 10 percent
  // a loss of 1000 becomes 900; a loss of 5 would round to nothing, so the minimum of 1 makes it
  // 4.
  const int64_t off = std::max<int64_t>(1, (-static_cast<int64_t>(amount) * percent) / 100);
  return ClampToInt32(static_cast<int64_t>(amount) + off);
}

void GameTable::RobotDeposits(HandResult&, int, int32_t* scoreChanges) {
  // Cleared for every hand, so ListSoftenedUsers does not report amounts from an earlier one.
  robotDeposits_ = {};
  tablesvc::SeedRandom(tablesvc::TickCount());
  for (int c = 0; c < chairs_; ++c) {
    const TableUser* u = chairState_[c].user;
    if (u == nullptr || u->sittingOut || (u->kind & kUserKindMarked) == 0) continue;
    if (scoreChanges[c] >= 0) continue;
    const int32_t softened = SoftenLoss(scoreChanges[c]);
    // Records what the user was spared, before the change is overwritten: -1000 softened to -900
    // stores 100.
    robotDeposits_[c] = ClampToInt32(static_cast<int64_t>(softened) - scoreChanges[c]);
    scoreChanges[c] = softened;
  }
}

// The arrays need room for one entry per chair. The return value is a flag and not a count, so the
// caller does not learn how many entries were written.
int GameTable::ListSoftenedUsers(int32_t* ids, int32_t* amounts) const {
  if (!RobotHookSwitch()) return 0;
  int n = 0;
  for (int c = 0; c < chairs_; ++c) {
    const TableUser* u = chairState_[c].user;
    if (u == nullptr || (u->kind & kUserKindMarked) == 0 || robotDeposits_[c] < 1) continue;
    ids[n] = u->userId;
    amounts[n] = robotDeposits_[c];
    ++n;
  }
  return n > 0 ? 1 : 0;
}

// --- state for other threads

int GameTable::GetLockedState() const {
  std::lock_guard<std::mutex> lock(crossThreadLock_);
  return lockedState_;
}

void GameTable::SetLockedState(int value) {
  std::lock_guard<std::mutex> lock(crossThreadLock_);
  lockedState_ = value;
}

int GameTable::CountActivePlayers() const {
  // Held over the whole loop, so a change made under the same lock cannot fall in the middle of
  // the count.
  std::lock_guard<std::mutex> lock(crossThreadLock_);
  int n = 0;
  for (int c = 0; c < chairs_; ++c) {
    const TableUser* u = chairState_[c].user;
    if (u != nullptr && !u->sittingOut && u->IsActive()) ++n;
  }
  return n;
}

int GameTable::IsChairActive(int chair) const {
  if (!IsValidChair(chair)) return 0;
  std::lock_guard<std::mutex> lock(crossThreadLock_);
  const TableUser* u = chairState_[chair].user;
  return u != nullptr && !u->sittingOut && u->IsActive() ? 1 : 0;
}
