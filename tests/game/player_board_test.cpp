// Player boards of both layers on the headless root frame, with a skin of one-colour pictures
// (the plate's three frames differ, so the drawn frame can be read back) and a character figure
// whose every column has its own colour.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/family/player_board.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_player_board.h"
#include "tests/panels/frame_fixture.h"

namespace {

using engine::EngineEvent;
using engine::ImageRef;
using engine::Rect;
using frametest::SkinPicture;

// The tests expect frame n of a picture to have its base colour plus n. The zero low byte leaves
// room for that: plate frame 2 is 0xFF102002 and digit 9 is 0xFF304009, with no carry into green.
constexpr uint32_t kPlate = 0xFF102000;
constexpr uint32_t kBombIcon = 0xFF203000;
constexpr uint32_t kDigit = 0xFF304000;

// A skin colour 0xAARRGGBB as a canvas answers it (0x00BBGGRR).
constexpr uint32_t Colorref(uint32_t argb) {
  // Swaps red and blue and drops alpha, so the plate's 0xFF102000 becomes 0x002010 and its frame 2
  // becomes 0x022010.
  return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

// Lets a scene choose the chair count and gives the boards a landlord info that the test can fill
// in, such as the banker chair. GetGameInfo hands out the address of a member, so the pointer is
// good only as long as the app lives.
class BoardApp : public fwtest::TestApp {
 public:
  int GetChairCount() const override { return chairs; }
  IGameData* GetGameInfo() override { return &landlordInfo; }
  int chairs = 3;
  CLandlordGameInfo landlordInfo;
};

// A 135 x 270 figure whose column x has the colour 0xFF000000 + x.
std::vector<uint8_t> ColumnFigure() {
  engine::ImageData img;
  img.width = 135;
  img.height = 270;
  img.frameCount = 1;
  img.frameColumns = 1;
  img.flags = 0;
  // Four bytes per pixel without row padding. The loop below relies on the same layout: pixel (1,
  // 100) starts at (100 * 135 + 1) * 4 = 54004.
  img.byteSize = 135 * 270 * 4;
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  for (int y = 0; y < 270; ++y) {
    for (int x = 0; x < 135; ++x) {
      uint8_t* px = &img.pixels[(static_cast<size_t>(y) * 135 + x) * 4];
      // The bytes run blue, green, red, alpha, so the column number sits in blue and a canvas
      // answers x << 16 | 0x1020. The widest column, 134, still fits in the byte, so no two
      // columns share a colour.
      px[0] = static_cast<uint8_t>(x);
      px[1] = 0x10;
      px[2] = 0x20;
      px[3] = 0xFF;
    }
  }
  return engine::WritePps(img);
}

// Owns the pack on disk. The single instance is a function static, so the file is removed at
// normal process exit, after the tests have used it.
struct PackFile {
  std::string path;
  ~PackFile() { std::remove(path.c_str()); }
};

// Builds the pack on the first call and returns the same path afterwards, so the many scenes in
// this program share one file.
const std::string& BoardPack() {
  static const PackFile file{[] {
    // Each row gives name, width, height, base colour and, where there are several, the frame
    // count. The sizes matter too: expected positions are worked out from the 120 x 60 plate, and
    // the bomb digit scan from the 50 x 30 icon.
    const std::vector<SkinPicture> skin = {
        {"PlayerBoardSmall", 120, 60, kPlate, 3},
        {"animation_AutoPlay", 20, 20, 0xFF400000, 2},
        {"animation_Offline", 20, 20, 0xFF500000, 2},
        {"bit_Duan", 20, 20, 0xFF600000, 5},
        {"animation_Ready", 40, 20, 0xFF700000},
        {"放大版_animation_Ready", 50, 26, 0xFF710000},
        {"digit_restcard", 8, 12, kDigit, 10},
        {"word_zhang", 12, 12, 0xFF810000},
        {"放大版_数字_牌数", 10, 14, kDigit, 10},
        {"放大版_word_zhang", 14, 14, 0xFF820000},
        {"Player_MatchScore", 100, 16, 0xFF830000, 2},
        {"ScoreDigit", 8, 12, 0xFF840000, 10},
        {"ScoreUnite", 12, 12, 0xFF850000},
        {"炸弹图标", 50, 30, kBombIcon},
        {"地主", 40, 40, 0xFF900000, 2},
        {"农民", 40, 40, 0xFF910000, 2},
        {"地主笑", 40, 40, 0xFF920000, 2},
        {"地主哭", 40, 40, 0xFF930000, 2},
        {"农民笑", 40, 40, 0xFF940000, 2},
        {"农民哭", 40, 40, 0xFF950000, 2},
        {"牌背面71x96", 71, 96, 0xFFA00000},
        {"feiji", 60, 30, 0xFFA10000, 2},
        {"effect", 30, 30, 0xFFA20000, 4},
        {"other_effect", 30, 30, 0xFFA30000, 4},
        {"Character0Type1", 32, 32, 0xFFB00000},
        {"Character5Type1", 32, 32, 0xFFB10000},
    };
    engine::PackWriter pack;
    for (const SkinPicture& p : skin) {
      // Entries carry the .pps suffix in the pack, while the tests ask the frame for pictures by
      // the bare name.
      pack.AddFile(std::string(p.name) + ".pps", frametest::SolidPps(p));
    }
    // The only Type3 picture in the pack. The figure tests rely on this: character 5 gets a
    // figure, characters 0 and 1 get none.
    pack.AddFile("Character5Type3.pps", ColumnFigure());
    const std::vector<uint8_t> bytes = pack.Build();
    // The process id keeps test processes running side by side from overwriting or deleting each
    // other's pack.
    std::string name = "/tmp/qdzv_board_skin_" + std::to_string(getpid()) + ".qjr";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return name;
  }()};
  return file.path;
}

// Counts the board's change notifications. The override does not call the base version, so a test
// sees only the count.
class CountingBoard : public CLandlordPlayerBoard {
 public:
  void OnBoardChanged() override { changes++; }
  int changes = 0;
};

class BoardScene : public frametest::FrameScene<frametest::RecordingFrame, BoardApp> {
 public:
  // The order matters: the chair count is set before Start, and the view gets its size after its
  // children exist. The view is sized apart from the 1024 x 700 start size, so a test can ask for
  // a 1401 px wide table.
  void Open(int chairs, int width = 1000, int height = 700, bool match = false) {
    app.chairs = chairs;
    Start(1024, 700, {}, match, {BoardPack()});
    AddChildren();
    const Rect r{0, 0, width, height};
    view->SetLayoutRect(&r);
  }
  template <typename Board>
  Board* NewBoard(int viewPos) {
    // The view takes ownership, so the returned pointer is borrowed and must not be deleted or
    // outlive the scene. On null the board is not created and the null goes back to the test.
    auto* b = static_cast<Board*>(view->Register(std::make_unique<Board>()));
    if (b != nullptr) b->CreateBoard(viewPos);
    return b;
  }
  // Seats user id 100 + chair with the given name and character.
  void SeatUser(int chair, const char* name, int character) {
    // The id follows from the chair, which lets a test predict it: chair 2 is user 102, the value
    // expected in the plate's click events.
    app.Seat(100 + chair, chair, name).SetAvatar(character);
  }
  // The engine's ticks for ms milliseconds.
  void Run(uint32_t ms) { Pump(ms); }
};

// A chair of -1 means no player. It is the state after creation and again after ClearSeat, and
// setting it explicitly must not make the board visible.
TEST(PlayerBoard, AnEmptySeatIsHiddenAndASeatedOneShowsThePlate) {
  for (bool landlord : {false, true}) {
    SCOPED_TRACE(landlord ? "landlord" : "family");
    BoardScene scene;
    scene.Open(3);
    CPlayerBoard* b = landlord ? static_cast<CPlayerBoard*>(scene.NewBoard<CLandlordPlayerBoard>(1))
                               : scene.NewBoard<CPlayerBoard>(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetName(), std::string("玩家姓名板1"));
    EXPECT_EQ(b->GetChair(), -1);
    EXPECT_FALSE(b->IsVisible());
    b->SetChair(-1);
    EXPECT_FALSE(b->IsVisible());
    // The player sits on chair 2 while the board has view position 1: the two numbers are
    // independent, and SetChair links them.
    scene.SeatUser(2, "bob", 0);
    b->SetChair(2);
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(b->GetPlateFrame(), 0);
    // The canvas holds the plate's frame 0 where no text or avatar lies.
    EXPECT_EQ(b->GetCanvas()->GetPixelColor(2, 2), Colorref(kPlate));
    b->ClearSeat();
    EXPECT_FALSE(b->IsVisible());
    EXPECT_EQ(b->GetChair(), -1);
  }
}

// In the family board the turn wins over hovering, so turn plus hover gives frame 1. The landlord
// board ignores the turn and reacts to hovering alone, giving frame 0 or 2.
TEST(PlayerBoard, TurnAndHoverPickThePlateFrame) {
  struct Case {
    bool landlord;
    bool turn;
    bool hover;
    int frame;
  };
  const Case cases[] = {
      {false, false, false, 0}, {false, true, false, 1}, {false, false, true, 2},
      {false, true, true, 1},   {true, true, false, 0},  {true, false, true, 2},
      {true, true, true, 2},
  };
  BoardScene scene;
  scene.Open(3);
  scene.SeatUser(0, "me", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.landlord) + std::to_string(c.turn) + std::to_string(c.hover));
    CPlayerBoard* b = c.landlord
                          ? static_cast<CPlayerBoard*>(scene.NewBoard<CLandlordPlayerBoard>(0))
                          : scene.NewBoard<CPlayerBoard>(0);
    b->SetChair(0);
    b->SetTurn(c.turn);
    // The event is addressed to the board itself, as the canvas subscription would do it. Cases
    // without hover send a leave, so both handlers are exercised.
    const EngineEvent hover{b->GetId(), c.hover ? kCmdBoardEnter : kCmdBoardLeave, 0, 0};
    b->SendEvent(&hover);
    EXPECT_EQ(b->GetPlateFrame(), c.frame);
    // Reads the drawn plate back as well, since a correct frame number alone would not prove that
    // the canvas was repainted.
    EXPECT_EQ(b->GetCanvas()->GetPixelColor(2, 2), Colorref(kPlate + c.frame));
  }
}

