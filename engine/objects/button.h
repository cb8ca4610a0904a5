// The state of the image button: which picture frame it shows (0 normal, 1 hovered and after a
// click, 2 pressed and locked, 3 disabled), which of its sounds an input plays, whether the hand
// cursor goes on or off, and whether the input fires the click event. The button widget applies
// each reaction to its picture, the music module and the cursor.
#pragma once

#include <cstdint>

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

}  // namespace engine
