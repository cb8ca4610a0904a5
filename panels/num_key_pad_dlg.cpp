/*
 * Turns presses on a shuffled set of digit keys into a digit string and, on OK, into a number that
 * another object picks up. Create builds the display and the buttons; each button sends its code,
 * and a digit key also its position, to the pad's own HandleEvent, which passes the press on. The
 * array keyDigits_ links a position to its digit: Reshuffle reorders it and relabels the keys,
 * AddDigit reads it. The digits collect in entered_, a zero-terminated buffer whose length is the
 * count. Create has to come before the first showing, because without keys nothing is shuffled and
 * without a display no digit is taken.
 */
#include "panels/num_key_pad_dlg.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>
#include <utility>

#include "engine/objects/button.h"
#include "engine/objects/entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "net/key_pad.h"
#include "panels/input_widgets.h"
#include "panels/sys_info_box.h"
#include "platform/clock.h"

namespace {

constexpr const char* kFrameImage = "系统信息框模板";
constexpr const char* kCloseImage = "系统信息框_关闭";
constexpr const char* kKeyImage = "系统通知框_按钮";
constexpr const char* kHoverSound = "SndTouchButton";
constexpr const char* kPressSound = "SndHitButton";
constexpr const char* kTitle = "请输入保护密码";
constexpr const char* kBackCaption = "←";
constexpr const char* kOkCaption = "确定";
constexpr const char* kCaptionFace = "宋体";
constexpr const char* kLengthMessage = "保护密码至少要有%d位,不能超过%d位。";
constexpr const char* kMessageFace = "qjf打牌";
constexpr int kMessageSeconds = 10;
constexpr int kMessageFlags = 0x30;
constexpr uint32_t kCaptionColour = 0x2D22;
constexpr int kDigitCaptionSize = 18;
constexpr int kOkCaptionSize = 14;
constexpr double kPartZ = 0.02;
// Keys: 4 columns of 3 rows, centres 44 and 41 pixels apart, from the client canvas's corner.
constexpr int kKeyColumns = 4;
// With keys 34 wide, the first column starts at 29 - 17 = 12 and the last ends at 29 + 3 * 44 + 17
// = 178, which are also the display's left and right edges (12 and 12 + 166).
constexpr int kKeyX0 = 29, kKeyDx = 44, kKeyY0 = 71, kKeyDy = 41;
constexpr int kKeyWidth = 34, kKeyHeight = 30;
constexpr int kBackKey = 10, kOkKey = 11;
// The display: 166 x 32, 12 pixels in from the client canvas's corner.
constexpr int kDisplayInset = 12, kDisplayWidth = 166, kDisplayHeight = 32;
// The close button: right edge 7 pixels in from the pad's, top 1 pixel below the pad's.
constexpr int kCloseRight = 7, kCloseTop = 1;
// Parts hang under the dialog's body: they move, stack, refresh, turn, show or hide with it,
// and go with it.
constexpr uint32_t kPartLinks = engine::LINK_DESTROY | engine::LINK_ROTATE | engine::LINK_REFRESH |
                                engine::LINK_SIZE | engine::LINK_Z | engine::LINK_MOVE |
                                engine::LINK_ALWAYS_SHOW | engine::LINK_ALWAYS_HIDE;

}  // namespace

// The generator sits behind a shared pointer so that copies of the returned function draw from one
// sequence; a copy with its own state would repeat the same numbers.
DigitRandom SeededDigitRandom() {
  const uint64_t counter = plat::HighResCounter();
  std::seed_seq seed{static_cast<uint32_t>(counter), static_cast<uint32_t>(counter >> 32)};
  auto gen = std::make_shared<std::mt19937>(seed);
  return [gen] { return static_cast<uint32_t>((*gen)()); };
}

