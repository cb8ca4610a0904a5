// EngineObject: an entity that reaches the whole engine through its core. It adds no data, only
// services: the modules, the core's settings, object look-ups and destruction, sound, and the
// timed actions and their groups.
#pragma once

#include <cstdint>

#include "engine/graphics/image.h"
#include "engine/objects/entity.h"
#include "engine/objects/timed_action.h"
#include "platform/window.h"

namespace engine {

class EngineModule;
class MessageBoard;
class SoundService;
class PictureEntity;
class TextEntity;

class EngineObject : public Entity {
 public:
  // Modules and core.
  virtual EngineModule* GetPaintModule() const;
  virtual EngineModule* GetResourceModule() const;
  virtual SoundService* GetMusicModule() const;
  virtual EngineModule* GetInputModule() const;
  virtual uint32_t Now() const;
  virtual void SetInt(uint32_t key, int value);
  virtual int GetInt(uint32_t key) const;  // -2 without a core
  virtual void SetString(uint32_t key, const char* text);
  virtual const char* GetString(uint32_t key) const;  // null without a core
  // Sends {GetInt(16), GetInt(17), wparam, lparam} when both are set.
  virtual void Notify(uintptr_t wparam, uintptr_t lparam);

  // Boards and the system overlay (system_overlay.cpp). A message board has OK and Cancel when
  // their events are given and a countdown when seconds > 0; the details board shows the
  // engine's counters once. A null text shows the system board with its previous content, and
  // seconds > 0 hides it again after that many seconds unless it is closed first.
  virtual MessageBoard* ShowMessageBoard(const char* text, const EngineEvent* okEvent,
                                         const EngineEvent* cancelEvent, int seconds);
  virtual MessageBoard* ShowSystemDetails();
  virtual void ShowSystemNote(bool show);
  virtual void ShowSystemBoard(const char* text, int seconds);
  virtual void CloseSystemBoard();
  virtual TextEntity* GetSystemBoard() const;  // null before its first use
  virtual Rect* GetViewRect(Rect* out) const;
  virtual void RedrawAll();

  // Screen, background and resources.
  virtual int GetScreenWidth() const;
  virtual int GetScreenHeight() const;
  virtual void ClearBackground(uint32_t colorref);
  // A width or height below 1 stands for the screen's.
  virtual void DrawBackground(const ImageRef* ref, int x, int y, int w, int h, double angle);
  // The first word of the key the file was registered under; 0 when it cannot be opened.
  virtual uint32_t AddResourceFile(const char* path, const char* alias);
  virtual uint32_t AddResourceDirectory(const char* path);
  virtual uint32_t AddResourcePack(const char* path);
  // The pack's length comes with it, so that its reader stays inside the block.
  virtual uint32_t AddResourcePackInMemory(const uint8_t* block, size_t length);
  // Logs a missing picture or a frame out of range to the run log; out is filled either way.
  virtual ImageRef* GetImageRef(ImageRef* out, const char* name, int frame);
  virtual uint8_t* GetResourceData(const char* name);
  // Drops the picture from the image cache; with alsoData the resource module also lets go of
  // the file bytes it keeps for the picture, so the next look-up reads the file again.
  virtual void UnloadImage(const char* name, bool alsoData = false);
  // Writes the picture as a .pps file (smallest mode); 1 only when the whole file was written.
  virtual int SaveImage(const char* name, const char* fileName);

  // Input.
  virtual void SubscribeListener(uint32_t code, const EngineEvent* params);
  virtual void UnsubscribeListener(uint32_t code);
  virtual uint32_t SetListener(uint32_t id);
  virtual void SetModal(uint32_t id);
  virtual void ReTrack();
  virtual uint32_t SetFocusObject(uint32_t id);
  // The window's cursor while no object is named "object_cursor" (null: the arrow). The
  // cursor must live as long as the window may show it: take system shapes from StockCursor.
  virtual void SetCursor(const plat::Cursor* cursor);
  // Makes the cursor from a picture file in any format the engine decodes (.pps, png, bmp, ico,
  // ...), with the picture's hot spot or, without one, its top-left pixel. A file loaded once is
  // kept for the rest of the run and reused. False, with a run-log line, when there is no paint
  // module or the file cannot be read or decoded; the cursor then stays as it was.
  virtual bool SetCursorFromFile(const char* path);
  virtual void ShowSystemCursor(bool on);
  // The shared system cursor of a shape (arrow, hand, wait; Image gives the arrow), made on
  // first use and kept for the rest of the run.
  static const plat::Cursor* StockCursor(plat::CursorShape shape);
  virtual InputState* GetInputState(InputState* out) const;

