// Entity: the root of every object of the engine's scene. An entity is a width x height
// rectangle centred on (x, y), drawn at depth z inside a layer, optionally rotated and faded.
// Entities form a tree whose links say which of the parent's changes each child follows.
// ObjectModule owns every registered entity, gives it its id and delivers its events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/draw_list.h"
#include "engine/core/event.h"
#include "engine/core/rect.h"

namespace engine {

class GameCore;
class ObjectModule;
class ImageHolder;
class Entity;

// Style bits of an entity.
inline constexpr uint32_t STYLE_ENABLED = 0x1;
inline constexpr uint32_t STYLE_RECT = 0x2;
inline constexpr uint32_t STYLE_PIXEL_HIT = 0x4;
inline constexpr uint32_t STYLE_INSIDE = 0x8;
inline constexpr uint32_t STYLE_SMOOTH_ROTATE = 0x20;
inline constexpr uint32_t STYLE_TOP_LAYER = 0x40;
inline constexpr uint32_t STYLE_HAS_BODY = 0x80;
inline constexpr uint32_t STYLE_FOCUSABLE = 0x100;
inline constexpr uint32_t STYLE_FOCUSED = 0x200;
inline constexpr uint32_t STYLE_RECT_MOVES = 0x400;
inline constexpr uint32_t STYLE_INVERT = 0x800;
inline constexpr uint32_t STYLE_UNPICKABLE = 0x1000;
inline constexpr uint32_t STYLE_SMOOTH_SCALE = 0x4000;
inline constexpr uint32_t STYLE_DRAG_CLIP = 0x8000;

// Link bits: which of the parent's operations a child follows.
inline constexpr uint32_t LINK_DESTROY = 0x1;
inline constexpr uint32_t LINK_ROTATE = 0x2;
inline constexpr uint32_t LINK_OPACITY = 0x8;
inline constexpr uint32_t LINK_ENABLE = 0x10;
inline constexpr uint32_t LINK_REFRESH = 0x20;
inline constexpr uint32_t LINK_RESIZE = 0x40;
inline constexpr uint32_t LINK_SIZE = 0x80;
inline constexpr uint32_t LINK_SHOW_HIDE = 0x1000;
inline constexpr uint32_t LINK_HIDDEN = 0x2000;
inline constexpr uint32_t LINK_RECT = 0x4000;
inline constexpr uint32_t LINK_Z = 0x8000;
inline constexpr uint32_t LINK_MOVE = 0x10000;
inline constexpr uint32_t LINK_EVENTS = 0x20000;
inline constexpr uint32_t LINK_BODY = 0x40000;
inline constexpr uint32_t LINK_ALWAYS_SHOW = 0x80000;
inline constexpr uint32_t LINK_ALWAYS_HIDE = 0x100000;

// The two link masks the widgets share. kLinkFollowAll: a body or part that follows every change
// of its parent (destroy, turn, fade, refresh, scale, size, clip rectangle, z, move, events, and
// the parent's forced visibility). kLinkFollowAllButScale: the same without following a scaling.
inline constexpr uint32_t kLinkFollowAll =
    LINK_DESTROY | LINK_ROTATE | LINK_OPACITY | LINK_REFRESH | LINK_RESIZE | LINK_SIZE | LINK_RECT |
    LINK_Z | LINK_MOVE | LINK_EVENTS | LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE;
inline constexpr uint32_t kLinkFollowAllButScale = kLinkFollowAll & ~LINK_RESIZE;

inline constexpr uint32_t kMaxLayer = 1000000;
inline constexpr uint32_t kTopLayer = 1000100;
inline constexpr double kMaxZ = 999989.0;
// Degrees to radians as the engine has always converted them.
inline constexpr double kDegToRad = 0.0174532777777778;

// The integer box of a state (turned boxes: the square around the circle through the corners),
// and that box clipped to the state's rect when STYLE_RECT is set.
Rect BoundingRect(const DrawState& s);
Rect ScreenRect(const DrawState& s);

// The host window's cursor clip, which the default handler uses while a clipped drag holds the
// left button. The host installs one; without it clipping does nothing.
class CursorHost {
 public:
  virtual ~CursorHost() = default;
  virtual Rect GetCursorClip() = 0;
  virtual void SetCursorClip(const Rect& screenRect) = 0;
  // Screen position of the window's client origin.
  virtual void GetClientOrigin(int32_t* x, int32_t* y) = 0;
};
void SetCursorHost(CursorHost* host);

struct ChildLink {
  Entity* child;
  uint32_t flags;
};

struct Subscription {
  uint32_t code;       // the input code raised on the entity
  EngineEvent params;  // the event delivered: {target, mapped code, wparam, lparam}
};

class Entity {
 public:
  Entity() = default;
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  // Lifecycle (ObjectModule calls Attach and OnCreate when it registers the entity).
  virtual void Attach(GameCore* core, uint32_t id);
  // Registers obj with this entity as creator; null when this entity is not attached.
  virtual Entity* Register(std::unique_ptr<Entity> obj);
  virtual void OnCreate() {}
  virtual int GetKind() const { return 1; }
  bool IsAttached() const { return objects_ != nullptr && id_ != 0; }
  GameCore* GetCore() const { return core_; }
  ObjectModule* GetObjectModule() const { return objects_; }
  void LockCore();
  void UnlockCore();

