// The client harness on the real client: each facility (start-up at every table width,
// notifications, time, mouse input, the probes of sprites, boards and pixels, the chat and sound
// records) is shown to reach the client and to read back what the client did.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/control_base.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_player_board.h"
#include "net/game_ids.h"
#include "net/game_keys.h"
#include "net/hall_records.h"
#include "panels/game_frame.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/pixel_probe.h"
#include "tests/game/support/view_probe.h"
#include "tests/net/peer/test_peer.h"

namespace {

using gametest::GameHarness;
using gametest::HarnessOptions;
using gametest::ViewProbe;

// The table's stand-in while the client has no card-game view of its own: it keeps every event
// the cards and boards send it.
class StandInView : public engine::LayoutObject {
 public:
  int HandleEvent(const engine::EngineEvent* ev) override {
    codes.push_back(ev->code);
    return LayoutObject::HandleEvent(ev);
  }
  size_t Count(uint32_t code) const {
    size_t n = 0;
    for (uint32_t c : codes) n += c == code ? 1 : 0;
    return n;
  }
  std::vector<uint32_t> codes;
};

HarnessOptions Options(int width = 1280) {
  HarnessOptions o;
  o.width = width;
  o.height = 800;
  o.others = {{2002, 1, "Lefty"}, {2003, 2, "Righty"}};
  o.extraPacks = {"common.qjr"};
  return o;
}

// A client whose view is the stand-in, laid out over the whole window.
struct Table {
  explicit Table(HarnessOptions o = Options()) : harness(std::move(o)) {}
  bool Open() {
    if (!harness.Start()) return false;
    frame = dynamic_cast<CGameFrame*>(harness.Root());
    if (frame == nullptr) return false;
    if (harness.View() == nullptr) {
      view = new StandInView();
      frame->SetMainGame(view);
    } else {
      view = nullptr;
    }
    const engine::Rect r{0, 0, harness.Window()->ClientWidth(), harness.Window()->ClientHeight()};
    if (view != nullptr) view->SetLayoutRect(&r);
    return true;
  }
  engine::LayoutObject* Parent() const {
    return view != nullptr ? static_cast<engine::LayoutObject*>(view)
                           : dynamic_cast<engine::LayoutObject*>(harness.View());
  }
  CLandlordPlayerBoard* NewBoard(int viewPos, int chair) {
    auto* b = static_cast<CLandlordPlayerBoard*>(
        Parent()->Register(std::make_unique<CLandlordPlayerBoard>()));
    b->CreateBoard(viewPos);
    b->SetChair(chair);
    b->PlaceBoard();  // the view places its boards when it lays out
    return b;
  }
  CLandlordCardSprite* NewOwnCard(int card, int order, int count) {
    auto* s = static_cast<CLandlordCardSprite*>(
        Parent()->Register(std::make_unique<CLandlordCardSprite>()));
    s->handState = kSpriteInHand;
    s->viewPos = 0;
    s->chair = 0;
    s->card = card;
    s->order = order;
    s->groupCount = count;
    s->faceShown = 1;
    s->raised = 0;
    s->SelectImageSet();
    s->UpdateImage();
    return s;
  }
  GameHarness harness;
  CGameFrame* frame = nullptr;
  StandInView* view = nullptr;
};

TEST(GameHarness, OpensTheClientFittedToEachTableWidth) {
  for (int width : {1000, 1280, 1401, 1601}) {
    SCOPED_TRACE(width);
    GameHarness h(Options(width));
    ASSERT_TRUE(h.Start()) << h.Error();
    ASSERT_NE(h.Window(), nullptr);
    EXPECT_EQ(h.Window()->ClientWidth(), width);
    EXPECT_EQ(h.Window()->ClientHeight(), 800);
    EXPECT_NE(dynamic_cast<CGameFrame*>(h.Root()), nullptr);
    ASSERT_NE(h.Music(), nullptr);
    // The client reads its skin from the program folder, where the generated packs are.
    ViewProbe probe(h);
    EXPECT_NE(probe.Image("牌正面71x96").image, nullptr);
  }
}

TEST(GameHarness, InjectedNotificationsReachTheClientAsTheFrameWindowHandsThemOver) {
  GameHarness h(Options());
  ASSERT_TRUE(h.Start()) << h.Error();
  // A notification with a visible effect: the time-out's system line in the chat.
  EXPECT_EQ(h.Inject(nbx::ids::kPushMatchTimeout), CGameNotify::kHandled);
  EXPECT_EQ(h.Chat().Count("游戏超时"), 1u);

  // A player arriving is seated in the application's records.
  nbx::hall::ServerUserRecord arriving;
  arriving.SetUserId(3003);
  arriving.SetTable(7);
  arriving.SetChair(2);
  arriving.SetName("Comer");
  const std::vector<uint8_t> body(arriving.data(), arriving.data() + nbx::hall::ServerUserRecord::kSize);
  h.Inject(nbx::ids::kPushPlayerEnter, body);
  ASSERT_NE(h.App().FindUser(3003), nullptr);
  EXPECT_EQ(h.App().GetUserChair(3003), 2);

  // A body shorter than its handler reads is reported to the server, on the fake transport.
  const size_t before = h.Transport().sent.size();
  EXPECT_EQ(h.Inject(nbx::ids::kPushPlayerEnter, {1, 2, 3}), CGameNotify::kMalformedBody);
  ASSERT_EQ(h.Transport().sent.size(), before + 1);
  EXPECT_EQ(h.Transport().Last().id, nbx::ids::kReqNotifyFailure);
}

// On a scripted peer the client's own connection carries the requests and the pushes, through
// the comm thread to the frame window.
TEST(GameHarness, RunsOnAPeerOverTheClientsOwnConnection) {
  nbxpeer::TestPeer peer(nbx::GameKey(nbx::DefaultGameKeyTable(), nbx::kGameChannelKeyEntry));
  peer.OnRequest([](nbxpeer::TestPeer& p, const nbxpeer::PeerRequest& r) {
    if (r.replyWanted) p.Reply(r, nbx::ids::kReplyOk, {});
  });
  ASSERT_TRUE(peer.Start());
  HarnessOptions o = Options();
  o.peerPort = peer.Port();
  GameHarness h(o);
  ASSERT_TRUE(h.Start()) << h.Error();
  ASSERT_TRUE(peer.WaitConnected(5000));
  ASSERT_TRUE(peer.Push(nbx::ids::kPushMatchTimeout, {}));
  EXPECT_TRUE(h.PumpUntil([&] { return h.Chat().Contains("游戏超时"); }));
  EXPECT_TRUE(h.Transport().sent.empty());  // the fake transport stays out of it
}

TEST(GameHarness, AdvanceRunsTheEngineOnTheManualClock) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.harness.Error();
  CLandlordPlayerBoard* b = t.NewBoard(0, 0);
  b->ShowScoreChange(20);  // counts up in steps of 5, one every 100 ms
  ViewProbe probe(t.harness);
  const uint64_t start = t.harness.Clock().MonotonicMs();
  t.harness.Advance(150);
  EXPECT_EQ(t.harness.Clock().MonotonicMs(), start + 150);
  const int early = probe.BoardAt(0)->score;
  EXPECT_GT(early, 0);
  EXPECT_LT(early, 20);
  t.harness.Advance(1000);
  EXPECT_EQ(probe.BoardAt(0)->score, 20);
}

