/*
 * Checks how a strip of draggable icons is reordered, and how picture sizes and badge colours are
 * worked out for captioned icons. A fake host supplies the picture size the strip lays out with. A
 * drag runs in a fixed order: SetHover names the icon, DragMove starts or updates the drag and
 * reports its target, and Drop applies the new order. The tests read the result back from the
 * strip's object list and its linked layout items.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/captioned_icon_fit.h"
#include "engine/objects/icon_strip_model.h"
#include "tests/engine/rich_text_fake_host.h"

namespace engine {
namespace {

// A horizontal strip of 40 x 40 icons, 20 pixels apart: A at x 0, B at 60, C at 120.
struct Strip {
  explicit Strip(int icons, bool horizontal = true) : strip(&host) {
    host.images["icon"] = {40, 40};
    strip.CreateStrip(300, horizontal ? 60 : 300, horizontal);
    for (int i = 0; i < icons; ++i) {
      uint32_t id = host.MakePicture("icon", 0, 0, 0);
      ids.push_back(id);
      strip.AddDraggable(id);
    }
  }
  // Walks the strip's own list until the id 0 that ends it and writes each icon as the letter of
  // its creation index, so "BCA" means the first created icon is now last.
  std::string Order() const {
    std::string s;
    for (uint32_t id = strip.GetFirstObject(); id; id = strip.GetNextObject(id)) {
      for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == id) s += static_cast<char>('A' + i);
      }
    }
    return s;
  }
  // Declared before the strip, which receives its address, so the host is built first and
  // destroyed later.
  FakeRichTextHost host;
  IconStripModel strip;
  std::vector<uint32_t> ids;
};

TEST(IconStrip, DragReordersTheIcons) {
  struct {
    const char* name;
    int icons;
    int dragged;
    int32_t x, y;
    const char* order;
  } cases[] = {
      {"right of the last icon goes to the end", 3, 0, 250, 30, "BCA"},
      {"left edge at or left of a centre goes before it", 3, 2, 80, 30, "ACB"},
      {"left edge right of a centre goes after it", 3, 0, 110, 30, "BAC"},
      {"onto the last icon's right half", 3, 0, 170, 30, "BCA"},
      {"onto itself changes nothing", 3, 0, 10, 30, "ABC"},
      {"back to the front", 3, 2, 5, 30, "CAB"},
      {"two icons swap", 2, 0, 200, 30, "BA"},
      {"over the second icon itself", 2, 0, 75, 30, "AB"},
  };
  // B spans 60 to 100, so its centre is 80: dropping C at x 80 puts it before B, while dropping A
  // at x 110 puts it after.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Strip s(c.icons);
    const uint32_t id = s.ids[c.dragged];
    s.strip.SetHover(id);
    s.strip.DragMove(id, c.x, c.y, 40);
    EXPECT_TRUE(s.strip.Dragging());
    s.strip.Drop(c.x, c.y);
    EXPECT_FALSE(s.strip.Dragging());
    EXPECT_EQ(s.Order(), c.order);
    // The items are laid out again in their new order.
    int32_t x = 0;
    for (const RichTextItem* it = s.strip.FirstItem(); it; it = it->next) {
      EXPECT_EQ(it->x, x);
      x += 60;
    }
  }
}

TEST(IconStrip, MarkerAndEmptySpace) {
  Strip s(3, false);  // a column: one icon per line
  // At a width of 100, x 80 is still inside the area but to the right of a 40 wide icon.
  s.strip.SetArea(100, 300);
  const uint32_t a = s.ids[0];
  s.strip.SetHover(a);
  // Beside the first icon, inside neither it nor below the last: no target.
  EXPECT_EQ(s.strip.DragMove(a, 80, 10, 40), IconStripModel::Target::kNone);
  const RichTextItem* last = s.strip.LastItem();
  EXPECT_EQ(s.strip.DragMove(a, 10, last->y + last->height + 10, 40), IconStripModel::Target::kEnd);
  EXPECT_EQ(s.strip.GetMarker().height, 40);
  EXPECT_EQ(s.strip.DragMove(a, 5, last->y + 5, 40), IconStripModel::Target::kItem);
  EXPECT_EQ(s.strip.GetMarker().x, last->x);
  EXPECT_EQ(s.strip.GetMarker().centreY, last->y + 20);
  s.strip.Drop(5, last->y + 5);
  EXPECT_EQ(s.Order(), "BAC");
}

TEST(IconStrip, RemovingOrLeavingTheDraggedIconEndsTheDrag) {
  Strip s(3);
  s.strip.SetHover(s.ids[1]);
  s.strip.DragMove(s.ids[1], 250, 30, 40);
  // C closes the gap, moving from x 120 to 60, and the later Drop finds no drag and returns false.
  s.strip.RemoveObject(s.ids[1]);
  EXPECT_FALSE(s.strip.Dragging());
  EXPECT_EQ(s.strip.HoverObject(), 0u);
  EXPECT_EQ(s.Order(), "AC");
  EXPECT_EQ(s.strip.LastItem()->x, 60);
  EXPECT_FALSE(s.strip.Drop(250, 30));

  s.strip.SetHover(s.ids[0]);
  s.strip.DragMove(s.ids[0], 250, 30, 40);
  s.strip.EndHover(s.ids[2]);  // another icon: the drag goes on
  EXPECT_TRUE(s.strip.Dragging());
  s.strip.EndHover(s.ids[0]);
  EXPECT_FALSE(s.strip.Dragging());
  EXPECT_FALSE(s.strip.Drop(250, 30));
  EXPECT_EQ(s.Order(), "AC");
}

// The longer side shrinks to the cell and the other follows: 40 x 41 in 40 gives 40 * 40 / 41, or
// 39. Smaller pictures are not enlarged, and a cell of 0 leaves the size as it is.
TEST(CaptionedIcon, PicturesFitTheCellKeepingTheirProportions) {
  struct {
    int32_t w0, h0, s, w, h;
  } cases[] = {
      {100, 50, 40, 40, 20}, {30, 30, 40, 30, 30}, {50, 100, 40, 20, 40}, {80, 80, 40, 40, 40},
      {40, 41, 40, 39, 40},  {0, 90, 40, 0, 40},   {90, 0, 40, 40, 0},    {10, 10, 0, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w0 << "x" << c.h0 << " in " << c.s);
    IconSize got = FitIntoIconCell(c.w0, c.h0, c.s);
    EXPECT_EQ(got.w, c.w);
    EXPECT_EQ(got.h, c.h);
  }
  // Each channel is inverted: 0xFF - 0x10 = 0xEF.
  EXPECT_EQ(BadgeColour(0xFFFFFF), 0u);
  EXPECT_EQ(BadgeColour(0x102030), 0xEFDFCFu);
}

}  // namespace
}  // namespace engine
