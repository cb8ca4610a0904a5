// Card sprites of both layers on the headless root frame: each card picture of the skin is one
// colour per frame, so a picture, its frame and the pixels on screen all say which image was
// chosen. The root rectangle is the stand-in view's layout rectangle, set per case.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/family/card_sprite.h"
#include "game/landlord/landlord_card_sprite.h"
#include "tests/panels/frame_fixture.h"

namespace {

using engine::ImageRef;
using engine::Rect;
using frametest::SkinPicture;

// Lets each case choose how many seats the table has. The same viewPos means different sides: 2 is
// the right-hand seat at a table of three but the top seat at a table of four, where 3 is the
// right-hand one.
class ChairsApp : public fwtest::TestApp {
 public:
  int GetChairCount() const override { return chairs; }
  int chairs = 3;
};

// The bases differ in the red byte, and a face adds its frame number (0 to 53) in the lowest byte,
// so no frame of one picture shares a colour with another picture. Frame 30 of the 71x96 face is
// 0xFF40001E.
constexpr uint32_t kBack50 = 0xFF100000, kFace50 = 0xFF200000, kBack71 = 0xFF300000,
                   kFace71 = 0xFF400000, kBack82 = 0xFF500000, kFace82 = 0xFF600000,
                   kBack98 = 0xFF700000, kFace98 = 0xFF800000;

// The card skin, written once per run as a pack file: faces have a frame per card.
// The pack file, removed when the test program ends.
struct PackFile {
  std::string path;
  // Removal hangs on the destructor, so a copy of a PackFile would delete the file while the other
  // object still names it. The static in CardPack is therefore built in place from the path
  // string.
  ~PackFile() { std::remove(path.c_str()); }
};

// The pack is built on the first call only, inside the initialiser of a function-local static. The
// returned reference stays valid until the static is destroyed at program exit, which is also when
// the file goes.
const std::string& CardPack() {
  static const PackFile file{[] {
    const std::vector<SkinPicture> skin = {
        {"牌背面50x68", 50, 68, kBack50},       {"牌正面50x68", 50, 68, kFace50, 54},
        {"牌背面71x96", 71, 96, kBack71},       {"牌正面71x96", 71, 96, kFace71, 54},
        {"牌背面82x110", 82, 110, kBack82},     {"牌正面82x110", 82, 110, kFace82, 54},
        {"牌背面98x132", 98, 132, kBack98},     {"牌正面98x132", 98, 132, kFace98, 54},
        {"PlayerBoardSmall", 120, 60, 0xFF900000}, {"cardmark", 12, 12, 0xFFA00000},
        {"icon_laizi", 14, 14, 0xFFB00000},
    };
    engine::PackWriter pack;
    // The entries carry the .pps suffix in the pack, while the tests and Named ask for the
    // pictures without it.
    for (const SkinPicture& p : skin) pack.AddFile(std::string(p.name) + ".pps", frametest::SolidPps(p));
    const std::vector<uint8_t> bytes = pack.Build();
    // The process id keeps test programs that run at the same time from overwriting or removing
    // each other's pack.
    std::string name = "/tmp/qdzv_card_skin_" + std::to_string(getpid()) + ".qjr";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return name;
  }()};
  return file.path;
}

// The order of calls matters: Open first, since it starts the frame and the view that the other
// methods use, then SetRoot, then the sprites. A sprite takes its size class from the root width
// when SelectImageSet runs, so a root changed later shows only after another refresh.
class CardScene : public frametest::FrameScene<frametest::RecordingFrame, ChairsApp> {
 public:
  // The chair count is stored before Start so that it already holds while the frame and the view
  // come up. The list of loose pictures stays empty because the card pictures come from the pack
  // file.
  void Open(int chairs) {
    app.chairs = chairs;
    Start(1024, 700, {}, false, {CardPack()});
    AddChildren();
  }
  // Only the layout rectangle changes; the frame keeps the 1024 x 700 given to Start. Widths such
  // as 1401 therefore test the layout rules, and only what falls inside the frame can be checked
  // as pixels.
  void SetRoot(Rect r) { view->SetLayoutRect(&r); }
  // Ownership passes to the view with the unique_ptr, so the returned pointer is borrowed: it must
  // not be deleted and is dead once the view destroys the sprite.
  template <typename Sprite>
  Sprite* NewSprite() {
    return static_cast<Sprite*>(view->Register(std::make_unique<Sprite>()));
  }
  // Resolves a picture name to the reference the frame gives for it. Tests compare its image
  // member with that of the shown picture, because a sprite's picture is read back as an ImageRef
  // and not as a name.
  ImageRef Named(const char* name, int index) {
    ImageRef r;
    frame->GetImageRef(&r, name, index);
    return r;
  }
};

// What the view writes into a sprite before its refresh.
struct Fields {
  // The defaults describe a single lowered card in the own hand, card 10, face up and without
  // marks. A case names only what differs from that, so changing a default changes the meaning of
  // nearly every row below.
  int state = kSpriteInHand;
  int viewPos = 0;
  int order = 0;
  int group = 1;
  int card = 10;
  int faceShown = 1;
  int raised = 0;
  int drag = 0;
  int hover = 0;
  int wild = 0;
  int bottomMark = 0;
};

// Every member of Fields is written on each call, so a sprite can be reused without values left
// over from the case before. The fields chair, inFlight and raiseTime are not part of it and keep
// their values; tests that need them set them directly.
void Write(CCardSprite* s, const Fields& f) {
  s->handState = f.state;
  s->viewPos = f.viewPos;
  s->order = f.order;
  s->groupCount = f.group;
  s->card = f.card;
  s->faceShown = f.faceShown;
  s->raised = f.raised;
  s->dragMark = f.drag;
  s->hover = f.hover;
  // The two marks exist only on the landlord sprite, so for a family sprite the cast gives null
  // and the wild and bottomMark values of the case have no effect.
  if (auto* l = dynamic_cast<CLandlordCardSprite*>(s)) {
    l->wildMark = f.wild;
    l->bottomMark = f.bottomMark;
  }
  // The image set comes first because it fixes the size class and the card sizes from the root
  // width, and the place depends on them: the own hand is centred at y 604 in class 1 but at 597
  // in class 2.
  s->SelectImageSet();
  s->UpdateImage();
}

// What a settled sprite must show. The point x, y is the centre of the card, not its corner, and
// w, h are the size before turning: a side card stays 50 x 68 at 90 or 270 degrees. With visible
// false the other members are placeholders and are not compared.
struct Expect {
  const char* image;
  int frame;
  int w, h;
  double angle;
  double z;
  int x, y;
  bool visible = true;
  // Opacity and matte change together: a dragged face has 0.7 and a hovered one 0.9, both with the
  // marked matte. A card showing its back keeps these defaults even with the drag mark set.
  double opacity = 1.0;
  uint32_t matte = engine::kNoColor;
};

// One sprite in one place. The landlord flag picks the sprite class, and width becomes the right
// edge of a root rectangle that starts at 0, 0 and is always 700 high.
struct Row {
  const char* name;
  bool landlord;
  int chairs;
  int width;
  Fields in;
  Expect out;
};

// The centres can be worked out by hand. A side card of a group of 17 stands (17 / 2 - order)
// steps from the root centre: order 1 with backs 8 apart gives 7.5 * 8 = 60, so y is 350 + 60 =
// 410 on the left and 350 - 60 = 290 on the right. With faces 13 apart it is 97.5, cut to y 447.
// Depth rises by 10 per card in the own hand (order 2 gives 1020) and falls by 10 at the other
// seats (order 1 gives 990). In the bottom row the step is the card width plus 10, so 500 - 92 =
// 408.
const Row kRows[] = {
    // Family deal pile: two cards per 2-pixel step, a second pile across the centre line.
    {"pile card 0", false, 3, 1000, {.state = kSpriteInPile, .order = 0, .faceShown = 0},
     {"牌背面50x68", 0, 50, 68, 0, 0, 527, 134}},
    {"pile card 1", false, 3, 1000, {.state = kSpriteInPile, .order = 1},
     {"牌背面50x68", 0, 50, 68, 0, -1, 527, 134}},
    {"pile card 2", false, 3, 1000, {.state = kSpriteInPile, .order = 2},
     {"牌背面50x68", 0, 50, 68, 0, -2, 527, 136}},
    {"pile card 54", false, 3, 1000, {.state = kSpriteInPile, .order = 54},
     {"牌背面50x68", 0, 50, 68, 0, -54, 473, 134}},
    // Own hand, class 1: face frame = card mod 54.
    {"own face", false, 3, 1000, {.order = 2, .group = 5, .card = 10},
     {"牌正面71x96", 10, 71, 96, 0, 1020, 500, 604}},
    {"own raised", false, 3, 1000, {.order = 2, .group = 5, .card = 10, .raised = 1},
     {"牌正面71x96", 10, 71, 96, 0, 1020, 500, 594}},
    {"card 53", false, 3, 1000, {.card = 53}, {"牌正面71x96", 53, 71, 96, 0, 1000, 500, 604}},
    {"card 54 of the second pack", false, 3, 1000, {.card = 54},
     {"牌正面71x96", 0, 71, 96, 0, 1000, 500, 604}},
    {"face not shown", false, 3, 1000, {.card = 10, .faceShown = 0},
     {"牌背面71x96", 0, 71, 96, 0, 1000, 500, 604}},
    {"drag mark", false, 3, 1000, {.drag = 1},
     {"牌正面71x96", 10, 71, 96, 0, 1000, 500, 604, true, 0.7, CCardSprite::kMarkedMatte}},
    {"hover", false, 3, 1000, {.hover = 1},
     {"牌正面71x96", 10, 71, 96, 0, 1000, 500, 604, true, 0.9, CCardSprite::kMarkedMatte}},
    {"drag mark on a back", false, 3, 1000, {.faceShown = 0, .drag = 1},
     {"牌背面71x96", 0, 71, 96, 0, 1000, 500, 604}},
    {"own class 2", false, 3, 1200, {}, {"牌正面82x110", 10, 82, 110, 0, 1000, 600, 597}},
    {"own class 3", false, 3, 1401, {}, {"牌正面98x132", 10, 98, 132, 0, 1000, 700, 586}},
    // Other seats: turned, small size, spacing 8 for backs.
    {"left seat", false, 3, 1000, {.viewPos = 1, .order = 1, .group = 17, .faceShown = 0},
     {"牌背面50x68", 0, 50, 68, 270, 990, 82, 410}},
    {"right seat", false, 3, 1000, {.viewPos = 2, .order = 1, .group = 17, .faceShown = 0},
     {"牌背面50x68", 0, 50, 68, 90, 990, 918, 290}},
    {"left seat shown", false, 3, 1000, {.viewPos = 1, .order = 1, .group = 17, .card = 7},
     {"牌正面50x68", 7, 50, 68, 270, 990, 82, 447}},
    {"top seat of four", false, 4, 1000, {.viewPos = 2, .order = 1, .group = 17, .faceShown = 0},
     {"牌背面50x68", 0, 50, 68, 0, 990, 560, 82}},
    {"right seat of four", false, 4, 1000,
     {.viewPos = 3, .order = 1, .group = 17, .faceShown = 0},
     {"牌背面50x68", 0, 50, 68, 90, 990, 918, 290}},
    {"small class 3", false, 3, 1401, {.viewPos = 1, .order = 0, .group = 1, .faceShown = 0},
     {"牌背面71x96", 0, 71, 96, 270, 1000, 96, 354}},
    // Table: the face even without the face flag.
    {"table own", false, 3, 1000, {.state = kSpriteOnTable, .order = 1, .group = 3, .card = 5, .faceShown = 0},
     {"牌正面71x96", 5, 71, 96, 0, 5241, 500, 456}},
    {"table left", false, 3, 1000, {.state = kSpriteOnTable, .viewPos = 1, .group = 3, .card = 5},
     {"牌正面71x96", 5, 71, 96, 0, 4916, 216, 350}},
    {"table right", false, 3, 1000, {.state = kSpriteOnTable, .viewPos = 2, .group = 3, .card = 5},
     {"牌正面71x96", 5, 71, 96, 0, 4592, 736, 350}},
    {"table top of four", false, 4, 1000, {.state = kSpriteOnTable, .viewPos = 2, .group = 3, .card = 5},
     {"牌正面71x96", 5, 71, 96, 0, 4592, 484, 184}},
    {"out of play", false, 3, 1000, {.state = kSpriteOut}, {nullptr, 0, 0, 0, 0, 0, 0, 0, false}},
    {"hand over", false, 3, 1000, {.state = kSpriteHandOver}, {nullptr, 0, 0, 0, 0, 0, 0, 0, false}},
    {"family bottom row state", false, 3, 1000, {.state = kSpriteBottomRow},
     {nullptr, 0, 0, 0, 0, 0, 0, 0, false}},
    // Landlord: side hands and plays lifted by (350 - 120 / 2) / 3 = 96.
    {"ll own", true, 3, 1000, {.order = 2, .group = 5},
     {"牌正面71x96", 10, 71, 96, 0, 1020, 500, 612}},
    {"ll own raised", true, 3, 1000, {.order = 2, .group = 5, .raised = 1},
     {"牌正面71x96", 10, 71, 96, 0, 1020, 500, 598}},
    {"ll drag mark", true, 3, 1000, {.drag = 1},
     {"牌正面71x96", 10, 71, 96, 0, 1000, 500, 612, true, 0.7, CCardSprite::kMarkedMatte}},
    {"ll left", true, 3, 1000, {.viewPos = 1, .order = 1, .group = 17, .faceShown = 0},
     {"牌背面50x68", 0, 50, 68, 270, 990, 74, 314}},
    {"ll right", true, 3, 1000, {.viewPos = 2, .order = 1, .group = 17, .faceShown = 0},
     {"牌背面50x68", 0, 50, 68, 90, 990, 926, 194}},
    {"ll table left", true, 3, 1000, {.state = kSpriteOnTable, .viewPos = 1, .group = 3, .card = 5},
     {"牌正面71x96", 5, 71, 96, 0, 4916, 216, 254}},
    {"ll table own", true, 3, 1000, {.state = kSpriteOnTable, .order = 1, .group = 3, .card = 5},
     {"牌正面71x96", 5, 71, 96, 0, 5241, 500, 456}},
    {"ll pile is hidden", true, 3, 1000, {.state = kSpriteInPile}, {nullptr, 0, 0, 0, 0, 0, 0, 0, false}},
    // Bottom row: n = 3 centres index 1, n = 4 puts the centre between 1 and 2.
    {"bottom 0 of 3", true, 3, 1000, {.state = kSpriteBottomRow, .order = 0, .group = 3, .faceShown = 0},
     {"牌背面82x110", 0, 82, 110, 0, 0, 408, 100}},
    {"bottom 1 of 3", true, 3, 1000, {.state = kSpriteBottomRow, .order = 1, .group = 3},
     {"牌正面82x110", 10, 82, 110, 0, 10, 500, 100}},
    {"bottom 1 of 4", true, 3, 1000, {.state = kSpriteBottomRow, .order = 1, .group = 4},
     {"牌正面82x110", 10, 82, 110, 0, 10, 454, 100}},
    {"bottom 2 of 4", true, 3, 1000, {.state = kSpriteBottomRow, .order = 2, .group = 4},
     {"牌正面82x110", 10, 82, 110, 0, 20, 546, 100}},
    {"bottom class 3", true, 3, 1401, {.state = kSpriteBottomRow, .order = 0, .group = 3},
     {"牌正面98x132", 10, 98, 132, 0, 0, 592, 100}},
    {"wild rank centre", true, 3, 1000, {.state = kSpriteWildCentre, .order = 3},
     {"牌正面82x110", 10, 82, 110, 0, 40, 500, 350}},
    {"reveal row 4 of 5", true, 3, 1000, {.state = kSpriteRevealRow, .order = 4, .group = 5},
     {"牌正面82x110", 10, 82, 110, 0, 40, 586, 100}},
    {"free standing", true, 3, 1000, {.state = kSpriteFreeStanding, .order = 0},
     {"牌正面50x68", 10, 50, 68, 0, 640, 0, 0}},
    {"free standing back", true, 3, 1000, {.state = kSpriteFreeStanding, .order = 2, .faceShown = 0},
     {"牌背面50x68", 0, 50, 68, 0, 660, 0, 0}},
    {"ll card 54 is no face", true, 3, 1000, {.card = 54},
     {"牌背面71x96", 0, 71, 96, 0, 1000, 500, 612}},
};

TEST(CardSprite, EachPlaceGivesItsImageSizeAngleDepthAndCentre) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    // Each row gets a scene of its own, because the chair count has to be in place before the
    // frame starts.
    CardScene scene;
    scene.Open(row.chairs);
    scene.SetRoot({0, 0, row.width, 700});
    CCardSprite* s = row.landlord
                         ? static_cast<CCardSprite*>(scene.NewSprite<CLandlordCardSprite>())
                         : scene.NewSprite<CCardSprite>();
    ASSERT_NE(s, nullptr);
    Write(s, row.in);
    const Expect& e = row.out;
    EXPECT_EQ(s->IsVisible(), e.visible);
    // A hidden sprite has no picture to compare, and its row holds a null image name that must not
    // reach Named.
    if (!e.visible) continue;
    engine::PictureEntity* pic = s->GetPicture();
    ImageRef shown;
    pic->GetImageRef(&shown);
    const ImageRef want = scene.Named(e.image, e.frame);
    EXPECT_EQ(shown.image, want.image) << e.image;
    EXPECT_EQ(shown.frame, e.frame);
    EXPECT_EQ(shown.matteColor, e.matte);
    EXPECT_EQ(pic->GetWidth(), e.w);
    EXPECT_EQ(pic->GetHeight(), e.h);
    EXPECT_EQ(pic->GetAngle(), e.angle);
    EXPECT_EQ(s->State().z, e.z);
    EXPECT_EQ(s->GetX(), e.x);
    EXPECT_EQ(s->GetY(), e.y);
    // handX and handY hold the place worked out for the card. For a card at rest they equal the
    // sprite's position; during a flight the two differ.
    EXPECT_EQ(s->handX, e.x);
    EXPECT_EQ(s->handY, e.y);
    EXPECT_DOUBLE_EQ(pic->GetOpacity(), e.opacity);
  }
}

