/*
 * Owns the engine's objects by id, passes messages and events to them, and turns what changed on
 * screen into draw lists. Each record may also be listed in render_, sorted by depth, and in a
 * grid of cells over the view; changed areas collect in dirty_, with their own grid. A tick drains
 * the queue, runs actions and then renders, so changes made by events appear in the same tick.
 * Load must come first, since event copies and draw records come from its pools, and Relist builds
 * both grids whenever the view changes. Code that changes the render list or builds a draw list
 * holds renderLock_.
 */
#include "engine/objects/object_module.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "engine/core/game_core.h"
#include "engine/text/font_engine.h"

namespace engine {

// Registry entry that owns an object. The key and cell range are those used when it was listed,
// not live values: TakeOutRender needs them to find the old entries after the object has moved or
// changed depth.
struct ObjectModule::Record {
  std::unique_ptr<Entity> object;
  DrawState copy;  // the draw state as of the last registration, refresh or relisting
  bool inRender = false;
  RenderKey key{};
  // Grid cells (inclusive) the record is filed under while it is in the render list.
  int32_t cellX0 = 0, cellY0 = 0, cellX1 = -1, cellY1 = -1;
  uint64_t stamp = 0;  // the render pass that last picked it as a candidate
};

namespace {

constexpr uint32_t kPoolBlocks = 64;

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, since the cast truncates after the
// shift.
int32_t RoundAway(double v) {
  return static_cast<int32_t>(v > 0 ? v + 0.5 : v - 0.5);
}

struct PointD {
  double x, y;
};

// The sign tells on which side of the line o-a the point b lies. Tiny results are snapped to
// exactly 0 because SegmentsMeet compares with 0 to detect collinear points.
double Cross(PointD o, PointD a, PointD b) {
  const double v = (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  return std::fabs(v) < 0.0000001 ? 0.0 : v;
}

// Whether p, known to be collinear with the segment a-b, lies on it.
bool OnSegment(PointD a, PointD b, PointD p) {
  // The dot product is negative between the ends and 0 at an end. For a segment from x 0 to 10, p
  // at 4 gives -4 * 6 = -24 (on it), and p at 12 gives -12 * -2 = 24 (off it).
  return (a.x - p.x) * (b.x - p.x) + (a.y - p.y) * (b.y - p.y) <= 0;
}

bool SegmentsMeet(PointD a, PointD b, PointD c, PointD d) {
  const double d1 = Cross(c, d, a);
  const double d2 = Cross(c, d, b);
  const double d3 = Cross(a, b, c);
  const double d4 = Cross(a, b, d);
  // A proper crossing: each segment has its ends strictly on opposite sides of the other. Touching
  // ends and collinear overlap give a zero and are left to the test below.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    return true;
  }
  return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) ||
         (d3 == 0 && OnSegment(a, b, c)) || (d4 == 0 && OnSegment(a, b, d));
}

}  // namespace

// Tests a possibly turned box against an upright rectangle. Any pair of meeting edges settles it;
// if none meet, one shape may still lie inside the other, so the two centre tests follow.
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
  // sign 1 turns a point by the state's angle, and -1 turns it back, which lets the last test
  // compare against the unturned box.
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
  // Catches a turned box that lies wholly inside the rectangle, where no edges cross.
  if (r.Contains(static_cast<int32_t>(cx), static_cast<int32_t>(cy))) return true;
  // The rectangle may lie wholly inside the turned box: turn its centre back.
  const PointD back = turn((r.left + r.right + 1) / 2, (r.top + r.bottom + 1) / 2, -1);
  return b.Contains(static_cast<int32_t>(back.x), static_cast<int32_t>(back.y));
}

// Layer comes first, then depth, then id. The id makes every key unique, so objects at equal depth
// can all be in the map, and the older one is drawn first.
bool ObjectModule::RenderKey::operator<(const RenderKey& o) const {
  if (layer != o.layer) return layer < o.layer;
  if (zOrder != o.zOrder) return zOrder < o.zOrder;
  return id < o.id;
}

