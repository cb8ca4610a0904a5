// The welfare grant's rules: eligibility in its order of tests with a counting safe-box query,
// today's claims from the server's info, and the per-day record file in a scratch program
// folder on a fixed calendar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/landlord/landlord_view.h"
#include "game/landlord/welfare_record.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "tests/framework/test_app.h"
#include "tests/temp_dir.h"

namespace {

using welfare::Config;
using welfare::Info;

// The configuration starts zeroed and is filled by index names, so the tests do not depend on the
// word positions. The amount has a default because the eligibility rows do not vary it.
Config MakeConfig(int value, int state, int limit, int threshold, int amount = 500) {
  Config c{};
  c[welfare::kConfigValue] = value;
  c[welfare::kConfigState] = state;
  c[welfare::kConfigDailyLimit] = limit;
  c[welfare::kConfigThreshold] = threshold;
  c[welfare::kConfigAmount] = amount;
  return c;
}

// The tests run in the order state, value, daily limit, carried silver, safe box, and the first
// that applies decides. The first three rows hold no silver at all, so they would be claimable if
// their own test were skipped. Against 1000, 400 + 600 is enough while 400 + 599 = 999 is not.
TEST(WelfareRules, EligibilityCodesInTheirOrder) {
  struct Case {
    const char* name;
    Config config;
    int claims;
    int64_t carried;
    int64_t box;
    int code;
    bool queried;
  };
  const Case cases[] = {
      {"grant switched off", MakeConfig(7, 2, 3, 1000), 0, 0, 0, welfare::kUnavailable, false},
      {"no grant value", MakeConfig(-1, 0, 3, 1000), 0, 0, 0, welfare::kUnavailable, false},
      {"at the daily limit", MakeConfig(7, 0, 3, 1000), 3, 0, 0, welfare::kLimitReached, false},
      {"carried at the threshold", MakeConfig(7, 0, 3, 1000), 0, 1000, 0, welfare::kEnoughSilver,
       false},
      {"carried and box at it", MakeConfig(7, 0, 3, 1000), 0, 400, 600, welfare::kEnoughSilver,
       true},
      {"below", MakeConfig(7, 0, 3, 1000), 2, 400, 599, welfare::kCanClaim, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter shows that the box is queried lazily: once when the carried silver is too low,
    // and not at all when an earlier test decides.
    int queries = 0;
    const auto r = welfare::CheckEligibility(c.config, c.claims, c.carried, [&] {
      ++queries;
      return std::optional<int64_t>(c.box);
    });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->code, c.code);
    EXPECT_EQ(r->queried, c.queried);
    EXPECT_EQ(queries, c.queried ? 1 : 0);
    if (c.queried) {
      EXPECT_EQ(r->safeBoxSilver, c.box);
    }
  }
}

// Carrying 10 against 1000 makes the query necessary. Its empty answer must give no result,
// because treating it as a balance of 0 would wrongly allow a claim.
TEST(WelfareRules, AFailedSafeBoxQueryDecidesNothing) {
  const auto r = welfare::CheckEligibility(MakeConfig(7, 0, 3, 1000), 0, 10,
                                           [] { return std::optional<int64_t>(); });
  EXPECT_FALSE(r.has_value());
}

// The result is the limit minus the claims left, kept at 0 or above: 3 - 2 = 1, and 3 - 5 gives 0.
// An any-left word of 0 comes first, so 2 left still counts as 3 used.
TEST(WelfareRules, ClaimsTodayFromTheServersInfo) {
  struct Case {
    int anyLeft;
    int left;
    int limit;
    int claims;
  };
  const Case cases[] = {
      {0, 2, 3, 3},  // none left: the whole limit is used
      {1, 2, 3, 1},
      {1, 3, 3, 0},
      {1, 5, 3, 0},  // more left than the limit: never below 0
      {1, 0, 3, 3},
  };
  for (const Case& c : cases) {
    Info info{};
    info[welfare::kInfoAnyLeft] = c.anyLeft;
    info[welfare::kInfoLeft] = c.left;
    EXPECT_EQ(welfare::ClaimsFromInfo(info, c.limit), c.claims) << c.anyLeft << "/" << c.left;
  }
}

TEST(WelfareRules, TheRecordFileKeepsOneKeyPerDayAndUser) {
  qdzvtest::TempDir dir("qdzv-welfare");
  ASSERT_TRUE(dir.ok());
  // The folder has to be redirected before the first load or save, or the record would go to the
  // real program folder.
  plat::OverrideExeDirectory(dir.path());
  plat::ManualClock clock;
  // The scope is declared after the clock, so it ends first and never refers to a destroyed clock.
  plat::ScopedClock scope{clock};
  clock.SetLocal(2024, 3, 5, 21, 30, 0);
  const std::string key = welfare::RecordKey(plat::LocalNow(), 10001);
  EXPECT_EQ(key, "2024/03/05/10001");
  // The second argument is not a fallback for a missing key: 5 is passed and 0 comes back.
  EXPECT_EQ(welfare::LoadCount(key, 5), 0);  // no file yet: no claim today
  ASSERT_TRUE(welfare::SaveCount(key, 1));
  const std::string path = welfare::RecordPath();
  EXPECT_EQ(plat::GetIniInt("welfareAccout", "2024/03/05/10001", -1, path), 1);
  EXPECT_EQ(welfare::LoadCount(key, 0), 1);

  // One second past midnight is enough to change the key, so the count starts again without
  // anything being deleted.
  clock.SetLocal(2024, 3, 6, 0, 0, 1);
  const std::string next = welfare::RecordKey(plat::LocalNow(), 10001);
  EXPECT_EQ(next, "2024/03/06/10001");
  EXPECT_EQ(welfare::LoadCount(next, 1), 0);
  EXPECT_EQ(plat::GetIniInt("welfareAccout", key, -1, path), 1);  // the old key stays
  plat::OverrideExeDirectory("");
}

// Chat lines are copied into strings, so they can be checked after the caller's text buffer is
// gone.
class ChatApp : public fwtest::TestApp {
 public:
  void AppendChatText(const char* text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// A user who is not seated gets an empty name and the line is still written. For the seated user
// each angle bracket of the name gets a # before it, so that a name like a<b> shows as text and is
// not taken for chat markup.
TEST(WelfareBroadcast, TheLineNamesTheUserAsText) {
  struct Case {
    int32_t userId;
    const char* line;
  };
  const Case cases[] = {
      {0x01020304, " <z=vq系统通知> <c=255><>领取了低保到游戏, 共<c=255>3000<>两银子 \r\n"},
      {42, " <z=vq系统通知> <c=255>a#<b#>#<c=1#><>领取了低保到游戏, 共<c=255>3000<>两银子 \r\n"},
  };
  for (const Case& c : cases) {
    ChatApp app;
    app.Seat(42, 1, "a<b><c=1>");
    CLandlordView view;
    uint8_t body[8] = {};
    // The body is the user id followed by the silver, both little-endian: 3000 is 0x0BB8, so bytes
    // 4 and 5 are 0xB8 and 0x0B. The id is made unsigned before the shift.
    for (int b = 0; b < 4; ++b) {
      body[b] = static_cast<uint8_t>(static_cast<uint32_t>(c.userId) >> (8 * b));
      body[4 + b] = static_cast<uint8_t>(3000u >> (8 * b));
    }
    // A length of 4 covers the id but not the silver. The buffer itself is complete, so the
    // handler has to go by the length it is given.
    view.OnWelfareBroadcast(body, 4);  // too short: nothing
    EXPECT_TRUE(app.lines.empty());
    view.OnWelfareBroadcast(body, sizeof body);
    ASSERT_EQ(app.lines.size(), 1u);
    EXPECT_EQ(app.lines[0], c.line);
  }
}

}  // namespace
