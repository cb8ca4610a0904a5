#include "engine/objects/object_module.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/game_core.h"

namespace engine {

struct ObjectModule::Record {
  std::unique_ptr<Entity> object;
  DrawState copy;  // the draw state as of the last registration, refresh or relisting
  bool inRender = false;
  RenderKey key{};
};

namespace {

constexpr uint32_t kPoolBlocks = 64;

int32_t RoundAway(double v) {
  return static_cast<int32_t>(v > 0 ? v + 0.5 : v - 0.5);
}

struct PointD {
  double x, y;
};

double Cross(PointD o, PointD a, PointD b) {
  const double v = (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  return std::fabs(v) < 0.0000001 ? 0.0 : v;
}

// Whether p, known to be collinear with the segment a-b, lies on it.
bool OnSegment(PointD a, PointD b, PointD p) {
  return (a.x - p.x) * (b.x - p.x) + (a.y - p.y) * (b.y - p.y) <= 0;
}

bool SegmentsMeet(PointD a, PointD b, PointD c, PointD d) {
  const double d1 = Cross(c, d, a);
  const double d2 = Cross(c, d, b);
  const double d3 = Cross(a, b, c);
  const double d4 = Cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    return true;
  }
  return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) ||
         (d3 == 0 && OnSegment(a, b, c)) || (d4 == 0 && OnSegment(a, b, d));
}

}  // namespace

bool BoxMeetsRect(const DrawState& s, const Rect& r) {
  if (s.angle == 0.0) return Meets(BoundingRect(s), r);
  // The unturned box of the state, turned about its centre.
  DrawState flat = s;
  flat.angle = 0.0;
  const Rect b = BoundingRect(flat);
  const double cx = static_cast<int32_t>(s.x);
  const double cy = static_cast<int32_t>(s.y);
  const double rad = s.angle * (3.14159 / 180.0);
  const double c = std::cos(rad);
  const double sn = std::sin(rad);
  auto turn = [&](double x, double y, double sign) {
    const double dx = x - cx;
    const double dy = y - cy;
    return PointD{static_cast<double>(RoundAway(cx + dx * c + sign * dy * sn)),
                  static_cast<double>(RoundAway(cy - sign * dx * sn + dy * c))};
  };
  const PointD box[4] = {turn(b.left, b.top, 1), turn(b.right, b.top, 1),
                         turn(b.right, b.bottom, 1), turn(b.left, b.bottom, 1)};
  const PointD rc[4] = {{double(r.left), double(r.top)},
                        {double(r.right), double(r.top)},
                        {double(r.right), double(r.bottom)},
                        {double(r.left), double(r.bottom)}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (SegmentsMeet(box[i], box[(i + 1) % 4], rc[j], rc[(j + 1) % 4])) return true;
    }
  }
  if (r.Contains(static_cast<int32_t>(cx), static_cast<int32_t>(cy))) return true;
  // The rectangle may lie wholly inside the turned box: turn its centre back.
  const PointD back = turn((r.left + r.right + 1) / 2, (r.top + r.bottom + 1) / 2, -1);
  return b.Contains(static_cast<int32_t>(back.x), static_cast<int32_t>(back.y));
}

DrawList::~DrawList() {
  DrawRecord* r = first;
  while (r) {
    DrawRecord* next = r->next;
    r->~DrawRecord();
    if (pool) pool->Free(r);
    r = next;
  }
}

size_t DrawList::RecordCount() const {
  size_t n = 0;
  for (const DrawRecord* r = first; r; r = r->next) ++n;
  return n;
}

bool ObjectModule::RenderKey::operator<(const RenderKey& o) const {
  if (layer != o.layer) return layer < o.layer;
  // A NaN depth sorts below every number so the order stays strict.
  const bool nanA = std::isnan(z);
  const bool nanB = std::isnan(o.z);
  if (nanA != nanB) return nanA;
  if (!nanA && z != o.z) return z < o.z;
  return id < o.id;
}

ObjectModule::ObjectModule() = default;

ObjectModule::~ObjectModule() {
  if (eventPool_) Unload();
}

bool ObjectModule::Load() {
  eventPool_ = std::make_unique<BlockPool>(sizeof(EngineEvent), kPoolBlocks);
  drawPool_ = std::make_unique<BlockPool>(sizeof(DrawRecord), kPoolBlocks);
  return true;
}

