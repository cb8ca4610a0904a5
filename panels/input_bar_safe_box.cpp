// The input bar's safe-box side: the safe-box menu with its six quick-silver presets, opening
// the safe box, the quick-silver settings, the protection-password key pad, and the quick
// silver moves that bring the carried silver to a chosen amount.
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/entity.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "panels/input_bar.h"
#include "panels/num_key_pad_dlg.h"
#include "panels/popup_menu.h"
#include "panels/safe_box_dlg.h"
#include "panels/set_deposit_dlg.h"
#include "panels/system_bar.h"
#include "platform/ini.h"

namespace {

constexpr const char* kOpenWait = "正在打开保险箱，请稍等......";
constexpr const char* kSavingWait = "正在存银子，请您稍候......";
constexpr const char* kQueryWait = "正在查询保护密码，请稍等......";
constexpr const char* kTakingWait = "正在取银子，请您稍等......";
constexpr const char* kEqual = "当前银子等于设定值。";
// The three values are the amount moved, the game's name and the silver now carried, in that
// order; a changed text must keep the order and types that the snprintf calls pass. The same holds
// for kTakenFrom.
constexpr const char* kSavedTo = "设定成功。\r\n\r\n(已经存入保险箱 %d 两，%s当前有银子 %d 两)";
constexpr const char* kTakenFrom =
    "设定成功。\r\n\r\n(已经从保险箱中取出 %d 两，%s当前有银子 %d 两)";
constexpr const char* kOpenSound = "snd_msg";
constexpr const char* kSafeBoxButtonName = "系统栏划银按钮";
constexpr const char* kQuickSilverCaption = "快速设银";
constexpr const char* kSafeBoxCaption = "保 险 箱";
constexpr const char* kQuickSilverIcon = "快速设银图标";
constexpr const char* kSafeBoxIcon = "保险箱图标";
constexpr uint32_t kMenuKey = 0xBEDCD2;
constexpr uint32_t kMenuFrame = 0x0A503C;
constexpr uint32_t kMenuHover = 0x55C8E1;
constexpr uint32_t kMenuPressed = 0x6000;
constexpr uint32_t kSilverMenuLineDark = 0xAFC8BE;
constexpr uint32_t kSilverMenuLineLight = 0xC8E6DC;
constexpr uint32_t kMenuStyle = 0x100;
constexpr double kMenuZ = 100.0;
constexpr int kMenuRightInset = 50;
constexpr size_t kFixValueBytes = 31;

void Message(const char* text) {
  if (GameApp* app = GetApp())
    app->ShowMessageBox(text, nullptr, nullptr, kSafeBoxMessageSeconds, kSafeBoxMessageFlags,
                        kSafeBoxFace);
}

// Show 1 puts the text up and 0 takes it down. Callers take it down straight after the request,
// before looking at the result, so that no failure path leaves it standing.
void WaitText(const char* text, int show) {
  if (GameApp* app = GetApp()) app->ShowWaitText(text, show);
}

// Null without an application, so callers test the result before making a request.
CGameConnect* Connection() {
  GameApp* app = GetApp();
  return app ? app->GetConnect() : nullptr;
}

// The silver the own chair carries, as the application holds it.
int32_t CurrentSilver() {
  // A missing application or user record reads as 0, the same as carrying no silver.
  GameApp* app = GetApp();
  const nbx::hall::UserRecord* own = app ? app->FindUser(app->GetUserId()) : nullptr;
  return own ? own->Silver() : 0;
}

// Returned by value; the temporary lives until the end of the calling statement, so its c_str() is
// valid inside the snprintf call.
std::string GameName() {
  GameApp* app = GetApp();
  return app ? app->GetGameDisplayName() : std::string();
}

std::string PresetCaption(int32_t amount) {
  return std::to_string(amount) + " 两";
}

}  // namespace

// ---- The menu ----

