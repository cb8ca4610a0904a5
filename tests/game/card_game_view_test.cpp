// The card-table view of the card-game family on the whole client (the harness): a small test
// view over CCardGameView that keeps the last play and the seat records in a block of its own,
// driven by the commands, events and notices the table sends it, read back through its sprites,
// boards, buttons, the chat lines and the requests on the fake transport. The rows of what the
// landlord view takes over unchanged (CardGameViewOnBoth) run on the landlord view as well; the
// rows of what it replaces stay on the test view, the landlord view's own tests covering those.
#include "game/family/card_game_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "game/family/card_view_rules.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "net/game_ids.h"
#include "panels/game_frame.h"
#include "panels/replay_format.h"
#include "panels/replay_panel.h"
#include "table/autoplay.h"
#include "table/card_functions.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/landlord_table.h"

namespace {

using gametest::GameHarness;
using gametest::HarnessOptions;
using gametest::Outcome;
namespace ids = nbx::ids;

// A card by face (3..13, 14 the ace, 15 the 2, 16/17 the jokers) and suit.
int32_t C(int face, int suit = 0) {
  // Jokers return before the formula and ignore the suit. A suit is a run of 13 ids that starts
  // with the 2, so C(15) is 0, C(3) is 1, the ace C(14) is 12, and C(5, 1) is 13 + 3 = 16. Id 0 is
  // therefore a real card, and an empty slot has to be written as -1.
  if (face == 16) return 52;
  if (face == 17) return 53;
  return 13 * suit + (face == 15 ? 0 : face - 2);
}

// The view under test: the records a derived view would take from the game data, and a count
// of the calls that tests look for.
class TestView : public CCardGameView {
 public:
  // Hands out the test's own block, so what a test writes to data.table is what the view reads,
  // and the other way round.
  TableState* GetTableState() override { return &data.table; }
  // Chairs outside 0..2 get a null record, so an index from a message cannot reach past the three
  // records.
  ChairRecord* GetSeatRecord(int chair) override {
    return chair >= 0 && chair < 3 ? &data.chairs[chair] : nullptr;
  }
  // The number of sprites the view holds. Raised() scans up to this number, and the sprite indexes
  // passed to Deal have to stay below it.
  int GetCardCount() const override { return 64; }
  // Counts the call and stops there unless realTimeOut is set. The family's own time-out sends a
  // throw and a trustee request, which would get mixed into the requests the clock test lists.
  void OnTimeOut() override {
    ++timeOuts;
    if (realTimeOut) CCardGameView::OnTimeOut();
  }
  void OnClockTick() override {
    ++ticks;
    CCardGameView::OnClockTick();
  }
  void OnCardsShown(const uint8_t* body, size_t length) override {
    ++shown;
    CCardGameView::OnCardsShown(body, length);
  }
  void OnTableMessage(const uint8_t* body, size_t length) override {
    ++tableMessages;
    CCardGameView::OnTableMessage(body, length);
  }
  // The tests attach a recorder that lives on the stack, so they have to attach nullptr again
  // before it goes out of scope.
  void AttachRecorder(CReplayPanel* recorder) { replayObject_ = recorder; }
  using CCardGameView::BoardOfChair;
  using CCardGameView::requestError_;
  using CCardGameView::sortMode_;
  using CCardGameView::savedSortMode_;
  using CCardGameView::trusteeOffTime_;
  using CCardGameView::trusteeOn_;
  // Value-initialised, so lastChair starts as 0, which names a real chair. Open() sets it to -1
  // for that reason.
  LandlordGameData data{};
  int timeOuts = 0;
  bool realTimeOut = false;
  int ticks = 0;
  int shown = 0;
  int tableMessages = 0;
};

// The own player has chair 0 and user id 1001 in these tests; the two others fill chairs 1 and 2
// of the three-chair table.
HarnessOptions Options() {
  HarnessOptions o;
  o.width = 1280;
  o.height = 800;
  o.others = {{2002, 1, "Lefty"}, {2003, 2, "Righty"}};
  o.extraPacks = {"common.qjr"};  // the table's pictures
  return o;
}

// The client with the test view in place of the frame's own, laid out over the window.
struct FamilyCore {
  static constexpr bool kLandlord = false;
  static constexpr const char* kName = "Family";
  // The leading :: picks the free function above; a plain Options() here would call this member
  // again without end.
  static HarnessOptions Options() { return ::Options(); }
  explicit FamilyCore(HarnessOptions o = Options()) : h(std::move(o)) {}
  // The order matters: the harness starts the client, the old view gives up its name, the new view
  // is installed and pumped, and then it is laid out. Returns false at the first step that fails,
  // so a test stops at its ASSERT instead of using a null view.
  bool Open() {
    if (!h.Start()) return false;
    auto* frame = dynamic_cast<CGameFrame*>(h.Root());
    if (frame == nullptr) return false;
    // The frame's own view steps aside: the table's objects look the view up by name.
    if (engine::Entity* old = h.View()) old->SetName("RetiredView");
    // The core keeps a plain pointer and does not delete the view; from here on it is used through
    // the frame.
    view = new TestView();
    frame->SetMainGame(view);
    h.Pump();
    Relayout(h.Window()->ClientWidth(), h.Window()->ClientHeight());
    // -1 means that no play stands on the table, so the own player would lead. The zero left by
    // the initialiser would name chair 0 as the last to play.
    view->data.table.lastChair = -1;
    h.Pump();
    // Looks the view up again through the harness, which proves that the old view gave way and the
    // test view is the one found.
    return h.View() == view;
  }
  void Relayout(int w, int ht) {
    const engine::Rect r{0, 0, w, ht};
    view->SetLayoutRect(&r);
  }
  // A play as the family's rules read it.
  static bool Read(int chair, const std::vector<int32_t>& cards, int32_t /*type*/, CardTypeRecord* out) {
    // The type argument is unused because ReadPlay finds the type itself; the parameter keeps the
    // signature equal to the landlord's Read, so OwnTurn can call either.
    return cardview::ReadPlay(chair, cards.data(), static_cast<int>(cards.size()), nullptr, out) != 0;
  }
  // How many shown hands the view took.
  int Shown() const { return view->shown; }
  GameHarness h;
  TestView* view = nullptr;
};

// The whole client on the landlord frame with its own view: the rows the landlord view takes
// from the card-game view unchanged run on it as well.
struct LandlordCore : gametest::LandlordTable {
  // A compile-time constant, so the shared tests can pick a branch with if constexpr and leave out
  // members that one of the two views lacks, such as TestView's counters.
  static constexpr bool kLandlord = true;
  static constexpr const char* kName = "Landlord";
  static HarnessOptions Options() { return gametest::LandlordOptions(); }
  explicit LandlordCore(HarnessOptions o = Options()) : LandlordTable(std::move(o)) {}
  bool Open() {
    if (!Start() || !LayOut()) return false;
    // Goes through the view's accessor, since this core has no data block of its own to write to.
    // The value gives the same empty table as in FamilyCore::Open.
    view->GetTableState()->lastChair = -1;
    h.Pump();
    return true;
  }
  // A play as the landlord's rules read it, of the given type.
  static bool Read(int /*chair*/, const std::vector<int32_t>& cards, int32_t type, CardTypeRecord* out) {
    // Looks for a play of the given type among the cards, so the caller has to name the right
    // type. The chair is not used, and zero means that no such play was found.
    return autoplay::FindTypeInMaskLongFirst(cards.data(), static_cast<int>(cards.size()), {}, out, type) != 0;
  }
  // How many shown hands the view took: each plays the shown-cards sound.
  int Shown() { return static_cast<int>(h.Music()->CountPlayed("Snd_kanpai")); }
};

// What the tests do with either view.
template <class Core>
struct TableOf : Core {
  using Core::Core;
  // Both cores run on the landlord's game info, so the cast has to succeed for the family's test
  // view as well.
  CLandlordGameInfo& Info() { return *dynamic_cast<CLandlordGameInfo*>(this->h.App().GetGameInfo()); }
  // Gives a chair in-hand sprites from sprite `first` on with these cards (-1: face down).
  void Deal(int chair, int first, const std::vector<int32_t>& cards) {
    // The base class depends on the template parameter, so its members are found only through
    // this->. The local copy keeps the lines below short.
    auto* view = this->view;
    for (size_t i = 0; i < cards.size(); ++i) {
      // Sprites first to first + size - 1 are overwritten. Two hands on one table need separate
      // ranges: a two-card hand from 0 leaves sprite 2 as the next free one.
      CCardSprite* s = view->GetSprite(first + static_cast<int>(i));
      s->chair = chair;
      s->handState = kSpriteInHand;
      s->viewPos = view->SeatToView(chair);
      s->card = cards[i];
      // Derived from the card, so a -1 gives a hidden card and the two fields cannot disagree.
      s->faceShown = cards[i] >= 0 ? 1 : 0;
      // The position in the list becomes the order in the hand, which is what FindSeatSpriteAt is
      // asked for later.
      s->order = static_cast<int>(i);
      s->groupCount = static_cast<int>(cards.size());
      // Clears what an earlier selection or drag may have left, so a second deal to the same
      // sprites starts from a lowered hand.
      s->raised = 0;
      s->dragMark = 0;
      s->UpdateImage();
    }
    // Placed after the loop because the layout needs the whole hand. The pump lets the pictures
    // take their positions, which the drag test reads.
    view->LayoutSeatCards(chair);
    this->h.Pump();
  }
  // The own turn in the play phase, with `last` standing from chair `lastChair` (-1: a lead).
  void OwnTurn(int lastChair, const std::vector<int32_t>& last, int32_t type) {
    // The two bits are added to the status, so bits that the table already carries stay set.
    Info().SetTableStatus(Info().GetTableStatus() | 0x100 | 0x1);
    Info().SetCurrentChair(this->h.App().GetChairNo());
    TableState* table = this->view->GetTableState();
    table->lastChair = lastChair;
    CardTypeRecord& r = table->lastPlay;
    // Clears the record first, so nothing of an earlier play is left in the fields that are not
    // written below.
    r = {};
    // The zeros from the line above would read as card 0, the first suit's 2, so the unused slots
    // are set to -1.
    std::fill(std::begin(r.cards), std::end(r.cards), -1);
    r.type = type;
    r.cardCount = static_cast<int32_t>(last.size());
    for (size_t i = 0; i < last.size(); ++i) r.cards[i] = last[i];
    // Type 0 stands for a lead, with no play to read; the record then keeps its empty cards.
    if (type != 0) {
      // Strength as the rules read it.
      CardTypeRecord read;
      // The reading replaces the whole record, including fields not filled above. When the cards
      // do not read as a play, the hand-filled record stays, without a strength.
      if (Core::Read(lastChair, last, type, &read)) r = read;
    }
    // Comes last because the buttons, the automatic pass and the pass prompt are decided from the
    // status, the current chair and the last play set above.
    this->view->ShowPlayButtons();
    this->h.Pump();
  }
  // Collects the ids of the own raised cards in hand. They are sorted by id and not by rank, so
  // expected lists have to ascend by id: C(5) is 3 and C(5, 1) is 16.
  std::vector<int32_t> Raised() {
    std::vector<int32_t> out;
    for (int i = 0; i < this->view->GetCardCount(); ++i) {
      const CCardSprite* s = this->view->GetSprite(i);
      if (s->chair == this->h.App().GetChairNo() && s->handState == kSpriteInHand && s->raised == 1) {
        out.push_back(s->card);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Gives nullptr when the own hand lacks the card, so a test should ask for cards it has dealt.
  CCardSprite* OwnSprite(int32_t card) { return this->view->FindSeatSprite(this->h.App().GetChairNo(), card); }
  // The inner ids of the game requests (229510) sent since `from`.
  std::vector<int32_t> InnerIds(size_t from = 0) {
    // Passing the length of the sent list as it was before an action limits the result to the
    // requests that action caused, in the order they were sent.
    std::vector<int32_t> out;
    const auto& sent = this->h.Transport().sent;
    for (size_t i = from; i < sent.size(); ++i) {
      // The inner id takes bytes 8 to 11, so a body under 12 bytes holds none and is passed over.
      if (sent[i].id != ids::kReqGameMessage || sent[i].body.size() < 12) continue;
      int32_t v;
      // Copied out because the byte buffer gives no promise of alignment for a 32-bit read.
      std::memcpy(&v, sent[i].body.data() + 8, 4);
      out.push_back(v);
    }
    return out;
  }
  size_t CountSent(uint32_t id, size_t from = 0) {
    size_t n = 0;
    const auto& sent = this->h.Transport().sent;
    for (size_t i = from; i < sent.size(); ++i) n += sent[i].id == id ? 1 : 0;
    return n;
  }
  // An object that was never made counts as not visible, so tests can ask about optional buttons
  // and pictures without a null check of their own.
  bool Visible(const engine::Entity* e) { return e != nullptr && e->IsVisible(); }
  // Boards are indexed by view position and not by chair, hence the conversion.
  CPlayerBoard* Board(int chair) { return this->view->GetBoard(this->view->SeatToView(chair)); }
  bool MarkShown(int chair) {
    CPlayerBoard* b = Board(chair);
    return b != nullptr && b->GetMarkPicture() != nullptr && b->GetMarkPicture()->IsVisible();
  }
  bool BadgeShown(int chair) {
    CPlayerBoard* b = Board(chair);
    return b != nullptr && b->GetBadge() != nullptr && b->GetBadge()->IsVisible();
  }
  // Sends an event through the view's own HandleEvent, addressed with its id, so a test takes the
  // same way in as the engine. The two words carry either a number or a pointer, depending on the
  // code.
  void Event(uint32_t code, uintptr_t w = 0, uintptr_t l = 0) {
    engine::EngineEvent ev;
    engine::MakeEvent(&ev, this->view->GetId(), code, w, l);
    this->view->HandleEvent(&ev);
  }
};

using Table = TableOf<FamilyCore>;
using LandlordViewTable = TableOf<LandlordCore>;

// The rows that run on both views: the family's test view and the landlord view, each view's
// name in the test's name.
using BothViews = ::testing::Types<Table, LandlordViewTable>;
// GoogleTest calls GetName for each type in the list; the index it passes is not needed because
// kName already tells the views apart.
struct ViewName {
  template <class T>
  static std::string GetName(int) {
    return T::kName;
  }
};
// The fixture is empty: each test builds its own table, as many need their own options or a fresh
// table per row.
template <class T>
class CardGameViewOnBoth : public ::testing::Test {};
TYPED_TEST_SUITE(CardGameViewOnBoth, BothViews, ViewName);

// Lays the words out in the machine's byte order, the same way InnerIds reads them back.
std::vector<uint8_t> Words(const std::vector<int32_t>& words) {
  std::vector<uint8_t> b(words.size() * 4);
  std::memcpy(b.data(), words.data(), b.size());
  return b;
}

// A table message body: the inner id at 8, the data length at 16, the data from 20.
std::vector<uint8_t> TableMessage(int32_t inner, const std::vector<int32_t>& data, int32_t declared = -1) {
  // Five header words make 20 bytes, so word 2 lies at byte 8 and word 4 at byte 16.
  std::vector<int32_t> w(5, 0);
  w[2] = inner;
  // Normally the true size in bytes, for example 20 for five data words. A declared value of 0 or
  // more replaces it, so a test can build a message whose length does not fit its data.
  w[4] = declared >= 0 ? declared : static_cast<int32_t>(data.size() * 4);
  w.insert(w.end(), data.begin(), data.end());
  return Words(w);
}

// The own chair 0 maps to position 0, and chairs or positions outside 0..2 give -1. The turn goes
// downwards with a wrap: the chair after 0 is 2, and the chair before 2 is 0 again.
TYPED_TEST(CardGameViewOnBoth, ChairsAndPositionsOnAThreeChairTable) {
  HarnessOptions o = TypeParam::Options();
  TypeParam t(o);
  ASSERT_TRUE(t.Open()) << t.h.Error();
  auto& v = *t.view;
  EXPECT_EQ(v.SeatToView(0), 0);
  EXPECT_EQ(v.SeatToView(1), 1);
  EXPECT_EQ(v.SeatToView(3), -1);
  EXPECT_EQ(v.SeatToView(-1), -1);
  EXPECT_EQ(v.ViewToSeat(3), -1);
  EXPECT_EQ(v.GetNextChair(0), 2);
  EXPECT_EQ(v.GetPrevChair(2), 0);
  EXPECT_EQ(v.NextViewPos(0), 2);
  // The family's partner sits two turns after the own chair; the landlord view's partner
  // follows the landlord (its own rows).
  if constexpr (!TypeParam::kLandlord) {
    // Two turns from chair 0 go to 2 and then to 1, so chair 1 is the partner.
    EXPECT_EQ(v.IsPartnerChair(1), 1);
  }
  // A board per seat, at its view position.
  for (int chair = 0; chair < 3; ++chair) {
    ASSERT_NE(v.GetBoard(v.SeatToView(chair)), nullptr);
    EXPECT_EQ(v.GetBoard(v.SeatToView(chair))->GetViewPos(), v.SeatToView(chair));
  }
}

// The count has to equal the hand exactly. Against 16 hidden cards, a list of 17 and a list of 64
// are both dropped whole, and the list of 16 turns the hand face up.
TEST(CardGameViewSeats, SeatCardsChangeOnlyWhenTheListMatchesTheHand) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  std::vector<int32_t> back(16, -1);
  t.Deal(1, 0, back);
  std::vector<int32_t> seventeen;
  for (int i = 0; i < 17; ++i) seventeen.push_back(i);
  t.view->SetSeatCards(1, seventeen.data(), 17);
  EXPECT_EQ(t.view->GetSprite(0)->card, -1);
  std::vector<int32_t> empty(64, -1);
  // 64 entries of -1 is as long as the view's whole sprite set, yet the length still differs from
  // the hand's 16, so nothing changes.
  t.view->SetSeatCards(1, empty.data(), 64);
  EXPECT_EQ(t.view->GetSprite(0)->faceShown, 0);
  std::vector<int32_t> sixteen(seventeen.begin(), seventeen.end() - 1);
  t.view->SetSeatCards(1, sixteen.data(), 16);
  // Checks that some card has arrived and not which one, so the test does not depend on the order
  // in which the view arranges the hand.
  EXPECT_NE(t.view->GetSprite(0)->card, -1);
  EXPECT_EQ(t.view->GetSprite(0)->faceShown, 1);
}

// In the own hand a missing card gives nullptr. A face-down seat cannot be searched by value, so
// its first sprite stands in: sprite 2 here, because chair 1 was dealt from 2 on.
TYPED_TEST(CardGameViewOnBoth, LookupsSkipAMissingOwnCardAndTakeAFaceDownSeatsFirstCard) {
  TypeParam t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.Deal(0, 0, {C(3), C(4)});
  t.Deal(1, 2, {-1, -1});
  EXPECT_EQ(t.view->FindSeatSprite(0, C(9)), nullptr);
  EXPECT_EQ(t.view->FindSeatSprite(1, C(9)), t.view->GetSprite(2));
  EXPECT_EQ(t.view->FindSeatSprite(0, C(4)), t.view->GetSprite(1));
}

TYPED_TEST(CardGameViewOnBoth, DraggingPastEitherEndOfTheHandReachesTheEndCard) {
  struct Row {
    const char* name;
    int fromOrder;
    bool right;
    int lo, hi;
  };
  // overLast: the pointer on the right edge of the last card, which no other card covers.
  struct Case : Row {
    bool overLast;
  };
  // A range runs from the card where the drag began to the end card on the pointer's side, both
  // included. Of the six orders 0..5, a start at 2 to the right marks 2..5, and a start at 3 to
  // the left marks 0..3.
  const Case rows[] = {{{"past the right end", 2, true, 2, 5}, false},
                       {{"past the left end", 3, false, 0, 3}, false},
                       {{"over the last card", 1, true, 1, 5}, true}};
  for (const Case& r : rows) {
    SCOPED_TRACE(r.name);
    TypeParam t;
    // A new table for each row, so no drag mark of the row before can make an assertion pass.
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.Deal(0, 0, {C(3), C(4), C(5), C(6), C(7), C(8)});
    CCardSprite* from = t.view->FindSeatSpriteAt(0, r.fromOrder);
    ASSERT_NE(from, nullptr);
    // The press has to come first, as it gives the drag its starting card.
    t.Event(kCmdCardLDown, reinterpret_cast<uintptr_t>(from));
    engine::InputState in;
    // 5000 pixels to either side lies far beyond the hand, so the pointer is over no card at all.
    in.pointerX = r.right ? 5000 : -5000;
    if (r.overLast) {
      engine::PictureEntity* last = t.view->FindSeatSpriteAt(0, 5)->GetPicture();
      ASSERT_NE(last, nullptr);
      ASSERT_GT(last->GetWidth(), 0);
      // One pixel inside the right edge, so the pointer is still on the last card. The width was
      // checked first, since a picture without size would make this position meaningless.
      in.pointerX = static_cast<int32_t>(last->GetRight()) - 1;
    }
    t.Event(kCmdCardLDrag, reinterpret_cast<uintptr_t>(from), reinterpret_cast<uintptr_t>(&in));
    for (int order = 0; order < 6; ++order) {
      // Compares all six cards, so a mark outside the range fails the row just as a missing one
      // does.
      EXPECT_EQ(t.view->FindSeatSpriteAt(0, order)->dragMark, order >= r.lo && order <= r.hi ? 1 : 0)
          << order;
    }
  }
}

TYPED_TEST(CardGameViewOnBoth, RightClicksAndHover) {
  TypeParam t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.Deal(0, 0, {C(3), C(4), C(5), C(9), C(11)});
  // A lead, so a single card can be played without having to beat anything.
  t.OwnTurn(-1, {}, 0);
  // A right click on the empty table lowers every raised card.
  t.OwnSprite(C(3))->Raise();
  t.OwnSprite(C(4))->Raise();
  engine::InputState empty;
  t.Event(kCmdViewTableRightClick, 0, reinterpret_cast<uintptr_t>(&empty));
  EXPECT_TRUE(t.Raised().empty());
  // A right click on a card plays the raised cards.
  t.OwnSprite(C(9))->Raise();
  // Raise() is called on the sprite itself and not through a click on the view, so the play button
  // is brought up to date by hand.
  t.view->UpdatePlayButton();
  ASSERT_TRUE(t.view->GetPlayButton()->IsEnabled());
  const size_t before = t.h.Transport().sent.size();
  // The clicked 3 is not raised. It only triggers the play, and what goes out is the raised 9.
  t.Event(kCmdCardRDown, reinterpret_cast<uintptr_t>(t.OwnSprite(C(3))));
  ASSERT_EQ(t.CountSent(ids::kReqThrow, before), 1u);
  // Hover lifts a card only more than 300 ms after its raise (the landlord view's own hover
  // has its own rows).
  if constexpr (TypeParam::kLandlord) return;
  struct Row {
    uint32_t after;
    int lifted;
  };
  // The two rows sit on either side of the limit: at exactly 300 ms the card stays down, and at
  // 301 ms it lifts.
  for (const Row& r : {Row{300, 0}, Row{301, 1}}) {
    CCardSprite* s = t.OwnSprite(C(11));
    // Clears the result of the row before; the stamp that follows restarts the time the hover is
    // measured from.
    s->hover = 0;
    s->RaiseAndStamp();
    t.h.Advance(r.after);
    t.Event(kCmdCardEnter, reinterpret_cast<uintptr_t>(s));
    EXPECT_EQ(s->hover, r.lifted) << r.after;
  }
}

// Cards are grouped by value and a group is taken only when its size fits. With one 3, two 5s and
// three 9s, singles raise just the 3 and pairs just the 5s; the triple is not split for either.
TYPED_TEST(CardGameViewOnBoth, TypeSelectionsRaiseValueGroups) {
  TypeParam t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.Deal(0, 0, {C(3), C(5), C(5, 1), C(9), C(9, 1), C(9, 2)});
  t.view->SelectSingles(kCmdViewSelectSingles);
  EXPECT_EQ(t.Raised(), (std::vector<int32_t>{C(3)}));
  t.view->SelectSingles(kCmdViewSelectSingles);  // the same button twice: the hand goes down
  EXPECT_TRUE(t.Raised().empty());
  // Lowering the hand also forgets the last selection, so the next press of the same button
  // selects again.
  EXPECT_EQ(t.view->GetLastTypeSelect(), 0u);
  t.view->SelectPairs(kCmdViewSelectPairs);
  EXPECT_EQ(t.Raised(), (std::vector<int32_t>{C(5), C(5, 1)}));
  // A selection that finds nothing still lowers the pair raised before it.
  t.view->SelectBombs(kCmdViewSelectBombs);  // no group of 4 to 8, no four jokers
  EXPECT_TRUE(t.Raised().empty());
}

TEST(CardGameViewSelection, SortButtonsWalkTheModes) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  TestView& v = *t.view;
  ASSERT_EQ(v.GetSortMode(), 1);
  // Compares the keys of two image references: the one the button shows and the one looked up by
  // name. The null check keeps a picture that failed to load from passing as a match.
  const auto shows = [&](const char* image) {
    engine::ImageRef shown, wanted;
    v.GetSortButton(CCardGameView::kSortBigButton)->GetPicture()->GetImageRef(&shown);
    v.GetImageRef(&wanted, image, 0);
    return wanted.image != nullptr && shown.key == wanted.key;
  };
  // Sorting by rank switches between modes 1 and 4, and the button's picture changes with each
  // switch.
  v.SortByRank();
  EXPECT_EQ(v.GetSortMode(), 4);
  EXPECT_TRUE(shows("btn_SortSmall"));
  v.SortByRank();
  EXPECT_EQ(v.GetSortMode(), 1);
  EXPECT_TRUE(shows("btn_SortBig"));
  // Set directly, so the step from 6 to 5 can be tested apart from how mode 6 is entered.
  v.sortMode_ = 6;
  v.savedSortMode_ = 4;
  v.SortByCount();
  EXPECT_EQ(v.GetSortMode(), 5);
  EXPECT_EQ(v.GetSavedSortMode(), 4);  // coming from 6 keeps the saved mode
  // Starts the suit button from mode 1; it goes to 3, and a second press leads back to 1.
  v.sortMode_ = 1;
  v.SortBySuit();
  EXPECT_EQ(v.GetSortMode(), 3);
  v.SortBySuit();
  EXPECT_EQ(v.GetSortMode(), 1);
  EXPECT_EQ(v.GetLastTypeSelect(), 0u);
}

TYPED_TEST(CardGameViewOnBoth, SwitchingOnWaitsFiveSecondsAfterItWentOff) {
  TypeParam t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  auto& v = *t.view;
  size_t mark = t.h.Transport().sent.size();
  // The toggle only sends the request. The state changes later, when the line for chair 0 is
  // shown, so the test calls ShowTrusteeOnLine and ShowTrusteeOffLine itself.
  v.ToggleTrustee();
  EXPECT_EQ(t.InnerIds(mark), (std::vector<int32_t>{ids::kInnerTrusteeOn}));
  v.ShowTrusteeOnLine(0);
  EXPECT_EQ(v.IsTrusteeOn(), 1);
  v.ShowTrusteeOffLine(0);
  EXPECT_EQ(v.IsTrusteeOn(), 0);
  // The wait runs from the moment the off line was shown. Three of the five seconds have passed
  // here, so the toggle sends nothing and answers with a chat line.
  t.h.Advance(3000);
  mark = t.h.Transport().sent.size();
  t.h.Chat().Clear();
  v.ToggleTrustee();
  EXPECT_TRUE(t.InnerIds(mark).empty());
  EXPECT_TRUE(t.h.Chat().Contains("您还需要3秒才能再次开启托管功能"));
  // 3000 + 2000 ms makes the full five seconds, and the toggle works again. The mark dates from
  // before the refused try, so the single id proves that only the second try sent a request.
  t.h.Advance(2000);
  v.ToggleTrustee();
  EXPECT_EQ(t.InnerIds(mark), (std::vector<int32_t>{ids::kInnerTrusteeOn}));
}

TYPED_TEST(CardGameViewOnBoth, LinesOfAnotherPlayerAndOfALookerOn) {
  {
    TypeParam t;
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.h.Chat().Clear();
    // For another chair the badge goes on that chair's board alone; the own trustee state stays
    // off and the chat gets no line.
    t.view->ShowTrusteeOnLine(1);
    EXPECT_TRUE(t.BadgeShown(1));
    EXPECT_FALSE(t.BadgeShown(0));
    EXPECT_TRUE(t.h.Chat().Lines().empty());
    EXPECT_EQ(t.view->IsTrusteeOn(), 0);
  }
  {
    HarnessOptions o = TypeParam::Options();
    o.lookOn = 1;
    TypeParam t(o);
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.h.Chat().Clear();
    // A looker-on sits behind chair 0 without being its player, so the line for that chair writes
    // no chat and leaves the off time at 0, which would otherwise start the five-second wait.
    t.view->ShowTrusteeOffLine(0);
    EXPECT_TRUE(t.h.Chat().Lines().empty());
    EXPECT_EQ(t.view->GetTrusteeOffTime(), 0u);
  }
}

// The ticks are called directly, without the timer. realTimeOut stays false, so the request list
// holds just what the clock itself sends.
TEST(CardGameViewClock, TicksCountDownThenTimeOutOnceAndReportOverTime) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  TestView& v = *t.view;
  engine::NumberText* clock = v.GetClock();
  ASSERT_NE(clock, nullptr);
  clock->SetNumber(1);
  v.OnClockTick();
  EXPECT_EQ(clock->GetNumber(), 0);
  const size_t mark = t.h.Transport().sent.size();
  // The clock already stands at 0. Over these 26 ticks the time-out fires once and not again,
  // while three over-time hints go to the server.
  for (int i = 0; i < 26; ++i) v.OnClockTick();
  EXPECT_EQ(v.timeOuts, 1);
  EXPECT_EQ(t.InnerIds(mark), (std::vector<int32_t>{ids::kInnerTimeOutHint, ids::kInnerTimeOutHint,
                                                     ids::kInnerTimeOutHint}));
  // A negative number means that the clock is not counting: a tick leaves it as it is and sends
  // nothing.
  clock->SetNumber(-1);
  const size_t mark2 = t.h.Transport().sent.size();
  v.OnClockTick();
  EXPECT_EQ(clock->GetNumber(), -1);
  EXPECT_EQ(t.h.Transport().sent.size(), mark2);
}

// The second start must not add a second timer. With two of them running, 3.1 seconds would give
// six ticks instead of three.
TYPED_TEST(CardGameViewOnBoth, StartingTheClockTwiceStillTicksOncePerSecond) {
  TypeParam t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  auto& v = *t.view;
  v.GetClock()->SetNumber(50);
  v.StartClock();
  v.StartClock();
  t.h.Pump();
  // Each tick counts the clock down by one.
  const auto ticks = [&] {
    // The landlord view has no tick counter, so its ticks are worked out from how far the clock
    // has come down from 50.
    if constexpr (TypeParam::kLandlord) {
      return 50 - v.GetClock()->GetNumber();
    } else {
      return v.ticks;
    }
  };
  const int before = ticks();
  // The extra 100 ms puts the check clearly after the third tick and well before the fourth.
  t.h.Advance(3100);
  EXPECT_EQ(ticks() - before, 3);
  EXPECT_EQ(v.GetClock()->GetNumber(), 47);
  v.StopClock();
  // Two more seconds would bring two ticks if the timer were still running after the stop.
  t.h.Advance(2000);
  EXPECT_EQ(ticks() - before, 3);
  EXPECT_FALSE(v.GetClock()->IsVisible());
}

// The room's configuration decides which start request is sent. A refusal in words gives the
// button back; a failed send in a plain room leaves it hidden, and closes the client only if it
// was opened from a hall.
TEST(CardGameViewStart, RefusedStartsByRoom) {
  struct Row {
    const char* name;
    uint32_t configs;
    bool standalone;
    uint32_t request;
    bool buttonBack;
    bool closes;
    Outcome answer;
  };
  const Row rows[] = {
      {"idle-kick room", 0xC0, true, ids::kReqStartChecked, true, false, Outcome::Text("refused")},
      {"plain room, standalone", 0, true, ids::kReqStart, false, false, Outcome::SendFailure()},
      {"plain room, from a hall", 0, false, ids::kReqStart, false, true, Outcome::SendFailure()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HarnessOptions o = Options();
    o.roomConfigs = r.configs;
    Table t(o);
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.h.App().SetStandalone(r.standalone ? 1 : 0);
    // Drops any answers left from the start-up, so the start request gets this row's answer.
    t.h.Transport().script.clear();
    t.h.Transport().script.push_back(r.answer);
    const size_t mark = t.h.Transport().sent.size();
    t.view->OnStart();
    EXPECT_EQ(t.CountSent(r.request, mark), 1u);
    EXPECT_EQ(t.Visible(t.view->GetStartButton()), r.buttonBack);
    // The close is looked for after some time has run and not straight after OnStart().
    t.h.Advance(200);
    EXPECT_EQ(t.h.Closed(), r.closes);
  }
}

TYPED_TEST(CardGameViewOnBoth, AskingToSeeCardsLocksTheButtonFor15Seconds) {
  HarnessOptions o = TypeParam::Options();
  o.lookOn = 1;
  TypeParam t(o);
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.Info().SetTableStatus(0x101);
  engine::Button* ask = t.view->GetAskViewButton();
  ASSERT_NE(ask, nullptr);
  // Switched on by hand, so the disabled state seen later can come only from the request.
  ask->Enable(true);
  t.h.Chat().Clear();
  const size_t mark = t.h.Transport().sent.size();
  t.view->AskCardView();
  EXPECT_EQ(t.CountSent(ids::kReqAskCardView, mark), 1u);
  EXPECT_FALSE(ask->IsEnabled());
  ASSERT_EQ(t.h.Chat().Lines().size(), 1u);
  EXPECT_NE(t.h.Chat().Lines()[0].find("<c=2906200>请求"), std::string::npos);
  // 14.9 seconds and then 15.1 seconds enclose the 15-second lock without relying on the exact
  // millisecond.
  t.h.Advance(14900);
  EXPECT_FALSE(ask->IsEnabled());
  t.h.Advance(200);
  EXPECT_TRUE(ask->IsEnabled());
}

TEST(CardGameViewNotices, PlayerStartedMarksTheBoard) {
  struct Row {
    const char* name;
    bool match;
    int chair;
    bool line;
    bool mark;
  };
  // The own start is marked but not told in the chat, another player's start does both, and in a
  // match neither happens.
  const Row rows[] = {{"own chair", false, 0, false, true},
                      {"another chair", false, 1, true, true},
                      {"in a match", true, 1, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HarnessOptions o = Options();
    o.match = r.match;
    Table t(o);
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.h.Chat().Clear();
    t.view->OnPlayerStarted(r.chair);
    EXPECT_EQ(t.h.Chat().Contains("已经开始"), r.line);
    EXPECT_EQ(t.MarkShown(r.chair), r.mark);
  }
}

// An angle bracket opens a tag in a chat line, so a name has to have its brackets escaped with #.
// Two lines are written, one for the start and one for going offline, and both have to show
// a#<b#>; the raw name cannot hide in that text because the # splits it.
TYPED_TEST(CardGameViewOnBoth, PlayerNamesInChatLinesAreEscaped) {
  HarnessOptions o = TypeParam::Options();
  o.others = {{2002, 1, "a<b>"}, {2003, 2, "Righty"}};
  TypeParam t(o);
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.h.Chat().Clear();
  t.view->OnPlayerStarted(1);
  t.view->OnPlayerOffline(2002);
  EXPECT_EQ(t.h.Chat().Count("a#<b#>"), 2u);
  EXPECT_EQ(t.h.Chat().Count("a<b>"), 0u);
}

TEST(CardGameViewNotices, HandStartLines) {
  struct Row {
    int round;
    const char* expected;
  };
  // Round 0 is a hand outside the elimination rounds and names the table; round 3 is written with
  // the Chinese numeral that RoundNumberText(3) returns.
  for (const Row& r : {Row{0, "<第7桌,第"}, Row{3, "淘汰赛第三轮"}}) {
    SCOPED_TRACE(r.round);
    HarnessOptions o = Options();
    o.match = true;
    Table t(o);
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.h.App().SetEliminationRound(r.round);
    t.h.Chat().Clear();
    t.view->OnGameStart();
    EXPECT_TRUE(t.h.Chat().Contains(r.expected));
    // The words about the base stand in the plain line alone, so the two kinds of line cannot both
    // appear.
    EXPECT_EQ(t.h.Chat().Contains("基础"), r.round == 0);
  }
}

TYPED_TEST(CardGameViewOnBoth, OfflineAndComeBack) {
  TypeParam t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  // The own chair as a player: the server is told, nothing is shown.
  size_t mark = t.h.Transport().sent.size();
  t.h.Chat().Clear();
  // 1001 is the own user. This client is plainly still running, so it answers the server that it
  // is back instead of reporting itself offline.
  t.view->OnPlayerOffline(1001);
  EXPECT_EQ(t.InnerIds(mark), (std::vector<int32_t>{ids::kInnerBack}));
  EXPECT_TRUE(t.h.Chat().Lines().empty());
  // A come-back for a chair not marked offline changes nothing.
  t.view->OnTableMessage(TableMessage(ids::kInnerComeBack, {1}).data(), 24);
  EXPECT_TRUE(t.h.Chat().Lines().empty());
  // Another chair: a line and its mark; its come-back clears the mark.
  t.view->OnPlayerOffline(2002);
  EXPECT_TRUE(t.h.Chat().Contains("掉线了"));
  EXPECT_EQ(t.Board(1)->IsOffline(), 1);
  // Kept in a variable so that data and size come from the same body: 20 header bytes and one data
  // word, the chair.
  const std::vector<uint8_t> back = TableMessage(ids::kInnerComeBack, {1});
  t.view->OnTableMessage(back.data(), back.size());
  EXPECT_TRUE(t.h.Chat().Contains("重新回到了游戏"));
  EXPECT_EQ(t.Board(1)->IsOffline(), 0);
}

TYPED_TEST(CardGameViewOnBoth, ARefusalTurnsOnlyTheAskingLookersWatchedHandFaceDown) {
  struct Row {
    const char* name;
    int32_t asker;
    bool faceDown;
  };
  // The watched hand stays dealt in both rows; what differs is whether the asker's user id is the
  // own 1001.
  const Row rows[] = {{"this looker-on", 1001, true}, {"another looker-on", 4444, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HarnessOptions o = TypeParam::Options();
    o.lookOn = 1;
    TypeParam t(o);
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.Deal(0, 0, {C(3), C(4)});
    // The asker stands in word 4. The view has to compare it with the own id, because the same
    // answer reaches lookers-on who did not ask.
    const std::vector<uint8_t> body = Words({2002, 300, 7, 0, r.asker, 0});
    t.view->OnCardViewAnswer(body.data(), body.size());
    EXPECT_EQ(t.view->GetSprite(0)->card == -1, r.faceDown);
    EXPECT_EQ(t.view->GetSprite(0)->faceShown == 0, r.faceDown);
  }
}

TYPED_TEST(CardGameViewOnBoth, TableMessagesByInnerId) {
  TypeParam t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.Deal(1, 0, {-1, -1});
  // Same data as the message below and a different inner id, so the id alone decides that this one
  // has no effect.
  const std::vector<uint8_t> ignored = TableMessage(ids::kInner19840336, {0, 1, 2, C(3), C(4)});
  t.view->OnTableMessage(ignored.data(), ignored.size());
  EXPECT_EQ(t.Shown(), 0);
  EXPECT_EQ(t.view->GetSprite(0)->faceShown, 0);
  const std::vector<uint8_t> shown = TableMessage(ids::kInnerCardsShown, {0, 1, 2, C(3), C(4)});
  t.view->OnTableMessage(shown.data(), shown.size());
  EXPECT_EQ(t.Shown(), 1);
  EXPECT_EQ(t.view->GetSprite(0)->faceShown, 1);
  // An inner length past the body is refused.
  t.Deal(1, 0, {-1, -1});
  // Declares 400 data bytes where 20 follow. The view has to drop such a message before reading
  // cards, so the count stays at 1 and the newly dealt hand stays hidden.
  const std::vector<uint8_t> longer = TableMessage(ids::kInnerCardsShown, {0, 1, 2, C(3), C(4)}, 400);
  t.view->OnTableMessage(longer.data(), longer.size());
  EXPECT_EQ(t.Shown(), 1);
  EXPECT_EQ(t.view->GetSprite(0)->faceShown, 0);
}

TYPED_TEST(CardGameViewOnBoth, AReplyIsHandledOnceAsATableMessage) {
  TypeParam t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  const int32_t chair = 0;
  // The request fails on the way out, so there is no reply to handle and the trustee state has to
  // stay off.
  t.h.Transport().script.push_back(Outcome::SendFailure());
  EXPECT_EQ(t.view->SendGameRequest(ids::kInnerTrusteeOn, 4, &chair, 1), CCardGameView::kNoReply);
  EXPECT_EQ(t.view->IsTrusteeOn(), 0);
  // The test view counts the table messages it is handed; the landlord view shows the reply.
  if constexpr (!TypeParam::kLandlord) {
    EXPECT_EQ(t.view->tableMessages, 0);
  }
  // The reply's body is itself a table message. It goes through OnTableMessage, which switches the
  // trustee on without a separate notice.
  t.h.Transport().script.push_back(Outcome::Reply(ids::kReplyOk, TableMessage(ids::kInnerTrusteeOn, {0})));
  EXPECT_EQ(t.view->SendGameRequest(ids::kInnerTrusteeOn, 4, &chair, 1), CCardGameView::kReplyOk);
  if constexpr (!TypeParam::kLandlord) {
    // Exactly one: handling the reply both in the request and again as a notice would count two.
    EXPECT_EQ(t.view->tableMessages, 1);
  }
  EXPECT_EQ(t.view->IsTrusteeOn(), 1);
}

TYPED_TEST(CardGameViewOnBoth, RefusedPlaysAndPassesGiveTheTurnBack) {
  for (const bool play : {true, false}) {
    SCOPED_TRACE(play ? "play" : "pass");
    TypeParam t;
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.Deal(0, 0, {C(3), C(9), C(12)});
    // Dealt from sprite 10, clear of the own three cards in sprites 0 to 2.
    t.Deal(1, 10, {-1, -1, -1});
    // The 9 and the queen both beat a single 5, so the turn stays open for a play and a pass
    // alike.
    t.OwnTurn(1, {C(5, 1)}, 0x1);
    ASSERT_TRUE(t.Visible(t.view->GetPlayButton()));
    t.h.Chat().Clear();
    // The server's refusal comes as a text. The view has to show it in the chat and bring back
    // both buttons, or the player would be left without a move.
    t.h.Transport().script.push_back(Outcome::Text("not now"));
    if (play) {
      t.OwnSprite(C(9))->Raise();
      t.view->UpdatePlayButton();
      t.view->ThrowSelected();
    } else {
      t.view->Pass();
    }
    EXPECT_EQ(t.CountSent(play ? ids::kReqThrow : ids::kReqPass), 1u);
    EXPECT_TRUE(t.Visible(t.view->GetPlayButton()));
    EXPECT_TRUE(t.Visible(t.view->GetPassButton()));
    EXPECT_TRUE(t.h.Chat().Contains("not now"));
  }
}

TEST(CardGameViewFamily, ThrownCardsTakeTheServersOrderOnlyInModes4And6) {
  struct Row {
    int mode;
    bool highestFirst;
  };
  for (const Row& r : {Row{4, false}, Row{6, false}, Row{1, true}}) {
    SCOPED_TRACE(r.mode);
    Table t;
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.view->sortMode_ = r.mode;
    // Six hidden cards against a throw of five, so one of them stays in the hand and the search
    // below has to look at the state as well as the order.
    t.Deal(1, 0, {-1, -1, -1, -1, -1, -1});
    t.Info().SetTableStatus(0x101);
    const std::vector<int32_t> straight = {C(3), C(4), C(5), C(6), C(7)};
    // Twelve header words, then the play: its type, two words left at 0, the number of cards, and
    // the cards themselves.
    std::vector<int32_t> body(12, 0);
    body[3] = 1;   // chair
    body[5] = 2;   // next chair
    body[7] = 20;  // seconds
    body.insert(body.end(), {0x40, 0, 0, 5});
    body.insert(body.end(), straight.begin(), straight.end());
    const std::vector<uint8_t> bytes = Words(body);
    t.view->OnCardsThrown(bytes.data(), bytes.size());
    EXPECT_EQ(t.view->data.table.lastChair, 1);
    const CCardSprite* first = nullptr;
    for (int i = 0; i < 6; ++i) {
      const CCardSprite* s = t.view->GetSprite(i);
      if (s->handState == kSpriteOnTable && s->order == 0) first = s;
    }
    ASSERT_NE(first, nullptr);
    // The server sent the cards from 3 up to 7. Modes 4 and 6 keep that, so the first is the 3;
    // mode 1 turns the order round and puts the 7 first.
    EXPECT_EQ(first->card, r.highestFirst ? C(7) : C(3));
  }
}

TEST(CardGameViewFamily, ASkippedThrownCardKeepsItsIndexAndABombOfThreeIsSilent) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.Deal(1, 0, {-1, -1, -1, -1});
  std::vector<int32_t> body(12, 0);
  body[3] = 1;
  body[5] = 2;
  // Says three cards, but the middle one is -1. Only two sprites go to the table, and the second 8
  // keeps index 2 instead of closing up to 1.
  body.insert(body.end(), {0x1000, 0, 0, 3, C(8), -1, C(8, 1)});
  const std::vector<uint8_t> bytes = Words(body);
  // Sounds played before this point do not count; the loop below starts from here.
  const size_t sounds = t.h.Music()->played.size();
  t.view->OnCardsThrown(bytes.data(), bytes.size());
  t.h.Pump();
  for (size_t i = sounds; i < t.h.Music()->played.size(); ++i) {
    EXPECT_EQ(t.h.Music()->played[i].name.find("Snd_Bomb"), std::string::npos);
  }
  std::vector<int> orders;
  for (int i = 0; i < 4; ++i) {
    if (t.view->GetSprite(i)->handState == kSpriteOnTable) orders.push_back(t.view->GetSprite(i)->order);
  }
  std::sort(orders.begin(), orders.end());
  EXPECT_EQ(orders, (std::vector<int>{0, 2}));
}

TEST(CardGameViewFamily, ThrownCardsLeaveOneAfterAnother) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.Deal(1, 0, {-1, -1, -1, -1});
  t.Info().SetTableStatus(0x101);
  std::vector<int32_t> body(12, 0);
  body[3] = 1;
  body[5] = 2;
  body.insert(body.end(), {0x4, 0, 0, 3, C(8), C(8, 1), C(8, 2)});
  const std::vector<uint8_t> bytes = Words(body);
  t.view->OnCardsThrown(bytes.data(), bytes.size());
  // Filed by their order on the table, because which sprites were picked from the hidden hand is
  // not fixed.
  CCardSprite* cards[3] = {};
  for (int i = 0; i < 4; ++i) {
    CCardSprite* s = t.view->GetSprite(i);
    if (s->handState == kSpriteOnTable && s->order >= 0 && s->order < 3) cards[s->order] = s;
  }
  ASSERT_TRUE(cards[0] && cards[1] && cards[2]);
  // Taken before any time passes, so a later difference means that the card has begun to move.
  double x0[3];
  for (int i = 0; i < 3; ++i) x0[i] = cards[i]->GetPicture()->GetX();
  // Each card waits 30 ms more than the one before it.
  t.h.Advance(45);
  // The third card starts 60 ms after the first, so at 45 ms the first is on its way and the third
  // still rests at its old place.
  EXPECT_NE(cards[0]->GetPicture()->GetX(), x0[0]);
  EXPECT_EQ(cards[2]->GetPicture()->GetX(), x0[2]);
  // Long enough for the last card to start and to land as well.
  t.h.Advance(400);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cards[i]->inFlight, 0) << i;
}

TEST(CardGameViewFamily, ANewRoundPassClearsTheTableBeforeTheNextSeat) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.Info().SetTableStatus(0x101);
  t.Deal(1, 0, {-1, -1});
  // A card from an earlier play of chair 2, placed by hand. Chair 2 is also the one to lead next,
  // so the test shows that its old cards leave the table too.
  t.view->GetSprite(5)->chair = 2;
  t.view->GetSprite(5)->handState = kSpriteOnTable;
  t.view->data.table.lastChair = 2;
  // Chair 1 passes; everybody passed: chair 2 leads.
  const std::vector<uint8_t> pass = Words({0, 0, 1, 0, 2, 1, 0, 0, 20});
  t.view->OnPass(pass.data(), pass.size());
  // Back to -1, so the next player leads and has nothing to beat.
  EXPECT_EQ(t.view->data.table.lastChair, -1);
  EXPECT_EQ(t.view->GetSprite(5)->handState, kSpriteOut);
  EXPECT_EQ(t.Info().GetCurrentChair(), 2);
  // The last word of the message, the seconds for the move, ends up in the next chair's record.
  EXPECT_EQ(t.view->data.chairs[2].word0, 20);
}

