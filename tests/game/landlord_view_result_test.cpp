// The landlord view's end of a hand in the whole client: the result's chat lines, open hands and
// faces, the names revealed in random-table rooms, the result box after it, the standoff, the
// score panel and the bomb count.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "game/family/card_sprite.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_player_board.h"
#include "game/landlord/landlord_view.h"
#include "net/game_ids.h"
#include "table/card_types.h"
#include "table/hand_records.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/pixel_probe.h"
#include "tests/game/support/view_probe.h"

namespace {

// A card by face (3..13 for 3..K, 14 the ace, 15 the 2) and suit 0..3.
int32_t C(int face, int suit = 0) { return 13 * suit + (face == 15 ? 0 : face - 2); }

// A hand result in the local server's layout: 205 words, every hand place empty.
struct Result {
  // Words a test doesn't set stay zero: no points, no silver, no spring, no bombs and no standoff.
  // Each test then fills in just the words it is about.
  std::array<int32_t, hr::kWords> w{};
  Result() {
    // Three chairs of 20 places each. Empty has to be -1, because 0 is a real card here: C(15, 0)
    // gives 0, the 2 of the first suit.
    for (int i = 0; i < 60; ++i) w[static_cast<size_t>(hr::kHands + i)] = -1;
  }
  // The setters return the object itself, so a result can be built in one expression and passed
  // straight to Inject; the temporary lives until that call has finished.
  Result& Points(int32_t a, int32_t b, int32_t c) {
    w[hr::kScoreChanges] = a;
    w[hr::kScoreChanges + 1] = b;
    w[hr::kScoreChanges + 2] = c;
    return *this;
  }
  Result& Silver(int32_t a, int32_t b, int32_t c) {
    w[hr::kDepositChanges] = a;
    w[hr::kDepositChanges + 1] = b;
    w[hr::kDepositChanges + 2] = c;
    return *this;
  }
  // Places after the last given card keep their -1. Give at most 20 cards, as the places of the
  // next chair follow directly.
  Result& Hand(int chair, const std::vector<int32_t>& cards) {
    for (size_t k = 0; k < cards.size(); ++k) w[static_cast<size_t>(hr::kHands + 20 * chair) + k] = cards[k];
    return *this;
  }
  // A name field of 32 bytes; the text is not NUL-terminated when it fills the field.
  Result& Name(int chair, const std::string& name) {
    // The words are viewed as bytes so that the step per chair is 32 bytes: chair 2's name starts
    // 64 bytes into the copied area.
    auto* bytes = reinterpret_cast<uint8_t*>(w.data() + hr::kCopiedArea) + 32 * chair;
    std::memset(bytes, 0, 32);
    // The copy stops at 32 bytes, so a longer name can't spill into the next chair's field. A name
    // of exactly 32 leaves no zero byte, which the random-table test relies on.
    std::memcpy(bytes, name.data(), std::min<size_t>(name.size(), 32));
    return *this;
  }
  // Copies the words as they lie in memory, four bytes each, so 205 words make a body of 820
  // bytes.
  std::vector<uint8_t> Body() const {
    std::vector<uint8_t> out(4 * w.size());
    std::memcpy(out.data(), w.data(), out.size());
    return out;
  }
};

// A looker-on of chair 0 at a full table.
gametest::HarnessOptions LookerOptions() {
  gametest::HarnessOptions o = gametest::LandlordOptions();
  o.lookOn = 1;
  // The looker-on holds no chair of its own, so all three chairs, chair 0 included, have to be
  // filled from this list.
  o.others = {{2001, 0, "Owner"}, {2002, 1, "Lefty"}, {2003, 2, "Righty"}};
  return o;
}

// A landlord table put by hand into the state of a played hand, so that a result can be injected
// without dealing, bidding or playing first. It adds shortcuts to the chat lines and the result
// box.
class Table : public gametest::LandlordTable {
 public:
  using LandlordTable::LandlordTable;

