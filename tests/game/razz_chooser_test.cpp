// The wildcard reading chooser alone, on the headless root frame with a skin of one-colour
// pictures: its panel, buttons and rows of cards, where they stand, what the buttons send and
// that a panel goes whole.
#include "game/landlord/razz_chooser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "game/landlord/landlord_card_sprite.h"
#include "tests/panels/frame_fixture.h"

namespace {

using frametest::SkinPicture;

constexpr uint32_t kFace = 0xFF400000;  // + card
constexpr uint32_t kBack = 0xFF500000;
constexpr uint32_t kIcon = 0xFF00A000;

// The names and sizes here are what the expectations below lean on: both backgrounds are 325 wide,
// one 185 high and the other 263, and a panel's canvas is compared with those numbers.
std::vector<SkinPicture> ChooserSkin() {
  return {
      {"bk", 325, 185, 0xFF101010},
      {"bk01", 325, 263, 0xFF202020},
      {"btn_close_normal", 24, 24, 0xFF303030, 4},
      {"btn_sunzi", 84, 30, 0xFF600000, 4},
      {"btn_sandaier", 84, 30, 0xFF610000, 4},
      {"btn_liandui", 84, 30, 0xFF620000, 4},
      {"btn_feiji", 84, 30, 0xFF630000, 4},
      {"btn_sidaier", 84, 30, 0xFF640000, 4},
      {"牌正面50x68", 50, 68, kFace, 54},
      {"牌背面50x68", 50, 68, kBack},
      {"牌背面71x96", 71, 96, kBack},
      {"cardmark", 16, 16, 0xFF707070},
      {"icon_laizi", 18, 18, kIcon},
  };
}

// A card by face (3..13 for 3..K, 14 the ace, 15 the 2) and suit 0..3; the queens are wild.
int32_t C(int face, int suit = 0) {
  // The 2 takes index 0 of its suit, the 3 index 1 and the ace index 12. C(12, 1) is 13 + 10 = 23,
  // the queen of suit 1.
  return 13 * suit + (face == 15 ? 0 : face - 2);
}
// Matches C(12) = 10, so a queen of any suit counts as a wildcard in these tests.
constexpr int kRank = 10;

// The copy has no bounds check, so the cards passed in must fit the record's array. StartRecord
// runs first because it sets the record up with the count.
CardTypeRecord Reading(int32_t type, const std::vector<int32_t>& cards) {
  CardTypeRecord r;
  StartRecord(r, type, 0, 0, static_cast<int32_t>(cards.size()));
  std::copy(cards.begin(), cards.end(), r.cards);
  return r;
}

// Readings of the same cards, each with the substitution record given.
razz::RazzReadingSet Readings(const std::vector<std::pair<CardTypeRecord, std::vector<int32_t>>>& rs) {
  // Substitution values lie in one flat array, kRecordInts apart, so reading 1 starts at index
  // kRecordInts. An empty vector writes nothing and leaves that record as the set made it.
  razz::RazzReadingSet set;
  for (size_t i = 0; i < rs.size(); ++i) {
    set.list.readings[i] = rs[i].first;
    for (size_t k = 0; k < rs[i].second.size(); ++k)
      set.records[i * razz::kRecordInts + k] = rs[i].second[k];
  }
  set.list.count = static_cast<int32_t>(rs.size());
  return set;
}

class ChooserScene : public frametest::FrameScene<> {
 public:
  ChooserScene() {
    Start(1024, 700, ChooserSkin());
    AddChildren();
  }
  // The view takes ownership on Register, so the pointer returned is good only while the object
  // stays registered. Build receives the view's id, and it is the view that later records the
  // button commands.
  CRazzChooser* Make(const razz::RazzReadingSet& set, int spacing = 13) {
    auto* c = static_cast<CRazzChooser*>(view->Register(std::make_unique<CRazzChooser>()));
    c->Build(set, view->GetId(), spacing, kRank);
    return c;
  }
  // Whether the button's picture is the named image of the skin.
  bool Shows(engine::Button* b, const std::string& name) {
    // Compares image handles, not pixels. The null check matters: without it a name missing from
    // the skin would match a button that has no picture either.
    engine::ImageRef shown, want;
    b->GetBody()->GetImageHolder()->GetRef(&shown);
    b->GetImageRef(&want, name.c_str(), 0);
    return want.image != nullptr && shown.image == want.image;
  }
  // Coordinates are cut to whole pixels. The move comes first, and a pump follows each step so
  // that the move, press and release are handled one after the other.
  void ClickAt(double x, double y) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    frametest::headless::InjectMouseMove(Win(), ix, iy);
    Pump(20);
    frametest::headless::InjectButton(Win(), frametest::headless::Button::Left, true, ix, iy);
    Pump(20);
    frametest::headless::InjectButton(Win(), frametest::headless::Button::Left, false, ix, iy);
    Pump(20);
  }
  std::vector<uint32_t> Commands() {
    std::vector<uint32_t> codes;
    // Keeps the order in which the view saw the events and drops codes outside the chooser's
    // range. This relies on the close code being the lowest and the third option the highest, with
    // no foreign code between them.
    for (const auto& ev : view->seen)
      if (ev.code >= kCmdRazzChooserClose && ev.code <= kCmdRazzChooserOption3)
        codes.push_back(ev.code);
    return codes;
  }
};