TEST(CardGameViewFamily, TheOwnTurnPassesByItselfOrPromptsWhenNothingBeats) {
  {
    Table t;
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.Deal(0, 0, {C(3), C(4)});
    // A 3 and a 4 cannot answer three 9s, so a pass is set to go out by itself.
    t.OwnTurn(1, {C(9), C(9, 1), C(9, 2)}, 0x4);
    EXPECT_NE(t.view->GetAutoPassAction(), 0u);
    const size_t mark = t.h.Transport().sent.size();
    // The pass leaves after about one second: none at 900 ms, and exactly one at 1100 ms.
    t.h.Advance(900);
    EXPECT_EQ(t.CountSent(ids::kReqPass, mark), 0u);
    t.h.Advance(200);
    EXPECT_EQ(t.CountSent(ids::kReqPass, mark), 1u);
  }
  {
    Table t;
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.Deal(0, 0, {C(3), C(4), C(6), C(8)});
    // Here four single cards face a joker. No pass is scheduled; the view shows a prompt and
    // leaves the pass to the player.
    t.OwnTurn(1, {C(17)}, 0x1);
    EXPECT_EQ(t.view->GetAutoPassAction(), 0u);
    EXPECT_TRUE(t.Visible(t.view->GetPassPrompt()));
  }
}

