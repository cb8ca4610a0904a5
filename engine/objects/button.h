// The image button. ButtonState decides, for each input, which picture frame the button shows
// (0 normal, 1 hovered and after a click, 2 pressed and locked, 3 disabled), which of its sounds
// plays, whether the hand cursor goes on or off, and whether the click event fires. Button is the
// widget: a control whose body is a picture of the button's image, which applies each reaction
// to the picture, the music module and the cursor, and sends its click event synchronously.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"

namespace engine {

// Button flags.
inline constexpr uint32_t kButtonLocked = 0x1;
inline constexpr uint32_t kButtonFireOnPress = 0x2;
inline constexpr uint32_t kButtonKeyboard = 0x4;
inline constexpr uint32_t kKeyEnter = 13;

// Indexes of the button's sounds; entry 3 is kept but never played by the button.
enum ButtonSound : int32_t {
  kButtonNoSound = -1,
  kButtonSoundLeave = 0,
  kButtonSoundEnter = 1,
  kButtonSoundPress = 2,
};

enum class CursorChange { None, Hand, Arrow };

struct ButtonReaction {
  int32_t frame = -1;  // the frame to show; -1 keeps the current one
  int32_t sound = kButtonNoSound;
  CursorChange cursor = CursorChange::None;
  bool fire = false;  // send the click event (its code word is non-zero)
};

class ButtonState {
 public:
  // Flags are ORed in, so a second creation cannot clear bits.
  void AddFlags(uint32_t flags) { flags_ |= flags; }
  uint32_t Flags() const { return flags_; }
  void SetFireOnPress(bool on) {
    on ? flags_ |= kButtonFireOnPress : flags_ &= ~kButtonFireOnPress;
  }
  bool IsLocked() const { return (flags_ & kButtonLocked) != 0; }
  void SetHandCursor(bool on) { hand_ = on; }
  bool HandCursor() const { return hand_; }
  // Whether the stored click event has a code (an event with code 0 is never fired).
  void SetClickCode(uint32_t code) { clickCode_ = code; }

  ButtonReaction OnEnter(bool enabled) const;
  ButtonReaction OnLeave(bool enabled) const;
  ButtonReaction OnPress(bool enabled) const;
  // The left button released over the hovered button; overPicture says whether the pointer is
  // on a pixel of the picture that takes the pointer.
  ButtonReaction OnClick(bool enabled, bool overPicture) const;
  // A key down while the button holds the focus (only buttons with kButtonKeyboard get keys).
  ButtonReaction OnKey(bool enabled, uint32_t key) const;
  ButtonReaction OnEnabled(bool hovered) const;
  ButtonReaction OnDisabled() const;
  ButtonReaction SetLocked(bool on, bool pointerOver);

 private:
  ButtonReaction Click() const;

  uint32_t flags_ = 0;
  uint32_t clickCode_ = 0;
  bool hand_ = false;
};

class PictureEntity;
class TextEntity;

// The link flags of a button's picture and caption canvas: destroy, rotate, opacity, refresh,
// resize, size, rect, z, move, events, always show and always hide.
inline constexpr const char* kCursorObjectName = "object_cursor";

// Switches to the hand (true) or the arrow: through the object named "object_cursor" when there
// is one, otherwise the system cursor. Shared by the buttons.
void SwitchHandCursor(EngineObject* self, bool hand);

// Has a button's body pass on to the button the pointer codes both buttons answer: enter,
// leave, left press and click. Shared by the buttons.
void SubscribeButtonPointer(Entity* body, uint32_t buttonId);

// Sends enter, leave and left press to the button's own handlers, the same way for both kinds
// of button. Returns false, doing nothing, for any other code (the click is checked by each
// button against its own body).
template <typename AnyButton>
bool RouteButtonPointer(AnyButton& button, uint32_t code) {
  switch (code) {
    case kInputEnter:
      button.OnMouseEnter();
      return true;
    case kInputLeave:
      button.OnMouseLeave();
      return true;
    case kInputLDown:
      button.OnMouseDown();
      return true;
    default:
      return false;
  }
}

class Button : public ControlBase {
 public:
  int GetKind() const override { return 8; }
  int HandleEvent(const EngineEvent* ev) override;

  // Builds the picture body from the image (frame 0, top layer, pictureStyle ORed into its
  // style) and subscribes the pointer codes on it; with kButtonKeyboard the button is focusable
  // and takes the Enter key. flags are ORed in; a null click stores no event. A second call
  // keeps the picture (no orphan is left in the scene) and gives it the new image.
  virtual void Create(const ImageRef* image, const EngineEvent* click, uint32_t flags,
                      uint32_t pictureStyle);
  virtual void SetClickEvent(const EngineEvent* ev);
  // With resize non-zero the picture takes the image's size.
  virtual void SetImage(const ImageRef* image, int resize);
  // A transparent canvas of the picture's size over the picture, made on first use.
  virtual TextEntity* GetCaptionCanvas();
  // Entry 0 plays on leave, 1 on enter, 2 on press; 3 is kept only. Other indexes are ignored.
  virtual void SetSound(int index, const char* name);
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseDown();
  virtual void OnClick();
  virtual void ShowPressed();
  virtual void ShowNormal();
  virtual uint32_t HitTestPicture(int x, int y);
  virtual void SetFrame(int n);
  virtual int GetFrame() const;
  // Sends the click event whatever the flags and the state.
  virtual void FireClick();
  // Draws text centred on the caption canvas over what is already there.
  virtual void SetCaption(const char* text, uint32_t colour, int size);
  virtual void SetFireOnPress();
  virtual void ClearFireOnPress();
  virtual void SetLocked(bool on);
  virtual int IsLocked() const { return state_.IsLocked() ? 1 : 0; }
  virtual uint32_t GetHandCursor() const { return handCursor_; }
  virtual void SetHandCursor(uint32_t on);
  virtual void ShowHandCursor();
  virtual void HideHandCursor();

  PictureEntity* GetPicture() const { return picture_; }
  TextEntity* FindCaptionCanvas() const { return captionCanvas_; }
  const EngineEvent& GetClickEvent() const { return clickEvent_; }
  const std::string& GetSound(int index) const;
  uint32_t GetFlags() const { return state_.Flags(); }

 private:
  void Apply(const ButtonReaction& r);
  // Whether the pointer the input module reports lies on the picture.
  bool PointerOverPicture();

  TextEntity* captionCanvas_ = nullptr;
  PictureEntity* picture_ = nullptr;
  EngineEvent clickEvent_{};
  std::string sounds_[4];
  uint32_t handCursor_ = 0;
  ButtonState state_;
};

}  // namespace engine
