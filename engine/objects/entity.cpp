/*
 * Keeps the drawing state of an entity and its tree of child links, and hands changes down that
 * tree according to the flags on each link. Position, z and angle setters first turn the new value
 * into a step, so linked children shift by the same amount. Parent and child hold plain pointers
 * to each other, so cutting a link has to clear both sides. Subscriptions are stored and searched
 * here, while delivered events end in HandleEvent. Registering, sending and refreshing go through
 * the object module, which Attach has to find first; before that they are refused or skipped.
 */
#include "engine/objects/entity.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_core.h"
#include "engine/graphics/image.h"
#include "engine/objects/object_module.h"

namespace engine {

namespace {

// Shared by all entities and not owned. HandleEvent checks it for null, so without a host a drag
// still works but the cursor is not confined.
CursorHost* g_cursorHost = nullptr;

// Half away from zero, then toward zero: the rounding of turned hit-test coordinates.
int32_t RoundAway(double v) {
  // 2.5 gives 3 and -2.5 gives -3; zero takes the second branch, where -0.5 is cut to 0.
  return static_cast<int32_t>(v > 0 ? v + 0.5 : v - 0.5);
}

// Whether the image's pixel under a local point is opaque; the local point is scaled from the
// entity's size to the image's.
bool PixelHit(const ImageHolder* image, double lx, double ly, double width, double height) {
  const int iw = image->GetWidth();
  const int ih = image->GetHeight();
  if (iw == 0 || ih == 0) return false;
  // Entity units per image pixel: a 50-pixel image shown 100 wide gives 2, so local x 30 reads
  // column 15. An entity of zero size would make this 0, hence the test before dividing.
  const double sx = width / iw;
  const double sy = height / ih;
  if (sx == 0.0 || sy == 0.0) return false;
  const double ix = lx / sx;
  const double iy = ly / sy;
  // Far outside the image (or not a number): no pixel to test.
  if (!(std::fabs(ix) < 1e9) || !(std::fabs(iy) < 1e9)) return false;
  // The limit above keeps both values inside the range of int; converting a larger double or a NaN
  // would be undefined.
  return image->GetPixel(static_cast<int>(ix), static_cast<int>(iy));
}

}  // namespace

void SetCursorHost(CursorHost* host) {
  g_cursorHost = host;
}

// Upright, half the size is rounded up before it is subtracted: x 100 and width 50 give 75 to 125,
// width 51 gives 74 to 125. Turned, the box is a square around the circle through the corners,
// whatever the angle: 30 by 40 has a half diagonal of 25, so it reaches 25 each way. A side of
// zero or less shrinks that square to a point.
Rect BoundingRect(const DrawState& s) {
  Rect r;
  if (s.angle == 0.0) {
    r.left =
        static_cast<int32_t>(s.x - static_cast<int32_t>((static_cast<int32_t>(s.width) + 1) / 2));
    r.top =
        static_cast<int32_t>(s.y - static_cast<int32_t>((static_cast<int32_t>(s.height) + 1) / 2));
    r.right = static_cast<int32_t>(r.left + s.width);
    r.bottom = static_cast<int32_t>(r.top + s.height);
  } else {
    const double d =
        (s.width > 0 && s.height > 0)
            ? std::sqrt((s.width / 2) * (s.width / 2) + (s.height / 2) * (s.height / 2))
            : 0.0;
    r.left = static_cast<int32_t>(s.x - d);
    r.top = static_cast<int32_t>(s.y - d);
    r.right = static_cast<int32_t>(d + s.x);
    r.bottom = static_cast<int32_t>(d + s.y);
  }
  return r;
}

Rect ScreenRect(const DrawState& s) {
  const Rect b = BoundingRect(s);
  return (s.style & STYLE_RECT) ? Intersect(b, s.rect) : b;
}

// The parent's entry goes first, or its list would keep a pointer to a dead entity. The child list
// is emptied before any removal request, and each child loses its parent pointer before its own
// request, so a dying child does not call back into this list.
Entity::~Entity() {
  subscriptions_.clear();
  if (parent_) {
    parent_->UnlinkChild(this);
    parent_ = nullptr;
  }
  // Children follow into destruction only through LINK_DESTROY; the request goes by id, so a
  // child that is already gone is not found.
  std::vector<ChildLink> links;
  links.swap(children_);
  for (const ChildLink& link : links) {
    link.child->ClearParent();
    if ((link.flags & LINK_DESTROY) && IsAttached()) {
      objects_->OnMessage(kMsgRemoveObject, link.child->GetId(), 0);
    }
  }
}

// The cast leaves objects_ null when there is no core or the module found is of another type;
// later calls test for that.
void Entity::Attach(GameCore* core, uint32_t id) {
  core_ = core;
  objects_ = core ? dynamic_cast<ObjectModule*>(core->FindModule(kObjectModuleId)) : nullptr;
  id_ = id;
}

// Ownership moves to the object module. When there is none, the argument is deleted on return, so
// the caller must not keep a raw pointer to it.
Entity* Entity::Register(std::unique_ptr<Entity> obj) {
  if (!objects_ || !obj) return nullptr;
  return objects_->AddObject(std::move(obj), this);
}

void Entity::LockCore() {
  if (core_) core_->Lock();
}

void Entity::UnlockCore() {
  if (core_) core_->Unlock();
}

void Entity::MoveTo(double x, double y) {
  MoveBy(x - state_.x, y - state_.y);
}

void Entity::MoveBy(double dx, double dy) {
  state_.x += dx;
  state_.y += dy;
  // The clip rectangle follows only when it is in use and set to move. Its edges are whole
  // numbers, so each sum is cut toward zero: 10 plus 2.7 becomes 12, while state_.x keeps the
  // fraction.
  if ((state_.style & STYLE_RECT_MOVES) && (state_.style & STYLE_RECT)) {
    state_.rect.left = static_cast<int32_t>(state_.rect.left + dx);
    state_.rect.right = static_cast<int32_t>(state_.rect.right + dx);
    state_.rect.top = static_cast<int32_t>(state_.rect.top + dy);
    state_.rect.bottom = static_cast<int32_t>(state_.rect.bottom + dy);
  }
  for (const ChildLink& link : children_) {
    if (link.flags & LINK_MOVE) link.child->MoveBy(dx, dy);
  }
}

// Children linked by LINK_SIZE take the same absolute size; scaling in proportion is the work of
// Resize and LINK_RESIZE.
void Entity::SetSize(double w, double h) {
  state_.width = w;
  state_.height = h;
  for (const ChildLink& link : children_) {
    if (link.flags & LINK_SIZE) link.child->SetSize(w, h);
  }
}

void Entity::SetZ(double z) {
  MoveZ(z - state_.z);
}

// Children receive the step as requested, not as shortened by the cap, and apply the cap to
// themselves. There is no lower limit.
void Entity::MoveZ(double dz) {
  state_.z += dz;
  if (state_.z > kMaxZ) state_.z = kMaxZ;
  for (const ChildLink& link : children_) {
    if (link.flags & LINK_Z) link.child->MoveZ(dz);
  }
}

void Entity::BringToTop() {
  if (!IsAttached()) return;
  SetZ(objects_->TopZInLayer(state_.layer) + 1.0);
}

void Entity::Show() {
  state_.visible = 1;
  for (ChildLink& link : children_) {
    if (link.flags & LINK_ALWAYS_SHOW) {
      link.child->Show();
    } else if ((link.flags & LINK_SHOW_HIDE) && (link.flags & LINK_HIDDEN)) {
      link.flags &= ~LINK_HIDDEN;
      link.child->Show();
    }
  }
}

// A child that was already hidden gets no LINK_HIDDEN mark, so the next Show leaves it hidden.
// Hiding twice is harmless to the mark: the second pass finds the child invisible and leaves the
// flag set.
void Entity::Hide() {
  state_.visible = 0;
  for (ChildLink& link : children_) {
    if (link.flags & LINK_ALWAYS_HIDE) {
      link.child->Hide();
    } else if ((link.flags & LINK_SHOW_HIDE) && link.child->state_.visible == 1) {
      // Remember that this hide was the parent's, so the parent's Show brings it back.
      link.flags |= LINK_HIDDEN;
      link.child->Hide();
    }
  }
}

void Entity::SetOpacity(double o) {
  state_.opacity = o;
  for (const ChildLink& link : children_) {
    if (link.flags & LINK_OPACITY) link.child->SetOpacity(o);
  }
}

void Entity::SetAngle(double a) {
  Rotate(a - state_.angle);
}

// Linked children circle this entity's centre and turn by the same step. The angle is not wrapped:
// 350 plus 20 is stored as 370, and a full 360 still counts as turned wherever the angle is
// compared with 0.
void Entity::Rotate(double da) {
  state_.angle += da;
  for (const ChildLink& link : children_) {
    if (link.flags & LINK_ROTATE) link.child->RotateAbout(state_.x, state_.y, da);
  }
}

// Positive angles turn counterclockwise on screen, since y grows downwards and e is measured
// upwards. A point 10 to the right of the centre, turned by 90, ends 10 above it.
void Entity::RotateAbout(double cx, double cy, double a) {
  double nx = state_.x;
  double ny = state_.y;
  if (a != 0.0) {
    const double r = a * kDegToRad;
    const double c = std::cos(r);
    const double s = std::sin(r);
    const double dx = state_.x - cx;
    const double e = cy - state_.y;  // measured upwards
    nx = cx + c * dx - s * e;
    ny = cy - (s * dx + c * e);
  }
  // Both calls pass on to this entity's own children: one linked for moving and rotating is
  // shifted along first, then circles the new centre, so the group keeps its shape.
  MoveTo(nx, ny);
  Rotate(a);
}

void Entity::ScaleSize(double fx, double fy) {
  state_.width *= fx;
  state_.height *= fy;
  for (const ChildLink& link : children_) {
    if (link.flags & LINK_RESIZE) link.child->ScaleSize(fx, fy);
  }
}

// Children are scaled by the ratio of new to old size: going from 100 by 50 to 200 by 50 turns a
// 40 by 10 child into 80 by 10. From an empty size there is no ratio, so they take the new size
// itself.
void Entity::Resize(double w, double h) {
  w = std::max(w, 0.0);
  h = std::max(h, 0.0);
  const bool empty = state_.width == 0.0 || state_.height == 0.0;
  for (const ChildLink& link : children_) {
    if (!(link.flags & LINK_RESIZE)) continue;
    if (empty) {
      link.child->Resize(w, h);
    } else {
      link.child->ScaleSize(w / state_.width, h / state_.height);
    }
  }
  // Stored after the loop, because the ratios above divide by the old size.
  state_.width = w;
  state_.height = h;
}

// Setting a rectangle also switches clipping on, for drawing bounds and hit tests alike. Linked
// children get the same coordinates, not ones relative to themselves.
void Entity::SetRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  state_.rect = {l, t, r, b};
  state_.style |= STYLE_RECT;
  for (const ChildLink& link : children_) {
    if (link.flags & LINK_RECT) link.child->SetRect(l, t, r, b);
  }
}