// Lengths are in bytes, with two bytes per Chinese character here. Nine bytes pass unchanged; ten
// or more are cut to at most eight plus two dots. For the 11-byte name, 1 + 3 * 2 = 7 bytes are
// kept, because an eighth would be half a character.
TEST(PlayerBoard, LongNamesAreCutOnACharacterBoundary) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"abcdefghij", "abcdefgh.."},
      {"abcdefghi", "abcdefghi"},
      {"a玩家姓名板", "a玩家姓.."},   // 11 bytes: the 8th byte would split "名"
      {"玩家姓名板", "玩家姓名.."},    // 10 bytes: 8 whole bytes
      {"", ""},
  };
  BoardScene scene;
  scene.Open(3);
  CPlayerBoard* b = scene.NewBoard<CPlayerBoard>(0);
  for (const Case& c : cases) EXPECT_EQ(b->TruncateName(c.in), c.out) << c.in;
}

// Setting a count above zero changes the number but not the visibility, setting zero hides the
// text, and moving shows it.
TEST(PlayerBoard, TheCardCountHidesAtZeroAndShowsWhereItIsMoved) {
  BoardScene scene;
  scene.Open(3);
  for (bool landlord : {false, true}) {
    CPlayerBoard* b = landlord ? static_cast<CPlayerBoard*>(scene.NewBoard<CLandlordPlayerBoard>(1))
                               : scene.NewBoard<CPlayerBoard>(1);
    engine::NumberText* count = b->GetCardCountText();
    ASSERT_NE(count, nullptr);
    b->SetCardCount(17);
    EXPECT_EQ(count->GetNumber(), 17);
    EXPECT_FALSE(count->IsVisible());  // its visibility is the mover's
    b->MoveCardCount(300, 200);
    EXPECT_TRUE(count->IsVisible());
    b->SetCardCount(0);
    EXPECT_FALSE(count->IsVisible());
    // Moving shows the text even though the count is still zero, so a caller that wants it hidden
    // must not move it afterwards.
    b->MoveCardCount(320, 210);
    EXPECT_TRUE(count->IsVisible());
    EXPECT_EQ(count->GetY(), 210);
    EXPECT_GT(b->GetCardCountWidth(), 0);
    EXPECT_GT(b->GetCardCountHeight(), 0);
  }
}