  // Must succeed before anything else is used: it starts the base table, lays out the view and
  // only then fetches the game data. Tests therefore assert it first.
  bool Start() {
    if (!LandlordTable::Start() || !LayOut()) return false;
    info = view->GetAppGameInfo();
    LandlordGameData* d = info->GetGameData();
    d->header.status = 0x101;
    // Chair 0 becomes the landlord, which is why the tests expect landlord faces there and farmer
    // faces at chairs 1 and 2.
    d->header.banker = 0;
    d->header.bid = 3;
    d->header.baseScore = 2;
    return true;
  }
  // Gives a chair `n` sprites in hand, face down, from sprite `first` on.
  void SeatHand(int chair, int first, int n) {
    // Callers must keep the ranges of different chairs apart; the tests use sprites from 0 for
    // chair 0, from 20 for chair 1 and from 30 for chair 2.
    for (int i = 0; i < n; ++i) {
      CCardSprite* s = view->GetSprite(first + i);
      s->chair = chair;
      s->viewPos = view->SeatToView(chair);
      s->handState = kSpriteInHand;
      // The hand starts unknown and closed, so a card value or an open face found later can only
      // have come from the result.
      s->card = -1;
      s->faceShown = 0;
      s->order = i;
      s->groupCount = n;
      // Comes last, after the fields describing the sprite have been set.
      s->UpdateImage();
    }
  }
  void Inject(const Result& r) { h.Inject(nbx::ids::kPushResult, r.Body()); }
  const std::vector<std::string>& Lines() { return h.Chat().Lines(); }
  // Finds the first chat line containing the text. When there is none it returns the number of
  // lines, so "found" is written as an index less than Lines().size().
  size_t LineIndex(const std::string& part) {
    const auto& lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return i;
    return lines.size();
  }
  // Null both before the box has been made and if the entity is not a text entity; BoxShown turns
  // either into a plain false.
  engine::TextEntity* Box() { return dynamic_cast<engine::TextEntity*>(view->GetResultBox()); }
  bool BoxShown() { return Box() != nullptr && Box()->IsVisible(); }

  // Null until Start has succeeded. Table only borrows it and never deletes it.
  CLandlordGameInfo* info = nullptr;
};

// A missing face counts as a mismatch, so an expectation fails instead of the test crashing.
bool FaceIs(const gametest::ViewProbe& probe, const engine::PictureEntity* face, const char* name) {
  if (face == nullptr) return false;
  engine::ImageRef shown;
  face->GetImageRef(&shown);
  return probe.IsImage(shown, name);
}

using gametest::CanvasInked;

// Whether the result box shows more than its background picture inside the rectangle.
bool DrawnOverBackground(Table& t, const char* background, int x0, int y0, int x1, int y1) {
  // The box is used without a null check, so callers first assert that it is shown.
  engine::TextEntity* box = t.Box();
  // A scratch canvas of the box's size gets nothing but the background picture. Any pixel that
  // differs between the two was drawn on top, or the box uses another background.
  engine::TextEntity* plain = t.view->CreateText(box->GetCanvasWidth(), box->GetCanvasHeight(), 0xFF00FF);
  engine::ImageRef ref;
  t.view->GetImageRef(&ref, background, 0);
  plain->Clear();
  plain->DrawImage(&ref, 0, 0, 0, 0, 0, 1.0);
  bool drawn = false;
  // The rectangle excludes x1 and y1. Both loops stop at the first difference; without the check
  // on drawn, a later equal pixel would overwrite the answer.
  for (int y = y0; y < y1 && !drawn; ++y)
    for (int x = x0; x < x1 && !drawn; ++x) drawn = box->GetPixelColor(x, y) != plain->GetPixelColor(x, y);
  // The scratch canvas belongs to the view, so it is removed again before the next comparison
  // makes its own.
  t.view->DestroyObject(plain, false);
  return drawn;
}

// ---- The result ----

TEST(HandResult, ChatLinesOpenHandsAndFacesOfAScoreRoom) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.SeatHand(1, 20, 2);
  t.SeatHand(2, 30, 1);
  t.Inject(Result().Points(6, -3, -3).Hand(1, {C(5), C(14, 2)}).Hand(2, {C(9, 1)}));

  // The heading anchors the rest: the blank line before it and the three chair lines and closing
  // blank after it are checked by their distance from this index.
  const size_t end = t.LineIndex("===本局结束===");
  ASSERT_LT(end, t.Lines().size());
  EXPECT_EQ(t.Lines()[end], " <c=0><size=14>===本局结束===\r\n");
  // The index is unsigned, so end - 1 would wrap to a huge number if the heading were the first
  // line.
  ASSERT_GE(end, 1u);
  EXPECT_EQ(t.Lines()[end - 1], "\r\n");
  ASSERT_LT(end + 4, t.Lines().size());
  // "[Tester]" is 8 of the column's 21 characters.
  EXPECT_EQ(t.Lines()[end + 1], " <c=255>[Tester]" + std::string(13, ' ') + "<c=255>+6 分\r\n");
  // "[Lefty]" takes 7 of the 21 characters and leaves 14 blanks; "[Righty]" takes 8 and leaves 13,
  // so the scores line up.
  EXPECT_EQ(t.Lines()[end + 2], " <c=2302755>[Lefty]" + std::string(14, ' ') + "<c=2302755>-3 分\r\n");
  EXPECT_EQ(t.Lines()[end + 3], " <c=2302755>[Righty]" + std::string(13, ' ') + "<c=2302755>-3 分\r\n");
  EXPECT_EQ(t.Lines()[end + 4], "\r\n");

