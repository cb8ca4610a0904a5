/*
 * Gives engine objects short calls to the core's modules and builds the timed actions that
 * animate, wait, repeat events or run a function. The module calls look their module up each time
 * and do nothing, or return a neutral value, when it is absent. For a timed action, Start creates
 * it with its step function, Build lays a parameter block into its bytes, and Post sends it to the
 * object module as a message. On later ticks the step function reads and updates the same block
 * and returns nonzero once the action is finished. The block carries no type of its own, so the
 * type given to Build must be the one the step function passes to Params.
 */
#include "engine/objects/engine_object.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/core/input_service.h"
#include "engine/core/log.h"
#include "engine/core/module_ids.h"
#include "engine/core/res_key.h"
#include "engine/core/sound_service.h"
#include "engine/graphics/paint_module.h"
#include "engine/graphics/pps_image.h"
#include "engine/objects/object_module.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "engine/resources/resource_module.h"
#include "platform/fs.h"

namespace engine {

namespace {

// Parameter blocks of the action kinds, built in place inside TimedAction::parameters.
template <typename T>
T* Params(uint8_t* block) {
  // A block type that is too large or too strictly aligned for the action's byte array stops the
  // build instead of overrunning it at run time.
  static_assert(sizeof(T) <= kActionParamBytes);
  static_assert(alignof(T) <= 8);
  // The object was constructed inside a byte array, so std::launder is needed to get a valid
  // pointer to it from the array's address.
  return std::launder(reinterpret_cast<T*>(block));
}

// The sign of step is the present direction, and count is the number of turns at max still to
// come; StepPulse changes both.
struct PulseParams {
  double step, max, min;
  uint32_t count;
};
struct TurnParams {  // rotation and fading
  double step, target;
};
struct VisibleParams {
  uint32_t show;
};
struct SlideParams {
  double speed, acceleration, limit, tx, ty;
};
// Shared by two steps: StepWait compares ms with the action's elapsed time, while StepWaitClock
// measures from startClock on the core's clock.
struct WaitParams {
  uint32_t ms;
  uint32_t startClock;
};
// fired counts the events already delivered. A count of zero or less means that the repetition has
// no end.
struct RepeatParams {
  uint32_t period;
  int32_t count;
  uint32_t fired;
  EngineEvent event;
};
// The fields change meaning with the mode: value is a number of loops in mode 0, a distance in
// frames in mode 1, the frame to show in mode 3 and a number of steps in mode 4, where duration
// becomes the step counter.
struct FrameParams {
  uint32_t startFrame, mode;
  int32_t value;
  uint32_t duration;
};
struct SoundParams {
  char name[32];
  uint32_t option;
  EngineEvent event;
};
struct ResizeParams {
  int cw, ch, tw, th, sw, sh;
};
// other holds whichever picture is not on show, and face is 0 while the picture that was there at
// the start is showing.
struct FlipParams {
  int step, total, face, fullWidth;
  double angle;
  ImageRef other;
};
struct CallParams {
  void (*fn)(void*);
  uint32_t size;
  // Aligned to 8 bytes so that the called function can use a copied structure in place.
  alignas(8) uint8_t data[EngineObject::kCallLaterLimit];
};

template <typename T>
T* Build(TimedAction* a) {
  static_assert(sizeof(T) <= kActionParamBytes);
  // The parentheses value-initialise the block, so plain fields start at zero. RepeatEvent relies
  // on this for fired, which it never sets.
  return new (a->parameters) T();
}

int StepPulse(Entity* obj, uint8_t* block, GameCore*, uint32_t) {
  auto* p = Params<PulseParams>(block);
  double o = obj->GetOpacity() + p->step;
  if (o <= p->min) {
    o = p->min;
    if (p->step < 0) p->step = -p->step;
  } else if (o > p->max) {
    o = p->max;
    if (p->step > 0) {
      p->step = -p->step;
      if (p->count > 0) --p->count;
    }
  }
  obj->SetOpacity(o);
  obj->Refresh();
  return p->count == 0;
}

int StepRotate(Entity* obj, uint8_t* block, GameCore*, uint32_t) {
  auto* p = Params<TurnParams>(block);
  obj->Rotate(p->step);
  int done = 0;
  // Both sides are cut to whole numbers. With a target of 90 and a step of 10, a turn from 85 to
  // 95 leaves a gap of 5, which is below 10, so the angle is set to exactly 90.
  if (std::abs(static_cast<int>(obj->GetAngle() - p->target)) <
      std::abs(static_cast<int>(p->step))) {
    obj->SetAngle(p->target);
    done = 1;
  }
  obj->Refresh();
  return done;
}

int StepFade(Entity* obj, uint8_t* block, GameCore*, uint32_t) {
  auto* p = Params<TurnParams>(block);
  const double o = obj->GetOpacity();
  // The end is tested before moving, so the exact target is set one tick after it is reached or
  // passed. From 0 with step 0.5 and target 0.75 the object shows 0.5, then 1.0, then 0.75.
  if ((p->step < 0 && o <= p->target) || (p->step > 0 && o >= p->target)) {
    obj->SetOpacity(p->target);
    obj->Refresh();
    return 1;
  }
  double n = o + p->step;
  if (n < 0.0) n = 0.0;
  if (n > 1.0) n = 1.0;
  obj->SetOpacity(n);
  obj->Refresh();
  return 0;
}

int StepVisible(Entity* obj, uint8_t* block, GameCore*, uint32_t) {
  if (Params<VisibleParams>(block)->show) {
    obj->Show();
  } else {
    obj->Hide();
  }
  obj->Refresh();
  return 1;
}

int StepSlide(Entity* obj, uint8_t* block, GameCore*, uint32_t) {
  auto* p = Params<SlideParams>(block);
  // The speed grows before the move, so a slide with speed 2 and acceleration 1 covers 3 on its
  // first tick. The limit is applied only when there is an acceleration.
  p->speed += p->acceleration;
  if (p->acceleration > 0 && p->speed > p->limit) p->speed = p->limit;
  if (p->acceleration < 0 && p->speed < p->limit) p->speed = p->limit;
  const double x = obj->GetX();
  const double y = obj->GetY();
  double nx = x;
  double ny = y;
  // An object already level with the target on one axis moves along the other axis alone; the
  // diagonal case below would need a distance for both.
  if (x == p->tx) {
    if (y != p->ty) {
      if (std::abs(static_cast<int>(y - p->ty)) <= p->speed) {
        ny = p->ty;
      } else {
        ny = y + (p->ty > y ? p->speed : -p->speed);
      }
    }
  } else if (y == p->ty) {
    if (std::abs(static_cast<int>(x - p->tx)) <= p->speed) {
      nx = p->tx;
    } else {
      nx = x + (p->tx > x ? p->speed : -p->speed);
    }
  } else {
    const double dx = x - p->tx;
    const double dy = y - p->ty;
    const int d = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    // The move is split in proportion to the distance: from (0, 0) to (30, 40) at speed 10, d is
    // 50 and the step is (6, 8). When d is cut to 0 the test fails, because SlideTo gives no
    // negative speed, so the object lands on the target and nothing is divided by zero.
    if (p->speed < d) {
      nx = x + (p->tx - x) / d * p->speed;
      ny = y + (p->ty - y) / d * p->speed;
    } else {
      nx = p->tx;
      ny = p->ty;
    }
  }
  obj->MoveTo(nx, ny);
  obj->Refresh();
  // Comparing doubles for equality works here because the last move assigns the target itself
  // instead of computing it.
  return nx == p->tx && ny == p->ty;
}

int StepWait(Entity*, uint8_t* block, GameCore*, uint32_t elapsed) {
  return elapsed >= Params<WaitParams>(block)->ms;
}

int StepWaitClock(Entity*, uint8_t* block, GameCore* core, uint32_t) {
  auto* p = Params<WaitParams>(block);
  const auto now = static_cast<uint32_t>(core ? core->Now() : 0);
  // The unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFFF0 and a present
  // time of 0x10 give 32. The comparison is strict, so a wait of 100 ends when 101 have passed.
  return now - p->startClock > p->ms;
}

// elapsed / period is the number of events due so far. With a period of 100, 350 elapsed and one
// event fired, three are due and two go out in this call. RepeatEvent refuses a zero period, which
// this division depends on.
int StepRepeat(Entity* obj, uint8_t* block, GameCore* core, uint32_t elapsed) {
  auto* p = Params<RepeatParams>(block);
  auto* objects = core ? dynamic_cast<ObjectModule*>(core->FindModule(kObjectModuleId)) : nullptr;
  // Late ticks catch up on the missed events, never beyond the count.
  while (p->fired < elapsed / p->period &&
         (p->count <= 0 || p->fired < static_cast<uint32_t>(p->count))) {
    obj->HandleEvent(&p->event);
    ++p->fired;
    // A handler may remove the receiver at once. The removal has cancelled this action, so the
    // catch-up ends here and the next walk finishes it.
    if (objects && objects->FindObjectById(p->event.target) != obj) return 0;
  }
  return p->count > 0 && p->fired >= static_cast<uint32_t>(p->count);
}

int StepFrames(Entity* obj, uint8_t* block, GameCore*, uint32_t elapsed) {
  // The cast is unchecked and holds because PlayFrames accepts only a PictureEntity.
  auto* pic = static_cast<PictureEntity*>(obj);
  auto* p = Params<FrameParams>(block);
  if (!pic->GetImageHolder()->IsCurrent()) return 1;
  switch (p->mode) {
    case 0:
    case 1:
    case 2: {
      const int before = pic->GetFrame();
      pic->SetFrameAtTime(elapsed, static_cast<int>(p->startFrame));
      // A duration of 0 means that the animation in these modes runs without an end of its own.
      if (p->duration != 0 && elapsed >= p->duration) {
        const int count = pic->GetFrameCount();
        if (p->mode == 0 && count > 0) {
          // Whole loops end on the frame before the starting one: with 5 frames and start 2 this
          // is (5 + 2 - 1) % 5 = 1, and with start 0 it is 4.
          pic->SetFrame((count + static_cast<int>(p->startFrame) - 1) % count);
        } else if (p->mode == 2) {
          pic->SetFrame(p->value);
        }
        pic->Refresh();
        return 1;
      }
      // Ticks can come more often than frame changes, so a redraw is asked for only when the frame
      // differs.
      if (pic->GetFrame() != before) pic->Refresh();
      return 0;
    }
    case 3:
      pic->SetFrame(p->value);
      pic->Refresh();
      return 1;
    case 4:
      pic->NextFrame();
      pic->Refresh();
      ++p->duration;  // counts the steps taken
      return p->value <= 0 || p->duration >= static_cast<uint32_t>(p->value);
    default:
      return 0;
  }
}

int StepSound(Entity*, uint8_t* block, GameCore* core, uint32_t) {
  auto* p = Params<SoundParams>(block);
  auto* music = core ? dynamic_cast<SoundService*>(core->FindModule(kMusicModuleId)) : nullptr;
  // When PlaySoundLater got no event, the code in the block is zero, and the sound service is
  // given null instead of an empty event.
  if (music) music->Play(p->name, static_cast<int>(p->option), p->event.code ? &p->event : nullptr);
  return 1;
}

int StepDestroy(Entity* obj, uint8_t*, GameCore* core, uint32_t) {
  // The removal is posted by id instead of being carried out in the middle of the object's own
  // step.
  if (core) core->PostEvent(kObjectModuleId, kMsgRemoveObject, obj->GetId(), 0);
  return 1;
}

// Moves v towards target without passing it: 95 towards 100 by 10 gives 100, and so does 105. The
// step must not be negative, and a step of 0 leaves a differing value where it is.
int Toward(int v, int target, int step) {
  if (v > target) return v - step <= target ? target : v - step;
  return v + step >= target ? target : v + step;
}

int StepResize(Entity* obj, uint8_t* block, GameCore*, uint32_t) {
  auto* p = Params<ResizeParams>(block);
  // The size advances only if the object really has the size set last; otherwise this tick just
  // applies cw and ch. An object 100 wide, resized from 50 to 70 by 10, therefore shows 50, 60 and
  // 70.
  if (static_cast<int>(obj->GetWidth()) == p->cw && static_cast<int>(obj->GetHeight()) == p->ch) {
    p->cw = Toward(p->cw, p->tw, p->sw);
    p->ch = Toward(p->ch, p->th, p->sh);
  }
  // Also puts back a size that something else changed meanwhile.
  obj->Resize(p->cw, p->ch);
  obj->Refresh();
  return p->cw == p->tw && p->ch == p->th;
}

// Imitates a turning card by narrowing the picture to the cosine of the angle: a full width of 200
// becomes about 100 at 60 degrees. A negative cosine means that the back faces the viewer, so the
// pictures are exchanged when its sign and face disagree.
int StepFlip(Entity* obj, uint8_t* block, GameCore*, uint32_t) {
  auto* pic = static_cast<PictureEntity*>(obj);
  auto* p = Params<FlipParams>(block);
  if (p->angle == 0) {
    pic->Resize(p->fullWidth, pic->GetHeight());
  } else {
    if (p->angle > p->total) p->angle = p->total;
    // Degrees to radians in single precision, so that 90 degrees lands just past the quarter
    // turn and the face changes there.
    const double c = std::cos(static_cast<float>(p->angle) * 0.0174532924f);
    if ((c >= 0 && p->face == 1) || (c < 0 && p->face == 0)) {
      ImageRef shown;
      // The picture on show is fetched before SetImage replaces it, then kept in other, so that a
      // turn past 270 degrees can bring it back.
      pic->GetImageRef(&shown);
      pic->SetImage(&p->other, false);
      p->other = shown;
      p->face ^= 1;
    }
    pic->Resize(std::abs(c) * p->fullWidth, pic->GetHeight());
  }
  pic->Refresh();
  p->angle += p->step;
  return p->angle >= p->total;
}

int StepCall(Entity*, uint8_t* block, GameCore*, uint32_t) {
  auto* p = Params<CallParams>(block);
  // The function receives a pointer into the action's own block, not to the caller's data.
  if (p->fn) p->fn(p->data);
  return 1;
}

}  // namespace

// --- modules and core ---

EngineModule* EngineObject::GetPaintModule() const {
  return GetCore() ? GetCore()->FindModule(kPaintModuleId) : nullptr;
}
EngineModule* EngineObject::GetResourceModule() const {
  return GetCore() ? GetCore()->FindModule(kResourceModuleId) : nullptr;
}
SoundService* EngineObject::GetMusicModule() const {
  // The cast also gives null when the module found under this id is not a SoundService, so callers
  // need only one test.
  return GetCore() ? dynamic_cast<SoundService*>(GetCore()->FindModule(kMusicModuleId)) : nullptr;
}
EngineModule* EngineObject::GetInputModule() const {
  return GetCore() ? GetCore()->FindModule(kInputModuleId) : nullptr;
}
uint32_t EngineObject::Now() const {
  return GetCore() ? static_cast<uint32_t>(GetCore()->Now()) : 0;
}
void EngineObject::SetInt(uint32_t key, int value) {
  if (GetCore()) GetCore()->SetInt(static_cast<int32_t>(key), value);
}
int EngineObject::GetInt(uint32_t key) const {
  // Without a core the result is -2, which Notify rejects along with other values that are not
  // positive.
  return GetCore() ? GetCore()->GetInt(static_cast<int32_t>(key)) : -2;
}
void EngineObject::SetString(uint32_t key, const char* text) {
  if (GetCore()) GetCore()->SetString(static_cast<int32_t>(key), text ? text : "");
}
const char* EngineObject::GetString(uint32_t key) const {
  return GetCore() ? GetCore()->GetString(static_cast<int32_t>(key)) : nullptr;
}
// The receiver's id and the event code are read from the core's integers 16 and 17 at each call.
// Unless both are positive, nothing is sent.
void EngineObject::Notify(uintptr_t wparam, uintptr_t lparam) {
  const int receiver = GetInt(16);
  const int code = GetInt(17);
  if (receiver <= 0 || code <= 0) return;
  EngineEvent ev;
  MakeEvent(&ev, static_cast<uint32_t>(receiver), static_cast<uint32_t>(code), wparam, lparam);
  SendEvent(&ev);
}
Rect* EngineObject::GetViewRect(Rect* out) const {
  *out = GetObjectModule() ? GetObjectModule()->GetViewRect() : Rect{};
  return out;
}
void EngineObject::RedrawAll() {
  if (GetObjectModule()) GetObjectModule()->RedrawAll();
}

// --- screen, background and resources ---

namespace {
// This and the two helpers below return the module under its working type, or null when the core,
// the module or that type is absent. Their callers must test the result.
PaintModule* PaintOf(const Entity* e) {
  return e->GetCore() ? dynamic_cast<PaintModule*>(e->GetCore()->FindModule(kPaintModuleId))
                      : nullptr;
}
ResourceModule* ResourcesOf(const Entity* e) {
  return e->GetCore() ? dynamic_cast<ResourceModule*>(e->GetCore()->FindModule(kResourceModuleId))
                      : nullptr;
}
InputService* InputOf(const Entity* e) {
  return e->GetCore() ? dynamic_cast<InputService*>(e->GetCore()->FindModule(kInputModuleId))
                      : nullptr;
}
}  // namespace

int EngineObject::GetScreenWidth() const {
  PaintModule* p = PaintOf(this);
  return p ? p->GetWidth() : 0;
}
int EngineObject::GetScreenHeight() const {
  PaintModule* p = PaintOf(this);
  return p ? p->GetHeight() : 0;
}
void EngineObject::ClearBackground(uint32_t colorref) {
  if (PaintModule* p = PaintOf(this)) p->Clear(colorref);
}
void EngineObject::DrawBackground(const ImageRef* ref, int x, int y, int w, int h, double angle) {
  PaintModule* p = PaintOf(this);
  if (!p || !ref) return;
  // Width and height fall back separately: w = 0 with h = 50 draws a strip as wide as the screen
  // and 50 high.
  if (w < 1) w = p->GetWidth();
  if (h < 1) h = p->GetHeight();
  p->DrawImageRect(*ref, x, y, w, h, angle);
}
uint32_t EngineObject::AddResourceFile(const char* path, const char* alias) {
  ResourceModule* r = ResourcesOf(this);
  if (!r || !path) return 0;
  ResKey key;
  r->AddFile(&key, path, alias);
  return key.rs;
}
uint32_t EngineObject::AddResourceDirectory(const char* path) {
  ResourceModule* r = ResourcesOf(this);
  return r && path ? r->AddDirectory(path) : 0;
}
uint32_t EngineObject::AddResourcePack(const char* path) {
  ResourceModule* r = ResourcesOf(this);
  return r && path ? r->AddPackFile(path) : 0;
}
uint32_t EngineObject::AddResourcePackInMemory(const uint8_t* block, size_t length) {
  ResourceModule* r = ResourcesOf(this);
  return r && block ? r->AddPackMemory(block, length) : 0;
}
// A missing image or a frame outside 0 to frameCount - 1 is only logged, and the reference is
// returned all the same, so callers must test its image before using it. SaveImage does so.
ImageRef* EngineObject::GetImageRef(ImageRef* out, const char* name, int frame) {
  *out = ImageRef();
  PaintModule* p = PaintOf(this);
  if (p && name) p->GetImageRef(out, name, frame);
  // Passing a null pointer for %s would be undefined behaviour, so a null name is logged as an
  // empty one.
  const char* shown = name ? name : "";
  if (out->image == nullptr) {
    RunLog("res \"%s\" does not exists!", shown);
  } else if (frame < 0 || frame >= out->image->frameCount) {
    RunLog("res \"%s\" invalid frame(%d)!", shown, frame);
  }
  return out;
}
uint8_t* EngineObject::GetResourceData(const char* name) {
  ResourceModule* r = ResourcesOf(this);
  if (!r || !name) return nullptr;
  const ResKey key = MakeResKey(name);
  return r->HasResource(key) ? r->GetResourceData(key) : nullptr;
}

void EngineObject::UnloadImage(const char* name, bool alsoData) {
  if (!name) return;
  if (alsoData) {
    ImageRef ref;
    PaintModule* p = PaintOf(this);
    // The resource key is read from the image reference, which is why this comes before the image
    // is removed by name below.
    if (p) p->GetImageRef(&ref, name, 0);
    ResourceModule* r = ResourcesOf(this);
    if (r && ref.image) r->ReleaseData(ref.key);
  }
  if (PaintModule* p = PaintOf(this)) p->RemoveImage(name);
}
int EngineObject::SaveImage(const char* name, const char* fileName) {
  if (!name || !fileName) return 0;
  ImageRef ref;
  GetImageRef(&ref, name, 0);
  if (ref.image == nullptr) return 0;
  const uint8_t noPalette[32] = {};
  const std::vector<uint8_t> file = PpsImage::Encode(*ref.image, noPalette, 6);
  if (file.empty()) return 0;
  return PpsImage::Save(file, fileName);
}

// --- input ---

void EngineObject::SubscribeListener(uint32_t code, const EngineEvent* params) {
  if (InputService* m = InputOf(this)) m->ListenerSubscribe(code, params);
}
void EngineObject::UnsubscribeListener(uint32_t code) {
  if (InputService* m = InputOf(this)) m->ListenerUnsubscribe(code);
}
uint32_t EngineObject::SetListener(uint32_t id) {
  InputService* m = InputOf(this);
  return m ? m->SetListener(id) : 0;
}
void EngineObject::SetModal(uint32_t id) {
  if (InputService* m = InputOf(this)) m->SetModal(id);
}
void EngineObject::ReTrack() {
  if (InputService* m = InputOf(this)) m->ReTrack();
}
uint32_t EngineObject::SetFocusObject(uint32_t id) {
  InputService* m = InputOf(this);
  return m ? m->SetFocusObject(id) : 0;
}
void EngineObject::SetCursor(const plat::Cursor* cursor) {
  if (InputService* m = InputOf(this)) m->SetCursorHandle(cursor);
}

namespace {

// Cursors handed to the input module must outlive every window that may show them, so the stock
// shapes and the cursors made from files are kept until the process ends (they are few: one per
// shape and one per file name).
std::mutex g_cursorLock;

// Cursor pictures are small; anything larger than this is not a cursor.
constexpr size_t kMaxCursorFileBytes = 4u << 20;
// Also bounds the pixel buffer in CursorFromImage to 256 * 256 * 4 = 262144 bytes.
constexpr int kMaxCursorSide = 256;

// Returns the extension with its dot, in lower case: "cursors/Hand.CUR" gives ".cur". A dot before
// the last slash belongs to a directory, so "a.b/c" gives an empty string. Only the letters A to Z
// are changed, whatever the locale.
std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

// Frame 0 of a decoded picture as a cursor, or null.
std::unique_ptr<plat::Cursor> CursorFromImage(ImageData* image) {
  const int w = image->width;
  const int h = image->height;
  if (w <= 0 || h <= 0 || w > kMaxCursorSide || h > kMaxCursorSide) return nullptr;
  // The picture was decoded into a caller's local and has no name in the paint module, so the
  // reference that ImageHolder needs is filled in by hand.
  ImageRef ref;
  ref.serial = kSerialPrivate;
  ref.image = image;
  ref.width = w;
  ref.height = h;
  ImageHolder holder;
  holder.SetRef(ref);
  // A true-colour picture with a colour key has no pixel where the key colour is.
  const bool keyed = !image->IsPaletteImage() && (image->flags & kImageTransparent) != 0;
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t colour = holder.GetPixelColor(x, y);  // 0x00BBGGRR
      uint32_t alpha = holder.GetPixelAlpha(x, y);
      // GetPixelColor leaves the top byte zero, so the key colour is cut to 24 bits before the two
      // are compared.
      if (keyed && colour == (image->colorKey & 0xFFFFFF)) alpha = 0;
      uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
      // The bytes go out in the order blue, green, red, alpha: the colour 0x00112233 is stored as
      // 0x11, 0x22, 0x33 and then the alpha.
      p[0] = static_cast<uint8_t>(colour >> 16);
      p[1] = static_cast<uint8_t>(colour >> 8);
      p[2] = static_cast<uint8_t>(colour);
      p[3] = static_cast<uint8_t>(alpha);
    }
  }
  // Without the hot spot flag the pointing position is the top left corner.
  const bool hot = (image->flags & kImageHotSpot) != 0;
  return plat::Cursor::FromImage(bgra.data(), w, h, w * 4, hot ? image->hotX : 0,
                                 hot ? image->hotY : 0);
}

}  // namespace