// The right seat is the highest view position: 2 with three chairs, 3 with four. Position 2 with
// four chairs is the opposite seat and keeps the figure as stored.
TEST(PlayerBoard, TheFigureIsMirroredOnTheRightSeatOnly) {
  struct Case {
    int chairs;
    int viewPos;
    int character;
    bool shown;
    bool mirrored;
  };
  const Case cases[] = {
      {3, 1, 5, true, false}, {3, 2, 5, true, true},  {4, 3, 5, true, true},
      {4, 2, 5, true, false}, {3, 2, 0, false, false}, {3, 2, 1, false, false},
  };
  // A new scene per case, because the chair count is fixed when the scene opens.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.chairs) + "/" + std::to_string(c.viewPos) + "/" +
                 std::to_string(c.character));
    BoardScene scene;
    scene.Open(c.chairs);
    CPlayerBoard* b = scene.NewBoard<CPlayerBoard>(c.viewPos);
    scene.SeatUser(1, "fig", c.character);
    b->SetChair(1);
    EXPECT_EQ(b->IsFigureShown(), c.shown);
    if (!c.shown) continue;
    engine::TextEntity* fig = b->GetFigureCanvas();
    // Both edges plus the middle and its neighbours. Column 67 maps to itself when mirrored, so 66
    // and 68 are what reveal a flip that is off by one.
    for (int x : {0, 1, 66, 67, 68, 134}) {
      // Mirrored, column 0 shows source column 134, so the expected colour is 134 << 16 | 0x1020 =
      // 0x861020.
      const int source = c.mirrored ? 134 - x : x;
      EXPECT_EQ(fig->GetPixelColor(x, 100), (static_cast<uint32_t>(source) << 16) | 0x1020u) << x;
    }
  }
}