  // The other hands are laid open with the result's cards.
  for (int i = 20; i < 22; ++i) EXPECT_EQ(t.view->GetSprite(i)->faceShown, 1) << i;
  // Which sprite receives which card is left open. Sorting gives C(5) = 3 before C(14, 2) = 38,
  // the order of the expected list.
  std::vector<int> left = {t.view->GetSprite(20)->card, t.view->GetSprite(21)->card};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<int>{C(5), C(14, 2)}));
  EXPECT_EQ(t.view->GetSprite(30)->card, C(9, 1));
  EXPECT_EQ(t.view->GetSprite(30)->faceShown, 1);

  // Faces: the landlord (chair 0) laughs, the farmers cry.
  gametest::ViewProbe probe(t.h);
  auto* own = dynamic_cast<CLandlordPlayerBoard*>(t.view->GetBoard(0));
  // Boards are indexed by view position, not by chair, so other chairs go through SeatToView.
  auto* lefty = dynamic_cast<CLandlordPlayerBoard*>(t.view->GetBoard(t.view->SeatToView(1)));
  ASSERT_NE(own, nullptr);
  ASSERT_NE(lefty, nullptr);
  EXPECT_TRUE(FaceIs(probe, own->GetRoleFacePicture(), "地主笑"));
  EXPECT_TRUE(own->GetRoleFacePicture()->IsVisible());
  EXPECT_TRUE(FaceIs(probe, lefty->GetRoleFacePicture(), "农民哭"));
  // The clock is stopped and the play buttons are gone.
  EXPECT_EQ(t.view->GetClockAction(), 0u);
  EXPECT_FALSE(t.view->GetPlayButton()->IsVisible());
}

TEST(HandResult, NameColumnCountsTheNamesOwnBytesAndEscapesTheMarkup) {
  struct Case {
    std::string name;
    int32_t value;
    std::string expected;
  };
  // With the brackets these names take 20 and 21 characters, one short of the column and exactly
  // filling it, so the padding is checked at the point where it runs out.
  const std::string n18(18, 'a');
  const std::string n19(19, 'b');
  const std::vector<Case> cases = {
      // [name] of 20 characters gets one blank; of 21 none.
      {n18, 0, " <c=2302755>[" + n18 + "] <c=2302755>+0 分\r\n"},
      {n19, -4, " <c=2302755>[" + n19 + "]<c=2302755>-4 分\r\n"},
      // The markup's own characters are escaped, the column counts "a<b>" as four.
      {"a<b>", 0, " <c=2302755>[a#<b#>]" + std::string(15, ' ') + "<c=2302755>+0 分\r\n"},
  };
  // The names are part of the start options, so each case needs a fresh table.
  for (const Case& c : cases) {
    gametest::HarnessOptions o = gametest::LandlordOptions();
    o.others = {{2002, 1, c.name}, {2003, 2, "Righty"}};
    Table t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // Chair 2 takes whatever makes the three changes add up to zero: -4 when the value is 0, and 0
    // when it is -4.
    t.Inject(Result().Points(4, c.value, -4 - c.value));
    // The expected text is the whole line, so a wrong blank count or a missing escape makes the
    // search fail.
    EXPECT_LT(t.LineIndex(c.expected), t.Lines().size()) << c.name;
    if (c.value == 0) {
      // Nothing won is a crying face.
      gametest::ViewProbe probe(t.h);
      auto* board = dynamic_cast<CLandlordPlayerBoard*>(t.view->GetBoard(t.view->SeatToView(1)));
      ASSERT_NE(board, nullptr);
      EXPECT_TRUE(FaceIs(probe, board->GetRoleFacePicture(), "农民哭")) << c.name;
    }
  }
}

TEST(HandResult, SilverRoomLinesShowBothSilverPartsInLiang) {
  gametest::HarnessOptions o = gametest::LandlordOptions();
  o.roomOptions = kRoomOptionSilver;
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  Result r;
  r.Points(2, -1, -1).Silver(300, -150, -150);
  // The own line must show the sum of both parts, 300 - 20 = 280. The points, 2 for this chair,
  // must not appear there in a silver room.
  r.w[hr::kFees] = -20;
  t.Inject(r);
  EXPECT_LT(t.LineIndex(" <c=255>[Tester]" + std::string(13, ' ') + "<c=255>+280 两\r\n"),
            t.Lines().size());
  // Chairs 1 and 2 lose the same amount and their lines end alike, so this search is satisfied by
  // either of them.
  EXPECT_LT(t.LineIndex("<c=2302755>-150 两\r\n"), t.Lines().size());
}

