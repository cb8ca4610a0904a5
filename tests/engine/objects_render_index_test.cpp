// The object module files its render list and its dirty rectangles in grids so that a tick looks
// only near what changed. These tests hold the indexed paths to the plain rules: the merge of
// each new dirty rectangle into the first entry that qualifies, and a draw list that holds every
// listed picture meeting a dirty rectangle, in render order.
#include <algorithm>
#include <map>
#include <random>

#include "tests/engine/objects_fixture.h"

namespace objtest {
namespace {

// The merge rule on a plain list.
void PlainAddDirty(std::vector<Rect>& list, const Rect& r, const Rect& view) {
  const Rect clipped = Intersect(r, view);
  if (clipped.IsEmpty()) return;
  if (list.empty()) {
    list.push_back(clipped);
    return;
  }
  for (Rect& e : list) {
    const Rect u = Union(r, e);
    if (u == r) {
      e = r;
      return;
    }
    if (u == e) return;
    if ((r.left == e.left && r.right == e.right) || (r.top == e.top && r.bottom == e.bottom)) {
      e = u;
      return;
    }
  }
  list.push_back(r);
}

TEST_F(Scene, IndexedDirtyMergeMatchesThePlainRule) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pos(-40, 420), size(1, 60), pick(0, 9);
  for (int round = 0; round < 40; ++round) {
    objects_->RedrawAll();
    std::vector<Rect> plain;
    std::vector<Rect> recent;
    for (int i = 0; i < 120; ++i) {
      Rect r;
      if (!recent.empty() && pick(rng) < 4) {
        // Reuse a span or nest inside an earlier rectangle, so every rule gets exercised.
        const Rect& base = recent[rng() % recent.size()];
        switch (pick(rng) % 3) {
          case 0:
            r = {base.left, pos(rng), base.right, 0};
            break;
          case 1:
            r = {pos(rng), base.top, 0, base.bottom};
            break;
          default:
            r = {base.left + 1, base.top + 1, base.right, base.bottom};
            break;
        }
        if (r.right == 0) r.right = r.left + size(rng);
        if (r.bottom == 0) r.bottom = r.top + size(rng);
      } else {
        r.left = pos(rng);
        r.top = pos(rng);
        r.right = r.left + size(rng);
        r.bottom = r.top + size(rng);
      }
      if (r.IsEmpty()) continue;
      recent.push_back(r);
      objects_->AddDirty(r);
      PlainAddDirty(plain, r, objects_->GetViewRect());
      ASSERT_EQ(objects_->DirtyRects(), plain) << "round " << round << " step " << i;
    }
  }
}

TEST_F(Scene, DrawListHoldsEveryListedPictureMeetingTheDirtyArea) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> px(-20, 420), py(-20, 320), sz(2, 60);
  std::vector<Sprite*> sprites;
  for (int i = 0; i < 300; ++i) {
    Sprite* s = Place(px(rng), py(rng), sz(rng), sz(rng));
    s->SetLayer(rng() % 3);
    if (i % 7 == 0) s->Rotate(static_cast<double>(rng() % 90));
    if (i % 11 == 0) s->Hide();
    s->Refresh();
    sprites.push_back(s);
  }
  Step();
  for (int round = 0; round < 30; ++round) {
    const int moving = 1 + round * 3;  // small areas take the grid, large ones the full walk
    for (int i = 0; i < moving; ++i) {
      Sprite* s = sprites[rng() % sprites.size()];
      s->MoveBy(px(rng) / 40, py(rng) / 40);
      if (i % 5 == 0) s->SetZ(static_cast<double>(rng() % 100));
      s->Refresh();
    }
    const std::vector<Rect> dirty = objects_->DirtyRects();
    std::vector<std::pair<int32_t, ImageHolder*>> expected;
    for (Sprite* s : sprites) {
      const int32_t index = objects_->RenderIndexOf(s->GetId());
      if (index < 0) continue;
      const bool meets = std::any_of(dirty.begin(), dirty.end(),
                                     [&](const Rect& r) { return BoxMeetsRect(s->State(), r); });
      if (meets) expected.emplace_back(index, s->GetImageHolder());
    }
    std::sort(expected.begin(), expected.end());
    const size_t before = paint_->lists.size();
    Step();
    std::vector<ImageHolder*> drawn;
    if (paint_->lists.size() > before) {
      for (DrawRecord* r = paint_->lists.back()->first; r; r = r->next) drawn.push_back(r->image);
    }
    std::vector<ImageHolder*> want;
    for (const auto& e : expected) want.push_back(e.second);
    ASSERT_EQ(drawn, want) << "round " << round;
    paint_->lists.clear();
  }
}

}  // namespace
}  // namespace objtest
