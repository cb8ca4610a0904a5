// The card counter on the headless root frame with a skin of one-colour pictures: each frame of
// the rank glyphs and of the card faces has its own colour, so the pixels of the body and of an
// opponent panel say which glyph or card corner was drawn where.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/list_box.h"
#include "engine/objects/text_entity.h"
#include "game/landlord/card_master_feed.h"
#include "game/landlord/card_master_panel.h"
#include "tests/panels/frame_fixture.h"

namespace {

using engine::EngineEvent;
using engine::Rect;
using frametest::SkinPicture;

constexpr uint32_t kBody = 0xFF102030;
constexpr uint32_t kPlayerBack = 0xFF203040;
constexpr uint32_t kRank = 0xFF300000;   // + glyph frame
constexpr uint32_t kFace = 0xFF400000;   // + card
constexpr uint32_t kBack = 0xFF500000;
constexpr int kUnseen = CCardMasterPanel::UnseenCard;

constexpr uint32_t Colorref(uint32_t argb) {
  return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}
// Which frame of a picture whose frame f is base + f a canvas pixel (0x00BBGGRR) shows; -1 for
// a pixel of anything else.
int FrameOf(uint32_t px, uint32_t base, int frames) {
  const uint32_t argb = 0xFF000000u | Colorref(px);
  if (argb < base || argb - base >= static_cast<uint32_t>(frames)) return -1;
  return static_cast<int>(argb - base);
}

// Cards are suit * 13 + face, face 0 the 2 up to face 12 the ace; 52 and 53 the jokers.
constexpr int Card(int suit, int face) { return suit * 13 + face; }
constexpr int kSmallJoker = 52;
constexpr int kBigJoker = 53;
// Glyph frames are the card value less one: the 2 is frame 0, a 3 frame 1, ... the ace 12.
constexpr int NineGlyph = 7;
constexpr int EightGlyph = 6;
constexpr int SevenGlyph = 5;

std::vector<SkinPicture> CounterSkin() {
  return {
      {"bit_cardmaster", 300, 230, kBody},
      {"btn_cardmaster_close", 20, 20, 0xFF601000, 4},
      {"btn_cardmaster_player", 124, 24, 0xFF602000, 4},
      {"btn_cardmaster_lookall", 80, 24, 0xFF603000, 4},
      {"btn_cardmaster_cancel", 80, 24, 0xFF604000, 4},
      {"bit_cardmaster_player", 150, 100, kPlayerBack},
      {"bit_cardrank", 19, 16, kRank, 15},
      {"牌正面50x68", 50, 68, kFace, 54},
      {"牌背面50x68", 50, 68, kBack},
      {"bit_cardmaster_small", 24, 32, 0xFF700000, 54},
  };
}

class CounterScene : public frametest::FrameScene<> {
 public:
  CounterScene() {
    Start(1024, 700, CounterSkin());
    AddChildren();
    const Rect r{40, 30, 900, 650};
    view->SetLayoutRect(&r);
    app.Seat(100, 0, "south");
    app.Seat(101, 1, "east");
    app.Seat(102, 2, "west");
    panel = static_cast<CCardMasterPanel*>(view->Register(std::make_unique<CCardMasterPanel>()));
  }

  // The deal as the landlord view reports it: every card out, then the own hand taken away and
  // 17 backs for each of the others.
  void Deal(const std::vector<int>& own) {
    for (int c = 0; c < 54; ++c) panel->AddOutCard(c);
    for (int c : own) panel->RemoveOutCard(c);
    for (int chair = 0; chair < 3; ++chair) {
      if (chair == app.GetChairNo()) continue;
      for (int i = 0; i < 17; ++i) panel->AddPlayerCard(chair, kUnseen);
    }
  }

  // A name board of a seat, as the view's player boards are named.
  engine::Entity* Board(int viewPos, double x, double y) {
    engine::TextEntity* b = view->CreateText(120, 60, 0);
    b->SetName(("玩家姓名板" + std::to_string(viewPos)).c_str());
    b->MoveTo(x, y);
    return b;
  }

  // The glyph frames of a rank column, top to bottom.
  std::vector<int> Column(int c) {
    std::vector<int> frames;
    for (int n = 0; n < 5; ++n) {
      const uint32_t px = panel->GetCanvas()->GetPixelColor(15 + 19 * c + 9, 70 + 20 * n + 8);
      const int f = FrameOf(px, kRank, 15);
      if (f < 0) break;
      frames.push_back(f);
    }
    return frames;
  }
  // The first frame of every column, left to right, up to the first empty one.
  std::vector<int> ColumnHeads() {
    std::vector<int> heads;
    for (int c = 0; c < 15; ++c) {
      const std::vector<int> col = Column(c);
      if (col.empty()) break;
      heads.push_back(col[0]);
    }
    return heads;
  }