TEST(HandResult, RandomTableNamesAreRevealedToPlayersOnly) {
  const std::string full32(32, 'A');
  // The same result goes to a player and to a looker-on; only the player may see the names change.
  for (int look : {0, 1}) {
    gametest::HarnessOptions o = look ? LookerOptions() : gametest::LandlordOptions();
    o.roomConfigs = kRoomConfigRandomTable;
    Table t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // Chair 1's name fills its 32 bytes with no NUL: chair 2's must not run into it.
    t.Inject(Result().Points(2, -1, -1).Name(0, "Zed").Name(1, full32).Name(2, "Bravo"));
    GameApp& app = t.h.App();
    if (look == 0) {
      EXPECT_EQ(app.GetChairUserName(0), "Tester");  // the own name stays
      // The stored name is cut to 31 characters. Had the reading run past the field, chair 2's
      // text would show up here.
      EXPECT_EQ(app.GetChairUserName(1), std::string(31, 'A'));
      EXPECT_EQ(app.GetChairUserName(2), "Bravo");
      // The chat line already carries the new name, so the names must be replaced before the lines
      // are written.
      EXPECT_LT(t.LineIndex("[Bravo]"), t.Lines().size());
    } else {
      EXPECT_EQ(app.GetChairUserName(0), "Owner");
      EXPECT_EQ(app.GetChairUserName(1), "Lefty");
      EXPECT_EQ(app.GetChairUserName(2), "Righty");
      EXPECT_LT(t.LineIndex("[Righty]"), t.Lines().size());
    }
  }
}

TEST(HandResult, WildcardHandKeepsTheOwnCardsAsShown) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // A non-zero word here makes this a wildcard hand; it has to be set before the result arrives.
  t.info->GetGameData()->header.razzWord = 0x1A;
  t.SeatHand(0, 0, 2);
  t.view->GetSprite(0)->card = C(12, 1);
  t.view->GetSprite(0)->faceShown = 1;
  t.view->GetSprite(1)->card = C(4);
  t.view->GetSprite(1)->faceShown = 1;
  t.SeatHand(1, 20, 1);
  // The result's own cards, 1 and 3, differ from the shown ones, 23 and 2, so an overwrite would
  // be noticed. Chair 1's hand must still be opened.
  t.Inject(Result().Points(2, -1, -1).Hand(0, {C(3), C(5)}).Hand(1, {C(7)}));
  EXPECT_EQ(t.view->GetSprite(0)->card, C(12, 1));
  EXPECT_EQ(t.view->GetSprite(1)->card, C(4));
  EXPECT_EQ(t.view->GetSprite(20)->card, C(7));
}

// ---- The result box ----

TEST(ResultBoxInView, ShownAfterTheResultWithFacesButtonsAndTheSpringOnThePanel) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The score panel is drawn before the result, with no bombs counted yet, so the ink on its third
  // line at the end must come from the spring.
  t.view->ShowInfoBox();
  Result r;
  r.Points(6, -3, -3);
  r.w[hr::kSpring] = 1;
  r.w[hr::kNextBaseScore] = 4;
  t.Inject(r);
  // The box is delayed: still absent 1400 ms after the result, present at 1600 ms. Later tests
  // advance 1600 ms to be past that moment.
  t.h.Advance(1400);
  EXPECT_FALSE(t.BoxShown());
  t.h.Advance(200);
  ASSERT_TRUE(t.BoxShown());
  engine::TextEntity* box = t.Box();
  gametest::ViewProbe probe(t.h);
  const engine::ImageRef frame = probe.Image("游戏结果框");
  EXPECT_EQ(box->GetCanvasWidth(), frame.width);
  EXPECT_EQ(box->GetCanvasHeight(), frame.height);
  // At the view's centre.
  engine::Rect rect{};
  t.view->GetLayoutRect(&rect);
  // GetX and GetY give the box's centre, while GetLeft and GetTop give the corner from which faces
  // and buttons are measured.
  EXPECT_EQ(static_cast<int>(box->GetX()), rect.left + rect.Width() / 2);
  EXPECT_EQ(static_cast<int>(box->GetY()), rect.top + rect.Height() / 2);
  // One face per chair by chair number, beside its row.
  const char* faces[3] = {"地主笑", "农民哭", "农民哭"};
  for (int c = 0; c < 3; ++c) {
    engine::PictureEntity* face = t.view->GetResultFace(c);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(FaceIs(probe, face, faces[c])) << c;
    EXPECT_TRUE(face->IsVisible()) << c;
    EXPECT_EQ(face->GetX(), box->GetLeft() + 36) << c;
    // The rows are 52 pixels apart, so the faces stand at 96, 148 and 200 below the top of the
    // box.
    EXPECT_EQ(face->GetY(), box->GetTop() + 96 + 52 * c) << c;
  }
  // The two buttons: confirm under the rows, close in the top right corner; both confirm.
  int buttons = 0;
  // Both buttons send the same command, so they are told apart by picture, and anything that isn't
  // the confirm picture must be the close button.
  for (const gametest::ButtonInfo& b : probe.Buttons()) {
    if (b.command != kCmdViewResultConfirm) continue;
    ++buttons;
    EXPECT_TRUE(b.visible);
    if (probe.IsImage(b.image, "结果框确定")) {
      EXPECT_EQ(b.button->GetX(), box->GetX());
      EXPECT_EQ(b.button->GetY(), box->GetTop() + 268);
    } else {
      EXPECT_TRUE(probe.IsImage(b.image, "结算框关闭"));
      EXPECT_EQ(b.button->GetX(), box->GetLeft() + 448);
      EXPECT_EQ(b.button->GetY(), box->GetTop() + 18);
    }
  }
  EXPECT_EQ(buttons, 2);
  // The rows, the next base and the multiples are drawn into the box.
  EXPECT_TRUE(DrawnOverBackground(t, "结算框没银子", 62, 86, 200, 100));
  EXPECT_TRUE(DrawnOverBackground(t, "结算框没银子", 105, 230, 140, 245));
  // Nothing is written in this strip below the next base, so it must match the background exactly.
  // This also checks that the comparison uses the right picture.
  EXPECT_FALSE(DrawnOverBackground(t, "结算框没银子", 105, 250, 140, 260));
  // The spring doubles the hand once more on the score panel.
  EXPECT_EQ(t.info->GetGameData()->table.bombs, 1);
  EXPECT_TRUE(CanvasInked(t.view->GetInfoBox(), 10, 50, 60, 62));
  EXPECT_EQ(t.h.Music()->CountPlayed("Snd_win"), 1u);
  EXPECT_EQ(t.h.Music()->CountPlayed("Snd_lose"), 0u);
}

