// The landlord view's auction in the whole client: points bids and calling and robbing as the
// local server sends them, the bid and call buttons with their enabling, the requests and their
// refusals, and the auction's end that hands the bottom cards to the landlord.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "game/family/card_sprite.h"
#include "game/family/player_board.h"
#include "game/landlord/card_master_panel.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "net/game_ids.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/pixel_probe.h"
#include "tests/game/support/view_probe.h"

namespace {

using namespace nbx::ids;

constexpr int32_t kStatusAuction = 0x11;
// The client under test sits at chair 0, or watches it as a looker-on.
constexpr int kOwn = 0;

// A body of `bytes` zero bytes with words set at byte offsets.
std::vector<uint8_t> Body(size_t bytes, std::initializer_list<std::pair<size_t, int32_t>> words) {
  // Words a test does not name stay 0. Offsets are not checked against the size, so offset + 4
  // must not exceed `bytes`.
  std::vector<uint8_t> b(bytes, 0);
  for (const auto& [offset, value] : words) std::memcpy(b.data() + offset, &value, 4);
  return b;
}
std::vector<uint8_t> Bid(int chair, int pass, int points) {
  // The pass flag and the points are separate words: a bid of 1 is pass 0, points 1, and a pass is
  // pass 1, points 0.
  return Body(16, {{4, chair}, {8, pass}, {12, points}});
}
// 221168: landlord, points, the bottom cards and the last bid.
std::vector<uint8_t> BidEnd(int landlord, int points, int lastChair, int lastPass, int lastPoints,
                            std::vector<int32_t> bottom = {40, 41, 53}) {
  // The last word starts at 144 and ends the body exactly at 148. The list of bottom cards must
  // hold three entries, since they are read by index without a check.
  return Body(148, {{0, landlord}, {4, points}, {8, bottom[0]}, {12, bottom[1]}, {16, bottom[2]},
                    {136, lastChair}, {140, lastPass}, {144, lastPoints}});
}
// 19840341: the flags no call, call, no rob, rob.
std::vector<uint8_t> CallRob(int chair, int following, std::vector<int32_t> flags) {
  // Needs four flags, in the order given above, with one of them set for a real move; the test of
  // bad moves sends all four as 0.
  return Body(28, {{4, chair}, {8, following}, {12, flags[0]}, {16, flags[1]}, {20, flags[2]},
                   {24, flags[3]}});
}
// Like the end of a points auction, but the last move is four flags instead of a pass and points,
// which makes the body 8 bytes longer. The bottom cards are fixed at 40, 41 and 53.
std::vector<uint8_t> CallRobEnd(int landlord, int multiple, int lastChair,
                                std::vector<int32_t> flags) {
  return Body(156, {{0, landlord}, {4, multiple}, {8, 40}, {12, 41}, {16, 53}, {136, lastChair},
                    {140, flags[0]}, {144, flags[1]}, {148, flags[2]}, {152, flags[3]}});
}

// The score panel's second line is the bid's.
bool BidLineShown(CLandlordView* view) {
  // A visible panel is not proof enough, because its first line can show without a bid. So the
  // drawn pixels in the band of the second line are tested as well.
  engine::TextEntity* panel = view->GetInfoBox();
  return panel != nullptr && panel->IsVisible() && gametest::CanvasInked(panel, 10, 30, 120, 46);
}

using gametest::WordOf;

// The tests fill this by position, as in {0, false, 1} for an auction of calling and robbing, so a
// new field belongs at the end.
struct TableOptions {
  int lookOn = 0;
  bool wide = false;
  // 0 is the points auction, 1 is calling and robbing.
  int32_t auctionKind = 0;
  uint32_t roomConfigs = 0;
  uint32_t roomExtFlags = 0;
};

gametest::HarnessOptions AuctionOptions(const TableOptions& t) {
  gametest::HarnessOptions o = gametest::LandlordOptions();
  o.lookOn = t.lookOn;
  o.roomConfigs = t.roomConfigs;
  o.roomExtFlags = t.roomExtFlags;
  o.userId = 1001;
  // A looker-on watches chair 0's player.
  if (t.lookOn != 0) o.others.push_back({2001, 0, "Owner"});
  return o;
}

// A landlord table brought to the start of an auction, with chair 2 to move and nothing bid. Start
// must succeed before anything else is used, because it sets `info` and lays out the view. Tests
// then inject server messages and read the outcome back through the helpers for sounds, requests,
// boards and buttons.
class AuctionTable : public gametest::LandlordTable {
 public:
  // The base is built from the parameter, since options_ does not exist yet at that point.
  explicit AuctionTable(TableOptions t = {}) : LandlordTable(AuctionOptions(t)), options_(t) {}
  bool Start() {
    if (!LandlordTable::Start() || !LayOut()) return false;
    // The seats as the table's arrangement binds them.
    for (int c = 0; c < 3; ++c)
      if (CPlayerBoard* b = view->GetBoard(view->SeatToView(c))) b->SetChair(c);
    if (options_.wide) h.App().SetWideTable(1);
    info = view->GetAppGameInfo();
    LandlordGameData* d = info->GetGameData();
    // The state is written straight into the game data, so no server message has to lead up to the
    // auction.
    d->header.status = kStatusAuction;
    d->header.throwWait = 20;
    d->header.crazyMode = options_.auctionKind;  // the auction kind
    info->SetBidPoints(0);
    // Chair 2 opens because the turn runs downwards, 2, 1, 0. Tests that need another speaker set
    // the chair again before they inject a move.
    info->SetCurrentChair(2);
    return true;
  }
  // 17 cards a chair in the deal's sprites: the own faces 0 to 16, the others backs.
  void Deal() {
    // Sprite 3 * r + c belongs to chair c, so the last one dealt is 3 * 16 + 2 = 50. Sprites 51 to
    // 53 are left alone for the bottom cards.
    for (int r = 0; r < 17; ++r) {
      for (int c = 0; c < 3; ++c) {
        CCardSprite* s = view->GetSprite(3 * r + c);
        s->chair = c;
        s->viewPos = view->SeatToView(c);
        s->handState = kSpriteInHand;
        s->order = r;
        s->raised = 0;
        // A looker-on gets -1 for the watched hand too, so its cards start as backs like the
        // others.
        s->card = c == kOwn && options_.lookOn == 0 ? r : -1;
        s->faceShown = s->card >= 0 ? 1 : 0;
        // The picture is rebuilt from the fields above, so this comes after they are all set.
        s->UpdateImage();
      }
    }
    // Laid out only after the whole deal, when each sprite has its chair, order and state.
    for (int c = 0; c < 3; ++c) view->LayoutSeatCards(c);
  }
  // Counts by exact name since the client started, so a test can tell a sound played once from one
  // played twice.
  size_t Sounds(const std::string& name) {
    size_t n = 0;
    for (const auto& p : h.Music()->played) n += p.name == name ? 1 : 0;
    return n;
  }
  // The pointers lead into the transport's own list, so read them before anything more is sent.
  std::vector<const gametest::SentRequest*> Sent(uint32_t id) {
    std::vector<const gametest::SentRequest*> out;
    for (const auto& r : h.Transport().sent)
      if (r.id == id) out.push_back(&r);
    return out;
  }
  gametest::BoardInfo Board(int chair) const { return Probe().BoardAt(view->SeatToView(chair)).value(); }
  gametest::ViewProbe Probe() const { return gametest::ViewProbe(h); }
  // Both are needed: the picture must be the right one and must be showing at this moment.
  bool EffectIs(int chair, const char* picture) const {
    const gametest::BoardInfo b = Board(chair);
    return b.effectShown && Probe().IsImage(b.effect, picture);
  }
  // Visible and enabled flags of the four bid (or call) buttons.
  std::string Buttons(bool call) const {
    // One letter a button, in button order. Hidden is tested first, so a hidden button reads '-'
    // whether it is enabled or not; "ddEE" means all four are visible and the first two cannot be
    // pressed.
    std::string s;
    for (int k = 0; k < 4; ++k) {
      engine::Button* b = call ? view->GetCallButton(k) : view->GetBidButton(k);
      s += !b->IsVisible() ? '-' : b->IsEnabled() ? 'E' : 'd';
    }
    return s;
  }

