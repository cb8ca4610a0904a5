// The client in a real window on a virtual X display. Each test starts itself again under Xvfb
// (when xvfb-run is installed), once per screen size, and there runs the client with the x11
// back end: the table of local_table.h through a hand, and a match client's result dialog.
// After each step the X screen under the window must show exactly what the client presented,
// and known pictures of the skin (the own cards' faces, the result box, the dialog) must be
// where the client put them. A step that fails writes the X pixels and the presented pixels as
// PNG files; each run keeps a screenshot per size for people, in <build>/tests/e2e/screens/.
#include <Magick++.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/objects/text_entity.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_frame.h"
#include "net/game_ids.h"
#include "panels/game_frame.h"
#include "platform/process.h"
#include "qdzv_test_paths.h"
#include "tests/e2e/local_table.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/pixel_probe.h"
#include "tests/game/support/view_probe.h"
#include "tests/support/screen_compare.h"
#include "tests/support/x_screenshot.h"

namespace {

using e2etest::LocalTable;
using e2etest::Shown;

constexpr const char* kChildFlag = "QDZV_XVFB_CHILD";

struct ScreenSize {
  int width;
  int height;
};

std::string SizeName(const ScreenSize& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Where the screenshots go: the kept ones, and those of a failed step under failed/.
std::string ScreensFolder() { return std::string(QDZV_BUILD_DIR) + "/tests/e2e/screens"; }

// Runs the test that calls it again under Xvfb with a screen of `size`, in a child process of
// its own; the child's result is the test's.
void RunUnderXvfb(const ScreenSize& size) {
  const char* xvfb = "/usr/bin/xvfb-run";
  if (access(xvfb, X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  plat::SpawnOptions options;
  options.env = {{kChildFlag, "1"},
                 {"SDL_VIDEODRIVER", "x11"},
                 {"SDL_AUDIODRIVER", "dummy"},
                 {"ASAN_OPTIONS", "detect_leaks=0"}};  // the X and picture libraries keep caches
  const std::string screen =
      "-screen 0 " + std::to_string(size.width) + "x" + std::to_string(size.height) + "x24";
  int error = 0;
  auto child = plat::StartProgram(xvfb, {"-a", "-s", screen, plat::SelfExecutablePath(), filter},
                                  options, &error);
  ASSERT_TRUE(child) << "errno " << error;
  auto status = child->Wait(200000);
  if (!status) {
    child->Kill();
    child->Wait(5000);
    FAIL() << "the run under Xvfb did not finish";
  }
  EXPECT_TRUE(status->Clean()) << "exit " << status->code;
}

// The client's window as the X screen shows it, against what the client presented to it.
class ScreenChecker {
 public:
  ScreenChecker(gametest::GameHarness& client, ScreenSize size)
      : client_(client), size_(SizeName(size)) {
    std::error_code ec;
    std::filesystem::create_directories(ScreensFolder() + "/failed", ec);
  }

  // Compares the window's part of the X screen with the presented pixels. The X server draws
  // what it is sent in its own time: a few bounded tries, with the client's messages handled
  // and the clock standing between them. On a difference both pictures are written out.
  void Check(const std::string& step) {
    SCOPED_TRACE(step);
    plat::Window* window = client_.Window();
    ASSERT_NE(window, nullptr);
    std::vector<uint32_t> presented;
    int w = 0, h = 0;
    qdzvtest::PictureDiff diff;
    for (int attempt = 0; attempt < 20; ++attempt) {
      client_.Pump();
      ASSERT_TRUE(window->ReadPresented(presented, w, h));
      ASSERT_TRUE(Shot(window, w, h));
      diff = qdzvtest::Differences(screen_, presented, w);
      if (diff.differing == 0) break;
      usleep(50 * 1000);
    }
    if (diff.differing != 0) {
      const std::string base = ScreensFolder() + "/failed/" + step + "-" + size_;
      qdzvtest::WritePng(screen_, w, h, base + "-x.png");
      qdzvtest::WritePng(presented, w, h, base + "-presented.png");
      ADD_FAILURE() << "the X screen against the presented window: " << diff.Describe()
                    << "; pictures in " << base << "-*.png";
    }
  }

  // The last screenshot of the window (Check), as the engine places its pictures.
  gametest::PresentedScreen Screen() const {
    return gametest::PresentedScreen(screen_, width_, height_, client_.Objects());
  }

  // Keeps the last screenshot for people as <name>-<size>.png; its path.
  std::string Keep(const std::string& name) const {
    const std::string path = ScreensFolder() + "/" + name + "-" + size_ + ".png";
    EXPECT_TRUE(qdzvtest::WritePng(screen_, width_, height_, path)) << path;
    return path;
  }

 private:
  bool Shot(plat::Window* window, int w, int h) {
    qdzvtest::Screenshot shot;
    const plat::Rect r = window->ScreenRect();
    width_ = w;
    height_ = h;
    return qdzvtest::ScreenRegion(shot, r.left, r.top, w, h, &screen_);
  }

  gametest::GameHarness& client_;
  std::string size_;
  std::vector<uint32_t> screen_;
  int width_ = 0;
  int height_ = 0;
};

// Window pixels of a visible object, for leaving them out of a comparison.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Box BoxOf(const gametest::PresentedScreen& screen, const engine::Entity& e) {
  int left = 0, top = 0;
  screen.DrawnTopLeft(e, &left, &top);
  return {left, top, left + static_cast<int>(e.GetWidth()), top + static_cast<int>(e.GetHeight())};
}

// The engine's drawing may round a channel by a step or two.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 2 || d < -2) return false;
  }
  return true;
}

// The opaque pixels of frame `frame` of `ref`, drawn with its top-left at (left, top), against
// the screen, leaving out the pixels inside `skip` and those `keep` (picture coordinates, when
// given) refuses.
gametest::PixelCompare ComparePicture(const gametest::PresentedScreen& screen,
                                      const engine::ImageRef& ref, int frame, int left, int top,
                                      const std::vector<Box>& skip,
                                      const std::function<bool(int, int)>& keep = nullptr) {
  gametest::PixelCompare r;
  if (ref.image == nullptr) return r;
  engine::ImageRef at = ref;
  at.frame = frame;
  engine::ImageHolder holder;
  holder.SetRef(at);
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const int sx = left + x, sy = top + y;
      if (sx < 0 || sy < 0 || sx >= screen.Width() || sy >= screen.Height()) continue;
      if (keep && !keep(x, y)) continue;
      if (std::any_of(skip.begin(), skip.end(), [&](const Box& b) { return b.Holds(sx, sy); }))
        continue;
      if (holder.GetPixelAlpha(ref.srcX + x, ref.srcY + y) != 255) continue;
      const uint32_t bgr = holder.GetPixelColor(ref.srcX + x, ref.srcY + y);
      const uint32_t want = 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
      const uint32_t got = screen.At(sx, sy);
      ++r.compared;
      if (Near(want, got)) continue;
      if (r.mismatched++ == 0) {
        r.firstX = sx;
        r.firstY = sy;
        r.want = want;
        r.got = got;
      }
    }
  }
  return r;
}

