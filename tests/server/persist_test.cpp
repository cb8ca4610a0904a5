// Values written back to the user directory with [Server] Persist: the safe box and the day's
// welfare grants survive a restart like the settled silver, and every write replaces the whole
// file at once, so the file is always either the old or the new one.
#include "server/persist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "rules_fixture.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using rulestest::RulesFixture;
using servertest::Body;
using servertest::EnterBody;
using servertest::TestClient;
using servertest::W;

using Value = std::optional<int32_t>;
// Arguments left out stay unset and stand for values that a call does not mean to write.
server::PersistedUser Values(Value silver, Value score, Value safeBox, Value day = {},
                             Value grants = {}) {
  server::PersistedUser v;
  v.silver = silver;
  v.score = score;
  v.safeBox = safeBox;
  v.welfareDay = day;
  v.welfareGrants = grants;
  return v;
}

class Persist : public RulesFixture {
 protected:
  std::string Users() const { return PathIn("users.ini"); }
  std::string Read() const {
    std::string text;
    EXPECT_EQ(plat::ReadFileBytes(Users(), text), plat::FileStatus::kOk);
    return text;
  }
  // Looks in the section of user 5001 only. A missing key gives "(none)", which equals no number,
  // so a failed comparison shows plainly that the key is absent.
  static std::string Saved(const std::string& text, const char* key) {
    std::string v;
    return plat::FindIniValue(text, "User.5001", key, v) ? v : "(none)";
  }
  // Starting a second server with this same configuration is how the tests act out a restart: the
  // users file is what carries over.
  server::ServerConfig Config() const {
    server::ServerConfig cfg;
    cfg.usersPath = Users();
    cfg.persist = true;
    return cfg;
  }
  // A player of a fresh server, seated at chair 0.
  void Enter(TestClient& c) {
    ASSERT_TRUE(c.Connect(server_->Port()));
    ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 0))->id, kReplyTableInfo);
  }
};

TEST_F(Persist, EveryCallIsOneReplacementOfTheWholeFile) {
  // The leading comment line is there to show that text outside the changed keys is kept.
  const std::string old = "; the directory\n[User.5001]\nName=Alice\nSilver=500\nSafeBox=1000\n";
  WriteFile("users.ini", old);
  std::vector<std::string> written;
  // Takes the place of the step that writes the file. It keeps the text it is given and reports
  // failure, so the tests can see what would have been written while the file on disk stays as it
  // was.
  auto record = [&](std::string_view, const std::string& text) {
    written.push_back(text);
    return false;  // the process dies before the new file replaces the old one
  };
  struct Case {
    const char* what;
    server::PersistedUser values;
  };
  // Each case sets the silver together with the values that change along with it, because writing
  // them separately could leave, say, the silver lowered but the box not yet raised.
  const Case cases[] = {
      {"a deposit: silver and box", Values(200, {}, 1300)},
      {"a settled hand: silver and score", Values(450, 12, {})},
      {"a grant: silver and the day's count", Values(800, {}, {}, 20261219, 2)},
  };
  for (const Case& k : cases) {
    // Cleared for each case, so the count below is of this call's writes alone.
    written.clear();
    EXPECT_FALSE(server::PersistUser(Users(), 5001, k.values, record)) << k.what;
    ASSERT_EQ(written.size(), 1u) << k.what << ": one write holds every value";
    const std::string& now = written[0];
    // The silver is read without a check, so a new case must set it; the other values are skipped
    // when unset.
    EXPECT_EQ(Saved(now, "Silver"), std::to_string(*k.values.silver)) << k.what;
    const std::pair<const char*, Value> keys[] = {{"SafeBox", k.values.safeBox},
                                                  {"Score", k.values.score},
                                                  {"WelfareDay", k.values.welfareDay},
                                                  {"WelfareGrants", k.values.welfareGrants}};
    for (const auto& [key, value] : keys) {
      if (!value) continue;
      EXPECT_EQ(Saved(now, key), std::to_string(*value)) << k.what << ": " << key;
    }
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(now.rfind("; the directory\n", 0), 0u) << "other lines stay";
    // As the file is untouched, each case starts from the same old values and not from the result
    // of the case before.
    EXPECT_EQ(Read(), old) << k.what << ": a write that never happened leaves the old file";
  }
  // Written for real, the file is the new one as a whole.
  ASSERT_TRUE(server::PersistUser(Users(), 5001, Values(200, {}, 1300)));
  // Without the recording callback the call really writes: the silver goes from 500 to 200 and the
  // box from 1000 to 1300.
  EXPECT_EQ(Saved(Read(), "Silver"), "200");
  EXPECT_EQ(Saved(Read(), "SafeBox"), "1300");
  // A user the directory does not know is not added, and nothing is written.
  written.clear();
  // The file has no section for 5002. The callback must not even be called, which the empty list
  // shows.
  EXPECT_FALSE(server::PersistUser(Users(), 5002, Values(1, {}, {}), record));
  EXPECT_TRUE(written.empty());
}