  // What an opponent panel shows at slot i: a card, kUnseen for a back, -1 for neither.
  int Slot(int offset, int i) {
    engine::TextEntity* p = panel->GetPlayerPanel(offset);
    const uint32_t px = p->GetPixelColor(15 + 12 * (i % 10) + 5, 35 + 28 * (i / 10) + 10);
    if (px == Colorref(kBack)) return kUnseen;
    return FrameOf(px, kFace, 54);
  }
  int Backs(int offset) {
    int n = 0;
    for (int i = 0; i < 20; ++i) n += Slot(offset, i) == kUnseen ? 1 : 0;
    return n;
  }

  CCardMasterPanel* panel = nullptr;
};

// The own hand of most cases: all the 3s, 4s, 5s and 6s and one 7.
std::vector<int> LowHand() {
  std::vector<int> hand;
  for (int face = 1; face <= 4; ++face)
    for (int suit = 0; suit < 4; ++suit) hand.push_back(Card(suit, face));
  hand.push_back(Card(0, 5));
  return hand;
}

TEST(CardMaster, SeatOffsetsCountFromTheOwnChair) {
  CounterScene s;
  struct Case {
    int own;
    int chair;
    int offset;
  };
  const Case toOffset[] = {{1, 1, 0}, {1, 2, 1}, {1, 0, 2}, {1, 3, -1},
                           {1, -1, -1}, {-1, 0, -1}, {0, 2, 2}};
  for (const Case& c : toOffset) {
    s.app.SetChairNo(c.own);
    EXPECT_EQ(s.panel->ChairToOffset(c.chair), c.offset) << c.own << "/" << c.chair;
    if (c.offset >= 0) {
      EXPECT_EQ(s.panel->OffsetToChair(c.offset), c.chair);
    }
  }
  s.app.SetChairNo(1);
  EXPECT_EQ(s.panel->OffsetToChair(3), -1);
  EXPECT_EQ(s.panel->OffsetToChair(-1), -1);
}

TEST(CardMaster, TheDealLeavesThirtySevenOutAndSeventeenBacksEach) {
  CounterScene s;
  s.app.SetChairNo(0);
  s.Deal(LowHand());
  EXPECT_EQ(s.panel->GetOutCount(), 37);
  s.panel->DrawCounts();
  // Jokers, then 2, A, K, Q, J, 10, 9, 8, 7: one column per face still out, highest first.
  EXPECT_EQ(s.ColumnHeads(), (std::vector<int>{14, 0, 12, 11, 10, 9, 8, NineGlyph, EightGlyph,
                                               SevenGlyph}));
  EXPECT_EQ(s.Column(0), (std::vector<int>{14, 13}));  // the big joker above the small one
  EXPECT_EQ(s.Column(9).size(), 3u);                   // the own hand holds one 7
  for (int offset : {1, 2}) {
    s.panel->OpenPlayerPanel(s.panel->OffsetToChair(offset));
    ASSERT_NE(s.panel->GetPlayerPanel(offset), nullptr);
    EXPECT_EQ(s.Backs(offset), 17);
    EXPECT_EQ(s.Slot(offset, 9), kUnseen);    // a full first row of ten
    EXPECT_EQ(s.Slot(offset, 16), kUnseen);   // seven in the second
    EXPECT_EQ(s.Slot(offset, 17), -1);
  }
}

TEST(CardMaster, TheBottomCardsGoToTheLandlord) {
  const int bottom[] = {Card(1, 5), Card(2, 5), Card(3, 5)};
  {
    SCOPED_TRACE("own landlord");
    CounterScene s;
    s.app.SetChairNo(0);
    s.Deal(LowHand());
    for (int c : bottom) s.panel->RemoveOutCard(c);
    EXPECT_EQ(s.panel->GetOutCount(), 34);
  }
  {
    SCOPED_TRACE("another landlord");
    CounterScene s;
    s.app.SetChairNo(0);
    s.Deal(LowHand());
    for (int i = 0; i < 3; ++i) s.panel->AddPlayerCard(2, kUnseen);
    EXPECT_EQ(s.panel->GetOutCount(), 37);
    s.panel->OpenPlayerPanel(2);
    EXPECT_EQ(s.Backs(2), 20);
    s.panel->OpenPlayerPanel(1);
    EXPECT_EQ(s.Backs(1), 17);
  }
}

TEST(CardMaster, AnOpponentsPlaysLeaveTheColumnsAndShowInHisPanel) {
  CounterScene s;
  s.app.SetChairNo(0);
  s.Deal(LowHand());
  s.panel->OpenPlayerPanel(1);
  // A pair of 9s by chair 1, as the view reports a play of another chair.
  for (int c : {Card(0, 7), Card(1, 7)}) s.panel->RemoveOutCard(c);
  for (int c : {Card(0, 7), Card(1, 7)}) s.panel->AddPlayerCard(1, c);
  s.panel->DrawCounts();
  s.panel->DrawPlayerPanel(1);
  EXPECT_EQ(s.panel->GetOutCount(), 35);
  EXPECT_EQ(s.Column(7), (std::vector<int>{NineGlyph, NineGlyph}));
  EXPECT_EQ(s.Slot(1, 0), Card(0, 7));
  EXPECT_EQ(s.Slot(1, 1), Card(1, 7));
  EXPECT_EQ(s.Backs(1), 15);
  EXPECT_EQ(s.Slot(1, 17), -1);  // the played cards took the place of backs

  // The last two 9s: their column goes and the 8s and 7s move one column left.
  for (int c : {Card(2, 7), Card(3, 7)}) s.panel->RemoveOutCard(c);
  s.panel->DrawCounts();
  EXPECT_EQ(s.ColumnHeads(), (std::vector<int>{14, 0, 12, 11, 10, 9, 8, EightGlyph, SevenGlyph}));
  EXPECT_EQ(s.Column(8).size(), 3u);
}

TEST(CardMaster, CardsOutsideThePackAndUnknownChairsChangeNothing) {
  CounterScene s;
  s.app.SetChairNo(0);
  s.Deal(LowHand());
  const auto before = s.panel->GetOutCards();
  const auto hand1 = *s.panel->GetPlayerCards(1);
  for (int bad : {-1, 54, 99, kUnseen}) {
    s.panel->RemoveOutCard(bad);
    s.panel->AddOutCard(bad);
    EXPECT_EQ(s.panel->GetOutCount(), 37) << bad;
  }
  EXPECT_EQ(s.panel->GetOutCards(), before);
  for (int bad : {-1, 54}) s.panel->AddPlayerCard(1, bad);
  EXPECT_EQ(*s.panel->GetPlayerCards(1), hand1);
  for (int chair : {-1, 3, 7}) s.panel->AddPlayerCard(chair, Card(0, 9));
  for (int k = 0; k < 3; ++k) {
    for (int e : *s.panel->GetPlayerCards(k)) EXPECT_NE(e, Card(0, 9));
  }
  s.panel->OpenPlayerPanel(5);
  EXPECT_EQ(s.panel->GetPlayerPanel(0), nullptr);

  // Full lists keep what they hold.
  for (int i = 0; i < 10; ++i) s.panel->AddPlayerCard(1, kUnseen);
  EXPECT_EQ(s.panel->GetPlayerCards(1)->back(), kUnseen);
  for (int c = 0; c < 54; ++c) s.panel->AddOutCard(c);
  EXPECT_EQ(s.panel->GetOutCount(), 54);
  s.panel->AddOutCard(3);
  EXPECT_EQ(s.panel->GetOutCount(), 54);
}

TEST(CardMaster, PlayerButtonsFollowTheOwnChairAndOpenOnlyTheirPanel) {
  CounterScene s;
  s.Board(1, 200, 300);
  s.Board(2, 700, 300);
  // The panel was made before the own chair was known; the first drawing names the buttons.
  s.app.SetChairNo(0);
  s.Deal(LowHand());
  s.panel->DrawCounts();
  s.panel->GetPlayerButton(2)->FireClick();
  EXPECT_EQ(s.panel->GetMenu(), nullptr);
  ASSERT_NE(s.panel->GetPlayerPanel(2), nullptr);
  EXPECT_TRUE(s.panel->GetPlayerPanel(2)->IsVisible());
  EXPECT_EQ(s.panel->GetPlayerPanel(1), nullptr);
  EXPECT_EQ(s.panel->GetPlayerPanel(0), nullptr);

  s.panel->GetLookAllButton()->FireClick();
  EXPECT_TRUE(s.panel->GetPlayerPanel(1)->IsVisible());
  EXPECT_EQ(s.panel->GetPlayerPanel(0), nullptr);
  s.panel->GetCancelButton()->FireClick();
  EXPECT_FALSE(s.panel->GetPlayerPanel(1)->IsVisible());
  EXPECT_FALSE(s.panel->GetPlayerPanel(2)->IsVisible());
}

TEST(CardMaster, TheMenuStaysOnScreenAndHidesWithTheFocus) {
  CounterScene s;
  s.app.SetChairNo(1);
  const int width = s.panel->GetScreenWidth();
  s.panel->ShowMenu(width - 10, 300);
  engine::ListBox* menu = s.panel->GetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_LE(menu->GetRight(), width);
  EXPECT_DOUBLE_EQ(menu->GetBottom(), 300);
  ASSERT_EQ(menu->GetItemCount(), 5u);
  EXPECT_EQ(menu->GetItem(0)->GetCaption(), "south");  // chairs 0 and 2, in chair order
  EXPECT_EQ(menu->GetItem(1)->GetCaption(), "west");
  EXPECT_EQ(menu->GetItem(4)->GetCaption(), "取消");

  s.panel->ShowMenu(20, 10);
  EXPECT_GE(menu->GetTop(), 0);
  EXPECT_DOUBLE_EQ(menu->GetLeft(), 20);

  s.panel->SetFocusObject(s.view->GetId());
  s.Pump(20);
  EXPECT_FALSE(menu->IsVisible());

  // A rearranged table renames the rows.
  s.app.Seat(103, 2, "north");
  s.panel->RefreshMenuNames();
  EXPECT_EQ(menu->GetItem(1)->GetCaption(), "north");
}

TEST(CardMaster, ARightClickOnTheBodyOpensTheMenuThere) {
  CounterScene s;
  s.app.SetChairNo(0);
  s.panel->DrawCounts();
  s.panel->MoveTo(400, 300);
  s.panel->Show();
  s.panel->Refresh();
  s.Pump(20);
  frametest::headless::InjectMouseMove(s.Win(), 420, 310);
  frametest::headless::InjectButton(s.Win(), frametest::headless::Button::Right, true, 420, 310);
  s.Pump(20);
  frametest::headless::InjectButton(s.Win(), frametest::headless::Button::Right, false, 420, 310);
  s.Pump(20);
  ASSERT_NE(s.panel->GetMenu(), nullptr);
  EXPECT_TRUE(s.panel->GetMenu()->IsVisible());
  EXPECT_DOUBLE_EQ(s.panel->GetMenu()->GetLeft(), 420);
  EXPECT_DOUBLE_EQ(s.panel->GetMenu()->GetBottom(), 310);
}

TEST(CardMaster, OpponentPanelsStayInsideTheRootRectangle) {
  struct Case {
    double x, y;
  };
  const Case cases[] = {{890, 640}, {45, 35}, {400, 300}};
  for (const Case& c : cases) {
    CounterScene s;
    s.app.SetChairNo(0);
    s.Board(1, c.x, c.y);
    s.panel->OpenPlayerPanel(1);
    engine::TextEntity* p = s.panel->GetPlayerPanel(1);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsVisible());
    const Rect root = GetRootRect();
    EXPECT_GE(p->GetLeft(), root.left) << c.x;
    EXPECT_LE(p->GetRight(), root.right) << c.x;
    EXPECT_GE(p->GetTop(), root.top) << c.y;
    EXPECT_LE(p->GetBottom(), root.bottom) << c.y;
  }
  CounterScene s;
  s.app.SetChairNo(0);
  s.Board(1, 400, 300);
  s.panel->OpenPlayerPanel(1);
  EXPECT_DOUBLE_EQ(s.panel->GetPlayerPanel(1)->GetX(), 400);
  EXPECT_DOUBLE_EQ(s.panel->GetPlayerPanel(1)->GetY(), 300);
  // Without a board the panel is made but not shown.
  s.panel->OpenPlayerPanel(2);
  ASSERT_NE(s.panel->GetPlayerPanel(2), nullptr);
  EXPECT_FALSE(s.panel->GetPlayerPanel(2)->IsVisible());
}

