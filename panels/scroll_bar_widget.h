// CScrollBarWidget: the side bars' scroll bar. It is the engine's scroll bar (creation, grip,
// lengths, arrows, images and the thumb's looks are shared) with three differences its owners
// rely on: the move report carries the bar's orientation in lparam, so that an owner with two
// bars tells them apart; with nothing to scroll (visible >= total) the thumb rests at the
// track's start and every drag or track press asks for position 0; and it answers its largest
// position and its position as whole numbers.
#pragma once

#include <cstdint>

#include "engine/objects/scroll_bar.h"

class CScrollBarWidget : public engine::ScrollBar {
 public:
  int HandleEvent(const engine::EngineEvent* ev) override;
  void SetScrollState(double position, double page, double total, double step) override;
  // kEventScrollMoved with the numbers (valid during delivery) and the orientation in lparam.
  void NotifyOwner() override;

  // total - visible, truncated; never below 0.
  virtual int32_t GetMax() const;
  // The position, truncated.
  virtual int32_t GetPos() const;

 private:
  bool NothingToScroll() const { return GetTotal() != 0 && GetPage() >= GetTotal(); }
  void OnDrag(const engine::InputState* input);
};