bool ObjectModule::Unload() {
  if (actions_) actions_->Clear();
  // No object destroys another while the registry empties.
  for (auto& [id, rec] : records_) rec->object->RemoveAllChildren();
  while (!records_.empty()) RemoveObject(records_.begin()->first);
  dirty_.clear();
  if (eventPool_) eventPool_->Reset();
  if (drawPool_) drawPool_->Reset();
  eventPool_.reset();
  drawPool_.reset();
  return true;
}

bool ObjectModule::OnTick() {
  DrainQueue();
  if (actions_) actions_->Run(GetCore() ? GetCore()->Now() : 0);
  Render();
  return true;
}

int32_t ObjectModule::OnMessage(uint32_t code, uintptr_t w, uintptr_t l) {
  switch (code) {
    case kMsgRemoveObject:
      RemoveObject(static_cast<uint32_t>(w));
      return 0;
    case kMsgDeliverEvent: {
      auto* ev = reinterpret_cast<EngineEvent*>(w);
      if (!ev) return 1;
      DeliverEvent(ev);
      if (eventPool_) eventPool_->Free(ev);
      return 1;
    }
    case kMsgSendEvent:
      return DeliverEvent(reinterpret_cast<const EngineEvent*>(w));
    case kMsgPostEvent:
      return PostEventCopy(reinterpret_cast<const EngineEvent*>(w));
    case kMsgDeliverHeapEvent: {
      auto* ev = reinterpret_cast<EngineEvent*>(w);
      if (!ev) return 0;
      DeliverEvent(ev);
      if (l == 0) {
        delete ev;
      } else {
        reinterpret_cast<EventDisposer>(l)(0, ev, 0);
      }
      return 0;
    }
    case kMsgDeliverInputEvent: {
      auto* ev = reinterpret_cast<EngineEvent*>(w);
      if (!ev) return 0;
      DeliverEvent(ev);
      PostEvent(kInputModuleId, kMsgInputEventDone, w, 0);
      return 0;
    }
    case kMsgRefreshObject:
      RefreshObject(reinterpret_cast<Entity*>(w));
      return 0;
    case kMsgRedrawAll:
      RedrawAll();
      return 0;
    default:
      if (code >= kMsgFirstActionCode && code <= kMsgLastActionCode && actions_) {
        return actions_->OnMessage(code, w, l);
      }
      return 0;
  }
}

ObjectModule::Record* ObjectModule::Find(uint32_t id) {
  auto it = records_.find(id);
  return it == records_.end() ? nullptr : it->second.get();
}

bool ObjectModule::Listable(const DrawState& s, const Rect& screen) const {
  return s.visible && !(s.style & STYLE_UNPICKABLE) && Meets(screen, view_);
}

void ObjectModule::InsertRender(Record* rec) {
  const DrawState& s = rec->object->State();
  rec->key = {s.layer, s.z, rec->object->GetId()};
  render_.emplace(rec->key, rec);
  rec->inRender = true;
}

void ObjectModule::TakeOutRender(Record* rec) {
  if (!rec->inRender) return;
  render_.erase(rec->key);
  rec->inRender = false;
}

Entity* ObjectModule::AddObject(std::unique_ptr<Entity> obj, Entity* creator) {
  if (!obj) return nullptr;
  auto rec = std::make_unique<Record>();
  Entity* e = obj.get();
  rec->object = std::move(obj);
  const uint32_t id = ++lastId_;
  e->Attach(GetCore(), id);
  e->SetZ(static_cast<double>(id) - 10000.0);  // every new object starts above the older ones
  rec->copy = e->State();
  Record* raw = rec.get();
  records_.emplace(id, std::move(rec));
  {
    std::lock_guard<std::recursive_mutex> lock(renderLock_);
    const Rect r = ScreenRect(raw->copy);
    if (Listable(raw->copy, r)) {
      AddDirty(Intersect(r, view_));
      InsertRender(raw);
    }
  }
  if (creator && creator->GetOwner()) e->SetOwner(creator->GetOwner());
  e->OnCreate();
  return e;
}

Entity* ObjectModule::CreateEntity(Entity* creator) {
  return AddObject(std::make_unique<Entity>(), creator);
}