TEST(ResultBoxInView, MultipleLinesFollowTheSpringAndBombCounts) {
  // The multiples are 14-pixel lines at x 360: three at 110, 140, 170; two at 121 and 151; the
  // bid alone at 140.
  struct Case {
    int32_t springs;
    int32_t bombs;
    std::vector<int> drawn;
    std::vector<int> blank;
  };
  // The bid always has a line; a spring adds one and bombs add one, however many there are. The
  // blank strips lie between or outside the lines: a line at 110 ends at 124, so 126 must be
  // empty.
  const std::vector<Case> cases = {
      {1, 2, {110, 140, 170}, {126, 156}},
      {1, 0, {121, 151}, {110, 138, 170}},
      {0, 1, {121, 151}, {110, 138, 170}},
      {0, 0, {140}, {110, 121, 170}},
  };
  for (const Case& c : cases) {
    // The number names the failing case: 12 means one spring and two bombs.
    SCOPED_TRACE(c.springs * 10 + c.bombs);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    Result r;
    r.Points(6, -3, -3);
    r.w[hr::kSpring] = c.springs;
    r.w[hr::kBombs] = c.bombs;
    t.Inject(r);
    t.h.Advance(1600);
    ASSERT_TRUE(t.BoxShown());
    for (int y : c.drawn) EXPECT_TRUE(DrawnOverBackground(t, "结算框没银子", 360, y, 470, y + 10)) << y;
    for (int y : c.blank) EXPECT_FALSE(DrawnOverBackground(t, "结算框没银子", 360, y, 470, y + 2)) << y;
  }
}

TEST(ResultBoxInView, SilverRoomFacesFollowTheSilver) {
  gametest::HarnessOptions o = gametest::LandlordOptions();
  o.roomOptions = kRoomOptionSilver;
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // Chair 1 wins points but loses silver; chair 2 neither wins nor loses.
  t.Inject(Result().Points(-2, 3, 0).Silver(100, -100, 0));
  t.h.Advance(1600);
  ASSERT_TRUE(t.BoxShown());
  gametest::ViewProbe probe(t.h);
  EXPECT_TRUE(FaceIs(probe, t.view->GetResultFace(0), "地主笑"));
  EXPECT_TRUE(FaceIs(probe, t.view->GetResultFace(1), "农民哭"));
  EXPECT_TRUE(FaceIs(probe, t.view->GetResultFace(2), "农民"));
  // The silver room's picture, with the silver at x 230 and the points at 325 of each row.
  EXPECT_FALSE(DrawnOverBackground(t, "游戏结果框", 20, 250, 60, 260));
  EXPECT_TRUE(DrawnOverBackground(t, "游戏结果框", 215, 86, 245, 100));
  EXPECT_TRUE(DrawnOverBackground(t, "游戏结果框", 310, 86, 340, 100));
  // The gap between the silver and points columns must stay plain background, which pins both
  // columns to their places.
  EXPECT_FALSE(DrawnOverBackground(t, "游戏结果框", 270, 86, 295, 100));
  // The own chair's points decide the sound.
  EXPECT_EQ(t.h.Music()->CountPlayed("Snd_lose"), 1u);
}