// The pixels of a skin panel that nothing is drawn over: its title band (above y 26), its rim
// and its corners, less a square the client draws into (panel coordinates).
std::function<bool(int, int)> PanelRimAndTitle(int w, int h, Box drawn) {
  return [w, h, drawn](int x, int y) {
    const bool corner = (x < 14 || x >= w - 14) && (y < 14 || y >= h - 14);
    return !drawn.Holds(x, y) && (y < 26 || corner || x < 6 || x >= w - 6 || y >= h - 6);
  };
}

// The own cards in hand on the screen are the card pack's faces: of each card the strip the
// next one leaves uncovered, and the last card whole; and the last card is no other face. The
// cards in `marked` carry a mark over their face and are left out.
void ExpectOwnCardsAreTheirFaces(const gametest::PresentedScreen& screen,
                                 const gametest::ViewProbe& probe, size_t count,
                                 const std::vector<int>& marked = {}) {
  auto own = probe.Sprites(kSpriteInHand, 0);
  ASSERT_EQ(own.size(), count);
  std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  for (size_t i = 0; i < own.size(); ++i) {
    const gametest::SpriteInfo& card = own[i];
    SCOPED_TRACE("card " + std::to_string(card.card));
    ASSERT_TRUE(card.visible && card.faceShown);
    if (std::find(marked.begin(), marked.end(), card.card) != marked.end()) continue;
    const engine::Entity* picture = card.sprite->GetPicture();
    ASSERT_NE(picture, nullptr);
    const char* faces = CCardSprite::HandFaceName(card.sprite->sizeClass);
    engine::ImageRef face = probe.Image(faces, card.card);
    ASSERT_NE(face.image, nullptr);
    int left = 0, top = 0;
    screen.DrawnTopLeft(*picture, &left, &top);
    if (i + 1 < own.size()) {
      int nextLeft = 0, nextTop = 0;
      screen.DrawnTopLeft(*own[i + 1].sprite->GetPicture(), &nextLeft, &nextTop);
      ASSERT_EQ(nextTop, top);  // no card is raised
      face.width = std::min(face.width, nextLeft - left);
      ASSERT_GT(face.width, 0);
    }
    const gametest::PixelCompare same = ComparePicture(screen, face, card.card, left, top, {});
    EXPECT_TRUE(same.Same()) << same.Describe();
    if (i + 1 == own.size()) {
      const int other = card.card == 0 ? 1 : 0;
      const gametest::PixelCompare wrong =
          ComparePicture(screen, probe.Image(faces, other), other, left, top, {});
      EXPECT_GT(wrong.mismatched, 0);
    }
  }
}

