// The landlord view's table restore in the whole client: a chair view of a running hand (211160)
// rebuilds the auction or the play as the table model builds it for a player or a looker-on:
// the cards from the card records, the turn's remaining seconds, the bottom cards, the roles,
// the landlord line, the trustee and offline marks, the wildcard plays and the back-again
// message with the forced-quit count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "game/family/card_sprite.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_player_board.h"
#include "game/landlord/landlord_view.h"
#include "net/game_ids.h"
#include "net/game_records.h"
#include "table/card_types.h"
#include "table/game_table.h"
#include "table/landlord_game_data.h"
#include "table/landlord_table.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/view_probe.h"

namespace {

constexpr int32_t kBackAgain = 19840325;

using gametest::WordOf;

// A dealt hand on the table model: three seated users, the auction running.
class ModelHand {
 public:
  ModelHand() {
    for (int c = 0; c < 3; ++c) {
      auto u = std::make_unique<TableUser>();
      u->userId = 100 + c;
      u->chair = c;
      u->deposit = 10000;
      table.AddUser(std::move(u));
      table.SetChairOptions(c, kChairOptDeposit);
    }
    int out = -1;
    started = table.StartGame(&out, StartGameArgs{});
  }
  // The auction ends with `landlord` taking the bottom cards.
  void EndAuction(int landlord) {
    table.SetBanker(landlord);
    table.OnLandlordSet();
    table.RemoveStatus(kStatusAuction);
  }
  // The chair view as the local server sends it: the model's view with the auction kind of the
  // room in word 47.
  LandlordGameData View(int chair, int lookerOn, int auctionKind) {
    LandlordGameData v;
    table.BuildChairView(reinterpret_cast<int32_t*>(&v), sizeof v, chair, lookerOn);
    v.header.crazyMode = auctionKind;
    return v;
  }
  // The model's own card records (nothing hidden).
  const CardRecord& Record(int i) { return table.GetGameData()->table.cards[i]; }
  std::vector<int> RecordsOf(int chair) {
    std::vector<int> out;
    for (int i = 0; i < 54; ++i)
      if (Record(i).owner == chair && Record(i).state == kCardInHand) out.push_back(i);
    return out;
  }

  LandlordTable table;
  int started = 0;
};

// Puts cards of one chair (by record) on the table in a view, as a play of that chair.
void PutOnTable(LandlordGameData& v, ModelHand& m, const std::vector<int>& records) {
  for (size_t j = 0; j < records.size(); ++j) {
    CardRecord& r = v.table.cards[records[j]];
    r = m.Record(records[j]);
    r.state = kCardOnTable;
    r.order = static_cast<int32_t>(j);
    r.playWord = static_cast<int32_t>(records.size());
  }
}

gametest::HarnessOptions LookOnOptions(int lookOn) {
  gametest::HarnessOptions o = gametest::LandlordOptions();
  o.lookOn = lookOn;
  return o;
}

class RestoreTable : public gametest::LandlordTable {
 public:
  explicit RestoreTable(int lookOn = 0) : LandlordTable(LookOnOptions(lookOn)) {}
  bool Start() {
    if (!LandlordTable::Start() || !LayOut()) return false;
    info = view->GetAppGameInfo();
    return info != nullptr;
  }
  void Restore(const LandlordGameData& v) {
    std::vector<uint8_t> body(sizeof v);
    std::memcpy(body.data(), &v, sizeof v);
    h.Inject(nbx::ids::kPushGameData, body);
  }
  size_t BackAgainSent() {
    size_t n = 0;
    for (const gametest::SentRequest& r : h.Transport().sent)
      n += r.id == nbx::ids::kReqGameMessage &&
                   WordOf(r.body, nbx::rec::gameMsg::kInner) == kBackAgain
               ? 1
               : 0;
    return n;
  }
  std::vector<CCardSprite*> InHand(int chair) {
    std::vector<CCardSprite*> out;
    for (int i = 0; i < CLandlordView::kCardSprites; ++i) {
      CCardSprite* s = view->GetSprite(i);
      if (s->handState == kSpriteInHand && s->chair == chair) out.push_back(s);
    }
    return out;
  }
  CLandlordPlayerBoard* Board(int chair) {
    return dynamic_cast<CLandlordPlayerBoard*>(view->GetBoard(view->SeatToView(chair)));
  }
  bool Visible(const engine::Entity* e) const { return e != nullptr && e->IsVisible(); }

