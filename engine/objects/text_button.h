// TextButton: a button without an image. Its body is a text canvas on which it draws its caption
// (fitted to the canvas, or at a fixed size), a one-pixel frame and a shading for each state:
// 0 normal, 1 hovered (and after a click), 2 pressed, 3 disabled. It answers the pointer like the
// image button, sends its click event synchronously, and can show the hand cursor; it has no
// sounds, no lock, no keyboard click and no fire-on-press mode. Lists and menus derive their
// rows from it and replace Draw.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/event.h"
#include "engine/objects/control_base.h"

namespace engine {

class TextEntity;

// The frame colour of the hovered and pressed looks: each colour byte of a COLORREF turned to
// 255 minus itself, the top byte cleared.
inline constexpr uint32_t InverseFrameColour(uint32_t colour) {
  return ~colour & 0xFFFFFF;
}

class TextButton : public ControlBase {
 public:
  int HandleEvent(const EngineEvent* ev) override;

  // Makes the canvas (width x height on backColour, framed), subscribes the pointer codes on it
  // and draws the normal look. A null click stores no event. Returns the canvas (null without
  // an engine).
  virtual TextEntity* Create(const char* caption, int width, int height, int fontSize,
                             uint32_t backColour, uint32_t frameColour, const EngineEvent* click);
  virtual TextEntity* GetCanvas() const { return canvas_; }
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseDown();
  virtual void OnClick();
  // Redraws the canvas in a state; a state outside 0..3 only refreshes it.
  virtual void Draw(int state);
  virtual void SetClickEvent(const EngineEvent* ev);
  virtual uint32_t HitTestCanvas(int x, int y);
  // These two redraw the normal look, whatever the state was.
  virtual void SetTextColor(uint32_t colour);
  virtual std::string GetCaption() const { return caption_; }
  virtual void SetCaption(const char* text);
  virtual uint32_t GetHandCursor() const { return handCursor_; }
  virtual void SetHandCursor(uint32_t on) { handCursor_ = on; }
  virtual void ShowHandCursor();
  virtual void HideHandCursor();

  const EngineEvent& GetClickEvent() const { return clickEvent_; }
  int GetFontSize() const { return fontSize_; }
  uint32_t GetBackColour() const { return backColour_; }
  uint32_t GetFrameColour() const { return frameColour_; }

 private:
  TextEntity* canvas_ = nullptr;
  EngineEvent clickEvent_{};
  uint32_t backColour_ = 0;
  uint32_t frameColour_ = 0;
  std::string caption_;
  int fontSize_ = 0;
  uint32_t handCursor_ = 0;
};

}  // namespace engine