TEST(CardMaster, RelayoutPutsThePanelInTheBottomRightCorner) {
  CounterScene s;
  s.app.SetChairNo(0);
  s.panel->Relayout();
  EXPECT_DOUBLE_EQ(s.panel->GetRight(), s.panel->GetScreenWidth());
  EXPECT_DOUBLE_EQ(s.panel->GetBottom(), s.panel->GetScreenHeight() - 30);
  // Its buttons came along.
  EXPECT_DOUBLE_EQ(s.panel->GetCloseButton()->GetRight(), s.panel->GetRight() - 6);
  EXPECT_DOUBLE_EQ(s.panel->GetCloseButton()->GetTop(), s.panel->GetTop() + 6);
  EXPECT_DOUBLE_EQ(s.panel->GetCancelButton()->GetBottom(), s.panel->GetBottom() - 11);
}

TEST(CardMaster, ResetEmptiesTheListsAndHidesThePanels) {
  CounterScene s;
  s.app.SetChairNo(0);
  s.Board(1, 200, 300);
  s.Deal(LowHand());
  s.panel->OpenPlayerPanel(1);
  ASSERT_TRUE(s.panel->GetPlayerPanel(1)->IsVisible());
  s.panel->Reset();
  EXPECT_EQ(s.panel->GetOutCount(), 0);
  for (int e : s.panel->GetOutCards()) EXPECT_EQ(e, -1);
  for (int k = 0; k < 3; ++k) {
    for (int e : *s.panel->GetPlayerCards(k)) EXPECT_EQ(e, -1);
  }
  EXPECT_FALSE(s.panel->GetPlayerPanel(1)->IsVisible());
  s.panel->DrawCounts();
  EXPECT_TRUE(s.ColumnHeads().empty());
}

