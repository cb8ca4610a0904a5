/*
 * Draws the menu's items and keeps them in a singly linked list stacked inside a bordered canvas.
 * CPopupMenu::Create has to run first, because AddItem returns null without the canvas. AddItem
 * registers an item, gives it its look, hangs it under the canvas, appends it to the list and
 * calls Layout, which sizes the frame and places the items. The setters for the whole menu walk
 * that list, so they reach only items already added; later items start with the default colours
 * and indent. Item looks go through CMenuList::Draw, where the state number picks the background,
 * font and opacity.
 */
#include "panels/popup_menu.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/event_codes.h"
#include "engine/objects/entity.h"
#include "engine/objects/text_entity.h"

namespace {

constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 600;
constexpr double kDisabledOpacity = 0.3;
constexpr uint32_t kPressedText = 0xffffff;
// Every item is made on a canvas whose see-through colour is white.
constexpr uint32_t kItemColourKey = 0xffffff;
// Items hang under the menu's canvas: they move, stack, refresh and show or hide with it, and
// go with it when it is destroyed.
constexpr uint32_t kItemLinks = engine::LINK_DESTROY | engine::LINK_REFRESH | engine::LINK_Z |
                                engine::LINK_MOVE | engine::LINK_ALWAYS_SHOW |
                                engine::LINK_ALWAYS_HIDE;
// Lifts an item just above the menu's own z, so the frame canvas doesn't cover it.
constexpr double kItemZStep = 0.01;

}  // namespace

// ---- CMenuList ----

void CMenuList::DrawCaption(engine::TextEntity* canvas) {
  // Centres the caption vertically by font size: a canvas 30 high with font size 12 starts the
  // text at 15 - 6 = 9.
  const int h = canvas->GetCanvasHeight();
  const std::string caption = GetCaption();
  canvas->DrawText(textX_, h / 2 - GetFontSize() / 2, caption.c_str());
}

void CMenuList::Draw(int state) {
  engine::TextEntity* canvas = GetCanvas();
  // Setters may call Draw before the item has a canvas; the values are stored by then and show at
  // a later drawing.
  if (!canvas) return;
  const int w = canvas->GetCanvasWidth();
  const int h = canvas->GetCanvasHeight();
  switch (state) {
    case 0:
      canvas->SetBackColor(normalBack_);
      canvas->Clear();
      canvas->SetOpacity(1.0);
      canvas->SetTextColor(textColour_, 1.0);
      canvas->SetFont(GetFontSize(), bold_ ? kWeightBold : kWeightNormal, kMenuFace);
      DrawCaption(canvas);
      break;
    case 1:
      // The font of the last normal drawing stays.
      canvas->SetBackColor(hoverBack_);
      canvas->Clear();
      canvas->SetOpacity(1.0);
      canvas->SetTextColor(textColour_, 1.0);
      DrawCaption(canvas);
      break;
    case 2:
      if (pressedBack_ == kMenuPressedInverts) {
        // Inversion works on whatever the canvas shows, so it relies on an earlier normal or
        // hovered drawing. The separator and icon are drawn again afterwards in their own colours.
        canvas->InvertRect(0, 0, w - 1, h - 1);
      } else {
        canvas->SetBackColor(pressedBack_);
        canvas->Clear();
        canvas->SetTextColor(kPressedText, 1.0);
        DrawCaption(canvas);
      }
      break;
    case 3:
      // No background is set here, so the colour set last stays. The lowered opacity lasts until
      // state 0 or 1 sets it back to 1.0.
      canvas->Clear();
      canvas->SetFont(GetFontSize(), kWeightNormal, kMenuFace);
      canvas->SetOpacity(kDisabledOpacity);
      canvas->SetTextColor(textColour_, 1.0);
      DrawCaption(canvas);
      break;
    default:
      // An unknown state keeps the picture as it is and skips the separator and icon.
      canvas->Refresh();
      return;
  }
  if (separator_) {
    canvas->SetTextColor(lineDark_, 1.0);
    // The two lines fill the bottom two rows: with height 24 and indent 4 they lie on rows 22 and
    // 23, from x 4 to w - 4. Lines take the text colour, which is why it is put back afterwards.
    canvas->DrawLine(indent_, h - 2, w - indent_, h - 2);
    canvas->SetTextColor(lineLight_, 1.0);
    canvas->DrawLine(indent_, h - 1, w - indent_, h - 1);
    canvas->SetTextColor(textColour_, 1.0);
  }
  if (icon_.height > 0) {
    const int box = GetIconBox();
    // The icon is centred in the space left of the caption: with textX_ 40, height 24 and a 16
    // pixel box it lands at x 12, y 4.
    canvas->DrawImage(&icon_, (textX_ - box) / 2, (h - box) / 2, box, box, 0, 1.0);
  }
  canvas->Refresh();
}