// Swapping only reorders, so no digit is lost or doubled. Example: {0,1,2} with next giving 5, 0,
// 1 has partners 2, 0, 1 and becomes {2,1,0}, {1,2,0}, then {1,0,2}.
void ShuffleDigits(int32_t* digits, int32_t n, const DigitRandom& next) {
  if (!digits || n < 2 || !next) return;
  for (int32_t i = 0; i < n; ++i) {
    // The remainder is taken unsigned, before the cast, so a large number cannot give a negative
    // index.
    const int32_t j = static_cast<int32_t>(next() % static_cast<uint32_t>(n));
    std::swap(digits[i], digits[j]);
  }
}

CNumKeyPadDlg::~CNumKeyPadDlg() {
  ClearEntered();
}

void CNumKeyPadDlg::ClearEntered() {
  // Written through a volatile pointer, so that the wipe is not left out as a dead store.
  volatile char* p = entered_;
  for (size_t i = 0; i < sizeof(entered_); ++i) p[i] = 0;
}

void CNumKeyPadDlg::MoveTo(double x, double y) {
  engine::Entity* body = GetBodyOrSelf();
  // When the dialog is its own body, a virtual call would land in this override again and never
  // end, hence the explicit base call.
  if (body == this) {
    engine::DialogBase::MoveTo(x, y);
  } else {
    body->MoveTo(x, y);
  }
}

// The order changes before the base class shows the pad, so the previous labels do not appear
// first.
void CNumKeyPadDlg::Show() {
  Reshuffle();
  engine::DialogBase::Show();
}

void CNumKeyPadDlg::DrawTitle() {
  DrawBoxTitle(GetTitleCanvas(), title_.c_str());
}

// The order matters: the client canvas must exist before the parts, which are placed from its
// corner, and the depth must be set before they read it through GetZ.
void CNumKeyPadDlg::Create(int32_t challenge) {
  SetName(kKeyPadName);
  challenge_ = challenge;
  engine::ImageRef frame, client;
  GetImageRef(&frame, kFrameImage, 0);
  GetImageRef(&client, kFrameImage, 1);
  CreateWithClientImage(&frame, &client, kKeyPadWidth, kKeyPadHeight);
  // The body carries the depth that the pad reports and its parts stack on.
  GetBodyOrSelf()->SetZ(kKeyPadZ);
  title_ = kTitle;
  SetTitle(kTitle);
  EnableDrag(true);
  CreateDisplay();
  CreateKeys();
}

void CNumKeyPadDlg::CreateDisplay() {
  engine::TextEntity* client = GetClientCanvas();
  if (!client || display_) return;
  display_ = static_cast<CInputBox*>(Register(std::make_unique<CInputBox>()));
  if (!display_) return;
  // No typing and no bold: only the keys change what is shown.
  display_->SetInputFlags(display_->GetInputFlags() &
                          ~(kDigitEditTyping | kDigitEditBold | kDigitEditFlag4));
  display_->SetZ(GetZ() + kPartZ);
  display_->SetMaxLength(kKeyPadMaxDigits);
  display_->Create(kDisplayWidth, kDisplayHeight);
  // MoveTo takes a centre, so half the size is added: 12 + 83 = 95 across and 12 + 16 = 28 down
  // from the client corner.
  display_->MoveTo(client->GetLeft() + kDisplayInset + kDisplayWidth / 2.0,
                   client->GetTop() + kDisplayInset + kDisplayHeight / 2.0);
  if (IsVisible()) display_->Show();
  display_->Refresh();
  AddChild(display_, kPartLinks);
}