// The rows show whatever each reading's record says, so one set of cards serves every type.
TEST(RazzChooser, TwoOrThreeRowsPickTheBackgroundTheRiseAndTheButtons) {
  const std::vector<int32_t> cards = {C(3), C(4), C(12, 1), C(6), C(7)};
  struct Case {
    std::vector<int32_t> types;
    const char* background;
    int height;
    int rise;
    std::vector<std::string> images;
  };
  // The rise is half the panel height, rounded down: 185 / 2 gives 92 and 263 / 2 gives 131. Two
  // rows take the low background and three the high one, whatever the types are.
  const std::vector<Case> cases = {
      {{CT_STRAIGHT, CT_AIRPLANE}, "bk", 185, 92, {"btn_sunzi", "btn_feiji"}},
      {{CT_STRAIGHT, CT_AIRPLANE_SINGLES, CT_FOUR_TWO},
       "bk01", 263, 131, {"btn_sunzi", "btn_feiji", "btn_sidaier"}},
      {{CT_TRIPLE_PAIR, CT_PAIR_STRAIGHT, CT_FOUR_TWO_PAIRS},
       "bk01", 263, 131, {"btn_sandaier", "btn_liandui", "btn_sidaier"}},
  };
  for (const Case& c : cases) {
    // A new scene per case keeps one panel's objects out of the next case.
    ChooserScene s;
    std::vector<std::pair<CardTypeRecord, std::vector<int32_t>>> rs;
    for (int32_t t : c.types) rs.push_back({Reading(t, cards), {3}});
    CRazzChooser* ch = s.Make(Readings(rs));
    ASSERT_NE(ch->GetPanel(), nullptr);
    EXPECT_STREQ(ch->BackgroundName(), c.background);
    EXPECT_EQ(ch->GetPanel()->GetCanvasHeight(), c.height);
    EXPECT_EQ(ch->GetPanel()->GetCanvasWidth(), 325);
    EXPECT_EQ(ch->Rise(), c.rise);
    // Build leaves the panel hidden, so the owner can place it before calling Show.
    EXPECT_FALSE(ch->IsVisible());
    ch->Place(500, 300);
    // The edges are read after Place because the buttons and cards are expected to have moved with
    // the panel.
    const double l = ch->GetPanel()->GetLeft(), t = ch->GetPanel()->GetTop();
    const double r = ch->GetPanel()->GetRight();
    EXPECT_DOUBLE_EQ(ch->GetCloseButton()->GetX(), r - 16);
    EXPECT_DOUBLE_EQ(ch->GetCloseButton()->GetY(), t + 15);
    for (size_t i = 0; i < c.images.size(); ++i) {
      engine::Button* b = ch->GetOption(static_cast<int>(i));
      ASSERT_NE(b, nullptr);
      EXPECT_TRUE(s.Shows(b, c.images[i])) << c.images[i];
      EXPECT_DOUBLE_EQ(b->GetX(), r - 82);
      // Rows are 78 apart, starting 65 below the top: 65, 143 and, on the high panel, 221.
      EXPECT_DOUBLE_EQ(b->GetY(), t + 65 + 78.0 * static_cast<double>(i));
      // Each row: the cards from the left edge, one spacing apart.
      const auto& row = ch->GetRowCards(static_cast<int>(i));
      ASSERT_EQ(row.size(), cards.size());
      for (size_t j = 0; j < row.size(); ++j) {
        EXPECT_DOUBLE_EQ(row[j]->GetX(), l + 60 + 13.0 * static_cast<double>(j));
        EXPECT_DOUBLE_EQ(row[j]->GetY(), t + 65 + 78.0 * static_cast<double>(i));
        // Cards must lie above the panel in depth, or the background would cover them.
        EXPECT_GT(row[j]->GetZ(), ch->GetPanel()->GetZ());
      }
    }
    // An index one past the last row gives null and no stale button.
    EXPECT_EQ(ch->GetOption(static_cast<int>(c.images.size())), nullptr);
  }
}