// The widths sit on both sides of each limit: 1000 is still class 1 and 1001 is class 2, 1400 is
// still class 2 and 1401 is class 3. The small size and the spacing of shown cards change only
// with class 3, so classes 1 and 2 share 50 x 68 and 13.
TEST(CardSprite, SizeClassesFollowTheRootWidth) {
  struct Case {
    int width;
    int sizeClass;
    int handW, handH, smallW, smallH, spacing, shown;
  };
  const Case cases[] = {
      {1000, 1, 71, 96, 50, 68, 16, 13},
      {1001, 2, 82, 110, 50, 68, 20, 13},
      {1400, 2, 82, 110, 50, 68, 20, 13},
      {1401, 3, 98, 132, 71, 96, 22, 16},
  };
  CardScene scene;
  scene.Open(3);
  CCardSprite* s = scene.NewSprite<CCardSprite>();
  ASSERT_NE(s, nullptr);
  // Before any layout: the class-1 sizes and the hand back.
  EXPECT_EQ(s->sizeClass, 0);
  EXPECT_EQ(s->handW, 71);
  EXPECT_EQ(s->smallH, 68);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    scene.SetRoot({0, 0, c.width, 700});
    // SelectImageSet is called without UpdateImage to show that it alone refreshes the class, the
    // sizes and the spacings. It also puts the hand back of the new class on the picture, which is
    // what the image check at the end of the loop reads.
    s->SelectImageSet();
    EXPECT_EQ(s->sizeClass, c.sizeClass);
    EXPECT_EQ(s->handW, c.handW);
    EXPECT_EQ(s->GetHandCardHeight(), c.handH);
    EXPECT_EQ(s->smallW, c.smallW);
    EXPECT_EQ(s->smallH, c.smallH);
    EXPECT_EQ(s->GetHandSpacing(), c.spacing);
    EXPECT_EQ(s->GetShownSpacing(), c.shown);
    ImageRef shown;
    s->GetPicture()->GetImageRef(&shown);
    EXPECT_EQ(shown.image, scene.Named(CCardSprite::HandBackName(c.sizeClass), 0).image);
    EXPECT_EQ(s->GetPicture()->GetWidth(), c.handW);
  }
}