TYPED_TEST(CardGameViewOnBoth, HidingThePlayButtonsCancelsTheAutomaticPass) {
  TypeParam t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  // The family view passes by itself whenever nothing beats; the landlord view only with a last
  // card against a play of several (its own rows).
  if constexpr (TypeParam::kLandlord) {
    t.Deal(0, 0, {C(3)});
  } else {
    t.Deal(0, 0, {C(3), C(4)});
  }
  t.OwnTurn(1, {C(9), C(9, 1), C(9, 2)}, 0x4);
  // Makes sure that a pass really is waiting; without it the test would succeed with nothing to
  // cancel.
  ASSERT_NE(t.view->GetAutoPassAction(), 0u);
  t.view->HidePlayButtons();
  const size_t mark = t.h.Transport().sent.size();
  // Well past the second after which the pass would have been sent.
  t.h.Advance(1500);
  EXPECT_EQ(t.CountSent(ids::kReqPass, mark), 0u);
}

TEST(CardGameViewFamily, DraggedCardsPickTheBestPlayOnALead) {
  struct Row {
    const char* name;
    std::vector<int32_t> hand;
    size_t raised;    // cards raised after the drag
    int values;       // different values among them
  };
  const Row rows[] = {
      // The family's straights are five cards: 5005 for the straight, 2006 for the airplane.
      {"a straight over two triples",
       {C(3), C(3, 1), C(3, 2), C(4), C(4, 1), C(4, 2), C(5), C(6), C(7), C(8)}, 5, 5},
      {"four cards: no pick", {C(3), C(4), C(9), C(12)}, 4, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Table t;
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.Deal(0, 0, r.hand);
    t.OwnTurn(-1, {}, 0);
    // Marks the whole hand as if the pointer had been drawn across all of it; ApplyDragSelection
    // then decides what to raise.
    for (int i = 0; i < static_cast<int>(r.hand.size()); ++i) t.view->GetSprite(i)->dragMark = 1;
    t.view->ApplyDragSelection();
    const std::vector<int32_t> raised = t.Raised();
    EXPECT_EQ(raised.size(), r.raised);
    // Tells the two picks apart: a straight of five has five values, while the two triples would
    // raise six cards of two values. Four dragged cards are raised just as they are.
    EXPECT_EQ(cardview::CountDistinctValues(raised.data(), static_cast<int>(raised.size())), r.values);
  }
}

TEST(CardGameViewFamily, TimeOutsLeadTheLowestSingleAndPlayOutAWholeHand) {
  {
    Table t;
    ASSERT_TRUE(t.Open()) << t.h.Error();
    // Lets the call through to the family's own time-out, which is what this test is about.
    t.view->realTimeOut = true;
    // 3333 88 10 2: the lowest card is inside a bomb; the lowest single is the ten.
    t.Deal(0, 0, {C(3), C(3, 1), C(3, 2), C(3, 3), C(8), C(8, 1), C(10), C(15)});
    t.OwnTurn(-1, {}, 0);
    const size_t mark = t.h.Transport().sent.size();
    t.view->OnTimeOut();
    ASSERT_EQ(t.CountSent(ids::kReqThrow, mark), 1u);
    std::vector<uint8_t> body;
    for (const auto& sent : t.h.Transport().sent) {
      if (sent.id == ids::kReqThrow) body = sent.body;
    }
    // The number of cards lies at byte 60 and the first card at byte 64, so one card needs 68
    // bytes.
    ASSERT_GE(body.size(), 68u);
    int32_t count, card;
    std::memcpy(&count, body.data() + 60, 4);
    std::memcpy(&card, body.data() + 64, 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(card, C(10));
    // The time-out asks for trustee as well.
    EXPECT_EQ(t.InnerIds(mark), (std::vector<int32_t>{ids::kInnerTrusteeOn}));
  }
  {
    Table t;
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.view->realTimeOut = true;
    t.Deal(0, 0, {C(9), C(9, 1)});
    // The partner (chair 1) played a pair of 5s: only the whole hand beats it, and it goes.
    t.OwnTurn(1, {C(5), C(5, 1)}, 0x2);
    const size_t mark = t.h.Transport().sent.size();
    t.view->OnTimeOut();
    // The partner's play would be a reason to hold back, but the pair of 9s empties the hand, so
    // it is played instead of a pass.
    EXPECT_EQ(t.CountSent(ids::kReqThrow, mark), 1u);
    EXPECT_EQ(t.CountSent(ids::kReqPass, mark), 0u);
  }
}

TEST(CardGameViewFamily, ThrowsThatDoNotReadOrDoNotBeatSendNothing) {
  struct Row {
    const char* name;
    int lastChair;
    std::vector<int32_t> last;
    int32_t type;
    std::vector<int32_t> cards;
  };
  // A 3 with a 9 forms no play, and a 4 is lower than the queen on the table. Both are stopped in
  // the client before a request is built.
  const Row rows[] = {
      {"no reading", -1, {}, 0, {C(3), C(9)}},
      {"does not beat", 1, {C(12)}, 0x1, {C(4)}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Table t;
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.Deal(0, 0, {C(3), C(4), C(9)});
    t.OwnTurn(r.lastChair, r.last, r.type);
    const size_t mark = t.h.Transport().sent.size();
    EXPECT_EQ(t.view->ThrowCards(r.cards.data(), static_cast<int>(r.cards.size())), CCardGameView::kNoReply);
    // Compares the length of the whole list, so a request of any kind would fail the row.
    EXPECT_EQ(t.h.Transport().sent.size(), mark);
  }
}

TEST(CardGameViewFamily, CompletingASelectionThatTwoPlaysContainChangesNothing) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  // Following a straight, three straights of the hand hold the raised 7.
  t.Deal(0, 0, {C(4), C(5), C(6), C(7), C(8), C(9), C(10)});
  // To beat 3 to 7 the hand has 4 to 8, 5 to 9 and 6 to 10, and each of them holds the 7. With no
  // single answer the selection is not completed, and the 7 stays raised alone.
  t.OwnTurn(1, {C(3, 1), C(4, 1), C(5, 1), C(6, 1), C(7, 1)}, 0x40);
  t.OwnSprite(C(7))->Raise();
  EXPECT_EQ(t.view->CompleteSelection(), 0);
  EXPECT_EQ(t.Raised(), (std::vector<int32_t>{C(7)}));
}

TEST(CardGameViewLayout, SortAndActionButtonsKeepTheirDistances) {
  // Odd widths, so halving has to round down: 1001 gives 500 and 1279 gives 639.
  for (const int width : {1001, 1279}) {
    SCOPED_TRACE(width);
    Table t;
    ASSERT_TRUE(t.Open()) << t.h.Error();
    t.Relayout(width, 700);
    TestView& v = *t.view;
    // Distances from the right edge by button index, which do not follow the order on the screen.
    // At width 1001 button 0 stands at 894, and button 4 is the leftmost at 834.
    const int offsets[] = {107, 77, 47, 17, 167, 137};
    for (int i = 0; i < 6; ++i) {
      ASSERT_NE(v.GetSortButton(i), nullptr);
      EXPECT_EQ(static_cast<int>(v.GetSortButton(i)->GetX()), width - offsets[i]) << i;
      EXPECT_EQ(static_cast<int>(v.GetSortButton(i)->GetY()), 700 - 17);
    }
    // Pass, play and hint stand in a row 80 pixels apart, with the play button at the middle of
    // the window.
    EXPECT_EQ(v.GetPlayButton()->GetX() - v.GetPassButton()->GetX(), 80);
    EXPECT_EQ(v.GetHintButton()->GetX() - v.GetPlayButton()->GetX(), 80);
    EXPECT_EQ(static_cast<int>(v.GetPlayButton()->GetX()), width / 2);
  }
}

TEST(CardGameViewInfoBox, TheBoxesShareOneCanvas) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.view->ShowInfoBox();
  engine::TextEntity* first = t.view->GetInfoBox();
  engine::NumberText* part = t.view->GetInfoBoxPart();
  ASSERT_NE(first, nullptr);
  // A second call has to reuse both objects; the pointers are compared because a new pair would
  // look the same on the screen.
  t.view->ShowInfoBox();
  EXPECT_EQ(t.view->GetInfoBox(), first);
  EXPECT_EQ(t.view->GetInfoBoxPart(), part);
  t.h.Advance(1000);
  EXPECT_TRUE(first->IsVisible());
  EXPECT_EQ(static_cast<int>(first->GetWidth()), first->GetCanvasWidth());
  // Without a start-up record of the own user the match box leaves the box as it was.
  const double x = first->GetX();
  // The box's place before and after is compared, since a match box without its record must not
  // move the shared one.
  t.view->ShowMatchInfoBox();
  EXPECT_EQ(first->GetX(), x);
}

TEST(CardGameViewSeats, OnlyAChairOfTheTableBecomesActive) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.Info().SetTableStatus(0x101);
  t.view->SetActiveSeat(2, 15);
  EXPECT_EQ(t.Info().GetCurrentChair(), 2);
  // Values just outside the table on both sides and some far beyond. Each call is ignored whole:
  // the current chair stays 2 and the clock keeps 15 instead of taking 9.
  for (const int chair : {-1, 3, 8, 100}) {
    t.view->SetActiveSeat(chair, 9);
    EXPECT_EQ(t.Info().GetCurrentChair(), 2) << chair;
  }
  EXPECT_EQ(t.view->GetClock()->GetNumber(), 15);
  EXPECT_EQ(t.view->BoardOfChair(2)->GetTurnFlag(), 1);
}

