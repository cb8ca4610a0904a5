// A hand at the table in one process (local_table.h) played with the mouse, as a person plays it:
// the bid clicked, the own lead picked by a click and a drag and played, the robots' answers,
// following with the pass, the hint and the play, the automatic pass, a robot's bomb and the
// next hand after the result box.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/score_panel.h"
#include "table/autoplay.h"
#include "table/card_types.h"
#include "tests/e2e/local_table.h"

namespace {

using e2etest::Card;
using e2etest::LocalTable;
using e2etest::Shown;
const std::string& kOwn = e2etest::kOwnUser;

// How far a raised card stands above the others.
constexpr int kRaisePx = 14;

// The point a person clicks to hit a card of the own fanned hand: a later card lies over the
// right part of an earlier one, so a few pixels inside its left edge.
void PointOf(const gametest::SpriteInfo& s, int* x, int* y) {
  *x = s.x - s.width / 2 + 4;
  *y = s.y;
}

std::vector<gametest::SpriteInfo> OwnHand(LocalTable& t) {
  return t.Probe().Sprites(kSpriteInHand, 0);
}

std::optional<gametest::SpriteInfo> OwnCard(LocalTable& t, int32_t card) {
  for (const auto& s : OwnHand(t))
    if (s.card == card) return s;
  return std::nullopt;
}

void ClickCard(LocalTable& t, int32_t card) {
  const auto s = OwnCard(t, card);
  ASSERT_TRUE(s.has_value()) << "card " << card << " is not in the own hand";
  int x = 0, y = 0;
  PointOf(*s, &x, &y);
  t.Client().Click(x, y);
  t.Advance(50);
}

// Presses the button on one own card, moves over the hand to another and lets go there.
void DragCards(LocalTable& t, int32_t from, int32_t to) {
  const auto a = OwnCard(t, from);
  const auto b = OwnCard(t, to);
  ASSERT_TRUE(a.has_value() && b.has_value()) << from << " " << to;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  PointOf(*a, &x0, &y0);
  PointOf(*b, &x1, &y1);
  t.Client().Drag(x0, y0, x1, y1, 8);
  t.Advance(50);
}

std::vector<int32_t> Raised(LocalTable& t) {
  std::vector<int32_t> out;
  for (const auto& s : OwnHand(t))
    if (s.raised != 0) out.push_back(s.card);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int32_t> Sorted(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The cards a chair has on the table, sorted.
std::vector<int32_t> OnTable(LocalTable& t, int chair) {
  std::vector<int32_t> out;
  for (const auto& s : t.Probe().Sprites(kSpriteOnTable, chair))
    if (s.visible) out.push_back(s.card);
  std::sort(out.begin(), out.end());
  return out;
}

bool PlayEnabled(LocalTable& t) {
  engine::Button* b = t.View()->GetPlayButton();
  return Shown(b) && b->IsEnabled();
}

bool OwnTurn(LocalTable& t) {
  CLandlordGameInfo* info = t.View()->GetAppGameInfo();
  return info != nullptr && info->GetCurrentChair() == 0;
}

// What the score panel draws from the view's hand data, as label and number pairs.
std::vector<std::pair<std::string, std::string>> ScorePanelLines(LocalTable& t) {
  CLandlordGameInfo* info = t.View()->GetAppGameInfo();
  scorepanel::Input in;
  in.baseScore = info->GetBaseScore();
  in.bid = info->GetGameData()->header.bid;
  in.bombs = info->GetGameData()->table.bombs;
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& l : scorepanel::ComputeScorePanel(in)) out.emplace_back(l.label, l.number);
  return out;
}

// The deal is in the own hand and the own bid buttons are up.
void DealtAndAsked(LocalTable& t) {
  e2etest::SeatAndStart(t);
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(t.AdvanceUntil([&] { return Shown(t.View()->GetBidButton(2)); }, 20000))
      << t.JournalText();
}

// The player clicks "3分": the bid goes to the server, the auction ends with the player as the
// landlord, and the table turns to the own lead.
void BidThree(LocalTable& t) {
  DealtAndAsked(t);
  if (testing::Test::HasFatalFailure()) return;
  t.Advance(200);
  t.Client().Click(t.View()->GetBidButton(2));
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"reply\"", "\"id\":221070", kOwn, "\"code\":10}"}))
      << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return t.Client().Chat().Contains("本局地主："); }, 3000))
      << t.JournalText();
  t.Advance(200);
}