void ObjectModule::RemoveObject(uint32_t id) {
  if (actions_) actions_->CancelObject(id);
  auto it = records_.find(id);
  if (it == records_.end()) return;
  std::unique_ptr<Record> rec = std::move(it->second);
  records_.erase(it);
  {
    std::lock_guard<std::recursive_mutex> lock(renderLock_);
    const DrawState& s = rec->object->State();
    if (s.visible && !(s.style & STYLE_UNPICKABLE)) AddDirty(ScreenRect(s));
    TakeOutRender(rec.get());
  }
  // The destructor may ask for the removal of LINK_DESTROY children: the record is already out.
  rec->object.reset();
}

Entity* ObjectModule::FindObjectById(uint32_t id) {
  Record* rec = Find(id);
  return rec ? rec->object.get() : nullptr;
}

Entity* ObjectModule::FindObjectByName(const char* name) {
  if (!name) return nullptr;
  for (auto& [id, rec] : records_) {
    const char* own = rec->object->GetName();
    if (own && std::strcmp(own, name) == 0) return rec->object.get();
  }
  return nullptr;
}

uint32_t ObjectModule::FindFocusable(uint32_t id) {
  for (Entity* e = FindObjectById(id); e; e = e->GetParent()) {
    if (e->IsFocusable()) return e->GetId();
  }
  return 0;
}

void ObjectModule::RefreshObject(Entity* obj) {
  if (!obj) return;
  Record* rec = Find(obj->GetId());
  if (!rec || rec->object.get() != obj) return;
  std::lock_guard<std::recursive_mutex> lock(renderLock_);
  const DrawState& now = obj->State();
  const Rect r = ScreenRect(now);
  const DrawState& old = rec->copy;
  if (old.x != now.x || old.y != now.y || old.width != now.width || old.height != now.height ||
      old.angle != now.angle) {
    AddDirty(ScreenRect(old));
  }
  AddDirty(r);
  rec->copy = now;
  TakeOutRender(rec);
  if (Listable(now, r)) InsertRender(rec);
}

void ObjectModule::AddDirty(const Rect& r) {
  const Rect clipped = Intersect(r, view_);
  if (clipped.IsEmpty()) return;
  if (dirty_.empty()) {
    dirty_.push_back(clipped);
    return;
  }
  for (Rect& e : dirty_) {
    const Rect u = Union(r, e);
    if (u == r) {  // r covers e
      e = r;
      return;
    }
    if (u == e) return;  // e covers r
    if ((r.left == e.left && r.right == e.right) || (r.top == e.top && r.bottom == e.bottom)) {
      e = u;
      return;
    }
  }
  dirty_.push_back(r);
}

void ObjectModule::Relist() {
  std::lock_guard<std::recursive_mutex> lock(renderLock_);
  render_.clear();
  for (auto& [id, rec] : records_) {
    rec->inRender = false;
    const DrawState& s = rec->object->State();
    const Rect r = ScreenRect(s);
    rec->copy = s;
    if (Listable(s, r)) {
      InsertRender(rec.get());
      AddDirty(Intersect(r, view_));
    }
  }
}

void ObjectModule::SetViewSize(int32_t w, int32_t h) {
  view_.left = centreX_ - (w + 1) / 2;
  view_.right = view_.left + w;
  view_.top = centreY_ - (h + 1) / 2;
  view_.bottom = view_.top + h;
  Relist();
}

void ObjectModule::SetViewCentre(int32_t x, int32_t y) {
  const int32_t dx = x - centreX_;
  const int32_t dy = y - centreY_;
  centreX_ = x;
  centreY_ = y;
  view_ = {view_.left + dx, view_.top + dy, view_.right + dx, view_.bottom + dy};
  Relist();
}

void ObjectModule::RedrawAll() {
  AddDirty(view_);
  Render();
}

double ObjectModule::TopZInLayer(uint32_t layer) {
  double top = 0.0;
  for (auto& [id, rec] : records_) {
    const DrawState& s = rec->object->State();
    if (s.layer == layer && s.z > top) top = s.z;
  }
  return top;
}

int32_t ObjectModule::RenderIndexOf(uint32_t id) {
  int32_t i = 0;
  for (const auto& [key, rec] : render_) {
    if (rec->object->GetId() == id) return i;
    ++i;
  }
  return -1;
}

