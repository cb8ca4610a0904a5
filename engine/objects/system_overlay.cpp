/*
 * Builds the engine's own on-screen text from ordinary text canvases. The two functions that
 * return a MessageBoard register a new board on each call, while the system board and the system
 * note are looked up by name and made on first use, so later calls work on the same canvas with
 * its font and margins. A canvas is filled with its back colour, drawn on, shown and, except for
 * the note, faded in from transparent. Timed work travels as engine events addressed to the
 * canvas's id and comes back through HandleEvent of the two canvas classes.
 */
#include "engine/objects/system_overlay.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/game_core.h"
#include "engine/core/module_ids.h"
#include "engine/graphics/paint_module.h"
#include "engine/objects/engine_object.h"
#include "engine/objects/message_board.h"
#include "engine/objects/object_module.h"
#include "engine/objects/text_button.h"

namespace engine {

namespace {

constexpr double kFadeStep = 0.1;

// Gives 0.0 when the entity has no core or the core has no paint module, so callers can print the
// result unchecked.
double FramesPerSecond(const Entity* e) {
  GameCore* core = e->GetCore();
  auto* paint = core ? dynamic_cast<PaintModule*>(core->FindModule(kPaintModuleId)) : nullptr;
  return paint ? paint->GetFPS() : 0.0;
}

// A text entity of class T with a canvas of w x h, registered with creator as its creator.
template <typename T>
T* NewCanvas(EngineObject* creator, int w, int h, uint32_t backColor) {
  // The object module supplies the font engine and takes ownership in Add; callers keep only the
  // raw pointer. Create runs before Add, so the canvas already has its pixels and font when it is
  // registered.
  ObjectModule* om = creator->GetObjectModule();
  if (!om) return nullptr;
  auto text = std::make_unique<T>();
  text->Create(w, h, backColor, om->GetFontEngine());
  return om->Add(std::move(text), creator);
}

// The named overlay canvas of class T; null when the name is free or taken by something else.
template <typename T>
T* FindNamed(const EngineObject* self, const char* name) {
  // A null result covers two cases, so the Show functions ask FindObjectByName again and give up
  // when something else holds the name, rather than registering a second object under it.
  return dynamic_cast<T*>(self->FindObjectByName(name));
}

// Starts from transparent and reaches full opacity after ten steps at the shortest interval.
void FadeIn(EngineObject* self, Entity* obj) {
  // A reused board may still be at full opacity from its last showing; without this reset it would
  // have nothing to fade.
  obj->SetOpacity(0.0);
  obj->Refresh();
  self->FadeTo(obj, kFadeStep, 1.0, 0, nullptr);
}

}  // namespace

// Stamp 0 marks an ordinary hide, which works because epochs start at 1 and wrap back to 1.
// Example: the board is shown in epoch 1 and its timer carries 1; closing moves the epoch to 2, so
// the late request fails the comparison and is swallowed with 1.
int SystemBoard::HandleEvent(const EngineEvent* ev) {
  // A self-hide from before the last close is stale.
  if (ev && ev->code == kEventHide && ev->wparam != 0 && ev->wparam != epoch_) return 1;
  return TextEntity::HandleEvent(ev);
}

int SystemNote::HandleEvent(const EngineEvent* ev) {
  if (ev && ev->code == kRedraw) {
    Redraw();
    return 1;
  }
  return TextEntity::HandleEvent(ev);
}

// The old lines are cleared first because text is drawn over whatever the canvas holds. Raising
// the note on each redraw puts it back above objects that were brought to the top in the meantime.
void SystemNote::Redraw() {
  ObjectModule* om = GetObjectModule();
  if (!om) return;
  Clear();
  BringToTop();
  char line[64];
  std::snprintf(line, sizeof line, "实体:%zu", om->GetObjectCount());
  DrawText(0, 0, line);
  std::snprintf(line, sizeof line, "事件:%" PRIu32, om->GetActionCount());
  DrawText(0, 20, line);
  std::snprintf(line, sizeof line, "FPS :%0.1f", FramesPerSecond(this));
  DrawText(0, 40, line);
  Refresh();
}

// Returns null when the board cannot be registered, and a bare, unshown board when it gets no
// canvas. The canvas starts at 10 x 10 because its real size depends on measuring with the font
// and margins, which have to be set on it first.
MessageBoard* EngineObject::ShowMessageBoard(const char* text, const EngineEvent* okEvent,
                                             const EngineEvent* cancelEvent, int seconds) {
  auto owned = std::make_unique<MessageBoard>();
  MessageBoard* board = owned.get();
  if (!Register(std::move(owned))) return nullptr;
  TextEntity* canvas = board->Create(10, 10, okEvent, cancelEvent, seconds);
  if (!canvas) return board;
  canvas->SetTextColor(static_cast<uint32_t>(GetInt(8)), 1.0);
  canvas->SetFont(kBoardFontSize, 400, kBoardFace);
  canvas->SetMargins(10, 10);

  // An empty line is measured as a space, so it keeps one line's height and draws nothing.
  const std::vector<std::string> lines = SplitMessageLines(text);
  // One function feeds both the size calculation and the advance of y while drawing, so the lines
  // take up the heights the board was sized for.
  auto measure = [canvas](const std::string& line, int32_t width) {
    return canvas->MeasureText(line.empty() ? " " : line.c_str(), width);
  };
  const BoardSize size = MeasureMessageBoard(lines, measure);
  // ResizeCanvas stretches the old pixels into the new block, so Clear has to follow, and the back
  // colour has to be set before Clear because that is what Clear fills with.
  canvas->ResizeCanvas(size.width, size.height);
  canvas->Resize(size.width, size.height);
  canvas->SetBackColor(static_cast<uint32_t>(GetInt(9)));
  canvas->Clear();
  // The two-pixel black frame goes first and its outer ring is then painted over, which leaves a
  // coloured line outside and a black one inside.
  canvas->DrawBorder(0, 2);
  canvas->DrawBorder(static_cast<uint32_t>(GetInt(10)), 1);
  int y = 10;
  for (const std::string& line : lines) {
    if (!line.empty()) canvas->DrawWrappedText(line.c_str(), y);
    y += measure(line, size.width);
  }

  // OK and Cancel on the bottom line, the countdown beside them.
  TextButton* ok = board->GetOkButton();
  TextButton* cancel = board->GetCancelButton();
  TextEntity* countdown = board->GetCountdownCanvas();
  // Missing parts keep their default sizes; the three flags tell the placement which parts count.
  BoardParts parts;
  parts.ok = ok != nullptr;
  parts.cancel = cancel != nullptr;
  parts.countdown = countdown != nullptr;
  if (ok) {
    parts.okWidth = ok->GetWidth();
    parts.okHeight = ok->GetHeight();
  }
  if (cancel) parts.cancelWidth = cancel->GetWidth();
  if (countdown) parts.countdownHeight = countdown->GetHeight();
  const BoardPlacement at =
      PlaceBoardParts(canvas->GetX(), canvas->GetY(), size.height, canvas->GetRight(), parts);
  if (ok) ok->MoveTo(at.ok.x, at.ok.y);
  if (cancel && at.placeCancel) cancel->MoveTo(at.cancel.x, at.cancel.y);
  if (countdown && at.placeCountdown) countdown->MoveTo(at.countdown.x, at.countdown.y);

  board->SetZ(100000.0);
  board->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
  board->Show();
  FadeIn(this, board);
  return board;
}

// The counters are read once while the board is built; unlike the system note, nothing redraws
// them later.
MessageBoard* EngineObject::ShowSystemDetails() {
  auto owned = std::make_unique<MessageBoard>();
  MessageBoard* board = owned.get();
  if (!Register(std::move(owned))) return nullptr;
  TextEntity* canvas = board->Create(300, 200, nullptr, nullptr, -1);
  if (!canvas) return board;
  canvas->SetBackColor(kBoardGreen);
  canvas->Clear();
  canvas->DrawBorder(0, 1);
  canvas->SetTextColor(0xFFFFFF, 1.0);
  canvas->SetFont(kBoardFontSize, 400, kBoardFace);

  ObjectModule* om = GetObjectModule();
  char line[96];
  canvas->DrawText(100, 0, "<size=20>系统详情");
  std::snprintf(line, sizeof line, "实体:%zu", om->GetObjectCount());
  canvas->DrawText(10, 20, line);
  std::snprintf(line, sizeof line, "事件:%" PRIu32, om->GetActionCount());
  canvas->DrawText(10, 40, line);
  std::snprintf(line, sizeof line, "内存申请:%" PRIu64 " Byte", BlockPool::BytesReserved());
  canvas->DrawText(10, 60, line);
  std::snprintf(line, sizeof line, "内存使用:%" PRIu64 " Byte", BlockPool::BytesInUse());
  canvas->DrawText(10, 80, line);
  std::snprintf(line, sizeof line, "FPS:%.1f 帧", FramesPerSecond(this));
  canvas->DrawText(10, 100, line);

  board->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
  board->Show();
  FadeIn(this, board);
  return board;
}

// A missing note is created even when show is false, and then hidden.
void EngineObject::ShowSystemNote(bool show) {
  SystemNote* note = FindNamed<SystemNote>(this, kSystemNoteName);
  if (!note) {
    if (FindObjectByName(kSystemNoteName)) return;  // the name belongs to something else
    note = NewCanvas<SystemNote>(this, 100, 100, 0xFF00FF);
    if (!note) return;
    note->MakeTopLayer();
    note->MoveTo(50.0, 50.0);
    note->SetName(kSystemNoteName);
    note->SetTextColor(0xFF, 1.0);
    note->SetFont(kBoardFontSize, 400, kBoardFace);
    note->Refresh();
  }
  // Cancelled on both paths: hiding must stop the repeat, and showing an already visible note must
  // not leave two repeats running side by side.
  CancelActionsOf(note->GetId());
  if (!show) {
    note->Hide();
    note->Refresh();
    return;
  }
  note->BringToTop();
  note->Show();
  note->Refresh();
  note->Redraw();
  // Redrawn every second until hidden; the repeat works on the note, so cancelling the note's
  // actions stops it.
  EngineEvent redraw;
  MakeEvent(&redraw, note->GetId(), SystemNote::kRedraw, 0, 0);
  RepeatEvent(SystemNote::kPeriodMs, 0, &redraw);
}

// A null text keeps the board's previous text and size and only shows it again. With seconds of 0
// or less no self-hide is queued and the board stays until it is closed.
void EngineObject::ShowSystemBoard(const char* text, int seconds) {
  SystemBoard* board = FindNamed<SystemBoard>(this, kSystemBoardName);
  if (!board) {
    if (FindObjectByName(kSystemBoardName)) return;  // the name belongs to something else
    board = NewCanvas<SystemBoard>(this, 10, 10, 0xFF00FF);
    if (!board) return;
    board->MakeTopLayer();
    board->SetName(kSystemBoardName);
    board->SetTextColor(0, 1.0);
    board->SetFont(kBoardFontSize, 400, kBoardFace);
    board->EnableDrag(true);
  }
  if (text) {
    // About one character per half font size, but never wider than half the screen.
    const int64_t wide =
        static_cast<int64_t>(board->Font().size) * static_cast<int64_t>(std::strlen(text)) / 2;
    // Worked in 64 bits so that a very long text cannot overflow the product. With size 15 and a
    // screen 800 wide, 40 bytes give 300 pixels, while 100 bytes give 750 and are held at 400.
    const int w = static_cast<int>(
        std::max<int64_t>(0, std::min<int64_t>(wide, std::max(0, GetScreenWidth() / 2))));
    const int h = board->MeasureText(text, w);
    // The extra 20 pixels each way make room for the side margins of 10 and for the text starting
    // at y 10.
    board->ResizeCanvas(w + 20, h + 20);
    board->Resize(w + 20, h + 20);
    board->SetBackColor(kBoardGreen);
    board->SetMargins(10, 10);
    board->Clear();
    board->DrawText(0, 10, text);
    board->DrawBorder(0, 2);
    board->DrawBorder(0xFFFFFF, 1);
  }
  board->BringToTop();
  board->Show();
  // The board can be dragged, so each showing puts it back in the middle.
  board->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
  FadeIn(this, board);
  if (seconds > 0) {
    EngineEvent hide;
    MakeEvent(&hide, board->GetId(), kEventHide, board->Epoch(), 0);
    // 5,000,000 seconds would be 5,000,000,000 ms, more than 32 bits hold, so the wait is capped
    // instead of wrapping to a short one.
    const uint64_t ms = static_cast<uint64_t>(seconds) * 1000;
    Wait(static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX)), &hide);
  }
}

// The board is only hidden and stays registered under its name, so the next ShowSystemBoard finds
// and reuses it.
void EngineObject::CloseSystemBoard() {
  SystemBoard* board = FindNamed<SystemBoard>(this, kSystemBoardName);
  if (!board) return;
  CancelActionsOf(board->GetId());
  // The self-hide waits without an object, so cancelling the board's actions does not reach
  // it: the new epoch makes it stale instead.
  board->NewEpoch();
  board->Hide();
  board->Refresh();
}

TextEntity* EngineObject::GetSystemBoard() const {
  return FindNamed<SystemBoard>(this, kSystemBoardName);
}

}  // namespace engine
