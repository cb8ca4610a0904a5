/*
 * Reads the room's money rules from an ini file, builds the byte records that report silver and
 * sections, and keeps users' safe boxes and welfare counts in memory. An account is loaded on its
 * first use through Of and then lives in the map. Release compares it with a fresh load, writes it
 * back when persistence is on, and erases it once the file says the same. The grant count needs no
 * timer, since GrantsLeft and CountGrant both restart it when the stored day is not today.
 */
#include "server/room_requests.h"

#include <algorithm>

#include "net/game_records.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "server/game_bodies.h"
#include "server/persist.h"

namespace server {

RoomMoneySettings LoadRoomMoneySettings(const std::string& path) {
  RoomMoneySettings s;
  if (path.empty()) return s;
  auto num = [&](const char* section, const char* key) {
    return std::max(0, plat::GetIniInt(section, key, 0, path));
  };
  s.minSilver = num("Room", "MinSilver");
  s.maxSilver = num("Room", "MaxSilver");
  // With a minimum of 500 and a maximum of 200 no amount could pass both checks. Dropping the
  // maximum admits whoever carries at least 500.
  if (s.maxSilver != 0 && s.maxSilver < s.minSilver) s.maxSilver = 0;  // no band: the bound is off
  s.welfareAmount = num("Welfare", "Amount");
  s.welfareLimit = num("Welfare", "DailyLimit");
  s.welfareThreshold = num("Welfare", "Threshold");
  // The cap keeps the loop inside the fixed arrays: a Count of 5 reads only Min1 to Min3 and
  // Value1 to Value3.
  s.sections = std::min(num("Sections", "Count"), RoomMoneySettings::kMaxSections);
  for (int i = 0; i < s.sections; ++i) {
    const std::string n = std::to_string(i + 1);
    s.sectionMin[i] = std::max(0, plat::GetIniInt("Sections", "Min" + n, 0, path));
    s.sectionValue[i] = plat::GetIniInt("Sections", "Value" + n, 0, path);
  }
  return s;
}

// Both bounds are inclusive and a bound of 0 is skipped. With 100 and 1000, the amounts 100 and
// 1000 both give 10, while 99 and 1001 are refused.
uint32_t SilverRangeReply(const RoomMoneySettings& s, int32_t carried) {
  if (s.minSilver > 0 && carried < s.minSilver) return kReplySilverBelowMin;
  if (s.maxSilver > 0 && carried > s.maxSilver) return kReplySilverAboveMax;
  return 10;
}

std::vector<uint8_t> SilverRangeBody(const RoomMoneySettings& s, int32_t user, int32_t room,
                                     int32_t carried) {
  // Any reply but "above" selects the minimum, even an accepted amount, so the bound has meaning
  // only after a refusal.
  const int32_t bound =
      SilverRangeReply(s, carried) == kReplySilverAboveMax ? s.maxSilver : s.minSilver;
  namespace r = nbx::rec::silverRange;
  return Words(r::kBytes)
      .Set(r::kUser, user)
      .Set(r::kRoom, room)
      .Set(r::kCarried, carried)
      .Set(r::kBound, bound)
      .Bytes();
}

std::vector<uint8_t> SilverNoticeBody(int32_t user, int chair, int32_t kind, int32_t amount,
                                      int32_t carried) {
  namespace r = nbx::rec::silver;
  return Words(r::kBytes)
      .Set(r::kUser, user)
      .Set(r::kChair, chair)
      .Set(r::kKind, kind)
      .Set(r::kAmount, amount)
      .Set(r::kCarried, carried)
      .Bytes();
}

std::vector<uint8_t> SectionsBody(const RoomMoneySettings& s, int current) {
  namespace r = nbx::rec::sections;
  Words w(r::kRecordsByte + 4 * r::kRecordWords * static_cast<size_t>(s.sections));
  w.Set(r::kCurrent, current).Set(r::kCount, s.sections);
  for (int i = 0; i < s.sections; ++i) {
    // Set counts in words while kRecordsByte counts in bytes, hence the division. With records
    // from byte 28 and nine words each, the second one starts at word 7 + 9 = 16.
    const size_t at = r::kRecordsByte / 4 + r::kRecordWords * static_cast<size_t>(i);
    w.Set(at + r::kNumber, i + 1)
        .Set(at + r::kMin, s.sectionMin[i])
        .Set(at + r::kValue, s.sectionValue[i]);
  }
  return w.Bytes();
}

std::vector<uint8_t> SectionResultBody(int section, int32_t code) {
  namespace r = nbx::rec::sectionResult;
  return Words(r::kBytes).Set(r::kSection, section).Set(r::kCode, code).Bytes();
}

RoomAccounts::Account RoomAccounts::Load(int32_t user) const {
  Account a;
  if (path_.empty()) return a;
  const std::string section = "User." + std::to_string(user);
  a.safeBox = std::max(0, plat::GetIniInt(section, "SafeBox", 0, path_));
  a.password = plat::GetIniString(section, "SafePassword", "", path_);
  const std::string& pw = a.password;
  // all_of is true for an empty string, so the lock test below asks for emptiness separately.
  const bool digits =
      std::all_of(pw.begin(), pw.end(), [](char c) { return c >= '0' && c <= '9'; });
  // A password the key pad cannot enter keeps the box shut rather than open.
  a.locked = !pw.empty() && (!digits || pw.size() < 8 || pw.size() > 16);
  a.grantDay = plat::GetIniInt(section, "WelfareDay", 0, path_);
  a.grants = std::max(0, plat::GetIniInt(section, "WelfareGrants", 0, path_));
  return a;
}

// The reference points into a std::map, so adding other users leaves it valid; it ends when
// Release erases the account. The cap is not checked here: callers ask CanHold first.
RoomAccounts::Account& RoomAccounts::Of(int32_t user) {
  auto it = accounts_.find(user);
  if (it != accounts_.end()) return it->second;
  return accounts_.emplace(user, Load(user)).first->second;
}

bool RoomAccounts::HoldsNothing(int32_t user, const Account& a) const {
  const Account fresh = Load(user);
  const int32_t fileSilver =
      path_.empty() ? 0 : plat::GetIniInt("User." + std::to_string(user), "Silver", 0, path_);
  const bool grantsKnown = a.grantDay == fresh.grantDay && a.grants == fresh.grants;
  // Grants of an earlier day count as nothing, because they would be reset at the next use anyway.
  // A chosen section or a pending challenge has no place in the file and so keeps the account.
  return a.safeBox == fresh.safeBox && a.challenge < 0 && a.section == 0 &&
         (a.grants == 0 || a.grantDay != Today() || grantsKnown) &&
         (!a.carried || *a.carried == fileSilver);
}

void RoomAccounts::Release(int32_t user) {
  auto it = accounts_.find(user);
  if (it == accounts_.end()) return;
  Account& a = it->second;
  a.challenge = -1;  // a pending challenge is for the table it left
  if (persist_ && !path_.empty() && !HoldsNothing(user, a)) {
    // One replacement of the file: the box, the silver and the grants reach it together. Only a
    // user the file knows is written; any other keeps its account in memory.
    PersistedUser values;
    values.safeBox = a.safeBox;
    values.silver = a.carried;
    if (a.grants > 0) {
      values.welfareDay = a.grantDay;
      values.welfareGrants = a.grants;
    }
    if (PersistUser(path_, user, values)) a.section = 0;  // chosen afresh at the next entry
  }
  // The file is read again here, so a write that failed or was skipped keeps the account in
  // memory.
  if (HoldsNothing(user, a)) accounts_.erase(it);
}

int32_t RoomAccounts::Today() {
  const plat::LocalTime t = plat::LocalNow();
  // 7 March 2024 becomes 20240307.
  return t.year * 10000 + t.month * 100 + t.day;
}

int32_t RoomAccounts::GrantsLeft(int32_t user, const RoomMoneySettings& s) {
  Account& a = Of(user);
  if (a.grantDay != Today()) {
    a.grantDay = Today();
    a.grants = 0;
  }
  // The limit may be lower than the count already loaded: 3 grants under a limit of 2 give 0, not
  // -1.
  return std::max(0, s.welfareLimit - a.grants);
}

// The day test is repeated so that a grant made just after midnight counts for the new day, even
// when GrantsLeft was asked before it.
void RoomAccounts::CountGrant(int32_t user) {
  Account& a = Of(user);
  if (a.grantDay != Today()) {
    a.grantDay = Today();
    a.grants = 0;
  }
  ++a.grants;
}

}  // namespace server