  CLandlordGameInfo* info = nullptr;
};

// The view's own chair is 0; the turn is its own with 20 seconds of which 5 are used.
LandlordGameData OwnTurn(LandlordGameData v) {
  v.header.currentChair = 0;
  v.header.throwWait = 20;
  v.header.turnSeconds = 5;
  return v;
}

TEST(TableRestore, TheAuctionComesBackWithTheTurnsRemainingSecondsAndTheBottomFaceDown) {
  ModelHand m;
  ASSERT_EQ(m.started, kStartOk);
  m.table.SetChairViewValue(0, 1);  // one forced-quit request already made
  RestoreTable t;
  ASSERT_TRUE(t.Start());
  t.Restore(OwnTurn(m.View(0, 0, 0)));

  ASSERT_NE(t.view->GetClock(), nullptr);
  EXPECT_TRUE(t.view->GetClock()->IsVisible());
  EXPECT_EQ(t.view->GetClock()->GetNumber(), 15);
  EXPECT_EQ(t.BackAgainSent(), 1u);
  EXPECT_EQ(t.info->GetWord(1), 1);
  EXPECT_TRUE(t.Visible(t.view->GetBottomCardFrame()));
  for (int k = 0; k < 3; ++k) {
    CLandlordCardSprite* b = t.view->GetBottomCard(k);
    EXPECT_EQ(b->handState, kSpriteBottomRow) << k;
    EXPECT_EQ(b->order, k);
    EXPECT_EQ(b->groupCount, 3);
    EXPECT_EQ(b->faceShown, 0);
  }
  // The own cards come from the card records (words 20-39 of a chair view are 0), ordered.
  const std::vector<CCardSprite*> own = t.InHand(0);
  ASSERT_EQ(own.size(), 17u);
  std::set<int> want;
  for (int i : m.RecordsOf(0)) want.insert(m.Record(i).card);
  std::set<int> shown;
  std::set<int> places;
  for (CCardSprite* s : own) {
    EXPECT_EQ(s->faceShown, 1);
    EXPECT_EQ(s->viewPos, 0);
    shown.insert(s->card);
    places.insert(s->order);
  }
  EXPECT_EQ(shown, want);
  EXPECT_EQ(places.size(), 17u);
  // The other hands are backs, each card at a place of its own (the records give no place for
  // a card in hand), with the count on the board.
  for (int chair : {1, 2}) {
    SCOPED_TRACE(chair);
    const std::vector<CCardSprite*> side = t.InHand(chair);
    ASSERT_EQ(side.size(), 17u);
    std::set<int> orders;
    std::set<int> ys;
    for (CCardSprite* s : side) {
      EXPECT_EQ(s->faceShown, 0);
      EXPECT_EQ(s->card, -1);
      EXPECT_EQ(s->viewPos, t.view->SeatToView(chair));
      orders.insert(s->order);
      ys.insert(static_cast<int>(s->GetPicture()->GetY()));
    }
    EXPECT_EQ(orders.size(), 17u);
    EXPECT_EQ(ys.size(), 17u);
  }
  // Nothing of the play yet: no landlord line, no role faces.
  EXPECT_FALSE(t.h.Chat().Contains("本局地主"));
  for (int chair = 0; chair < 3; ++chair) {
    EXPECT_FALSE(t.Visible(t.Board(chair)->GetRoleFacePicture())) << chair;
  }
}

// The auction's buttons follow the room's auction kind that the local server puts in word 47:
// the points buttons for bids, the call buttons for calling and robbing.
TEST(TableRestore, TheAuctionButtonsFollowTheAuctionKindOfTheChairView) {
  struct Case {
    int kind;
    bool bid;
    bool call;
  } cases[] = {{0, true, false}, {1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ModelHand m;
    ASSERT_EQ(m.started, kStartOk);
    RestoreTable t;
    ASSERT_TRUE(t.Start());
    t.Restore(OwnTurn(m.View(0, 0, c.kind)));
    EXPECT_EQ(t.Visible(t.view->GetBidButton(3)), c.bid);   // no bid
    EXPECT_EQ(t.Visible(t.view->GetCallButton(1)), c.call);  // call the landlord
  }
}

// The table-state reply (201140) carries the same chair view and restores the table as the
// push does: here a calling-and-robbing hand with the own chair to call.
TEST(TableRestore, ATableStateReplyRestoresTheTable) {
  ModelHand m;
  ASSERT_EQ(m.started, kStartOk);
  RestoreTable t;
  ASSERT_TRUE(t.Start());
  const LandlordGameData v = OwnTurn(m.View(0, 0, 1));
  std::vector<uint8_t> body(sizeof v);
  std::memcpy(body.data(), &v, sizeof v);
  t.h.Transport().script.push_back(gametest::Outcome::Reply(nbx::ids::kReplyOk, body));
  ASSERT_EQ(t.h.App().GetConnect()->RequestTableState(), 1);
  t.h.Pump();
  EXPECT_EQ(t.view->GetClock()->GetNumber(), 15);
  EXPECT_EQ(t.InHand(0).size(), 17u);
  EXPECT_TRUE(t.Visible(t.view->GetCallButton(1)));
  EXPECT_FALSE(t.Visible(t.view->GetBidButton(3)));
}

TEST(TableRestore, ALookerOnSeesEveryHandFaceDownAndSendsNothing) {
  ModelHand m;
  ASSERT_EQ(m.started, kStartOk);
  RestoreTable t(1);
  ASSERT_TRUE(t.Start());
  t.Restore(OwnTurn(m.View(0, 1, 0)));
  EXPECT_EQ(t.BackAgainSent(), 0u);
  int hands = 0;
  for (int chair = 0; chair < 3; ++chair) {
    for (CCardSprite* s : t.InHand(chair)) {
      EXPECT_EQ(s->faceShown, 0);
      ++hands;
    }
  }
  EXPECT_EQ(hands, 51);
  for (int k = 0; k < CLandlordView::kBidButtons; ++k) {
    EXPECT_FALSE(t.Visible(t.view->GetBidButton(k))) << k;
    EXPECT_FALSE(t.Visible(t.view->GetCallButton(k))) << k;
  }
}

TEST(TableRestore, ThePlayComesBackWithTheLastPlayBottomRolesAndMarks) {
  ModelHand m;
  ASSERT_EQ(m.started, kStartOk);
  m.EndAuction(1);
  m.table.SetChairStatusFlags(1, kChairAutoPlay | kChairAutoPlayUnnamed20);
  m.table.SetChairStatusFlags(2, kChairTrustee);
  LandlordGameData v = OwnTurn(m.View(0, 0, 0));
  v.header.bid = 3;
  v.chairs[2].bombs = 1;
  // Chair 2 played two of its cards; they are on the table, face up.
  const std::vector<int> hand2 = m.RecordsOf(2);
  const std::vector<int> played(hand2.begin(), hand2.begin() + 2);
  PutOnTable(v, m, played);
  v.table.lastChair = 2;
  StartRecord(v.table.lastPlay, CT_SINGLE, 0, 0, 2);
  for (int j = 0; j < 2; ++j) v.table.lastPlay.cards[j] = m.Record(played[j]).card;

  RestoreTable t;
  ASSERT_TRUE(t.Start());
  t.Restore(v);

  for (size_t j = 0; j < played.size(); ++j) {
    CCardSprite* s = t.view->GetSprite(played[j]);
    EXPECT_EQ(s->handState, kSpriteOnTable);
    EXPECT_EQ(s->chair, 2);
    EXPECT_EQ(s->card, m.Record(played[j]).card);
    EXPECT_EQ(s->faceShown, 1);
    EXPECT_EQ(s->order, static_cast<int>(j));
    EXPECT_EQ(s->groupCount, 2);
  }
  EXPECT_EQ(t.InHand(0).size(), 17u);
  EXPECT_EQ(t.InHand(1).size(), 20u);  // the landlord holds the bottom cards
  EXPECT_EQ(t.InHand(2).size(), 15u);
  for (CCardSprite* s : t.InHand(1)) EXPECT_EQ(s->faceShown, 0);
  for (int k = 0; k < 3; ++k) {
    CLandlordCardSprite* b = t.view->GetBottomCard(k);
    EXPECT_EQ(b->handState, kSpriteBottomRow);
    EXPECT_EQ(b->faceShown, 1);
    EXPECT_EQ(b->card, m.table.BottomCard(k));
  }
  // Roles: the landlord's board shows "地主", the others "农民".
  gametest::ViewProbe probe(t.h);
  for (int chair = 0; chair < 3; ++chair) {
    SCOPED_TRACE(chair);
    engine::PictureEntity* face = t.Board(chair)->GetRoleFacePicture();
    ASSERT_TRUE(t.Visible(face));
    engine::ImageRef ref;
    face->GetImageRef(&ref);
    EXPECT_TRUE(probe.IsImage(ref, chair == 1 ? "地主" : "农民"));
  }
  EXPECT_TRUE(t.h.Chat().Contains("本局地主：<c=255>Lefty 3分<>"));
  // The own turn in the play.
  EXPECT_EQ(t.view->GetClock()->GetNumber(), 15);
  EXPECT_TRUE(t.Visible(t.view->GetPlayButton()));
  // Offline (automatic play) and trustee marks of the other chairs.
  EXPECT_EQ(t.Board(1)->IsOffline(), 1);
  EXPECT_EQ(t.Board(2)->IsOffline(), 0);
  engine::ImageRef badge;
  ASSERT_NE(t.Board(2)->GetBadge(), nullptr);
  EXPECT_TRUE(t.Board(2)->GetBadge()->IsVisible());
  t.Board(2)->GetBadge()->GetImageRef(&badge);
  EXPECT_TRUE(probe.IsImage(badge, "animation_AutoPlay"));
  // The bomb count of the chair that played one.
  EXPECT_TRUE(t.Visible(t.Board(2)->GetBombCanvas()));
  EXPECT_FALSE(t.Visible(t.Board(0)->GetBombCanvas()));
}

// The offline mark goes on for an automatically played chair (either bit), never for a chair in
// trustee play alone, and for a player not on its own board (the restore tells the server it is
// back); a looker-on sees it on every board.
TEST(TableRestore, OfflineMarksFollowTheChairStatusBits) {
  struct Case {
    int lookOn;
    std::vector<int> offline;  // chairs 0, 1, 2
  } cases[] = {{0, {0, 1, 0}}, {1, {1, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lookOn);
    ModelHand m;
    ASSERT_EQ(m.started, kStartOk);
    m.EndAuction(1);
    m.table.SetChairStatusFlags(0, kChairAutoPlay);
    m.table.SetChairStatusFlags(1, kChairAutoPlayUnnamed20);
    m.table.SetChairStatusFlags(2, kChairTrustee);
    RestoreTable t(c.lookOn);
    ASSERT_TRUE(t.Start());
    t.Restore(OwnTurn(m.View(0, c.lookOn, 0)));
    std::vector<int> offline;
    for (int chair = 0; chair < 3; ++chair) offline.push_back(t.Board(chair)->IsOffline());
    EXPECT_EQ(offline, c.offline);
  }
}

// The bottom cards are face up only once the landlord has them; without the playing bit no hand
// runs: nothing of a landlord, no clock and no bottom row is shown.
TEST(TableRestore, TheBottomFacesAndTheLandlordLineWaitForTheirCards) {
  struct Case {
    const char* name;
    bool bottomDealt;
    bool playing;
    int faceShown;
    bool line;
  } cases[] = {
      {"bottom dealt", true, true, 1, true},
      {"bottom not dealt", false, true, 0, true},
      {"no hand", true, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelHand m;
    ASSERT_EQ(m.started, kStartOk);
    if (c.bottomDealt) {
      m.EndAuction(2);
    } else {
      m.table.SetBanker(2);
      m.table.RemoveStatus(kStatusAuction);
    }
    LandlordGameData v = OwnTurn(m.View(0, 0, 0));
    if (!c.playing) v.header.status = 0;
    RestoreTable t;
    ASSERT_TRUE(t.Start());
    t.Restore(v);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.view->GetBottomCard(k)->faceShown, c.faceShown);
    EXPECT_EQ(t.h.Chat().Contains("本局地主"), c.line);
    EXPECT_EQ(t.view->GetClockAction() != 0, c.playing);
    EXPECT_EQ(t.Visible(t.view->GetBottomCardFrame()), c.playing);
  }
}

TEST(TableRestore, AWildcardHandShowsItsPlaysFacesTheRowOfFiveAndTheMarks) {
  ModelHand m;
  ASSERT_EQ(m.started, kStartOk);
  m.EndAuction(0);
  LandlordGameData v = OwnTurn(m.View(0, 0, 0));
  // The wildcard rank is that of the own first card that is no joker.
  int rank = -1;
  for (int i : m.RecordsOf(0)) {
    if (m.Record(i).card < 52) {
      rank = m.Record(i).card % 13;
      break;
    }
  }
  ASSERT_GE(rank, 0);
  v.header.razzWord = 0x10 | rank;
  // Chair 1 played before chair 2; both plays (two plain cards each) stand on the table.
  const auto plain = [&](int chair) {
    std::vector<int> out;
    for (int i : m.RecordsOf(chair)) {
      if (out.size() < 2 && m.Record(i).card < 52 && m.Record(i).card % 13 != rank) out.push_back(i);
    }
    return out;
  };
  const std::vector<int> earlier = plain(1);
  const std::vector<int> last = plain(2);
  ASSERT_EQ(earlier.size(), 2u);
  ASSERT_EQ(last.size(), 2u);
  PutOnTable(v, m, earlier);
  PutOnTable(v, m, last);
  v.table.prevRazzChair = 1;
  v.table.prevRazzType = CT_SINGLE;
  v.table.lastChair = 2;
  StartRecord(v.table.lastPlay, CT_SINGLE, 0, 0, 2);
  for (int j = 0; j < 2; ++j) v.table.lastPlay.cards[j] = m.Record(last[j]).card;

  RestoreTable t;
  ASSERT_TRUE(t.Start());
  t.Restore(v);

  for (const auto& [chair, records] : {std::pair{1, earlier}, std::pair{2, last}}) {
    SCOPED_TRACE(chair);
    std::set<int> orders;
    for (int i : records) {
      auto* s = static_cast<CLandlordCardSprite*>(t.view->FindSpriteByCard(m.Record(i).card));
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->handState, kSpriteOnTable);
      EXPECT_EQ(s->chair, chair);
      EXPECT_EQ(s->viewPos, t.view->SeatToView(chair));
      EXPECT_EQ(s->groupCount, 2);
      orders.insert(s->order);
    }
    EXPECT_EQ(orders, (std::set<int>{0, 1}));
  }
  // The row of five: the bottom cards at places 0 to 2, the rank card at place 4, face up.
  for (int k = 0; k < 3; ++k) {
    CLandlordCardSprite* b = t.view->GetBottomCard(k);
    EXPECT_EQ(b->handState, kSpriteRevealRow);
    EXPECT_EQ(b->order, k);
    EXPECT_EQ(b->groupCount, 5);
    EXPECT_EQ(b->faceShown, 1);
    EXPECT_EQ(b->card, m.table.BottomCard(k));
  }
  CLandlordCardSprite* r = t.view->GetRazzRankSprite();
  EXPECT_EQ(r->handState, kSpriteRevealRow);
  EXPECT_EQ(r->order, 4);
  EXPECT_EQ(r->faceShown, 1);
  EXPECT_EQ(r->card, 26 + rank);
  // Every wildcard of the own hand is marked, no other card is.
  int marked = 0;
  for (CCardSprite* s : t.InHand(0)) {
    auto* l = static_cast<CLandlordCardSprite*>(s);
    const bool wild = s->card < 52 && s->card % 13 == rank;
    EXPECT_EQ(l->wildMark, wild ? 1 : 0) << s->card;
    marked += l->wildMark;
  }
  EXPECT_GE(marked, 1);
}

// Words out of their ranges are read safely (the chairs of the head and the last play are
// checked before the view, -1 passes): a card of no chair stays off every seat, a card beyond
// the pack shows its back, a last play of no chair with a count beyond the record is left
// alone, no landlord gets no line, and a play of an unknown earlier chair stays on the table as
// its records place it.
TEST(TableRestore, WordsOutOfRangeRestoreSafely) {
  ModelHand m;
  ASSERT_EQ(m.started, kStartOk);
  m.EndAuction(1);
  LandlordGameData v = OwnTurn(m.View(0, 0, 0));
  v.header.razzWord = 0x1A;
  v.header.banker = -1;
  v.header.currentChair = -1;
  v.header.turnSeconds = 500;
  const std::vector<int> own = m.RecordsOf(0);
  v.table.cards[own[0]].owner = 9;
  v.table.cards[own[1]].card = 1000;
  v.table.cards[own[2]].state = 99;
  v.table.lastChair = -1;
  v.table.lastPlay.cardCount = 500;
  const std::vector<int> hand2 = m.RecordsOf(2);
  const std::vector<int> earlier(hand2.begin(), hand2.begin() + 2);
  PutOnTable(v, m, earlier);
  v.table.prevRazzChair = 7;

  RestoreTable t;
  ASSERT_TRUE(t.Start());
  t.Restore(v);
  EXPECT_EQ(t.view->GetSprite(own[0])->chair, -1);
  EXPECT_EQ(t.view->GetSprite(own[1])->handState, kSpriteInHand);
  EXPECT_EQ(t.view->GetSprite(own[1])->card, 1000);
  EXPECT_EQ(t.view->GetSprite(own[2])->handState, 99);
  EXPECT_FALSE(t.h.Chat().Contains("本局地主"));
  for (size_t j = 0; j < earlier.size(); ++j) {
    CCardSprite* s = t.view->GetSprite(earlier[j]);
    EXPECT_EQ(s->handState, kSpriteOnTable);
    EXPECT_EQ(s->chair, 2);
    EXPECT_EQ(s->order, static_cast<int>(j));
    EXPECT_EQ(s->groupCount, 2);
  }
}

TEST(TableRestore, AWildcardAuctionShowsTheRankCardFaceDownAndMarksNothing) {
  ModelHand m;
  ASSERT_EQ(m.started, kStartOk);
  LandlordGameData v = OwnTurn(m.View(0, 0, 0));
  v.header.razzWord = 0x10 | (m.Record(m.RecordsOf(0)[0]).card % 13);
  RestoreTable t;
  ASSERT_TRUE(t.Start());
  t.Restore(v);
  CLandlordCardSprite* r = t.view->GetRazzRankSprite();
  EXPECT_EQ(r->handState, kSpriteWildCentre);
  EXPECT_EQ(r->faceShown, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t.view->GetBottomCard(k)->handState, kSpriteBottomRow);
  for (CCardSprite* s : t.InHand(0)) EXPECT_EQ(static_cast<CLandlordCardSprite*>(s)->wildMark, 0);
}

}  // namespace