TEST(RazzChooser, ARowShowsTheReadingsFacesAndMarksItsWildcards) {
  ChooserScene s;
  const std::vector<int32_t> cards = {C(3), C(4), C(12, 1), C(6), C(7)};
  // Row 0 reads the queen as a 5, row 1 as nothing.
  CRazzChooser* ch = s.Make(Readings({{Reading(CT_STRAIGHT, cards), {3}},
                                      {Reading(CT_STRAIGHT, cards), {0}}}));
  auto cardsOf = [&](int row) {
    std::vector<int32_t> shown;
    for (CLandlordCardSprite* sp : ch->GetRowCards(row)) shown.push_back(sp->card);
    return shown;
  };
  auto marksOf = [&](int row) {
    std::vector<int32_t> m;
    for (CLandlordCardSprite* sp : ch->GetRowCards(row)) m.push_back(sp->wildMark);
    return m;
  };
  // Value 3 is the rank of a 5, and the queen keeps its suit 1, so it shows as C(5, 1) and sorts
  // between the 6 and the 4. With value 0 it stays a queen and sorts to the front, and its mark
  // goes with it.
  EXPECT_EQ(cardsOf(0), (std::vector<int32_t>{C(7), C(6), C(5, 1), C(4), C(3)}));
  EXPECT_EQ(marksOf(0), (std::vector<int32_t>{0, 0, 1, 0, 0}));
  EXPECT_EQ(cardsOf(1), (std::vector<int32_t>{C(12, 1), C(7), C(6), C(4), C(3)}));
  EXPECT_EQ(marksOf(1), (std::vector<int32_t>{1, 0, 0, 0, 0}));
  for (CLandlordCardSprite* sp : ch->GetRowCards(0)) {
    EXPECT_EQ(sp->handState, kSpriteFreeStanding);
    EXPECT_EQ(sp->faceShown, 1);
    EXPECT_EQ(sp->groupCount, 5);
  }
  // The marked card carries the icon, shown once the panel is.
  ch->Place(500, 300);
  ch->Show();
  ch->Refresh();
  s.RedrawAndPump();
  CLandlordCardSprite* wild = ch->GetRowCards(0)[2];
  ASSERT_NE(wild->GetWildIcon(), nullptr);
  EXPECT_TRUE(wild->GetWildIcon()->IsVisible());
  // An unmarked card has an icon object too; it is merely hidden. Visibility is therefore the
  // thing to test, not whether the pointer is null.
  EXPECT_FALSE(ch->GetRowCards(0)[0]->GetWildIcon()->IsVisible());
}