void CNumKeyPadDlg::CreateKeys() {
  engine::TextEntity* client = GetClientCanvas();
  if (!client || closeButton_) return;
  // The click event carries this dialog's id, which brings presses back to HandleEvent. A digit
  // key sends its position, not its digit, so a shuffle needs no new events.
  auto makeButton = [this](const char* image, uint32_t code, uintptr_t wparam) {
    auto* b = static_cast<engine::Button*>(Register(std::make_unique<engine::Button>()));
    if (!b) return b;
    engine::ImageRef ref;
    GetImageRef(&ref, image, 0);
    engine::EngineEvent click;
    engine::MakeEvent(&click, GetId(), code, wparam, 0);
    b->Create(&ref, &click, 0, engine::STYLE_PIXEL_HIT);
    b->SetSound(1, kHoverSound);
    b->SetSound(2, kPressSound);
    b->SetZ(GetZ() + kPartZ);
    return b;
  };

  closeButton_ = makeButton(kCloseImage, kKeyPadClose, 0);
  if (closeButton_) {
    closeButton_->MoveTo(GetRight() - kCloseRight - closeButton_->GetWidth() / 2,
                         GetTop() + kCloseTop + closeButton_->GetHeight() / 2);
    AddChild(closeButton_, kPartLinks);
  }
  for (int i = 0; i < kKeyPadKeys; ++i) {
    const uint32_t code =
        i < kKeyPadDigitKeys ? kKeyPadDigit : (i == kBackKey ? kKeyPadBack : kKeyPadOk);
    engine::Button* key = makeButton(kKeyImage, code, i < kKeyPadDigitKeys ? i : 0);
    keys_[i] = key;
    if (!key) continue;
    key->GetBodyOrSelf()->Resize(kKeyWidth, kKeyHeight);
    // Position 6 is column 2, row 1: 29 + 88 = 117 across and 71 + 41 = 112 down.
    key->MoveTo(client->GetLeft() + kKeyX0 + kKeyDx * (i % kKeyColumns),
                client->GetTop() + kKeyY0 + kKeyDy * (i / kKeyColumns));
    AddChild(key, kPartLinks);
  }
  if (keys_[kBackKey]) keys_[kBackKey]->SetCaption(kBackCaption, kCaptionColour, kDigitCaptionSize);
  if (keys_[kOkKey]) keys_[kOkKey]->SetCaption(kOkCaption, kCaptionColour, kOkCaptionSize);
  if (IsVisible()) {
    for (engine::Button* b : keys_)
      if (b) b->Show();
    if (closeButton_) closeButton_->Show();
  }
}

int32_t CNumKeyPadDlg::GetKeyDigit(int32_t position) const {
  return position >= 0 && position < kKeyPadDigitKeys ? keyDigits_[position] : -1;
}

int32_t CNumKeyPadDlg::GetEnteredCount() const {
  return static_cast<int32_t>(strnlen(entered_, sizeof(entered_)));
}

engine::Button* CNumKeyPadDlg::GetKey(int32_t position) const {
  return position >= 0 && position < kKeyPadKeys ? keys_[position] : nullptr;
}

// Changes captions only. AddDigit reads keyDigits_, so passing any other array makes the printed
// digits differ from the entered ones.
void CNumKeyPadDlg::LabelKeys(const int32_t* digits, int32_t n) {
  if (!digits) return;
  for (int32_t i = 0; i < n && i < kKeyPadDigitKeys; ++i) {
    engine::Button* key = keys_[i];
    if (!key) continue;
    engine::TextEntity* caption = key->GetCaptionCanvas();
    if (!caption) continue;
    caption->Clear();
    const std::string text = std::to_string(digits[i]);
    key->SetCaption(text.c_str(), kCaptionColour, kDigitCaptionSize);
    caption->Refresh();
  }
}

// Unless all twelve keys exist, both the order and the labels stay as they are, so the two never
// part.
void CNumKeyPadDlg::Reshuffle() {
  for (engine::Button* key : keys_)
    if (!key) return;
  const DigitRandom next = randomSource_ ? randomSource_() : SeededDigitRandom();
  ShuffleDigits(keyDigits_, kKeyPadDigitKeys, next);
  LabelKeys(keyDigits_, kKeyPadDigitKeys);
}

void CNumKeyPadDlg::RefreshDisplay() {
  if (!display_) return;
  display_->Clear();
  const int32_t n = GetEnteredCount();
  if (n > 0 && n <= kKeyPadMaxDigits) display_->SetText(std::string(n, '*').c_str());
}