const plat::Cursor* EngineObject::StockCursor(plat::CursorShape shape) {
  // The array is allocated and never deleted, so no static destructor runs on it at exit.
  static std::array<plat::Cursor*, 3>* stock = new std::array<plat::Cursor*, 3>{};
  size_t slot = 0;
  if (shape == plat::CursorShape::Hand) slot = 1;
  if (shape == plat::CursorShape::Wait) slot = 2;
  // Any shape other than the hand and the wait cursor is turned into the arrow, so that slot 0
  // cannot end up holding a different shape.
  if (slot == 0) shape = plat::CursorShape::Arrow;
  std::lock_guard<std::mutex> lock(g_cursorLock);
  // release() gives up ownership, which keeps the pointer valid for later callers. A shape that
  // could not be made leaves the slot null and is tried again next time.
  if (!(*stock)[slot]) (*stock)[slot] = plat::Cursor::System(shape).release();
  return (*stock)[slot];
}

// Cursors are remembered under the path exactly as given, so two spellings of one file are loaded
// separately. Reading and decoding happen outside the lock, so a slow file does not hold up other
// threads asking for cursors.
bool EngineObject::SetCursorFromFile(const char* path) {
  static auto* loaded = new std::map<std::string, std::unique_ptr<plat::Cursor>>();
  const std::string name = path ? path : "";
  const plat::Cursor* cursor = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_cursorLock);
    auto it = loaded->find(name);
    if (it != loaded->end()) cursor = it->second.get();
  }
  if (!cursor) {
    PaintModule* paint = PaintOf(this);
    std::vector<uint8_t> bytes;
    ImageData image;
    const bool read =
        paint && !name.empty() &&
        plat::ReadFileBytes(name, bytes, kMaxCursorFileBytes) == plat::FileStatus::kOk;
    // The decoder is told the picture's type by the hash of its lower-case extension, so the
    // name's ending matters as well as the bytes.
    const int32_t type = RSHash(LowerExtension(name).c_str());
    std::unique_ptr<plat::Cursor> made;
    if (read && paint->DecodeImage(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                   static_cast<uint32_t>(type), &image)) {
      made = CursorFromImage(&image);
    }
    FreeImageData(&image);
    // A failure is not remembered, so a later call with the same path reads the file again.
    if (!made) {
      RunLog("cursor \"%s\" cannot be loaded!", name.c_str());
      return false;
    }
    std::lock_guard<std::mutex> lock(g_cursorLock);
    auto& slot = (*loaded)[name];
    // Another thread may have stored the same file since the first lookup. Its cursor is kept,
    // because replacing it would destroy one that may already be in use.
    if (!slot) slot = std::move(made);
    cursor = slot.get();
  }
  SetCursor(cursor);
  return true;
}