// Leads `cards`: each clicked up (on a lead a click adds just that card), then played with the
// play button, or with a right click on one of them; returns once the server has taken the play.
void LeadByClicks(LocalTable& t, const std::vector<int32_t>& cards, bool rightClick = false) {
  ASSERT_TRUE(OwnTurn(t));
  ASSERT_EQ(t.View()->GetTableState()->lastChair, -1) << "not a free lead";
  for (int32_t c : cards) {
    ClickCard(t, c);
    if (testing::Test::HasFatalFailure()) return;
  }
  ASSERT_EQ(Raised(t), Sorted(cards));
  ASSERT_TRUE(PlayEnabled(t));
  const size_t taken =
      t.JournalCount({"\"dir\":\"reply\"", "\"id\":221080", kOwn, "\"code\":10}"});
  if (rightClick) {
    int x = 0, y = 0;
    PointOf(*OwnCard(t, cards.front()), &x, &y);
    t.Client().RightClick(x, y);
  } else {
    t.Client().Click(t.View()->GetPlayButton());
  }
  ASSERT_TRUE(
      t.WaitForJournal({"\"dir\":\"reply\"", "\"id\":221080", kOwn, "\"code\":10}"}, taken + 1))
      << t.JournalText();
}

// Waits until the turn comes back to the player with the table open (both others passed).
void AwaitOwnLead(LocalTable& t) {
  ASSERT_TRUE(t.AdvanceUntil(
      [&] {
        return OwnTurn(t) && Shown(t.View()->GetPlayButton()) &&
               t.View()->GetTableState()->lastChair == -1;
      },
      10000))
      << t.JournalText();
}

// The deck of a hand the player wins by leading: three to ace of suit 0, the four deuces and
// the big joker, and from the bottom the other three threes. Nothing the robots hold (no bomb,
// no rocket) beats the straight, the bomb or the joker, and the threes are the last play.
std::array<int32_t, 54> PlayerWinsDeck() {
  std::array<std::array<int32_t, 17>, 3> hands{};
  int n = 0;
  for (int v = 2; v <= 13; ++v) hands[0][n++] = Card(v, 0);
  for (int s = 0; s < 4; ++s) hands[0][n++] = Card(1, s);
  hands[0][n++] = e2etest::kBigJoker;
  n = 0;
  for (int v = 3; v <= 13; ++v) hands[1][n++] = Card(v, 1);
  for (int v = 3; v <= 8; ++v) hands[1][n++] = Card(v, 2);
  n = 0;
  for (int v = 9; v <= 13; ++v) hands[2][n++] = Card(v, 2);
  for (int v = 3; v <= 13; ++v) hands[2][n++] = Card(v, 3);
  hands[2][n++] = e2etest::kSmallJoker;
  return e2etest::DeckOf(hands, {Card(2, 1), Card(2, 2), Card(2, 3)});
}

// The player's cards as PlayerWinsDeck deals them, but the bottom brings a pair of threes and a
// four: after the straight, the bomb and the joker the player leads the pair and keeps one
// card. Chair 2, next in turn, holds its fives as its only pair below six and beats the pair
// with them; chair 1 leaves its partner's play standing.
std::array<int32_t, 54> OneCardLeftDeck() {
  std::array<std::array<int32_t, 17>, 3> hands{};
  int n = 0;
  for (int v = 2; v <= 13; ++v) hands[0][n++] = Card(v, 0);
  for (int s = 0; s < 4; ++s) hands[0][n++] = Card(1, s);
  hands[0][n++] = e2etest::kBigJoker;
  n = 0;
  hands[1][n++] = Card(3, 2);
  hands[1][n++] = Card(3, 3);
  hands[1][n++] = Card(4, 3);
  for (int v = 10; v <= 13; ++v) hands[1][n++] = Card(v, 2);
  for (int v = 5; v <= 13; ++v) hands[1][n++] = Card(v, 3);
  hands[1][n++] = e2etest::kSmallJoker;
  n = 0;
  hands[2][n++] = Card(2, 3);
  hands[2][n++] = Card(4, 1);
  hands[2][n++] = Card(4, 2);
  for (int v = 5; v <= 13; ++v) hands[2][n++] = Card(v, 1);
  for (int v = 5; v <= 9; ++v) hands[2][n++] = Card(v, 2);
  return e2etest::DeckOf(hands, {Card(2, 1), Card(2, 2), Card(3, 1)});
}

