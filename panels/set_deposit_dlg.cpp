/*
 * Shows six amounts in input fields and, on saving, writes them to the user's ini file. Create
 * builds the parts in a fixed order: the frame, the inner canvas, the drawn note, the rows, then
 * the buttons. The rows and buttons take their places from the inner canvas, and DrawContent wipes
 * that canvas, so it has to run before CreateRows. The buttons send command codes back to
 * HandleEvent, which runs Save or Close.
 */
#include "panels/set_deposit_dlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/objects/button.h"
#include "engine/objects/entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "panels/input_widgets.h"
#include "panels/safe_box_dlg.h"
#include "panels/sys_info_box.h"
#include "platform/fs.h"
#include "platform/ini.h"

namespace {

constexpr const char* kFrameImage = "系统信息框模板";
constexpr const char* kCloseImage = "系统信息框_关闭";
constexpr const char* kButtonImage = "系统通知框_按钮";
constexpr const char* kFace = "宋体";
constexpr const char* kNote = "你可以直接把游戏当前银子设置为下面六个设定值中的一个。";
constexpr uint32_t kCaptionColour = 0x2E23;
constexpr uint32_t kSeparatorColour = 0x64A08C;
constexpr uint32_t kCanvasKey = 0xFF00FF;
constexpr double kPartZ = 0.02;
constexpr int kInnerMargin = 15;
constexpr int kCloseRight = 7, kCloseTop = 1;
// Eight digits hold a typed amount to 99999999, which fits in int32_t.
constexpr int kPresetDigits = 8;
constexpr int kInputWidth = 90;

}  // namespace

CSetDepositDlg::~CSetDepositDlg() = default;

void CSetDepositDlg::DrawTitle() {
  DrawBoxTitle(GetTitleCanvas(), title_.c_str());
}

void CSetDepositDlg::Create() {
  SetName(kSetDepositDlgName);
  engine::ImageRef frame, client;
  GetImageRef(&frame, kFrameImage, 0);
  GetImageRef(&client, kFrameImage, 1);
  CreateWithClientImage(&frame, &client, kWidth, kHeight);
  // Filled before SetTitle because DrawTitle draws from this member, not from the text handed to
  // the engine.
  title_ = "快速设银";
  SetTitle(title_.c_str());
  CreateClientCanvas();
  DrawContent();
  CreateRows();
  CreateButtons();
}

void CSetDepositDlg::CreateClientCanvas() {
  // A second call keeps the canvas already made, with the inputs attached to it.
  if (inner_) return;
  engine::Rect r;
  GetClientRect(&r);
  const int w = std::max(1, r.right - r.left + 1 - 2 * kInnerMargin);
  // A client area smaller than its two margins would give a negative size, so 1 pixel is the
  // least. A height of 230 leaves 200.
  const int h = std::max(1, r.bottom - r.top - 2 * kInnerMargin);
  inner_ = CreateText(w, h, kCanvasKey);
  if (!inner_) return;
  inner_->SetTextColor(0, 1.0);
  if (engine::TextEntity* c = GetClientCanvas()) {
    inner_->MoveTo(c->GetX(), c->GetY());
    // Slightly above the client canvas, so that the note and rows are not hidden by it.
    inner_->SetZ(c->GetZ() + 0.01);
  }
  if (IsVisible()) inner_->Show();
  AddChild(inner_, engine::kLinkFollowAll);
}

void CSetDepositDlg::DrawContent() {
  if (!inner_) return;
  inner_->Clear();
  const int w = inner_->GetCanvasWidth(), h = inner_->GetCanvasHeight();
  inner_->SetFont(12, 400, kFace);
  inner_->SetTextColor(0, 1.0);
  inner_->SetSpacing(0, 4);
  inner_->DrawText(0, 0, kNote);
  inner_->SetTextColor(kSeparatorColour, 1.0);
  // The separator above the buttons: a canvas 240 high puts it at 205.
  const int y = 5 * h / 6 + 5;
  inner_->DrawLine(0, y, w - 1, y);
  inner_->SetTextColor(0, 1.0);
  inner_->Refresh();
}