TEST(CardGameViewCommands, WaitingAloneShowsTheWaitPictureOrTheStartButton) {
  struct Row {
    const char* name;
    uint32_t configs;
    int lookOn;
    bool picture;
    bool start;
  };
  const Row rows[] = {{"a room that seats by itself", 0x2, 0, true, false},
                      {"a plain room", 0, 0, false, true},
                      {"a plain room, looking on", 0, 1, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HarnessOptions o = Options();
    o.roomConfigs = r.configs;
    o.lookOn = r.lookOn;
    Table t(o);
    ASSERT_TRUE(t.Open()) << t.h.Error();
    // Hidden first, so a start button seen afterwards was brought up by the command. It may be
    // missing altogether, hence the check.
    if (engine::Button* start = t.view->GetStartButton()) {
      start->Hide();
      start->Refresh();
    }
    t.Event(kCmdViewWaitSolo);
    EXPECT_EQ(t.Visible(t.view->GetWaitPicture()), r.picture);
    EXPECT_EQ(t.Visible(t.view->GetStartButton()), r.start);
  }
}

TYPED_TEST(CardGameViewOnBoth, TheAvatarPopupWaitsForTheResultBox) {
  TypeParam t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  // No result box is put up in this test, so showing and then hiding the avatar leaves no popup
  // behind, and the hide has to cope with finding none.
  t.Event(kCmdViewShowAvatar, 1);
  t.Event(kCmdViewHideAvatar);
  EXPECT_EQ(t.view->GetAvatarPopup(), nullptr);
}

TEST(CardGameViewInfoBox, InReplayModeTheBoxShowsAtFullSizeAtOnce) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  // Set before the box is shown. No time is advanced below, so the full size has to be there
  // straight after the call, without the growing seen outside a replay.
  t.h.App().SetReplayMode(1);
  t.view->ShowInfoBox();
  engine::TextEntity* box = t.view->GetInfoBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_EQ(static_cast<int>(box->GetWidth()), box->GetCanvasWidth());
}

