// The daily welfare grant's rules that need no view: the words of the server's configuration
// and info records, who may claim now, how many claims the server's info leaves for today, and
// the per-day claim count kept in "welfareRecord.ini" beside the program.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace welfare {

inline constexpr const char* kRecordFile = "welfareRecord.ini";
inline constexpr const char* kRecordSection = "welfareAccout";

// The configuration record (request 214010) and the words read of it.
inline constexpr int kConfigWords = 31;
inline constexpr int kConfigValue = 1;      // passed on to the info and claim requests; < 0 off
inline constexpr int kConfigState = 18;     // 2: the grant is off
inline constexpr int kConfigDailyLimit = 19;
inline constexpr int kConfigThreshold = 20;  // claimable while carried + safe box is below it
inline constexpr int kConfigAmount = 21;
inline constexpr int32_t kConfigStateOff = 2;
using Config = std::array<int32_t, kConfigWords>;

// The info record (request 240006): word 1 is 0 when no claim is left, word 2 the claims left.
inline constexpr int kInfoWords = 36;
inline constexpr int kInfoAnyLeft = 1;
inline constexpr int kInfoLeft = 2;
using Info = std::array<int32_t, kInfoWords>;

// Eligibility codes.
inline constexpr int kCanClaim = 0;
inline constexpr int kUnavailable = -1;
inline constexpr int kEnoughSilver = -2;
inline constexpr int kLimitReached = -3;

// The safe box's silver, or nothing when the query failed.
using SafeBoxQuery = std::function<std::optional<int64_t>()>;

struct Eligibility {
  int code = kUnavailable;
  bool queried = false;     // the safe box was asked
  int64_t safeBoxSilver = 0;
};

// Tests in order: the grant off, the day's claims used up, the carried silver at the threshold
// (no query), then carried plus the safe box. A failed safe-box query decides nothing: the
// result is empty and the caller keeps its last code.
std::optional<Eligibility> CheckEligibility(const Config& config, int claimsToday,
                                            int64_t carried, const SafeBoxQuery& safeBox);

// Claims made today as the server's info tells it: the limit when none is left, else the limit
// less the claims left, never below 0 nor above the limit.
int ClaimsFromInfo(const Info& info, int dailyLimit);

// The chat line of a player's grant; the name is escaped so that it shows as it stands.
std::string BroadcastLine(const std::string& userName, int amount);

// "%d/%02d/%02d/%d": the local date and the user id.
std::string RecordKey(const plat::LocalTime& day, int32_t userId);
// The record file beside the program, in program form; "" when the program's folder has no
// backslash, and then nothing is read or written.
std::string RecordPath();
// The count stored for the key; `current` when there is no record file path.
int LoadCount(const std::string& key, int current);
// False when nothing was written.
bool SaveCount(const std::string& key, int count);

}  // namespace welfare