void EngineObject::ShowSystemCursor(bool on) {
  if (InputService* m = InputOf(this)) m->ShowSystemCursor(on);
}
InputState* EngineObject::GetInputState(InputState* out) const {
  if (InputService* m = InputOf(this)) {
    m->GetInputState(out);
  } else {
    *out = InputState();
  }
  return out;
}

// --- objects ---

Entity* EngineObject::CreateEntity() {
  return GetObjectModule() ? GetObjectModule()->CreateEntity(this) : nullptr;
}
PictureEntity* EngineObject::CreatePicture(const ImageRef* ref) {
  if (!GetObjectModule()) return nullptr;
  // The object module takes the picture over; the pointer returned to the caller does not own it.
  auto* pic = GetObjectModule()->Add(std::make_unique<PictureEntity>(), this);
  if (ref) pic->SetImage(ref, true);
  return pic;
}
TextEntity* EngineObject::CreateText(int w, int h, uint32_t backColor) {
  ObjectModule* om = GetObjectModule();
  if (!om) return nullptr;
  auto text = std::make_unique<TextEntity>();
  text->Create(w, h, backColor, om->GetFontEngine());
  return om->Add(std::move(text), this);
}
Entity* EngineObject::FindObjectByName(const char* name) const {
  return GetObjectModule() ? GetObjectModule()->FindObjectByName(name) : nullptr;
}
Entity* EngineObject::FindObjectById(uint32_t id) const {
  return GetObjectModule() ? GetObjectModule()->FindObjectById(id) : nullptr;
}
// A deferred removal hides the object at once and leaves the rest to a timed action. Otherwise the
// object module handles the message during this call, so obj must not be used afterwards.
void EngineObject::DestroyObject(Entity* obj, bool deferred) {
  if (obj == nullptr || !GetObjectModule()) return;
  if (deferred) {
    obj->Hide();
    obj->Refresh();
    DestroyLater(obj, nullptr);
    return;
  }
  GetObjectModule()->OnMessage(kMsgRemoveObject, obj->GetId(), 0);
}

