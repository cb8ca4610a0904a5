/*
 * Shows a framed text box at another entity when the pointer enters it and hides the box when the
 * pointer leaves. SetText sizes the canvas to the text, repaints the background and draws the text
 * last, since clearing would wipe it. AttachTo subscribes the tip to the target's enter and leave
 * events, which come back through HandleEvent. There is one canvas for all targets, so attaching
 * another target replaces the text shown for the earlier ones.
 */
#include "engine/objects/tool_tip.h"

#include <cstring>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"

namespace engine {

// Estimates half the font size per byte, capped at maxWidth: size 12 and 10 bytes give 60, or 50
// under a cap of 50. The product is 64-bit so that long text cannot overflow, and a negative cap
// gives 0.
int32_t ToolTipTextWidth(int32_t fontSize, uint32_t byteLength, int32_t maxWidth) {
  const uint64_t size = fontSize > 0 ? static_cast<uint64_t>(fontSize) : 0;
  const uint64_t w = size * byteLength / 2;
  if (maxWidth < 0 || w >= static_cast<uint64_t>(maxWidth)) return maxWidth < 0 ? 0 : maxWidth;
  return static_cast<int32_t>(w);
}

// The result is the tip's centre. Target x 300, top 200 and a 100 by 40 tip give (350, 180), so
// the tip starts at x 300 and its lower edge meets the target's top. The left clamp comes after
// the right one, so a tip wider than the screen keeps its left edge visible.
ToolTipSpot PlaceToolTip(double targetX, double targetTop, int32_t width, int32_t height,
                         int32_t screenWidth) {
  const int32_t halfW = width / 2;
  const int32_t halfH = height / 2;
  int32_t x = static_cast<int32_t>(targetX + halfW);
  int32_t y = static_cast<int32_t>(targetTop - halfH);
  if (screenWidth < x + halfW) x = screenWidth - halfW;
  if (x - halfW < 0) x = halfW;
  if (y - halfH < 0) y = halfH;
  return {x, y};
}

// --- the widget

void ToolTip::OnCreate() {
  canvas_ = CreateText(10, 10, kToolTipBackColour);
  if (!canvas_) return;
  canvas_->MakeTopLayer();
  canvas_->SetFont(kToolTipFontSize, 400, "宋体");
  canvas_->SetTextColor(0, 1.0);
  canvas_->Refresh();
  SetBody(canvas_, kLinkFollowAll);
}

// Returns the margin, which SetText uses as the drawing origin. The width is estimated first
// because MeasureText needs it to find the height.
int32_t ToolTip::Layout(const char* text, int32_t maxWidth) {
  if (!canvas_) return kToolTipMargin;
  const char* t = text ? text : "";
  const int32_t w =
      ToolTipTextWidth(canvas_->Font().size, static_cast<uint32_t>(std::strlen(t)), maxWidth);
  const int32_t h = canvas_->MeasureText(t, w);
  const int32_t side = 2 * kToolTipMargin;
  canvas_->ResizeCanvas(w + side, h + side);
  canvas_->Resize(w + side, h + side);
  canvas_->SetMargins(kToolTipMargin, kToolTipMargin);
  return kToolTipMargin;
}

void ToolTip::DrawBackground() {
  if (!canvas_) return;
  canvas_->Clear();
  canvas_->DrawBorder(kToolTipFrameColour, 1);
}

void ToolTip::SetText(const char* text, int32_t maxWidth) {
  const int32_t margin = Layout(text, maxWidth);
  DrawBackground();
  if (canvas_ && text) canvas_->DrawText(margin, margin, text);
}

void ToolTip::AttachTo(Entity* target, const char* text, int32_t maxWidth) {
  if (!target) return;
  SetText(text, maxWidth);
  const uint32_t id = GetId();
  target->Subscribe(kInputEnter,
                    EngineEvent{id, kEventShow, reinterpret_cast<uintptr_t>(target), 0});
  target->Subscribe(kInputLeave, EngineEvent{id, kEventHide, 0, 0});
  for (auto& t : targets_) {
    if (t.first == target) {
      // The address is already listed, so the stored id is refreshed instead of adding a second
      // entry; LiveTarget stops at the first match.
      t.second = target->GetId();
      return;
    }
  }
  targets_.emplace_back(target, target->GetId());
}

Entity* ToolTip::LiveTarget(uintptr_t address) const {
  for (const auto& t : targets_) {
    if (reinterpret_cast<uintptr_t>(t.first) != address) continue;
    // The stored id is resolved first, so a listed target that is gone, or whose id now belongs to
    // another address, yields null.
    Entity* alive = FindObjectById(t.second);
    return alive && reinterpret_cast<uintptr_t>(alive) == address ? alive : nullptr;
  }
  // Not one of ours: whoever asked directly vouches for it.
  return reinterpret_cast<Entity*>(address);
}

void ToolTip::PlaceNear(Entity* target) {
  if (!target) return;
  const ToolTipSpot spot =
      PlaceToolTip(target->GetX(), target->GetTop(), static_cast<int32_t>(GetWidth()),
                   static_cast<int32_t>(GetHeight()), GetScreenWidth());
  BringToTop();
  MoveTo(spot.x, spot.y);
  Refresh();
}

void ToolTip::ShowTip(double rate, int32_t hideAfter) {
  // Drops fades and delayed hides still pending from earlier calls, which would otherwise work
  // against this one. A tip already visible keeps its present opacity instead of restarting from
  // 0.
  CancelActionsOf(GetId());
  if (!IsVisible()) {
    SetOpacity(0.0);
    Show();
  }
  BeginGroup();
  FadeTo(this, rate, 1.0, 0, nullptr);
  if (hideAfter != 0) {
    NextGroup();
    SetVisibleLater(this, false, nullptr);
  }
  EndGroup();
}

void ToolTip::HideTip() {
  CancelActionsOf(GetId());
  Hide();
  Refresh();
}

int ToolTip::HandleEvent(const EngineEvent* ev) {
  if (ev && ev->code == kEventShow) {
    // A plain show request names no target: the tip fades in where it is. A target destroyed
    // after its pointer entered it gets no tip.
    if (ev->wparam == 0) {
      ShowTip(kToolTipFadeRate, 0);
    } else if (Entity* target = LiveTarget(ev->wparam)) {
      PlaceNear(target);
      ShowTip(kToolTipFadeRate, 0);
    }
    return 1;
  }
  if (ev && ev->code == kEventHide) {
    HideTip();
    return 1;
  }
  return ControlBase::HandleEvent(ev);
}

}  // namespace engine