// A deck where chair 2 holds the four threes: against the player's lead of the big joker it has
// nothing but the bomb. It bids 2 on it, below the player's 3.
std::array<int32_t, 54> RobotBombsDeck() {
  std::array<std::array<int32_t, 17>, 3> hands{};
  int n = 0;
  for (int v = 3; v <= 7; ++v) hands[0][n++] = Card(v, 0);
  hands[0][n++] = Card(3, 1);
  for (int v = 8; v <= 13; ++v) hands[0][n++] = Card(v, 1);
  for (int32_t c : {Card(13, 0), Card(1, 0), Card(1, 1), e2etest::kSmallJoker, e2etest::kBigJoker})
    hands[0][n++] = c;
  n = 0;
  for (int v = 3; v <= 13; ++v) hands[1][n++] = Card(v, 2);
  for (int v = 8; v <= 12; ++v) hands[1][n++] = Card(v, 0);
  hands[1][n++] = Card(6, 1);
  n = 0;
  for (int s = 0; s < 4; ++s) hands[2][n++] = Card(2, s);
  for (int v = 3; v <= 13; ++v) hands[2][n++] = Card(v, 3);
  hands[2][n++] = Card(4, 1);
  hands[2][n++] = Card(5, 1);
  return e2etest::DeckOf(hands, {Card(7, 1), Card(1, 2), Card(1, 3)});
}

// The cards of a deck's chairs and bottom, to check that a deck deals every card once.
std::vector<int32_t> SortedDeck(const std::array<int32_t, 54>& deck) {
  return Sorted(std::vector<int32_t>(deck.begin(), deck.end()));
}

TEST(LocalClicks, TheDecksDealEveryCardOnce) {
  std::vector<int32_t> all(54);
  for (int i = 0; i < 54; ++i) all[static_cast<size_t>(i)] = i;
  for (const auto& deck : {PlayerWinsDeck(), OneCardLeftDeck(), RobotBombsDeck()})
    EXPECT_EQ(SortedDeck(deck), all);
}

// The bid by click: three points, the top bid, makes the player the landlord at once.
TEST(LocalClicks, ClickingThreePointsMakesThePlayerTheLandlord) {
  e2etest::LocalTableOptions o;
  o.decks = {e2etest::PlayerLeadsDeck()};
  LocalTable t(o);
  DealtAndAsked(t);
  if (HasFatalFailure()) return;
  for (int k = 0; k < CLandlordView::kBidButtons; ++k)
    EXPECT_TRUE(t.View()->GetBidButton(k)->IsEnabled()) << k;
  t.Advance(200);
  t.Client().Click(t.View()->GetBidButton(2));
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"reply\"", "\"id\":221070", kOwn, "\"code\":10}"}))
      << t.JournalText();
  // Three points is the top bid: the auction ends on it with the player as the landlord.
  EXPECT_EQ(t.JournalCount({"\"id\":221168", kOwn, "landlord: bid 3"}), 1u) << t.JournalText();
  EXPECT_EQ(t.JournalCount({"\"dir\":\"req\"", "\"id\":221070", kOwn}), 1u) << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return t.Client().Chat().Contains("本局地主："); }, 3000))
      << t.JournalText();
  t.Advance(200);
  for (int k = 0; k < CLandlordView::kBidButtons; ++k)
    EXPECT_FALSE(Shown(t.View()->GetBidButton(k))) << k;
  EXPECT_TRUE(t.Client().Chat().Contains("本局地主：<c=255>本地玩家 3分"));

  // The bottom cards face up in their row and in the own hand, marked; twenty own cards.
  const auto deck = e2etest::PlayerLeadsDeck();
  for (int k = 0; k < 3; ++k) {
    CLandlordCardSprite* b = t.View()->GetBottomCard(k);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->card, deck[static_cast<size_t>(51 + k)]) << k;
    EXPECT_EQ(b->faceShown, 1) << k;
  }
  const auto own = OwnHand(t);
  EXPECT_EQ(own.size(), 20u);
  int marked = 0;
  for (const auto& s : own) {
    EXPECT_TRUE(s.visible && s.faceShown) << s.card;
    marked += static_cast<CLandlordCardSprite*>(s.sprite)->bottomMark;
  }
  EXPECT_EQ(marked, 3);
  // The score panel's bid line, and the own lead with nothing to play yet.
  const auto lines = ScorePanelLines(t);
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::make_pair(std::string("底分"), std::string("3分"))),
            lines.end());
  EXPECT_TRUE(Shown(t.View()->GetInfoBox()));
  EXPECT_TRUE(OwnTurn(t));
  EXPECT_TRUE(Shown(t.View()->GetPlayButton()));
  EXPECT_FALSE(t.View()->GetPlayButton()->IsEnabled());
}

