// The landlord view's side panels in the whole client: the card counter only in rooms that
// allow it and only for players, the deal feeding it, the deposit-section notifications and
// commands reaching the chooser, the start gate's silver check, the welfare button's panel and
// the grant configuration mirrored into the view.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "game/family/card_sprite.h"
#include "game/landlord/card_master_feed.h"
#include "game/landlord/card_master_panel.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "net/game_ids.h"
#include "tests/game/side_scene.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/landlord_table.h"

namespace {

using engine::EngineEvent;
using gametest::Outcome;
using sidetest::Words;
namespace ids = nbx::ids;

constexpr uint32_t kExtCardMaster = 0x40000;

gametest::HarnessOptions Options(uint32_t extFlags = 0, int lookOn = 0) {
  gametest::HarnessOptions o = gametest::LandlordOptions();
  o.roomExtFlags = extFlags;
  o.lookOn = lookOn;
  return o;
}

// The client on the landlord frame, with a deal laid out on the sprites.
class Table : public gametest::LandlordTable {
 public:
  explicit Table(gametest::HarnessOptions o = Options()) : LandlordTable(std::move(o)) {}
  // The deal as the hand flow leaves it: 17 cards in each hand, the own ones face up.
  void Deal() {
    const int own = h.App().GetChairNo();
    int next[3] = {0, 0, 0};
    for (int i = 0; i < 51; ++i) {
      CCardSprite* s = view->GetSprite(i);
      ASSERT_NE(s, nullptr);
      const int chair = i % 3;
      s->chair = chair;
      s->handState = kSpriteInHand;
      s->card = chair == own ? 3 * next[chair] + chair : -1;
      ++next[chair];
    }
    view->FeedCardMasterDeal();
  }
};

TEST(LandlordViewSide, TheCardCounterNeedsTheRoomFlagAndASeat) {
  struct Case {
    const char* name;
    uint32_t ext;
    int lookOn;
    bool made;
  };
  const Case cases[] = {
      {"no flag", 0, 0, false},
      {"player", kExtCardMaster, 0, true},
      {"looker-on", kExtCardMaster, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t(Options(c.ext, c.lookOn));
    ASSERT_TRUE(t.Start()) << t.h.Error();
    EXPECT_EQ(t.view->GetCardMasterPanel() != nullptr, c.made);
    EXPECT_EQ(t.view->GetCardMasterButton() != nullptr, c.made);
    t.view->FeedCardMasterDeal();  // safe without a panel
    if (!c.made) continue;
    CCardMasterPanel* panel = t.view->GetCardMasterPanel();
    t.view->FeedCardMasterHandEnd();  // the table as a hand's end leaves it
    EXPECT_FALSE(panel->IsVisible());
    t.Deal();
    EXPECT_TRUE(panel->IsVisible());  // a player sees it from the deal's end
    EXPECT_EQ(panel->GetOutCount(), 37);
    // The counter button toggles it; the hand's end empties and hides it.
    t.Command(kCmdToggleCardMaster);
    EXPECT_FALSE(panel->IsVisible());
    t.Command(kCmdToggleCardMaster);
    EXPECT_TRUE(panel->IsVisible());
    const std::vector<int> play = {1 * 3 + 1, 4 * 3 + 1};
    t.view->FeedCardMasterPlay(1, play);
    EXPECT_EQ(panel->GetOutCount(), 35);
    t.view->FeedCardMasterPlay(0, {0});  // the own plays change nothing
    EXPECT_EQ(panel->GetOutCount(), 35);
    t.view->FeedCardMasterBottom(2, {50, 51, 52});
    int backs = 0;
    for (int card : *panel->GetPlayerCards(2)) backs += card == CCardMasterPanel::UnseenCard;
    EXPECT_EQ(backs, 20);
    t.view->FeedCardMasterHandEnd();
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(panel->GetOutCount(), 0);
  }
}

TEST(LandlordViewSide, ALookerOnNeverSeesTheWelfareButton) {
  Table t(Options(0, 1));
  ASSERT_TRUE(t.Start()) << t.h.Error();
  engine::Rect r{0, 0, 1200, 760};
  t.view->SetLayoutRect(&r);
  ASSERT_NE(t.view->GetWelfareButton(), nullptr);
  EXPECT_FALSE(t.view->GetWelfareButton()->IsVisible());
}

TEST(LandlordViewSide, SectionNotificationsAndCommandsReachTheChooser) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.h.App().Room().SetMinSilver(1000);
  std::vector<int32_t> w = {0, 0, 2, 0, 0, 0, 0};
  for (const auto& [minimum, value] : {std::pair{5000, 1}, std::pair{20000, 2}}) {
    const int32_t record[9] = {0, minimum, 0, 0, value, 0, 0, 0, 0};
    w.insert(w.end(), record, record + 9);
  }
  t.h.Inject(ids::kPushSections, Words(w));
  ASSERT_NE(t.view->GetDepositButton(), nullptr);
  EXPECT_TRUE(t.view->GetDepositButton()->IsVisible());
  DepositSectionChooser& chooser = t.view->GetDepositSections();
  ASSERT_NE(chooser.GetLabel(), nullptr);
  EXPECT_TRUE(chooser.GetLabel()->IsVisible());

  // The deposit button opens the panel, the close command closes it.
  t.Command(kCmdLandlordDepositButton);
  EXPECT_TRUE(chooser.IsPanelShown(2));
  engine::InputState drag;
  drag.dx = 30;
  drag.dy = 10;
  const double x = chooser.GetPanel(1)->GetX();
  t.Command(kCmdSectionsDragFirst + 1, 0, reinterpret_cast<uintptr_t>(&drag));
  EXPECT_DOUBLE_EQ(chooser.GetPanel(1)->GetX(), x + 30);
  t.Command(kCmdSectionsClose);
  EXPECT_FALSE(chooser.IsPanelShown(2));

  // A select command: the safe box, then the request.
  t.h.App().ChairRecord(0).SetSilver(30000);
  size_t from = t.SentCount();
  t.h.Transport().script.push_back(Outcome::Reply(ids::kReplyOk, Words({0, 0})));
  t.Command(kCmdSectionSelectFirst + 2);
  EXPECT_EQ(t.SentSince(from), (std::vector<uint32_t>{ids::kReqSafeBoxOpen, ids::kReqSelectSection}));

  // The server moves the player: the store's current section follows.
  t.h.Inject(ids::kPushSectionResult, Words({0, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(t.h.App().GetGameInfo()->GetCurrentSection(), 2);
  // No table found: the panel comes back.
  t.h.Inject(ids::kPushNoMatchFound, {});
  EXPECT_TRUE(chooser.IsPanelShown(2));
  EXPECT_TRUE(t.h.Chat().Contains("暂时无法匹配到玩家"));
}

TEST(LandlordViewSide, TheStartGateChecksTheSectionsSilverFirst) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  std::vector<int32_t> w = {0, 0, 1, 0, 0, 0, 0, 0, 5000, 0, 0, 1, 0, 0, 0, 0};
  t.h.Inject(ids::kPushSections, Words(w));
  t.h.App().ChairRecord(0).SetSilver(30000);
  const size_t from = t.SentCount();
  t.h.Transport().script.push_back(Outcome::Reply(ids::kReplyOk, Words({0, 0})));
  t.Command(kCmdViewStart);
  const std::vector<uint32_t> sent = t.SentSince(from);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], ids::kReqSafeBoxOpen);
}

TEST(LandlordViewSide, TheWelfareConfigurationIsKeptByTheView) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.h.App().ChairRecord(0).SetSilver(100);
  std::vector<int32_t> config(31, 0);
  config[1] = 7;
  config[19] = 3;
  config[20] = 5000;
  config[21] = 2000;
  std::vector<int32_t> info(36, 0);
  info[1] = 1;
  info[2] = 3;
  t.h.Transport().script.push_back(Outcome::Reply(ids::kReplyOk, Words(config)));
  t.h.Transport().script.push_back(Outcome::Reply(ids::kReplyOk, Words(info)));
  t.h.Transport().script.push_back(Outcome::Reply(ids::kReplyOk, Words({0, 0})));
  t.view->Layout();
  t.view->RequestWelfareConfig(-1);
  WelfareGrantPanel& welfare = t.view->GetWelfarePanel();
  EXPECT_EQ(t.view->GetWelfareConfigWord(1), 7);  // the view's own copy follows
  EXPECT_EQ(welfare.GetEligibility(), 0);
  EXPECT_TRUE(welfare.GetPrompt()->IsVisible());
  // The welfare button opens the panel with the claim enabled; the claim goes out with the
  // configuration's value.
  t.Command(kCmdLandlordWelfareButton);
  ASSERT_TRUE(welfare.GetPanel()->IsVisible());
  EXPECT_TRUE(welfare.GetClaimButton()->IsEnabled());
  const size_t from = t.SentCount();
  t.h.Transport().script.push_back(Outcome::Reply(ids::kReplyOk, Words({2000})));
  t.Command(kCmdWelfareClaim);
  ASSERT_EQ(t.SentSince(from), std::vector<uint32_t>{ids::kReqWelfareClaim});
  EXPECT_EQ(welfare.GetClaimsToday(), 1);
  EXPECT_FALSE(welfare.GetPanel()->IsVisible());
  // The deal's end takes the claim away until the panel opens again.
  t.view->EndWelfareClaim();
  EXPECT_FALSE(welfare.GetPrompt()->IsVisible());
}

}  // namespace

namespace {

TEST(LandlordViewSide, TheSidePanelsStartHidden) {
  // What the frame window does on its first size change, and the client as it started: the
  // counter, the welfare panel and its prompt wait for their buttons, the deal or a grant.
  for (bool laidOut : {false, true}) {
    SCOPED_TRACE(laidOut ? "laid out" : "as created");
    Table t(Options(kExtCardMaster));
    ASSERT_TRUE(t.Start()) << t.h.Error();
    if (laidOut) t.view->Layout();
    ASSERT_NE(t.view->GetCardMasterPanel(), nullptr);
    EXPECT_FALSE(t.view->GetCardMasterPanel()->IsVisible());
    ASSERT_NE(t.view->GetWelfarePanel().GetPanel(), nullptr);
    EXPECT_FALSE(t.view->GetWelfarePanel().GetPanel()->IsVisible());
    ASSERT_NE(t.view->GetWelfarePanel().GetPrompt(), nullptr);
    EXPECT_FALSE(t.view->GetWelfarePanel().GetPrompt()->IsVisible());
  }
}

}  // namespace
