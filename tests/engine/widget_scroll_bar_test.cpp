// The scroll-bar widget in a scene, driven by input injected into the input module on a manual
// clock: thumb length and placement from the numbers, track presses, thumb drags with their
// clamps, the thumb's looks, resizing and the grip.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/host/input_module.h"
#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/scroll_bar.h"
#include "engine/objects/text_entity.h"
#include "gfx_fixtures.h"
#include "objects_fixture.h"

namespace {

using namespace objtest;
using gfxtest::WholeRef;

// Keeps what the bar and its arrows report.
class Owner : public Sprite {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    if (ev->code == kEventScrollMoved) {
      // The record lives only during this call.
      moved.push_back(*reinterpret_cast<const ScrollNumbers*>(ev->wparam));
    } else if (ev->code >= kEventScrollRightArrow && ev->code <= kEventScrollDownArrow) {
      arrows.push_back(ev->code);
    }
    return Entity::HandleEvent(ev);
  }
  std::vector<double> Positions() const {
    std::vector<double> out;
    for (const ScrollNumbers& n : moved) out.push_back(n.position);
    return out;
  }
  std::vector<ScrollNumbers> moved;
  std::vector<uint32_t> arrows;
};

// One picture of `frames` frames stacked vertically, frame i filled with colours[i].
ImageData Frames(int w, int h, std::initializer_list<uint32_t> colours) {
  ImageData img = gfxtest::TrueColor(w, h, {}, kImageAlpha, static_cast<int>(colours.size()));
  uint8_t* p = img.pixels.get();
  for (uint32_t c : colours) {
    for (int i = 0; i < w * h; ++i, p += 4) gfxtest::PutArgb(p, c);
  }
  return img;
}

constexpr uint32_t kRed = 0xFFFF0000;    // 0x0000FF as a colour value
constexpr uint32_t kGreen = 0xFF00FF00;  // 0x00FF00
constexpr uint32_t kBlue = 0xFF0000FF;   // 0xFF0000

class ScrollBarTest : public InputScene {
 protected:
  void SetUp() override {
    InputScene::SetUp();
    owner_ = Place<Owner>(390, 290, 4, 4);
  }
  // A vertical bar's track runs from y 100 to 200 at x 100 (20 wide); a horizontal one's from
  // x 150 to 250 at y 50 (20 high).
  ScrollBar* MakeBar(int32_t orientation) {
    auto* bar = objects_->Add(std::make_unique<ScrollBar>());
    if (orientation == kScrollVertical) {
      bar->Create(owner_->GetId(), 20, 100, kScrollVertical, 0);
      bar->MoveTo(100, 150);
    } else {
      bar->Create(owner_->GetId(), 100, 20, kScrollHorizontal, 0);
      bar->MoveTo(200, 50);
    }
    bar->Show();
    bar->Refresh();
    return bar;
  }
  Owner* owner_ = nullptr;
};

