// Window input as the desktop-style messages the client's code switches on: a code plus a w and
// an l word. The codes and key numbers keep the classic desktop values, so ported switch tables
// and key tables work unchanged.
//   mouse messages: l = client point (x in the low 16 bits, y in the high 16, both signed);
//                   w = held buttons and modifier keys (kMouse* bits)
//   wheel:          w = delta (signed, 120 per notch, positive forward) << 16 | kMouse* bits;
//                   l = client point (our window reports the client point, not a screen point)
//   key down / up:  w = virtual-key code; l = repeat count (bits 0-15), previous state
//                   (bit 30), transition (bit 31, set for a release)
//   character:      w = one byte of GBK text (a two-byte character comes as two messages,
//                   lead byte first); l = repeat count 1
//   size:           w = kSizeRestored / kSizeMinimised / kSizeMaximised; l = width | height << 16
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop.h"

union SDL_Event;

namespace plat {

enum : uint32_t {
  kMsgSize = 0x0005,
  kMsgSetFocus = 0x0007,
  kMsgKillFocus = 0x0008,
  kMsgPaint = 0x000F,
  // kMsgClose (0x0010, a request to close the window) comes from platform/loop.h.
  kMsgSetCursor = 0x0020,
  kMsgKeyDown = 0x0100,
  kMsgKeyUp = 0x0101,
  kMsgChar = 0x0102,
  kMsgMouseMove = 0x0200,
  kMsgLButtonDown = 0x0201,
  kMsgLButtonUp = 0x0202,
  kMsgLButtonDblClk = 0x0203,
  kMsgRButtonDown = 0x0204,
  kMsgRButtonUp = 0x0205,
  kMsgRButtonDblClk = 0x0206,
  kMsgMButtonDown = 0x0207,
  kMsgMButtonUp = 0x0208,
  kMsgMButtonDblClk = 0x0209,
  kMsgMouseWheel = 0x020A,
};

// Bits of the w word of mouse messages.
enum : uint32_t {
  kMouseLeft = 0x01,
  kMouseRight = 0x02,
  kMouseShift = 0x04,
  kMouseCtrl = 0x08,
  kMouseMiddle = 0x10,
};

// The w word of kMsgSize.
enum : uint32_t { kSizeRestored = 0, kSizeMinimised = 1, kSizeMaximised = 2 };

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A', '0').
enum : uint32_t {
  kKeyBack = 8,
  kKeyTab = 9,
  kKeyReturn = 13,
  kKeyShift = 16,
  kKeyControl = 17,
  kKeyAlt = 18,
  kKeyPause = 19,
  kKeyCapsLock = 20,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyPageUp = 33,
  kKeyPageDown = 34,
  kKeyEnd = 35,
  kKeyHome = 36,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyInsert = 45,
  kKeyDelete = 46,
  kKeyNumpad0 = 96,  // through kKeyNumpad0 + 9
  kKeyMultiply = 106,
  kKeyAdd = 107,
  kKeySubtract = 109,
  kKeyDecimal = 110,
  kKeyDivide = 111,
  kKeyF1 = 112,  // through kKeyF1 + 11
};

// Bits of the l word of key messages.
constexpr uint32_t kKeyPreviousDown = 1u << 30;
constexpr uint32_t kKeyReleased = 1u << 31;

struct InputMessage {
  uint32_t code = 0;
  uint32_t w = 0;
  uint32_t l = 0;
  friend bool operator==(const InputMessage&, const InputMessage&) = default;
};

inline uint32_t MakePointParam(int x, int y) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(x))) |
         (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}
inline int PointParamX(uint32_t l) {
  return static_cast<int16_t>(l & 0xFFFF);
}
inline int PointParamY(uint32_t l) {
  return static_cast<int16_t>(l >> 16);
}
inline int WheelDelta(uint32_t w) {
  return static_cast<int16_t>(w >> 16);
}

// UTF-8 text from the desktop (typing, the clipboard) as GBK. Characters GBK cannot hold (those
// only the four-byte GB18030 form encodes, or invalid sequences) become `replacement`, or are
// dropped when it is 0: the receivers pair bytes two by two.
std::string DesktopTextToGbk(std::string_view utf8, char replacement);

// Whether a key is held now, as the keyboard state of the window's thread shows it (the Ctrl
// test of copy and paste). Kept up to date by the window's input translation.
bool IsKeyHeld(uint32_t virtualKey);

// Turns SDL events of one window into input messages, keeping what the messages need across
// events: the pointer, the held buttons and keys.
class InputTranslator {
 public:
  // doubleClicks: a second press that SDL counts as a double click becomes a double-click
  // message; without it (the host window's class has no double clicks) it is a plain press.
  explicit InputTranslator(uint32_t windowId, bool doubleClicks);

  // Appends the messages for one event. Events of other windows, and kinds that are not input,
  // add nothing. `captured` says whether the window holds the mouse capture, which suppresses
  // the cursor-update message as it does on the desktop.
  void Translate(const SDL_Event& event, bool captured, std::vector<InputMessage>& out);

  // The last pointer position in client coordinates.
  int PointerX() const { return pointerX_; }
  int PointerY() const { return pointerY_; }
  bool HasFocus() const { return focused_; }
  // The focus state before any focus event arrives (no focus events come without a display).
  void AssumeFocus(bool focused) { focused_ = focused; }

  // Forgets every held key and button (the window lost the focus).
  void ReleaseAll();

 private:
  uint32_t MouseFlags() const;

  uint32_t windowId_;
  bool doubleClicks_;
  int pointerX_ = 0;
  int pointerY_ = 0;
  uint32_t buttons_ = 0;  // kMouseLeft | kMouseRight | kMouseMiddle
  bool focused_ = false;
};

// The virtual-key code of an SDL key code, 0 when the key has none.
uint32_t VirtualKeyFromSdl(int32_t sdlKey);
// The SDL key code of a virtual-key code (for injected input), 0 when there is none.
int32_t SdlKeyFromVirtual(uint32_t virtualKey);

}  // namespace plat
