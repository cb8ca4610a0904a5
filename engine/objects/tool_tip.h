// Hover tips. The geometry first: how wide a tip's text runs before it wraps, and where the tip
// sits above its target without leaving the drawing area. Then the widget: a control whose body
// is a white, framed text canvas; attached to entities, it appears above the one the pointer
// enters, fading in from nothing, and disappears when the pointer leaves.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/control_base.h"

namespace engine {

// The tip's look.
inline constexpr uint32_t kToolTipBackColour = 0xffffff;
inline constexpr uint32_t kToolTipFrameColour = 0xe7bfc8;
inline constexpr int32_t kToolTipFontSize = 12;
inline constexpr int32_t kToolTipMargin = 3;
inline constexpr double kToolTipFadeRate = 0.2;

// The text width of a tip: half the font size per byte of text, at most maxWidth. The canvas
// is this plus a margin on each side.
int32_t ToolTipTextWidth(int32_t fontSize, uint32_t byteLength, int32_t maxWidth);

struct ToolTipSpot {
  int32_t x = 0;
  int32_t y = 0;
};

// The centre of a width x height tip for a target centred at targetX whose top edge is at
// targetTop: its left edge on the target's centre and its bottom edge on the target's top, then
// kept inside the drawing area's right edge, and (winning over that) its left and top edges.
ToolTipSpot PlaceToolTip(double targetX, double targetTop, int32_t width, int32_t height,
                         int32_t screenWidth);

class TextEntity;

class ToolTip : public ControlBase {
 public:
  using EngineObject::DrawBackground;

  // Builds the canvas; runs when the tip is registered, so register it before attaching it.
  void OnCreate() override;
  // kEventShow places the tip near the target in wparam and fades it in (with wparam 0, a
  // plain show request, it fades in where it is); kEventHide hides it. Both answer 1.
  int HandleEvent(const EngineEvent* ev) override;

  // Sizes the canvas for the text and draws it, wrapped, inside the margins.
  virtual void SetText(const char* text, int32_t maxWidth);
  // Sets the text, then makes the target's pointer enter and leave show and hide the tip. A
  // null target changes nothing. One tip may serve several targets.
  virtual void AttachTo(Entity* target, const char* text, int32_t maxWidth);
  // Cancels the tip's pending actions and fades it in by `rate` per step from where its opacity
  // is (from 0 when it was hidden); with hideAfter non-zero it hides again once opaque.
  virtual void ShowTip(double rate, int32_t hideAfter);
  virtual void HideTip();
  // Clears the canvas and frames it.
  virtual void DrawBackground();
  // Puts the tip's left edge on the target's centre and its bottom on the target's top, inside
  // the drawing area.
  virtual void PlaceNear(Entity* target);
  // Sizes the canvas for the text wrapped at most maxWidth wide; returns the margin (3).
  virtual int32_t Layout(const char* text, int32_t maxWidth);
  virtual TextEntity* GetCanvas() const { return canvas_; }

 private:
  // The entity at this address; null for an attached target that has been destroyed since.
  Entity* LiveTarget(uintptr_t address) const;

  TextEntity* canvas_ = nullptr;
  // Attached targets with their ids: the show request carries only the target's address, and
  // the target may have been destroyed before the request arrives.
  std::vector<std::pair<const Entity*, uint32_t>> targets_;
};

}  // namespace engine