// A deck where the player bids and then wins at once. Chair 0 gets nine to ace of suits 0, 1
// and 2 but the ace of suit 2, which lies in the bottom with the two jokers. The robots split
// three to eight and the deuces two suits each, and the nine to ace of suit 3 between them: at
// most two of a value and two deuces each, so neither bids, holds a bomb or beats a triple.
// The player's time-out lead and the trustee then throw the triples from the nines up, and the
// jokers, while the robots pass.
std::array<int32_t, 54> PlayerWinsDeck() {
  using e2etest::Card;
  std::array<std::array<int32_t, 17>, 3> hands{};
  int n = 0;
  for (int v = 8; v <= 13; ++v)
    for (int s = 0; s < 3; ++s)
      if (!(v == 13 && s == 2)) hands[0][n++] = Card(v, s);
  for (int r = 1; r <= 2; ++r) {
    n = 0;
    const int first = r == 1 ? 0 : 2;
    for (int v = 1; v <= 7; ++v)
      for (int s = first; s < first + 2; ++s) hands[r][n++] = Card(v, s);
    for (int v = r == 1 ? 8 : 11; v <= (r == 1 ? 10 : 13); ++v) hands[r][n++] = Card(v, 3);
  }
  return e2etest::DeckOf(hands, {Card(13, 2), e2etest::kSmallJoker, e2etest::kBigJoker});
}

class ScreensTest : public ::testing::TestWithParam<ScreenSize> {};

