// ScrollTextBox: a rich text box that holds a row or column of captioned icons, scrolls them
// with its scroll bar, highlights the one under the pointer and lets the user reorder them by
// dragging. While an icon is dragged a translucent copy follows the pointer and a thin dotted
// marker shows where it will be inserted; releasing the button moves the icon to that place
// and lays the box out again. The order is read back with GetFirstObject and GetNextObject.
#pragma once

#include <cstdint>

#include "engine/objects/icon_strip_model.h"
#include "engine/objects/rich_text_box.h"

namespace engine {

class CaptionedIcon;
class Entity;
class TextEntity;

// The codes an icon's pointer input reaches the box with; wparam is the icon's id.
inline constexpr uint32_t kStripPointerEnter = 1051;
inline constexpr uint32_t kStripPointerLeave = 1052;
inline constexpr uint32_t kStripDragMove = 1053;
inline constexpr uint32_t kStripButtonUp = 1054;
// The colour of the drop marker's dotted frame (0x00BBGGRR).
inline constexpr uint32_t kDropMarkerColour = 0xE0D11F;

class ScrollTextBox : public RichTextBox {
 public:
  ScrollTextBox();

  int HandleEvent(const EngineEvent* ev) override;
  // Fixed bar images (frame 0) in place of the engine settings the plain box reads.
  void CreateScrollBar() override;
  // Lays the box out again after the deletion.
  void DeleteRange(RichTextItem* from, RichTextItem* to) override;
  void Clear() override;

  // A box of width x height whose icons stand in one row (horizontal) or wrap into lines. The
  // box must be registered first.
  virtual void Create(int32_t width, int32_t height, bool horizontal);
  // Takes the object's item out of the box (the object goes with it); nothing when the object
  // is not in the box.
  virtual void RemoveObject(Entity* obj);
  // Adds an icon whose pointer input the box follows; 1, or 0 for a null icon.
  virtual int AddDraggable(CaptionedIcon* obj, bool relayoutNow);
  virtual void SetHover(CaptionedIcon* obj);
  // The pointer left obj: when obj is the hovered icon its highlight goes and a running drag
  // of it is cancelled.
  virtual void EndHover(CaptionedIcon* obj, uint32_t ignored);
  // The hovered icon is dragged with the pointer at (x, y), engine coordinates.
  virtual void DragMove(CaptionedIcon* obj, int32_t x, int32_t y);
  // The button went up at (x, y): the dragged icon moves to the marked place, or the drag is
  // cancelled.
  virtual void Drop(int32_t x, int32_t y);
  virtual RichTextItem* FindItemOfObject(Entity* obj);
  virtual void CancelDrag();
  virtual void Relayout();
  // The icons in display order; null past the end.
  virtual Entity* GetFirstObject();
  virtual Entity* GetNextObject(Entity* obj);

  CaptionedIcon* GetHoverObject() const;
  bool IsDragging() const { return strip_->Dragging(); }
  TextEntity* GetDragCanvas() const { return dragCanvas_; }
  TextEntity* GetDropMarker() const { return dropMarker_; }
  const IconStripModel& Strip() const { return *strip_; }

 protected:
  // Create with the drag canvas's size and the character spacing chosen by the caller; Create
  // itself uses a 60 x 90 canvas and a spacing of 10.
  void CreateStrip(int32_t width, int32_t height, bool horizontal, int32_t dragWidth,
                   int32_t dragHeight, int32_t spacing);

 private:
  CaptionedIcon* IconOf(uintptr_t id) const;
  // Hides the drag copy and the marker.
  void HideDragFeedback();
  // Puts the marker, 4 pixels wide and h high, with its centre at (x, y) just under the copy.
  void PlaceMarker(double x, double y, int32_t h);

  IconStripModel* strip_ = nullptr;  // the box's model
  TextEntity* dragCanvas_ = nullptr;
  TextEntity* dropMarker_ = nullptr;
};

}  // namespace engine