TEST(PlayerBoard, TheLandlordBoardHasItsOwnFigureAndNoneOnTheBase) {
  BoardScene scene;
  scene.Open(3);
  // View position 2 of three chairs is the seat where the family board mirrors. Column 0 would
  // then read 0x861020 instead of 0x1020.
  CLandlordPlayerBoard* b = scene.NewBoard<CLandlordPlayerBoard>(2);
  scene.SeatUser(1, "fig", 5);
  b->SetChair(1);
  ASSERT_TRUE(b->IsFigureShown());
  // Never mirrored in the landlord game.
  EXPECT_EQ(b->GetFigureCanvas()->GetPixelColor(0, 10), 0x1020u);
  b->HideFigure();
  EXPECT_FALSE(b->IsFigureShown());
}

TEST(PlayerBoard, TrusteePulsesEndlesslyInTheFamilyAndThreeTimesInTheLandlordBoard) {
  for (bool landlord : {false, true}) {
    SCOPED_TRACE(landlord ? "landlord" : "family");
    BoardScene scene;
    scene.Open(3);
    CPlayerBoard* b = landlord ? static_cast<CPlayerBoard*>(scene.NewBoard<CLandlordPlayerBoard>(0))
                               : scene.NewBoard<CPlayerBoard>(0);
    scene.SeatUser(0, "me", 0);
    b->SetChair(0);
    b->SetAutoPlay(true);
    engine::PictureEntity* badge = b->GetBadge();
    EXPECT_TRUE(badge->IsVisible());
    // Three swings of 1.0 -> 0.3 -> 1.0 at 0.1 per 200 ms take well under 10 s.
    double lowest = 1.0;
    // A swing is 7 steps down and 7 up, 14 * 200 ms = 2.8 s, so three take 8.4 s and end within
    // these 10 s. Sampling every 100 ms cannot skip over a 200 ms step.
    for (int i = 0; i < 100; ++i) {
      scene.Run(100);
      lowest = std::min(lowest, badge->GetOpacity());
    }
    EXPECT_LT(lowest, 0.5);
    if (landlord) {
      // The three swings end at full opacity, and another second must not start a fourth.
      EXPECT_DOUBLE_EQ(badge->GetOpacity(), 1.0);
      scene.Run(1000);
      EXPECT_DOUBLE_EQ(badge->GetOpacity(), 1.0);
    } else {
      // Starts a fresh minimum so that the earlier dips do not count. The 4 s that follow are
      // longer than one 2.8 s swing, so an endless pulse must dip again.
      double low = 1.0;
      for (int i = 0; i < 40; ++i) {
        scene.Run(100);
        low = std::min(low, badge->GetOpacity());
      }
      EXPECT_LT(low, 0.5);  // still pulsing
    }
    // The family board may be stopped in mid-swing. The badge must still come back to opacity 1.0,
    // or its next use would start half transparent.
    b->SetAutoPlay(false);
    scene.Run(1000);
    EXPECT_FALSE(badge->IsVisible());  // outside a match there is no rank badge
    EXPECT_DOUBLE_EQ(badge->GetOpacity(), 1.0);
  }
}