// --- sound ---

uint32_t EngineObject::PlaySound(const char* name, int plays, const EngineEvent* event) {
  SoundService* m = GetMusicModule();
  return m ? m->Play(name, plays, event) : 0;
}
void EngineObject::StopSound(uint32_t channel) {
  if (SoundService* m = GetMusicModule()) m->Stop(channel);
}
void EngineObject::ResumeSound(uint32_t channel, int restart) {
  if (SoundService* m = GetMusicModule()) m->Resume(channel, restart);
}
void EngineObject::PauseSound(uint32_t channel) {
  if (SoundService* m = GetMusicModule()) m->Pause(channel);
}
void EngineObject::UnloadSound(const char* name) {
  if (SoundService* m = GetMusicModule()) m->UnloadSound(name);
}
void EngineObject::StopAllSounds() {
  if (SoundService* m = GetMusicModule()) m->StopAll();
}
void EngineObject::SetMute(int flag) {
  if (SoundService* m = GetMusicModule()) m->SetMute(flag);
}

// --- timed-action control ---

TimedActionRunner* EngineObject::Runner() const {
  return TimedActionRunner::For(GetObjectModule());
}

// The new group travels to the object module by the same posted messages as the actions from Post,
// so the order of the calls in the caller is the order in which they are sent.
ActionGroup* EngineObject::BeginGroup() {
  TimedActionRunner* r = Runner();
  if (!r) return nullptr;
  ActionGroup* g = r->NewGroup();
  GetCore()->PostEvent(kObjectModuleId, kMsgBeginGroup, reinterpret_cast<uintptr_t>(g), 0);
  return g;
}
ActionGroup* EngineObject::NextGroup() {
  TimedActionRunner* r = Runner();
  if (!r) return nullptr;
  ActionGroup* g = r->NewGroup();
  GetCore()->PostEvent(kObjectModuleId, kMsgNextGroup, reinterpret_cast<uintptr_t>(g), 0);
  return g;
}
void EngineObject::EndGroup() {
  if (Runner()) GetCore()->PostEvent(kObjectModuleId, kMsgEndGroup, 0, 0);
}
void EngineObject::CancelGroup(ActionGroup* group) {
  if (Runner())
    GetCore()->PostEvent(kObjectModuleId, kMsgCancelGroup, reinterpret_cast<uintptr_t>(group), 0);
}
void EngineObject::CancelActionsOf(uint32_t id) {
  if (Runner()) GetCore()->PostEvent(kObjectModuleId, kMsgCancelActionsOf, id, 0);
}
void EngineObject::CancelAction(uint64_t key) {
  // On a platform with 32-bit pointers the key would lose its upper half in the message, so such a
  // build is refused.
  static_assert(sizeof(uintptr_t) >= sizeof(uint64_t), "a key travels in one message word");
  if (Runner())
    GetCore()->PostEvent(kObjectModuleId, kMsgCancelAction, static_cast<uintptr_t>(key), 0);
}