TEST(CardSprite, PlacesCountFromTheRootOrigin) {
  CardScene scene;
  scene.Open(3);
  // The root is moved but still measures 1000 x 700, so the class and the offsets stay those of
  // the table above: the first pile card goes from 527, 134 to 527 + 10 = 537 and 134 + 20 = 154.
  scene.SetRoot({10, 20, 1010, 720});
  CCardSprite* s = scene.NewSprite<CCardSprite>();
  Write(s, {.state = kSpriteInPile, .order = 0});
  EXPECT_EQ(s->GetX(), 537);
  EXPECT_EQ(s->GetY(), 154);
  CLandlordCardSprite* l = scene.NewSprite<CLandlordCardSprite>();
  Write(l, {.state = kSpriteFreeStanding});
  EXPECT_EQ(l->GetX(), 0);  // a panel places it; the root does not move it
  EXPECT_EQ(l->GetY(), 0);
}

TEST(CardSprite, RaisingAndLoweringKeepTheColumn) {
  for (bool landlord : {false, true}) {
    SCOPED_TRACE(landlord ? "landlord" : "family");
    CardScene scene;
    scene.Open(3);
    scene.SetRoot({0, 0, 1000, 700});
    CCardSprite* s = landlord ? static_cast<CCardSprite*>(scene.NewSprite<CLandlordCardSprite>())
                              : scene.NewSprite<CCardSprite>();
    // Order 3 of 10 is off the middle, so a change of column would show in x. The drag mark is set
    // because RaiseAndStamp must clear it.
    Write(s, {.order = 3, .group = 10, .drag = 1});
    const double x = s->GetX();
    const double y = s->GetY();
    // The clock moves on between the layout and the raise, so the stamp has to come from the time
    // of the call.
    scene.clock.Advance(250);
    s->RaiseAndStamp();
    EXPECT_EQ(s->GetX(), x);
    // The lift depends on the layer: 10 pixels for a family card and 14 for a landlord card. Lower
    // must take back exactly the same amount, and a second Raise must reach the same height again.
    EXPECT_EQ(s->GetY(), y - (landlord ? 14 : 10));
    EXPECT_EQ(s->dragMark, 0);
    EXPECT_EQ(s->raiseTime, s->Now());
    s->Lower();
    EXPECT_EQ(s->GetY(), y);
    s->Raise();
    EXPECT_EQ(s->GetY(), y - (landlord ? 14 : 10));
  }
}