TEST(ResultBoxInView, TheSpringCountsOncePerResultAndTheBoxIsMadeOnce) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  Result r;
  r.Points(6, -3, -3);
  r.w[hr::kSpring] = 1;
  t.Inject(r);
  t.h.Advance(1600);
  ASSERT_TRUE(t.BoxShown());
  // The pointers are kept to prove later that the next result reuses these objects instead of
  // making new ones.
  engine::Entity* box = t.view->GetResultBox();
  engine::PictureEntity* face = t.view->GetResultFace(0);
  EXPECT_EQ(t.info->GetGameData()->table.bombs, 1);
  // The result button hides and shows the box as it was drawn.
  t.Command(kCmdViewCheckResult);
  EXPECT_FALSE(t.BoxShown());
  t.Command(kCmdViewCheckResult);
  EXPECT_TRUE(t.BoxShown());
  EXPECT_EQ(t.info->GetGameData()->table.bombs, 1);
  // A second drawing of the same result does not count the spring again.
  t.Command(kCmdLandlordShowResultBox);
  EXPECT_EQ(t.info->GetGameData()->table.bombs, 1);
  // The next result redraws the same box with the same faces, and counts its own spring.
  const size_t buttons = gametest::ViewProbe(t.h).Buttons().size();
  t.Inject(r);
  t.h.Advance(1600);
  EXPECT_EQ(t.view->GetResultBox(), box);
  EXPECT_EQ(t.view->GetResultFace(0), face);
  EXPECT_EQ(gametest::ViewProbe(t.h).Buttons().size(), buttons);
  // No new hand starts between the two results, so the count goes on from 1 to 2.
  EXPECT_EQ(t.info->GetGameData()->table.bombs, 2);
}

TEST(ResultBoxInView, ConfirmHidesTheBoxAndBringsTheStartButtonBack) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // Set before the result, so that its clearing can be seen as a step of its own after the box has
  // appeared.
  t.h.App().SetBusy();
  t.Inject(Result().Points(6, -3, -3));
  t.h.Advance(1600);
  ASSERT_TRUE(t.BoxShown());
  // The busy flag goes 400 ms after the box shows.
  EXPECT_EQ(t.h.App().GetBusyFlag(), 1);
  // The box appears between 1400 and 1600 ms, so the flag must go between 1800 and 2000 ms; this
  // step reaches 2100 ms.
  t.h.Advance(500);
  EXPECT_EQ(t.h.App().GetBusyFlag(), 0);
  gametest::ViewProbe probe(t.h);
  engine::Button* confirm = nullptr;
  // The close button shares the command, so the picture has to pick out the confirm button.
  for (const gametest::ButtonInfo& b : probe.Buttons())
    if (b.command == kCmdViewResultConfirm && probe.IsImage(b.image, "结果框确定")) confirm = b.button;
  ASSERT_NE(confirm, nullptr);
  t.h.Click(confirm);
  EXPECT_FALSE(t.BoxShown());
  EXPECT_TRUE(t.view->GetStartButton()->IsVisible());
}

TEST(ResultBoxInView, ALookerOnHearsTheWatchedChairsSound) {
  Table t(LookerOptions());
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.Inject(Result().Points(4, -2, -2));
  t.h.Advance(1600);
  ASSERT_TRUE(t.BoxShown());
  EXPECT_EQ(t.h.Music()->CountPlayed("Snd_win"), 1u);
}

// ---- The standoff ----

TEST(Standoff, EveryHandAndTheBottomOpenTheRefuserNamedBusyCleared) {
  struct Case {
    int32_t refuser;
    bool named;
  };
  // Chair 2 is Righty. Number 5 is no chair, so nobody may be named, pictured or heard, yet
  // everything else must happen as before.
  for (const Case& c : {Case{2, true}, Case{5, false}}) {
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.h.App().SetBusy();
    t.SeatHand(0, 0, 1);
    t.SeatHand(1, 20, 1);
    t.SeatHand(2, 30, 1);
    Result r;
    r.Hand(0, {C(3)}).Hand(1, {C(4)}).Hand(2, {C(5)});
    r.w[hr::kBottom] = C(6);
    r.w[hr::kBottom + 1] = C(7);
    // 53 lies beyond the 0 to 51 that C can produce, so the bottom is also checked with a card
    // outside the four suits.
    r.w[hr::kBottom + 2] = 53;
    // This word alone turns the result into a standoff; the points stay zero.
    r.w[hr::kCancelled] = 1;
    r.w[hr::kCancelWinner] = c.refuser;
    t.Inject(r);
    // Comparing "found" with the case's flag checks both directions: the line must be there for
    // chair 2 and absent for number 5.
    EXPECT_EQ(t.LineIndex(" <z=vq系统通知><c=255> Righty<>不叫\r\n") < t.Lines().size(), c.named);
    EXPECT_LT(t.LineIndex("连续3次无人叫分，可以退出游戏，或点击开始继续游戏！"), t.Lines().size());
    // The refuser's "不叫" picture and voice at its seat.
    gametest::ViewProbe probe(t.h);
    auto* board = dynamic_cast<CLandlordPlayerBoard*>(t.view->GetBoard(t.view->SeatToView(2)));
    ASSERT_NE(board, nullptr);
    engine::PictureEntity* effect = board->GetEffectPicture();
    // The null and visibility checks come first, so a missing or hidden picture simply counts as
    // not shown.
    EXPECT_EQ(effect != nullptr && effect->IsVisible() && FaceIs(probe, effect, "文字_不叫"), c.named);
    EXPECT_EQ(t.h.Music()->CountPlayed("BuJiao"), c.named ? 1u : 0u);
    EXPECT_EQ(t.view->GetSprite(0)->card, C(3));
    EXPECT_EQ(t.view->GetSprite(20)->card, C(4));
    EXPECT_EQ(t.view->GetSprite(30)->card, C(5));
    for (int i : {0, 20, 30}) EXPECT_EQ(t.view->GetSprite(i)->faceShown, 1) << i;
    const int32_t bottom[3] = {C(6), C(7), 53};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(t.view->GetBottomCard(k)->card, bottom[k]) << k;
      EXPECT_EQ(t.view->GetBottomCard(k)->faceShown, 1) << k;
    }
    EXPECT_EQ(t.h.Music()->CountPlayed("Snd_standoff"), 1u);
    EXPECT_EQ(t.h.App().GetBusyFlag(), 0);
    // No hand result follows: no result box.
    t.h.Advance(1600);
    EXPECT_FALSE(t.BoxShown());
  }
}