// --- timed actions ---

TimedAction* EngineObject::Start(Entity* obj, uint32_t interval, const EngineEvent* event,
                                 ActionStep step) {
  // The action does nothing until Post sends it; the caller fills in its parameters in between. A
  // null result means that there is no runner, and the public calls then return 0 as their key.
  TimedActionRunner* r = Runner();
  if (!r) return nullptr;
  TimedAction* a = r->NewAction();
  a->object = obj;
  // Actions that work on no object, such as Wait, carry a null pointer and the id 0.
  a->objectId = obj ? obj->GetId() : 0;
  a->interval = interval;
  a->step = step;
  if (event) a->completion = *event;
  return a;
}

uint64_t EngineObject::Post(TimedAction* a) {
  GetCore()->PostEvent(kObjectModuleId, kMsgAddAction, reinterpret_cast<uintptr_t>(a), 0);
  // The key is what CancelAction takes. It is read after posting, so the action must still exist
  // when PostEvent returns.
  return a->key;
}

uint64_t EngineObject::PulseOpacity(Entity* obj, double step, uint32_t count, uint32_t interval,
                                    double max, double min, const EngineEvent* event) {
  if (!obj) return 0;
  TimedAction* a = Start(obj, AtLeastMin(interval), event, StepPulse);
  if (!a) return 0;
  auto* p = Build<PulseParams>(a);
  p->step = step;
  p->max = max;
  p->min = min;
  p->count = count;
  return Post(a);
}

