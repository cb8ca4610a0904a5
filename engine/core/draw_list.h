// Draw lists: what the object module's render pass hands to the paint module. Each record is
// one object's draw state at render time and its image, in drawing order. The records live in
// the core so that the paint module needs nothing of the objects that made them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/rect.h"

namespace engine {

class ImageHolder;

// What the renderer needs of an entity; the object module copies it into every draw record.
// style holds the entity's STYLE_ bits (engine/objects/entity.h).
struct DrawState {
  double x = -100000.0;
  double y = -100000.0;
  double z = 0.0;
  double angle = 0.0;
  double opacity = 1.0;
  double width = 0.0;
  double height = 0.0;
  uint32_t style = 0;
  uint32_t layer = 0;
  uint32_t visible = 0;
  Rect rect;
};

// One object to draw: its draw state at render time (x and y relative to the view), its image,
// and the next record in drawing order.
struct DrawRecord {
  DrawState state;
  ImageHolder* image = nullptr;
  DrawRecord* next = nullptr;
};

// What the render pass hands to the paint module (kMsgDrawList). The receiver owns it and
// deletes it when done; deleting gives the records back to the pool they came from.
struct DrawList {
  int32_t centreX = 0;
  int32_t centreY = 0;
  BlockPool* pool = nullptr;
  std::vector<Rect> rects;  // view coordinates
  DrawRecord* first = nullptr;

  DrawList() = default;
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;
  ~DrawList();
  size_t RecordCount() const;
};

}  // namespace engine