TEST(Standoff, TheStartButtonComesBackASecondLater) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  Result r;
  r.w[hr::kCancelled] = 1;
  r.w[hr::kCancelWinner] = 1;
  t.Inject(r);
  // The two steps bracket the delay: the button is still hidden at 900 ms and back at 1100 ms.
  t.h.Advance(900);
  EXPECT_FALSE(t.view->GetStartButton()->IsVisible());
  t.h.Advance(200);
  EXPECT_TRUE(t.view->GetStartButton()->IsVisible());
}


// The hand start of the next hand (words 0-47), dealing 17 cards.
std::vector<uint8_t> NextHandStart() {
  std::array<int32_t, 48> w{};
  w[8] = 2;    // hand number
  w[10] = 2;   // base score
  w[13] = -1;  // no landlord yet
  w[15] = 0x11;
  w[16] = 20;
  w[19] = 17;
  // The 17 cards are all different: k = 0 to 12 runs from the 3 to the 2 of the first suit, and k
  // = 13 to 16 gives 3 to 6 of the second. The last three places are marked empty with -1.
  for (int k = 0; k < 20; ++k) w[static_cast<size_t>(20 + k)] = k < 17 ? C(3 + k % 13, k / 13) : -1;
  std::vector<uint8_t> out(4 * w.size());
  std::memcpy(out.data(), w.data(), out.size());
  return out;
}

TEST(DelayedSteps, ANewHandCancelsThePendingResultBoxAndReadyAgain) {
  for (bool standoff : {false, true}) {
    SCOPED_TRACE(standoff);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    Result r;
    r.Points(2, -1, -1);
    r.w[hr::kCancelled] = standoff ? 1 : 0;
    t.Inject(r);
    // The new hand comes in at 500 ms, before either delayed step is due: the start button after a
    // standoff at about 1000 ms, the result box at about 1500 ms. The next 2000 ms run past both.
    t.h.Advance(500);
    t.h.Inject(nbx::ids::kPushDeal, NextHandStart());
    t.h.Advance(2000);
    EXPECT_FALSE(t.BoxShown());
    EXPECT_FALSE(t.view->GetStartButton()->IsVisible());
  }
}

// ---- The score panel ----

TEST(ScorePanelInView, LinesFollowTheBidAndTheBombs) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  LandlordGameData* d = t.info->GetGameData();
  struct Case {
    int32_t bid;
    int32_t bombs;
    bool line2;
    bool line3;
  };
  // Each line keeps its own place: with bombs but no bid, the third is drawn and the second stays
  // blank. As one panel serves all cases, the last also proves that an old bid line is wiped.
  for (const Case& c : {Case{0, 0, false, false}, Case{3, 0, true, false}, Case{3, 3, true, true},
                        Case{0, 1, false, true}}) {
    d->header.bid = c.bid;
    d->table.bombs = c.bombs;
    t.view->ShowInfoBox();
    engine::TextEntity* panel = t.view->GetInfoBox();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(CanvasInked(panel, 10, 10, 120, 26)) << c.bid << " " << c.bombs;
    EXPECT_EQ(CanvasInked(panel, 10, 30, 120, 46), c.line2) << c.bid << " " << c.bombs;
    EXPECT_EQ(CanvasInked(panel, 10, 50, 120, 66), c.line3) << c.bid << " " << c.bombs;
  }
  // Three bombs: the third line's number is "8倍", as the bomb pen draws it.
  d->table.bombs = 3;
  t.view->ShowInfoBox();
  engine::TextEntity* panel = t.view->GetInfoBox();
  engine::TextEntity* scratch = t.view->CreateText(panel->GetCanvasWidth(), panel->GetCanvasHeight(), 0xFF00FF);
  ASSERT_NE(scratch, nullptr);
  scratch->Clear();
  // Draws the expected text with the panel's own pen on an equally sized canvas of its own. The
  // pixel counts below must then agree completely, covering text, font, colour and position.
  t.view->GetScorePanelItem(1)->DrawGlyphs(scratch, 75, 52, "8倍", engine::kGlyphDrawFromStart);
  int differ = 0;
  for (int y = 50; y < 70; ++y)
    for (int x = 75; x < 150; ++x) differ += panel->GetPixelColor(x, y) != scratch->GetPixelColor(x, y) ? 1 : 0;
  EXPECT_EQ(differ, 0);
  // The panel's top left corner is the view's.
  engine::Rect rect{};
  t.view->GetLayoutRect(&rect);
  EXPECT_EQ(static_cast<int>(panel->GetLeft()), rect.left);
  EXPECT_EQ(static_cast<int>(panel->GetTop()), rect.top);
}