uint64_t EngineObject::RotateTo(Entity* obj, double step, double targetAngle, uint32_t interval,
                                const EngineEvent* event) {
  if (!obj) return 0;
  TimedAction* a = Start(obj, AtLeastMin(interval), event, StepRotate);
  if (!a) return 0;
  auto* p = Build<TurnParams>(a);
  p->step = step;
  p->target = targetAngle;
  return Post(a);
}

uint64_t EngineObject::FadeTo(Entity* obj, double step, double targetOpacity, uint32_t interval,
                              const EngineEvent* event) {
  if (!obj || step == 0) return 0;
  const double o = obj->GetOpacity();
  // A step that leads away from the target is refused. With opacity 0.2, target 0.8 and step -0.1,
  // StepFade would take the target as already passed and jump to 0.8 on its first tick.
  if ((o < targetOpacity && step < 0) || (o > targetOpacity && step > 0)) return 0;
  TimedAction* a = Start(obj, AtLeastMin(interval), event, StepFade);
  if (!a) return 0;
  auto* p = Build<TurnParams>(a);
  p->step = step;
  p->target = targetOpacity;
  return Post(a);
}

uint64_t EngineObject::SetVisibleLater(Entity* obj, bool show, const EngineEvent* event) {
  if (!obj) return 0;
  TimedAction* a = Start(obj, GetMinActionTime(), event, StepVisible);
  if (!a) return 0;
  Build<VisibleParams>(a)->show = show ? 1 : 0;
  return Post(a);
}