// One badge picture serves both the rank and the offline sign. Ending the offline state must
// therefore restore picture, frame and opacity, not just stop the pulse.
TEST(PlayerBoard, TheRankBadgeComesBackAfterTrusteeInAMatch) {
  BoardScene scene;
  scene.Open(3, 1000, 700, true);
  scene.SeatUser(1, "rank", 0);
  // The grade is stored before the player is seated, so the badge already shows it after SetChair:
  // grade 3 appears as frame 3.
  scene.app.StartupPlayer(1).SetGradeKnown(1);
  scene.app.StartupPlayer(1).SetGrade(3);
  CPlayerBoard* b = scene.NewBoard<CPlayerBoard>(1);
  b->SetChair(1);
  engine::PictureEntity* badge = b->GetBadge();
  ImageRef shown;
  EXPECT_TRUE(badge->IsVisible());
  EXPECT_EQ(badge->GetImageRef(&shown)->frame, 3);
  b->SetOffline(true);
  EXPECT_EQ(b->IsOffline(), 1);
  scene.Run(700);
  EXPECT_LT(badge->GetOpacity(), 1.0);
  b->SetOffline(false);
  scene.Run(500);
  EXPECT_EQ(b->IsOffline(), 0);
  EXPECT_TRUE(badge->IsVisible());
  EXPECT_DOUBLE_EQ(badge->GetOpacity(), 1.0);
  EXPECT_EQ(badge->GetImageRef(&shown)->frame, 3);
  b->HideBadge();
  EXPECT_FALSE(badge->IsVisible());
}

// The coordinates are those of the plate's centre. The own seat stands at y = 700 - 60 / 2 = 670
// and the right seat at x = 1000 - 30 = 970, while the left one is at 29. The landlord side seats
// move up from 350 to 254.
TEST(PlayerBoard, BoardsStandAtTheirSeats) {
  // Root 1000 x 700, plate 120 x 60; the landlord side seats are lifted by (350 - 60) / 3 = 96.
  struct Case {
    bool landlord;
    int chairs;
    int viewPos;
    double x, y, angle;
  };
  const Case cases[] = {
      {false, 3, 0, 500, 670, 0}, {false, 3, 1, 29, 350, 270}, {false, 3, 2, 970, 350, 90},
      {false, 4, 2, 500, 30, 0},  {false, 4, 3, 970, 350, 90}, {true, 3, 0, 500, 670, 0},
      {true, 3, 1, 29, 254, 270}, {true, 3, 2, 970, 254, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.landlord) + "/" + std::to_string(c.chairs) + "/" +
                 std::to_string(c.viewPos));
    BoardScene scene;
    scene.Open(c.chairs);
    CPlayerBoard* b = c.landlord
                          ? static_cast<CPlayerBoard*>(scene.NewBoard<CLandlordPlayerBoard>(c.viewPos))
                          : scene.NewBoard<CPlayerBoard>(c.viewPos);
    // No player is seated here: the place depends on the view position, the chair count and the
    // root size, not on a chair.
    b->PlaceBoard();
    EXPECT_EQ(b->GetX(), c.x);
    EXPECT_EQ(b->GetY(), c.y);
    EXPECT_EQ(b->GetAngle(), c.angle);
  }
}

// The kind shifts x at the own seat: 420 for 1, 340 for 0 and 300 for 2. Side anchors lie 180 px
// in from their edge, and in the landlord game they take the same 96 px lift as the boards.
TEST(PlayerBoard, AnchorsOfTheClock) {
  struct Case {
    bool landlord;
    int chairs;
    int viewPos;
    int kind;
    CardPoint at;
  };
  // Own seat: y = 700 - 96 (own cards) - 60 (plate) - 48.
  const Case cases[] = {
      {false, 3, 0, 1, {420, 496}}, {false, 3, 0, 0, {340, 496}}, {false, 3, 0, 2, {300, 496}},
      {false, 3, 1, 0, {180, 350}}, {false, 3, 2, 0, {820, 350}}, {false, 4, 2, 0, {500, 180}},
      {false, 4, 3, 0, {820, 350}}, {true, 3, 1, 0, {180, 254}},  {true, 3, 2, 0, {820, 254}},
      {true, 3, 0, 1, {420, 496}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.landlord) + "/" + std::to_string(c.chairs) + "/" +
                 std::to_string(c.viewPos) + "/" + std::to_string(c.kind));
    BoardScene scene;
    scene.Open(c.chairs);
    // Supplies the two heights in the own-seat sum before the anchor is asked for: 700 - 96 - 60 -
    // 48 = 496.
    scene.frame->SetInt(CPlayerBoard::kIntOwnCardHeight, 96);
    scene.frame->SetInt(CPlayerBoard::kIntPlateHeight, 60);
    CPlayerBoard* b = c.landlord
                          ? static_cast<CPlayerBoard*>(scene.NewBoard<CLandlordPlayerBoard>(c.viewPos))
                          : scene.NewBoard<CPlayerBoard>(c.viewPos);
    EXPECT_EQ(b->GetAnchorPoint(c.kind), c.at);
  }
}

