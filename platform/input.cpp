/*
 * Turns the SDL events of one window into code, w and l messages, converting typed text and key
 * numbers on the way. Translate appends to the caller's list and keeps the pointer, buttons and
 * focus in the translator, but held keys go into one table shared by the whole process, which
 * IsKeyHeld reads. Mouse messages take their Shift and Ctrl bits from that table, so those bits
 * depend on the key events translated before them.
 */
#include "platform/input.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/text.h"

namespace plat {
namespace {

// One slot per virtual-key code, shared by all translators. The slots are atomic so other threads
// can read them during translation; relaxed order is enough because no other data is published
// through them.
std::array<std::atomic<bool>, 256> g_keyHeld{};

void SetHeld(uint32_t vk, bool held) {
  if (vk < g_keyHeld.size()) g_keyHeld[vk].store(held, std::memory_order_relaxed);
}

struct KeyPair {
  SDL_Keycode sdl;
  uint32_t vk;
};

// Keys without a direct code rule (letters, digits and F keys are computed).
constexpr KeyPair kKeyTable[] = {
    {SDLK_BACKSPACE, kKeyBack},
    {SDLK_TAB, kKeyTab},
    {SDLK_RETURN, kKeyReturn},
    {SDLK_KP_ENTER, kKeyReturn},
    {SDLK_LSHIFT, kKeyShift},
    {SDLK_RSHIFT, kKeyShift},
    {SDLK_LCTRL, kKeyControl},
    {SDLK_RCTRL, kKeyControl},
    {SDLK_LALT, kKeyAlt},
    {SDLK_RALT, kKeyAlt},
    {SDLK_PAUSE, kKeyPause},
    {SDLK_CAPSLOCK, kKeyCapsLock},
    {SDLK_ESCAPE, kKeyEscape},
    {SDLK_SPACE, kKeySpace},
    {SDLK_PAGEUP, kKeyPageUp},
    {SDLK_PAGEDOWN, kKeyPageDown},
    {SDLK_END, kKeyEnd},
    {SDLK_HOME, kKeyHome},
    {SDLK_LEFT, kKeyLeft},
    {SDLK_UP, kKeyUp},
    {SDLK_RIGHT, kKeyRight},
    {SDLK_DOWN, kKeyDown},
    {SDLK_INSERT, kKeyInsert},
    {SDLK_DELETE, kKeyDelete},
    {SDLK_KP_MULTIPLY, kKeyMultiply},
    {SDLK_KP_PLUS, kKeyAdd},
    {SDLK_KP_MINUS, kKeySubtract},
    {SDLK_KP_PERIOD, kKeyDecimal},
    {SDLK_KP_DIVIDE, kKeyDivide},
    {SDLK_KP_0, kKeyNumpad0},
};

// Length of the UTF-8 sequence that starts with `lead`, 0 for a byte that starts none.
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

std::string DesktopTextToGbk(std::string_view utf8, char replacement) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    // Working one character at a time confines a failed conversion to that character. The two-byte
    // limit below keeps four-byte GB18030 results out of a stream that is read in pairs.
    size_t n = Utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
    std::string gbk;
    if (n != 0 && i + n <= utf8.size() && Utf8ToGbk(utf8.substr(i, n), gbk) && !gbk.empty() &&
        gbk.size() <= 2) {
      out += gbk;
      i += n;
    } else {
      // One replacement per broken or unencodable character: its continuation bytes go too.
      if (replacement) out += replacement;
      // Stepping past the first byte guarantees progress even when it is a stray continuation
      // byte. With '?' as replacement, the bytes 41 E4 B8 give "A?": E4 asks for three bytes, two
      // are left, and B8 is skipped with it.
      ++i;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

bool IsKeyHeld(uint32_t virtualKey) {
  return virtualKey < g_keyHeld.size() && g_keyHeld[virtualKey].load(std::memory_order_relaxed);
}

uint32_t VirtualKeyFromSdl(int32_t sdlKey) {
  if (sdlKey >= 'a' && sdlKey <= 'z') return static_cast<uint32_t>(sdlKey - 'a' + 'A');
  if (sdlKey >= '0' && sdlKey <= '9') return static_cast<uint32_t>(sdlKey);
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
    return kKeyF1 + static_cast<uint32_t>(sdlKey - SDLK_F1);
  // SDL's keypad run starts at 1 and puts 0 after 9, so 0 has its own table row. Keypad 3 gives 96
  // + 1 + 2 = 99.
  if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
    return kKeyNumpad0 + 1 + static_cast<uint32_t>(sdlKey - SDLK_KP_1);
  for (const KeyPair& k : kKeyTable)
    if (k.sdl == sdlKey) return k.vk;
  return 0;
}

int32_t SdlKeyFromVirtual(uint32_t vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<int32_t>(vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return static_cast<int32_t>(vk);
  if (vk >= kKeyF1 && vk < kKeyF1 + 12) return SDLK_F1 + static_cast<int32_t>(vk - kKeyF1);
  if (vk > kKeyNumpad0 && vk <= kKeyNumpad0 + 9)
    return SDLK_KP_1 + static_cast<int32_t>(vk - kKeyNumpad0 - 1);
  // The first row wins for a code listed twice, so table order matters: Return maps back to the
  // main key, and Shift, Ctrl and Alt to the left ones.
  for (const KeyPair& k : kKeyTable)
    if (k.vk == vk) return k.sdl;
  return 0;
}

InputTranslator::InputTranslator(uint32_t windowId, bool doubleClicks)
    : windowId_(windowId), doubleClicks_(doubleClicks) {}

uint32_t InputTranslator::MouseFlags() const {
  uint32_t flags = buttons_;
  if (IsKeyHeld(kKeyShift)) flags |= kMouseShift;
  if (IsKeyHeld(kKeyControl)) flags |= kMouseCtrl;
  return flags;
}

void InputTranslator::ReleaseAll() {
  // The key table belongs to the process, so this also clears keys recorded by other translators.
  // No release messages are produced.
  buttons_ = 0;
  for (auto& k : g_keyHeld) k.store(false, std::memory_order_relaxed);
}

void InputTranslator::Translate(const SDL_Event& event, bool captured,
                                std::vector<InputMessage>& out) {
  auto cursorUpdate = [&](uint32_t mouseCode) {
    if (!captured) out.push_back({kMsgSetCursor, 0, 1u | (mouseCode << 16)});
  };
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      if (event.motion.windowID != windowId_) return;
      pointerX_ = event.motion.x;
      pointerY_ = event.motion.y;
      cursorUpdate(kMsgMouseMove);
      out.push_back({kMsgMouseMove, MouseFlags(), MakePointParam(pointerX_, pointerY_)});
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& b = event.button;
      if (b.windowID != windowId_) return;
      uint32_t bit = 0;
      uint32_t downCode = 0;
      switch (b.button) {
        case SDL_BUTTON_LEFT:
          bit = kMouseLeft;
          downCode = kMsgLButtonDown;
          break;
        case SDL_BUTTON_RIGHT:
          bit = kMouseRight;
          downCode = kMsgRButtonDown;
          break;
        case SDL_BUTTON_MIDDLE:
          bit = kMouseMiddle;
          downCode = kMsgMButtonDown;
          break;
        default:
          return;
      }
      pointerX_ = b.x;
      pointerY_ = b.y;
      const uint32_t point = MakePointParam(pointerX_, pointerY_);
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        // The bit changes before MouseFlags is read: a press message shows its own button as held,
        // and a release message no longer does.
        buttons_ |= bit;
        // The codes run down, up, double click for each button.
        const bool dbl = doubleClicks_ && b.clicks >= 2 && b.clicks % 2 == 0;
        // With double clicks on, click counts 1 to 4 give plain, double, plain, double. For the
        // right button a double is 0x0204 + 2 = 0x0206.
        const uint32_t code = dbl ? downCode + 2 : downCode;
        cursorUpdate(code);
        out.push_back({code, MouseFlags(), point});
      } else {
        buttons_ &= ~bit;
        out.push_back({downCode + 1, MouseFlags(), point});
      }
      return;
    }
    case SDL_MOUSEWHEEL: {
      const SDL_MouseWheelEvent& w = event.wheel;
      if (w.windowID != windowId_) return;
      int notches = w.y;
      if (w.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) return;
      // The delta must fit the signed upper half of w: 300 notches make 36000, which would wrap to
      // a negative value, so it is clamped to 32767. One notch back is -120, stored as 0xFF88.
      int delta = notches * 120;
      if (delta > 32767) delta = 32767;
      if (delta < -32768) delta = -32768;
      const uint32_t wword =
          (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16) | (MouseFlags() & 0xFFFF);
      out.push_back({kMsgMouseWheel, wword, MakePointParam(pointerX_, pointerY_)});
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_KeyboardEvent& k = event.key;
      if (k.windowID != windowId_) return;
      const uint32_t vk = VirtualKeyFromSdl(k.keysym.sym);
      const bool down = event.type == SDL_KEYDOWN;
      if (vk == kKeyControl || vk == kKeyShift || vk == kKeyAlt) {
        SetHeld(vk, down);
      } else {
        // The modifier bits of every key event keep the modifiers right even when they were
        // pressed while another window had the focus.
        SetHeld(kKeyControl, (k.keysym.mod & KMOD_CTRL) != 0);
        SetHeld(kKeyShift, (k.keysym.mod & KMOD_SHIFT) != 0);
        SetHeld(kKeyAlt, (k.keysym.mod & KMOD_ALT) != 0);
      }
      // A key without a code has still refreshed the modifiers above, but gives no message.
      if (vk == 0) return;
      if (down) {
        SetHeld(vk, true);
        // An auto-repeat gives l = 0x40000001, a first press 1.
        out.push_back({kMsgKeyDown, vk, 1u | (k.repeat ? kKeyPreviousDown : 0u)});
      } else {
        SetHeld(vk, false);
        out.push_back({kMsgKeyUp, vk, 1u | kKeyPreviousDown | kKeyReleased});
      }
      return;
    }
    case SDL_TEXTINPUT: {
      if (event.text.windowID != windowId_) return;
      const std::string gbk = DesktopTextToGbk(
          std::string_view(event.text.text, strnlen(event.text.text, sizeof event.text.text)), 0);
      // The cast stops bytes from 0x80 up being sign-extended: D6 D0 becomes w = 0xD6, then w =
      // 0xD0.
      for (char c : gbk) out.push_back({kMsgChar, static_cast<unsigned char>(c), 1});
      return;
    }
    case SDL_WINDOWEVENT: {
      if (event.window.windowID != windowId_) return;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        // A repeated focus event gives no second message; after AssumeFocus(true) even the first
        // gain is silent.
        if (!focused_) {
          focused_ = true;
          out.push_back({kMsgSetFocus, 0, 0});
        }
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        if (focused_) {
          focused_ = false;
          // Keys held now may be released while another window has the focus, so they are
          // forgotten before the message is queued.
          ReleaseAll();
          out.push_back({kMsgKillFocus, 0, 0});
        }
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace plat