TEST(CardGameViewInfoBox, TheGameBoxGrowsIntoPlace) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  t.view->ShowInfoBox();
  engine::TextEntity* box = t.view->GetInfoBox();
  ASSERT_NE(box, nullptr);
  // Read before any time passes: the box starts narrower than its canvas and reaches the full
  // width within the second that follows.
  EXPECT_LT(box->GetWidth(), box->GetCanvasWidth());
  t.h.Advance(1000);
  EXPECT_EQ(static_cast<int>(box->GetWidth()), box->GetCanvasWidth());
  // Its top-left corner 10 pixels in from the view's.
  EXPECT_EQ(static_cast<int>(box->GetLeft()), 10);
  EXPECT_EQ(static_cast<int>(box->GetTop()), 10);
}

// A recorder that notes what the view feeds it.
class NotingRecorder : public CReplayPanel {
 public:
  NotingRecorder() : CReplayPanel(replay::kLayoutV1) {}
  // Left empty, like the player record below, so that recording needs no game data and writes
  // nothing.
  void WriteGameBlock() override {}
  void WritePlayerRecord(int) override {}
  // Keeps just the id; the bodies do not matter to the test, which is why it can send eight zero
  // bytes.
  void AddRecord(uint32_t id, const void*, uint32_t) override { added.push_back(id); }
  // Counts the call and returns a made-up path without writing a file. The view announces the save
  // in the chat afterwards.
  std::string SaveReplay(int) override {
    ++saves;
    return "C:\\replays\\hand.vqrep";
  }
  std::vector<uint32_t> added;
  int saves = 0;
};