bool ObjectModule::IsRenderOrderValid() {
  const DrawState* prev = nullptr;
  for (const auto& [key, rec] : render_) {
    const DrawState& s = rec->object->State();
    if (prev && (s.layer < prev->layer || (s.layer == prev->layer && s.z < prev->z))) {
      return false;
    }
    prev = &s;
  }
  return true;
}

Entity* ObjectModule::HitTest(int32_t x, int32_t y) {
  std::lock_guard<std::recursive_mutex> lock(renderLock_);
  const int32_t px = x + view_.left;
  const int32_t py = y + view_.top;
  Entity* best = nullptr;
  uint32_t bestLayer = 0;
  double bestZ = hitTestFloor_;
  for (const auto& [key, rec] : render_) {
    Entity* e = rec->object.get();
    if (!e->IsEnabled() || e->HasBody() || !e->HitTest(px, py)) continue;
    const uint32_t layer = e->GetLayer();
    const double z = e->GetZ();
    if (layer > bestLayer || (layer == bestLayer && z > bestZ)) {
      best = e;
      bestLayer = layer;
      bestZ = z;
    }
  }
  return best;
}

int ObjectModule::DeliverEvent(const EngineEvent* ev) {
  if (!ev) return 0;
  Entity* e = FindObjectById(ev->target);
  return e ? e->HandleEvent(ev) : 0;
}

int ObjectModule::DeliverActionEvent(const EngineEvent* ev) {
  if (!ev) return 0;
  Entity* e = FindObjectById(ev->target);
  return e ? e->OnActionEvent(ev) : 0;
}

int ObjectModule::PostEventCopy(const EngineEvent* ev) {
  if (!ev || !eventPool_) return 0;
  auto* copy = static_cast<EngineEvent*>(eventPool_->Alloc(sizeof(EngineEvent)));
  *copy = *ev;
  if (GetCore()) {
    PostEvent(kObjectModuleId, kMsgDeliverEvent, reinterpret_cast<uintptr_t>(copy), 0);
  } else {
    eventPool_->Free(copy);
  }
  return 1;
}

void ObjectModule::Render() {
  if (dirty_.empty() || minimised_ || !drawPool_) return;
  auto list = std::make_unique<DrawList>();
  {
    std::lock_guard<std::recursive_mutex> lock(renderLock_);
    list->centreX = centreX_;
    list->centreY = centreY_;
    list->pool = drawPool_.get();
    std::vector<Rect> area;  // engine coordinates, for the box tests
    if (fullRedraw_) {
      list->rects.push_back({0, 0, view_.Width(), view_.Height()});
    } else {
      area = dirty_;
      list->rects.reserve(dirty_.size());
      for (const Rect& r : dirty_) {
        list->rects.push_back(
            {r.left - view_.left, r.top - view_.top, r.right - view_.left, r.bottom - view_.top});
      }
    }
    // Dirty rectangles rarely cover the whole view: test the union first.
    Rect hull;
    for (const Rect& r : area) hull = Union(hull, r);
    DrawRecord** tail = &list->first;
    for (const auto& [key, rec] : render_) {
      if (!rec->inRender) continue;
      Entity* e = rec->object.get();
      ImageHolder* image = e->GetImageHolder();
      if (!image) continue;
      const DrawState& s = e->State();
      if (!fullRedraw_) {
        if (!Meets(BoundingRect(s), hull)) continue;
        bool meets = false;
        for (const Rect& r : area) {
          if (BoxMeetsRect(s, r)) {
            meets = true;
            break;
          }
        }
        if (!meets) continue;
      }
      auto* d = new (drawPool_->Alloc(sizeof(DrawRecord))) DrawRecord;
      d->state = s;
      d->state.x -= view_.left;
      d->state.y -= view_.top;
      d->image = image;
      *tail = d;
      tail = &d->next;
    }
    dirty_.clear();
  }
  // The paint module owns the list from here; without one it is freed now.
  if (GetCore() && FindModule(kPaintModuleId)) {
    SendModuleMessage(kPaintModuleId, kMsgDrawList, reinterpret_cast<uintptr_t>(list.release()), 0);
  }
}

}  // namespace engine