TEST_F(ScrollBarTest, ThumbLengthAndPlacementFollowTheNumbers) {
  struct Case {
    int32_t orientation;
    double position, page, total, minLength;
    double length;  // along the bar
    double start;   // the thumb's top (vertical) or left edge (horizontal)
  } cases[] = {
      {kScrollVertical, 0, 50, 200, 15, 25, 101},    // one pixel off the top
      {kScrollVertical, 150, 50, 200, 15, 25, 175},  // bottom on the track's bottom
      {kScrollVertical, 0, 5, 1000, 15, 15, 101},    // the minimum
      {kScrollVertical, 0, 5, 1000, 30, 30, 101},    // a larger minimum
      {kScrollVertical, 0, 200, 200, 15, 100, 100},  // page == total: the whole track
      {kScrollVertical, 900, 50, 200, 15, 25, 175},  // not clamped, but kept on the track
      {kScrollHorizontal, 0, 50, 200, 15, 25, 151}, {kScrollHorizontal, 150, 50, 200, 15, 25, 225},
      {kScrollHorizontal, 0, 5, 1000, 15, 15, 151},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " position " << c.position
                                    << " page " << c.page << " total " << c.total);
    ScrollBar* bar = MakeBar(c.orientation);
    bar->SetMinThumbLength(c.minLength);
    bar->SetScrollState(c.position, c.page, c.total, -1.0);
    TextEntity* thumb = bar->GetThumb();
    EXPECT_EQ(bar->GetThumbLength(), static_cast<int32_t>(c.length));
    if (c.orientation == kScrollVertical) {
      EXPECT_DOUBLE_EQ(thumb->GetHeight(), c.length);
      EXPECT_DOUBLE_EQ(thumb->GetWidth(), 20);  // the thickness stays
      EXPECT_EQ(thumb->GetCanvasHeight(), static_cast<int>(c.length));
      EXPECT_DOUBLE_EQ(thumb->GetTop(), c.start);
      EXPECT_DOUBLE_EQ(thumb->GetX(), 100);
    } else {
      EXPECT_DOUBLE_EQ(thumb->GetWidth(), c.length);
      EXPECT_DOUBLE_EQ(thumb->GetHeight(), 20);
      EXPECT_EQ(thumb->GetCanvasWidth(), static_cast<int>(c.length));
      EXPECT_DOUBLE_EQ(thumb->GetLeft(), c.start);
      EXPECT_DOUBLE_EQ(thumb->GetY(), 50);
    }
    EXPECT_DOUBLE_EQ(bar->GetPosition(), c.position);
    objects_->RemoveObject(bar->GetId());
  }
  EXPECT_TRUE(owner_->moved.empty());  // setting the numbers tells nobody
}

TEST_F(ScrollBarTest, TotalZeroOnlyStoresTheNumbers) {
  ScrollBar* bar = MakeBar(kScrollVertical);
  bar->SetScrollState(0, 50, 200, 4.0);
  const double top = bar->GetThumb()->GetTop();
  bar->SetScrollState(30, 10, 0, 8.0);
  EXPECT_DOUBLE_EQ(bar->GetPosition(), 30);
  EXPECT_DOUBLE_EQ(bar->GetPage(), 10);
  EXPECT_DOUBLE_EQ(bar->GetTotal(), 0);
  EXPECT_DOUBLE_EQ(bar->GetStep(), 4.0);  // not even the step is taken
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetHeight(), 25);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetTop(), top);
  bar->SetScrollState(0, 50, 200, -1.0);
  EXPECT_DOUBLE_EQ(bar->GetStep(), 4.0);  // -1 keeps it
}

TEST_F(ScrollBarTest, TrackPressJumpsToThePressedFraction) {
  struct Case {
    int32_t orientation;
    int x, y;
    double position;
    double thumbStart;
  } cases[] = {
      {kScrollVertical, 100, 175, 150, 175},  // 3/4 of 200, within the limit
      {kScrollVertical, 100, 199, 150, 175},  // the very end: total - page, not 200
      {kScrollVertical, 100, 130, 60, 130},   // whole units: (130 - 100) x 2
      {kScrollVertical, 91, 160, 120, 160},   // anywhere across the track
      {kScrollHorizontal, 225, 50, 150, 225}, {kScrollHorizontal, 249, 45, 150, 225},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "press at " << c.x << ", " << c.y);
    ScrollBar* bar = MakeBar(c.orientation);
    bar->SetScrollState(0, 50, 200, -1.0);
    owner_->moved.clear();
    Press(c.x, c.y);
    Release(c.x, c.y);
    ASSERT_EQ(owner_->moved.size(), 1u);
    EXPECT_DOUBLE_EQ(owner_->moved[0].position, c.position);
    EXPECT_DOUBLE_EQ(owner_->moved[0].page, 50);
    EXPECT_DOUBLE_EQ(owner_->moved[0].total, 200);
    EXPECT_DOUBLE_EQ(bar->GetPosition(), c.position);
    const double start =
        c.orientation == kScrollVertical ? bar->GetThumb()->GetTop() : bar->GetThumb()->GetLeft();
    EXPECT_DOUBLE_EQ(start, c.thumbStart);
    objects_->RemoveObject(bar->GetId());
    Move(380, 10);  // off everything
    Pause();
  }
}