TEST(CardMaster, TheSmallCardImageWrapsThePack) {
  CounterScene s;
  for (int card : {0, 53, 54, 107}) {
    engine::ImageRef ref;
    s.panel->GetSmallCardImage(&ref, card);
    EXPECT_EQ(ref.frame, card % 54) << card;
    EXPECT_EQ(ref.width, 24);
  }
}

TEST(CardMasterFeed, TheCounterNeedsItsRoomFlagAndASeatedPlayer) {
  CounterScene s;
  EXPECT_FALSE(CardMasterAllowed(s.app, false));
  s.app.Room().SetExtFlags(kRoomExtFlag40000);
  EXPECT_TRUE(CardMasterAllowed(s.app, false));
  EXPECT_FALSE(CardMasterAllowed(s.app, true));
}

TEST(CardMasterFeed, AHandReachesTheCounterStepByStep) {
  CounterScene s;
  s.app.SetChairNo(1);
  std::vector<DealtCard> hands;
  const std::vector<int> own = LowHand();
  for (int c : own) hands.push_back({1, c, true});
  // Chair 2 shows its first card; chair 0 shows nothing.
  int next = 5 + 1;
  for (int chair : {2, 0}) {
    for (int i = 0; i < 17; ++i) hands.push_back({chair, next++ % 54, chair == 2 && i == 0});
  }
  FeedDeal(*s.panel, 1, hands);
  EXPECT_EQ(s.panel->GetOutCount(), 37);
  const auto& right = *s.panel->GetPlayerCards(s.panel->ChairToOffset(2));
  EXPECT_EQ(right[0], 6);
  EXPECT_EQ(right[1], kUnseen);
  EXPECT_EQ(right[17], -1);

  FeedBottomCards(*s.panel, 1, 0, {50, 51, 52});
  EXPECT_EQ((*s.panel->GetPlayerCards(s.panel->ChairToOffset(0)))[19], kUnseen);
  EXPECT_EQ(s.panel->GetOutCount(), 37);

  FeedPlay(*s.panel, 1, 1, {Card(1, 5)});  // the own play
  EXPECT_EQ(s.panel->GetOutCount(), 37);
  FeedPlay(*s.panel, 1, 0, {kBigJoker});
  EXPECT_EQ(s.panel->GetOutCount(), 36);
  EXPECT_EQ((*s.panel->GetPlayerCards(s.panel->ChairToOffset(0)))[0], kBigJoker);

  const Rect view{0, 0, 1000, 700};
  ToggleCardMaster(*s.panel, view, 24);
  EXPECT_TRUE(s.panel->IsVisible());
  EXPECT_DOUBLE_EQ(s.panel->GetRight(), 1000);
  EXPECT_DOUBLE_EQ(s.panel->GetBottom(), 700 - 24);
  EXPECT_EQ(s.Column(0), (std::vector<int>{13}));  // the small joker alone
  ToggleCardMaster(*s.panel, view, 24);
  EXPECT_FALSE(s.panel->IsVisible());

  ToggleCardMaster(*s.panel, view, 24);
  FeedHandEnd(*s.panel);
  EXPECT_FALSE(s.panel->IsVisible());
  EXPECT_EQ(s.panel->GetOutCount(), 0);
}

}  // namespace