TEST(GameHarness, MouseInputReachesBoardsAndCardsAtTheirCentres) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.harness.Error();
  ASSERT_NE(t.view, nullptr) << "the stand-in view records the cards' commands";
  CLandlordPlayerBoard* board = t.NewBoard(1, 1);
  t.harness.RedrawAll();
  ViewProbe probe(t.harness);
  ASSERT_TRUE(probe.BoardOfChair(1)->visible);

  // A left click on the seated plate opens that player's detail in the frame.
  t.harness.Click(board);
  EXPECT_EQ(t.frame->GetDetailUserId(), 2002);

  // Cards send their commands to the view: hover, press and drag.
  CLandlordCardSprite* card = t.NewOwnCard(10, 0, 1);
  t.harness.RedrawAll();
  t.harness.Hover(card);
  EXPECT_EQ(t.view->Count(kCmdCardEnter), 1u);
  t.harness.RightClick(card);
  EXPECT_EQ(t.view->Count(kCmdCardRDown), 1u);
  const auto at = probe.SpriteOfCard(10);
  ASSERT_TRUE(at.has_value());
  t.harness.Drag(card, at->x + 60, at->y - 40);
  EXPECT_GE(t.view->Count(kCmdCardLDown), 1u);
  EXPECT_GE(t.view->Count(kCmdCardLDrag), 1u);
  EXPECT_GE(t.view->Count(kCmdCardLUp), 1u);
}

