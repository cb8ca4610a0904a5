/*
 * Holds the drag-to-reorder state of a strip whose items carry the id of their embedded object in
 * code. DragMove fixes the dragged item on its first call and turns pointer positions into a drop
 * target and a marker; Drop acts on that stored target, relinks the items and lays them out again.
 * The drag fields are bare pointers into the item list, so they have to be reset before an item
 * they point at is deleted.
 */
#include "engine/objects/icon_strip_model.h"

namespace engine {

void IconStripModel::CreateStrip(int32_t width, int32_t height, bool horizontal) {
  SetStyle(RTB_SCROLLBARS | RTB_RENDER_NOW | (horizontal ? RTB_SINGLE_LINE : 0u));
  SetArea(width, height);
  SetCharSpacing(10);
}

void IconStripModel::Clear() {
  hoverObject_ = 0;
  draggedItem_ = nullptr;
  dropTarget_ = nullptr;
  dropKind_ = Target::kNone;
  RichTextModel::Clear();
}

RichTextItem* IconStripModel::FindItemOfObject(uint32_t objectId) const {
  if (!objectId) return nullptr;
  for (RichTextItem* it = FirstItem(); it; it = it->next) {
    if ((it->flags & ITEM_OBJECT) && it->code == objectId) return it;
  }
  return nullptr;
}

uint32_t IconStripModel::GetFirstObject() const {
  return FirstItem() ? FirstItem()->code : 0;
}

uint32_t IconStripModel::GetNextObject(uint32_t objectId) const {
  RichTextItem* it = FindItemOfObject(objectId);
  return it && it->next ? it->next->code : 0;
}

void IconStripModel::ForgetDrag() {
  draggedItem_ = nullptr;
  dropTarget_ = nullptr;
  dropKind_ = Target::kNone;
}

void IconStripModel::RemoveObject(uint32_t objectId) {
  RichTextItem* item = FindItemOfObject(objectId);
  if (!item) return;
  // DragMove stores the dragged object as the hovered one, so this branch also ends a drag of the
  // item being removed.
  if (objectId == hoverObject_) {
    hoverObject_ = 0;
    ForgetDrag();
  } else if (item == dropTarget_) {
    dropTarget_ = nullptr;
    dropKind_ = Target::kNone;
  }
  DeleteRange(item, item->next);
  RelayoutAll();
}

// Any id but the hovered one is ignored, so leaving another object cannot end the running drag.
void IconStripModel::EndHover(uint32_t objectId) {
  if (!objectId || objectId != hoverObject_) return;
  if (draggedItem_) {
    RelayoutAll();
    RequestRedraw();
    draggedItem_ = nullptr;
    hoverObject_ = 0;
  }
  dropTarget_ = nullptr;
  dropKind_ = Target::kNone;
}

IconStripModel::Target IconStripModel::DragMove(uint32_t objectId, int32_t x, int32_t y,
                                                int32_t objectWidth) {
  if (!objectId) return dropKind_;
  if (!draggedItem_) {
    draggedItem_ = FindItemOfObject(objectId);
    hoverObject_ = objectId;
  }
  RichTextItem* under = ItemAt(x, y);
  RichTextItem* target = nullptr;
  bool atEnd = false;
  const RichTextItem* last = LastItem();
  // With an item at x 100, 60 wide, and a copy 20 wide, pointer 135 puts the copy's left edge at
  // 125, not past the centre 130, so the item is the target; pointer 145 gives 135 and picks the
  // next item or the end.
  if (under) {
    // The item is the target when the dragged copy's left edge is at or left of its centre.
    if (under->x + under->width / 2 >= x - objectWidth / 2) {
      target = under;
    } else if (under->next) {
      target = under->next;
    } else {
      atEnd = true;
    }
  } else if (!last || y > last->y + last->height ||
             (y >= last->lineTop && x > last->x + last->width)) {
    atEnd = true;
  } else {
    dropTarget_ = nullptr;
    dropKind_ = Target::kNone;
    return dropKind_;
  }
  if (target) {
    marker_ = Marker{target->x, target->y + target->height / 2, target->height};
    dropTarget_ = target;
    dropKind_ = Target::kItem;
  } else if (atEnd) {
    int32_t h;
    if (last) {
      h = last->height;
    } else {
      // An empty strip has no item to measure: font size 16 gives 32 with gap 1 and 20 with gap
      // -4.
      h = lineGap_ > 0 ? static_cast<int32_t>(fontSize_ * (lineGap_ + 1))
                       : static_cast<int32_t>(fontSize_ - lineGap_);
    }
    marker_ = Marker{layoutX_, last ? last->y + last->height / 2 : 0, h};
    dropTarget_ = nullptr;
    dropKind_ = Target::kEnd;
  }
  return dropKind_;
}

bool IconStripModel::Drop(int32_t x, int32_t y) {
  if (!draggedItem_ || !hoverObject_) return false;
  RichTextItem* under = ItemAt(x, y);
  RichTextItem* dragged = draggedItem_;
  const bool move =
      dropKind_ == Target::kEnd ||
      (dropKind_ == Target::kItem && dropTarget_ != dragged && under && under != dragged);
  if (move) {
    // Take the dragged item out, then put it before the target or at the end.
    RichTextItem* rest = dragged->next;
    // Dragging B onto D in A B C D: this cut leaves A, the rest makes it A C D, the cut at D
    // leaves A C, and appending B and then D gives A C B D.
    CutAt(dragged);
    dragged->next = nullptr;
    AppendChain(rest);
    if (dropKind_ == Target::kItem && dropTarget_ &&
        (dropTarget_ == FirstItem() || CutAt(dropTarget_))) {
      if (dropTarget_ == FirstItem()) CutAt(dropTarget_);
      AppendChain(dragged);
      AppendChain(dropTarget_);
    } else {
      AppendChain(dragged);
    }
    hoverObject_ = 0;
  }
  ForgetDrag();
  RelayoutAll();
  RequestRedraw();
  return move;
}

// Reads the items' links and codes, so it has to run while they still exist; a null end means up
// to the last item.
void IconStripModel::ForgetItems(const RichTextItem* from, const RichTextItem* to) {
  if (from && to == from) to = from->next;
  for (const RichTextItem* it = from; it && it != to; it = it->next) {
    if (it == draggedItem_ ||
        (hoverObject_ && (it->flags & ITEM_OBJECT) && it->code == hoverObject_)) {
      hoverObject_ = 0;
      ForgetDrag();
    } else if (it == dropTarget_) {
      dropTarget_ = nullptr;
      dropKind_ = Target::kNone;
    }
  }
}

void IconStripModel::CancelDrag() {
  RelayoutAll();
  RequestRedraw();
  EndHover(hoverObject_);
}

}  // namespace engine