// Mouse buttons go to the frame with the player's user id as wparam, so the frame knows whose
// detail is meant. Enter and leave go to the board itself, which needs no id to change its plate.
TEST(PlayerBoard, PlateClicksAskTheFrameForThePlayersDetail) {
  BoardScene scene;
  scene.Open(3);
  CPlayerBoard* b = scene.NewBoard<CPlayerBoard>(1);
  scene.SeatUser(2, "click", 0);
  b->SetChair(2);
  const struct {
    uint32_t input;
    uint32_t target;
    uint32_t code;
    uintptr_t wparam;
  } subs[] = {
      {engine::kInputLDown, scene.frame->GetId(), kCmdBoardShowDetail, 102},
      {engine::kInputRDown, scene.frame->GetId(), kCmdBoardHideDetail, 102},
      {engine::kInputEnter, b->GetId(), kCmdBoardEnter, 0},
      {engine::kInputLeave, b->GetId(), kCmdBoardLeave, 0},
  };
  for (const auto& s : subs) {
    const EngineEvent* ev = b->GetCanvas()->FindSubscription(s.input);
    ASSERT_NE(ev, nullptr) << s.input;
    EXPECT_EQ(ev->target, s.target);
    EXPECT_EQ(ev->code, s.code);
    EXPECT_EQ(ev->wparam, s.wparam);
  }
  // Seating again replaces them rather than adding more.
  b->SetChair(2);
  EXPECT_EQ(b->GetCanvas()->Subscriptions().size(), 4u);
  // An empty seat must drop its subscriptions, or the hidden board would still react to the mouse.
  b->ClearSeat();
  EXPECT_EQ(b->GetCanvas()->FindSubscription(engine::kInputEnter), nullptr);
}

