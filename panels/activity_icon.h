// CActivityIcon: one platform activity's icon in the activity bar. It is the activity's picture
// alone, on a canvas exactly its size (no caption, no icon cell), and the canvas behind the
// picture turns into a pale white plate with an orange frame while the pointer is over it.
#pragma once

#include <cstdint>

#include "engine/objects/captioned_icon.h"

namespace engine {
class PictureEntity;
class TextEntity;
}  // namespace engine

class CActivityIcon : public engine::CaptionedIcon {
 public:
  // The highlighted plate: white at 0.4 opacity with a 2-pixel frame (0x00BBGGRR colours).
  static constexpr uint32_t kPlateColour = 0xFFFFFF;
  static constexpr double kPlateOpacity = 0.4;
  static constexpr uint32_t kFrameColour = 0x0061FF;
  static constexpr int kFrameWidth = 2;

  // Puts the picture on a canvas of its own size and makes the canvas the icon's body; an
  // animated picture loops its frames. The caption text and the line count are not used. A
  // missing picture leaves the icon empty.
  void CreateVertical(const engine::ImageRef* image, const char* text, bool animate,
                      int captionLines) override;
  // Bit 0 set: the highlighted plate; clear: the plate shows nothing.
  void SetHighlight(uint32_t state) override;
  // The picture, three quarters opaque, for the copy that follows a drag.
  void DrawDragImage(engine::TextEntity* canvas) override;

  engine::PictureEntity* GetIconPicture() const { return picture_; }
  engine::TextEntity* GetIconCanvas() const { return canvas_; }

 private:
  engine::PictureEntity* picture_ = nullptr;
  engine::TextEntity* canvas_ = nullptr;
};
