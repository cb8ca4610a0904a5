/*
 * Keeps a column of rows on one canvas and fits the canvas and the row positions again whenever a
 * row is added or removed. Rows form a singly linked chain in the order they were added, and
 * counting, lookup and layout all walk it. Create has to come first, because it makes the canvas;
 * until then AddItem returns null and Layout does nothing. Each row draws its own look from a
 * state number.
 */
#include "engine/objects/list_box.h"

#include <memory>
#include <string>

#include "engine/core/event_codes.h"
#include "engine/objects/text_entity.h"

namespace engine {

// Three rows of 100 x 20 with margin 2 and the corner at (10, 30) give a size of 104 x 64, x = 10
// + 50 + 2 = 62 and y = 42, 62, 82.
ListBoxGeometry LayoutListBox(int32_t itemWidth, int32_t itemHeight, int32_t margin, size_t count,
                              double left, double top) {
  ListBoxGeometry g;
  if (count == 0) return g;
  g.width = itemWidth + 2 * margin;
  g.height = static_cast<int32_t>(itemHeight * static_cast<int64_t>(count) + 2 * margin);
  // An odd size has its half rounded up, so a row 21 high has its centre 11 below its top; the
  // cast then drops any fraction.
  const int32_t x = static_cast<int32_t>(left + (itemWidth + 1) / 2 + margin);
  int32_t y = static_cast<int32_t>(top + (itemHeight + 1) / 2 + margin);
  g.rows.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    g.rows.push_back({x, y});
    y += itemHeight;
  }
  return g;
}

}  // namespace engine

// ---- The widget ----

