// The text the engine puts in front of the user without a panel of its own, behind EngineObject's
// board services: the message board, the system board (one reusable framed note in the middle of
// the screen that can hide itself after some seconds), the system note (live counters of objects,
// actions and frames per second in the top-left corner) and the system details board. All sit in
// the top layer and fade in.
#pragma once

#include <cstdint>

#include "engine/objects/text_entity.h"

namespace engine {

inline constexpr const char* kSystemBoardName = "object-systemboard";
inline constexpr const char* kSystemNoteName = "object_systemnote";
inline constexpr const char* kBoardFace = "宋体";
inline constexpr int kBoardFontSize = 15;
inline constexpr uint32_t kBoardGreen = 0x8000;

// The system board. Its self-hide arrives as a hide request stamped with the board's epoch;
// closing the board starts a new epoch, so a self-hide left over from before the close cannot
// hide the board when it is shown again. A hide request without a stamp hides it as usual.
class SystemBoard : public TextEntity {
 public:
  int HandleEvent(const EngineEvent* ev) override;
  uint32_t Epoch() const { return epoch_; }
  void NewEpoch() { epoch_ = epoch_ == UINT32_MAX ? 1 : epoch_ + 1; }

 private:
  uint32_t epoch_ = 1;
};

// The system note: redrawn once a second while shown.
class SystemNote : public TextEntity {
 public:
  static constexpr uint32_t kRedraw = 80000001;
  static constexpr uint32_t kPeriodMs = 1000;
  int HandleEvent(const EngineEvent* ev) override;
  void Redraw();
};

}  // namespace engine
