// IconStripModel: the item side of the icon strip, a row or column of embedded objects in a
// rich text model that the user reorders by dragging one onto a new place. The strip entity
// feeds it pointer positions in content coordinates and shows the drag copy and the marker
// where it says.
#pragma once

#include <cstdint>

#include "engine/text/rich_text_model.h"

namespace engine {

class IconStripModel : public RichTextModel {
 public:
  enum class Target { kNone, kItem, kEnd };
  // Where the insertion marker stands, in content coordinates: left edge, centre y, height.
  struct Marker {
    int32_t x = 0;
    int32_t centreY = 0;
    int32_t height = 0;
  };

  explicit IconStripModel(RichTextHost* host = nullptr) : RichTextModel(host) {}

  // A strip of the given text area; horizontal strips keep all objects on one line. Objects
  // are 20 pixels apart.
  void CreateStrip(int32_t width, int32_t height, bool horizontal);
  void AddDraggable(uint32_t objectId) { AppendObject(objectId); }
  void RemoveObject(uint32_t objectId);
  RichTextItem* FindItemOfObject(uint32_t objectId) const;
  // Object ids in display order; 0 past the end.
  uint32_t GetFirstObject() const;
  uint32_t GetNextObject(uint32_t objectId) const;

  void SetHover(uint32_t objectId) { hoverObject_ = objectId; }
  uint32_t HoverObject() const { return hoverObject_; }
  // The pointer left the object: a running drag of it is cancelled.
  void EndHover(uint32_t objectId);
  // The object is dragged with the pointer at content point (x, y); objectWidth is its width.
  // Returns where a drop would insert it.
  Target DragMove(uint32_t objectId, int32_t x, int32_t y, int32_t objectWidth);
  // Releases the drag at content point (x, y); true when the object moved.
  bool Drop(int32_t x, int32_t y);
  void CancelDrag();
  // The items [from, to) are about to be deleted (to == from stands for from alone): a drag or
  // hover of one of their objects ends and a drop target among them is dropped.
  void ForgetItems(const RichTextItem* from, const RichTextItem* to);
  bool Dragging() const { return draggedItem_ != nullptr; }
  Target DropTargetKind() const { return dropKind_; }
  RichTextItem* DropTarget() const { return dropTarget_; }
  const Marker& GetMarker() const { return marker_; }

  void Clear() override;

 private:
  void ForgetDrag();

  RichTextItem* draggedItem_ = nullptr;
  uint32_t hoverObject_ = 0;
  RichTextItem* dropTarget_ = nullptr;
  Target dropKind_ = Target::kNone;
  Marker marker_;
};

}  // namespace engine
