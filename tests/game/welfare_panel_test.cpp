// The welfare grant panel on the headless root frame, with the landlord application on a fake
// transport that answers the configuration, info, safe-box and claim requests in the local
// server's layouts, and a fixed calendar on the manual clock for the per-day record file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "game/landlord/welfare_panel.h"
#include "game/landlord/welfare_record.h"
#include "net/game_ids.h"
#include "platform/ini.h"
#include "tests/game/side_scene.h"

namespace {

using gametest::Outcome;
using sidetest::SideScene;
using sidetest::Words;
namespace ids = nbx::ids;

// The configuration: the grant's value in word 1, the state in word 18, then the daily limit,
// the threshold and the amount.
struct Config {
  // The defaults describe a grant that can be claimed, so a case sets just the field it is about.
  // With them a player below 5000 silver in total may claim up to 3 times a day.
  int32_t value = 5;
  int32_t state = 0;
  int32_t limit = 3;
  int32_t threshold = 5000;
  int32_t amount = 2000;
};
// Words that are not named here stay 0, so a panel that read a neighbouring word would see 0
// instead of the case's value.
Outcome ConfigReply(const Config& c) {
  std::vector<int32_t> w(31, 0);
  w[1] = c.value;
  w[18] = c.state;
  w[19] = c.limit;
  w[20] = c.threshold;
  w[21] = c.amount;
  return Outcome::Reply(ids::kReplyOk, Words(w));
}
// Today's info: word 1 non-zero while claims are left, word 2 how many.
Outcome InfoReply(int32_t anyLeft, int32_t left) {
  std::vector<int32_t> w(36, 0);
  w[1] = anyLeft;
  w[2] = left;
  return Outcome::Reply(ids::kReplyOk, Words(w));
}
// The balance sits in word 1, after a leading 0.
Outcome BoxReply(int32_t silver) { return Outcome::Reply(ids::kReplyOk, Words({0, silver})); }

// The tests build this scene as a local object instead of using it as a gtest fixture, so each row
// of a case table starts with a new panel, transport script and clock. The panel is a member and
// the scene its base, so the panel is destroyed before the view it is hosted in.
class Welfare : public SideScene {
 public:
  Welfare() {
    // The record key is made from this date, which is why later checks look up 2024/03/05 with the
    // user's id 1001. The clock is set before any test can ask for a count.
    clock.SetLocal(2024, 3, 5, 12, 0, 0);
    panel.SetHost(view);
    panel.SetViewRect([this] { return RectOf(view); });
    panel.CreatePanel();
    panel.CreatePrompt();
    panel.Layout();
  }
  // A configuration with claims left, and the safe box, as the local server answers them.
  void Configure(const Config& c, int32_t left, std::vector<Outcome> more = {}) {
    // The replies are queued in the order the panel asks: configuration, info, then whatever the
    // caller adds, such as the safe box. With left at 0 the any-left word is 0 too, which makes
    // the panel count the whole daily limit as used.
    Script({ConfigReply(c), InfoReply(left > 0 ? 1 : 0, left)});
    Script(more);
    panel.RequestConfig(-1);
  }
  bool PromptShown() const { return panel.GetPrompt()->IsVisible(); }
  WelfareGrantPanel panel;
};

// Each case runs the whole chain of configuration, info and, where needed, the safe box. With 2
// claims left of 3 the count is 1, and 3000 carried plus 2000 in the box meets the threshold of
// 5000. One silver less in the box gives 4999, and the claim is allowed.
TEST(WelfarePanel, TheConfigurationDecidesWhoMayClaim) {
  struct Case {
    const char* name;
    Config config;
    int32_t left;
    int32_t carried;
    std::vector<Outcome> box;
    int code;
    bool boxAsked;
    int claims;
  };
  Config off;
  off.state = 2;
  Config noGrant;
  noGrant.value = -1;
  const Case cases[] = {
      {"state 2", off, 3, 100, {}, welfare::kUnavailable, false, 0},
      {"value -1", noGrant, 3, 100, {}, welfare::kUnavailable, false, 0},
      {"at the limit", {}, 0, 100, {}, welfare::kLimitReached, false, 3},
      {"carried at the threshold", {}, 3, 5000, {}, welfare::kEnoughSilver, false, 0},
      {"carried and box at it", {}, 2, 3000, {BoxReply(2000)}, welfare::kEnoughSilver, true, 1},
      {"below", {}, 3, 3000, {BoxReply(1999)}, welfare::kCanClaim, true, 0},
      // Without the safe box's balance the last code stands and the prompt stays hidden.
      {"box query fails", {}, 3, 3000, {Outcome::TimeOut()}, -1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Welfare s;
    s.Own().SetSilver(c.carried);
    s.Configure(c.config, c.left, c.box);
    // The info is asked for even when the configuration already rules the grant out. The safe box
    // is asked for only when the carried silver is below the threshold and no earlier test has
    // decided.
    std::vector<uint32_t> sent = {ids::kReqWelfareConfig, ids::kReqWelfareInfo};
    if (c.boxAsked) sent.push_back(ids::kReqSafeBoxOpen);
    EXPECT_EQ(s.SentIds(), sent);
    EXPECT_EQ(s.SentWord(1, 30), c.config.value);  // the info request carries the grant's value
    // In the row whose box query fails, -1 is the code a new panel starts with, because nothing
    // has replaced it.
    EXPECT_EQ(s.panel.GetEligibility(), c.code);
    EXPECT_EQ(s.PromptShown(), c.code == welfare::kCanClaim);
    EXPECT_EQ(s.panel.GetClaimsToday(), c.claims);
  }
}

TEST(WelfarePanel, FailedRequestsChangeNothing) {
  {
    Welfare s;
    s.Script({Outcome::TimeOut()});
    s.panel.RequestConfig(-1);
    EXPECT_EQ(s.SentIds(), std::vector<uint32_t>{ids::kReqWelfareConfig});
    // A reply would have put 5 here, so 0 shows that the time-out left the configuration
    // untouched.
    EXPECT_EQ(s.panel.GetConfig()[welfare::kConfigValue], 0);
    EXPECT_FALSE(s.PromptShown());
    EXPECT_TRUE(s.app.chat.Lines().empty());
  }
  {
    // The info request refused (as the local server does without a grant): the count read from
    // the file stands.
    Welfare s;
    // The count has to be in the file before the request, because the request is what loads it.
    // With 2 of 3 claims used and 100 silver against 5000, the panel still reaches the safe-box
    // query and allows the claim.
    welfare::SaveCount(welfare::RecordKey(plat::LocalNow(), SideScene::kOwnUser), 2);
    s.Script({ConfigReply({}), Outcome::Reply(10000), BoxReply(0)});
    s.Own().SetSilver(100);
    s.panel.RequestConfig(-1);
    EXPECT_EQ(s.panel.GetClaimsToday(), 2);
    EXPECT_EQ(s.panel.GetEligibility(), welfare::kCanClaim);
  }
}

TEST(WelfarePanel, ASilentServerIsAskedAgainOnlyAtTheNextHand) {
  Welfare s;
  // Two time-outs are queued although the first hand must use only one. If the second call of that
  // hand did send, it would find a reply and the size check below would catch it.
  s.Script({Outcome::TimeOut(), Outcome::TimeOut()});
  s.panel.RequestConfigOncePerHand(-1);  // the table reset
  s.panel.RequestConfigOncePerHand(-1);  // the end of the same hand
  EXPECT_EQ(s.SentIds().size(), 1u);
  EXPECT_TRUE(s.panel.ConfigFailedThisHand());
  s.panel.OnDealOver();  // the next hand
  s.panel.RequestConfigOncePerHand(-1);
  EXPECT_EQ(s.SentIds().size(), 2u);
  // An answered request leaves the next ones free.
  s.panel.OnDealOver();
  // Carrying 9000 against a threshold of 5000 keeps the safe box out of it, so each answered round
  // sends two requests: configuration and info. The two sent earlier plus two rounds of two make
  // the 6 expected below.
  s.Own().SetSilver(9000);
  s.Script({ConfigReply({}), InfoReply(1, 3), ConfigReply({}), InfoReply(1, 3)});
  s.panel.RequestConfigOncePerHand(-1);
  s.panel.RequestConfigOncePerHand(-1);
  EXPECT_EQ(s.SentIds().size(), 6u);
  EXPECT_FALSE(s.panel.ConfigFailedThisHand());
}

// The count is the limit of 3 minus the claims left: 1 left gives 2, and 5 left gives 0 instead of
// -2. When the any-left word is 0 the number left is ignored and the count is 3.
TEST(WelfarePanel, TheInfoSetsTodaysClaims) {
  struct Case {
    int32_t anyLeft;
    int32_t left;
    int claims;
  };
  const Case cases[] = {{0, 2, 3}, {1, 5, 0}, {1, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.anyLeft << "/" << c.left);
    Welfare s;
    // Silver above the threshold means no safe-box reply has to be scripted.
    s.Own().SetSilver(9000);
    s.Script({ConfigReply({}), InfoReply(c.anyLeft, c.left)});
    s.panel.RequestConfig(-1);
    EXPECT_EQ(s.panel.GetClaimsToday(), c.claims);
  }
}

// At the limit the recharge button takes the claim button's place. In the other rows the claim
// button is shown, but it is enabled only if the player is eligible and the application is not
// busy.
TEST(WelfarePanel, OpeningShowsTheButtonThatFits) {
  struct Case {
    const char* name;
    int32_t left;
    int32_t carried;
    bool busy;
    bool recharge;
    bool claim;
    bool claimEnabled;
  };
  const Case cases[] = {
      {"at the limit", 0, 100, false, true, false, false},
      {"busy", 3, 100, true, false, true, false},
      {"eligible", 3, 100, false, false, true, true},
      {"enough silver", 3, 9000, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Welfare s;
    s.Own().SetSilver(c.carried);
    // The box reply is queued for all rows, though those at the limit or with enough silver never
    // ask for it.
    s.Configure({}, c.left, {BoxReply(0)});
    // Busy is set after the configuration has been answered, so it is the opening that has to take
    // it into account.
    if (c.busy) s.app.SetBusy();
    const size_t sent = s.SentIds().size();
    s.panel.Toggle();
    EXPECT_EQ(s.SentIds().size(), sent);  // opening asks nothing
    ASSERT_TRUE(s.panel.GetPanel()->IsVisible());
    EXPECT_EQ(s.panel.GetRechargeButton()->IsVisible(), c.recharge);
    EXPECT_EQ(s.panel.GetClaimButton()->IsVisible(), c.claim);
    if (c.claim) {
      EXPECT_EQ(s.panel.GetClaimButton()->IsEnabled(), c.claimEnabled);
    }
    EXPECT_TRUE(s.panel.GetCloseButton()->IsVisible());
    const engine::Rect v = s.RectOf(s.view);
    // The panel is placed from the view's lower right corner and the claim button from the panel's
    // top, so neither check depends on the size of the view.
    EXPECT_DOUBLE_EQ(s.panel.GetPanel()->GetX(), v.right - 257);
    EXPECT_DOUBLE_EQ(s.panel.GetPanel()->GetY(), v.bottom - 192);
    EXPECT_DOUBLE_EQ(s.panel.GetClaimButton()->GetY(), s.panel.GetPanel()->GetTop() + 176);
    // The second press closes it, with its buttons.
    s.panel.Toggle();
    EXPECT_FALSE(s.panel.GetPanel()->IsVisible());
    EXPECT_FALSE(s.panel.GetClaimButton()->IsVisible());
    EXPECT_FALSE(s.panel.GetRechargeButton()->IsVisible());
  }
}

TEST(WelfarePanel, EachOpeningBuildsTheTextsOfTheCurrentConfiguration) {
  Welfare s;
  s.Own().SetSilver(9000);
  // The lambda fetches the panel anew on each call, because an opening may replace the entity. It
  // reads a strip of 260 by 20 pixels and compares the drawn text by its pixels.
  auto snapshot = [&s] {
    std::vector<uint32_t> px;
    engine::TextEntity* p = s.panel.GetPanel();
    for (int y = 40; y < 60; ++y) {
      for (int x = 30; x < 290; ++x) px.push_back(p->GetPixelColor(x, y));
    }
    return px;
  };
  s.Configure({}, 3);
  s.panel.Toggle();
  const std::vector<uint32_t> first = snapshot();
  // This pointer is kept only to compare addresses later and must not be dereferenced once the
  // panel has been rebuilt.
  engine::TextEntity* firstPanel = s.panel.GetPanel();
  s.panel.Toggle();
  s.panel.Toggle();
  EXPECT_EQ(snapshot(), first);
  Config changed;
  changed.threshold = 80000;
  s.Configure(changed, 3);
  // The panel is still open here, so the first press closes it and the second opens it with the
  // new threshold.
  s.panel.Toggle();
  s.panel.Toggle();
  EXPECT_NE(s.panel.GetPanel(), firstPanel);
  EXPECT_NE(snapshot(), first);
}

// Taken as silver added to the 1000 carried, a reply of 1000 gives 2000, or 2500 with the box,
// which is still below 5000 and keeps the prompt. A reply of 4000 reaches 5000 and hides it. With
// 1 claim left the count goes from 2 to 3, the limit, and the prompt goes as well.
TEST(WelfarePanel, AClaimCountsSavesAndUpdatesThePrompt) {
  struct Case {
    const char* name;
    int32_t left;
    Outcome reply;
    int claims;
    bool prompt;
    bool panelShown;
    const char* chat;
  };
  const Case cases[] = {
      {"accepted, still eligible", 3, Outcome::Reply(ids::kReplyOk, Words({1000})), 1, true, false, nullptr},
      {"reaching the limit", 1, Outcome::Reply(ids::kReplyOk, Words({1000})), 3, false, false, nullptr},
      {"accepted, enough now", 3, Outcome::Reply(ids::kReplyOk, Words({4000})), 1, false, false, nullptr},
      {"refused with a text", 3, Outcome::Text("今日已领完"), 0, true, true, "今日已领完"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Welfare s;
    s.Own().SetSilver(1000);
    s.Configure({}, c.left, {BoxReply(500)});
    const int before = s.panel.GetClaimsToday();
    ASSERT_TRUE(s.PromptShown());
    s.panel.Toggle();
    s.Script({c.reply});
    s.panel.HandleCommand(kCmdWelfareClaim);
    // The claim has to be the last request sent, so the eligibility test that follows it must not
    // ask for the safe box again.
    EXPECT_EQ(s.app.transport.Last().id, ids::kReqWelfareClaim);
    EXPECT_EQ(s.SentWord(s.SentIds().size() - 1, 13), 5);  // the grant's value
    // A 0 in the table stands for a refused claim, where the count must stay what it was before.
    EXPECT_EQ(s.panel.GetClaimsToday(), c.claims == 0 ? before : c.claims);
    EXPECT_EQ(s.PromptShown(), c.prompt);
    // An accepted claim closes the panel, while a refusal leaves it open so the player can try
    // again.
    EXPECT_EQ(s.panel.GetPanel()->IsVisible(), c.panelShown);
    if (c.chat) {
      ASSERT_EQ(s.app.chat.Lines().size(), 1u);
      EXPECT_EQ(s.app.chat.Lines()[0], std::string(" <z=vq系统通知><c=255>") + c.chat + " <>\r\n");
    } else {
      EXPECT_TRUE(s.app.chat.Lines().empty());
      // The default of -1 tells a missing key from a stored count.
      EXPECT_EQ(plat::GetIniInt("welfareAccout", "2024/03/05/1001", -1, welfare::RecordPath()),
                c.claims);
    }
  }
}

TEST(WelfarePanel, AFailedClaimWithoutATextSaysSoItself) {
  Welfare s;
  // The result handler is called directly, so no request is involved. The panel supplies its own
  // line and the count does not move.
  s.panel.OnClaimResult(0, "", 0, 0);
  ASSERT_EQ(s.app.chat.Lines().size(), 1u);
  EXPECT_EQ(s.app.chat.Lines()[0], " <z=vq系统通知><c=255>领取银子失败! <>\r\n");
  EXPECT_EQ(s.panel.GetClaimsToday(), 0);
}

TEST(WelfarePanel, TodaysCountIsKeptPerDay) {
  Welfare s;
  s.Own().SetSilver(1000);
  s.Configure({}, 3, {BoxReply(0)});
  s.Script({Outcome::Reply(ids::kReplyOk, Words({1000}))});
  s.panel.Claim(5, 0);
  const std::string path = welfare::RecordPath();
  EXPECT_EQ(plat::GetIniInt("welfareAccout", "2024/03/05/1001", -1, path), 1);
  // The next day: no record yet, so the count reads 0 until the server's info replaces it.
  s.clock.SetLocal(2024, 3, 6, 0, 0, 1);
  // The configuration request times out, so no info can correct the count. The 0 below therefore
  // comes from loading the new day's key at the start of the request.
  s.Script({Outcome::TimeOut()});
  s.panel.RequestConfig(-1);
  EXPECT_EQ(s.panel.GetClaimsToday(), 0);
  EXPECT_EQ(plat::GetIniInt("welfareAccout", "2024/03/05/1001", -1, path), 1);
}

TEST(WelfarePanel, TheDealEndsTheClaimUntilThePanelOpensAgain) {
  Welfare s;
  s.Own().SetSilver(1000);
  s.Configure({}, 3, {BoxReply(0)});
  s.panel.Toggle();
  ASSERT_TRUE(s.panel.GetClaimButton()->IsEnabled());
  // The end of the deal disables the claim button without closing the panel, and hides the prompt.
  s.panel.OnDealOver();
  EXPECT_FALSE(s.panel.GetClaimButton()->IsEnabled());
  EXPECT_FALSE(s.PromptShown());
  // The close and the recharge commands both close the panel.
  s.panel.HandleCommand(kCmdWelfareClose);
  EXPECT_FALSE(s.panel.GetPanel()->IsVisible());
  // The panel is opened again so that the recharge command has something to close.
  s.panel.Toggle();
  s.panel.HandleCommand(kCmdWelfareRecharge);
  EXPECT_FALSE(s.panel.GetPanel()->IsVisible());
  // A command the panel does not handle returns false, which lets the caller pass it on.
  EXPECT_FALSE(s.panel.HandleCommand(80000171));
  // The layout puts the prompt beside the welfare button and hides both.
  s.panel.Layout();
  const engine::Rect v = s.RectOf(s.view);
  EXPECT_DOUBLE_EQ(s.panel.GetPrompt()->GetX(), v.right - 125);
  EXPECT_DOUBLE_EQ(s.panel.GetPrompt()->GetY(), v.bottom - 110);
}

}  // namespace
