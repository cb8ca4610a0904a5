// CSplitterBar: the narrow vertical bar between the game view and the side bars. Its body shows
// the bar's background; an arrow canvas on top takes the pointer, and a click on it collapses
// the side bars (the view takes the whole width) or shows them again, through the root frame.
#pragma once

#include <cstdint>

#include "engine/objects/control_base.h"

namespace engine {
class TextEntity;
}

// The bar's own commands, raised by its arrow canvas.
inline constexpr uint32_t kCmdSplitterArrowEnter = 80000002;
inline constexpr uint32_t kCmdSplitterArrowLeave = 80000003;
inline constexpr uint32_t kCmdSplitterArrowClick = 80000004;

// Pictures and sounds of the bar.
inline constexpr const char* kSplitterBackImage = "左右分隔条_bg";
inline constexpr const char* kSplitterArrowRightImage = "箭头右";  // while the bars are shown
inline constexpr const char* kSplitterArrowLeftImage = "箭头左";   // while they are collapsed
inline constexpr const char* kSplitterName = "SplitterBar";
inline constexpr const char* kSoundTouchButton = "SndTouchButton";
inline constexpr const char* kSoundHitButton = "SndHitButton";

class CSplitterBar : public engine::ControlBase {
 public:
  // Arrow size without an arrow picture.
  static constexpr int kDefaultArrowWidth = 6;
  static constexpr int kDefaultArrowHeight = 85;

  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  // Lays the body and the arrow out on the bar's current size and centre, then redraws.
  virtual void Relayout();
  virtual void Redraw();
  // Stores the flag only (no redraw).
  virtual void SetCollapsed(int flag) { collapsed_ = flag; }
  virtual int IsCollapsed() const { return collapsed_; }
  virtual int IsExpanded() const { return collapsed_ == 0 ? 1 : 0; }

  engine::TextEntity* GetArrow() const { return arrow_; }

 private:
  // Draws frame `frame` of the arrow picture for the current state over the arrow canvas.
  void DrawArrow(int frame);

  int collapsed_ = 0;
  engine::TextEntity* arrow_ = nullptr;
};