namespace engine {

namespace {

// Rows hang under the list's canvas: refresh, z, move, always show, always hide, and
// destruction, so that a list destroyed at once takes its rows with it.
constexpr uint32_t kRowLinks =
    LINK_DESTROY | LINK_REFRESH | LINK_Z | LINK_MOVE | LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE;
constexpr uint32_t kRowBackColour = 0xffffff;
constexpr uint32_t kHoverTint = 0xff0000;
constexpr uint32_t kHoverFrame = 0xbb5b6c;
constexpr const char* kRowFace = "宋体";

}  // namespace

// States 0 to 3 are normal, hovered, pressed and disabled; any other value only refreshes. Each of
// the four sets the opacity itself, so the 0.3 of a disabled row does not carry over.
void ListItem::Draw(int state) {
  TextEntity* canvas = GetCanvas();
  if (!canvas) return;
  const int cx = static_cast<int>(GetWidth() / 2);
  const int cy = static_cast<int>(GetHeight() / 2);
  const std::string caption = GetCaption();
  const int size = GetFontSize();
  switch (state) {
    case 0:
      canvas->Clear();
      canvas->SetOpacity(1.0);
      canvas->SetFont(size, 400, kRowFace);
      canvas->DrawTextCentred(cx, cy, caption.c_str());
      break;
    case 1:
      canvas->SetFont(size, 700, kRowFace);
      canvas->Clear();
      canvas->SetOpacity(1.0);
      canvas->DrawTextCentred(cx, cy, caption.c_str());
      // Tinting after the text colours caption and background together; the frame comes last and
      // keeps its own colour.
      canvas->Tint(kHoverTint, 0.2);
      canvas->DrawBorder(kHoverFrame, 1);
      break;
    case 2:
      // The hovered look, inverted: the canvas is not cleared first.
      canvas->SetOpacity(1.0);
      // Inversion works on whatever the last draw left, so two pressed draws in a row would cancel
      // out.
      canvas->InvertRect(0, 0, canvas->GetCanvasWidth() - 1, canvas->GetCanvasHeight() - 1);
      break;
    case 3:
      canvas->Clear();
      canvas->SetFont(size, 400, kRowFace);
      canvas->SetOpacity(0.3);
      canvas->DrawTextCentred(cx, cy, caption.c_str());
      break;
    default:
      break;
  }
  canvas->Refresh();
}

void ListBox::Create(int32_t itemWidth, int32_t itemHeight, int32_t fontSize, uint32_t backColour) {
  itemWidth_ = itemWidth;
  itemHeight_ = itemHeight;
  fontSize_ = fontSize;
  // The canvas starts at the size of one row without margins; Layout gives it its real size once a
  // row is added.
  canvas_ = CreateText(itemWidth, itemHeight, backColour);
  if (!canvas_) return;
  SetBody(canvas_, kLinkFollowAll);
  SetFocusable(true);
  // Losing the focus arrives as the hide request, which the base handler carries out.
  SubscribeEvent(kInputLostFocus, GetId(), kEventHide, 0, 0);
  MakeTopLayer();
}

ListItem* ListBox::AddItem(const char* text, const EngineEvent* click, uint32_t textColour,
                           uint32_t /*extra*/) {
  if (!canvas_) return nullptr;
  // Ownership moves into Register, and the list keeps only a plain pointer from here on.
  auto* row = static_cast<ListItem*>(Register(std::make_unique<ListItem>()));
  if (!row) return nullptr;
  row->Create(text ? text : "", itemWidth_, itemHeight_, fontSize_, kRowBackColour, 0, click);
  // The small offset puts the row just above the list's own canvas.
  row->SetZ(GetZ() + 0.01);
  row->SetTextColor(textColour);
  AddChild(row, kRowLinks);
  // tail points at the slot to fill, which is firstItem_ itself for an empty list, so the first
  // row needs no special case.
  ListItem** tail = &firstItem_;
  while (*tail) tail = &(*tail)->next_;
  *tail = row;
  Layout();
  return row;
}

void ListBox::EnableItemsFor(uint32_t target, uint32_t code, int32_t enable) {
  for (ListItem* row = firstItem_; row; row = row->next_) {
    const EngineEvent* sub = row->FindSubscription(kInputLClick);
    // Rows without a click subscription are skipped, and every matching row is changed, not just
    // the first.
    if (sub && sub->target == target && sub->code == code) row->Enable(enable != 0);
  }
}

size_t ListBox::GetItemCount() const {
  size_t n = 0;
  for (const ListItem* row = firstItem_; row; row = row->next_) ++n;
  return n;
}

void ListBox::Layout() {
  if (!canvas_) return;
  const size_t n = GetItemCount();
  if (n == 0) {
    Hide();
    Refresh();
    return;
  }
  const int32_t w = itemWidth_ + 2 * margin_;
  const int32_t h = static_cast<int32_t>(itemHeight_ * static_cast<int64_t>(n) + 2 * margin_);
  canvas_->ResizeCanvas(w, h);
  canvas_->Resize(w, h);
  // Clearing removes the border drawn for the previous size before the new one is drawn.
  canvas_->Clear();
  canvas_->DrawBorder(0, 1);
  canvas_->Refresh();
  // The corner is read after the resize, since a change of size can move the edges and the rows
  // are placed from them.
  const ListBoxGeometry g =
      LayoutListBox(itemWidth_, itemHeight_, margin_, n, canvas_->GetLeft(), canvas_->GetTop());
  size_t i = 0;
  for (ListItem* row = firstItem_; row && i < g.rows.size(); row = row->next_, ++i) {
    row->MoveTo(g.rows[i].x, g.rows[i].y);
    row->Refresh();
  }
}

ListItem* ListBox::GetItem(int32_t index) const {
  if (index < 0) return nullptr;
  ListItem* row = firstItem_;
  // An index past the end runs off the chain: with three rows, index 3 leaves row null.
  for (int32_t i = 0; row && i < index; ++i) row = row->next_;
  return row;
}

ListItem* ListBox::FindItem(const char* text) const {
  if (!text) return nullptr;
  for (ListItem* row = firstItem_; row; row = row->next_) {
    if (row->GetCaption() == text) return row;
  }
  return nullptr;
}

void ListBox::RemoveItem(const char* text) {
  if (text) {
    // link is the slot that points at the row, so unhooking the first row works like unhooking a
    // later one.
    for (ListItem** link = &firstItem_; *link; link = &(*link)->next_) {
      ListItem* row = *link;
      if (row->GetCaption() != text) continue;
      *link = row->next_;
      row->next_ = nullptr;
      // The row is detached while it still exists, as its id is needed for that.
      RemoveChild(row->GetId());
      DestroyObject(row, false);
      // One row goes per call, even when captions repeat. Going on would also step through *link,
      // which is null if the last row was removed.
      break;
    }
  }
  Layout();
}

}  // namespace engine
