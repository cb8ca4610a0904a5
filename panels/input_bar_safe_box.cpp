// The input bar's safe-box side: opening the safe box and the protection-password key pad.
#include <memory>

#include "engine/objects/entity.h"
#include "framework/game_app.h"
#include "panels/input_bar.h"
#include "panels/num_key_pad_dlg.h"
#include "panels/safe_box_dlg.h"

namespace {

constexpr const char* kOpenWait = "正在打开保险箱，请稍等......";
constexpr const char* kOpenSound = "snd_msg";

}  // namespace

void CInputBar::OpenSafeBox() {
  GameApp* app = GetApp();
  if (app) app->ShowWaitText(kOpenWait, 1);
  int32_t balance = 0;
  const bool ok = OpenSafeBoxRequest(balance);
  if (app) app->ShowWaitText(kOpenWait, 0);
  if (!ok) {
    if (app)
      app->ShowMessageBox(kSafeBoxOpenFailed, nullptr, nullptr, kSafeBoxMessageSeconds,
                          kSafeBoxMessageFlags, kSafeBoxFace);
    return;
  }
  if (!safeBox_) {
    safeBox_ = static_cast<CSafeBoxDlg*>(Register(std::make_unique<CSafeBoxDlg>()));
    if (!safeBox_) return;
    safeBox_->SetZ(kSafeBoxZ);
    safeBox_->Create(balance);
    safeBox_->EnableDrag(true);
  }
  if (safeBox_->GetBalance() != balance) {
    safeBox_->SetBalance(balance);
    safeBox_->DrawContent();
  }
  safeBox_->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
  safeBox_->Show();
  safeBox_->Refresh();
  PlaySound(kOpenSound, 1, nullptr);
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
  }
  keyPad_->OpenFor(challenge, mode);
}

int32_t CInputBar::GetKeyPadAnswer() {
  return keyPad_ ? keyPad_->GetAnswer() : 0;
}