// The step depends on the change: 5 for +20, 3 for -20 and 1 for -7. The board is told twice, once
// when the count starts and once when it is done.
TEST(LandlordPlayerBoard, ScoreCountsInStepsThenTellsTheBoard) {
  struct Case {
    int delta;
    int step;
  };
  const Case cases[] = {{20, 5}, {-20, 3}, {-7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    BoardScene scene;
    scene.Open(3);
    CountingBoard* b = scene.NewBoard<CountingBoard>(0);
    scene.SeatUser(0, "me", 0);
    b->SetChair(0);
    engine::NumberText* score = b->GetScoreText();
    EXPECT_FALSE(score->IsVisible());
    // Taken after seating, so that notifications sent by SetChair are left out of the comparison.
    const int before = b->changes;
    b->ShowScoreChange(c.delta);
    EXPECT_TRUE(score->IsVisible());
    EXPECT_EQ(b->changes, before + 1);
    // One step per 100 ms until the target, then the done event.
    int seen = 0;
    // The limit of 40 rounds, 4 s, ends the loop even if the count never arrives; the check after
    // it then fails.
    for (int i = 0; i < 40 && score->GetNumber() != c.delta; ++i) {
      const int was = score->GetNumber();
      scene.Run(100);
      const int moved = score->GetNumber() - was;
      // The last move may be shorter than a step and is exempt: -20 goes in threes to -18 and then
      // moves by only 2.
      if (score->GetNumber() != c.delta) {
        EXPECT_EQ(std::abs(moved), c.step) << i;
      }
      seen++;
    }
    EXPECT_EQ(score->GetNumber(), c.delta);
    EXPECT_GE(seen, std::abs(c.delta) / c.step);
    // Leaves time for the done event, which comes after the number has reached its target.
    scene.Run(200);
    EXPECT_EQ(b->changes, before + 2);
    b->ResetForHand();
    EXPECT_EQ(score->GetNumber(), 0);
    EXPECT_FALSE(score->IsVisible());
  }
  BoardScene scene;
  scene.Open(3);
  CountingBoard* b = scene.NewBoard<CountingBoard>(0);
  // A change of zero must leave the text hidden, even on a new board without a player.
  b->ShowScoreChange(0);
  EXPECT_FALSE(b->GetScoreText()->IsVisible());
}

TEST(LandlordPlayerBoard, BombCountShowsTheIconAndTheDigits) {
  BoardScene scene;
  scene.Open(3);
  auto* pen = static_cast<engine::NumberText*>(
      scene.view->Register(std::make_unique<engine::NumberText>()));
  pen->CreateDigits("digit_restcard", 2);
  // The board is never handed this pen; the name it has in the view is the only link between them,
  // so it is set before the first count is drawn.
  pen->SetName("DigitPen");
  CLandlordPlayerBoard* b = scene.NewBoard<CLandlordPlayerBoard>(0);
  engine::TextEntity* bomb = b->GetBombCanvas();
  b->ShowBombCount(0);
  EXPECT_FALSE(bomb->IsVisible());
  b->ShowBombCount(12);
  EXPECT_TRUE(bomb->IsVisible());
  EXPECT_EQ(bomb->GetPixelColor(10, 10), Colorref(kBombIcon));
  // "12" from the pen's digits 1 and 2, right of the icon.
  bool one = false;
  bool two = false;
  // Covers the strip from just inside the icon's right edge. The icon's own colour matches neither
  // digit, so the overlap cannot give a false hit. The scan proves that both digits are drawn, not
  // their order.
  for (int x = 45; x < 80; ++x) {
    for (int y = 0; y < 30; ++y) {
      // Transparent pixels are skipped, as their colour says nothing about what was drawn.
      if (bomb->GetPixelAlpha(x, y) == 0) continue;
      const uint32_t c = bomb->GetPixelColor(x, y);
      one = one || c == Colorref(kDigit + 1);
      two = two || c == Colorref(kDigit + 2);
    }
  }
  EXPECT_TRUE(one);
  EXPECT_TRUE(two);
  b->ResetForHand();
  EXPECT_FALSE(bomb->IsVisible());
}

// The limit lies between 1400 and 1401 px. Up to it the mark stands 200 px from its edge, beyond
// it 220 px with the large picture: on the right, 1400 - 200 = 1200 and 1401 - 220 = 1181.
TEST(LandlordPlayerBoard, MarksStandFurtherOutOnAWideTable) {
  struct Case {
    int width;
    int viewPos;
    double x;
    const char* ready;
  };
  const Case cases[] = {
      {1400, 1, 200, "animation_Ready"}, {1400, 2, 1200, "animation_Ready"},
      {1401, 1, 220, "放大版_animation_Ready"}, {1401, 2, 1181, "放大版_animation_Ready"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width * 10 + c.viewPos);
    BoardScene scene;
    scene.Open(3, c.width);
    CLandlordPlayerBoard* b = scene.NewBoard<CLandlordPlayerBoard>(c.viewPos);
    b->ShowReady();
    engine::PictureEntity* mark = b->GetMarkPicture();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->IsVisible());
    EXPECT_EQ(mark->GetX(), c.x);
    // The height does not depend on the width, so the lift stays 96 in all four cases.
    EXPECT_EQ(mark->GetY(), 350 - 96);
    ImageRef shown;
    mark->GetImageRef(&shown);
    ImageRef want;
    scene.frame->GetImageRef(&want, c.ready, 0);
    // Compares the image itself with the one the frame finds by name, since position alone would
    // not tell the normal mark from the large one.
    EXPECT_EQ(shown.image, want.image);
    b->HideReady();
    EXPECT_FALSE(mark->IsVisible());
  }
}

// After the auction the value is used as the frame of the plain face. After the hand it selects
// the laughing picture for 1 or the crying one for 0, at frame 0. Landlord or farmer follows from
// comparing the board's chair with the banker chair.
TEST(LandlordPlayerBoard, RoleFacesAfterTheAuctionAndAfterTheHand) {
  struct Case {
    int chair;
    bool result;
    int value;
    const char* image;
    int frame;
  };
  // Chair 1 is the landlord.
  const Case cases[] = {
      {1, false, 0, "地主", 0},   {2, false, 1, "农民", 1},   {1, true, 1, "地主笑", 0},
      {1, true, 0, "地主哭", 0},  {2, true, 1, "农民笑", 0},  {2, true, 0, "农民哭", 0},
  };
  BoardScene scene;
  scene.Open(3);
  // Must be known before ShowRoleFace is called, because the choice between the two roles rests on
  // it.
  scene.app.landlordInfo.SetBankerChair(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    CLandlordPlayerBoard* b = scene.NewBoard<CLandlordPlayerBoard>(c.chair);
    scene.SeatUser(c.chair, "role", 0);
    b->SetChair(c.chair);
    b->ShowRoleFace(c.result, c.value);
    engine::PictureEntity* face = b->GetRoleFacePicture();
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->IsVisible());
    ImageRef shown;
    face->GetImageRef(&shown);
    ImageRef want;
    scene.frame->GetImageRef(&want, c.image, c.frame);
    EXPECT_EQ(shown.image, want.image);
    EXPECT_EQ(shown.frame, c.frame);
    b->ResetForHand();
    EXPECT_FALSE(face->IsVisible());
  }
}