TEST(CardSprite, AFlyingCardKeepsItsPlaceUntilTheFlightEnds) {
  CardScene scene;
  scene.Open(3);
  scene.SetRoot({0, 0, 1000, 700});
  for (bool landlord : {false, true}) {
    SCOPED_TRACE(landlord ? "landlord" : "family");
    CCardSprite* s = landlord ? static_cast<CCardSprite*>(scene.NewSprite<CLandlordCardSprite>())
                              : scene.NewSprite<CCardSprite>();
    Write(s, {.order = 0, .group = 1});
    const double x = s->GetX();
    const double y = s->GetY();
    s->handState = kSpriteOnTable;
    s->viewPos = 1;
    // The flag has to be set before the refresh. Otherwise UpdateImage would put the card on the
    // table at once and there would be no flight to watch.
    s->inFlight = 1;
    s->UpdateImage();
    // The second refresh shows that repeated updates during a flight still leave the sprite where
    // it is.
    s->UpdateImage();
    EXPECT_EQ(s->GetX(), x);
    EXPECT_EQ(s->GetY(), y);
    EXPECT_EQ(s->handX, 216);  // the target is known, the sprite is not moved there
    // The end of the flight reaches the sprite as an event under its own id. Handling it returns
    // 1, clears inFlight and moves the sprite to the target stored in handX and handY: 216 across,
    // and 350 down, or 254 for the landlord layer with its lift of 96.
    const engine::EngineEvent end{s->GetId(), kCmdCardFlightEnd, 0, 0};
    EXPECT_EQ(s->SendEvent(&end), 1);
    EXPECT_EQ(s->inFlight, 0);
    EXPECT_EQ(s->GetX(), 216);
    EXPECT_EQ(s->GetY(), landlord ? 254 : 350);
  }
}

