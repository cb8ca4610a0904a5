// ObjectModule: owns every engine object, gives it its id, finds objects by id or name,
// delivers engine events, answers which object lies under a point, and turns dirty rectangles
// into draw lists for the paint module: once per tick, in (layer, z, id) order.
//
// engine/objects/ (entities and widgets) uses core/, resources/, text/ and graphics/, and
// reaches the input and sound modules above it through core/'s InputService and SoundService
// (engine folders: core -> resources -> text -> graphics -> objects -> sound -> host).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/draw_list.h"
#include "engine/core/engine_module.h"
#include "engine/core/rect.h"
#include "engine/objects/entity.h"
#include "platform/sync.h"

namespace engine {

class FontEngine;

// The timed actions that ObjectModule runs each tick. The animation layer installs one.
class ActionRunner {
 public:
  virtual ~ActionRunner() = default;
  // Messages kMsgFirstActionCode to kMsgLastActionCode.
  virtual int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t l) = 0;
  virtual void Run(uint64_t now) = 0;
  // Cancels every action of an object that is going away.
  virtual void CancelObject(uint32_t id) = 0;
  virtual uint32_t Count() const = 0;
  // Drops every action at unload.
  virtual void Clear() = 0;
};

class ObjectModule : public EngineModule {
 public:
  static constexpr uint32_t kQueueLimit = 1048576;
  static constexpr double kDefaultHitTestFloor = -9999999.99999;

  ObjectModule();
  ~ObjectModule() override;

  bool Load() override;
  bool Unload() override;
  // Queued messages, then the timed actions, then the render pass.
  bool OnTick() override;
  uint32_t GetID() const override { return kObjectModuleId; }
  const char* GetName() const override { return "ObjectModule"; }
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t l) override;
  uint32_t GetQueueLimit() const override { return kQueueLimit; }

  // Registers an object and takes ownership of it; the creator's owner (if any) becomes its
  // owner. Returns the object.
  virtual Entity* AddObject(std::unique_ptr<Entity> obj, Entity* creator);
  template <typename T>
  T* Add(std::unique_ptr<T> obj, Entity* creator = nullptr) {
    T* raw = obj.get();
    AddObject(std::move(obj), creator);
    return raw;
  }
  virtual Entity* CreateEntity(Entity* creator);
  // Unregisters and destroys the object; an unknown id does nothing.
  virtual void RemoveObject(uint32_t id);
  // The enabled object without a body under a window point: highest layer, then highest z.
  virtual Entity* HitTest(int32_t x, int32_t y);
  virtual uint32_t FindFocusable(uint32_t id);
  virtual Entity* FindObjectByName(const char* name);
  virtual Entity* FindObjectById(uint32_t id);
  virtual void SetViewSize(int32_t w, int32_t h);
  virtual void SetViewCentre(int32_t x, int32_t y);
  virtual void RedrawAll();
  virtual double TopZInLayer(uint32_t layer);
  virtual int32_t RenderIndexOf(uint32_t id);
  virtual bool IsRenderOrderValid();
  virtual void SetHitTestFloor(double floor) { hitTestFloor_ = floor; }
  virtual void SetFullRedraw(bool on) { fullRedraw_ = on; }
  virtual void RefreshObject(Entity* obj);
  virtual int DeliverEvent(const EngineEvent* ev);
  virtual int PostEventCopy(const EngineEvent* ev);
  virtual int DeliverActionEvent(const EngineEvent* ev);

  Rect GetViewRect() const { return view_; }
  size_t GetObjectCount() const { return records_.size(); }
  uint32_t GetActionCount() const { return actions_ ? actions_->Count() : 0; }
  void Render();
  // While the window is minimised the render pass keeps its dirty rectangles for later.
  void SetMinimised(bool minimised) { minimised_ = minimised; }
  void SetActionRunner(std::unique_ptr<ActionRunner> runner) { actions_ = std::move(runner); }
  ActionRunner* GetActionRunner() const { return actions_.get(); }
  // A fresh 64-bit key for a timed action or group; keys are never reused, so a cancel that
  // names an old key finds nothing.
  uint64_t NewActionKey() { return ++actionKey_; }
  // Marks a rectangle (engine coordinates) for redrawing, merging it into the list.
  void AddDirty(const Rect& r);
  const std::vector<Rect>& DirtyRects() const { return dirty_; }
  size_t RenderCount() const { return render_.size(); }
  BlockPool* EventPool() const { return eventPool_.get(); }
  // The one font engine every text entity of the module draws with; made on first use.
  FontEngine* GetFontEngine();

 private:
  struct Record;
  // Render order: layer, then z, then id, as of the last insertion.
  struct RenderKey {
    uint32_t layer;
    uint64_t zOrder;  // z mapped onto integers in the same order
    uint32_t id;
    bool operator<(const RenderKey& o) const;
  };
  static uint64_t ZOrder(double z);
  static uint64_t SpanKey(int32_t a, int32_t b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
  }
  // The dirty list's index: every entry filed under the grid cells it covers and under its
  // column and row spans, so that merging and the render pass's tests look only nearby.
  void FileDirty(uint32_t index);
  void ClearDirty();
  bool DirtyMeets(const DrawState& s, const Rect& bounds) const;

  Record* Find(uint32_t id);
  void InsertRender(Record* rec);
  void TakeOutRender(Record* rec);
  void Relist();
  bool Listable(const DrawState& s, const Rect& screen) const;
  // The grid cells (clamped to the view's grid) that a rectangle covers.
  void CellRange(const Rect& r, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) const;

  std::map<uint32_t, std::unique_ptr<Record>> records_;  // id order is registration order
  uint32_t lastId_ = 0;
  std::map<RenderKey, Record*> render_;
  // The render list filed by a coarse grid over the view, by each record's bounding rectangle
  // when it was listed, so that a small dirty area finds its objects without walking them all.
  static constexpr int32_t kCellSize = 32;
  struct CellEntry {
    Record* rec;
    Rect bounds;  // the record's bounding rectangle when it was listed
  };
  std::vector<std::vector<CellEntry>> cells_;
  int32_t gridCols_ = 0;
  int32_t gridRows_ = 0;
  uint64_t renderStamp_ = 0;
  plat::RecursiveMutex renderLock_;
  std::unique_ptr<BlockPool> eventPool_;
  std::unique_ptr<BlockPool> drawPool_;
  int32_t centreX_ = 0;
  int32_t centreY_ = 0;
  Rect view_;
  std::vector<Rect> dirty_;
  Rect dirtyHull_;
  std::vector<std::vector<uint32_t>> dirtyCells_;
  std::vector<uint32_t> touchedCells_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> dirtyCols_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> dirtyRows_;
  bool fullRedraw_ = false;
  bool minimised_ = false;
  double hitTestFloor_ = kDefaultHitTestFloor;
  std::unique_ptr<ActionRunner> actions_;
  uint64_t actionKey_ = 0;
  std::unique_ptr<FontEngine> fontEngine_;
};

// Whether the turned box of a state meets a rectangle (the render pass's test).
bool BoxMeetsRect(const DrawState& s, const Rect& r);

}  // namespace engine