uint64_t EngineObject::SlideTo(Entity* obj, int targetX, int targetY, double speed,
                               double acceleration, double speedLimit, const EngineEvent* event) {
  if (!obj) return 0;
  TimedAction* a = Start(obj, GetMinActionTime(), event, StepSlide);
  if (!a) return 0;
  auto* p = Build<SlideParams>(a);
  // Signs and fractions are dropped, so -2.7 becomes 2; the direction comes from the target alone.
  // StepSlide relies on these values not being negative.
  p->speed = std::abs(std::trunc(speed));
  p->acceleration = std::abs(std::trunc(acceleration));
  p->limit = std::abs(std::trunc(speedLimit));
  // A limit of zero stands for no limit, so it is replaced by a speed too large to matter on a
  // screen.
  if (p->limit == 0) p->limit = 99999999.0;
  p->tx = targetX;
  p->ty = targetY;
  return Post(a);
}

uint64_t EngineObject::Wait(uint32_t ms, const EngineEvent* event) {
  TimedAction* a = Start(nullptr, ms, event, StepWait);
  if (!a) return 0;
  Build<WaitParams>(a)->ms = ms;
  return Post(a);
}

uint64_t EngineObject::WaitClock(uint32_t ms, const EngineEvent* event) {
  TimedAction* a = Start(nullptr, 0, event, StepWaitClock);
  if (!a) return 0;
  auto* p = Build<WaitParams>(a);
  p->ms = ms;
  // The clock is read here and not at the first tick, so the time the action spends waiting in the
  // queue counts towards ms.
  p->startClock = Now();
  return Post(a);
}

