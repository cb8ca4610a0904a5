// The pop-up list: a column of rows of equal size on a framed canvas that sizes itself to its
// rows and hides itself when it loses the keyboard focus. Each row is a ListItem, a text button
// with its own drawing. LayoutListBox is the arithmetic: the list's size for its rows and where
// each row's centre goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/control_base.h"
#include "engine/objects/text_button.h"

namespace engine {

inline constexpr int32_t kListDefaultFontSize = 12;
inline constexpr int32_t kListDefaultMargin = 2;

struct ListBoxGeometry {
  int32_t width = 0;
  int32_t height = 0;
  struct Centre {
    int32_t x = 0;
    int32_t y = 0;
  };
  std::vector<Centre> rows;
};

// For `count` rows of itemWidth x itemHeight, with the list's canvas (already at the size
// returned) whose top-left corner is (left, top). No rows: an empty result, the list hides.
ListBoxGeometry LayoutListBox(int32_t itemWidth, int32_t itemHeight, int32_t margin, size_t count,
                              double left, double top);

class TextEntity;

// A row of a list: a text button drawn plain (normal), bold with a blue tint and a frame
// (hovered), inverted (pressed) or faded (disabled), its caption centred in its text colour.
class ListItem : public TextButton {
 public:
  void Draw(int state) override;
  // The following row of its list.
  ListItem* GetNext() const { return next_; }

 private:
  friend class ListBox;
  ListItem* next_ = nullptr;
};

class ListBox : public ControlBase {
 public:
  // Makes the canvas and the focus handling: losing the keyboard focus hides the list. The list
  // lies in the top layer.
  virtual void Create(int32_t itemWidth, int32_t itemHeight, int32_t fontSize, uint32_t backColour);
  // Appends a white row that sends `click` when clicked, lays the list out and returns the row.
  // The fourth argument is not used.
  virtual ListItem* AddItem(const char* text, const EngineEvent* click, uint32_t textColour,
                            uint32_t extra);
  // Enables or disables the rows whose own first click subscription names this target and code.
  virtual void EnableItemsFor(uint32_t target, uint32_t code, int32_t enable);
  // Sizes the list to its rows and places them; without rows the list hides. Never shows it.
  virtual void Layout();
  // The row at index (0 is the first), or null.
  virtual ListItem* GetItem(int32_t index) const;
  // The first row with this caption, or null.
  virtual ListItem* FindItem(const char* text) const;
  // Takes the first row with this caption (compared byte for byte) out of the chain, unlinks
  // and destroys it at once, then lays the list out again (also when no row matched).
  virtual void RemoveItem(const char* text);

  TextEntity* GetCanvas() const { return canvas_; }
  int32_t GetItemWidth() const { return itemWidth_; }
  int32_t GetItemHeight() const { return itemHeight_; }
  int32_t GetFontSize() const { return fontSize_; }
  int32_t GetMargin() const { return margin_; }
  size_t GetItemCount() const;

 private:
  TextEntity* canvas_ = nullptr;
  int32_t itemWidth_ = 0;
  int32_t itemHeight_ = 0;
  int32_t fontSize_ = kListDefaultFontSize;
  int32_t margin_ = kListDefaultMargin;
  ListItem* firstItem_ = nullptr;
};

}  // namespace engine