  // Taken from the view by Start, and null until then.
  CLandlordGameInfo* info = nullptr;

 private:
  TableOptions options_;
};

TEST(LandlordAuction, APointsBidShowsItsLinePictureAndVoiceAndPassesTheTurn) {
  struct Case {
    const char* what;
    bool wide;
    int sex;
    const char* picture;
    const char* voice;
  };
  const Case cases[] = {
      {"a male player", false, 0, "文字_1分", "F1"},
      {"a female player", false, 1, "文字_1分", "female_F1"},
      {"the wide table", true, 0, "放大版_文字_1分", "F1"},
  };
  for (const Case& c : cases) {
    AuctionTable t({0, c.wide, 0});
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // The sex must be set before the message comes in, because the voice is chosen when the bid is
    // handled.
    t.h.App().ChairRecord(2).SetSex(c.sex);
    t.h.Inject(kPushBid, Bid(2, 0, 1));
    EXPECT_TRUE(t.h.Chat().Contains("Righty<>叫了<c=255> 1分")) << c.what;
    EXPECT_EQ(t.info->GetBidPoints(), 1) << c.what;
    EXPECT_TRUE(t.EffectIs(2, c.picture)) << c.what;
    EXPECT_EQ(t.Board(2).effectFrame, 0) << c.what;
    EXPECT_EQ(t.Sounds(c.voice), 1u) << c.what;
    // The turn runs 2, 1, 0: chair 1 is next, and the own chair has no buttons.
    EXPECT_EQ(t.info->GetCurrentChair(), 1) << c.what;
    EXPECT_EQ(t.Board(1).turn, 1) << c.what;
    EXPECT_EQ(t.Buttons(false), "----") << c.what;
  }
}

TEST(LandlordAuction, TheOwnTurnEnablesOnlyBidsAboveTheStandingOne) {
  struct Case {
    const char* what;
    int pass;
    int points;
    const char* buttons;  // 1, 2, 3 points, no bid: E enabled, d disabled, - hidden
  };
  // The standing bid itself is disabled along with those below it: after a 2 just the 3 and the
  // no-bid button are left. After a 3 the turn still moves on, since the auction ends by a message
  // of its own.
  const Case cases[] = {
      {"after a pass, with nothing bid", 1, 0, "EEEE"},
      {"after a bid of 2", 0, 2, "ddEE"},
      {"after a bid of 3", 0, 3, "dddE"},
  };
  for (const Case& c : cases) {
    AuctionTable t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // Chair 1 has to be the one that speaks, so that its move passes the turn to the own chair 0.
    t.info->SetCurrentChair(1);
    t.h.Inject(kPushBid, Bid(1, c.pass, c.points));
    EXPECT_EQ(t.info->GetCurrentChair(), kOwn) << c.what;
    EXPECT_EQ(t.Buttons(false), c.buttons) << c.what;
    EXPECT_EQ(t.Buttons(true), "----") << c.what;
    if (c.pass != 0) {
      EXPECT_TRUE(t.h.Chat().Contains("Lefty<>不叫")) << c.what;
      EXPECT_TRUE(t.EffectIs(1, "文字_不叫")) << c.what;
      EXPECT_EQ(t.Sounds("BuJiao"), 1u) << c.what;
    }
  }
}

TEST(LandlordAuction, ClickingABidHidesTheButtonsAndSendsIt) {
  AuctionTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.info->SetCurrentChair(1);
  t.h.Inject(kPushBid, Bid(1, 1, 0));
  ASSERT_EQ(t.Buttons(false), "EEEE");
  // Buttons count from 0, so button 2 is the bid of 3 points.
  t.h.Click(t.view->GetBidButton(2));
  // Gives the client time to handle the click before the buttons and the requests are looked at.
  t.h.Advance(50);
  EXPECT_EQ(t.Buttons(false), "----");
  const auto sent = t.Sent(kReqBid);
  ASSERT_EQ(sent.size(), 1u);
  // Word 4 is the pass flag and word 5 the points, in the same order as SendBid takes them.
  EXPECT_EQ(WordOf(sent[0]->body, 4), 0);
  EXPECT_EQ(WordOf(sent[0]->body, 5), 3);
}

TEST(LandlordAuction, ARefusedMoveBringsItsButtonsBackWithTheServersText) {
  for (const bool call : {false, true}) {
    AuctionTable t({0, false, call ? 1 : 0});
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.info->SetCurrentChair(kOwn);
    std::string text;
    t.h.Transport().GetReplyText(text, kReplyFailed);
    // An empty text would be found in any chat, and the check for it below would prove nothing.
    ASSERT_FALSE(text.empty());
    // A scripted outcome answers one request. With the script used up, the next request is
    // accepted, which the second send below relies on.
    t.h.Transport().script.push_back(gametest::Outcome::Reply(kReplyFailed));
    if (call) {
      // The buttons are hidden first, as a click does, so seeing them afterwards shows that the
      // refusal brought them back.
      t.view->HideCallButtons();
      // The arguments are no call, call, no rob, rob. Nobody has called yet, so the refusal brings
      // back the first two buttons.
      EXPECT_EQ(t.view->SendRobBid(0, 1, 0, 0), 0);
      EXPECT_EQ(t.Buttons(true), "EE--");
    } else {
      t.view->HideBidButtons();
      t.view->SendBid(0, 2);
      EXPECT_EQ(t.Buttons(false), "EEEE");
    }
    EXPECT_TRUE(t.h.Chat().Contains(text)) << call;
    // Accepted: the buttons stay hidden; SendRobBid gives 1.
    if (call) {
      t.view->HideCallButtons();
      EXPECT_EQ(t.view->SendRobBid(0, 1, 0, 0), 1);
      EXPECT_EQ(t.Buttons(true), "----");
    } else {
      t.view->HideBidButtons();
      t.view->SendBid(0, 2);
      EXPECT_EQ(t.Buttons(false), "----");
    }
    // Refused after the turn has moved on: nothing comes back.
    t.info->SetCurrentChair(1);
    // Chair 1 has the turn when this refusal arrives. Bringing the buttons back now would let the
    // player move out of turn.
    t.h.Transport().script.push_back(gametest::Outcome::Reply(kReplyFailed));
    if (call) {
      EXPECT_EQ(t.view->SendRobBid(1, 0, 0, 0), 0);
    } else {
      t.view->SendBid(1, 0);
    }
    EXPECT_EQ(t.Buttons(call), "----") << call;
    // No answer at all counts as a refusal too.
    t.info->SetCurrentChair(kOwn);
    t.h.Transport().script.push_back(gametest::Outcome::TimeOut());
    if (call) {
      EXPECT_EQ(t.view->SendRobBid(0, 1, 0, 0), 0);
    } else {
      t.view->SendBid(0, 1);
    }
    EXPECT_EQ(t.Buttons(call), call ? "EE--" : "EEEE") << call;
  }
}

TEST(LandlordAuction, TheOwnLandlordTakesTheBottomCardsMarkedAndFaceUp) {
  AuctionTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.Deal();
  // Opens with a bid from chair 2 so that the end of the auction has an older picture to clear
  // away.
  t.info->SetCurrentChair(kOwn);
  t.h.Inject(kPushBid, Bid(2, 0, 1));  // a kept picture on chair 2's board
  t.info->SetCurrentChair(kOwn);
  // The own chair wins with 3 points and also made the last bid, so the end message alone must
  // show that bid's picture, voice and line.
  t.h.Inject(kPushLandlord, BidEnd(kOwn, 3, kOwn, 0, 3));
  // The last bid's picture plays once; the other pictures are gone.
  EXPECT_TRUE(t.EffectIs(kOwn, "文字_3分"));
  EXPECT_FALSE(t.Board(2).effectShown);
  EXPECT_EQ(t.Sounds("F3"), 1u);
  EXPECT_EQ(t.Sounds("Snd_Start"), 1u);
  // On failure the last chat line is printed. The empty case is handled apart because back() needs
  // at least one line.
  EXPECT_TRUE(t.h.Chat().Contains("本局地主：<c=255>Tester 3分"))
      << (t.h.Chat().Lines().empty() ? "" : t.h.Chat().Lines().back());
  EXPECT_TRUE(t.h.Chat().Contains("叫了<c=255> 3分"));
  // Long enough for the last bid's picture to run out.
  t.h.Advance(2000);
  EXPECT_FALSE(t.Board(kOwn).effectShown);
  // The bottom row face up.
  for (int k = 0; k < 3; ++k) {
    CLandlordCardSprite* b = t.view->GetBottomCard(k);
    EXPECT_EQ(b->card, (std::vector<int>{40, 41, 53})[k]);
    EXPECT_EQ(b->faceShown, 1);
  }
  // Twenty own cards, the three from the bottom face up and marked.
  const auto own = t.Probe().Sprites(kSpriteInHand, kOwn);
  // Seventeen dealt cards and the three from the bottom.
  EXPECT_EQ(own.size(), 20u);
  int marked = 0;
  for (const auto& s : own) {
    EXPECT_EQ(s.faceShown, 1);
    // The mark is 0 or 1, so the sum counts the marked cards. The total of 3, with sprites 51 to
    // 53 tested next, shows that no dealt card was marked.
    marked += static_cast<CLandlordCardSprite*>(s.sprite)->bottomMark;
  }
  EXPECT_EQ(marked, 3);
  for (int k = 51; k < 54; ++k) {
    auto* s = static_cast<CLandlordCardSprite*>(t.view->GetSprite(k));
    EXPECT_EQ(s->bottomMark, 1);
    ASSERT_NE(s->GetBottomMarkPicture(), nullptr);
    EXPECT_TRUE(s->GetBottomMarkPicture()->IsVisible());
  }
  // Role faces: the landlord's, and the farmers' frame 1.
  EXPECT_TRUE(t.Probe().IsImage(t.Board(kOwn).face, "地主"));
  EXPECT_EQ(t.Board(kOwn).faceFrame, 0);
  for (int c : {1, 2}) {
    EXPECT_TRUE(t.Probe().IsImage(t.Board(c).face, "农民")) << c;
    EXPECT_EQ(t.Board(c).faceFrame, 1) << c;
  }
  // The score panel shows the bid; the landlord's turn.
  EXPECT_TRUE(BidLineShown(t.view));
  EXPECT_EQ(t.info->GetCurrentChair(), kOwn);
  // The landlord leads the first play, so the play button must follow the auction without another
  // message.
  EXPECT_TRUE(t.view->GetPlayButton()->IsVisible());
  EXPECT_EQ(t.Buttons(false), "----");
}

TEST(LandlordAuction, AnotherLandlordsBottomCardsAreBacksInItsHand) {
  AuctionTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.Deal();
  // Chair 1 wins with 2 points, but the last move is chair 2's pass. The points kept must be the 2
  // of the result and not the 0 of that last move.
  t.h.Inject(kPushLandlord, BidEnd(1, 2, 2, 1, 0));
  EXPECT_TRUE(t.h.Chat().Contains("Righty<>不叫"));
  EXPECT_TRUE(t.h.Chat().Contains("本局地主：<c=255>Lefty 2分"));
  EXPECT_EQ(t.info->GetBidPoints(), 2);
  EXPECT_EQ(t.view->CountSeatCards(1, kSpriteInHand), 20);
  for (int k = 51; k < 54; ++k) {
    auto* s = static_cast<CLandlordCardSprite*>(t.view->GetSprite(k));
    // The sprites change owner and position even though their faces stay unknown to this player.
    EXPECT_EQ(s->chair, 1);
    EXPECT_EQ(s->viewPos, t.view->SeatToView(1));
    EXPECT_EQ(s->faceShown, 0);
    EXPECT_EQ(s->bottomMark, 0);
  }
  // The number on the board must keep up with the sprites, 17 + 3 = 20.
  EXPECT_EQ(t.Board(1).count, 20);
  EXPECT_EQ(t.view->CountSeatCards(kOwn, kSpriteInHand), 17);
  EXPECT_TRUE(t.Probe().IsImage(t.Board(1).face, "地主"));
  EXPECT_FALSE(t.view->GetPlayButton()->IsVisible());
}

TEST(LandlordAuction, CallingAndRobbingRaiseTheMultipleAndMoveTheTurn) {
  AuctionTable t({0, false, 1});
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The message names the next chair itself: chair 2 calls and chair 1 follows. The call puts the
  // multiple at 3, and each rob after it doubles that, to 6 and then 12.
  t.h.Inject(kPushCallRob, CallRob(2, 1, {0, 1, 0, 0}));
  EXPECT_TRUE(t.h.Chat().Contains("Righty<>叫地主<>"));
  EXPECT_EQ(t.info->GetBidPoints(), 3);
  EXPECT_TRUE(BidLineShown(t.view));
  EXPECT_TRUE(t.EffectIs(2, "文字_叫地主"));
  EXPECT_EQ(t.Sounds("JiaoDizhu"), 1u);
  EXPECT_EQ(t.info->GetCurrentChair(), 1);
  EXPECT_EQ(t.Buttons(true), "----");
  t.h.Inject(kPushCallRob, CallRob(1, kOwn, {0, 0, 0, 1}));
  EXPECT_TRUE(t.h.Chat().Contains("Lefty<>抢地主<>"));
  EXPECT_EQ(t.info->GetBidPoints(), 6);
  EXPECT_TRUE(t.EffectIs(1, "文字_抢地主"));
  // The own turn after a call: rob and no rob.
  EXPECT_EQ(t.Buttons(true), "--EE");
  EXPECT_EQ(t.Buttons(false), "----");
  // Button k stands for flag k, so button 3 is the rob.
  t.h.Click(t.view->GetCallButton(3));
  t.h.Advance(50);
  EXPECT_EQ(t.Buttons(true), "----");
  const auto sent = t.Sent(kReqCallRob);
  ASSERT_EQ(sent.size(), 1u);
  // Twelve words of 4 bytes: the chair is word 3, and the four flags follow in words 4 to 7.
  EXPECT_EQ(sent[0]->body.size(), 48u);
  EXPECT_EQ(WordOf(sent[0]->body, 3), kOwn);
  // The flag of the pressed button is word 4 + 3 = 7, and the words around it must stay 0.
  for (size_t w = 4; w < 12; ++w) EXPECT_EQ(WordOf(sent[0]->body, w), w == 7 ? 1 : 0) << w;
  // The own rob comes back from the server: 12, and chair 2's old picture goes as its turn
  // comes.
  t.h.Inject(kPushCallRob, CallRob(kOwn, 2, {0, 0, 0, 1}));
  EXPECT_EQ(t.info->GetBidPoints(), 12);
  EXPECT_TRUE(t.EffectIs(kOwn, "文字_抢地主"));
  // A board's old picture is cleared when its chair gets the turn again, so it cannot be taken for
  // a new move.
  EXPECT_FALSE(t.Board(2).effectShown);
  EXPECT_EQ(t.info->GetCurrentChair(), 2);
  // A refusal to rob: its picture and voice.
  t.h.Inject(kPushCallRob, CallRob(2, 1, {0, 0, 1, 0}));
  EXPECT_TRUE(t.h.Chat().Contains("Righty<>不抢<>"));
  EXPECT_TRUE(t.EffectIs(2, "文字_不抢"));
  EXPECT_EQ(t.Sounds("BuQiang"), 1u);
}

TEST(LandlordAuction, TheCallOfTheOwnTurnBeforeAnyCall) {
  AuctionTable t({0, false, 1});
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // Chair 1 declines and nobody has called, so the own chair is offered call and no call. The rob
  // pair needs a call to have come before.
  t.h.Inject(kPushCallRob, CallRob(1, kOwn, {1, 0, 0, 0}));
  EXPECT_TRUE(t.h.Chat().Contains("Lefty<>不叫"));
  EXPECT_TRUE(t.EffectIs(1, "文字_不叫"));
  EXPECT_EQ(t.Buttons(true), "EE--");
  // The points kind never shows the call buttons.
  t.info->GetGameData()->header.crazyMode = 0;
  t.view->HideCallButtons();
  t.view->ShowCallButtons();
  EXPECT_EQ(t.Buttons(true), "----");
}

TEST(LandlordAuction, TheEndOfCallingAndRobbing) {
  AuctionTable t({0, false, 1});
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.Deal();
  t.info->SetCurrentChair(kOwn);
  // Puts the own buttons up so that the end of the auction has something to take down.
  t.view->ShowCallButtons();
  // Chair 2 wins at 6 after chair 1 declines to rob. The multiple comes from the message, since no
  // call was injected here.
  t.h.Inject(kPushCallRobEnd, CallRobEnd(2, 6, 1, {0, 0, 1, 0}));
  // As the last move of the auction this line ends right after the words, while a move in
  // mid-auction is closed with a tag.
  EXPECT_TRUE(t.h.Chat().Contains("Lefty<>不抢\r\n"));
  EXPECT_TRUE(t.h.Chat().Contains("本局地主：<c=255>Righty 6分"));
  EXPECT_EQ(t.info->GetBidPoints(), 6);
  EXPECT_TRUE(t.EffectIs(1, "文字_不抢"));
  EXPECT_EQ(t.Buttons(true), "----");
  EXPECT_EQ(t.view->CountSeatCards(2, kSpriteInHand), 20);
  EXPECT_EQ(t.info->GetCurrentChair(), 2);
  EXPECT_EQ(t.Sounds("Snd_Start"), 1u);
}

TEST(LandlordAuction, ALookerOnSeesAndHearsTheAuctionButGetsNoButtons) {
  AuctionTable t({1, false, 0});
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.Deal();
  t.info->SetCurrentChair(1);
  t.h.Inject(kPushBid, Bid(1, 0, 2));
  EXPECT_TRUE(t.h.Chat().Contains("Lefty<>叫了<c=255> 2分"));
  EXPECT_TRUE(t.EffectIs(1, "文字_2分"));
  EXPECT_EQ(t.Sounds("F2"), 1u);
  // The turn has reached the watched chair, which would bring up the bid buttons for a player
  // sitting there.
  EXPECT_EQ(t.info->GetCurrentChair(), kOwn);
  EXPECT_EQ(t.Buttons(false), "----");
  // Asking for the buttons directly must not get past the rule either.
  t.view->ShowBidButtons();
  t.view->ShowCallButtons();
  EXPECT_EQ(t.Buttons(false), "----");
  EXPECT_EQ(t.Buttons(true), "----");
  // The watched chair becomes the landlord: its new cards stay backs.
  t.h.Inject(kPushLandlord, BidEnd(kOwn, 3, kOwn, 0, 3));
  EXPECT_TRUE(t.h.Chat().Contains("本局地主："));
  // The watched hand is not shown to this looker-on, so the bottom cards turn to backs once they
  // join it.
  for (int k = 51; k < 54; ++k) EXPECT_EQ(t.view->GetSprite(k)->faceShown, 0) << k;
  EXPECT_FALSE(t.view->GetPlayButton()->IsVisible());
}

TEST(LandlordAuction, TheLandlordsNewCardsAreShownOnlyToWhoMaySeeThem) {
  struct Case {
    const char* what;
    int lookOn;
    uint32_t roomConfigs;
    int shownFlag;
    int landlord;
    bool faceUp;
  };
  // Three things decide together: whether the client only watches, whether the room is a
  // random-table one, and whether the watched player shows the hand. The last case has the room
  // flag but a player at the table, so the flag alone opens nothing.
  const Case cases[] = {
      {"a looker-on of a random-table room sees any landlord's", 1, kRoomConfigRandomTable, 0, 1,
       true},
      {"a looker-on shown the watched hand", 1, 0, 1, kOwn, true},
      {"a looker-on not shown it", 1, 0, 0, kOwn, false},
      {"a player never sees another landlord's", 0, kRoomConfigRandomTable, 0, 2, false},
  };
  for (const Case& c : cases) {
    AuctionTable t({c.lookOn, false, 0, c.roomConfigs});
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.Deal();
    // The flag must be in place before the end message, because the faces are settled as the
    // bottom cards are handed over.
    t.info->SetCardsShownFlag(c.shownFlag);
    t.h.Inject(kPushLandlord, BidEnd(c.landlord, 2, c.landlord, 0, 2));
    // Position 0 is the own seat. In the first case chair 1 stands elsewhere, so its cards are
    // face up but carry no mark.
    const int pos = t.view->SeatToView(c.landlord);
    for (int k = 0; k < 3; ++k) {
      auto* s = static_cast<CLandlordCardSprite*>(t.view->GetSprite(51 + k));
      EXPECT_EQ(s->faceShown, c.faceUp ? 1 : 0) << c.what;
      // A hidden card keeps -1 rather than its number, so the sprite does not hold what the player
      // may not know.
      EXPECT_EQ(s->card, c.faceUp ? (std::vector<int>{40, 41, 53})[k] : -1) << c.what;
      // The mark belongs to a face-up hand at the own seat only.
      EXPECT_EQ(s->bottomMark, c.faceUp && pos == 0 ? 1 : 0) << c.what;
    }
    EXPECT_EQ(t.view->CountSeatCards(c.landlord, kSpriteInHand), 20) << c.what;
  }
}

TEST(LandlordAuction, TheCardCounterLearnsOfTheBottomCardsInBothKinds) {
  // The room flag that this test sets to get the card counter's panel.
  constexpr uint32_t kExtCardMaster = 0x40000;
  for (const int32_t kind : {0, 1}) {
    for (const int landlord : {kOwn, 2}) {
      AuctionTable t({0, false, kind, 0, kExtCardMaster});
      ASSERT_TRUE(t.Start()) << t.h.Error();
      CCardMasterPanel* panel = t.view->GetCardMasterPanel();
      ASSERT_NE(panel, nullptr);
      t.Deal();
      // The counter is fed from the dealt sprites, so it has to come after Deal.
      t.view->FeedCardMasterDeal();
      // The pack has 54 cards and the player sees 17 of them, which leaves 37 unseen.
      ASSERT_EQ(panel->GetOutCount(), 37);
      if (kind == 0) {
        t.h.Inject(kPushLandlord, BidEnd(landlord, 3, landlord, 0, 3));
      } else {
        t.h.Inject(kPushCallRobEnd, CallRobEnd(landlord, 3, landlord, {0, 1, 0, 0}));
      }
      // The own landlord's cards leave the unseen list; another's hand grows by three backs.
      EXPECT_EQ(panel->GetOutCount(), landlord == kOwn ? 34 : 37) << kind;
      // Another landlord's three cards are still unseen by this player, so the count stays at 37
      // and its hand is tested instead.
      if (landlord != kOwn) {
        int backs = 0;
        // The panel keeps hands by offset and not by chair, so the chair is converted first.
        for (int card : *panel->GetPlayerCards(panel->ChairToOffset(landlord)))
          backs += card == CCardMasterPanel::UnseenCard;
        EXPECT_EQ(backs, 20) << kind;
      }
    }
  }
}

TEST(LandlordAuction, AWildcardHandsEndFlipsTheRankCardInsteadOfStartingTheTurn) {
  AuctionTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.Deal();
  // Has to be set before the end message, which chooses between the reveal and the landlord's
  // turn.
  t.info->GetGameData()->header.razzWord = 0x1A;
  // Without this mode the hand would take the ordinary way, and the checks below would be about
  // something else.
  ASSERT_NE(t.info->IsRazzMode(), 0);
  t.h.Inject(kPushLandlord, BidEnd(kOwn, 1, kOwn, 0, 1));
  // A nonzero action means that the reveal is under way. The play button stays hidden meanwhile,
  // although the own chair is the landlord.
  EXPECT_NE(t.view->GetRazzRevealActions()[0], 0u);
  EXPECT_FALSE(t.view->GetPlayButton()->IsVisible());
  // The bottom cards join the hand at once and do not wait for the reveal.
  EXPECT_EQ(t.view->CountSeatCards(kOwn, kSpriteInHand), 20);
  EXPECT_EQ(t.Buttons(false), "----");
}

TEST(LandlordAuction, APlayersNameCannotOpenMarkupInTheLines) {
  AuctionTable t({0, false, 1});
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The name carries a colour tag like those the chat lines use themselves.
  t.h.App().ChairRecord(2).SetName("x<c=99>y");
  t.h.Inject(kPushCallRob, CallRob(2, 1, {0, 1, 0, 0}));
  t.h.Inject(kPushCallRobEnd, CallRobEnd(2, 3, 1, {0, 0, 1, 0}));
  EXPECT_FALSE(t.h.Chat().Contains("<c=99>"));
  // The opening bracket of the name becomes a full-width one, so the rest reads as plain text. The
  // tags that belong to the line itself still work.
  EXPECT_TRUE(t.h.Chat().Contains("x＜c=99>y<>叫地主<>"));
  EXPECT_TRUE(t.h.Chat().Contains("本局地主：<c=255>x＜c=99>y 3分"));
}

TEST(LandlordAuction, MovesOutsideTheirBoundsShowNothing) {
  AuctionTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  const auto bid = Bid(2, 0, 4);
  // The handlers are called directly from here on, so a test can pass a length that differs from
  // the body's.
  t.view->OnAuction(bid.data(), bid.size());  // four points is no bid
  EXPECT_EQ(t.info->GetBidPoints(), 0);
  EXPECT_FALSE(t.Board(2).effectShown);
  const auto shortBid = Bid(2, 0, 1);
  // The points word starts at byte 12, so a length of 12 cuts off just that word.
  t.view->OnAuction(shortBid.data(), 12);
  t.view->OnAuction(nullptr, 0);
  const auto shortEnd = BidEnd(kOwn, 3, kOwn, 0, 3);
  // The full body is 148 bytes; at 100 the last bid is missing, and the whole message must be
  // dropped, landlord and points included.
  t.view->OnAuctionFinished(shortEnd.data(), 100);
  const auto shortCall = CallRob(2, 1, {0, 1, 0, 0});
  // Twenty bytes end before the last two flags, while the call flag that is set lies within them.
  // The short length alone must stop the move.
  t.view->OnRobAuction(shortCall.data(), 20);
  const auto noFlag = CallRob(2, 1, {0, 0, 0, 0});
  t.view->OnRobAuction(noFlag.data(), noFlag.size());
  // Chairs run from 0 to 2, so 3 here and -1 in the next call lie just outside at either end.
  t.view->ShowBidText(3, 1, 0, 0);
  t.view->ShowCallText(-1, 0, 1, 0, 0, 0);
  EXPECT_TRUE(t.h.Chat().Lines().empty() || !t.h.Chat().Contains("叫"));
  EXPECT_EQ(t.info->GetBidPoints(), 0);
  for (int c = 0; c < 3; ++c) EXPECT_FALSE(t.Board(c).effectShown) << c;
  // A sum of 0 means that none of the three voices was played.
  EXPECT_EQ(t.Sounds("F1") + t.Sounds("JiaoDizhu") + t.Sounds("BuJiao"), 0u);
  // A bottom card outside the pack stays a back.
  t.Deal();
  // Of the three only 40 is in the pack, which runs from 0 to 53. The message is otherwise whole,
  // so the auction does end and the bad cards are dealt with one by one.
  const auto badBottom = BidEnd(kOwn, 3, kOwn, 0, 3, {40, 99, -5});
  t.view->OnAuctionFinished(badBottom.data(), badBottom.size());
  EXPECT_EQ(t.view->GetBottomCard(0)->faceShown, 1);
  EXPECT_EQ(t.view->GetBottomCard(1)->faceShown, 0);
  // Sprites 51, 52 and 53 take the three bottom cards in order, so 52 and 53 are the ones given 99
  // and -5.
  EXPECT_EQ(t.view->GetSprite(52)->faceShown, 0);
  EXPECT_EQ(t.view->GetSprite(53)->card, -1);
}

}  // namespace