  // Geometry.
  virtual void MoveTo(double x, double y);
  virtual void MoveBy(double dx, double dy);
  virtual void SetSize(double w, double h);
  virtual void SetZ(double z);
  virtual void MoveZ(double dz);
  virtual void BringToTop();
  virtual void Show();
  virtual void Hide();
  virtual void SetOpacity(double o);
  virtual void SetAngle(double a);
  virtual void Rotate(double da);
  virtual void RotateAbout(double cx, double cy, double a);
  virtual void ScaleSize(double fx, double fy);
  virtual void Resize(double w, double h);
  virtual void SetRect(int32_t l, int32_t t, int32_t r, int32_t b);
  virtual void SetPickable(bool pickable);
  virtual void SetState(const DrawState* state);
  virtual void SetOwner(Entity* owner);

  // Tree.
  // Links obj as the last child; an existing child only gets the new flags (result 0).
  // Returns the number of children after the addition.
  virtual int AddChild(Entity* obj, uint32_t flags);
  virtual uint32_t GetLinkFlags(uint32_t id) const;
  virtual void SetLinkFlags(uint32_t id, uint32_t flags);
  virtual void RemoveChild(uint32_t id);
  virtual bool HasChild(uint32_t id) const;
  virtual bool ContainsDeep(uint32_t id) const;
  virtual void RemoveAllChildren();
  virtual void ClearParent() { parent_ = nullptr; }
  virtual void SetParent(Entity* p);
  virtual void BroadcastEvent(const EngineEvent* ev);
  virtual void SetName(const char* name);

  // Flags.
  virtual void SetEnabled(bool enabled);
  virtual void EnableDrag(bool on);
  virtual void SetFocusable(bool focusable);
  virtual void SetStyle(uint32_t style) { state_.style = style; }
  virtual void AddStyle(uint32_t bits) { state_.style |= bits; }
  virtual void RemoveStyle(uint32_t bits) { state_.style &= ~bits; }
  virtual void SetLayer(uint32_t layer);
  virtual void MakeTopLayer();
  virtual void Refresh();

  // Events: the default handler answers 1 for every event.
  virtual int HandleEvent(const EngineEvent* ev);
  virtual int OnActionEvent(const EngineEvent*) { return 1; }
  int SendEvent(const EngineEvent* ev);
  int PostEvent(const EngineEvent* ev);
  void Subscribe(uint32_t code, const EngineEvent& params);
  void SubscribeSelf(uint32_t code);
  void SubscribeEvent(uint32_t code, uint32_t target, uint32_t mappedCode, uintptr_t wparam,
                      uintptr_t lparam);
  void Unsubscribe(uint32_t code);
  const EngineEvent* FindSubscription(uint32_t code) const;
  // The next subscription of code at or behind *cursor; *cursor moves behind it.
  const EngineEvent* FindSubscriptionAt(uint32_t code, int* cursor) const;
  const std::vector<Subscription>& Subscriptions() const { return subscriptions_; }

  // Queries.
  virtual Entity* GetOwner() const;
  virtual DrawState* GetState(DrawState* out) const;
  virtual uint32_t GetId() const { return id_; }
  virtual Entity* GetParent() const { return parent_; }
  virtual uint32_t HitTest(int32_t px, int32_t py);
  virtual bool IsVisible() const { return state_.visible != 0; }
  virtual bool IsPickable() const { return !(state_.style & STYLE_UNPICKABLE); }
  virtual bool IsEnabled() const { return (state_.style & STYLE_ENABLED) != 0; }
  virtual bool HasBody() const { return (state_.style & STYLE_HAS_BODY) != 0; }
  virtual bool HasFocusWithin() const;
  virtual bool IsFocusable() const { return (state_.style & STYLE_FOCUSABLE) != 0; }
  virtual double GetX() const { return state_.x; }
  virtual double GetY() const { return state_.y; }
  virtual double GetZ() const { return state_.z; }
  virtual double GetZAbove() const { return state_.z + 0.0000001; }
  virtual double GetWidth() const { return state_.width; }
  virtual double GetHeight() const { return state_.height; }
  virtual double GetOpacity() const { return state_.opacity; }
  virtual double GetAngle() const { return state_.angle; }
  virtual Rect* GetRect(Rect* out) const;
  virtual uint32_t GetStyle() const { return state_.style; }
  virtual uint32_t GetLayer() const { return state_.layer; }
  virtual double GetLeft() const { return state_.x - state_.width * 0.5; }
  virtual double GetRight() const { return state_.x + state_.width * 0.5; }
  virtual double GetTop() const { return state_.y - state_.height * 0.5; }
  virtual double GetBottom() const { return state_.y + state_.height * 0.5; }
  virtual ImageHolder* GetImageHolder() const { return nullptr; }
  virtual void OnOwned(Entity*) {}

  const char* GetName() const { return name_.empty() ? nullptr : name_.c_str(); }
  const std::vector<ChildLink>& Children() const { return children_; }
  // The draw state as it is now (no copy).
  const DrawState& State() const { return state_; }

 protected:
  DrawState state_;

 private:
  // Unlinks child from this entity's own list (by identity).
  void UnlinkChild(const Entity* child);

  GameCore* core_ = nullptr;
  ObjectModule* objects_ = nullptr;
  uint32_t id_ = 0;
  Entity* parent_ = nullptr;
  // A registered owner is looked up by id, so an owner destroyed first is simply not found.
  Entity* owner_ = nullptr;
  uint32_t ownerId_ = 0;
  std::vector<ChildLink> children_;
  std::vector<Subscription> subscriptions_;
  std::string name_;
  Rect savedClip_;
};

}  // namespace engine