// A hand at the table, in a real window: the start, the deal, the own bid by a click, the own
// lead by time-out, the rest by the trustee, the result box.
TEST_P(ScreensTest, TheTableOnTheXScreenIsWhatTheClientPresented) {
  if (std::getenv(kChildFlag) == nullptr) {
    RunUnderXvfb(GetParam());
    return;
  }
  Magick::InitializeMagick(nullptr);
  e2etest::LocalTableOptions o;
  o.width = GetParam().width;
  o.height = GetParam().height;
  std::array<int32_t, 54> deck = PlayerWinsDeck();
  std::sort(deck.begin(), deck.end());
  for (int i = 0; i < 54; ++i) ASSERT_EQ(deck[static_cast<size_t>(i)], i) << "not a whole deck";
  o.decks = {PlayerWinsDeck()};
  o.realWindow = true;
  // Short turns and quick robots: the hand's own time-outs drive it.
  o.turnSeconds = 5;
  o.robotDelayMs = 400;
  LocalTable t(o);
  ASSERT_TRUE(t.Start()) << t.Error();
  gametest::GameHarness& client = t.Client();
  ASSERT_FALSE(client.Window()->Headless());
  // The pointer rests where it touches nothing of the table.
  client.Hover(1, client.Window()->ClientHeight() - 2);
  ScreenChecker checker(client, GetParam());
  gametest::ViewProbe probe = t.Probe();
  CLandlordView* view = t.View();
  ASSERT_NE(view, nullptr);

  ASSERT_TRUE(t.AdvanceUntil([&] { return client.Chat().Count(" 已经开始") >= 2; }, 5000))
      << t.JournalText();
  ASSERT_TRUE(Shown(view->GetStartButton()));
  checker.Check("start");

  client.Click(view->GetStartButton());
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"push\"", "\"id\":211040", e2etest::kOwnUser}))
      << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return probe.Sprites(kSpriteInHand, 0).size() == 17; }, 3000));
  t.Advance(500);
  checker.Check("deal");
  ExpectOwnCardsAreTheirFaces(checker.Screen(), probe, 17);

  // The robots have nothing to bid on: the own bid of 3 makes the player the landlord.
  ASSERT_TRUE(t.AdvanceUntil([&] { return Shown(view->GetBidButton(2)); }, 30000));
  t.Advance(100);
  checker.Check("auction");
  client.Click(view->GetBidButton(2));
  ASSERT_TRUE(t.WaitForJournal(
      {"\"dir\":\"reply\"", "\"id\":221070", e2etest::kOwnUser, "\"code\":10}"}))
      << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return probe.Sprites(kSpriteInHand, 0).size() == 20; }, 5000));
  t.Advance(500);
  checker.Check("landlord");

  // The lead goes by time-out; the screenshot of the table with the play is kept.
  ASSERT_TRUE(
      t.AdvanceUntil([&] { return !probe.Sprites(kSpriteOnTable, 0).empty(); }, 30000))
      << t.JournalText();
  t.Advance(200);  // the play has landed; the first robot answers at 400 ms
  checker.Check("play");
  checker.Keep("table");
  // The triple of nines went out: seventeen cards, the bottom's three marked.
  ExpectOwnCardsAreTheirFaces(checker.Screen(), probe, 17,
                              {e2etest::Card(13, 2), e2etest::kSmallJoker, e2etest::kBigJoker});

  // The trustee plays the rest; the result box comes and shows its picture.
  ASSERT_TRUE(t.AdvanceUntil([&] { return Shown(view->GetResultBox()); }, 150000))
      << t.JournalText();
  t.Advance(300);
  checker.Check("result");
  checker.Keep("result");
  auto* box = dynamic_cast<engine::TextEntity*>(view->GetResultBox());
  ASSERT_NE(box, nullptr);
  const gametest::PresentedScreen screen = checker.Screen();
  std::vector<Box> children;
  for (const engine::ChildLink& link : box->Children())
    if (link.child != nullptr && link.child->IsVisible()) children.push_back(BoxOf(screen, *link.child));
  engine::ImageRef canvas;
  box->GetImageRef(&canvas);
  int left = 0, top = 0;
  screen.DrawnTopLeft(*box, &left, &top);
  const gametest::PixelCompare shown =
      ComparePicture(screen, canvas, canvas.frame, left, top, children);
  EXPECT_TRUE(shown.Same()) << shown.Describe();
  EXPECT_GT(shown.compared, canvas.width * canvas.height / 2);
  // And the skin's box is what the canvas shows: the local room holds no silver, so the box
  // without the silver column.
  const engine::ImageRef back = probe.Image("结算框没银子");
  ASSERT_NE(back.image, nullptr);
  ASSERT_EQ(back.width, canvas.width);
  const gametest::PixelCompare skin = ComparePicture(
      screen, back, 0, left, top, children, PanelRimAndTitle(back.width, back.height, Box{}));
  EXPECT_TRUE(skin.Same()) << skin.Describe();
  EXPECT_GT(skin.compared, back.width * 20);
}