void CInputBar::CreateSilverMenu(int32_t itemWidth, int32_t itemHeight) {
  // The menu is built once; later calls change nothing, whatever sizes they pass.
  if (silverMenu_) return;
  silverMenu_ = static_cast<CPopupMenu*>(Register(std::make_unique<CPopupMenu>()));
  if (!silverMenu_) return;
  silverMenu_->Create(itemWidth + 2, itemHeight, 12, kMenuKey);
  silverMenu_->SetStyle(kMenuStyle);
  silverMenu_->SetZ(GetZ() + kMenuZ);
  engine::EngineEvent click;
  for (int i = 0; i < kQuickSilverPresets; ++i) {
    // The row number travels in wparam and comes back as the index into presets_. The rows' order
    // is fixed: presets 0 to 5, then the quick-silver settings, then the safe box.
    // RefreshSilverMenu and the icon loop below find rows by these positions.
    engine::MakeEvent(&click, GetId(), kCmdInputBarPreset, static_cast<uintptr_t>(i), 0);
    silverMenu_->AddItem(PresetCaption(presets_[static_cast<size_t>(i)]).c_str(), &click, 0, 0);
    silverMenu_->MarkLastSeparator();
  }
  engine::MakeEvent(&click, GetId(), kCmdInputBarQuickSilver, 0, 0);
  silverMenu_->AddItem(kQuickSilverCaption, &click, 0, 0);
  silverMenu_->MarkLastSeparator();
  engine::MakeEvent(&click, GetId(), kCmdInputBarSafeBox, 0, 0);
  silverMenu_->AddItem(kSafeBoxCaption, &click, 0, 0);
  silverMenu_->SetFrameColor(kMenuFrame);
  silverMenu_->SetItemColors(kMenuKey, kMenuHover, kMenuPressed);
  silverMenu_->CentreCaptions();
  silverMenu_->SetItemLineColors(kSilverMenuLineDark, kSilverMenuLineLight);
  silverMenu_->SetItemIndent(1);
  // Losing the focus comes back to this bar as a command, which lets a click elsewhere close the
  // menu.
  silverMenu_->SubscribeEvent(engine::kInputLostFocus, GetId(), kCmdInputBarMenuLostFocus, 0, 0);
  const char* icons[2] = {kQuickSilverIcon, kSafeBoxIcon};
  for (int i = 0; i < 2; ++i) {
    // The two rows after the presets get the icons, in the order in which they were added.
    CMenuList* item = silverMenu_->GetItem(kQuickSilverPresets + i);
    if (!item) continue;
    engine::ImageRef icon;
    GetImageRef(&icon, icons[i], 0);
    item->SetIcon(icon);
    item->Draw(0);
  }
}

void CInputBar::RefreshSilverMenu() {
  if (!silverMenu_) return;
  GameApp* app = GetApp();
  // Without an application the room counts as one without a safe box.
  const bool safeBoxRoom = app && app->IsSafeBoxRoom();
  for (int i = 0; i < kQuickSilverPresets; ++i) {
    CMenuList* item = silverMenu_->GetItem(i);
    if (!item) continue;
    item->SetCaption(PresetCaption(presets_[static_cast<size_t>(i)]).c_str());
    if (!safeBoxRoom) {
      item->SetBold(1);
      item->Draw(0);
      item->Enable(false);
    } else {
      item->Draw(0);
    }
  }
}

engine::Button* CInputBar::GetSafeBoxButton() const {
  // Null when no object has this name or when the one found is not a Button, so callers must test
  // it.
  return dynamic_cast<engine::Button*>(FindObjectByName(kSafeBoxButtonName));
}

void CInputBar::ShowSilverMenu(int show) {
  if (!silverMenu_) return;
  engine::Button* button = GetSafeBoxButton();
  if (!show || (button && button->IsLocked())) {
    // Only the toggle releases the latch and the focus; a plain hide with show 0 leaves both as
    // they are.
    if (show && button) {
      button->SetLocked(false);
      SetFocusObject(0);
    }
    silverMenu_->Hide();
    silverMenu_->Refresh();
    return;
  }
  if (button) button->SetLocked(true);
  // The menu must hold the focus, as its closing on an outside click depends on losing it.
  SetFocusObject(silverMenu_->GetId());
  auto* container = dynamic_cast<CSystemBar*>(FindObjectByName(kSubSystemName));
  if (container) {
    const double w = silverMenu_->GetWidth(), h = silverMenu_->GetHeight();
    // MoveTo takes the centre, so half the menu's size is taken off; the cast drops fractions of a
    // pixel. With the container's right edge at 1000 and a menu 160 wide the centre is 870 and the
    // menu ends at 950, 50 pixels inside. Without a container the menu opens where it last stood.
    const double x = static_cast<int32_t>(container->GetRight() - w / 2 - kMenuRightInset);
    const double y = static_cast<int32_t>(container->GetBottom() -
                                          container->GetInputBarHeight() - h / 2);
    silverMenu_->MoveTo(x, y);
  }
  silverMenu_->Show();
  silverMenu_->Refresh();
}

// Tells a click on the safe-box button from a click elsewhere. If the menu closed here for a click
// on the button, the latch would already be gone when the button's own command arrived, and that
// command would open the menu again.
void CInputBar::OnSilverMenuLostFocus(const engine::EngineEvent* ev) {
  engine::Button* button = GetSafeBoxButton();
  const auto* s = reinterpret_cast<const engine::InputState*>(ev->lparam);
  bool onButton = false;
  if (button && s) {
    engine::Rect view;
    GetViewRect(&view);
    // The pointer position is shifted by the view's origin before the button is tested. Without an
    // input record the click counts as being elsewhere.
    onButton = button->HitTest(s->pointerX + view.left, s->pointerY + view.top) != 0;
  }
  // A click on the button itself is left to the button's own command, which closes the menu.
  if (onButton) return;
  if (button) button->SetLocked(false);
  if (silverMenu_) {
    silverMenu_->Hide();
    silverMenu_->Refresh();
  }
}

