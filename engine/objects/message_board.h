// Message boards: the logic (the countdown that cancels a board when it runs out, the lines of a
// message, the board size that grows wider until the board is no longer too tall, where the OK
// and Cancel buttons and the countdown go) and the MessageBoard widget that the message-board
// service fills and places.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/control_base.h"

namespace engine {

inline constexpr int32_t kBoardMaxCountdown = 99;
inline constexpr uint32_t kBoardTickMs = 1000;

// Seconds shown next to the OK button, one tick a second: N, N - 1, ..., 0, and the tick after
// 0 runs out. Once the board closes the countdown stops, so a tick still on its way after OK
// or Cancel neither runs out nor closes the board a second time.
class BoardCountdown {
 public:
  enum class Tick { Ignored, Shown, RanOut };

  // seconds <= 0: no countdown. Larger than 99: 99. Returns whether a countdown runs.
  bool Start(int32_t seconds);
  // A tick arrived: the value to show next, or the end.
  Tick OnTick();
  void Stop() { running_ = false; }
  bool Running() const { return running_; }
  int32_t Seconds() const { return seconds_; }

 private:
  int32_t seconds_ = 0;
  bool running_ = false;
};

// The lines of a message, split at '\n'. An empty line (two '\n' in a row or a leading one)
// stays as an empty line; a '\n' at the very end adds no line.
std::vector<std::string> SplitMessageLines(const char* text);

// Height of one line of text wrapped at a width.
using MeasureLine = std::function<int32_t(const std::string& line, int32_t width)>;

struct BoardSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Starts 200 wide and 70 higher than its lines; grows by 50 while narrower than 0.8 of its
// height, up to 500. An empty line is measured as a single space so that it keeps one line's
// height.
BoardSize MeasureMessageBoard(const std::vector<std::string>& lines, const MeasureLine& measure);

struct BoardPoint {
  double x = 0;
  double y = 0;
};

struct BoardPlacement {
  BoardPoint ok, cancel, countdown;
  bool placeCancel = false;
  bool placeCountdown = false;
};

// Positions of the buttons and the countdown on a board centred on (cx, cy), height high, whose
// right edge is at `right`. Sizes of parts that are absent are not read.
struct BoardParts {
  bool ok = false, cancel = false, countdown = false;
  double okWidth = 0, okHeight = 0, cancelWidth = 0, countdownHeight = 0;
};
BoardPlacement PlaceBoardParts(double cx, double cy, int32_t height, double right,
                               const BoardParts& parts);

class TextButton;
class TextEntity;

// MessageBoard: a draggable canvas (its body) with an optional OK ("确定") and Cancel ("取消")
// button and an optional countdown beside OK that cancels the board when it runs out. A press
// posts the event the creator gave for that button and closes the board: it fades out and is
// destroyed with its parts. The board draws no message itself; its creator draws on the canvas.
// A board closes once: after the first close, presses and countdown ticks are ignored, so
// exactly one of the two events is posted per board.
class MessageBoard : public ControlBase {
 public:
  int HandleEvent(const EngineEvent* ev) override;

  // A null ok or cancel leaves that button out; seconds <= 0 means no countdown. Returns the
  // canvas (null when the board is not registered).
  virtual TextEntity* Create(int32_t width, int32_t height, const EngineEvent* ok,
                             const EngineEvent* cancel, int32_t seconds);
  virtual TextEntity* GetCanvas() const { return canvas_; }
  virtual TextButton* GetOkButton() const { return okButton_; }
  virtual TextButton* GetCancelButton() const { return cancelButton_; }
  virtual TextEntity* GetCountdownCanvas() const { return countdownCanvas_; }
  virtual void DrawCountdown();
  // Fades the board out and destroys it; a second call does nothing.
  virtual void Close();

  int32_t GetCountdown() const { return countdown_.Seconds(); }
  bool IsClosing() const { return closing_; }

 private:
  TextButton* MakeButton(const char* caption, uint32_t code);
  void ScheduleTick();
  // Posts ev (dropped when its target or code is 0) and closes.
  void Finish(const EngineEvent& ev);

  TextEntity* canvas_ = nullptr;
  TextButton* okButton_ = nullptr;
  TextButton* cancelButton_ = nullptr;
  TextEntity* countdownCanvas_ = nullptr;
  BoardCountdown countdown_;
  EngineEvent okEvent_{};
  EngineEvent cancelEvent_{};
  uint32_t buttonBack_ = 0;
  bool closing_ = false;
};

}  // namespace engine