void Entity::SetPickable(bool pickable) {
  if (pickable) {
    state_.style &= ~STYLE_UNPICKABLE;
  } else {
    state_.style |= STYLE_UNPICKABLE;
  }
  Refresh();
}

// A raw overwrite: children are not told, nothing is refreshed, and the caps on z and layer are
// not applied.
void Entity::SetState(const DrawState* state) {
  if (state) state_ = *state;
}

DrawState* Entity::GetState(DrawState* out) const {
  *out = state_;
  return out;
}

void Entity::SetOwner(Entity* owner) {
  owner_ = owner;
  ownerId_ = owner ? owner->GetId() : 0;
  if (owner && owner != this) owner->OnOwned(this);
}

// An owner that had an id when it was set is looked up afresh, so a pointer to a removed owner is
// not handed out. The stored pointer serves only when that id was 0 or there is no object module.
Entity* Entity::GetOwner() const {
  if (ownerId_ != 0 && objects_) return objects_->FindObjectById(ownerId_);
  return owner_;
}

// Returns the new number of children, or 0 when nothing was added. Adding an existing child only
// replaces its flags, LINK_HIDDEN included, so a child hidden by its parent loses the mark that
// lets Show bring it back. A new child leaves its former parent first.
int Entity::AddChild(Entity* obj, uint32_t flags) {
  if (!obj || obj == this) return 0;
  for (ChildLink& link : children_) {
    if (link.child == obj) {
      link.flags = flags;
      return 0;
    }
  }
  obj->SetParent(this);
  if ((state_.style & STYLE_TOP_LAYER) && state_.layer == kTopLayer) obj->MakeTopLayer();
  children_.push_back({obj, flags});
  return static_cast<int>(children_.size());
}