  // Objects.
  virtual Entity* CreateEntity();
  virtual PictureEntity* CreatePicture(const ImageRef* ref);
  virtual TextEntity* CreateText(int w, int h, uint32_t backColor);
  // A blurred black silhouette of obj's picture, two pixels right and below it and linked to
  // it; null when obj shows no picture.
  virtual TextEntity* MakeShadow(Entity* obj);
  virtual Entity* FindObjectByName(const char* name) const;
  virtual Entity* FindObjectById(uint32_t id) const;
  // Deferred: hidden now, removed on the next tick. Otherwise removed before returning.
  virtual void DestroyObject(Entity* obj, bool deferred);

  // Sound.
  virtual uint32_t PlaySound(const char* name, int plays, const EngineEvent* event);
  virtual void StopSound(uint32_t channel);
  virtual void ResumeSound(uint32_t channel, int restart);
  virtual void PauseSound(uint32_t channel);
  virtual void UnloadSound(const char* name);
  virtual void StopAllSounds();
  virtual void SetMute(int flag);

  // Timed-action control; everything is posted and takes effect on the next tick.
  virtual ActionGroup* BeginGroup();
  virtual ActionGroup* NextGroup();
  virtual void EndGroup();
  virtual void CancelGroup(ActionGroup* group);
  virtual void CancelActionsOf(uint32_t id);
  // The whole 64-bit key is passed on.
  virtual void CancelAction(uint64_t key);
  virtual uint32_t GetMinActionTime() const { return 30; }

  // Timed actions. Each returns the action's key, or 0 when it refuses or has no record.
  virtual uint64_t PulseOpacity(Entity* obj, double step, uint32_t count, uint32_t interval,
                                double max, double min, const EngineEvent* event);
  virtual uint64_t RotateTo(Entity* obj, double step, double targetAngle, uint32_t interval,
                            const EngineEvent* event);
  virtual uint64_t FadeTo(Entity* obj, double step, double targetOpacity, uint32_t interval,
                          const EngineEvent* event);
  virtual uint64_t SetVisibleLater(Entity* obj, bool show, const EngineEvent* event);
  virtual uint64_t SlideTo(Entity* obj, int targetX, int targetY, double speed, double acceleration,
                           double speedLimit, const EngineEvent* event);
  virtual uint64_t Wait(uint32_t ms, const EngineEvent* event);
  virtual uint64_t WaitClock(uint32_t ms, const EngineEvent* event);
  virtual uint64_t RepeatEvent(uint32_t period, int32_t count, const EngineEvent* event);
  virtual uint64_t PlayFrames(PictureEntity* obj, uint32_t mode, int32_t value, uint32_t startFrame,
                              uint32_t interval, const EngineEvent* event);
  virtual uint64_t PlaySoundLater(const char* name, uint32_t option, const EngineEvent* event);
  virtual uint64_t DestroyLater(Entity* obj, const EngineEvent* event);
  virtual uint64_t ResizeTo(Entity* obj, int w0, int h0, int targetW, int targetH, int stepW,
                            int stepH, const EngineEvent* event);
  virtual uint64_t Flip(PictureEntity* obj, int angleStep, int totalAngle, const ImageRef* other,
                        uint32_t interval, const EngineEvent* event);
  // data is copied; a block over kCallLaterLimit bytes is refused.
  static constexpr uint32_t kCallLaterLimit = 60;
  virtual uint64_t CallLater(void (*fn)(void*), const void* data, uint32_t size);

 private:
  TimedActionRunner* Runner() const;
  // Takes a record for obj (may be null) with the given interval and completion event.
  TimedAction* Start(Entity* obj, uint32_t interval, const EngineEvent* event, ActionStep step);
  uint64_t Post(TimedAction* a);
  uint32_t AtLeastMin(uint32_t interval) const {
    return interval < GetMinActionTime() ? GetMinActionTime() : interval;
  }
};

}  // namespace engine