// The cards of every play the journal records for a chair, in order.
std::vector<std::vector<int32_t>> JournalPlays(LocalTable& t, int chair) {
  std::vector<std::vector<int32_t>> out;
  for (const std::string& line :
       t.Journal({"\"id\":221170", "\"chair\":" + std::to_string(chair) + ",", "play: type"})) {
    const size_t at = line.find(", cards");
    std::vector<int32_t> cards;
    if (at != std::string::npos) {
      const char* p = line.c_str() + at + 7;
      char* end = nullptr;
      for (long v = std::strtol(p, &end, 10); end != p; v = std::strtol(p, &end, 10)) {
        cards.push_back(static_cast<int32_t>(v));
        p = end;
      }
    }
    out.push_back(Sorted(cards));
  }
  return out;
}

// Whether the cards beat the play standing on the table, by the rules the server keeps.
bool BeatsTheTable(LocalTable& t, const std::vector<int32_t>& cards) {
  const TableState* state = t.View()->GetTableState();
  if (state == nullptr || cards.empty()) return false;
  CardTypeList readings{};
  return autoplay::ReadPlay(cards.data(), static_cast<int>(cards.size()), &state->lastPlay,
                            autoplay::RazzSetup{}, &readings) != 0;
}

// The own lead picked with the mouse and played, and the robots' answers.
TEST(LocalClicks, ThePlayerPicksAStraightWithTheMouseAndTheRobotsAnswer) {
  e2etest::LocalTableOptions o;
  o.decks = {e2etest::PlayerLeadsDeck()};
  LocalTable t(o);
  BidThree(t);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(OwnTurn(t));
  EXPECT_FALSE(PlayEnabled(t));

  // A click lifts one card, and a single is a lead.
  const auto before = OwnCard(t, e2etest::kBigJoker);
  ASSERT_TRUE(before.has_value());
  ClickCard(t, e2etest::kBigJoker);
  EXPECT_EQ(Raised(t), std::vector<int32_t>{e2etest::kBigJoker});
  EXPECT_EQ(before->y - OwnCard(t, e2etest::kBigJoker)->y, kRaisePx);
  EXPECT_TRUE(PlayEnabled(t));
  // A right click on the bare table lowers the selection again.
  engine::Rect view{};
  t.View()->GetLayoutRect(&view);
  t.Client().RightClick((view.left + view.right) / 2, view.top + (view.bottom - view.top) / 3);
  t.Advance(50);
  EXPECT_TRUE(Raised(t).empty());
  EXPECT_EQ(OwnCard(t, e2etest::kBigJoker)->y, before->y);
  EXPECT_FALSE(PlayEnabled(t));

  // A drag from the eight to the three of suit 0 lifts the straight as it is.
  const std::vector<int32_t> straight = {Card(2, 0), Card(3, 0), Card(4, 0),
                                         Card(5, 0), Card(6, 0), Card(7, 0)};
  DragCards(t, Card(7, 0), Card(2, 0));
  EXPECT_EQ(Raised(t), straight);
  EXPECT_TRUE(PlayEnabled(t));
  // One card more is no play; clicked again it goes down and the straight stands.
  ClickCard(t, Card(1, 2));
  EXPECT_EQ(Raised(t).size(), 7u);
  EXPECT_FALSE(PlayEnabled(t));
  ClickCard(t, Card(1, 2));
  EXPECT_EQ(Raised(t), straight);
  ASSERT_TRUE(PlayEnabled(t));

  // The play: one request of 64 bytes and four a card, accepted, and the server's echo puts
  // the straight on the table with its voice; the bottom cards lose their marks.
  t.Client().Click(t.View()->GetPlayButton());
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"reply\"", "\"id\":221080", kOwn, "\"code\":10}"}))
      << t.JournalText();
  const auto sent = t.Journal({"\"dir\":\"req\"", "\"id\":221080", kOwn});
  ASSERT_EQ(sent.size(), 1u) << t.JournalText();
  EXPECT_NE(sent[0].find("\"len\":" + std::to_string(64 + 4 * straight.size())), std::string::npos)
      << sent[0];
  ASSERT_TRUE(t.PumpUntil([&] { return OnTable(t, 0) == straight; })) << t.JournalText();
  EXPECT_EQ(t.Client().Music()->CountPlayed("Shunzi"), 1u);
  EXPECT_EQ(OwnHand(t).size(), 14u);
  for (const auto& s : OwnHand(t)) {
    auto* ls = static_cast<CLandlordCardSprite*>(s.sprite);
    EXPECT_EQ(ls->bottomMark, 0) << s.card;
    EXPECT_FALSE(Shown(ls->GetBottomMarkPicture())) << s.card;
  }
  EXPECT_TRUE(Raised(t).empty());

  // The robots answer, and the turn comes back: what they played lies on the table, a pass
  // shows its word, and each count is what the server's plays left.
  ASSERT_TRUE(t.AdvanceUntil([&] { return OwnTurn(t) && Shown(t.View()->GetPlayButton()); }, 10000))
      << t.JournalText();
  gametest::ViewProbe probe = t.Probe();
  for (int chair : {1, 2}) {
    SCOPED_TRACE(chair);
    const auto plays = JournalPlays(t, chair);
    const size_t passes = t.JournalCount({"\"id\":223100", "\"chair\":" + std::to_string(chair) + ",",
                                          "pass: new round"});
    ASSERT_EQ(plays.size() + passes, 1u) << t.JournalText();
    const auto board = probe.BoardOfChair(chair);
    ASSERT_TRUE(board.has_value());
    size_t left = 17;
    for (const auto& p : plays) left -= p.size();
    EXPECT_EQ(board->count, static_cast<int>(left));
    EXPECT_EQ(probe.Sprites(kSpriteInHand, chair).size(), left);
    if (!plays.empty()) {
      EXPECT_EQ(OnTable(t, chair), plays.back());
    } else {
      EXPECT_TRUE(OnTable(t, chair).empty());
      EXPECT_TRUE(board->effectShown);
      EXPECT_TRUE(probe.IsImage(board->effect, "文字_不出"));
    }
  }
}