uint64_t ObjectModule::ZOrder(double z) {
  // The bits of a double, turned so that unsigned order is numeric order (and every NaN gets a
  // fixed place instead of breaking the order).
  if (z == 0.0) z = 0.0;  // -0 and +0 are the same depth
  uint64_t bits;
  std::memcpy(&bits, &z, sizeof bits);
  // Positive values get the top bit and so sort above all negatives. Negatives are inverted
  // because their raw bits grow with magnitude: -2.0 has larger bits than -1.0, and after
  // inversion the smaller value.
  return (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
}

ObjectModule::ObjectModule() = default;

ObjectModule::~ObjectModule() {
  // Unload leaves no pool and no records, so an earlier explicit Unload is not repeated here.
  if (eventPool_ || !records_.empty()) Unload();
}

FontEngine* ObjectModule::GetFontEngine() {
  if (!fontEngine_) fontEngine_ = std::make_unique<FontEngine>();
  return fontEngine_.get();
}

bool ObjectModule::Load() {
  eventPool_ = std::make_unique<BlockPool>(sizeof(EngineEvent), kPoolBlocks);
  drawPool_ = std::make_unique<BlockPool>(sizeof(DrawRecord), kPoolBlocks);
  return true;
}

// Order matters: actions are dropped first, then child links, then the objects, and the pools
// last, once the objects' destructors have run.
bool ObjectModule::Unload() {
  if (actions_) actions_->Clear();
  // No object destroys another while the registry empties.
  for (auto& [id, rec] : records_) rec->object->RemoveAllChildren();
  while (!records_.empty()) RemoveObject(records_.begin()->first);
  ClearDirty();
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

// The meaning of w depends on the code: an object id for removal, a pointer to an event or an
// object for others. The cases differ mainly in who disposes of the event after delivery.
int32_t ObjectModule::OnMessage(uint32_t code, uintptr_t w, uintptr_t l) {
  switch (code) {
    case kMsgRemoveObject:
      RemoveObject(static_cast<uint32_t>(w));
      return 0;
    case kMsgDeliverEvent: {
      auto* ev = reinterpret_cast<EngineEvent*>(w);
      if (!ev) return 1;
      DeliverEvent(ev);
      // The event is the pool copy made by PostEventCopy, and delivery is the end of its life. The
      // handler must not keep the pointer.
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
      // The sender chooses the disposal: l of 0 means the event came from new, otherwise l is the
      // function that releases it.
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
      // The event is not freed here; its address goes back to the input module, which is told that
      // delivery is done.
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

// Gives the inclusive range of cells a rectangle covers. Right and bottom are exclusive edges,
// hence the - 1: if cells were 100 wide and the view began at 0, a rectangle from 100 to 200 would
// fall in column 1 only.
void ObjectModule::CellRange(const Rect& r, int32_t* x0, int32_t* y0, int32_t* x1,
                             int32_t* y1) const {
  // Coordinates outside the view fall into the border cells, so the range is never too small.
  auto col = [&](int32_t x) { return std::clamp((x - view_.left) / kCellSize, 0, gridCols_ - 1); };
  auto row = [&](int32_t y) { return std::clamp((y - view_.top) / kCellSize, 0, gridRows_ - 1); };
  *x0 = col(r.left);
  *x1 = col(r.right - 1);
  *y0 = row(r.top);
  *y1 = row(r.bottom - 1);
}

// Expects a record that is not listed and a caller holding renderLock_. The key is taken from the
// object's live state, so a later change of layer or depth takes effect in the order only after
// RefreshObject or Relist.
void ObjectModule::InsertRender(Record* rec) {
  const DrawState& s = rec->object->State();
  rec->key = {s.layer, ZOrder(s.z), rec->object->GetId()};
  render_.emplace(rec->key, rec);
  rec->inRender = true;
  // Before the first Relist there is no grid, so the record is only in render_. Relist files all
  // listable records when it creates the cells.
  if (cells_.empty()) return;
  const Rect bounds = BoundingRect(s);
  CellRange(bounds, &rec->cellX0, &rec->cellY0, &rec->cellX1, &rec->cellY1);
  for (int32_t y = rec->cellY0; y <= rec->cellY1; ++y) {
    for (int32_t x = rec->cellX0; x <= rec->cellX1; ++x) {
      // The bounds are stored beside the pointer so that Render can reject a neighbour without
      // reading its record.
      cells_[static_cast<size_t>(y) * gridCols_ + x].push_back({rec, bounds});
    }
  }
}

void ObjectModule::TakeOutRender(Record* rec) {
  if (!rec->inRender) return;
  render_.erase(rec->key);
  rec->inRender = false;
  if (cells_.empty()) return;
  for (int32_t y = rec->cellY0; y <= rec->cellY1; ++y) {
    for (int32_t x = rec->cellX0; x <= rec->cellX1; ++x) {
      std::vector<CellEntry>& cell = cells_[static_cast<size_t>(y) * gridCols_ + x];
      auto it = std::find_if(cell.begin(), cell.end(),
                             [rec](const CellEntry& c) { return c.rec == rec; });
      // The last entry fills the gap, which makes removal cheap but shuffles the cell. That is
      // fine because Render sorts what it collects from cells.
      if (it != cell.end()) {
        *it = cell.back();
        cell.pop_back();
      }
    }
  }
  // An empty range, so a loop over the cells of an unlisted record would visit none.
  rec->cellX1 = rec->cellY1 = -1;
}

// Takes ownership and returns a borrowed pointer, valid until the object is removed. The record is
// in the registry before OnCreate runs, so code called from there can already find the object by
// its id.
Entity* ObjectModule::AddObject(std::unique_ptr<Entity> obj, Entity* creator) {
  if (!obj) return nullptr;
  auto rec = std::make_unique<Record>();
  Entity* e = obj.get();
  rec->object = std::move(obj);
  const uint32_t id = ++lastId_;
  e->Attach(GetCore(), id);
  // Id 1 gets depth -9999 and id 10000 gets 0.
  e->SetZ(static_cast<double>(id) - 10000.0);  // every new object starts above the older ones
  rec->copy = e->State();
  Record* raw = rec.get();
  records_.emplace(id, std::move(rec));
  {
    std::lock_guard<plat::RecursiveMutex> lock(renderLock_);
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

// An unknown id only has its actions cancelled. The record leaves the registry before its object
// is destroyed, so a nested request to remove the same id finds nothing.
void ObjectModule::RemoveObject(uint32_t id) {
  if (actions_) actions_->CancelObject(id);
  auto it = records_.find(id);
  if (it == records_.end()) return;
  std::unique_ptr<Record> rec = std::move(it->second);
  records_.erase(it);
  {
    // The lock covers only the screen bookkeeping; it is released before the object's destructor
    // runs.
    std::lock_guard<plat::RecursiveMutex> lock(renderLock_);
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

// Scans the whole registry. If several objects share the name, the first one met in iteration
// order is returned.
Entity* ObjectModule::FindObjectByName(const char* name) {
  if (!name) return nullptr;
  for (auto& [id, rec] : records_) {
    const char* own = rec->object->GetName();
    if (own && std::strcmp(own, name) == 0) return rec->object.get();
  }
  return nullptr;
}

// Climbs from the object through its parents to the nearest focusable one, so a part that takes no
// focus passes it to its container. 0 means none, or an unknown id.
uint32_t ObjectModule::FindFocusable(uint32_t id) {
  for (Entity* e = FindObjectById(id); e; e = e->GetParent()) {
    if (e->IsFocusable()) return e->GetId();
  }
  return 0;
}

// Must be called after an object's state changes: it marks the affected area dirty and lists the
// object again under its new depth and cells.
void ObjectModule::RefreshObject(Entity* obj) {
  if (!obj) return;
  Record* rec = Find(obj->GetId());
  // Ignores an object that is not registered here, including one whose id belongs to a different
  // object.
  if (!rec || rec->object.get() != obj) return;
  std::lock_guard<plat::RecursiveMutex> lock(renderLock_);
  const DrawState& now = obj->State();
  const Rect r = ScreenRect(now);
  const DrawState& old = rec->copy;
  // The old area needs repainting only if the box moved, turned or changed size; otherwise the new
  // area already covers it.
  if (old.x != now.x || old.y != now.y || old.width != now.width || old.height != now.height ||
      old.angle != now.angle) {
    AddDirty(ScreenRect(old));
  }
  AddDirty(r);
  // old is a reference to this copy, so the old area must be marked before the assignment.
  rec->copy = now;
  TakeOutRender(rec);
  if (Listable(now, r)) InsertRender(rec);
}

// Files entry index under its spans and cells. An entry that grows is filed again and its former
// filings stay, so an index may appear twice or under an old span; readers therefore check the
// rectangle itself.
void ObjectModule::FileDirty(uint32_t index) {
  const Rect& r = dirty_[index];
  dirtyHull_ = Union(dirtyHull_, r);
  dirtyCols_[SpanKey(r.left, r.right)].push_back(index);
  dirtyRows_[SpanKey(r.top, r.bottom)].push_back(index);
  if (cells_.empty()) return;
  int32_t x0, y0, x1, y1;
  CellRange(r, &x0, &y0, &x1, &y1);
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      std::vector<uint32_t>& cell = dirtyCells_[static_cast<size_t>(y) * gridCols_ + x];
      // Only the first filing in a cell notes it, so ClearDirty can empty just the used cells
      // instead of the whole grid.
      if (cell.empty()) touchedCells_.push_back(static_cast<uint32_t>(y * gridCols_ + x));
      cell.push_back(index);
    }
  }
}

void ObjectModule::ClearDirty() {
  dirty_.clear();
  dirtyHull_ = {};
  dirtyCols_.clear();
  dirtyRows_.clear();
  for (uint32_t c : touchedCells_) dirtyCells_[c].clear();
  touchedCells_.clear();
}

void ObjectModule::AddDirty(const Rect& r) {
  const Rect clipped = Intersect(r, view_);
  if (clipped.IsEmpty()) return;
  if (dirty_.empty()) {
    dirty_.push_back(clipped);
    FileDirty(0);
    return;
  }
  // The list merges r into its first entry that r covers, that covers r, or that shares r's
  // column or row span. Entries only ever grow, so each stays filed under every cell it covers;
  // the candidates are the entries filed in r's cells (containment needs overlap) and those
  // filed under r's spans, and the first of them in list order that qualifies takes r.
  auto qualifies = [&](uint32_t j) {
    const Rect& e = dirty_[j];
    const Rect u = Union(r, e);
    // Spans match even across a gap: columns 0 to 100 with rows 0 to 50 and rows 200 to 250 become
    // one entry with rows 0 to 250. The extra area is redrawn, but the list stays short.
    return u == r || u == e || (r.left == e.left && r.right == e.right) ||
           (r.top == e.top && r.bottom == e.bottom);
  };
  uint32_t first = UINT32_MAX;
  auto consider = [&](uint32_t j) {
    if (j < first && qualifies(j)) first = j;
  };
  // Span matches are looked up separately from the cells because such entries need not overlap r
  // at all.
  if (auto it = dirtyCols_.find(SpanKey(r.left, r.right)); it != dirtyCols_.end()) {
    for (uint32_t j : it->second) consider(j);
  }
  if (auto it = dirtyRows_.find(SpanKey(r.top, r.bottom)); it != dirtyRows_.end()) {
    for (uint32_t j : it->second) consider(j);
  }
  if (Meets(r, dirtyHull_) && !cells_.empty()) {
    int32_t x0, y0, x1, y1;
    CellRange(r, &x0, &y0, &x1, &y1);
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        for (uint32_t j : dirtyCells_[static_cast<size_t>(y) * gridCols_ + x]) consider(j);
      }
    }
  }
  if (first == UINT32_MAX) {
    dirty_.push_back(r);  // appended as given, not clipped to the view
    FileDirty(static_cast<uint32_t>(dirty_.size() - 1));
    return;
  }
  Rect& e = dirty_[first];
  const Rect u = Union(r, e);
  // Nothing grew, so the existing filings still hold and the entry need not be filed again.
  if (u == e) return;  // e covers r
  e = u;               // r covers e (u is r), or the spans match
  FileDirty(first);
}

// Tells whether an object's box meets any dirty rectangle. b must be the bounding rectangle of s;
// it selects the cells, and the exact test for a turned box runs only on entries found there.
// Without a grid the answer is false.
bool ObjectModule::DirtyMeets(const DrawState& s, const Rect& b) const {
  // A turned box lies inside its bounding square, so the square's miss is the box's miss.
  if (!Meets(b, dirtyHull_) || cells_.empty()) return false;
  int32_t x0, y0, x1, y1;
  CellRange(b, &x0, &y0, &x1, &y1);
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      for (uint32_t j : dirtyCells_[static_cast<size_t>(y) * gridCols_ + x]) {
        const Rect& r = dirty_[j];
        if (s.angle == 0.0 ? Meets(b, r) : BoxMeetsRect(s, r)) return true;
      }
    }
  }
  return false;
}

// Rebuilds the render list and both grids for the current view, keeping the dirty entries already
// collected. Listable objects are also marked dirty, since a changed view moves what is on screen.
void ObjectModule::Relist() {
  std::lock_guard<plat::RecursiveMutex> lock(renderLock_);
  render_.clear();
  // Rounds up so that a partial cell at the edge counts. The minimum of 1 keeps the clamp in
  // CellRange valid for an empty view.
  gridCols_ = std::max(1, (view_.Width() + kCellSize - 1) / kCellSize);
  gridRows_ = std::max(1, (view_.Height() + kCellSize - 1) / kCellSize);
  cells_.assign(static_cast<size_t>(gridCols_) * gridRows_, {});
  // The dirty entries are filed again on the new grid.
  std::vector<Rect> pending;
  // The entries are moved aside first because ClearDirty would lose them, and ClearDirty must run
  // before the grid is resized because touchedCells_ holds indices into the old one.
  pending.swap(dirty_);
  ClearDirty();
  dirtyCells_.assign(cells_.size(), {});
  for (const Rect& r : pending) {
    dirty_.push_back(r);
    FileDirty(static_cast<uint32_t>(dirty_.size() - 1));
  }
  for (auto& [id, rec] : records_) {
    // render_ and the cells were emptied wholesale, so the flag is reset directly instead of
    // through TakeOutRender.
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
  // An odd size puts the extra pixel left of the centre: with centre 0, width 5 gives -3 to 2 and
  // width 4 gives -2 to 2.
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

// Draws at once instead of waiting for the next tick.
void ObjectModule::RedrawAll() {
  AddDirty(view_);
  Render();
}

// The search starts at 0, so a layer that is empty or has only negative depths gives 0.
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

// Compares live states in listed order, so an object whose depth changed without a refresh can
// make this false. Equal depths are accepted.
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

// Takes view coordinates and returns the topmost enabled object under the point, or null. Objects
// with a body are passed over, so the hit goes to the body, as with a message board and its
// canvas.
Entity* ObjectModule::HitTest(int32_t x, int32_t y) {
  std::lock_guard<plat::RecursiveMutex> lock(renderLock_);
  const int32_t px = x + view_.left;
  const int32_t py = y + view_.top;
  Entity* best = nullptr;
  uint32_t bestLayer = 0;
  // The floor applies only in layer 0, where a hit must lie above it; any hit in a higher layer
  // wins whatever its depth.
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

// Returns the handler's result, or 0 when the event is null or its target no longer exists, which
// can happen to an event that waited in the queue.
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

// Queues a pool copy, so the caller may reuse or drop its event straight away. Returns 0 for a
// null event, before Load, or when the pool gives no block.
int ObjectModule::PostEventCopy(const EngineEvent* ev) {
  if (!ev || !eventPool_) return 0;
  auto* copy = static_cast<EngineEvent*>(eventPool_->Alloc(sizeof(EngineEvent)));
  if (!copy) return 0;
  *copy = *ev;
  if (GetCore()) {
    PostEvent(kObjectModuleId, kMsgDeliverEvent, reinterpret_cast<uintptr_t>(copy), 0);
  } else {
    eventPool_->Free(copy);
  }
  return 1;
}

void ObjectModule::Render() {
  // While minimised the dirty entries are kept, so the changes are drawn by the first pass after
  // that.
  if (dirty_.empty() || minimised_ || !drawPool_) return;
  auto list = std::make_unique<DrawList>();
  {
    std::lock_guard<plat::RecursiveMutex> lock(renderLock_);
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
        // Dirty entries are in engine coordinates, while the list uses coordinates relative to the
        // view's corner.
        list->rects.push_back(
            {r.left - view_.left, r.top - view_.top, r.right - view_.left, r.bottom - view_.top});
      }
    }
    // Points at the link to fill next, so records are appended in order without a special case for
    // the first. Order matters because later records lie above earlier ones.
    DrawRecord** tail = &list->first;
    // Whether a listed record is drawn: it has a picture and its box meets the dirty area.
    auto drawn = [&](Record* rec) {
      if (!rec->inRender) return false;
      Entity* e = rec->object.get();
      if (!e->GetImageHolder()) return false;
      const DrawState& s = e->State();
      return fullRedraw_ || DirtyMeets(s, BoundingRect(s));
    };
    auto emit = [&](Record* rec) {
      Entity* e = rec->object.get();
      void* block = drawPool_->Alloc(sizeof(DrawRecord));
      if (!block) return;  // without memory the object is left out of this pass
      auto* d = new (block) DrawRecord;
      // The state is copied, so shifting it into view coordinates leaves the object unchanged.
      d->state = e->State();
      d->state.x -= view_.left;
      d->state.y -= view_.top;
      d->image = e->GetImageHolder();
      *tail = d;
      tail = &d->next;
    };
    // A small dirty area draws only the objects filed in the cells it covers, in render order;
    // a large one walks the whole render list.
    int64_t dirtyArea = 0;
    for (const Rect& r : area) {
      // Entries may reach past the view, so each is clipped before its area is counted.
      const Rect c = Intersect(r, view_);
      dirtyArea += static_cast<int64_t>(c.Width()) * c.Height();
    }
    const int64_t viewArea = static_cast<int64_t>(view_.Width()) * view_.Height();
    // The limit is a quarter of the view. In an 800 by 600 view, a 400 by 300 area gives 120000 *
    // 4 = 480000 and walks the whole list; 300 by 300 gives 360000 and uses the cells.
    if (fullRedraw_ || cells_.empty() || dirtyArea * 4 >= viewArea) {
      for (const auto& [key, rec] : render_) {
        if (drawn(rec)) emit(rec);
      }
    } else {
      ++renderStamp_;
      // Sorted by value: the keys lie side by side instead of behind each record.
      std::vector<std::pair<RenderKey, Record*>> hits;
      for (const Rect& r : area) {
        int32_t x0, y0, x1, y1;
        CellRange(r, &x0, &y0, &x1, &y1);
        for (int32_t y = y0; y <= y1; ++y) {
          for (int32_t x = x0; x <= x1; ++x) {
            for (const CellEntry& entry : cells_[static_cast<size_t>(y) * gridCols_ + x]) {
              // The box filed with the entry rejects most neighbours without touching them.
              if (!Meets(entry.bounds, r)) continue;
              Record* rec = entry.rec;
              if (rec->stamp == renderStamp_) continue;
              // Marks the record for this pass, since it can be filed in several cells and met by
              // several rectangles, yet must be drawn once. It comes after the bounds test, so a
              // miss against one rectangle leaves the record open to the next.
              rec->stamp = renderStamp_;
              if (drawn(rec)) hits.emplace_back(rec->key, rec);
            }
          }
        }
      }
      // Hits arrive in cell order, so they are sorted back into render order.
      std::sort(hits.begin(), hits.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& hit : hits) emit(hit.second);
    }
    ClearDirty();
  }
  // The paint module owns the list from here; without one it is freed now.
  if (GetCore() && FindModule(kPaintModuleId)) {
    SendModuleMessage(kPaintModuleId, kMsgDrawList, reinterpret_cast<uintptr_t>(list.release()), 0);
  }
}

}  // namespace engine
