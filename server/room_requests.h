// The room's money requests between hands: the silver range a chair may carry, the safe box
// (take and save with the protection-password challenge) and the daily welfare grant. The
// settings come from the platform file that also holds the user directory (local-platform.ini):
// [Room] MinSilver / MaxSilver (0: no bound), [Welfare] Amount / DailyLimit / Threshold
// (Amount 0: no grant), and per user [User.<id>] SafeBox (the starting balance) and
// SafePassword (8 to 16 digits; empty: no password asked); WelfareDay and WelfareGrants, the
// grants counted on that day (yyyymmdd), which [Server] Persist writes back with the box. Deposit
// sections: [Sections] Count (0 to 3), and per section i from 1: Min<i> (the silver a player must
// carry there) and Value<i> (the figure the section panel shows beside it).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/game_ids.h"

namespace server {

using namespace nbx::ids;

struct RoomMoneySettings {
  int32_t minSilver = 0;
  int32_t maxSilver = 0;
  int32_t welfareAmount = 0;
  int32_t welfareLimit = 0;
  int32_t welfareThreshold = 0;
  bool WelfareOn() const { return welfareAmount > 0 && welfareLimit > 0; }
  static constexpr int kMaxSections = 3;
  int sections = 0;
  int32_t sectionMin[kMaxSections] = {};
  int32_t sectionValue[kMaxSections] = {};
  // The minimum of section i (0 the room itself, 1..sections the configured ones).
  int32_t SectionMin(int i) const { return i <= 0 ? minSilver : sectionMin[i - 1]; }
};
RoomMoneySettings LoadRoomMoneySettings(const std::string& path);

// The reply to a silver range check (kReqStartChecked, kReqCheckSilverRange): 10, or below / above
// the room's bounds.
uint32_t SilverRangeReply(const RoomMoneySettings& s, int32_t carried);
// The record of a range refusal: 0 user, 4 room, 8 the silver carried, 12 the bound it broke.
std::vector<uint8_t> SilverRangeBody(const RoomMoneySettings& s, int32_t user, int32_t room,
                                     int32_t carried);
// kPushSilver: 0 user, 4 chair, 8 kind, 12 amount, 16 the silver now carried, 20 base silver (0).
std::vector<uint8_t> SilverNoticeBody(int32_t user, int chair, int32_t kind, int32_t amount,
                                      int32_t carried);

// kPushSections: 0 the user's section, 4 a header word (0), 8 the count n, from 28 n records of
// nine words: 0 the section's number, 1 its minimum, 4 its value.
std::vector<uint8_t> SectionsBody(const RoomMoneySettings& s, int current);
// kPushSectionResult: 4 the section, 8 the result code (seven words).
std::vector<uint8_t> SectionResultBody(int section, int32_t code);

// Safe boxes and the day's grants of the room's users, kept while they are in the room and, when
// they hold something the user file does not (a changed safe box, today's grants, the silver
// they left a table with), after they left. The number of users held is capped, so that a
// stream of new user ids cannot grow the server without bound.
class RoomAccounts {
 public:
  // path: the user file (empty: none). With persist, what a leaving user holds is written to
  // the file (Silver, SafeBox, and the day's grants as WelfareDay and WelfareGrants), so that
  // its account can always be dropped.
  explicit RoomAccounts(std::string path, size_t maxAccounts = kDefaultMaxAccounts,
                        bool persist = false)
      : path_(std::move(path)), max_(std::max<size_t>(1, maxAccounts)), persist_(persist) {}
  static constexpr size_t kDefaultMaxAccounts = 20000;

  struct Account {
    int32_t safeBox = 0;
    std::string password;    // empty: takes need no password
    bool locked = false;     // a password the key pad cannot enter: every take is refused
    int32_t challenge = -1;  // the last challenge handed out; -1: none pending
    int32_t grantDay = 0;    // yyyymmdd of the grants counted
    int32_t grants = 0;
    int section = 0;  // the deposit section the user plays in (0: the room's basic one)
    // The silver it carried when it last left a table; unknown until then. The file's value
    // would undo what the safe box and the hands moved meanwhile.
    std::optional<int32_t> carried;
  };
  // The user's account, loaded from the file on first use.
  Account& Of(int32_t user);
  // Whether the user's account is held, or a new one may be taken.
  bool CanHold(int32_t user) const {
    return accounts_.count(user) != 0 || accounts_.size() < max_;
  }
  size_t Count() const { return accounts_.size(); }
  // The user is nowhere in the room any more: its account is dropped when it holds nothing the
  // file does not (after writing it there with persist), else kept.
  void Release(int32_t user);
  // The grants the user has left today.
  int32_t GrantsLeft(int32_t user, const RoomMoneySettings& s);
  void CountGrant(int32_t user);

 private:
  static int32_t Today();
  // What a fresh load of the user gives.
  Account Load(int32_t user) const;
  bool HoldsNothing(int32_t user, const Account& a) const;
  std::string path_;
  size_t max_;
  bool persist_;
  std::map<int32_t, Account> accounts_;
};

}  // namespace server
