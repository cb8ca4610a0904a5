/*
 * Decides whether a player may claim the grant and keeps the day's claim count in an ini file. The
 * rules work on the records and numbers passed in and reach the safe box through a callback.
 * LoadCount and SaveCount both take their file from RecordPath, under a key such as RecordKey
 * builds.
 */
#include "game/landlord/welfare_record.h"

#include <algorithm>
#include <cstdio>

#include "panels/chat_markup.h"
#include "platform/fs.h"
#include "platform/ini.h"

namespace welfare {

std::optional<Eligibility> CheckEligibility(const Config& config, int claimsToday,
                                            int64_t carried, const SafeBoxQuery& safeBox) {
  Eligibility e;
  if (config[kConfigState] == kConfigStateOff || config[kConfigValue] < 0) {
    e.code = kUnavailable;
    return e;
  }
  // A zeroed configuration stops here, since its limit 0 is not above 0 claims.
  if (config[kConfigDailyLimit] <= claimsToday) {
    e.code = kLimitReached;
    return e;
  }
  const int64_t threshold = config[kConfigThreshold];
  if (carried >= threshold) {
    e.code = kEnoughSilver;
    return e;
  }
  // An empty callback counts as a failed query.
  const std::optional<int64_t> box = safeBox ? safeBox() : std::nullopt;
  if (!box) return std::nullopt;
  e.queried = true;
  e.safeBoxSilver = *box;
  // With threshold 1000 and 400 carried, a box of 500 allows the claim (900); a box of 600 reaches
  // 1000 and does not.
  e.code = carried + *box >= threshold ? kEnoughSilver : kCanClaim;
  return e;
}

int ClaimsFromInfo(const Info& info, int dailyLimit) {
  int n = info[kInfoAnyLeft] == 0 ? dailyLimit : dailyLimit - info[kInfoLeft];
  // Limit 3 with 5 left gives -2, raised to 0 here.
  n = std::max(n, 0);
  return std::min(n, std::max(dailyLimit, 0));
}

std::string BroadcastLine(const std::string& userName, int amount) {
  return " <z=vq系统通知> <c=255>" + EscapeChatMarkup(userName) + "<>领取了低保到游戏, 共<c=255>" +
         std::to_string(amount) + "<>两银子 \r\n";
}

std::string RecordKey(const plat::LocalTime& day, int32_t userId) {
  // Four ints of up to 11 characters, three slashes and the NUL fill 48 bytes.
  char key[48];
  std::snprintf(key, sizeof key, "%d/%02d/%02d/%d", day.year, day.month, day.day, userId);
  return key;
}

std::string RecordPath() {
  const std::string folder = plat::GetExeDirectory();
  const size_t cut = folder.rfind('\\');
  if (cut == std::string::npos) return "";
  return folder.substr(0, cut) + "\\" + kRecordFile;
}

int LoadCount(const std::string& key, int current) {
  const std::string path = RecordPath();
  if (path.empty()) return current;
  // A key without an entry reads as 0, not as `current`.
  return plat::GetIniInt(kRecordSection, key, 0, path);
}

bool SaveCount(const std::string& key, int count) {
  const std::string path = RecordPath();
  if (path.empty()) return false;
  return plat::WriteIniInt(kRecordSection, key, count, path);
}

}  // namespace welfare
