/*
 * Calls on a control are answered by its body when it has one, and otherwise by the Entity
 * implementation. Child, style, layer and enable calls go to the body whenever it exists, while
 * position, size, visibility and opacity queries first ask BodyWith whether the link to the body
 * carries the flags they need. SetBody creates that link and calls Entity's versions by name,
 * because the overrides here could hand the calls to a body. LayoutObject stands apart: it stores
 * a rectangle and runs Layout on each set.
 */
#include "engine/objects/control_base.h"

namespace engine {

void ControlBase::SetBody(Entity* obj, uint32_t linkFlags) {
  if (body_ != nullptr) {
    Entity* old = body_;
    // Cleared before the unlink, so anything asked of the control during RemoveChild is answered
    // by the control itself and not by the departing body.
    body_ = nullptr;
    Entity::RemoveChild(old->GetId());
  }
  if (obj == nullptr) return;
  // The link and the style go on the control itself, and body_ is set only afterwards, so BodyWith
  // finds the link flags from the first forwarded query on. A null obj has already returned above
  // and leaves the control without a body.
  Entity::AddChild(obj, linkFlags | LINK_BODY);
  Entity::AddStyle(STYLE_HAS_BODY);
  body_ = obj;
  Refresh();
}

void ControlBase::Enable(bool on) {
  SetEnabled(on);
  Refresh();
  EngineEvent ev;
  // The event goes straight to HandleEvent instead of being posted, so the handler has run by the
  // time Enable returns.
  MakeEvent(&ev, GetId(), on ? kEventEnabled : kEventDisabled, 0, 0);
  HandleEvent(&ev);
}

Entity* ControlBase::BodyWith(uint32_t flags) const {
  if (body_ == nullptr) return nullptr;
  // Every requested bit must be present: a link with LINK_MOVE but not LINK_SIZE fails a request
  // for both, and the caller falls back to Entity. The flags come from the control's own links,
  // since the body is its child.
  return (Entity::GetLinkFlags(body_->GetId()) & flags) == flags ? body_ : nullptr;
}

int ControlBase::AddChild(Entity* obj, uint32_t flags) {
  // Children added before SetBody stay linked to the control, while later ones are linked to the
  // body; RemoveChild and SetLinkFlags likewise address only the body once it is set.
  return body_ ? body_->AddChild(obj, flags) : Entity::AddChild(obj, flags);
}
void ControlBase::SetLinkFlags(uint32_t id, uint32_t flags) {
  if (body_) {
    body_->SetLinkFlags(id, flags);
  } else {
    Entity::SetLinkFlags(id, flags);
  }
}
void ControlBase::RemoveChild(uint32_t id) {
  if (body_) {
    body_->RemoveChild(id);
  } else {
    Entity::RemoveChild(id);
  }
}
void ControlBase::RemoveAllChildren() {
  if (body_) {
    body_->RemoveAllChildren();
  } else {
    Entity::RemoveAllChildren();
  }
}
void ControlBase::SetEnabled(bool enabled) {
  if (body_) {
    body_->SetEnabled(enabled);
  } else {
    Entity::SetEnabled(enabled);
  }
}
void ControlBase::EnableDrag(bool on) {
  if (body_) {
    body_->EnableDrag(on);
  } else {
    Entity::EnableDrag(on);
  }
}
void ControlBase::SetStyle(uint32_t style) {
  if (body_) {
    body_->SetStyle(style);
  } else {
    Entity::SetStyle(style);
  }
}
void ControlBase::AddStyle(uint32_t bits) {
  if (body_) {
    body_->AddStyle(bits);
  } else {
    Entity::AddStyle(bits);
  }
}
void ControlBase::RemoveStyle(uint32_t bits) {
  if (body_) {
    body_->RemoveStyle(bits);
  } else {
    Entity::RemoveStyle(bits);
  }
}
void ControlBase::SetLayer(uint32_t layer) {
  if (body_) {
    body_->SetLayer(layer);
  } else {
    Entity::SetLayer(layer);
  }
}
void ControlBase::MakeTopLayer() {
  if (body_) {
    body_->MakeTopLayer();
  } else {
    Entity::MakeTopLayer();
  }
}
bool ControlBase::IsEnabled() const {
  return body_ ? body_->IsEnabled() : Entity::IsEnabled();
}
bool ControlBase::HasFocusWithin() const {
  return body_ ? body_->HasFocusWithin() : Entity::HasFocusWithin();
}
uint32_t ControlBase::GetStyle() const {
  return body_ ? body_->GetStyle() : Entity::GetStyle();
}
uint32_t ControlBase::GetLayer() const {
  return body_ ? body_->GetLayer() : Entity::GetLayer();
}

uint32_t ControlBase::GetLinkFlags(uint32_t id) const {
  // The HasChild test keeps links held by the control itself, such as the one to the body,
  // readable here.
  return body_ && body_->HasChild(id) ? body_->GetLinkFlags(id) : Entity::GetLinkFlags(id);
}
uint32_t ControlBase::HitTest(int32_t px, int32_t py) {
  Entity* b = BodyWith(LINK_SIZE | LINK_MOVE);
  return b ? b->HitTest(px, py) : Entity::HitTest(px, py);
}
bool ControlBase::IsVisible() const {
  Entity* b = BodyWith(LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE);
  return b ? b->IsVisible() : Entity::IsVisible();
}
double ControlBase::GetX() const {
  Entity* b = BodyWith(LINK_MOVE);
  return b ? b->GetX() : Entity::GetX();
}
double ControlBase::GetY() const {
  Entity* b = BodyWith(LINK_MOVE);
  return b ? b->GetY() : Entity::GetY();
}
double ControlBase::GetZ() const {
  Entity* b = BodyWith(LINK_Z);
  return b ? b->GetZ() : Entity::GetZ();
}
double ControlBase::GetZAbove() const {
  Entity* b = BodyWith(LINK_Z);
  return b ? b->GetZAbove() : Entity::GetZAbove();
}
double ControlBase::GetWidth() const {
  Entity* b = BodyWith(LINK_SIZE);
  return b ? b->GetWidth() : Entity::GetWidth();
}
double ControlBase::GetHeight() const {
  Entity* b = BodyWith(LINK_SIZE);
  return b ? b->GetHeight() : Entity::GetHeight();
}
double ControlBase::GetOpacity() const {
  Entity* b = BodyWith(LINK_OPACITY);
  return b ? b->GetOpacity() : Entity::GetOpacity();
}
double ControlBase::GetAngle() const {
  Entity* b = BodyWith(LINK_ROTATE);
  return b ? b->GetAngle() : Entity::GetAngle();
}
Rect* ControlBase::GetRect(Rect* out) const {
  Entity* b = BodyWith(LINK_RECT);
  return b ? b->GetRect(out) : Entity::GetRect(out);
}
double ControlBase::GetLeft() const {
  Entity* b = BodyWith(LINK_RESIZE | LINK_MOVE);
  return b ? b->GetLeft() : Entity::GetLeft();
}
double ControlBase::GetTop() const {
  Entity* b = BodyWith(LINK_RESIZE | LINK_MOVE);
  return b ? b->GetTop() : Entity::GetTop();
}
double ControlBase::GetRight() const {
  Entity* b = BodyWith(LINK_SIZE | LINK_MOVE);
  return b ? b->GetRight() : Entity::GetRight();
}
double ControlBase::GetBottom() const {
  Entity* b = BodyWith(LINK_SIZE | LINK_MOVE);
  return b ? b->GetBottom() : Entity::GetBottom();
}

void LayoutObject::SetLayoutRect(const Rect* r) {
  // A null r keeps the stored rectangle but still lays out again.
  if (r) layoutRect_ = *r;
  Layout();
}

// out is written unconditionally, so it must not be null.
Rect* LayoutObject::GetLayoutRect(Rect* out) const {
  *out = layoutRect_;
  return out;
}

}  // namespace engine