TEST(CardSprite, MouseInputOnThePictureReachesTheViewUntilAPlaceRemovesIt) {
  CardScene scene;
  scene.Open(3);
  scene.SetRoot({0, 0, 1000, 700});
  // Pairs of the input on the picture and the command the view receives for it. The picture
  // subscribes on the sprite's behalf, with the view as target.
  const uint32_t inputs[6][2] = {
      {engine::kInputLDown, kCmdCardLDown}, {engine::kInputLUp, kCmdCardLUp},
      {engine::kInputRDown, kCmdCardRDown}, {engine::kInputLDrag, kCmdCardLDrag},
      {engine::kInputEnter, kCmdCardEnter}, {engine::kInputLeave, kCmdCardLeave},
  };
  for (int state : {kSpriteWildCentre, kSpriteFreeStanding}) {
    SCOPED_TRACE(state);
    CLandlordCardSprite* s = scene.NewSprite<CLandlordCardSprite>();
    for (const auto& in : inputs) {
      const engine::EngineEvent* sub = s->GetPicture()->FindSubscription(in[0]);
      ASSERT_NE(sub, nullptr) << in[0];
      EXPECT_EQ(sub->target, scene.view->GetId());
      EXPECT_EQ(sub->code, in[1]);
      // The command carries the sprite's address as a CCardSprite pointer. The cast to the base
      // comes before the conversion to an integer, because the address of a base part need not
      // equal that of the derived object, and the receiver has to turn the number back into the
      // same type.
      EXPECT_EQ(sub->wparam, reinterpret_cast<uintptr_t>(static_cast<CCardSprite*>(s)));
    }
    // A bottom-row card keeps all six subscriptions, so it is the change to the next place, not
    // the refresh itself, that drops them.
    Write(s, {.state = kSpriteBottomRow});
    EXPECT_EQ(s->GetPicture()->Subscriptions().size(), 6u);
    Write(s, {.state = state});
    EXPECT_TRUE(s->GetPicture()->Subscriptions().empty());
  }
  // A real press on an own card arrives at the view as the card command.
  CCardSprite* own = scene.NewSprite<CCardSprite>();
  Write(own, {.order = 0, .group = 1});
  scene.RedrawAndPump();
  // Events recorded while the scene was set up are dropped, so that a match below can only come
  // from the press that follows.
  scene.view->seen.clear();
  plat::headless::InjectMouseMove(scene.Win(), static_cast<int>(own->GetX()),
                                  static_cast<int>(own->GetY()));
  plat::headless::InjectButton(scene.Win(), plat::headless::Button::Left, true,
                               static_cast<int>(own->GetX()), static_cast<int>(own->GetY()));
  scene.Pump(20);
  bool pressed = false;
  // The list is searched rather than compared whole, since moving the mouse onto the card can
  // report other commands as well.
  for (const engine::EngineEvent& ev : scene.view->seen) {
    if (ev.code == kCmdCardLDown && ev.wparam == reinterpret_cast<uintptr_t>(own)) pressed = true;
  }
  EXPECT_TRUE(pressed);
}

