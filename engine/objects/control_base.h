// ControlBase: the base of every widget and panel. A control may own a body (usually a picture
// or text child) that answers much of its appearance, input and queries. LayoutObject: the base
// of the host window's root and of the large containers, with a layout rectangle.
#pragma once

#include <cstdint>

#include "engine/core/rect.h"
#include "engine/objects/engine_object.h"

namespace engine {

class ControlBase : public EngineObject {
 public:
  int GetKind() const override { return 4; }

  // The previous body (kept alive) is unlinked; obj becomes a child linked with linkFlags plus
  // LINK_BODY.
  virtual void SetBody(Entity* obj, uint32_t linkFlags);
  // Enables or disables, then tells the control's own handler (kEventEnabled/kEventDisabled).
  virtual void Enable(bool on);
  virtual Entity* GetBodyOrSelf() { return body_ ? body_ : this; }
  Entity* GetBody() const { return body_; }

  // Always forwarded to the body.
  int AddChild(Entity* obj, uint32_t flags) override;
  void SetLinkFlags(uint32_t id, uint32_t flags) override;
  void RemoveChild(uint32_t id) override;
  void RemoveAllChildren() override;
  void SetEnabled(bool enabled) override;
  void EnableDrag(bool on) override;
  void SetStyle(uint32_t style) override;
  void AddStyle(uint32_t bits) override;
  void RemoveStyle(uint32_t bits) override;
  void SetLayer(uint32_t layer) override;
  void MakeTopLayer() override;
  bool IsEnabled() const override;
  bool HasFocusWithin() const override;
  uint32_t GetStyle() const override;
  uint32_t GetLayer() const override;
  // Forwarded when the body has such a child.
  uint32_t GetLinkFlags(uint32_t id) const override;
  // Forwarded when the body's link carries the flags that make the answer the body's.
  uint32_t HitTest(int32_t px, int32_t py) override;
  bool IsVisible() const override;
  double GetX() const override;
  double GetY() const override;
  double GetZ() const override;
  double GetZAbove() const override;
  double GetWidth() const override;
  double GetHeight() const override;
  double GetOpacity() const override;
  double GetAngle() const override;
  Rect* GetRect(Rect* out) const override;
  double GetLeft() const override;
  double GetTop() const override;
  double GetRight() const override;
  double GetBottom() const override;

 private:
  // The body when its link carries every bit of flags.
  Entity* BodyWith(uint32_t flags) const;

  Entity* body_ = nullptr;
};

class LayoutObject : public EngineObject {
 public:
  int GetKind() const override { return 1; }
  virtual void Layout() {}
  virtual void OnStartupDone() {}
  // A copy-data record from another program, passed on by the host window.
  virtual void OnCopyData(const void* /*record*/) {}
  // Stores the layout rectangle, then lays out (every time, changed or not).
  virtual void SetLayoutRect(const Rect* r);
  virtual Rect* GetLayoutRect(Rect* out) const;

 private:
  Rect layoutRect_{};
};

}  // namespace engine