TEST(GameHarness, ProbesReadSpritesBoardsAndThePresentedPixels) {
  struct Case {
    int width;
    const char* face;
    const char* back;
  };
  const Case cases[] = {{1000, "牌正面71x96", "牌背面71x96"},
                        {1280, "牌正面82x110", "牌背面82x110"},
                        {1601, "牌正面98x132", "牌背面98x132"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Table t(Options(c.width));
    ASSERT_TRUE(t.Open()) << t.harness.Error();
    CLandlordCardSprite* up = t.NewOwnCard(30, 0, 2);
    CLandlordCardSprite* down = t.NewOwnCard(31, 1, 2);
    down->faceShown = 0;
    down->UpdateImage();
    t.NewBoard(0, 0);
    t.harness.RedrawAll();

    ViewProbe probe(t.harness);
    const auto face = probe.SpriteOfCard(30);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(face->state, kSpriteInHand);
    EXPECT_EQ(face->chair, 0);
    EXPECT_EQ(face->order, 0);
    EXPECT_TRUE(face->visible);
    EXPECT_TRUE(probe.IsImage(face->image, c.face));
    EXPECT_EQ(face->frame, 30);
    EXPECT_TRUE(probe.IsImage(probe.SpriteOfCard(31)->image, c.back));
    const auto board = probe.BoardAt(0);
    ASSERT_TRUE(board.has_value());
    EXPECT_EQ(board->chair, 0);
    EXPECT_EQ(board->plateFrame, 0);

    // The face-down card lies over the face-up one: its whole picture is the back; of the face,
    // the strip left of it.
    gametest::PresentedScreen screen(*t.harness.Window(), t.harness.Objects());
    ASSERT_TRUE(screen.ok());
    const gametest::PixelCompare back = screen.Compare(*down->GetPicture(), 2, 3);
    EXPECT_TRUE(back.Same()) << back.Describe();
    int upLeft = 0, upTop = 0, downLeft = 0, downTop = 0;
    screen.DrawnTopLeft(*up->GetPicture(), &upLeft, &upTop);
    screen.DrawnTopLeft(*down->GetPicture(), &downLeft, &downTop);
    engine::ImageRef faceRef = face->image;
    faceRef.width = downLeft - upLeft;
    ASSERT_GT(faceRef.width, 0);
    const gametest::PixelCompare strip = screen.Compare(faceRef, 30, upLeft, upTop, 2, 2);
    EXPECT_TRUE(strip.Same()) << strip.Describe();
    // The comparison is not blind: the face's own frame is not the back's pixels.
    const gametest::PixelCompare wrong =
        screen.Compare(probe.Image(c.face, 31), 31, downLeft, downTop, 2, 3);
    EXPECT_GT(wrong.mismatched, 0);
  }
}

// Told it was started by a hall, the client enters its table over the transport; a refused
// entry shows its text and closes the window (the pause before it passes on the manual clock).
TEST(GameHarness, WithoutStandaloneTheEntryGoesOutOnTheTransport) {
  HarnessOptions o = Options();
  o.standalone = false;
  GameHarness h(o);
  h.Transport().script.push_back(gametest::Outcome::Text("no room"));
  ASSERT_TRUE(h.Start()) << h.Error();
  ASSERT_FALSE(h.Transport().sent.empty());
  EXPECT_EQ(h.Transport().sent[0].id, nbx::ids::kReqEnterGame);
  EXPECT_TRUE(h.Closed());
}

TEST(GameHarness, AClientWithNoHandRunningClosesWhenAsked) {
  GameHarness h(Options());
  ASSERT_TRUE(h.Start()) << h.Error();
  EXPECT_FALSE(h.Closed());
  h.RequestClose();
  EXPECT_TRUE(h.Closed());
  EXPECT_EQ(h.Window(), nullptr);
}

TEST(GameHarness, SoundsAndMuteGoThroughTheRecordingModule) {
  Table t;
  ASSERT_TRUE(t.Open()) << t.harness.Error();
  auto* root = dynamic_cast<engine::EngineObject*>(t.harness.Root());
  ASSERT_NE(root, nullptr);
  const uint32_t channel = root->PlaySound("sound\\deal.wav", 2, nullptr);
  root->StopSound(channel);
  root->SetMute(1);
  gametest::RecordingMusic* music = t.harness.Music();
  ASSERT_EQ(music->played.size(), 1u);
  EXPECT_EQ(music->played[0].name, "sound\\deal.wav");
  EXPECT_EQ(music->played[0].plays, 2);
  EXPECT_EQ(music->stopped, std::vector<uint32_t>{channel});
  EXPECT_EQ(music->muteCalls, std::vector<int>{1});
  EXPECT_EQ(music->IsMuted(), 1);
}

}  // namespace