// If position 3 holds 7, "12" becomes "127". At 16 digits a further press is ignored, so the
// terminator goes no further than index 16 of the 20 bytes.
void CNumKeyPadDlg::AddDigit(int32_t position) {
  if (position < 0 || position >= kKeyPadDigitKeys || !display_) return;
  const int32_t n = GetEnteredCount();
  if (n < kKeyPadMaxDigits) {
    entered_[n] = static_cast<char>('0' + keyDigits_[position]);
    entered_[n + 1] = 0;
  }
  RefreshDisplay();
}

void CNumKeyPadDlg::Backspace() {
  if (!display_) return;
  const int32_t n = GetEnteredCount();
  if (n < 1 || n > kKeyPadMaxDigits) return;
  entered_[n - 1] = 0;
  RefreshDisplay();
}

void CNumKeyPadDlg::Reset() {
  ClearEntered();
  if (display_) display_->Clear();
}

// A count outside the range, such as 7, shows the message and leaves the pad open with its digits
// kept. Otherwise the pad closes even if the mode has no receiver or the receiver is not found.
void CNumKeyPadDlg::OnOK() {
  const int32_t n = GetEnteredCount();
  if (n < kKeyPadMinDigits || n > kKeyPadMaxDigits) {
    char text[128];
    std::snprintf(text, sizeof(text), kLengthMessage, kKeyPadMinDigits, kKeyPadMaxDigits);
    if (GameApp* app = GetApp())
      app->ShowMessageBox(text, nullptr, nullptr, kMessageSeconds, kMessageFlags, kMessageFace);
    return;
  }
  // Stored before the receiver is called, because its handler runs inside HandleEvent below and
  // may read GetAnswer there.
  answer_ = nbx::KeyPadAnswer(std::string_view(entered_, static_cast<size_t>(n)), challenge_);
  const char* receiver = nullptr;
  uint32_t code = 0;
  if (mode_ == kKeyPadForTake) {
    receiver = kTakeDepositDlgName;
    code = kCmdKeyPadAnswerForTake;
  } else if (mode_ == kKeyPadForInputBar) {
    receiver = kInputBarName;
    code = kCmdKeyPadAnswerForInputBar;
  }
  if (receiver) {
    if (engine::Entity* target = FindObjectByName(receiver)) {
      engine::EngineEvent ev;
      engine::MakeEvent(&ev, 0, code, 0, 0);
      target->HandleEvent(&ev);
    }
  }
  Close();
}

// Leaves answer_ alone, so it can still be read after the pad is hidden.
void CNumKeyPadDlg::Close() {
  Hide();
  Refresh();
}

void CNumKeyPadDlg::OpenFor(int32_t challenge, int32_t mode) {
  // A repeated request must not wipe a half-typed entry or swap the challenge under it. Show comes
  // last, once the state and place are set.
  if (!IsVisible()) {
    SetChallenge(challenge);
    Reset();
    SetMode(mode);
    MoveTo(GetScreenWidth() / 2.0, GetScreenHeight() / 2.0);
    Show();
  }
  Refresh();
}

int CNumKeyPadDlg::HandleEvent(const engine::EngineEvent* ev) {
  if (ev) {
    switch (ev->code) {
      case kKeyPadOk:
        OnOK();
        return 1;
      case kKeyPadClose:
        Close();
        return 1;
      case kKeyPadDigit:
        // The range is checked at full width before narrowing; otherwise a huge value could shrink
        // to a valid position. AddDigit ignores the -1.
        AddDigit(ev->wparam < static_cast<uintptr_t>(kKeyPadDigitKeys)
                     ? static_cast<int32_t>(ev->wparam)
                     : -1);
        return 1;
      case kKeyPadBack:
        Backspace();
        return 1;
      default:
        break;
    }
  }
  return engine::DialogBase::HandleEvent(ev);
}