// Following a play, with the pass and play buttons either side of the centre and the
// small hint, which each time lifts a play that beats the table.
TEST(LocalClicks, FollowingWithTheHintAndThePlayButton) {
  e2etest::LocalTableOptions o;
  o.decks = {e2etest::PlayerLeadsDeck()};
  LocalTable t(o);
  BidThree(t);
  if (HasFatalFailure()) return;
  DragCards(t, Card(7, 0), Card(2, 0));
  t.Client().Click(t.View()->GetPlayButton());
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"reply\"", "\"id\":221080", kOwn, "\"code\":10}"}))
      << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return OwnTurn(t) && Shown(t.View()->GetPassButton()); }, 10000))
      << t.JournalText();
  t.Advance(100);
  CLandlordView* view = t.View();
  ASSERT_GE(view->GetTableState()->lastChair, 1);

  engine::Rect r{};
  view->GetLayoutRect(&r);
  const int centre = r.left + (r.right - r.left) / 2;
  EXPECT_EQ(static_cast<int>(view->GetPassButton()->GetX()), centre - 41);
  EXPECT_EQ(static_cast<int>(view->GetPlayButton()->GetX()), centre + 41);
  EXPECT_DOUBLE_EQ(view->GetPassButton()->GetY(), view->GetPlayButton()->GetY());
  EXPECT_FALSE(Shown(view->GetHintButton()));
  ASSERT_TRUE(Shown(view->GetSmallHintButton()));
  EXPECT_TRUE(view->GetPassButton()->IsEnabled());
  EXPECT_FALSE(PlayEnabled(t));

  std::vector<std::vector<int32_t>> hints;
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    t.Client().Click(view->GetSmallHintButton());
    t.Advance(50);
    const auto up = Raised(t);
    EXPECT_TRUE(BeatsTheTable(t, up)) << up.size();
    EXPECT_TRUE(PlayEnabled(t));
    hints.push_back(up);
  }
  EXPECT_NE(hints[0], hints[1]);

  // The second hint is played: the server takes it and it lies on the own place.
  t.Client().Click(view->GetPlayButton());
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"reply\"", "\"id\":221080", kOwn, "\"code\":10}"}, 2))
      << t.JournalText();
  ASSERT_TRUE(t.PumpUntil([&] { return OnTable(t, 0) == hints[1]; })) << t.JournalText();
  EXPECT_EQ(JournalPlays(t, 0).back(), hints[1]);
}

