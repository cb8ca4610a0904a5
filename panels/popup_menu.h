// The side bars' popup menu: a framed column of equally tall items in the top layer. Each item
// is a CMenuList, a text button with an optional icon left of its caption, a bold switch and an
// optional two-line separator under it. A click on an enabled item sends the item's event; the
// menu does not close on a click, its owner hides it (losing the keyboard focus hides it).
#pragma once

#include <cstdint>

#include "engine/core/event.h"
#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"
#include "engine/objects/text_button.h"

namespace engine {
class TextEntity;
}

// Colours are COLORREF values (0x00BBGGRR).
inline constexpr uint32_t kMenuNormalBack = 0xf0f0f0;
inline constexpr uint32_t kMenuHoverBack = 0xcbdadc;
// A pressed background of 0 means: invert the item's picture instead of repainting it.
inline constexpr uint32_t kMenuPressedInverts = 0;
inline constexpr uint32_t kMenuLineDark = 0xa0a0a0;
inline constexpr uint32_t kMenuLineLight = 0xffffff;
inline constexpr int32_t kMenuDefaultIndent = 4;
inline constexpr int32_t kMenuDefaultTextX = 40;
inline constexpr int32_t kMenuLargestIconBox = 24;
// The face of every item caption.
inline constexpr const char* kMenuFace = "宋体";

class CMenuList : public engine::TextButton {
 public:
  // States as the text button uses them: 0 normal, 1 hovered, 2 pressed, 3 disabled.
  void Draw(int state) override;
  // Stores the colour, gives it to the canvas and redraws the normal look.
  void SetTextColor(uint32_t colour) override;

  // Drawn at the next redraw, scaled into the box GetIconBox gives.
  virtual void SetIcon(const engine::ImageRef& icon);
  // Stores the flag and redraws the normal look.
  virtual void SetSeparator(int32_t on);
  // Taken only when above 0; returns the caption's left edge.
  virtual int32_t SetTextX(int32_t x);
  virtual void SetBold(int32_t on) { bold_ = on; }
  virtual void SetBackColors(uint32_t normal, uint32_t hover, uint32_t pressed);
  virtual void SetLineColors(uint32_t dark, uint32_t light);
  virtual void SetIndent(int32_t indent) { indent_ = indent; }
  // The icon's side: its height when that is 1 to 23, else 24.
  virtual int32_t GetIconBox() const;

  CMenuList* GetNext() const { return next_; }
  int32_t GetTextX() const { return textX_; }
  int32_t GetBold() const { return bold_; }
  int32_t GetSeparator() const { return separator_; }
  int32_t GetIndent() const { return indent_; }
  uint32_t GetTextColour() const { return textColour_; }
  uint32_t GetNormalBack() const { return normalBack_; }
  uint32_t GetHoverBack() const { return hoverBack_; }
  uint32_t GetPressedBack() const { return pressedBack_; }

 private:
  friend class CPopupMenu;
  void DrawCaption(engine::TextEntity* canvas);

  int32_t indent_ = kMenuDefaultIndent;
  uint32_t textColour_ = 0;
  uint32_t normalBack_ = kMenuNormalBack;
  uint32_t hoverBack_ = kMenuHoverBack;
  uint32_t pressedBack_ = kMenuPressedInverts;
  uint32_t lineDark_ = kMenuLineDark;
  uint32_t lineLight_ = kMenuLineLight;
  CMenuList* next_ = nullptr;
  int32_t separator_ = 0;
  engine::ImageRef icon_{};
  int32_t textX_ = kMenuDefaultTextX;
  int32_t bold_ = 0;
};

class CPopupMenu : public engine::ControlBase {
 public:
  // The frame around the items, in pixels on each side.
  static constexpr int32_t kFrame = 2;

  // Makes the body canvas (colourKey is its see-through colour), takes the focus handling and
  // moves the menu into the top layer.
  virtual void Create(int32_t itemWidth, int32_t itemHeight, int32_t fontSize, uint32_t colourKey);
  // Appends an item that sends `click` (null: nothing) and lays the menu out.
  virtual CMenuList* AddItem(const char* caption, const engine::EngineEvent* click,
                             uint32_t textColour, int32_t bold);
  // Puts a separator under the last item: 1, or 0 without items.
  virtual int32_t MarkLastSeparator();
  // Enables or disables the items that themselves subscribe a left click to (target, code).
  virtual void EnableItemsByEvent(uint32_t target, uint32_t code, int32_t enable);
  // Sizes the frame to the items and stacks them; a menu without items hides.
  virtual void Layout();
  // The item at a 0-based index, or null.
  virtual CMenuList* GetItem(int32_t index) const;
  // The first item with this caption (byte for byte), or null.
  virtual CMenuList* FindItem(const char* caption) const;
  // Each sets the value on every item and redraws it in its normal look.
  virtual void SetItemColors(uint32_t normal, uint32_t hover, uint32_t pressed);
  virtual void SetFrameColor(uint32_t colour);
  virtual void SetItemLineColors(uint32_t dark, uint32_t light);
  virtual void SetItemIndent(int32_t indent);
  // Starts each caption where it would be centred by the font size's half-width estimate; an
  // item whose estimate is not above 0 keeps its caption's place.
  virtual void CentreCaptions();

  engine::TextEntity* GetCanvas() const { return canvas_; }
  int32_t GetItemWidth() const { return itemWidth_; }
  int32_t GetItemHeight() const { return itemHeight_; }
  int32_t GetFontSize() const { return fontSize_; }
  int32_t GetItemCount() const;

 private:
  int32_t itemWidth_ = 0;
  int32_t itemHeight_ = 0;
  int32_t fontSize_ = 12;
  int32_t frame_ = kFrame;
  CMenuList* firstItem_ = nullptr;
  engine::TextEntity* canvas_ = nullptr;
};
