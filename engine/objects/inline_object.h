// InlineObject: an object that sits in the flow of a rich text like a character: a still
// picture, an endless animation or a clickable picture button. It carries the plain text that
// stands for it when text is copied, switches the cursor while a button is hovered and reports
// a button's click to its owner.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/rect.h"
#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"

namespace engine {

class PictureEntity;

// Sent to the owner when a link or an inline button is clicked; wparam points at the link text,
// which the clicked object keeps alive.
inline constexpr uint32_t kLinkClicked = 80000007;
// A container tells its embedded objects the size of its text area: {id, 1050, width, height}.
inline constexpr uint32_t kContainerResized = 1050;

// The hand or the arrow: the object named "object_cursor", when there is one, is told
// (kEventCursorHand / kEventCursorArrow); otherwise the window's cursor changes.
void ShowPointerCursor(EngineObject* self, bool hand);

class InlineObject : public ControlBase {
 public:
  InlineObject();

  int HandleEvent(const EngineEvent* ev) override;

  // The three forms; each returns the object's own id. A width or height of 0 takes the
  // image's own.
  virtual uint32_t MakePicture(ImageRef image, int32_t width, int32_t height);
  virtual uint32_t MakeAnimation(const char* imageName, int32_t width, int32_t height);
  virtual uint32_t MakeButton(const char* imageName, uint32_t ownerId, int32_t width,
                              int32_t height);
  // The container's text area changed size; nothing to do here.
  virtual void OnContainerResize(uint32_t /*width*/, uint32_t /*height*/) {}
  virtual void SetLink(const char* text);
  virtual void ShowObject(uint32_t ignored);
  virtual void HideObject();
  // Clips the object (and its picture) to r.
  virtual void SetClip(const Rect* r);
  virtual void SetPlainText(const char* text);
  virtual const char* GetPlainText() const { return plainText_.c_str(); }
  virtual uint32_t GetBodyId();
  virtual int32_t GetWidthInt() const { return static_cast<int32_t>(GetWidth()); }
  virtual int32_t GetHeightInt() const { return static_cast<int32_t>(GetHeight()); }

  // Shows frame n of the picture.
  void SetFrame(int32_t n);
  const char* GetLink() const { return link_.c_str(); }
  uint32_t GetOwnerId() const { return ownerId_; }
  PictureEntity* GetPicture() const;

 private:
  // Makes the picture body of the given size from ref.
  PictureEntity* MakeBody(const ImageRef& ref, int32_t width, int32_t height);

  std::string plainText_;
  std::string link_;
  uint32_t ownerId_ = 0;
};

}  // namespace engine