TEST_F(ScrollBarTest, ThumbDragMapsMovementAndStopsAtTheEnds) {
  ScrollBar* bar = MakeBar(kScrollVertical);
  bar->SetScrollState(0, 50, 200, -1.0);  // thumb 25 long from 101: 75 pixels for 150 units
  Press(100, 110);
  ASSERT_TRUE(owner_->moved.empty());  // a press on the thumb is not a track press
  struct DragStep {
    int y;
    bool reports;
    double position;
    double thumbTop;
  } steps[] = {
      {120, true, 22, 111},   // top 101 + 10 is 11 pixels into the travel: 22 units
      {110, true, 2, 101},    // back 10
      {195, true, 150, 175},  // past the end: total - page
      {205, false, 0, 175},   // the pointer left the track's span: nothing
      {100, true, 0, 101},    // far back: stops at 0 (the thumb keeps off the top)
      {60, false, 0, 101},
  };
  for (const DragStep& s : steps) {
    SCOPED_TRACE(testing::Message() << "pointer at y " << s.y);
    owner_->moved.clear();
    Move(100, s.y);
    if (s.reports) {
      ASSERT_EQ(owner_->moved.size(), 1u);
      EXPECT_DOUBLE_EQ(owner_->moved[0].position, s.position);
      EXPECT_DOUBLE_EQ(owner_->moved[0].page, 50);
      EXPECT_DOUBLE_EQ(owner_->moved[0].total, 200);
    } else {
      EXPECT_TRUE(owner_->moved.empty());
    }
    EXPECT_DOUBLE_EQ(bar->GetThumb()->GetTop(), s.thumbTop);
  }
  Release(100, 60);
}

TEST_F(ScrollBarTest, HorizontalDragUsesTheSidewaysMovement) {
  ScrollBar* bar = MakeBar(kScrollHorizontal);
  bar->SetScrollState(0, 50, 200, -1.0);  // thumb from x 151 to 176
  Press(160, 50);
  Move(170, 80);  // downwards movement and a pointer off the bar's row do not matter
  Move(140, 50);  // left of the track: nothing
  Move(240, 50);  // 100 to the right of the thumb's edge: the end
  EXPECT_EQ(owner_->Positions(), (std::vector<double>{22, 150}));
  Release(240, 50);
}