// Draws the row labels on each call but creates an input only where the slot is still empty, so
// calling it again after DrawContent restores the labels and keeps what was typed.
void CSetDepositDlg::CreateRows() {
  if (!inner_) return;
  for (int k = 0; k < kQuickSilverPresets; ++k) {
    const int y = 40 + 25 * k;
    char label[16];
    std::snprintf(label, sizeof(label), "%d.", k + 1);
    inner_->DrawText(40, y, label);
    inner_->DrawText(165, y, "两");
    if (inputs_[static_cast<size_t>(k)]) continue;
    // Register takes over the new object; the array only keeps a plain pointer to it.
    auto* input = static_cast<CInputBox*>(Register(std::make_unique<CInputBox>()));
    inputs_[static_cast<size_t>(k)] = input;
    if (!input) continue;
    input->SetZ(GetZ() + kPartZ);
    input->Create(kInputWidth, 0);
    input->SetMaxLength(kPresetDigits);
    // This is the field's centre: 90 wide around 110, it spans 65 to 155, between the row number
    // at 40 and the unit at 165.
    input->MoveTo(inner_->GetLeft() + 110, inner_->GetTop() + 47 + 25 * k);
    inner_->AddChild(input, engine::kLinkFollowAll);
    if (IsVisible()) input->Show();
    input->Refresh();
  }
  inner_->Refresh();
}

engine::Button* CSetDepositDlg::MakeButton(const char* image, uint32_t code, const char* caption) {
  return MakeDialogButton(this, image, code, caption, kCaptionColour);
}

void CSetDepositDlg::CreateButtons() {
  // The OK button stands for the whole set: once it exists, none of the three is made again.
  if (okButton_) return;
  engine::Rect r;
  GetClientRect(&r);
  const double centre = inner_ ? inner_->GetX() : GetX();
  const double y = GetTop() + r.top + (r.bottom - r.top) * 9 / 10 + 2;
  okButton_ = MakeButton(kButtonImage, kSetDepositSave, "确定");
  // OK and cancel each keep 12 pixels from the centre, which leaves 24 between them.
  if (okButton_) okButton_->MoveTo(centre - 12 - okButton_->GetWidth() / 2.0, y);
  engine::Button* cancel = MakeButton(kButtonImage, kSetDepositClose, "取消");
  if (cancel) cancel->MoveTo(centre + 12 + cancel->GetWidth() / 2.0, y);
  engine::Button* close = MakeButton(kCloseImage, kSetDepositClose, nullptr);
  if (close)
    close->MoveTo(GetRight() - kCloseRight - close->GetWidth() / 2.0,
                  GetTop() + kCloseTop + close->GetHeight() / 2.0);
}

// The array must hold kQuickSilverPresets values; null changes nothing. The values are remembered
// even for rows that have no input yet.
void CSetDepositDlg::SetValues(const int32_t* values) {
  if (!values) return;
  for (int k = 0; k < kQuickSilverPresets; ++k) {
    values_[static_cast<size_t>(k)] = values[k];
    if (CInputBox* input = inputs_[static_cast<size_t>(k)]) {
      input->Clear();
      input->SetText(std::to_string(values[k]).c_str());
    }
  }
}

// Without a path the amounts are still taken into values_, but nothing is written. The dialog
// closes in either case.
void CSetDepositDlg::Save() {
  GameApp* app = GetApp();
  const std::string path = app ? app->GetUserDataPath() : std::string();
  // The per-user folder may not be there yet on a first run; the file cannot be made without it.
  const size_t slash = path.find_last_of('\\');
  // The part up to and including the last backslash is the folder; a path without a backslash
  // needs none made.
  if (slash != std::string::npos) plat::MakeDirectoryTree(path.substr(0, slash + 1));
  for (int k = 0; k < kQuickSilverPresets; ++k) {
    CInputBox* input = inputs_[static_cast<size_t>(k)];
    // A row without an input keeps its earlier value and its key in the file is not touched.
    if (!input) continue;
    const int32_t v = LeadingAmount(input->GetText());
    values_[static_cast<size_t>(k)] = v;
    if (!path.empty())
      plat::WriteIniString(kFixDepositSection, "Fix" + std::to_string(k), std::to_string(v), path);
  }
  Close();
}

// Only hides the dialog. The object and its inputs stay, so it can be shown again.
void CSetDepositDlg::Close() {
  Hide();
  Refresh();
}

int CSetDepositDlg::HandleEvent(const engine::EngineEvent* ev) {
  if (ev) {
    if (ev->code == kSetDepositSave) Save();
    else if (ev->code == kSetDepositClose) Close();
  }
  return engine::DialogBase::HandleEvent(ev);
}