TEST(LandlordPlayerBoard, EffectsPlayOnceShowAFrameAndFly) {
  BoardScene scene;
  scene.Open(3);
  CLandlordPlayerBoard* b = scene.NewBoard<CLandlordPlayerBoard>(1);
  // The default place: 50 px toward the table from the effect point (200, 254).
  b->ShowEffectFrame("effect", 2, 0, 0);
  // Fetched once and used to the end: the test relies on later effects and flights reusing this
  // same picture.
  engine::PictureEntity* fx = b->GetEffectPicture();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->GetX(), 250);
  EXPECT_EQ(fx->GetY(), 254);
  EXPECT_EQ(fx->GetZ(), CLandlordPlayerBoard::kEffectZ);
  ImageRef shown;
  EXPECT_EQ(fx->GetImageRef(&shown)->frame, 2);
  scene.Run(2000);
  EXPECT_TRUE(fx->IsVisible());  // a shown frame stays

  // A second effect while one flies cancels the flight.
  b->FlyEffect("feiji", 1000, 350, 30, 350);
  // About 10 of the 26 steps, each roughly 970 / 26 = 37 px, so the picture is well away from both
  // ends.
  scene.Run(300);
  const double midway = fx->GetX();
  EXPECT_LT(midway, 1000);
  EXPECT_GT(midway, 30);
  b->ShowEffectFrame("other_effect", 0, 400, 300);
  // Longer than the 780 ms of a whole flight. If the old one were still running, the picture would
  // by now be hidden at x = 30.
  scene.Run(1500);
  EXPECT_TRUE(fx->IsVisible());
  EXPECT_EQ(fx->GetX(), 400);
  EXPECT_EQ(fx->GetY(), 300);

  // A flight ends at its target in 26 steps of 30 ms, then hides.
  b->FlyEffect("feiji", 1000, 350, 30, 350);
  // About 20 steps, still short of the target; the second 600 ms go past the 780 ms needed.
  scene.Run(600);
  EXPECT_GT(fx->GetX(), 30);
  scene.Run(600);
  EXPECT_EQ(fx->GetX(), 30);
  EXPECT_FALSE(fx->IsVisible());

  // Hiding an effect that has already ended must leave it hidden.
  b->HideEffect();
  EXPECT_FALSE(fx->IsVisible());
}

// For the own seat the bomb point is y = 456 and the rocket point 336, 120 px higher. At the sides
// both coincide at 180 px from the edge, 20 px nearer to it than the general effect point.
TEST(LandlordPlayerBoard, EffectPointsOfTheSeats) {
  struct Case {
    int viewPos;
    CardPoint effect, bomb, rocket;
  };
  // 1000 x 700, lift 96, card height 96.
  const Case cases[] = {
      {0, {500, 500}, {500, 700 - 48 - 96 - 100}, {500, 700 - 48 - 96 - 220}},
      {1, {200, 254}, {180, 254}, {180, 254}},
      {2, {800, 254}, {820, 254}, {820, 254}},
  };
  BoardScene scene;
  scene.Open(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewPos);
    CLandlordPlayerBoard* b = scene.NewBoard<CLandlordPlayerBoard>(c.viewPos);
    EXPECT_EQ(b->GetEffectPoint(), c.effect);
    EXPECT_EQ(b->GetBombEffectPoint(), c.bomb);
    EXPECT_EQ(b->GetRocketEffectPoint(), c.rocket);
    CardPoint from;
    CardPoint to;
    // The path is the same for every seat: from the right edge to x = 30 at half the table's
    // height.
    b->GetAirplanePath(&from, &to);
    EXPECT_EQ(from, (CardPoint{1000, 350}));
    EXPECT_EQ(to, (CardPoint{30, 350}));
  }
}

}  // namespace