TEST_F(ScrollBarTest, ThumbLookFollowsThePointer) {
  ImageData three = Frames(20, 10, {kRed, kGreen, kBlue});
  ImageData two = Frames(20, 10, {kRed, kGreen});
  struct Look {
    uint32_t colour;  // at the thumb's centre
    uint32_t alpha;
  };
  struct Case {
    ImageData* image;
    Look normal, hovered, pressed;
  } cases[] = {
      {&three, {0x0000FF, 255}, {0x00FF00, 255}, {0xFF0000, 255}},
      // No picture for the pressed look: only the cleared, transparent background.
      {&two, {0x0000FF, 255}, {0x00FF00, 255}, {0, 0}},
      // Without a thumb image the grey fill stays whatever the state.
      {nullptr, {0x808080, 255}, {0x808080, 255}, {0x808080, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image ? c.image->frameCount : 0);
    ScrollBar* bar = MakeBar(kScrollVertical);
    if (c.image) bar->SetThumbImage(WholeRef(c.image));
    bar->SetScrollState(0, 50, 200, -1.0);
    TextEntity* thumb = bar->GetThumb();
    auto expect = [&](int32_t frame, const Look& look) {
      EXPECT_EQ(bar->GetThumbFrame(), frame);
      EXPECT_EQ(thumb->GetPixelColor(10, 12), look.colour);
      EXPECT_EQ(thumb->GetPixelAlpha(10, 12), look.alpha);
    };
    expect(0, c.normal);
    Move(100, 110);
    expect(1, c.hovered);
    input_->OnLButtonDown(100, 110, 0);
    Deliver();
    expect(2, c.pressed);
    Release(100, 110);
    expect(1, c.hovered);  // after the click
    Move(380, 10);
    expect(0, c.normal);
    if (!c.image) {
      EXPECT_EQ(thumb->GetPixelColor(0, 0), 0u);  // the black frame
      EXPECT_EQ(thumb->GetPixelAlpha(0, 0), 255u);
    }
    objects_->RemoveObject(bar->GetId());
    Pause();
  }
}

TEST_F(ScrollBarTest, TrackImageIsStretchedAlongTheBar) {
  ImageData track = Frames(20, 10, {kGreen});
  ScrollBar* bar = MakeBar(kScrollVertical);
  EXPECT_EQ(bar->GetTrack()->GetPixelColor(10, 50), 0x808040u);  // the plain fill
  bar->SetTrackImage(WholeRef(&track));
  for (int y : {0, 50, 99}) EXPECT_EQ(bar->GetTrack()->GetPixelColor(10, y), 0x00FF00u) << y;
}

TEST_F(ScrollBarTest, ResizeChangesTheTrackAndLaysOutAgain) {
  ScrollBar* bar = MakeBar(kScrollVertical);
  bar->SetScrollState(150, 50, 200, -1.0);
  bar->Resize(24.7, 200.9);  // no arrows: the whole length is track
  EXPECT_DOUBLE_EQ(bar->GetHeight(), 200);
  EXPECT_DOUBLE_EQ(bar->GetWidth(), 24.7);
  EXPECT_EQ(bar->GetTrack()->GetCanvasHeight(), 200);
  EXPECT_EQ(bar->GetTrack()->GetCanvasWidth(), 24);
  EXPECT_DOUBLE_EQ(bar->GetY(), 150);  // around the same centre: 50 to 250
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetHeight(), 50);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetBottom(), 250);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetWidth(), 20);  // the thumb keeps its thickness
  EXPECT_EQ(bar->GetTotalLength(), 200);

  bar->Resize(20, 0);  // no length: nothing changes
  EXPECT_DOUBLE_EQ(bar->GetHeight(), 200);
}

TEST_F(ScrollBarTest, GripRidesOnTheThumb) {
  ImageData small = Frames(6, 4, {kBlue});
  ImageData large = Frames(8, 6, {kRed});
  ScrollBar* bar = MakeBar(kScrollVertical);
  bar->SetScrollState(0, 50, 200, -1.0);
  bar->SetGripImage(WholeRef(&small));
  PictureEntity* grip = bar->GetGrip();
  ASSERT_NE(grip, nullptr);
  TextEntity* thumb = bar->GetThumb();
  EXPECT_TRUE(grip->IsVisible());
  EXPECT_DOUBLE_EQ(grip->GetZ(), thumb->GetZ() + 0.5);
  EXPECT_DOUBLE_EQ(grip->GetY(), thumb->GetY());
  EXPECT_DOUBLE_EQ(grip->GetWidth(), 6);

  bar->SetScrollState(150, 50, 200, -1.0);
  EXPECT_DOUBLE_EQ(grip->GetY(), thumb->GetY());  // follows the thumb
  bar->SetGripImage(WholeRef(&large));
  EXPECT_EQ(bar->GetGrip(), grip);  // the same picture with a new image and size
  EXPECT_DOUBLE_EQ(grip->GetWidth(), 8);
  bar->Hide();
  EXPECT_FALSE(grip->IsVisible());

  // The parts go with the bar.
  const uint32_t ids[] = {thumb->GetId(), bar->GetTrack()->GetId(), grip->GetId()};
  objects_->RemoveObject(bar->GetId());
  for (uint32_t id : ids) EXPECT_EQ(objects_->FindObjectById(id), nullptr) << id;
}