TEST(ScorePanelInView, AWideTableUsesTheWideLinesTenPixelsIn) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  engine::Rect normal{};
  t.view->GetLayoutRect(&normal);
  // Only the right edge moves, so the top left corner stays put and the ten pixels below come from
  // the wide layout alone.
  const engine::Rect wideRect{normal.left, normal.top, normal.left + 1500, normal.bottom};
  t.view->SetLayoutRect(&wideRect);
  // The rest only makes sense if the new width really counts as wide, so the test stops here
  // otherwise.
  ASSERT_NE(t.view->GetLandlordApp()->IsWideTable(), 0);
  LandlordGameData* d = t.info->GetGameData();
  d->header.bid = 3;
  d->table.bombs = 0;
  t.view->ShowInfoBox();
  engine::TextEntity* panel = t.view->GetInfoBox();
  ASSERT_NE(panel, nullptr);
  engine::Rect rect{};
  t.view->GetLayoutRect(&rect);
  EXPECT_EQ(static_cast<int>(panel->GetLeft()), rect.left + 10);
  EXPECT_EQ(static_cast<int>(panel->GetTop()), rect.top + 10);
  // The bid line stands 25 pixels below the base line, its number at x 88.
  engine::TextEntity* scratch = t.view->CreateText(panel->GetCanvasWidth(), panel->GetCanvasHeight(), 0xFF00FF);
  scratch->Clear();
  t.view->GetScorePanelItem(3)->DrawGlyphs(scratch, 88, 37, "3分", engine::kGlyphDrawFromStart);
  int differ = 0;
  for (int y = 35; y < 60; ++y)
    for (int x = 88; x < 160; ++x) differ += panel->GetPixelColor(x, y) != scratch->GetPixelColor(x, y) ? 1 : 0;
  EXPECT_EQ(differ, 0);
}

// ---- Bombs ----

TEST(BombCount, BombsRocketsSoftAndWildcardBombsCountFourJokersDoNot) {
  struct Case {
    int32_t type;
    bool counted;
  };
  const std::vector<Case> cases = {{CT_BOMB, true},         {CT_ROCKET, true},
                                   {CT_SOFT_BOMB, true},    {CT_RAZZ_BOMB, true},
                                   {CT_FOUR_JOKERS, false}, {CT_PAIR, false}};
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  LandlordGameData* d = t.info->GetGameData();
  auto* board = dynamic_cast<CLandlordPlayerBoard*>(t.view->GetBoard(t.view->SeatToView(2)));
  ASSERT_NE(board, nullptr);
  // Runs on through the cases: it rises to 4 over the first four types and must stay there for the
  // four jokers and the pair.
  int expected = 0;
  for (const Case& c : cases) {
    CardTypeRecord play{};
    play.type = c.type;
    t.view->CountBomb(2, play);
    expected += c.counted ? 1 : 0;
    EXPECT_EQ(d->chairs[2].bombs, expected) << c.type;
    EXPECT_EQ(d->table.bombs, expected) << c.type;
  }
  // The plays were all chair 2's, so only its own count and the table's may have moved.
  EXPECT_EQ(d->chairs[0].bombs, 0);
  EXPECT_EQ(d->chairs[1].bombs, 0);
  ASSERT_NE(board->GetBombCanvas(), nullptr);
  EXPECT_TRUE(board->GetBombCanvas()->IsVisible());
  // The panel shows the bombs' multiple.
  EXPECT_TRUE(CanvasInked(t.view->GetInfoBox(), 10, 50, 120, 66));
  // A chair outside the table counts nothing.
  CardTypeRecord bomb{};
  bomb.type = CT_BOMB;
  // 3 and -1 are the first numbers past either end of the chairs 0 to 2, and the type is one that
  // would otherwise count, so only the chair can be the reason for leaving the total at 4.
  t.view->CountBomb(3, bomb);
  t.view->CountBomb(-1, bomb);
  EXPECT_EQ(d->table.bombs, expected);
}

}  // namespace
