/*
 * Keeps a scroll bar's numbers and thumb in step while the thumb is dragged. HandleEvent passes a
 * thumb drag to OnDrag, which turns the pointer into a position, stores it through SetScrollState
 * and then calls NotifyOwner. That order matters, because NotifyOwner reads the numbers back from
 * the bar. Other events go to the engine's bar.
 */
#include "panels/scroll_bar_widget.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/objects/text_entity.h"

namespace {

// Casting a double outside the int32_t range is undefined, so such values are clamped first; NaN
// and the infinities give 0. The cast drops the fraction towards zero: 7.9 gives 7 and -7.9 gives
// -7.
int32_t TruncateToInt(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

void CScrollBarWidget::SetScrollState(double position, double page, double total, double step) {
  // The base call comes first because NothingToScroll reads the page and total back from the bar.
  engine::ScrollBar::SetScrollState(position, page, total, step);
  engine::TextEntity* thumb = GetThumb();
  engine::TextEntity* track = GetTrack();
  if (!NothingToScroll() || !thumb || !track) return;
  // The engine's bar pushes a thumb with nothing to scroll against the track's end; here it
  // starts where the track starts, whatever its length.
  if (GetOrientation() == engine::kScrollHorizontal) {
    // MoveTo takes the centre, hence the half width: a track starting at 100 and a thumb 20 wide
    // give 110.
    thumb->MoveTo(track->GetLeft() + thumb->GetWidth() / 2, track->GetY());
  } else {
    thumb->MoveTo(track->GetX(), track->GetTop() + thumb->GetHeight() / 2);
  }
  thumb->Refresh();
}

void CScrollBarWidget::NotifyOwner() {
  // The record lives on this stack: the owner reads it while it handles the event.
  engine::ScrollNumbers numbers{GetPosition(), GetPage(), GetTotal()};
  engine::EngineEvent ev;
  engine::MakeEvent(&ev, GetOwnerId(), engine::kEventScrollMoved,
                    reinterpret_cast<uintptr_t>(&numbers),
                    static_cast<uintptr_t>(static_cast<uint32_t>(GetOrientation())));
  SendEvent(&ev);
}

// With total 100.5 and page 30 the answer is 70; with total 20 and page 30 the difference is -10,
// so it is 0.
int32_t CScrollBarWidget::GetMax() const {
  const int32_t m = TruncateToInt(GetTotal() - GetPage());
  return m < 0 ? 0 : m;
}

int32_t CScrollBarWidget::GetPos() const {
  return TruncateToInt(GetPosition());
}

void CScrollBarWidget::OnDrag(const engine::InputState* input) {
  engine::TextEntity* thumb = GetThumb();
  engine::TextEntity* track = GetTrack();
  if (!input || !thumb || !track) return;
  const bool horizontal = GetOrientation() == engine::kScrollHorizontal;
  const double start = horizontal ? track->GetLeft() : track->GetTop();
  const double end = horizontal ? track->GetRight() : track->GetBottom();
  const double thumbStart = horizontal ? thumb->GetLeft() : thumb->GetTop();
  const double thumbLength = horizontal ? thumb->GetWidth() : thumb->GetHeight();
  const double pointer = horizontal ? input->pointerX : input->pointerY;
  const double delta = horizontal ? input->dx : input->dy;
  // Both ends of the track count as inside. A pointer beyond them leaves the position alone and
  // sends no report.
  if (!(start <= pointer && pointer <= end)) return;
  double position = 0;
  // A thumb that fills the track has no travel: the drag can only mean the start.
  if (!NothingToScroll() && end - start - thumbLength > 0) {
    const std::optional<double> p = engine::ScrollDragPosition(
        start, end, thumbStart, thumbLength, pointer, delta, GetPage(), GetTotal());
    // No position could be worked out, so the bar keeps its state and the owner hears nothing.
    if (!p) return;
    position = *p;
  }
  SetScrollState(position, GetPage(), GetTotal(), -1.0);
  NotifyOwner();
}

int CScrollBarWidget::HandleEvent(const engine::EngineEvent* ev) {
  if (ev && ev->code == engine::kScrollThumbDrag) {
    // lparam holds the address of the input record. OnDrag ignores a null one, yet the event still
    // counts as handled and does not reach the base.
    OnDrag(reinterpret_cast<const engine::InputState*>(ev->lparam));
    return 1;
  }
  return engine::ScrollBar::HandleEvent(ev);
}