// 0 means either no such child or a link without flags; HasChild tells them apart.
uint32_t Entity::GetLinkFlags(uint32_t id) const {
  for (const ChildLink& link : children_) {
    if (link.child->GetId() == id) return link.flags;
  }
  return 0;
}

void Entity::SetLinkFlags(uint32_t id, uint32_t flags) {
  for (ChildLink& link : children_) {
    if (link.child->GetId() == id) {
      link.flags = flags;
      return;
    }
  }
}

void Entity::RemoveChild(uint32_t id) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->child->GetId() == id) {
      // Saved first, since erasing the entry invalidates the iterator. The child is only unlinked,
      // not destroyed.
      Entity* child = it->child;
      children_.erase(it);
      child->ClearParent();
      return;
    }
  }
}

// The child's side of the cut, called from its destructor and SetParent; it leaves the child's
// parent pointer to the caller.
void Entity::UnlinkChild(const Entity* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->child == child) {
      children_.erase(it);
      return;
    }
  }
}

bool Entity::HasChild(uint32_t id) const {
  return std::any_of(children_.begin(), children_.end(),
                     [id](const ChildLink& link) { return link.child->GetId() == id; });
}

bool Entity::ContainsDeep(uint32_t id) const {
  if (GetId() == id) return true;
  return std::any_of(children_.begin(), children_.end(),
                     [id](const ChildLink& link) { return link.child->ContainsDeep(id); });
}

