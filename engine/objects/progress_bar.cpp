#include "engine/objects/progress_bar.h"

#include <cmath>

namespace engine {

bool ProgressBarState::SetValue(double v) {
  if (dragging_) return false;
  value_ = v;
  Clamp();
  reportEnd_ = false;
  return true;
}

uint32_t ProgressBarState::AnimateTo(double target, double step, int32_t delayMs, bool reportEnd) {
  reportEnd_ = reportEnd;
  step_ = std::fabs(step);
  if (step_ == 0 || std::isnan(step_)) step_ = kDefaultStep;
  // A target outside the bar could never be reached by a clamped value: the steps would run
  // for ever without reporting the end.
  target_ = std::isnan(target) || target < 0 ? 0 : (target > 1 ? 1 : target);
  stepDelay_ = delayMs;
  generation_ += 100;
  return static_cast<uint32_t>(generation_);
}

ProgressBarState::StepResult ProgressBarState::OnStep(uint32_t word) {
  if (static_cast<uint64_t>(word) != generation_) return StepResult::Ignored;
  if (std::fabs(value_ - target_) < step_) {
    value_ = target_;
    Clamp();
    return StepResult::Reached;
  }
  value_ += value_ < target_ ? step_ : -step_;
  Clamp();
  ++generation_;
  return StepResult::Moved;
}

bool ProgressBarState::TakeReportEnd() {
  const bool r = reportEnd_;
  reportEnd_ = false;
  return r;
}

void ProgressBarState::DragTo(double value) {
  dragging_ = true;
  value_ = value;
  Clamp();
}

void ProgressBarState::Clamp() {
  if (std::isnan(value_) || value_ < 0) value_ = 0;
  if (value_ > 1) value_ = 1;
}

int32_t ProgressFillWidth(int32_t fullWidth, double value) {
  if (std::isnan(value) || value < 0) value = 0;
  if (value > 1) value = 1;
  return static_cast<int32_t>(fullWidth * value);
}

double ProgressValueAt(double x, double left, double right) {
  const double width = right - left;
  if (!(width > 0)) return 0;
  if (x < left) x = left;
  if (x > right) x = right;
  return (x - left) / width;
}

}  // namespace engine