// ---- The dialogs ----

void CInputBar::OpenSafeBox() {
  WaitText(kOpenWait, 1);
  int32_t balance = 0;
  // The request runs before any dialog exists and fills in the balance, so a failure shows only
  // the message and leaves an earlier dialog as it was.
  const bool ok = OpenSafeBoxRequest(balance);
  WaitText(kOpenWait, 0);
  if (!ok) {
    Message(kSafeBoxOpenFailed);
    return;
  }
  if (!safeBox_) {
    safeBox_ = static_cast<CSafeBoxDlg*>(Register(std::make_unique<CSafeBoxDlg>()));
    if (!safeBox_) return;
    safeBox_->SetZ(kSafeBoxZ);
    safeBox_->Create(balance);
    safeBox_->EnableDrag(true);
  }
  // A dialog kept from an earlier opening still holds its old balance; it is redrawn only when the
  // figure has changed.
  if (safeBox_->GetBalance() != balance) {
    safeBox_->SetBalance(balance);
    safeBox_->DrawContent();
  }
  safeBox_->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
  safeBox_->Show();
  safeBox_->Refresh();
  PlaySound(kOpenSound, 1, nullptr);
}

void CInputBar::OpenQuickSilverDlg() {
  if (!quickSilver_) {
    quickSilver_ = static_cast<CSetDepositDlg*>(Register(std::make_unique<CSetDepositDlg>()));
    if (!quickSilver_) return;
    quickSilver_->SetZ(kSetDepositZ);
    quickSilver_->Create();
    quickSilver_->EnableDrag(true);
  }
  // The presets are handed over at each opening, so the dialog starts from the values now in
  // force.
  quickSilver_->SetValues(presets_.data());
  quickSilver_->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
  quickSilver_->Show();
  quickSilver_->Refresh();
}

void CInputBar::ShowKeyPad(int show, int32_t challenge, int mode) {
  if (!show) {
    if (keyPad_) keyPad_->Close();
    return;
  }
  if (!keyPad_) {
    keyPad_ = static_cast<CNumKeyPadDlg*>(Register(std::make_unique<CNumKeyPadDlg>()));
    if (!keyPad_) return;
    keyPad_->Create(challenge);
    keyPad_->EnableDrag(true);
  }
  // Runs for a new pad as well, since Create takes no mode.
  keyPad_->OpenFor(challenge, mode);
}

int32_t CInputBar::GetKeyPadAnswer() {
  return keyPad_ ? keyPad_->GetAnswer() : 0;
}

// ---- Quick silver ----

void CInputBar::LoadQuickSilverValues() {
  GameApp* app = GetApp();
  if (!app) return;
  const std::string path = app->GetUserDataPath();
  // The values are gathered here first, so that presets_ is replaced as a whole or not at all.
  std::array<int32_t, kQuickSilverPresets> read{};
  std::string last;
  for (int i = 0; i < kQuickSilverPresets; ++i) {
    std::string text = plat::GetIniString(kFixDepositSection, "Fix" + std::to_string(i), "", path);
    // Only the first 31 bytes of a value are read as an amount.
    if (text.size() > kFixValueBytes) text.resize(kFixValueBytes);
    read[static_cast<size_t>(i)] = LeadingAmount(text);
    if (i == kQuickSilverPresets - 1) last = text;
  }
  // The last key decides for the whole set. With Fix0 to Fix4 written and Fix5 missing, all six
  // take the defaults; with Fix5 holding "0", the six values read are used.
  if (last.empty()) {
    for (int i = 0; i < kQuickSilverPresets; ++i)
      presets_[static_cast<size_t>(i)] = kDefaultQuickSilver[static_cast<size_t>(i)];
  } else {
    presets_ = read;
  }
}