TEST(CardGameViewReplay, ATableGameIsRecordedFromTheHandStartAndSavedOnce) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.h.Error();
  // Declared after the table and so destroyed before it. The view must be detached at the end, or
  // it would hold a pointer to a dead recorder while it is torn down.
  NotingRecorder recorder;
  t.view->AttachRecorder(&recorder);
  const uint8_t body[8] = {};
  t.h.Chat().Clear();
  // A throw before the deal belongs to a hand whose start was not seen, so it is left out.
  t.view->RecordNotify(ids::kPushThrow, body, sizeof body);
  EXPECT_TRUE(recorder.added.empty());
  t.view->RecordNotify(ids::kPushDeal, body, sizeof body);
  t.view->RecordNotify(ids::kPushThrow, body, sizeof body);
  // The result is recorded as the last entry and then triggers the save, so the file holds the
  // complete hand.
  t.view->RecordNotify(ids::kPushResult, body, sizeof body);
  EXPECT_EQ(recorder.added, (std::vector<uint32_t>{ids::kPushDeal, ids::kPushThrow, ids::kPushResult}));
  EXPECT_EQ(recorder.saves, 1);
  EXPECT_EQ(t.h.Chat().Count("游戏录像已保存到"), 1u);
  t.view->AttachRecorder(nullptr);
}

// Numerals exist for 0 to 20, with 11 written as ten-one. Values past either end, here 21 and -1,
// give the letter N instead of reading outside the range.
TEST(CardGameViewNumbers, RoundNumberText) {
  EXPECT_EQ(CCardGameView::RoundNumberText(0), "零");
  EXPECT_EQ(CCardGameView::RoundNumberText(3), "三");
  EXPECT_EQ(CCardGameView::RoundNumberText(11), "十一");
  EXPECT_EQ(CCardGameView::RoundNumberText(20), "二十");
  EXPECT_EQ(CCardGameView::RoundNumberText(21), "N");
  EXPECT_EQ(CCardGameView::RoundNumberText(-1), "N");
}

}  // namespace