// A match client's result dialog: the match-over and result notifications, as the server
// sends them at the end, bring the dialog up over the table; the screen shows the skin's dialog
// picture where no part of the dialog draws over it (its rim, corners and title band).
TEST_P(ScreensTest, TheMatchResultDialogShowsTheSkinsPicture) {
  if (std::getenv(kChildFlag) == nullptr) {
    RunUnderXvfb(GetParam());
    return;
  }
  Magick::InitializeMagick(nullptr);
  gametest::HarnessOptions o;
  o.width = GetParam().width;
  o.height = GetParam().height;
  o.match = true;
  o.realWindow = true;
  o.layOutRoot = true;
  o.frameFactory = [] { return std::unique_ptr<engine::Entity>(new CLandlordFrame()); };
  gametest::GameHarness client(o);
  ASSERT_TRUE(client.Start()) << client.Error();
  ASSERT_FALSE(client.Window()->Headless());
  client.Hover(1, client.Window()->ClientHeight() - 2);
  auto* frame = dynamic_cast<CGameFrame*>(client.Root());
  ASSERT_NE(frame, nullptr);
  client.Advance(500);
  ScreenChecker checker(client, GetParam());
  checker.Check("match-table");
  const gametest::PresentedScreen before = checker.Screen();

  std::vector<uint8_t> over(40, 0);
  std::vector<uint8_t> result(224, 0);
  const auto word = [&result](size_t at, int32_t v) { std::memcpy(result.data() + at, &v, 4); };
  word(12, o.userId);
  word(20, 2);    // the rank
  word(32, 500);  // silver won
  client.Inject(nbx::ids::kPushMatchOver, over);
  client.Inject(nbx::ids::kPushMatchResult, result);
  for (int t = 0; t < 5000; t += 20) {
    const engine::TextEntity* d = frame->GetMatchResultDialog();
    if (d != nullptr && d->IsVisible()) break;
    client.Advance(20);
  }
  engine::TextEntity* dialog = frame->GetMatchResultDialog();
  ASSERT_TRUE(dialog != nullptr && dialog->IsVisible());
  client.Advance(500);
  checker.Check("match-result");
  checker.Keep("match-result");

  const gametest::PresentedScreen screen = checker.Screen();
  const gametest::ViewProbe probe(client);
  const engine::ImageRef back = probe.Image("MatchResultDlg");
  ASSERT_NE(back.image, nullptr);
  ASSERT_EQ(static_cast<int>(dialog->GetWidth()), back.width);
  std::vector<Box> children;
  for (const engine::ChildLink& link : dialog->Children())
    if (link.child != nullptr && link.child->IsVisible()) children.push_back(BoxOf(screen, *link.child));
  // Above the rank's digits, outside the own avatar's square.
  const int w = back.width;
  const auto known = PanelRimAndTitle(back.width, back.height, Box{15, 15, 63, 63});
  int left = 0, top = 0;
  screen.DrawnTopLeft(*dialog, &left, &top);
  const gametest::PixelCompare shown = ComparePicture(screen, back, 0, left, top, children, known);
  EXPECT_TRUE(shown.Same()) << shown.Describe();
  EXPECT_GT(shown.compared, w * 20);
  // Not blind: the table before the dialog came is not the dialog there.
  const gametest::PixelCompare table = ComparePicture(before, back, 0, left, top, children, known);
  EXPECT_GT(table.mismatched, table.compared / 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         [](const auto& info) { return SizeName(info.param); });

}  // namespace
