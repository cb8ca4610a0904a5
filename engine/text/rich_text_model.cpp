// Layout, item removal, hit tests, caret, selection, copying and scrolling of the rich text
// item list.
#include "engine/text/rich_text_model.h"

#include <algorithm>
#include <cstring>

#include "platform/clipboard.h"
#include "platform/url.h"

namespace engine {

// Hands the address straight to the platform without a check of its own; the model calls it from
// OpenLink, which tests the address first.
bool RichTextHost::OpenUrl(const std::string& url) {
  return plat::OpenUrl(url);
}
bool RichTextHost::SetClipboardText(const std::string& text) {
  return plat::SetClipboardText(text);
}
// Gives an empty string when the clipboard holds no text, which AppendPlainText then ignores, so a
// paste changes nothing.
std::string RichTextHost::GetClipboardText() {
  return plat::ClipboardHasText() ? plat::GetClipboardText() : std::string();
}

RichTextModel::RichTextModel(RichTextHost* host)
    : host_(host), itemPool_(std::make_unique<BlockPool>(sizeof(RichTextItem), 1024)) {
  AddFont("宋体");
  AddFont("黑体");
  AddFont("幼圆");
  Clear();
}

// The items own the host objects they show and linkMap_ owns one object per link, so both are
// given back here. The host must therefore still be alive when the model goes, unless it is null.
RichTextModel::~RichTextModel() {
  if (host_) {
    for (RichTextItem* it = firstItem_; it; it = it->next) {
      if ((it->flags & ITEM_OBJECT) && it->code) host_->DestroyObject(it->code);
    }
    for (const auto& [item, id] : linkMap_) host_->DestroyObject(id);
  }
}

// Returns null when the pool has no block to give. The assignment puts the fields at their
// defaults, so a caller sets just those that differ.
RichTextItem* RichTextModel::NewItem() {
  auto* item = static_cast<RichTextItem*>(itemPool_->Alloc(sizeof(RichTextItem)));
  if (!item) return nullptr;
  *item = RichTextItem{};
  return item;
}

void RichTextModel::EnableLinks(bool on) {
  style_ = on ? (style_ | RTB_LINKS) : (style_ & ~RTB_LINKS);
}

// Lays the text out again for a new size while keeping the same text at the top of the view. Sizes
// below 1 are ignored and leave the old area in force.
void RichTextModel::SetArea(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return;
  areaWidth_ = width;
  areaHeight_ = height;
  if (firstItem_) {
    // Must be looked up before the layout, because scrollY_ refers to the old positions.
    RichTextItem* top = ItemAtY(scrollY_);
    RichTextItem* first = firstItem_;
    CutAt(first);
    layoutX_ = 0;
    layoutY_ = originY_;
    lineHeight_ = 0;
    lineCount_ = 0;
    contentWidth_ = 0;
    AppendChain(first);
    Recount();
    // Read before TrimLines, which may free this item along with the first line.
    if (top) scrollY_ = top->y;
    TrimLines();
    FitAndScroll();
  } else {
    contentWidth_ = contentHeight_ = 0;
    scrollY_ = originY_;
  }
  RequestRedraw();
}

// A lower limit takes effect at once: surplus lines are dropped from the top.
void RichTextModel::SetMaxLines(int32_t n) {
  maxLines_ = n;
  TrimLines();
}

// --- text -------------------------------------------------------------------------------

bool RichTextModel::BeginInsertion() {
  // A box without a caret adds at the end, wherever a click left the caret item. In a caret box
  // what is inserted takes the place of the selection, and the caret (hidden while the selection
  // was shown) comes back after it, so that editing goes on from there.
  if (!(style_ & RTB_CARET)) {
    caretItem_ = nullptr;
    return false;
  }
  if (!selectionStart_) return false;
  // Leaves caretItem_ on the item after the removed range, or null at the end of the text; the
  // callers pass that item to PlaceCaret once the new text is in.
  DeleteRange(selectionStart_, selectionEnd_);
  ClearSelection();
  return true;
}

void RichTextModel::AppendText(const char* markup) {
  if (!markup || !*markup) return;
  insertedCount_ = 0;
  const bool replacing = BeginInsertion();
  ParseMarkup(markup);
  FitAndScroll();
  if (replacing) PlaceCaret(caretItem_);
  RequestRedraw();
}

// Feeds the text to AddChar piece by piece and moves the gathered items into the list with one
// FlushItems, so scrolling and caret placement wait until the whole text is in.
void RichTextModel::AppendPlainText(const char* text) {
  if (!text || !*text) return;
  insertedCount_ = 0;
  const bool replacing = BeginInsertion();
  pendingHead_ = pendingTail_ = nullptr;
  pendingCount_ = 0;
  for (size_t i = 0; text[i];) {
    // Carriage returns are dropped, so "a\r\nb" yields a, one line feed and b.
    if (text[i] == '\r') {
      ++i;
      continue;
    }
    int used = AddChar(text + i);
    // Steps over the bytes AddChar reports as used, and over one byte if it reports none, so that
    // the loop always reaches the end.
    i += used > 0 ? used : 1;
  }
  FlushItems();
  FitAndScroll();
  if (replacing) PlaceCaret(caretItem_);
  RequestRedraw();
}

void RichTextModel::AppendObject(uint32_t objectId) {
  if (!objectId || !host_) return;
  BeginInsertion();
  pendingHead_ = pendingTail_ = nullptr;
  pendingCount_ = 0;
  int32_t w = 0, h = 0;
  host_->ObjectSize(objectId, &w, &h);
  RichTextItem* item = NewItem();
  if (!item) return;
  item->flags = ITEM_OBJECT;
  // Item sizes are 16 bits wide. Without the clamp a host size of 65546 would wrap to 10; with it
  // the item gets 65535, and a negative size becomes 0.
  item->width = static_cast<uint16_t>(std::clamp(w, 0, 0xFFFF));
  item->height = static_cast<uint16_t>(std::clamp(h, 0, 0xFFFF));
  item->code = objectId;
  item->spacing = 2 * charSpacing_;
  AppendItem(item);
  FlushItems();
  FitAndScroll();
  RequestRedraw();
}

// Empties the text and puts the layout back at 0. The host objects are destroyed first, while the
// list and linkMap_ can still be walked.
void RichTextModel::Clear() {
  ClearSelection();
  if (host_) {
    for (RichTextItem* it = firstItem_; it; it = it->next) {
      if ((it->flags & ITEM_OBJECT) && it->code) host_->DestroyObject(it->code);
    }
    for (const auto& [item, id] : linkMap_) host_->DestroyObject(id);
  }
  linkMap_.clear();
  layoutX_ = layoutY_ = 0;
  originY_ = scrollY_ = scrollX_ = 0;
  lastRenderScrollY_ = 0xF000000;  // the next render cannot reuse the cache
  contentHeight_ = contentWidth_ = 0;
  lineHeight_ = 0;
  lineCount_ = itemCount_ = 0;
  caretItem_ = firstItem_ = lastItem_ = lineFirst_ = nullptr;
  pendingHead_ = pendingTail_ = nullptr;
  pendingCount_ = 0;
  faceCount_ = 2;
  // Drops the items in one go instead of freeing them singly, so no pointer into the list may be
  // kept across this call.
  itemPool_->Reset();
  if (caretShown_) PlaceCaret(nullptr);
  RequestRedraw();
}

// --- layout -----------------------------------------------------------------------------

int32_t RichTextModel::LineAdvance(int32_t top, int32_t height) const {
  // A gap of zero or more is a fraction of the line height, a negative one a fixed number of
  // pixels. For a line at 100 that is 20 high, 0.5 puts the next line at 130 and -4 puts it at
  // 124.
  if (lineGap_ >= 0) return static_cast<int32_t>(top + height * (1.0 + lineGap_));
  return top + height + static_cast<int32_t>(-lineGap_);
}

// The gap below an item by the same rule as LineAdvance. Items of a multi-line text stand on the
// bottom of their line, so the distance from lineTop to the item's bottom is the line height,
// whatever the item's own height.
int32_t RichTextModel::GapOf(const RichTextItem& item) const {
  if (lineGap_ >= 0) return static_cast<int32_t>((item.y + item.height - item.lineTop) * lineGap_);
  return static_cast<int32_t>(-lineGap_);
}

// Skipped hidden items take over the position of the given item. They add no width, yet their
// lineTop still matches the line they belong to, which the line walks elsewhere compare.
RichTextItem* RichTextModel::NextVisible(RichTextItem* item) {
  if (!item) return nullptr;
  RichTextItem* prev = item;
  RichTextItem* it = item->next;
  while (it && (it->flags & ITEM_HIDDEN)) {
    it->x = prev->x;
    it->y = prev->y;
    it->lineTop = prev->lineTop;
    it = it->next;
  }
  return it;
}

// Fills lines from the left and places a line's items once the line is complete, since their y
// depends on the tallest of them. It starts at x, y and leaves the end point in the layout fields,
// so a later call can go on in the middle of a line.
void RichTextModel::LayoutItems(int32_t x, int32_t y, RichTextItem* first) {
  if (style_ & RTB_SINGLE_LINE) {
    LayoutSingleLine(x, y, first);
    return;
  }
  // The line under construction: lineFirst is its first item, placeFrom the first item not
  // placed yet (earlier calls placed the items before it at startX).
  RichTextItem* item = first;
  // A hidden item at the front has no visible item before it to copy from, so it takes the
  // starting point.
  if (item && (item->flags & ITEM_HIDDEN)) {
    item->x = x;
    item->lineTop = item->y = y;
    item = NextVisible(item);
  }
  // A nonzero x without a known first item cannot be continued, because the line might have to be
  // aligned again; such a call starts at column 0.
  const bool continuing = x != 0 && lineFirst_ != nullptr;
  RichTextItem* lineFirst = continuing ? lineFirst_ : item;
  RichTextItem* placeFrom = item;
  int32_t startX = continuing ? x : 0;
  int32_t curX = startX;
  int32_t lineY = y;
  int32_t lineH = continuing ? lineHeight_ : 0;
  // Kept to detect later whether the new items made the continued line taller.
  const int32_t earlierH = lineH;
  int32_t px = startX;

  // Places the items from placeFrom up to stop. In a line at 100 that is 20 high, an item 12 high
  // gets y 108 and one 20 high gets y 100, so both end at 120.
  auto place = [&](RichTextItem* stop) {
    RichTextItem* from = placeFrom;
    px = startX;
    if (startX != 0 && lineH > earlierH && lineFirst) {
      // The line grew taller than the earlier call left it: bottom-align all of it again, and
      // keep the next render from reusing cached glyphs from this line on.
      from = lineFirst;
      px = 0;
      lastDrawnX_ = 0;
      // Render counts an item as drawn before when its line top is below lastDrawnY_ or, on that
      // same line, by its x. A value of lineY - 1 therefore excludes this line and those after it.
      lastDrawnY_ = std::min(lastDrawnY_, lineY - 1);
    }
    RichTextItem* prev = nullptr;
    for (RichTextItem* it = from; it && it != stop; it = it->next) {
      if ((it->flags & ITEM_HIDDEN) && prev) {
        it->x = prev->x;
        it->y = prev->y;
        it->lineTop = prev->lineTop;
        continue;
      }
      it->x = px;
      px += it->width + it->spacing;
      it->lineTop = lineY;
      it->y = lineY + lineH - it->height;
      prev = it;
    }
    // The width only grows here; callers that need it to shrink reset it or use Recount. A
    // negative px is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned width.
    contentWidth_ = std::max<uint32_t>(contentWidth_, static_cast<uint32_t>(std::max(px, 0)));
  };
  // Setting startX to 0 also ends the continued state, so the realignment in place applies to no
  // line but the first.
  auto endLine = [&](RichTextItem* next) {
    place(next);
    lineY = LineAdvance(lineY, lineH);
    ++lineCount_;
    startX = 0;
    curX = 0;
    lineH = 0;
    lineFirst = placeFrom = next;
    px = 0;
  };

  while (item) {
    const int32_t w = item->width + item->spacing;
    // In an area 100 wide, an item of 50 after one of 60 would reach 110 and starts a new line.
    // The item is then looked at again with curX at 0; without the curX > 0 test an item wider
    // than the area would end empty lines forever.
    if (curX > 0 && curX + w > areaWidth_) {
      endLine(item);
      continue;
    }
    // It fits, or it starts an empty line: an item wider than the area stands alone on its
    // line and reaches past the right edge.
    curX += w;
    lineH = std::max<int32_t>(lineH, item->height);
    const bool newline = item->flags & ITEM_NEWLINE;
    RichTextItem* next = NextVisible(item);
    if (newline || w > areaWidth_) {
      endLine(next);
    }
    item = next;
  }
  // Places the last, unfinished line. If the last item closed its line, nothing is left to place
  // and the next call starts at column 0 of the following line.
  if (placeFrom || (startX != 0 && lineH > earlierH)) {
    place(nullptr);
  } else {
    px = startX;
  }
  // These four fields are what a later LayoutItems call continues from; CutAt sets the same ones
  // when it shortens the list.
  lineHeight_ = lineH;
  lineFirst_ = lineFirst;
  layoutX_ = px;
  layoutY_ = lineY;
}

// Puts the items in one row without wrapping, and line feeds do not break it. The text scrolls
// sideways, so contentWidth_ may exceed the area.
void RichTextModel::LayoutSingleLine(int32_t x, int32_t y, RichTextItem* first) {
  lineHeight_ = areaHeight_;
  int32_t px = x;
  RichTextItem* item = first;
  if (item && (item->flags & ITEM_HIDDEN)) item = NextVisible(item);
  for (; item; item = NextVisible(item)) {
    item->x = px;
    px += item->width + item->spacing;
    // Items stand one pixel above the bottom of the area: in an area 24 high, an item of 16 gets y
    // 7. One too tall to fit starts at 0.
    item->y = std::max(0, areaHeight_ - 1 - item->height);
    item->lineTop = y;
  }
  contentWidth_ = std::max<uint32_t>(contentWidth_, static_cast<uint32_t>(std::max(px, 0)));
  lineFirst_ = firstItem_;
  layoutX_ = px;
  layoutY_ = y;
}

// Detaches the item and what follows without freeing it, and sets the layout fields so that
// AppendChain continues where the item stood. The caller must hold the item's pointer, or the tail
// is lost. Null comes back both for the first item and for one not in the list. The line count is
// left alone, so callers reset or recount it.
RichTextItem* RichTextModel::CutAt(RichTextItem* item) {
  if (!item || !firstItem_) return nullptr;
  // Items from here on may move: their cached glyphs are stale.
  lastDrawnX_ = 0;
  lastDrawnY_ = std::min(lastDrawnY_, item->lineTop - 1);
  if (item == firstItem_) {
    itemCount_ = 0;
    firstItem_ = lastItem_ = lineFirst_ = nullptr;
    layoutX_ = 0;
    // The text starts at originY_, not at 0, because RemoveFirstLine moves the origin down instead
    // of moving the items up.
    layoutY_ = originY_;
    lineHeight_ = 0;
    return nullptr;
  }
  RichTextItem* prev = firstItem_;
  int32_t kept = 1;
  RichTextItem* lineFirst = firstItem_;
  while (prev->next && prev->next != item) {
    prev = prev->next;
    ++kept;
    // A change of lineTop marks the first item of a new line, so at the end lineFirst heads the
    // line that prev stands on.
    if (prev->lineTop != lineFirst->lineTop) lineFirst = prev;
  }
  if (prev->next != item) return nullptr;  // not in the list
  prev->next = nullptr;
  itemCount_ = kept;
  lastItem_ = prev;
  // The cut fell inside a line, so the layout goes on at the item's old column, with the line's
  // height read from the bottom of the item before it.
  if (item->lineTop == prev->lineTop) {
    layoutX_ = item->x;
    layoutY_ = item->lineTop;
    lineHeight_ = prev->y + prev->height - prev->lineTop;
    lineFirst_ = lineFirst;
  } else {
    // The cut item began a new line: the layout continues at that line's start.
    layoutX_ = 0;
    layoutY_ = item->lineTop;
    lineHeight_ = 0;
    lineFirst_ = nullptr;
  }
  if (lineFirst_ == nullptr) layoutX_ = 0;
  return prev;
}

// Links a chain to the end of the list and lays it out from the current layout point. A null chain
// changes nothing. Linking comes before the layout because LayoutSingleLine reads firstItem_.
void RichTextModel::AppendChain(RichTextItem* chain) {
  if (!chain) return;
  int32_t count = 0;
  RichTextItem* last = chain;
  for (RichTextItem* it = chain; it; it = it->next) {
    ++count;
    last = it;
  }
  if (lastItem_) {
    lastItem_->next = chain;
  } else {
    firstItem_ = chain;
  }
  lastItem_ = last;
  LayoutItems(layoutX_, layoutY_, chain);
  itemCount_ += count;
  contentHeight_ = static_cast<uint32_t>(std::max(0, lastItem_->y + lastItem_->height - originY_));
}

// The line count and width are cleared first because the layout only adds to them; Recount then
// sets the final figures from the positions.
void RichTextModel::RelayoutAll() {
  if (!firstItem_) return;
  RichTextItem* first = firstItem_;
  CutAt(first);
  lineCount_ = 0;
  contentWidth_ = 0;
  AppendChain(first);
  Recount();
}

// Derives the totals from the positions as they stand, which is needed after a removal because the
// layout counters only grow. Hidden items count in itemCount_ but not in the lines or the size.
void RichTextModel::Recount() {
  itemCount_ = 0;
  int32_t breaks = 0;
  int32_t bottom = originY_;
  uint32_t width = 0;
  const RichTextItem* prev = nullptr;
  for (const RichTextItem* it = firstItem_; it; it = it->next) {
    ++itemCount_;
    if (it->flags & ITEM_HIDDEN) continue;
    // Counts changes of line, so text on three lines gives 2, or 3 if it ends in a line feed.
    if (prev && prev->lineTop != it->lineTop) ++breaks;
    bottom = it->y + it->height;
    width = std::max<uint32_t>(width,
                               static_cast<uint32_t>(std::max(0, it->x + it->width + it->spacing)));
    prev = it;
  }
  // A text that ends in a line feed has begun a further, empty line.
  if (prev && (prev->flags & ITEM_NEWLINE) && !(style_ & RTB_SINGLE_LINE)) ++breaks;
  lineCount_ = breaks;
  contentHeight_ = static_cast<uint32_t>(std::max(0, bottom - originY_));
  contentWidth_ = width;
}

// Drops the top line without moving the rest: the origin goes down instead, which spares a new
// layout. With the origin at 0, a first line ending at 20 and a height of 100, the origin becomes
// 20 and the height 80.
void RichTextModel::RemoveFirstLine() {
  if (lineCount_ <= 1 || !firstItem_) return;
  const int32_t bottom = firstItem_->y + firstItem_->height;
  const int32_t top = firstItem_->lineTop;
  RichTextItem* it = firstItem_;
  // Stops short of lastItem_, so the list cannot become empty here.
  while (it && it->lineTop == top && it != lastItem_) {
    RichTextItem* next = it->next;
    FreeItem(it);
    --itemCount_;
    it = next;
  }
  firstItem_ = it;
  if (!it) lastItem_ = nullptr;
  const int32_t newOrigin = bottom;
  contentHeight_ =
      static_cast<uint32_t>(std::max<int64_t>(0, int64_t(contentHeight_) - (newOrigin - originY_)));
  originY_ = newOrigin;
  // A view that still looked at the removed line is pushed down to the new top.
  if (scrollY_ < newOrigin) scrollY_ = newOrigin;
  --lineCount_;
}

// Drops lines from the top until the limit is met, then works out the scrollable height again,
// including the room below the text. Items may be freed, so item pointers held by a caller can be
// stale afterwards.
void RichTextModel::TrimLines() {
  while (lineCount_ > maxLines_) {
    const int32_t before = lineCount_;
    RemoveFirstLine();
    if (lineCount_ == before) break;  // a limit below one line cannot be met
  }
  // The room below the last line is added to the content's own height, once however often
  // the lines are trimmed.
  if (lastItem_) {
    contentHeight_ =
        static_cast<uint32_t>(std::max(0, lastItem_->y + lastItem_->height - originY_));
  }
  if (contentHeight_ > static_cast<uint32_t>(areaHeight_) && lastItem_) {
    if (style_ & RTB_CARET) {
      const int32_t h = lastItem_->y + lastItem_->height - lastItem_->lineTop;
      const double g = lineGap_ >= 0 ? h * lineGap_ : -lineGap_;
      contentHeight_ += std::max(bottomSpace_, static_cast<int32_t>(h + g));
    } else {
      contentHeight_ += bottomSpace_;
    }
  }
  if (contentHeight_ < static_cast<uint32_t>(areaHeight_)) scrollY_ = originY_;
}

// Finds the first visible item whose bottom lies below y, so a y between two lines gives the lower
// one. An item covering 0 to 19 is not found for y 20. Null means y is below the text.
RichTextItem* RichTextModel::ItemAtY(int32_t y) const {
  for (RichTextItem* it = firstItem_; it; it = it->next) {
    if (!(it->flags & ITEM_HIDDEN) && it->y + it->height > y) return it;
  }
  return nullptr;
}

RichTextItem* RichTextModel::LastOnLine(RichTextItem* item) const {
  if (!item) return nullptr;
  RichTextItem* last = item;
  for (RichTextItem* it = item->next; it && it->lineTop == item->lineTop; it = it->next) last = it;
  return last;
}

// Null stands for the position after the last item, so its predecessor is lastItem_. The first
// item is its own predecessor, which stops a caret there. The list is linked forwards only, so
// this walks from the front.
RichTextItem* RichTextModel::PreviousItem(RichTextItem* item) const {
  if (!item) return lastItem_;
  if (item == firstItem_) return firstItem_;
  for (RichTextItem* it = firstItem_; it; it = it->next) {
    if (it->next == item) return it;
  }
  return nullptr;
}

// Hidden items count in the index, so hiding one does not shift the indexes of those after it.
RichTextItem* RichTextModel::ItemAtIndex(int32_t index) const {
  if (index < 0 || index >= itemCount_) return nullptr;
  RichTextItem* it = firstItem_;
  for (int32_t i = 0; it && i < index; ++i) it = it->next;
  return it;
}

void RichTextModel::FitAndScroll() {
  // When the host answers true, scrolling is left to it.
  if ((style_ & RTB_AUTO_HEIGHT) && host_ && host_->FitAreaToContent()) return;
  if (!(style_ & RTB_AUTOSCROLL)) return;
  if (!(style_ & RTB_SINGLE_LINE)) {
    // Without a caret item the view goes to the end; otherwise it moves only if the caret's line
    // is outside it.
    if (!caretItem_) {
      ScrollToEnd();
    } else if (caretItem_->lineTop + caretItem_->height >= scrollY_ + areaHeight_ ||
               caretItem_->lineTop < scrollY_) {
      ScrollTo(caretItem_->lineTop);
    }
  } else {
    const int32_t r =
        caretItem_ ? caretItem_->x + caretItem_->width : static_cast<int32_t>(contentWidth_);
    // Leaves two pixels right of the caret item: for a right edge at 250 and an area of 200,
    // scrollX_ becomes 52.
    if (r - scrollX_ >= areaWidth_) scrollX_ = r - areaWidth_ + 2;
  }
}

// --- items ------------------------------------------------------------------------------

void RichTextModel::Forget(RichTextItem* item) {
  if (caretItem_ == item) caretItem_ = item->next;
  if (selectionEnd_ == item) selectionEnd_ = item->next;
  if (selectionStart_ == item) selectionStart_ = item->next;
  if (selectionStart_ && selectionStart_ == selectionEnd_) ClearSelection();
  if (lineFirst_ == item) lineFirst_ = item->next;
}

// Does not unlink the item, so the caller must have cut it out or replace the pointers to it. The
// linkMap_ entry uses the item's address as its key and has to go before the pool can hand that
// block out again.
void RichTextModel::FreeItem(RichTextItem* item) {
  Forget(item);
  if (host_ && (item->flags & ITEM_OBJECT) && item->code) host_->DestroyObject(item->code);
  auto link = linkMap_.find(item);
  if (link != linkMap_.end()) {
    if (host_) host_->DestroyObject(link->second);
    linkMap_.erase(link);
  }
  itemPool_->Free(item);
}

// Frees from the first item up to, but not including, the second, and returns where it stopped. If
// the second is not met, everything to the end of the list is freed.
RichTextItem* RichTextModel::FreeRange(RichTextItem* from, RichTextItem* to) {
  RichTextItem* it = from;
  while (it && it != to) {
    RichTextItem* next = it->next;
    FreeItem(it);
    it = next;
  }
  return it;
}

// Removes the items from the first up to, but not including, the second; null as the second means
// to the end, and two equal pointers mean that one item. The list is cut, the range freed and the
// remainder appended again, which gives it new positions.
void RichTextModel::DeleteRange(RichTextItem* from, RichTextItem* to) {
  if (!from) return;
  if (to == from) to = from->next;
  RichTextItem* p = nullptr;
  // Tested here because CutAt returns null for the first item as well as for a foreign one, and
  // only the foreign one must stop the removal.
  if (from == firstItem_) {
    CutAt(from);
  } else if (!(p = CutAt(from))) {
    return;  // not an item of this list
  }
  RichTextItem* rest = FreeRange(from, to);
  AppendChain(rest);
  // The caret lands on the item that followed the range, or on null, which is the end of the text.
  caretItem_ = p ? p->next : firstItem_;
  Recount();
  RequestRedraw();
}

// Removes the selection if there is one, otherwise the item before the caret. With the caret at
// the end, PreviousItem turns null into the last item.
void RichTextModel::DeleteBackward() {
  if (!firstItem_) return;
  if (selectionStart_) {
    DeleteRange(selectionStart_, selectionEnd_);
    ClearSelection();
    PlaceCaret(caretItem_);
    return;
  }
  if (!caretShown_ || caretItem_ == firstItem_) return;
  RichTextItem* p = PreviousItem(caretItem_);
  if (scrollX_ > 0 && p) {
    // Scrolls back by the width that is about to vanish, so the caret keeps its place in the view
    // until the left edge is reached.
    scrollX_ -= p->width;
    if (scrollX_ < 1) scrollX_ = 0;
  }
  if (p) DeleteRange(p, p->next);
  PlaceCaret(caretItem_);
}

void RichTextModel::DeleteForward() {
  if (!firstItem_) return;
  if (selectionStart_) {
    DeleteRange(selectionStart_, selectionEnd_);
    ClearSelection();
    PlaceCaret(caretItem_);
    return;
  }
  if (!caretShown_) return;
  // At the end of the text caretItem_ is null and there is nothing to remove.
  if (caretItem_) DeleteRange(caretItem_, caretItem_->next);
  PlaceCaret(caretItem_);
}

void RichTextModel::RemoveObjectItem(uint32_t objectId, bool destroyObject) {
  for (RichTextItem* it = firstItem_; it; it = it->next) {
    if ((it->flags & ITEM_OBJECT) && it->code == objectId) {
      if (!destroyObject) {
        // A zero code and no link entry keep FreeItem from destroying the objects, so they outlive
        // the item.
        it->code = 0;
        linkMap_.erase(it);
      }
      DeleteItem(it);
      return;
    }
  }
}

// Sets the flag alone; the items after it keep their places until the next layout.
void RichTextModel::HideItemAt(int32_t index) {
  if (RichTextItem* it = ItemAtIndex(index)) it->flags |= ITEM_HIDDEN;
}

void RichTextModel::ShowItemAt(int32_t index) {
  if (RichTextItem* it = ItemAtIndex(index)) it->flags &= ~ITEM_HIDDEN;
}

void RichTextModel::ShowAllItems() {
  for (RichTextItem* it = firstItem_; it; it = it->next) it->flags &= ~ITEM_HIDDEN;
}

// --- hit tests --------------------------------------------------------------------------

RichTextItem* RichTextModel::ItemAt(int32_t x, int32_t y) const {
  for (RichTextItem* it = firstItem_; it; it = it->next) {
    if (it->flags & ITEM_HIDDEN) continue;
    if (it->x <= x && x < it->x + it->width + it->spacing && it->lineTop <= y &&
        y < it->y + it->height + GapOf(*it))
      return it;
  }
  return nullptr;
}

// Finds the item the caret would stand before. For an item at x 10 with width 8 and spacing 2, x
// 10 to 13 gives the item itself and 14 to 19 the next one. Null may mean the end of the text or
// no hit.
RichTextItem* RichTextModel::CaretItemAt(int32_t x, int32_t y) const {
  const bool multi = !(style_ & RTB_SINGLE_LINE);
  for (RichTextItem* it = firstItem_; it; it = it->next) {
    if (it->flags & ITEM_HIDDEN) continue;
    if (!(it->lineTop <= y && y < it->y + it->height + GapOf(*it))) continue;
    if (it->x <= x && x < it->x + it->width / 2) return it;
    if (it->x + it->width / 2 <= x && x < it->x + it->width + it->spacing) return it->next;
    // A point beyond the end of a line gives its line feed, so the caret stays on that line
    // instead of going to the next.
    if (multi && (it->flags & ITEM_NEWLINE) && y < it->y + it->height) return it;
  }
  return nullptr;
}

RichTextItem* RichTextModel::SelectionItemAt(int32_t x, int32_t y) const {
  for (RichTextItem* it = firstItem_; it; it = it->next) {
    if (it->flags & ITEM_HIDDEN) continue;
    if (it->lineTop <= y && y < it->y + it->height + GapOf(*it)) {
      if (it->x <= x && x < it->x + it->width / 2) return it;
      if (it->x + it->width / 2 <= x && x < it->x + it->width + it->spacing) return it->next;
    }
    // A point right of a line's end gives the first item of the next line, so a selection dragged
    // there includes the line feed. CaretItemAt stops before it instead.
    if (it->lineTop > y) return it;
  }
  return nullptr;
}

uint32_t RichTextModel::LinkObjectOf(const RichTextItem* item) const {
  const RichTextItem* start = nullptr;
  for (const RichTextItem* it = firstItem_; it; it = it->next) {
    if (it->flags & ITEM_LINK_START) start = it;
    // Tested before the end flag, so the last item of a link still counts as part of it.
    if (it == item) break;
    if ((it->flags & ITEM_LINK_END) && start) start = nullptr;
  }
  if (!start) return 0;
  // The run must end at or after the item.
  bool reached = false;
  for (const RichTextItem* it = start; it; it = it->next) {
    if (it == item) reached = true;
    if (it->flags & ITEM_LINK_END) break;
  }
  if (!reached) return 0;
  auto found = linkMap_.find(start);
  return found == linkMap_.end() ? 0 : found->second;
}

// --- caret and selection ----------------------------------------------------------------

void RichTextModel::PlaceCaret(RichTextItem* item) {
  caretItem_ = item;
  if (!(style_ & RTB_CARET)) return;
  caretShown_ = true;
  CaretPlace c;
  if (item) {
    c.x = item->x - scrollX_;
    c.height = item->y + item->height - item->lineTop;
    c.bottom = item->lineTop - scrollY_ + c.height;
  } else if (lastItem_) {
    const RichTextItem* last = lastItem_;
    c.height = last->y + last->height - last->lineTop;
    if ((last->flags & ITEM_NEWLINE) && !(style_ & RTB_SINGLE_LINE)) {
      c.x = 1;
      // After a final line feed the caret belongs on the empty line below: with that line at 40,
      // 20 high and no scrolling, its bottom is at 80.
      c.bottom = last->lineTop - scrollY_ + last->height + c.height;
    } else {
      c.x = last->x + last->width - scrollX_;
      c.bottom = last->lineTop - scrollY_ + c.height;
    }
  } else {
    c.x = 1;
    c.height = (style_ & RTB_SINGLE_LINE) ? areaHeight_ : fontSize_;
    c.bottom = c.height;
  }
  caretPlace_ = c;
}

void RichTextModel::CaretLeft() {
  if (selecting_) return;
  if (selectionStart_) {
    // A selection collapses to its start and the caret moves no further; CaretRight collapses it
    // to its end. The pointer is read before ClearSelection wipes it.
    caretItem_ = selectionStart_;
    ClearSelection();
    PlaceCaret(caretItem_);
    return;
  }
  if (!caretShown_ || caretItem_ == firstItem_ || !firstItem_) return;
  caretItem_ = PreviousItem(caretItem_);
  // Scrolling comes before PlaceCaret, because the caret's place is stored relative to the view.
  if (caretItem_->x < scrollX_) {
    scrollX_ = caretItem_->x;
    RequestRedraw();
  } else if (caretItem_->y < scrollY_) {
    ScrollUp();
  }
  PlaceCaret(caretItem_);
}

void RichTextModel::CaretRight() {
  if (selecting_) return;
  if (selectionStart_) {
    caretItem_ = selectionEnd_;
    ClearSelection();
    PlaceCaret(caretItem_);
    return;
  }
  if (!caretShown_ || !caretItem_) return;
  caretItem_ = caretItem_->next;
  if (!caretItem_) {
    ScrollToEnd();
    PlaceCaret(nullptr);
    return;
  }
  if (style_ & RTB_SINGLE_LINE) {
    // Scrolls when the item the caret now stands before would reach the right edge, so that it
    // stays visible.
    if (caretItem_->x + caretItem_->width + 2 > areaWidth_ + scrollX_) {
      scrollX_ = caretItem_->x + caretItem_->width - areaWidth_ + 1;
      RequestRedraw();
    }
  } else if (caretItem_->y + caretItem_->height > scrollY_ + areaHeight_) {
    ScrollDown();
  }
  PlaceCaret(caretItem_);
}

void RichTextModel::CaretUp() {
  if (!firstItem_ || selecting_) return;
  if (selectionStart_) {
    caretItem_ = selectionStart_;
    ClearSelection();
    PlaceCaret(caretItem_);
  }
  if (!caretShown_) return;
  int32_t x, y;
  if (RichTextItem* c = caretItem_) {
    if (c->lineTop == originY_) return;
    // The last pixel row of the line above.
    x = c->x;
    y = c->lineTop - 1;
  } else {
    const RichTextItem* last = lastItem_;
    if (last->flags & ITEM_NEWLINE) {
      // The caret stands on the empty line after the line feed: go to the line feed's line.
      x = 0;
      y = last->lineTop;
    } else {
      // The caret stands after the last item, on its line: go to the line above, keeping the
      // column (on the first line there is nowhere to go).
      if (last->lineTop == originY_) return;
      x = last->x + last->width;
      y = last->lineTop - 1;
    }
  }
  // Looks for the caret's column in the line above; if that gives no hit, the last item on the
  // line found by ItemAtY is used.
  RichTextItem* target = CaretItemAt(x, y);
  if (!target) target = LastOnLine(ItemAtY(y));
  if (!target) return;
  if (target->lineTop < scrollY_) ScrollUp();
  PlaceCaret(target);
}

void RichTextModel::CaretDown() {
  if (!firstItem_ || selecting_) return;
  if (selectionStart_) {
    caretItem_ = selectionEnd_;
    ClearSelection();
    PlaceCaret(caretItem_);
  }
  if (!caretShown_ || !caretItem_) return;
  RichTextItem* c = caretItem_;
  RichTextItem* n = c->next;
  while (n && n->lineTop == c->lineTop) n = n->next;
  // There is no line below, so the caret goes to the end of the text.
  if (!n) {
    ScrollToEnd();
    PlaceCaret(nullptr);
    return;
  }
  RichTextItem* target = CaretItemAt(c->x, n->lineTop);
  if (!target) target = LastOnLine(n);
  if (!target) return;
  if (target->y + target->height >= scrollY_ + areaHeight_) ScrollDown();
  PlaceCaret(target);
}

// The selection runs from the first item up to, but not including, the second; null as the second
// means the end of the text. The caret is hidden while a selection stands.
void RichTextModel::SelectRange(RichTextItem* from, RichTextItem* to) {
  if (!from) return;
  HideCaret();
  selectionStart_ = from;
  selectionEnd_ = to;
}

void RichTextModel::ClearSelection() {
  selectionStart_ = selectionEnd_ = nullptr;
  selecting_ = false;
}

void RichTextModel::SelectAll() {
  if (firstItem_) SelectRange(firstItem_, nullptr);
}

// Rebuilds the selection from the fixed anchor and the moving point. The two may come in either
// order, so the list is walked to see which is first; a null one lies at the end.
void RichTextModel::UpdateSelection() {
  RichTextItem* a = CaretItemAt(anchorX_, anchorY_);
  RichTextItem* b = SelectionItemAt(pointX_, pointY_);
  if (!a && !b) return;
  // Whichever of the two comes first in the list starts the selection (null is the end).
  bool aFirst = true;
  if (!a) {
    aFirst = false;
  } else if (b) {
    for (RichTextItem* it = firstItem_; it; it = it->next) {
      if (it == a) break;
      if (it == b) {
        aFirst = false;
        break;
      }
    }
  }
  if (aFirst) {
    if (a == b) {
      // ClearSelection also ends the drag, so selecting_ is set again for the drag to go on from
      // an empty selection.
      ClearSelection();
      selecting_ = true;
      return;
    }
    SelectRange(a, b);
  } else {
    SelectRange(b, a);
  }
}

void RichTextModel::BeginMouseSelection(int32_t x, int32_t y) {
  RichTextItem* item = CaretItemAt(x, y);
  // Text links open in a box without selection too, so this comes before the style test.
  if (item && (item->flags & ITEM_TEXT_LINK)) OpenTextLink(item);
  if (!(style_ & RTB_SELECTABLE)) return;
  ClearSelection();
  PlaceCaret(item);
  anchorX_ = pointX_ = x;
  anchorY_ = pointY_ = y;
  selecting_ = true;
}

void RichTextModel::DragMouseSelection(int32_t x, int32_t y) {
  if (!(style_ & RTB_SELECTABLE) || !selecting_) return;
  // Held to the view; a point on its top or bottom row scrolls.
  if (y < scrollY_) {
    x = scrollX_;
    y = scrollY_;
  } else if (y >= scrollY_ + areaHeight_) {
    x = scrollX_ + areaWidth_ - 1;
    y = scrollY_ + areaHeight_ - 1;
  } else {
    x = std::clamp(x, scrollX_, scrollX_ + areaWidth_ - 1);
  }
  if (y == scrollY_) {
    ScrollUp();
    // The view has moved under the pointer, so the point is put on the new edge row and the
    // selection reaches the text just scrolled in.
    y = scrollY_;
  } else if (y == scrollY_ + areaHeight_ - 1) {
    ScrollDown();
    y = scrollY_ + areaHeight_ - 1;
  }
  if (x == scrollX_ && scrollX_ > 0) {
    scrollX_ = std::max(0, scrollX_ - fontSize_ / 2);
    RequestRedraw();
  } else if (x == scrollX_ + areaWidth_ - 1 &&
             static_cast<int32_t>(contentWidth_) > scrollX_ + areaWidth_) {
    // Moves half a font size per call and stops at the right end: with content 300 wide, an area
    // of 200, scrollX_ 95 and font size 12, it goes to 100, not 101.
    scrollX_ = std::min<int32_t>(scrollX_ + fontSize_ / 2,
                                 static_cast<int32_t>(contentWidth_) - areaWidth_);
    RequestRedraw();
  }
  pointX_ = x;
  pointY_ = y;
  UpdateSelection();
}

void RichTextModel::DoubleClickAt(int32_t x, int32_t y) {
  if (!(style_ & RTB_SELECTABLE)) return;
  ClearSelection();
  RichTextItem* item = ItemAt(x, y);
  if (!item) return;
  // A two-byte character is selected alone; other items extend to the word bounded by spaces and
  // line feeds.
  if (item->flags & ITEM_DBCS) {
    SelectRange(item, item->next);
    anchorX_ = item->x;
    anchorY_ = item->y;
    pointX_ = item->x + item->width + item->spacing;
    pointY_ = item->y;
  } else {
    SelectWord(x, y);
  }
  // SelectionText returns nothing during a drag, so the drag is ended here for the text to be
  // copied.
  selecting_ = false;
}

// Remembers the start of the current word in one walk and stops at the first delimiter after the
// target. In "ab cd" a hit on d finds c as the start and runs to the end of the text.
void RichTextModel::SelectWord(int32_t x, int32_t y) {
  RichTextItem* target = ItemAt(x, y);
  if (!target) return;
  auto delimiter = [](const RichTextItem* it) {
    return (it->flags & ITEM_NEWLINE) || ((it->flags & ITEM_CHAR) && it->code == 0x20);
  };
  RichTextItem* wordStart = firstItem_;
  bool passed = false;
  for (RichTextItem* it = firstItem_; it; it = it->next) {
    if (delimiter(it)) {
      if (passed) {
        anchorX_ = wordStart->x;
        anchorY_ = wordStart->y;
        SelectRange(wordStart, it);
        return;
      }
      wordStart = it->next;
      // A hit on a delimiter selects from the item after it, as wordStart has already moved on.
      if (it == target) passed = true;
      continue;
    }
    if (it == target) passed = true;
    pointX_ = it->x + it->width + it->spacing;
    pointY_ = it->y;
  }
  if (passed && wordStart) {
    anchorX_ = wordStart->x;
    anchorY_ = wordStart->y;
    SelectRange(wordStart, nullptr);
  }
}

// The low byte comes first: code 0xB2A1 with ITEM_DBCS gives the bytes A1 B2.
std::string RichTextModel::CharBytes(const RichTextItem& item) {
  std::string s;
  s.push_back(static_cast<char>(item.code & 0xFF));
  if (item.flags & ITEM_DBCS) s.push_back(static_cast<char>((item.code >> 8) & 0xFF));
  return s;
}

std::string RichTextModel::SelectionText() const {
  std::string text;
  // A password box gives out no text, which makes copying from it fail as well.
  if ((style_ & RTB_PASSWORD) || selecting_ || !selectionStart_) return text;
  for (RichTextItem* it = selectionStart_; it && it != selectionEnd_; it = it->next) {
    if (it->flags & ITEM_OBJECT) {
      if (host_ && it->code) text += host_->ObjectPlainText(it->code);
    } else {
      text += CharBytes(*it);
    }
  }
  return text;
}

bool RichTextModel::CopySelection() {
  std::string text = SelectionText();
  // An empty result leaves the clipboard as it was.
  if (text.empty() || !host_) return false;
  return host_->SetClipboardText(text);
}

void RichTextModel::PasteText() {
  if (!host_) return;
  std::string text = host_->GetClipboardText();
  // Goes in as plain text, without passing through ParseMarkup.
  AppendPlainText(text.c_str());
}

// --- links ------------------------------------------------------------------------------

bool RichTextModel::OpenLink(const char* url) {
  // Links come from text that other people wrote: only web addresses are opened, never a
  // local path or another scheme.
  if (!url || !plat::IsOpenableUrl(url) || !host_) return false;
  return host_->OpenUrl(url);
}

// Gathers the text of neighbouring ITEM_TEXT_LINK items and opens the run that holds the given
// item. Two links with no other item between them form one run.
bool RichTextModel::OpenTextLink(const RichTextItem* item) {
  std::string run;
  bool holds = false;
  for (const RichTextItem* it = firstItem_; it; it = it->next) {
    if (it->flags & ITEM_TEXT_LINK) {
      run += CharBytes(*it);
      if (it == item) holds = true;
      if (it->next && (it->next->flags & ITEM_TEXT_LINK)) continue;
    }
    if (holds) return OpenLink(run.c_str());
    run.clear();
  }
  return false;
}

// --- scrolling --------------------------------------------------------------------------

void RichTextModel::ScrollTo(int32_t pos) {
  if (style_ & RTB_SINGLE_LINE) {
    scrollX_ = std::max(0, pos);
    if (static_cast<int32_t>(contentWidth_) < areaWidth_) {
      scrollX_ = 0;
    } else {
      scrollX_ = std::min<int32_t>(scrollX_, static_cast<int32_t>(contentWidth_) - areaWidth_);
    }
  } else {
    // Held between the origin and the last full view. With the origin at 20, a height of 300 and
    // an area of 100, scrollY_ stays within 20 to 220.
    scrollY_ = std::max(originY_, pos);
    if (static_cast<int32_t>(contentHeight_) < areaHeight_) {
      scrollY_ = originY_;
    } else {
      scrollY_ = std::min<int32_t>(scrollY_,
                                   originY_ + static_cast<int32_t>(contentHeight_) - areaHeight_);
    }
  }
  RequestRedraw();
}

// Moves by three times the height of the line at the top of the view, or by a full area width in a
// single-line box.
void RichTextModel::ScrollUp() {
  if (style_ & RTB_SINGLE_LINE) {
    if (scrollX_ > 0) ScrollTo(scrollX_ - areaWidth_);
    return;
  }
  if (scrollY_ <= originY_) return;
  if (RichTextItem* it = ItemAtY(scrollY_)) {
    const int32_t h = it->y + it->height - it->lineTop;
    ScrollTo(std::max(originY_, scrollY_ - 3 * h));
  }
}

void RichTextModel::ScrollDown() {
  if (style_ & RTB_SINGLE_LINE) {
    if (static_cast<int32_t>(contentWidth_) >= areaWidth_) ScrollTo(scrollX_ + areaWidth_);
    return;
  }
  if (static_cast<int32_t>(contentHeight_) < areaHeight_) return;
  // If the view lies below the text, no line gives a step size and nothing moves.
  if (RichTextItem* it = ItemAtY(scrollY_)) {
    const int32_t h = it->y + it->height - it->lineTop;
    ScrollTo(std::min<int32_t>(scrollY_ + 3 * h,
                               originY_ + static_cast<int32_t>(contentHeight_) - areaHeight_));
  }
}

void RichTextModel::ScrollToEnd() {
  if (style_ & RTB_SINGLE_LINE) {
    if (static_cast<int32_t>(contentWidth_) >= areaWidth_) {
      scrollX_ = static_cast<int32_t>(contentWidth_) - areaWidth_;
      RequestRedraw();
    }
  } else if (static_cast<int32_t>(contentHeight_) >= areaHeight_) {
    scrollY_ = originY_ + static_cast<int32_t>(contentHeight_) - areaHeight_;
    RequestRedraw();
  }
}

void RichTextModel::RefreshScroll() {
  if (scrollY_ != originY_) {
    scrollY_ = originY_;
    RequestRedraw();
  }
}

// --- drawing ----------------------------------------------------------------------------

void RichTextModel::ForEachVisible(
    const std::function<void(const RichTextItem&, int32_t, int32_t)>& fn) const {
  // Starts at the first item reaching into the view and stops at one that begins below it; the
  // callback gets positions relative to the view.
  for (const RichTextItem* it = ItemAtY(scrollY_); it; it = it->next) {
    if (scrollY_ + areaHeight_ <= it->y) break;
    if (it->flags & (ITEM_NO_DRAW | ITEM_HIDDEN)) continue;
    if (scrollX_ <= it->x + it->width && it->x < areaWidth_ + scrollX_) {
      fn(*it, it->x - scrollX_, it->y - scrollY_);
    }
  }
}

std::string RichTextModel::DisplayText(const RichTextItem& item) const {
  if (item.flags & ITEM_OBJECT) return std::string();
  // One star per byte, so the masked text is as many bytes long as the character it replaces.
  if (style_ & RTB_PASSWORD) return (item.flags & ITEM_DBCS) ? "**" : "*";
  return CharBytes(item);
}

// Draws the visible items, copying glyphs from the last picture where both views show them. It
// relies on the layout code lowering lastDrawnY_ for lines that change.
void RichTextModel::Render(RichTextPainter& painter, bool useCache) {
  redrawPending_ = false;
  // Cached glyphs can be moved vertically but not sideways, since the source and target x are the
  // same. A caret box is drawn afresh.
  if ((style_ & RTB_CARET) || scrollX_ != lastRenderScrollX_) useCache = false;
  if (caretShown_) PlaceCaret(caretItem_);
  const int32_t moved = scrollY_ - lastRenderScrollY_;
  // The two views must overlap. After a move from 100 to 130 in an area 200 high, an item at 140
  // is copied from row 40 to row 10.
  const bool saved = useCache && moved > -areaHeight_ && moved < areaHeight_;
  painter.BeginRender(saved);
  const RichTextItem* looked = nullptr;
  for (const RichTextItem* it = ItemAtY(scrollY_); it; it = it->next) {
    if (scrollY_ + areaHeight_ <= it->y) break;
    // Skipped items count too, so the mark covers the whole stretch that was walked.
    looked = it;
    if (it->flags & (ITEM_NO_DRAW | ITEM_HIDDEN)) continue;
    if (!(scrollX_ <= it->x + it->width && it->x < areaWidth_ + scrollX_)) continue;
    if (it->flags & ITEM_OBJECT) {
      painter.PlaceObject(it->code, it->x - scrollX_, it->y - scrollY_, it->width, it->height);
      continue;
    }
    const int32_t bottom = it->y + it->height;
    // Drawn by the last render: at or before its last drawn item in reading order, and inside
    // both views.
    const bool drawnBefore =
        it->lineTop < lastDrawnY_ || (it->lineTop == lastDrawnY_ && it->x <= lastDrawnX_);
    if (saved && drawnBefore && lastRenderScrollY_ <= it->y &&
        bottom < lastRenderScrollY_ + areaHeight_ && scrollY_ <= it->y &&
        bottom < scrollY_ + areaHeight_) {
      painter.CopyFromCache(it->x - scrollX_, it->y - lastRenderScrollY_, it->x - scrollX_,
                            it->y - scrollY_, it->width, it->height);
    } else {
      painter.DrawGlyph(*it, it->x - scrollX_, it->y - scrollY_, DisplayText(*it));
    }
  }
  lastDrawnX_ = looked ? looked->x : 0;
  // With nothing walked, -1 lies above a line top of 0 or more, so the next render copies nothing.
  lastDrawnY_ = looked ? looked->lineTop : -1;
  lastRenderScrollY_ = scrollY_;
  lastRenderScrollX_ = scrollX_;
}

ScrollBarState RichTextModel::VerticalBarState() const {
  ScrollBarState s;
  // Measured from the origin, so lines trimmed from the top do not show up as scrolled distance.
  s.position = scrollY_ - originY_;
  s.needed = contentHeight_ > static_cast<uint32_t>(std::max(areaHeight_, 0));
  s.total = contentHeight_;
  s.page = s.needed ? areaHeight_ : contentHeight_;
  return s;
}

ScrollBarState RichTextModel::HorizontalBarState() const {
  ScrollBarState s;
  s.position = scrollX_;
  s.needed = contentWidth_ > static_cast<uint32_t>(std::max(areaWidth_, 0));
  s.total = contentWidth_;
  s.page = s.needed ? areaWidth_ : contentWidth_;
  return s;
}

// Reports a redraw request once and clears it; Render clears it too.
bool RichTextModel::TakeRedraw() {
  bool pending = redrawPending_;
  redrawPending_ = false;
  return pending;
}

}  // namespace engine