TEST(CardSprite, LandlordDecorationsStandOnTheCardAtItsPlace) {
  struct Case {
    const char* name;
    Fields in;
    // The icon's position is written as the card's left or top edge plus an offset that goes with
    // the picture size: 8 and 25 on a 71 x 96 card, 10 and 27 on 82 x 110, 8 and 23 on 50 x 68.
    // For the own card the left edge is 500 - 35.5 = 464.5 and the top is 612 - 48 = 564.
    bool icon;
    double iconX, iconY;
    double iconAngle;
    bool mark;
  };
  // Class 1, root 1000 x 700: own card 71 x 96 centred on (500, 612).
  const Case cases[] = {
      {"wild in the hand", {.wild = 1}, true, 464.5 + 8, 564 + 25, 0, false},
      {"wild in the hand, face not shown", {.faceShown = 0, .wild = 1}, false, 0, 0, 0, false},
      {"wild on the table, face not shown",
       {.state = kSpriteOnTable, .group = 1, .faceShown = 0, .wild = 1}, true, 464.5 + 8, 408 + 25,
       0, false},
      {"left seat wild", {.viewPos = 1, .order = 0, .group = 1, .wild = 1}, true, 0, 0, 270,
       false},
      {"bottom-card mark", {.bottomMark = 1}, false, 0, 0, 0, true},
      {"bottom-card mark on a back", {.faceShown = 0, .bottomMark = 1}, false, 0, 0, 0, false},
      {"centre rank card, no wild mark", {.state = kSpriteWildCentre}, true, 459 + 10, 295 + 27, 0,
       false},
      {"free standing wild", {.state = kSpriteFreeStanding, .wild = 1}, true, -25 + 8, -34 + 23, 0,
       false},
      {"hand after the table", {.wild = 0}, false, 0, 0, 0, false},
  };
  CardScene scene;
  scene.Open(3);
  scene.SetRoot({0, 0, 1000, 700});
  CLandlordCardSprite* s = scene.NewSprite<CLandlordCardSprite>();
  ASSERT_NE(s->GetWildIcon(), nullptr);
  ASSERT_NE(s->GetBottomMarkPicture(), nullptr);
  EXPECT_FALSE(s->GetWildIcon()->IsVisible());
  // This depth lies far above those the cards themselves take in the table of places, the highest
  // of which is 5241.
  EXPECT_EQ(s->GetBottomMarkPicture()->GetZ(), 52000);
  // One sprite goes through all the cases in order, so each case also checks that the decorations
  // of the one before are taken back. The last one relies on this: it must hide the icon that the
  // free-standing card has just shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(s, c.in);
    engine::PictureEntity* icon = s->GetWildIcon();
    EXPECT_EQ(icon->IsVisible(), c.icon);
    // The left seat is left out here because its zeros are placeholders; its icon is measured from
    // the turned picture further down. The name is compared as a std::string, since comparing two
    // char pointers would compare addresses.
    if (c.icon && c.name != std::string("left seat wild")) {
      EXPECT_EQ(icon->GetX(), c.iconX);
      EXPECT_EQ(icon->GetY(), c.iconY);
    }
    if (c.icon) {
      EXPECT_EQ(icon->GetAngle(), c.iconAngle);
    }
    if (c.name == std::string("left seat wild")) {
      // Turned like the card, near its right edge: right - 14 below class 3, top + 16.
      engine::PictureEntity* pic = s->GetPicture();
      EXPECT_EQ(icon->GetX(), pic->GetRight() - 14);
      EXPECT_EQ(icon->GetY(), pic->GetTop() + 16);
    }
    engine::PictureEntity* mark = s->GetBottomMarkPicture();
    EXPECT_EQ(mark->IsVisible(), c.mark);
    if (c.mark) {
      // The mark is placed from the bottom-left corner: 9 to the right of the left edge 464.5 and
      // 9 above the bottom edge, 612 + 48 = 660.
      EXPECT_EQ(mark->GetX(), 464.5 + 9);
      EXPECT_EQ(mark->GetY(), 660 - 9);
    }
  }
  // The free-standing card's icon follows the card when its panel moves it.
  Write(s, {.state = kSpriteFreeStanding, .wild = 1});
  // Only the sprite is moved, with no refresh after it, so the icon has to follow through MoveTo
  // itself. Its new place is 100 - 25 + 8 = 83 across and 100 - 34 + 23 = 89 down.
  s->MoveTo(100, 100);
  EXPECT_EQ(s->GetWildIcon()->GetX(), 100 - 25 + 8);
  EXPECT_EQ(s->GetWildIcon()->GetY(), 100 - 34 + 23);
}

