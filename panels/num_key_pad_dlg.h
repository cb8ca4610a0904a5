// The protection-password key pad: ten digit keys in an order that changes at every showing, a
// back key, an OK key and a display of one star per entered digit that cannot be typed into.
// OK folds the 8 to 16 digits and the server's challenge into the answer (nbx::KeyPadAnswer)
// and tells the one who asked: in mode 0 the take dialog, in mode 1 the input bar. The digits
// themselves are never drawn, logged or written; only the answer leaves the pad.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/objects/dialog_base.h"

namespace engine {
class Button;
}
class CInputBox;

// Names and codes of the pad and of its receivers. A receiver is found by its object name and
// its event handler is called at once with {0, code, 0, 0}; it reads the answer back with
// CNumKeyPadDlg::GetAnswer (through the input bar that owns the pad).
inline constexpr const char* kKeyPadName = "NumKeyPadDlg";
inline constexpr const char* kTakeDepositDlgName = "TakeDepositDlg";
inline constexpr const char* kInputBarName = "InputBar";
inline constexpr uint32_t kCmdKeyPadAnswerForTake = 80000012;      // to kTakeDepositDlgName
inline constexpr uint32_t kCmdKeyPadAnswerForInputBar = 80000021;  // to kInputBarName
enum KeyPadMode : int32_t { kKeyPadForTake = 0, kKeyPadForInputBar = 1 };

// The pad's own codes: its keys and close button send these to it.
inline constexpr uint32_t kKeyPadOk = 80000015;
inline constexpr uint32_t kKeyPadClose = 80000016;
inline constexpr uint32_t kKeyPadDigit = 80000017;  // wparam: the key's position, 0 to 9
inline constexpr uint32_t kKeyPadBack = 80000018;

inline constexpr int32_t kKeyPadMinDigits = 8;
inline constexpr int32_t kKeyPadMaxDigits = 16;
inline constexpr int32_t kKeyPadDigitKeys = 10;
inline constexpr int32_t kKeyPadKeys = 12;  // the digit keys, "←" and "确定"
inline constexpr int32_t kKeyPadWidth = 190;
inline constexpr int32_t kKeyPadHeight = 180;
inline constexpr double kKeyPadZ = 89980.0;

// The numbers a shuffle takes its swap partners from.
using DigitRandom = std::function<uint32_t()>;
// A generator seeded from the high-resolution counter, for one shuffle.
DigitRandom SeededDigitRandom();
// Swaps each position i in turn with position next() % n; nothing for n < 2. The array is
// shuffled from the order it has.
void ShuffleDigits(int32_t* digits, int32_t n, const DigitRandom& next);

class CNumKeyPadDlg : public engine::DialogBase {
 public:
  ~CNumKeyPadDlg() override;
  // Moves the dialog's body.
  void MoveTo(double x, double y) override;
  // A new key order, then shown.
  void Show() override;
  int HandleEvent(const engine::EngineEvent* ev) override;
  void DrawTitle() override;

  virtual void Create(int32_t challenge);
  virtual void CreateDisplay();
  virtual void CreateKeys();
  // Checks the count, computes the answer, tells the receiver of the mode and hides the pad.
  virtual void OnOK();
  virtual void Close();
  // Appends the digit printed on the key at this position (0 to 9).
  virtual void AddDigit(int32_t position);
  virtual void Backspace();
  virtual void Reset();
  virtual void Reshuffle();

  void SetChallenge(int32_t challenge) { challenge_ = challenge; }
  int32_t GetAnswer() const { return answer_; }
  void SetMode(int32_t mode) { mode_ = mode; }
  void LabelKeys(const int32_t* digits, int32_t n);
  void RefreshDisplay();
  // The owner's way of asking for the pad: while hidden it takes the challenge and the mode,
  // forgets the digits, is centred on the drawing surface and shown; while shown nothing
  // changes (challenge, mode, digits and key order stay).
  void OpenFor(int32_t challenge, int32_t mode);
  // Where each shuffle's generator comes from (tests inject one); by default
  // SeededDigitRandom.
  void SetRandomSource(std::function<DigitRandom()> source) { randomSource_ = std::move(source); }

  int32_t GetMode() const { return mode_; }
  int32_t GetChallenge() const { return challenge_; }
  int32_t GetKeyDigit(int32_t position) const;
  int32_t GetEnteredCount() const;
  engine::Button* GetKey(int32_t position) const;
  engine::Button* GetCloseButton() const { return closeButton_; }
  CInputBox* GetDisplay() const { return display_; }

 private:
  void ClearEntered();

  int32_t mode_ = kKeyPadForTake;
  int32_t challenge_ = 0;
  int32_t answer_ = 0;
  int32_t keyDigits_[kKeyPadDigitKeys] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  char entered_[20] = {};
  engine::Button* keys_[kKeyPadKeys] = {};
  engine::Button* closeButton_ = nullptr;
  CInputBox* display_ = nullptr;
  std::string title_;
  std::function<DigitRandom()> randomSource_;
};