// Only cuts the links: LINK_DESTROY is not consulted and the children live on.
void Entity::RemoveAllChildren() {
  std::vector<ChildLink> links;
  links.swap(children_);
  for (const ChildLink& link : links) link.child->ClearParent();
}

// Changes one side only. The new parent's list is filled by AddChild, which calls this first.
void Entity::SetParent(Entity* p) {
  // The Entity unlink, not a derived RemoveChild: the parent is the entity whose own list holds
  // the link.
  if (parent_) parent_->UnlinkChild(this);
  parent_ = p;
}

void Entity::BroadcastEvent(const EngineEvent* ev) {
  // A handler may change the child list; walk a copy of it.
  const std::vector<ChildLink> links = children_;
  for (const ChildLink& link : links) {
    if (link.flags & LINK_EVENTS) link.child->HandleEvent(ev);
  }
}

void Entity::SetName(const char* name) {
  if (name && *name) name_ = name;
}

void Entity::SetEnabled(bool enabled) {
  if (enabled) {
    state_.style |= STYLE_ENABLED;
  } else {
    state_.style &= ~STYLE_ENABLED;
  }
  for (const ChildLink& link : children_) {
    if (link.flags & LINK_ENABLE) link.child->SetEnabled(enabled);
  }
}

void Entity::SetFocusable(bool focusable) {
  if (focusable) {
    state_.style |= STYLE_FOCUSABLE;
  } else {
    state_.style &= ~STYLE_FOCUSABLE;
  }
}

// STYLE_TOP_LAYER stays set when the layer changes, which is why AddChild tests the layer as well
// as the style.
void Entity::SetLayer(uint32_t layer) {
  state_.layer = std::min(layer, kMaxLayer);
}

// Spreads to the whole subtree regardless of link flags, and writes the layer directly instead of
// going through the cap in SetLayer.
void Entity::MakeTopLayer() {
  state_.style |= STYLE_TOP_LAYER;
  state_.layer = kTopLayer;
  for (const ChildLink& link : children_) link.child->MakeTopLayer();
}