// Destroying a landlord card takes its decorations with it, whichever place showed them last:
// none of them stays behind in the engine (a decoration linked to follow the picture into
// destruction is gone before the card removes it).
TEST(CardSprite, ALandlordCardTakesItsDecorationsWithIt) {
  struct Case {
    const char* name;
    Fields last;
  };
  const Case cases[] = {
      {"never shown", {}},
      {"wild and marked in the hand", {.wild = 1, .bottomMark = 1}},
      {"wild on the table", {.state = kSpriteOnTable, .group = 1, .wild = 1}},
      {"free standing wild", {.state = kSpriteFreeStanding, .wild = 1}},
  };
  CardScene scene;
  scene.Open(3);
  scene.SetRoot({0, 0, 1000, 700});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLandlordCardSprite* s = scene.NewSprite<CLandlordCardSprite>();
    ASSERT_NE(s->GetWildIcon(), nullptr);
    ASSERT_NE(s->GetBottomMarkPicture(), nullptr);
    Write(s, c.last);
    // The ids are taken before the destruction, because the sprite and its pictures can no longer
    // be asked afterwards. Looking the ids up then shows whether an object was left behind.
    const uint32_t ids[] = {s->GetId(), s->GetPicture()->GetId(), s->GetWildIcon()->GetId(),
                            s->GetBottomMarkPicture()->GetId()};
    scene.view->DestroyObject(s, false);
    for (uint32_t id : ids) EXPECT_EQ(scene.Objects()->FindObjectById(id), nullptr) << id;
  }
}