TEST_F(ScrollBarTest, ArrowsSitBeyondTheTrackAndOnlyReportTheirClicks) {
  ImageData arrowImage = Frames(20, 16, {kRed, kGreen, kBlue, kRed});
  struct Case {
    int32_t orientation;
    int aX, aY, bX, bY;  // where to click each arrow
    uint32_t aCode, bCode;
  } cases[] = {
      {kScrollVertical, 100, 92, 100, 208, kEventScrollUpArrow, kEventScrollDownArrow},
      {kScrollHorizontal, 140, 50, 260, 50, kEventScrollLeftArrow, kEventScrollRightArrow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    ScrollBar* bar = MakeBar(c.orientation);
    bar->SetScrollState(50, 50, 200, -1.0);
    const size_t before = objects_->GetObjectCount();
    // The other orientation's arrows are not made.
    if (c.orientation == kScrollVertical) {
      bar->CreateLeftArrow(WholeRef(&arrowImage));
      bar->CreateRightArrow(WholeRef(&arrowImage));
    } else {
      bar->CreateUpArrow(WholeRef(&arrowImage));
      bar->CreateDownArrow(WholeRef(&arrowImage));
    }
    EXPECT_EQ(bar->GetArrowA(), nullptr);
    EXPECT_EQ(bar->GetArrowB(), nullptr);
    EXPECT_EQ(objects_->GetObjectCount(), before);
    if (c.orientation == kScrollVertical) {
      bar->CreateUpArrow(WholeRef(&arrowImage));
      bar->CreateDownArrow(WholeRef(&arrowImage));
    } else {
      bar->CreateLeftArrow(WholeRef(&arrowImage));
      bar->CreateRightArrow(WholeRef(&arrowImage));
    }
    Button* a = bar->GetArrowA();
    Button* b = bar->GetArrowB();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    bar->Show();
    bar->Refresh();
    if (c.orientation == kScrollVertical) {
      EXPECT_EQ(bar->GetTotalLength(), 100 + 16 + 16);
      EXPECT_DOUBLE_EQ(a->GetX(), 100);
      EXPECT_DOUBLE_EQ(a->GetBottom(), 100);  // against the track's ends
      EXPECT_DOUBLE_EQ(b->GetTop(), 200);
    } else {
      EXPECT_EQ(bar->GetTotalLength(), 100 + 20 + 20);
      EXPECT_DOUBLE_EQ(a->GetY(), 50);
      EXPECT_DOUBLE_EQ(a->GetRight(), 150);
      EXPECT_DOUBLE_EQ(b->GetLeft(), 250);
    }
    EXPECT_TRUE(a->IsVisible());

    owner_->arrows.clear();
    owner_->moved.clear();
    Press(c.aX, c.aY);
    Release(c.aX, c.aY);
    Pause();
    Press(c.bX, c.bY);
    Release(c.bX, c.bY);
    EXPECT_EQ(owner_->arrows, (std::vector<uint32_t>{c.aCode, c.bCode}));
    EXPECT_TRUE(owner_->moved.empty());
    EXPECT_DOUBLE_EQ(bar->GetPosition(), 50);  // the owner scrolls, not the bar

    const uint32_t ids[] = {a->GetId(), b->GetId(), a->GetPicture()->GetId()};
    objects_->RemoveObject(bar->GetId());
    for (uint32_t id : ids) EXPECT_EQ(objects_->FindObjectById(id), nullptr) << id;
    Move(380, 10);
    Pause();
  }
}

TEST_F(ScrollBarTest, ArrowsMadeAgainOrLateReplaceAndShow) {
  ImageData small = Frames(20, 16, {kRed});
  ImageData tall = Frames(20, 24, {kGreen});
  ScrollBar* bar = MakeBar(kScrollVertical);
  bar->SetScrollState(0, 50, 200, -1.0);
  bar->Show();
  // Made while the bar is on screen: shown with it.
  bar->CreateUpArrow(WholeRef(&small));
  Button* first = bar->GetArrowA();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsVisible());
  // Made again: the same arrow with the new picture, nothing left behind.
  const size_t before = objects_->GetObjectCount();
  bar->CreateUpArrow(WholeRef(&tall));
  EXPECT_EQ(bar->GetArrowA(), first);
  EXPECT_EQ(objects_->GetObjectCount(), before);
  EXPECT_DOUBLE_EQ(first->GetHeight(), 24);
  EXPECT_EQ(bar->GetTotalLength(), 100 + 24);
  EXPECT_DOUBLE_EQ(first->GetBottom(), bar->GetTop());
}