// The automatic pass: with one card left against a pair the player cannot follow, and
// the client passes by itself a second after the turn came.
TEST(LocalClicks, OneCardAgainstAPairPassesByItselfAfterASecond) {
  e2etest::LocalTableOptions o;
  o.decks = {OneCardLeftDeck()};
  LocalTable t(o);
  BidThree(t);
  if (HasFatalFailure()) return;
  std::vector<int32_t> straight;
  for (int v = 2; v <= 13; ++v) straight.push_back(Card(v, 0));
  const std::vector<std::vector<int32_t>> leads = {
      straight,
      {Card(1, 0), Card(1, 1), Card(1, 2), Card(1, 3)},
      {e2etest::kBigJoker},
  };
  for (const auto& lead : leads) {
    SCOPED_TRACE(lead.size());
    LeadByClicks(t, lead);
    if (HasFatalFailure()) return;
    AwaitOwnLead(t);
    if (HasFatalFailure()) return;
  }
  LeadByClicks(t, {Card(2, 1), Card(2, 2)});
  if (HasFatalFailure()) return;
  ASSERT_EQ(OwnHand(t).size(), 1u);
  ASSERT_TRUE(t.AdvanceUntil([&] { return OwnTurn(t) && Shown(t.View()->GetPassButton()); }, 10000))
      << t.JournalText();
  // Chair 2's fives stand; chair 1 passed.
  ASSERT_EQ(JournalPlays(t, 2).size(), 1u);
  EXPECT_EQ(JournalPlays(t, 2).back(), Sorted({Card(4, 1), Card(4, 2)}));
  EXPECT_NE(t.View()->GetAutoPassAction(), 0u);
  const auto passes = [&] { return t.JournalCount({"\"dir\":\"req\"", "\"id\":223000", kOwn}); };
  t.Advance(900);
  EXPECT_EQ(passes(), 0u) << "passed before the second was up";
  t.Advance(200);
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"reply\"", "\"id\":223000", kOwn, "\"code\":10}"}))
      << t.JournalText();
  EXPECT_EQ(passes(), 1u);
  EXPECT_FALSE(Shown(t.View()->GetPassButton()));
}

