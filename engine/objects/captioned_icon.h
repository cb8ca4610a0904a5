// CaptionedIcon: an inline object that shows a picture fitted into a square icon cell with a
// caption below it (vertical) or to its right (horizontal), on a plate canvas that can be
// highlighted, can carry a small number in its top-left corner, and can paint a translucent copy
// of itself for drag feedback. The icon strip holds a row or column of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/image.h"
#include "engine/objects/inline_object.h"

namespace engine {

class PictureEntity;
class TextEntity;

class CaptionedIcon : public InlineObject {
 public:
  // Setting keys of the icon cell size and of the caption font size.
  static constexpr uint32_t kIconSizeSetting = 7;
  static constexpr uint32_t kCaptionFontSetting = 6;
  static constexpr uint32_t kHighlighted = 0x1;

  int HandleEvent(const EngineEvent* ev) override;

  // Caption below the picture, captionLines lines of the caption font high.
  virtual void CreateVertical(const ImageRef* image, const char* text, bool animate,
                              int captionLines);
  // Caption to the right of the picture, room for captionBytes half-width characters.
  virtual void CreateHorizontal(const ImageRef* image, const char* text, int captionBytes,
                                bool animate);
  virtual int GetIconSize() const;
  // Shows another picture, fitted and placed as at creation.
  virtual void SetImage(const ImageRef* image);
  // Keeps the caption text and redraws the plate; the caption canvas is not redrawn.
  virtual void SetText(const char* text);
  // Bit 0 set: a translucent white plate with a black frame; clear: a transparent plate. The
  // badge, when there is one, is drawn again.
  virtual void SetHighlight(uint32_t state);
  // A number of 0 or more is drawn by the next SetHighlight; -1 means none.
  virtual void SetBadge(int n);
  virtual void DrawBadge();
  // Paints the icon's picture and caption into canvas, sized to the icon, three quarters
  // opaque and one depth unit above the icon.
  virtual void DrawDragImage(TextEntity* canvas);
  virtual void SetCaption(const char* text, uint32_t colour, uint32_t backColour);

  PictureEntity* GetPicture() const { return picture_; }
  TextEntity* GetCaptionCanvas() const { return captionCanvas_; }
  TextEntity* GetPlate() const { return plate_; }
  uint32_t GetHighlight() const { return highlight_; }
  int GetBadge() const { return badge_; }
  const std::string& GetCaption() const { return caption_; }
  // 0 caption below, 1 caption to the right.
  int GetLayout() const { return layout_; }

 protected:
  // A block a derived icon keeps with it; freed with the icon.
  void SetOwnedBlock(std::unique_ptr<uint8_t[]> block) { ownedBlock_ = std::move(block); }
  uint8_t* GetOwnedBlock() const { return ownedBlock_.get(); }

 private:
  // Shrinks the picture into the icon cell and centres it where the layout puts it.
  void FitAndPlacePicture();
  int CaptionFontSize() const;

  std::unique_ptr<uint8_t[]> ownedBlock_;
  uint32_t highlight_ = 0;
  int badge_ = -1;
  PictureEntity* picture_ = nullptr;
  TextEntity* captionCanvas_ = nullptr;
  TextEntity* plate_ = nullptr;
  std::string caption_;
  int layout_ = 0;
};

}  // namespace engine