void CMenuList::SetTextColor(uint32_t colour) {
  textColour_ = colour;
  if (engine::TextEntity* canvas = GetCanvas()) canvas->SetTextColor(colour, 1.0);
  Draw(0);
}

void CMenuList::SetIcon(const engine::ImageRef& icon) {
  icon_ = icon;
}

void CMenuList::SetSeparator(int32_t on) {
  separator_ = on;
  Draw(0);
}

int32_t CMenuList::SetTextX(int32_t x) {
  if (x > 0) textX_ = x;
  return textX_;
}

void CMenuList::SetBackColors(uint32_t normal, uint32_t hover, uint32_t pressed) {
  normalBack_ = normal;
  hoverBack_ = hover;
  pressedBack_ = pressed;
}

void CMenuList::SetLineColors(uint32_t dark, uint32_t light) {
  lineDark_ = dark;
  lineLight_ = light;
}

int32_t CMenuList::GetIconBox() const {
  // Small icons keep their size, larger ones shrink: height 16 gives 16, height 32 gives 24.
  if (icon_.height >= 1 && icon_.height < kMenuLargestIconBox) return icon_.height;
  return kMenuLargestIconBox;
}

// ---- CPopupMenu ----

void CPopupMenu::Create(int32_t itemWidth, int32_t itemHeight, int32_t fontSize,
                        uint32_t colourKey) {
  itemWidth_ = itemWidth;
  itemHeight_ = itemHeight;
  fontSize_ = fontSize;
  // A second call keeps the canvas; the new sizes apply to items added later and to the next
  // Layout.
  if (!canvas_) {
    canvas_ = CreateText(itemWidth, itemHeight, colourKey);
    if (!canvas_) return;
    SetBody(canvas_, engine::kLinkFollowAll);
  }
  SetFocusable(true);
  // Losing the keyboard focus arrives as the hide request, which the base handler carries out.
  SubscribeEvent(engine::kInputLostFocus, GetId(), engine::kEventHide, 0, 0);
  MakeTopLayer();
}

CMenuList* CPopupMenu::AddItem(const char* caption, const engine::EngineEvent* click,
                               uint32_t textColour, int32_t bold) {
  if (!canvas_) return nullptr;
  auto* item = static_cast<CMenuList*>(Register(std::make_unique<CMenuList>()));
  if (!item) return nullptr;
  // SetBold only stores the flag, so it comes before SetTextColor, whose redraw picks the font
  // weight from it.
  item->SetBold(bold);
  item->Create(caption ? caption : "", itemWidth_, itemHeight_, fontSize_, kItemColourKey, 0,
               click);
  item->SetZ(GetZ() + kItemZStep);
  item->SetTextColor(textColour);
  AddChild(item, kItemLinks);
  // Walking the address of the link lets the first item and later ones be appended the same way.
  // List order is the order on screen.
  CMenuList** tail = &firstItem_;
  while (*tail) tail = &(*tail)->next_;
  *tail = item;
  Layout();
  return item;
}

int32_t CPopupMenu::MarkLastSeparator() {
  CMenuList* last = firstItem_;
  if (!last) return 0;
  while (last->next_) last = last->next_;
  last->SetSeparator(1);
  return 1;
}

