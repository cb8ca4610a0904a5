// LinkObject: the invisible carrier of a hyperlink run in a rich text. It keeps the address and
// an optional tip picture that fades in over the owner's text while the link is hovered, shows
// the hand cursor and reports a click to its owner with the address.
#pragma once

#include <cstdint>
#include <string>

#include "engine/objects/control_base.h"

namespace engine {

class PictureEntity;

// What the owner of a link offers for placing the link's tip: the canvas its text is drawn on.
class LinkTipHost {
 public:
  virtual ~LinkTipHost() = default;
  virtual Entity* GetLinkTipCanvas() const = 0;
};

class LinkObject : public ControlBase {
 public:
  ~LinkObject() override;

  // Stores the address and the owner; a non-empty tipImage makes the hidden tip picture from
  // frame 0 of that image.
  virtual void SetLink(const char* url, const char* tipImage, uint32_t ownerId);
  // Posts {owner, kLinkClicked, address, 0} unless the address is empty.
  virtual void Click(uint32_t x, uint32_t y);
  // Fades the tip in over the centre of the owner's text canvas.
  virtual void ShowTip(uint32_t x, uint32_t y);
  virtual void HideTip(uint32_t x, uint32_t y);
  virtual void ShowHandCursor(uint32_t x, uint32_t y);

  const std::string& GetUrl() const { return url_; }
  uint32_t GetOwnerId() const { return ownerId_; }
  // The tip picture, or null when there is none (or it was destroyed by someone else).
  PictureEntity* GetTip() const;

 private:
  std::string url_;
  uint32_t tipId_ = 0;
  uint32_t ownerId_ = 0;
};

}  // namespace engine