// Compares the target with the silver carried now and moves only the difference. Carrying 500, a
// target of 300 saves 200, a target of 800 takes 300, and a target of 500 only shows a message.
void CInputBar::ApplyQuickSilver(int32_t target) {
  const int32_t current = CurrentSilver();
  if (target == current) {
    Message(kEqual);
    return;
  }
  CGameConnect* c = Connection();
  if (!c) return;
  std::string error;
  if (target < current) {
    int32_t amount = current - target;
    uint32_t reply = 0;
    WaitText(kSavingWait, 1);
    const int ok = c->SafeBoxSave(error, amount, reply);
    WaitText(kSavingWait, 0);
    if (ok) {
      char text[256];
      // A long game name is cut to fit: snprintf writes at most 255 bytes and the closing zero.
      std::snprintf(text, sizeof(text), kSavedTo, amount, GameName().c_str(), target);
      Message(text);
    } else {
      Message(error.c_str());
    }
  } else if (keyPad_ && keyPad_->IsVisible()) {
    // The pad already waits on a challenge; the server keeps only the newest, so asking for
    // another would spoil the one the pad holds. The pad stays as it is.
    pendingTarget_ = target;
  } else {
    uint8_t record[24] = {};
    uint32_t reply = 0;
    WaitText(kQueryWait, 1);
    // Success means that the server sent a challenge to be answered first. Otherwise the silver is
    // asked for at once with answer 0, and QuickTake shows the error if that is refused.
    const int ok = c->SafeBoxQueryPassword(error, record, reply);
    WaitText(kQueryWait, 0);
    if (ok) {
      // Must be kept while the pad is open, because the pad's command brings no amount with it.
      pendingTarget_ = target;
      int32_t challenge = 0;
      // The challenge is bytes 4 to 7 of the record, in the machine's own byte order. Copying them
      // avoids reading an int through a byte pointer.
      std::memcpy(&challenge, record + 4, 4);
      ShowKeyPad(1, challenge, kKeyPadForInputBar);
    } else {
      QuickTake(target, 0);
    }
  }
  // An open safe box shows a balance of its own, which a save or take has just made out of date.
  if (safeBox_ && safeBox_->IsVisible()) safeBox_->RefreshBalance();
}

void CInputBar::QuickTake(int32_t target, int32_t answer) {
  // Target 0 stands for the selected preset. The index is in range because it starts at 0 and is
  // set only after the bounds test in HandleSafeBoxCommand.
  if (target == 0) target = presets_[static_cast<size_t>(selectedPreset_)];
  const int32_t current = CurrentSilver();
  // The silver is read afresh because it may have changed while the key pad was open. A target
  // already reached ends here without a message, which also keeps the amount above 0.
  if (target <= current) return;
  CGameConnect* c = Connection();
  if (!c) return;
  const int32_t amount = target - current;
  std::string error;
  WaitText(kTakingWait, 1);
  const int ok = c->SafeBoxTake(error, amount, answer);
  WaitText(kTakingWait, 0);
  if (ok) {
    char text[256];
    std::snprintf(text, sizeof(text), kTakenFrom, amount, GameName().c_str(), target);
    Message(text);
  } else {
    Message(error.c_str());
  }
}

// ---- Commands and layout ----

int CInputBar::HandleSafeBoxCommand(const engine::EngineEvent* ev) {
  switch (ev->code) {
    case kCmdKeyPadAnswerForInputBar:
      // Joins the amount kept by ApplyQuickSilver with the answer the pad worked out.
      QuickTake(pendingTarget_, GetKeyPadAnswer());
      return 1;
    case kCmdInputBarSafeBox:
      OpenSafeBox();
      ShowSilverMenu(0);
      return 1;
    case kCmdInputBarQuickSilver:
      OpenQuickSilverDlg();
      ShowSilverMenu(0);
      return 1;
    case kCmdInputBarPreset:
      // wparam is unsigned, so this one comparison keeps the index inside presets_. An index out
      // of range changes nothing, but the menu still closes.
      if (ev->wparam < static_cast<uintptr_t>(kQuickSilverPresets)) {
        selectedPreset_ = static_cast<int32_t>(ev->wparam);
        ApplyQuickSilver(presets_[ev->wparam]);
      }
      ShowSilverMenu(0);
      return 1;
    case kCmdInputBarTakeFromSafeBox:
      // Here wparam is the amount to carry, not an index, and it takes the same path as a preset,
      // password query included.
      ApplyQuickSilver(static_cast<int32_t>(ev->wparam));
      return 1;
    case kCmdInputBarMenuLostFocus:
      OnSilverMenuLostFocus(ev);
      return 1;
    default:
      return 0;
  }
}

// Layout calls this from OnCreate too, when no dialog has been made yet, so null entries are
// skipped. Hidden dialogs need no move, as opening the safe box or the quick-silver settings
// centres them.
void CInputBar::RecentreSafeBoxDialogs() {
  const double x = GetScreenWidth() / 2, y = GetScreenHeight() / 2;
  engine::DialogBase* dialogs[3] = {safeBox_, quickSilver_, keyPad_};
  for (engine::DialogBase* d : dialogs) {
    if (!d || !d->IsVisible()) continue;
    d->MoveTo(x, y);
    d->Refresh();
  }
  // The safe box places its own transfer dialogs, so it is asked separately.
  if (safeBox_ && safeBox_->IsVisible()) safeBox_->RecentreTransferDialogs();
}