TEST_F(Persist, ADepositSurvivesARestart) {
  WriteFile("users.ini", "[User.5001]\nName=Alice\nSilver=500\nSafeBox=1000\n");
  Start(Config());
  {
    // The inner block closes the client's connection before the server is stopped.
    TestClient c;
    Enter(c);
    auto saved = c.Request(kReqSafeBoxSave,
                           Body(rec::safeBoxMove::kBytes, {{rec::safeBoxMove::kAmount, 300}}));
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->id, kReplyOk);
  }
  StopServer();
  // Moving 300 turns 500 silver and 1000 in the box into 200 and 1300, so the total stays 1500.
  EXPECT_EQ(Saved(Read(), "SafeBox"), "1300");
  EXPECT_EQ(Saved(Read(), "Silver"), "200") << "the silver and the box move together";
  Start(Config());
  TestClient again;
  Enter(again);
  // The new server took no deposit itself, so a balance of 1300 can only come from the file.
  auto open = again.Request(kReqSafeBoxOpen, Body(rec::kSafeBoxQueryBytes, {}));
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(W(open->body, rec::safeBoxOpen::kBalance), 1300);
}

TEST_F(Persist, TheDaysGrantsSurviveARestart) {
  WriteFile("users.ini",
            "[Welfare]\nAmount=300\nDailyLimit=2\nThreshold=1000\n"
            "[User.5001]\nName=Alice\nSilver=100\nSafeBox=0\n");
  // A lambda that returns a value cannot use ASSERT, so a missing reply is reported and turned
  // into -1, a count that no caller expects.
  auto grantsLeft = [](TestClient& c) {
    auto info = c.Request(kReqWelfareInfo, Body(rec::kWelfareInfoBytes, {}));
    EXPECT_TRUE(info.has_value() && info->id == kReplyOk);
    return info ? W(info->body, rec::welfareInfo::kLeft) : -1;
  };
  Start(Config());
  {
    TestClient c;
    Enter(c);
    EXPECT_EQ(grantsLeft(c), 2);
    // The user starts with 100 silver, under the threshold of 1000. One grant of 300 brings it to
    // 400 and uses one of the day's two.
    auto claim = c.Request(kReqWelfareClaim,
                           Body(rec::welfareClaim::kBytes, {{rec::welfareClaim::kValue, 1}}));
    ASSERT_TRUE(claim.has_value());
    ASSERT_EQ(claim->id, kReplyOk);
  }
  StopServer();
  const plat::LocalTime t = plat::LocalNow();
  // The year is shifted up by four digits and the month by two, so the day is stored as one
  // eight-digit number.
  EXPECT_EQ(Saved(Read(), "WelfareDay"), std::to_string(t.year * 10000 + t.month * 100 + t.day));
  EXPECT_EQ(Saved(Read(), "WelfareGrants"), "1");
  EXPECT_EQ(Saved(Read(), "Silver"), "400");
  Start(Config());
  TestClient again;
  Enter(again);
  // Two a day less the one saved in the file leaves 1. A count kept only in memory would give 2
  // again after the restart.
  EXPECT_EQ(grantsLeft(again), 1);
}

}  // namespace