void Entity::Refresh() {
  if (IsAttached()) objects_->RefreshObject(this);
  for (const ChildLink& link : children_) {
    if (link.flags & LINK_REFRESH) link.child->Refresh();
  }
}

Rect* Entity::GetRect(Rect* out) const {
  *out = state_.rect;
  return out;
}

bool Entity::HasFocusWithin() const {
  if (state_.style & STYLE_FOCUSED) return true;
  return std::any_of(children_.begin(), children_.end(),
                     [](const ChildLink& link) { return link.child->HasFocusWithin(); });
}

// ---- Events and subscriptions ----

int Entity::SendEvent(const EngineEvent* ev) {
  if (!IsAttached() || !ev || ev->target == 0 || ev->code == 0) return 0;
  return objects_->OnMessage(kMsgSendEvent, reinterpret_cast<uintptr_t>(ev), 0);
}

int Entity::PostEvent(const EngineEvent* ev) {
  if (!IsAttached() || !ev || ev->target == 0 || ev->code == 0) return 0;
  return objects_->OnMessage(kMsgPostEvent, reinterpret_cast<uintptr_t>(ev), 0);
}

// Duplicates are judged by code, target and mapped code only; repeating one with another wparam or
// lparam keeps the first values. An input code also enables the entity, because input needs it to
// be reachable.
void Entity::Subscribe(uint32_t code, const EngineEvent& params) {
  for (const Subscription& s : subscriptions_) {
    if (s.code == code && s.params.target == params.target && s.params.code == params.code) return;
  }
  subscriptions_.push_back({code, params});
  if (!IsInputCode(code)) return;
  SetEnabled(true);
  Refresh();
  // Input that lands on a body is delivered as if it landed on this entity.
  for (const ChildLink& link : children_) {
    // The parameters go over unchanged, so the event keeps its original target even when the body
    // receives the input.
    if (link.flags & LINK_BODY) link.child->Subscribe(code, params);
  }
}

// The id is read now, so Attach has to come first. The local event may go out of scope because the
// subscription stores a copy.
void Entity::SubscribeSelf(uint32_t code) {
  EngineEvent params;
  Subscribe(code, *MakeEvent(&params, id_, code, 0, 0));
}

void Entity::SubscribeEvent(uint32_t code, uint32_t target, uint32_t mappedCode, uintptr_t wparam,
                            uintptr_t lparam) {
  EngineEvent params;
  Subscribe(code, *MakeEvent(&params, target, mappedCode, wparam, lparam));
}

// Removes every subscription to the code, whoever its target is. Bodies keep theirs, and the
// entity stays enabled.
void Entity::Unsubscribe(uint32_t code) {
  std::erase_if(subscriptions_, [code](const Subscription& s) { return s.code == code; });
}

// The pointer leads into the vector, so it must not be kept across a Subscribe or Unsubscribe.
const EngineEvent* Entity::FindSubscription(uint32_t code) const {
  for (const Subscription& s : subscriptions_) {
    if (s.code == code) return &s.params;
  }
  return nullptr;
}

// Steps through several subscriptions to one code. With codes A, B, A and the cursor at 0, looking
// for A gives the first and sets 1, then the third and sets 3, then null with the cursor
// unchanged.
const EngineEvent* Entity::FindSubscriptionAt(uint32_t code, int* cursor) const {
  const size_t from = *cursor < 0 ? 0 : static_cast<size_t>(*cursor);
  for (size_t i = from; i < subscriptions_.size(); ++i) {
    if (subscriptions_[i].code == code) {
      *cursor = static_cast<int>(i + 1);
      return &subscriptions_[i].params;
    }
  }
  return nullptr;
}

// Press and release come to this entity so that HandleEvent can confine and free the cursor;
// dragging arrives as kEventDragStep. Switching off removes just the drag subscription, and
// switching on again adds no duplicates.
void Entity::EnableDrag(bool on) {
  if (on) {
    SubscribeEvent(kInputLDown, id_, kInputLDown, 0, 0);
    SubscribeEvent(kInputLUp, id_, kInputLUp, 0, 0);
    SubscribeEvent(kInputLDrag, id_, kEventDragStep, 0, 0);
  } else {
    Unsubscribe(kInputLDrag);
  }
}