TEST_F(ScrollBarTest, ResizeLeavesRoomForTheArrows) {
  ImageData arrowImage = Frames(20, 15, {kRed});
  ScrollBar* bar = MakeBar(kScrollVertical);
  bar->CreateUpArrow(WholeRef(&arrowImage));
  bar->CreateDownArrow(WholeRef(&arrowImage));
  bar->SetScrollState(0, 50, 200, -1.0);
  struct Case {
    double length;
    double track;  // the track's length afterwards
  } cases[] = {
      {160.8, 130},  // 160, less two arrows of 15
      {30, 130},     // no room left for a track: unchanged
      {20, 130},    {31, 1}, {130, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    bar->Resize(20, c.length);
    EXPECT_DOUBLE_EQ(bar->GetHeight(), c.track);
    EXPECT_EQ(bar->GetTotalLength(), static_cast<int32_t>(c.track) + 30);
    EXPECT_DOUBLE_EQ(bar->GetArrowA()->GetBottom(), bar->GetTop());
    EXPECT_DOUBLE_EQ(bar->GetArrowB()->GetTop(), bar->GetBottom());
  }
}

TEST_F(ScrollBarTest, PageLargerThanTheTotalOnlyAsksForTheStart) {
  // 300 visible of 100: the range is -200, which no press or drag may hand the owner.
  struct Case {
    int32_t orientation;
    int pressX, pressY;  // on the track (the thumb covers it: pressed through the track itself)
    int dragFromX, dragFromY, dragToX, dragToY;
  } cases[] = {
      {kScrollVertical, 100, 190, 100, 150, 100, 199},
      {kScrollHorizontal, 240, 50, 200, 50, 249, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    ScrollBar* bar = MakeBar(c.orientation);
    bar->SetScrollState(0, 300, 100, -1.0);
    owner_->moved.clear();
    // The track's own handler, as the thumb lies over every pixel of it.
    InputState at;
    at.pointerX = c.pressX;
    at.pointerY = c.pressY;
    EngineEvent press;
    MakeEvent(&press, bar->GetId(), kScrollTrackDown, 0, reinterpret_cast<uintptr_t>(&at));
    bar->HandleEvent(&press);
    Press(c.dragFromX, c.dragFromY);
    Move(c.dragToX, c.dragToY);
    Release(c.dragToX, c.dragToY);
    ASSERT_EQ(owner_->moved.size(), 2u);
    for (const ScrollNumbers& n : owner_->moved) {
      EXPECT_DOUBLE_EQ(n.position, 0);
      EXPECT_DOUBLE_EQ(n.page, 300);
      EXPECT_DOUBLE_EQ(n.total, 100);
    }
    EXPECT_DOUBLE_EQ(bar->GetPosition(), 0);
    objects_->RemoveObject(bar->GetId());
    Move(380, 10);
    Pause();
  }
}

}  // namespace