TEST(RazzChooser, ALongPlayWidensThePanelByOneSpacingPerCard) {
  struct Case {
    int cards;
    int rows;
    int spacing;
    int width;
    int height;
  };
  // Six cards fit the plain width. Nine are three over, so the panel grows by 3 * 13 = 39 to 364,
  // or by 3 * 16 = 48 to 373. The height still depends on the number of rows alone.
  const Case cases[] = {
      {9, 2, 13, 325 + 3 * 13, 185},
      {9, 3, 16, 325 + 3 * 16, 263},
      {6, 2, 16, 325, 185},
  };
  for (const Case& c : cases) {
    ChooserScene s;
    std::vector<int32_t> cards;
    // Nine cards run from 3 to the jack, stopping short of the wild queen, so the readings need no
    // substitution values.
    for (int f = 3; f < 3 + c.cards; ++f) cards.push_back(C(f));
    std::vector<std::pair<CardTypeRecord, std::vector<int32_t>>> rs;
    for (int i = 0; i < c.rows; ++i) rs.push_back({Reading(CT_STRAIGHT, cards), {}});
    CRazzChooser* ch = s.Make(Readings(rs), c.spacing);
    EXPECT_EQ(ch->GetPanel()->GetCanvasWidth(), c.width);
    EXPECT_EQ(ch->GetPanel()->GetCanvasHeight(), c.height);
    EXPECT_EQ(ch->GetRowCards(0).size(), static_cast<size_t>(c.cards));
  }
}

TEST(RazzChooser, ButtonsSendTheirCommandsToTheView) {
  ChooserScene s;
  const std::vector<int32_t> cards = {C(3), C(4), C(12, 1), C(6), C(7)};
  CRazzChooser* ch = s.Make(Readings({{Reading(CT_STRAIGHT, cards), {3}},
                                      {Reading(CT_AIRPLANE, cards), {3}},
                                      {Reading(CT_FOUR_TWO, cards), {3}}}));
  ch->Place(500, 300);
  ch->Show();
  ch->Refresh();
  s.Pump(20);
  // The positions are read after Place. A click sends a command but leaves the panel standing,
  // which is why the remaining buttons can still be clicked.
  for (int i = 0; i < 3; ++i) s.ClickAt(ch->GetOption(i)->GetX(), ch->GetOption(i)->GetY());
  s.ClickAt(ch->GetCloseButton()->GetX(), ch->GetCloseButton()->GetY());
  EXPECT_EQ(s.Commands(), (std::vector<uint32_t>{kCmdRazzChooserOption1, kCmdRazzChooserOption2,
                                                 kCmdRazzChooserOption3, kCmdRazzChooserClose}));
}

TEST(RazzChooser, DestroyingThePanelTakesEveryPartWithIt) {
  ChooserScene s;
  // Counted after the scene has made its own children and before the chooser exists, so the
  // difference is the chooser's objects alone.
  const size_t before = s.Objects()->GetObjectCount();
  const std::vector<int32_t> cards = {C(3), C(4), C(12, 1), C(6), C(7)};
  CRazzChooser* ch = s.Make(Readings({{Reading(CT_STRAIGHT, cards), {3}},
                                      {Reading(CT_AIRPLANE, cards), {3}}}));
  // Ids are saved before the removal because the chooser and its parts must not be touched through
  // pointers afterwards.
  const uint32_t closeId = ch->GetCloseButton()->GetId();
  const uint32_t cardId = ch->GetRowCards(1)[4]->GetId();
  EXPECT_GT(s.Objects()->GetObjectCount(), before);
  s.Objects()->RemoveObject(ch->GetId());
  s.Pump(20);
  EXPECT_EQ(s.Objects()->FindObjectById(closeId), nullptr);
  EXPECT_EQ(s.Objects()->FindObjectById(cardId), nullptr);
  // The total catches a leftover part that the two saved ids would miss.
  EXPECT_EQ(s.Objects()->GetObjectCount(), before);
}

TEST(RazzChooser, NoReadingsGiveAnEmptyPanel) {
  ChooserScene s;
  // An empty set still builds a panel with a close button, and asking for row 0 gives an empty
  // list.
  CRazzChooser* ch = s.Make(razz::RazzReadingSet{});
  EXPECT_EQ(ch->Rows(), 0);
  EXPECT_NE(ch->GetCloseButton(), nullptr);
  EXPECT_EQ(ch->GetOption(0), nullptr);
  EXPECT_TRUE(ch->GetRowCards(0).empty());
}

}  // namespace