int Entity::HandleEvent(const EngineEvent* ev) {
  if (!ev) return 1;
  const uint32_t clipStyles = STYLE_RECT | STYLE_DRAG_CLIP;
  switch (ev->code) {
    case kInputLDown:
      // Both styles are required. The old clip is saved before it is replaced, and the rectangle
      // is shifted from client to screen coordinates: edges 10 and 110 with an origin of 300
      // become 310 and 410.
      if ((GetStyle() & clipStyles) == clipStyles && g_cursorHost) {
        savedClip_ = g_cursorHost->GetCursorClip();
        Rect r;
        GetRect(&r);
        int32_t ox = 0, oy = 0;
        g_cursorHost->GetClientOrigin(&ox, &oy);
        g_cursorHost->SetCursorClip({r.left + ox, r.top + oy, r.right + ox, r.bottom + oy});
      }
      break;
    case kInputLUp:
      // The styles are tested again here, so they must be the same as at the press for the saved
      // clip to be put back.
      if ((GetStyle() & clipStyles) == clipStyles && g_cursorHost) {
        g_cursorHost->SetCursorClip(savedClip_);
      }
      break;
    case kInputLDrag:
    case kEventDragStep:
      if (ev->lparam) {
        const auto* input = reinterpret_cast<const InputState*>(ev->lparam);
        MoveBy(static_cast<double>(input->dx), static_cast<double>(input->dy));
        Refresh();
      }
      break;
    case kEventShow:
      Show();
      Refresh();
      break;
    case kEventHide:
      Hide();
      Refresh();
      break;
    case kEventNotice:
    case kEventNoticeFree:
      // The handler takes over the text, which must come from new char[]. The same event must
      // therefore reach this branch only once.
      delete[] reinterpret_cast<char*>(ev->wparam);
      break;
    default:
      break;
  }
  return 1;
}

// ---- Hit testing ----

uint32_t Entity::HitTest(int32_t px, int32_t py) {
  // The clip rectangle is tested in screen coordinates, before the point is turned. Visibility and
  // STYLE_UNPICKABLE are not considered here.
  if ((state_.style & STYLE_RECT) && !state_.rect.Contains(px, py)) return 0;
  const int32_t cx = static_cast<int32_t>(state_.x);
  const int32_t cy = static_cast<int32_t>(state_.y);
  int32_t qx = px;
  int32_t qy = py;
  if (state_.angle != 0.0) {
    // Turn the point back into the entity's own frame.
    const double r = state_.angle * kDegToRad;
    const double c = std::cos(r);
    const double s = std::sin(r);
    const double dx = px - cx;
    const double e = cy - py;
    // The inverse of RotateAbout: with an angle of 90, a point 10 above the centre comes back to
    // 10 right of it.
    qx = cx + RoundAway(dx * c + e * s);
    qy = cy - RoundAway(e * c - dx * s);
  }
  // The extra half lines local coordinates up with BoundingRect: x 100 and width 50 put the left
  // edge, 75, at 0.5 and the last column, 124, at 49.5, which cut to pixels 0 and 49.
  const double lx = (qx - state_.x) + (state_.width + 1) * 0.5;
  const double ly = (qy - state_.y) + (state_.height + 1) * 0.5;
  if (!(state_.style & STYLE_PIXEL_HIT)) {
    // Upright, the hit area equals the bounding box. Turned, that box would take in empty corners,
    // so the point is tested in the entity's own frame.
    if (state_.angle == 0.0) return BoundingRect(state_).Contains(px, py) ? 1 : 0;
    return (lx >= 0 && lx < state_.width && ly >= 0 && ly <= state_.height) ? 1 : 0;
  }
  ImageHolder* image = GetImageHolder();
  if (!image) return 0;
  if (state_.angle == 0.0 && !BoundingRect(state_).Contains(px, py)) return 0;
  return PixelHit(image, lx, ly, state_.width, state_.height) ? 1 : 0;
}

}  // namespace engine