// A robot's bomb on the player's lead: its picture at the robot's place, its sound,
// and the score panel's multiple.
TEST(LocalClicks, ARobotsBombShowsItsEffectAndDoublesTheMultiple) {
  e2etest::LocalTableOptions o;
  o.decks = {RobotBombsDeck()};
  LocalTable t(o);
  BidThree(t);
  if (HasFatalFailure()) return;
  LeadByClicks(t, {e2etest::kBigJoker});
  if (HasFatalFailure()) return;
  const std::vector<int32_t> bomb = {Card(2, 0), Card(2, 1), Card(2, 2), Card(2, 3)};
  ASSERT_TRUE(t.AdvanceUntil([&] { return OnTable(t, 2) == bomb; }, 5000)) << t.JournalText();
  EXPECT_EQ(t.Client().Music()->CountPlayed("Snd_Bomb"), 1u);
  const auto board = t.Probe().BoardOfChair(2);
  ASSERT_TRUE(board.has_value());
  EXPECT_TRUE(board->effectShown);
  EXPECT_TRUE(t.Probe().IsImage(board->effect, "bomb"));
  EXPECT_EQ(t.View()->GetAppGameInfo()->GetGameData()->table.bombs, 1);
  const auto lines = ScorePanelLines(t);
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::make_pair(std::string("炸弹"), std::string("2倍"))),
            lines.end());
  EXPECT_TRUE(Shown(t.View()->GetInfoBox()));

  // Chair 1 leaves its partner's bomb standing; the player passes on it with the pass button.
  ASSERT_TRUE(t.AdvanceUntil([&] { return OwnTurn(t) && Shown(t.View()->GetPassButton()); }, 5000))
      << t.JournalText();
  t.Client().Click(t.View()->GetPassButton());
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"reply\"", "\"id\":223000", kOwn, "\"code\":10}"}))
      << t.JournalText();
  ASSERT_TRUE(t.PumpUntil([&] { return !Shown(t.View()->GetPassButton()); }));
  EXPECT_EQ(t.JournalCount({"\"dir\":\"req\"", "\"id\":223000", kOwn}), 1u);
  const auto own = t.Probe().BoardOfChair(0);
  ASSERT_TRUE(own.has_value());
  EXPECT_TRUE(own->effectShown);
  EXPECT_TRUE(t.Probe().IsImage(own->effect, "文字_不出"));
  EXPECT_FALSE(OwnTurn(t));
}

// The player wins by leading; the result box's OK hides it and brings the start
// button back, and a click on it starts the next hand.
TEST(LocalClicks, AfterTheResultTheStartButtonBeginsTheNextHand) {
  e2etest::LocalTableOptions o;
  o.decks = {PlayerWinsDeck(), PlayerWinsDeck()};
  LocalTable t(o);
  BidThree(t);
  if (HasFatalFailure()) return;
  std::vector<int32_t> straight;
  for (int v = 2; v <= 13; ++v) straight.push_back(Card(v, 0));
  const std::vector<std::vector<int32_t>> leads = {
      straight,
      {Card(1, 0), Card(1, 1), Card(1, 2), Card(1, 3)},
      {e2etest::kBigJoker},
  };
  for (const auto& lead : leads) {
    SCOPED_TRACE(lead.size());
    LeadByClicks(t, lead);
    if (HasFatalFailure()) return;
    AwaitOwnLead(t);
    if (HasFatalFailure()) return;
  }
  // The last three go with a right click on one of them.
  LeadByClicks(t, {Card(2, 1), Card(2, 2), Card(2, 3)}, /*rightClick=*/true);
  if (HasFatalFailure()) return;
  auto& chat = t.Client().Chat();
  ASSERT_TRUE(t.AdvanceUntil([&] { return chat.Contains("===本局结束==="); }, 5000))
      << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return Shown(t.View()->GetResultBox()); }, 3000));
  EXPECT_FALSE(Shown(t.View()->GetStartButton()));

  const auto ok = t.Probe().ButtonWithCommand(kCmdViewResultConfirm);
  ASSERT_TRUE(ok.has_value());
  // Clicked at once, while the client is still busy with the hand's end: the box goes, and the
  // start button follows as soon as the busy flag clears.
  t.Client().Click(ok->button);
  t.Advance(100);
  EXPECT_FALSE(Shown(t.View()->GetResultBox()));
  ASSERT_NE(t.App().GetBusyFlag(), 0);
  t.Advance(400);
  EXPECT_EQ(t.App().GetBusyFlag(), 0);
  ASSERT_TRUE(Shown(t.View()->GetStartButton()));

  t.Client().Click(t.View()->GetStartButton());
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"req\"", "\"id\":201160", kOwn}, 2)) << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return chat.Contains("【第2局】基础分："); }, 20000))
      << t.JournalText();
  EXPECT_FALSE(Shown(t.View()->GetStartButton()));
  ASSERT_TRUE(t.AdvanceUntil([&] { return OwnHand(t).size() == 17; }, 5000));
}

}  // namespace
