// The progress bar and its value logic: the shown value between 0 and 1, the animation towards a
// target in timed steps (each step names its generation, so a newer animation silently
// supersedes an older one), and the user's drag, during which the owner's SetValue is ignored.
// The widget draws the fill from FillWidth and turns pointer positions into values with
// ValueAt.
#pragma once

#include <cstdint>

#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"

namespace engine {

// The command codes the bar maps its own input to and the step events it sends itself.
enum ProgressBarCode : uint32_t {
  kProgressThumbDragged = 80000001,
  kProgressAnimationStep = 80000002,
  kProgressThumbReleased = 80000003,
  kProgressBarPressed = 80000004,
};

class ProgressBarState {
 public:
  static constexpr double kDefaultStep = 0.01;
  static constexpr int32_t kDefaultStepDelayMs = 100;

  // What a step event did.
  enum class StepResult { Ignored, Moved, Reached };

  // Ignored while dragging; otherwise the value (at most 1) and a running animation goes on
  // from it without reporting its end. Returns whether the value was taken.
  bool SetValue(double v);
  // Starts an animation towards target (kept inside [0, 1]); a step of 0 becomes the default.
  // The result is the generation word its first step event carries.
  uint32_t AnimateTo(double target, double step, int32_t delayMs, bool reportEnd);
  // A step event carrying generation word `word`: stale ones are ignored. On Moved the next
  // step event carries NextStepWord(); on Reached the end is reported when ReportsEnd() was
  // true (it is cleared).
  StepResult OnStep(uint32_t word);
  uint32_t NextStepWord() const { return static_cast<uint32_t>(generation_); }
  bool TakeReportEnd();

  // The pointer moved the thumb to x (already clamped by ValueAt's rule).
  void DragTo(double value);
  void EndDrag() { dragging_ = false; }
  // A press on the bar sets the value whatever the drag state.
  void PressAt(double value) { value_ = value; }

  // The value clamped into [0, 1], as the bar draws it; NaN counts as 0.
  void Clamp();

  double Value() const { return value_; }
  double Target() const { return target_; }
  double Step() const { return step_; }
  int32_t StepDelayMs() const { return stepDelay_; }
  bool Dragging() const { return dragging_; }
  bool ReportsEnd() const { return reportEnd_; }

 private:
  uint64_t generation_ = 0;
  bool dragging_ = false;
  bool reportEnd_ = false;
  double value_ = 0;
  double target_ = 0;
  double step_ = kDefaultStep;
  int32_t stepDelay_ = kDefaultStepDelayMs;
};

// Columns of the full-bar image shown for a value (clamped into [0, 1]), truncated.
int32_t ProgressFillWidth(int32_t fullWidth, double value);

// The value of a pointer position over a bar from left to right: the position clamped into the
// bar, as a fraction of its width; 0 for a bar of no width.
double ProgressValueAt(double x, double left, double right);

class PictureEntity;
class TextEntity;

// ProgressBar: a horizontal bar showing a value from 0 to 1 as the filled part of the full-bar
// image laid over the empty bar, with an optional thumb at the end of the fill and a centred
// caption. The owner learns
// of the user's changes: kEventScrollMoved (wparam: three doubles {x from the start, 0, width})
// for every drag move, kEventProgressChanged (wparam: the value) on a press or at the drag's end.
class ProgressBar : public ControlBase {
 public:
  void Show() override;
  void Hide() override;
  int HandleEvent(const EngineEvent* ev) override;

  virtual void Create(ImageRef bar, ImageRef fill, double initialValue);
  virtual void SetThumb(ImageRef image, uint32_t ownerId);
  // Ignored while the user drags the thumb.
  virtual void SetValue(double v);
  // Steps towards target every delayMs; doneEvent (may be null) is sent when it is reached.
  virtual void AnimateTo(double target, double step, int32_t delayMs, const EngineEvent* doneEvent);
  virtual void Redraw();
  // Lets the user drag the thumb and press on the bar; only once a thumb exists.
  void EnableDrag(bool on) override;
  virtual double GetValue() const { return state_.Value(); }
  // The caption canvas laid over the fill, made on first use; null before Create.
  virtual TextEntity* GetLabelCanvas();
  // Draws text centred on the caption in colour; a non-zero size applies to this text only.
  virtual void SetLabel(const char* text, uint32_t colour, int size);
  virtual void CreateLabelCanvas();

  TextEntity* GetFillCanvas() const { return fillCanvas_; }
  PictureEntity* GetThumb() const { return thumb_; }

 private:
  void StartStep(uint32_t word);
  void Report(uint32_t code, uintptr_t wparam);
  double FillLeft() const;
  double FillRight() const;

  ProgressBarState state_;
  ImageRef fillRef_;
  TextEntity* labelCanvas_ = nullptr;
  TextEntity* fillCanvas_ = nullptr;
  PictureEntity* thumb_ = nullptr;
  EngineEvent doneEvent_{};
  uint32_t ownerId_ = 0;
};

}  // namespace engine