uint64_t EngineObject::RepeatEvent(uint32_t period, int32_t count, const EngineEvent* event) {
  if (period == 0 || event == nullptr) return 0;
  Entity* target = FindObjectById(event->target);
  if (!target) return 0;
  // The action is tied to the event's receiver, which must exist now. The event is the thing
  // repeated, so no completion event is passed.
  TimedAction* a = Start(target, period, nullptr, StepRepeat);
  if (!a) return 0;
  auto* p = Build<RepeatParams>(a);
  p->period = period;
  p->count = count;
  p->event = *event;
  return Post(a);
}

uint64_t EngineObject::PlayFrames(PictureEntity* obj, uint32_t mode, int32_t value,
                                  uint32_t startFrame, uint32_t interval,
                                  const EngineEvent* event) {
  if (!obj) return 0;
  uint32_t duration = 0;
  switch (mode) {
    case 0:
      // Three loops of a picture whose total delay is 500 give 1500. A negative value gives 0,
      // which StepFrames treats as endless.
      duration = value < 0 ? 0 : static_cast<uint32_t>(value) * obj->GetTotalDelay();
      break;
    case 1:
      duration = obj->GetDelayBetween(obj->GetFrame(), obj->GetFrame() + value);
      break;
    default:
      duration = static_cast<uint32_t>(value);
      break;
  }
  // In modes 0 to 2 the frame follows from the elapsed time, so the step runs at the shortest
  // interval; the other modes act once per tick and use the caller's interval as it is.
  TimedAction* a = Start(obj, mode <= 2 ? GetMinActionTime() : interval, event, StepFrames);
  if (!a) return 0;
  auto* p = Build<FrameParams>(a);
  p->startFrame = startFrame;
  p->mode = mode;
  p->value = value;
  // Mode 4 counts its steps in this field.
  p->duration = mode == 4 ? 0 : duration;
  return Post(a);
}

uint64_t EngineObject::PlaySoundLater(const char* name, uint32_t option, const EngineEvent* event) {
  // The name must fit the block with its closing zero, so 31 bytes is the longest accepted. A
  // longer one is refused, since a cut name would ask for a different sound.
  if (name == nullptr || std::strlen(name) >= sizeof(SoundParams::name)) return 0;
  // The event is not set as the action's completion: it is kept in the block and handed to the
  // sound service with the sound.
  TimedAction* a = Start(nullptr, 0, nullptr, StepSound);
  if (!a) return 0;
  auto* p = Build<SoundParams>(a);
  std::memcpy(p->name, name, std::strlen(name) + 1);
  p->option = option;
  if (event) p->event = *event;
  return Post(a);
}

uint64_t EngineObject::DestroyLater(Entity* obj, const EngineEvent* event) {
  if (!obj) return 0;
  TimedAction* a = Start(obj, GetMinActionTime(), event, StepDestroy);
  if (!a) return 0;
  return Post(a);
}

uint64_t EngineObject::ResizeTo(Entity* obj, int w0, int h0, int targetW, int targetH, int stepW,
                                int stepH, const EngineEvent* event) {
  if (!obj) return 0;
  TimedAction* a = Start(obj, GetMinActionTime(), event, StepResize);
  if (!a) return 0;
  auto* p = Build<ResizeParams>(a);
  *p = ResizeParams{w0, h0, targetW, targetH, stepW, stepH};
  return Post(a);
}

uint64_t EngineObject::Flip(PictureEntity* obj, int angleStep, int totalAngle,
                            const ImageRef* other, uint32_t interval, const EngineEvent* event) {
  if (!obj || !other) return 0;
  TimedAction* a = Start(obj, AtLeastMin(interval), event, StepFlip);
  if (!a) return 0;
  auto* p = Build<FlipParams>(a);
  p->step = angleStep;
  p->total = totalAngle;
  p->face = 0;
  p->other = *other;
  // The full width is taken at the time of the call, so the picture should not be narrowed by
  // another flip when this one is started.
  p->fullWidth = static_cast<int>(obj->GetWidth());
  p->angle = 0;
  return Post(a);
}

uint64_t EngineObject::CallLater(void (*fn)(void*), const void* data, uint32_t size) {
  // A null data pointer is accepted only with size 0. Data over the limit is refused whole, as a
  // function given part of its structure would read bytes that were never set.
  if (fn == nullptr || size > kCallLaterLimit || (size > 0 && data == nullptr)) return 0;
  TimedAction* a = Start(nullptr, GetMinActionTime(), nullptr, StepCall);
  if (!a) return 0;
  auto* p = Build<CallParams>(a);
  p->fn = fn;
  p->size = size;
  // The bytes are copied, so the caller's buffer may go at once. This suits only types that can be
  // copied byte by byte, and anything they point to must last until the function runs.
  if (size) std::memcpy(p->data, data, size);
  return Post(a);
}

}  // namespace engine