TEST(CardSprite, ResetClearsThePlayFieldsButNotTheLandlordMarks) {
  CardScene scene;
  scene.Open(3);
  CLandlordCardSprite* s = scene.NewSprite<CLandlordCardSprite>();
  // A new sprite starts with raised at 1, whereas Reset leaves it at 0, so a fresh sprite and a
  // reset one are not in the same state.
  EXPECT_EQ(s->raised, 1);
  Write(s, {.viewPos = 1, .order = 4, .group = 9, .raised = 1, .drag = 1, .hover = 1, .wild = 1,
            .bottomMark = 1});
  // These three are not covered by Write, so they get values of their own here; otherwise their
  // checks could pass without Reset touching them.
  s->chair = 2;
  s->inFlight = 1;
  s->raiseTime = 5;
  s->Reset();
  EXPECT_EQ(s->handState, kSpriteOut);
  EXPECT_EQ(s->chair, -1);
  EXPECT_EQ(s->viewPos, -1);
  EXPECT_EQ(s->order, -1);
  EXPECT_EQ(s->card, -1);
  EXPECT_EQ(s->groupCount, 0);
  // The five flags are 0 or 1, so a sum of 0 means that each of them was cleared.
  EXPECT_EQ(s->inFlight + s->raised + s->dragMark + s->faceShown + s->hover, 0);
  EXPECT_EQ(s->raiseTime, 0u);
  // Both marks outlive Reset. Code that uses the sprite for another card has to write them anew,
  // as Write does, or the old decorations still apply.
  EXPECT_EQ(s->wildMark, 1);
  EXPECT_EQ(s->bottomMark, 1);
}

// The presented pixels of a face-up and a face-down own card are the pack's frames.
TEST(CardSprite, AnOwnCardDrawsThePacksFrame) {
  struct Case {
    int width;
    uint32_t face;
    uint32_t back;
  };
  const Case cases[] = {{1000, kFace71, kBack71}, {1200, kFace82, kBack82}, {1401, kFace98, kBack98}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CardScene scene;
    scene.Open(3);
    scene.SetRoot({0, 0, c.width, 700});
    CCardSprite* up = scene.NewSprite<CCardSprite>();
    // Two neighbouring cards of one group: order 1 lies deeper in the hand order but above order 0
    // on screen, because depth grows with the order. The face-up card is therefore seen only in
    // the strip left of the second card.
    Write(up, {.order = 0, .group = 2, .card = 30});
    CCardSprite* down = scene.NewSprite<CCardSprite>();
    Write(down, {.order = 1, .group = 2, .card = 31, .faceShown = 0});
    scene.RedrawAndPump();
    const int w = static_cast<int>(up->GetPicture()->GetWidth());
    const int h = static_cast<int>(up->GetPicture()->GetHeight());
    const int left = static_cast<int>(up->GetPicture()->GetLeft());
    const int top = static_cast<int>(up->GetPicture()->GetTop());
    // The visible part of the face-up card: left of the next card, which lies above it.
    const int visibleW = static_cast<int>(down->GetPicture()->GetLeft()) - left;
    for (int y = top; y < top + h; y += 7) {
      for (int x = left; x < left + visibleW; x += 3) {
        // The face colour is the base plus 30, the frame of this card, so a wrong frame is looked
        // for as well as a wrong picture size.
        ASSERT_TRUE(frametest::NearColour(scene.Shown(x, y), c.face + 30)) << x << "," << y;
      }
    }
    const int dl = static_cast<int>(down->GetPicture()->GetLeft());
    for (int y = top; y < top + h; y += 7) {
      // Nothing covers the second card, so it is sampled over its whole width. Both cards belong
      // to the same size class, which is why the width and height read from the first one fit here
      // too.
      for (int x = dl; x < dl + w; x += 5) {
        ASSERT_TRUE(frametest::NearColour(scene.Shown(x, y), c.back)) << x << "," << y;
      }
    }
  }
}

}  // namespace