void CPopupMenu::EnableItemsByEvent(uint32_t target, uint32_t code, int32_t enable) {
  for (CMenuList* item = firstItem_; item; item = item->next_) {
    // An item without a left-click subscription is passed over, and the walk goes on after a
    // match, so several items with the same event change together.
    const engine::EngineEvent* sub = item->FindSubscription(engine::kInputLClick);
    if (sub && sub->target == target && sub->code == code) item->Enable(enable != 0);
  }
}

int32_t CPopupMenu::GetItemCount() const {
  int32_t n = 0;
  for (const CMenuList* item = firstItem_; item; item = item->next_) ++n;
  return n;
}

void CPopupMenu::Layout() {
  if (!canvas_) return;
  const int32_t n = GetItemCount();
  if (n == 0) {
    Hide();
    Refresh();
    return;
  }
  // The frame counts on both sides: four items of 150 by 24 with a frame of 2 give 154 by 100.
  const int32_t w = itemWidth_ + 2 * frame_;
  const int32_t h = static_cast<int32_t>(static_cast<int64_t>(itemHeight_) * n + 2 * frame_);
  canvas_->ResizeCanvas(w, h);
  canvas_->Resize(w, h);
  canvas_->Clear();
  // This repaints the border in colour 0, so SetFrameColor has to follow the last AddItem or
  // Layout to stay visible.
  canvas_->DrawBorder(0, 1);
  canvas_->Refresh();
  // Items are placed by their centres. With left 100, top 50, frame 2 and items of 150 by 24, x is
  // 177 and y runs 64, 88, 112.
  const double x = canvas_->GetLeft() + frame_ + itemWidth_ / 2.0;
  double y = canvas_->GetTop() + frame_ + itemHeight_ / 2.0;
  for (CMenuList* item = firstItem_; item; item = item->next_, y += itemHeight_) {
    item->MoveTo(x, y);
    item->Refresh();
  }
}

CMenuList* CPopupMenu::GetItem(int32_t index) const {
  if (index < 0) return nullptr;
  CMenuList* item = firstItem_;
  for (int32_t i = 0; item && i < index; ++i) item = item->next_;
  return item;
}

CMenuList* CPopupMenu::FindItem(const char* caption) const {
  if (!caption) return nullptr;
  for (CMenuList* item = firstItem_; item; item = item->next_) {
    if (item->GetCaption() == caption) return item;
  }
  return nullptr;
}

void CPopupMenu::SetItemColors(uint32_t normal, uint32_t hover, uint32_t pressed) {
  for (CMenuList* item = firstItem_; item; item = item->next_) {
    item->SetBackColors(normal, hover, pressed);
    item->Draw(0);
  }
}

void CPopupMenu::SetFrameColor(uint32_t colour) {
  if (!canvas_) return;
  canvas_->DrawBorder(colour, 1);
  canvas_->Refresh();
}

void CPopupMenu::SetItemLineColors(uint32_t dark, uint32_t light) {
  for (CMenuList* item = firstItem_; item; item = item->next_) {
    item->SetLineColors(dark, light);
    item->Draw(0);
  }
}

void CPopupMenu::SetItemIndent(int32_t indent) {
  for (CMenuList* item = firstItem_; item; item = item->next_) {
    item->SetIndent(indent);
    item->Draw(0);
  }
}

void CPopupMenu::CentreCaptions() {
  for (CMenuList* item = firstItem_; item; item = item->next_) {
    const double bytes = static_cast<double>(item->GetCaption().size());
    // Half the font size per byte makes a two-byte character one font size wide. For width 150,
    // size 12 and 8 bytes, x is (150 - 48) / 2 = 51; 30 bytes give -15, and the caption stays
    // where it was.
    const double x = (itemWidth_ - fontSize_ * bytes * 0.5) * 0.5;
    if (x > 0) item->SetTextX(static_cast<int32_t>(x));
    item->Draw(0);
  }
}
