/*
 * Shows the welfare grant panel and its prompt near the view's bottom-right corner and handles the
 * requests behind them. RequestConfig loads the stored claim count, fetches the settings,
 * refreshes the count through UpdateInfo and ends in UpdatePrompt, which stores the eligibility
 * code that Toggle later uses for the claim button. Claim passes its outcome to OnClaimResult,
 * which updates the count and works out the next eligibility without a new request. The panel is
 * rebuilt at each opening, whereas the prompt is made once and then shown or hidden.
 */
#include "game/landlord/welfare_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/engine_object.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_connect.h"
#include "platform/clock.h"

using engine::Button;
using engine::EngineEvent;
using engine::ImageRef;
using engine::TextEntity;

namespace {

constexpr uint32_t kCanvasKey = 0xFF00FF;
constexpr uint32_t kPictureStyle = 4;
constexpr const char* kFace = "宋体";
// The panel's centre and the prompt's, from the view's bottom-right corner; the prompt is
// built a little further out and the layout moves it to its place.
constexpr int kPanelLeftOfRight = 257;
constexpr int kPanelAboveBottom = 192;
constexpr int kPromptBuiltLeftOfRight = 160;
constexpr int kPromptBuiltAboveBottom = 100;
constexpr int kPromptLeftOfRight = 125;
constexpr int kPromptAboveBottom = 110;
constexpr uint32_t kAmountColour = 0x03D8FD;

// Reads the index-th 32-bit word, lowest byte first, whatever the machine's byte order: index 1
// covers bytes 4 to 7, and 10 27 00 00 in hex gives 10000. Shifting is done unsigned so that a set
// top bit does no harm.
int32_t WordAt(const uint8_t* bytes, size_t index) {
  uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = v << 8 | bytes[index * 4 + static_cast<size_t>(b)];
  return static_cast<int32_t>(v);
}

// The buffer must hold at least 4 * N bytes; nothing here checks it.
template <size_t N>
void ReadWords(const uint8_t* bytes, std::array<int32_t, N>* out) {
  for (size_t i = 0; i < N; ++i) (*out)[i] = WordAt(bytes, i);
}

}  // namespace

// The cast gives null when the running app is of another class, so callers test the result.
CLandlordApp* WelfareGrantPanel::App() const {
  return dynamic_cast<CLandlordApp*>(::GetApp());
}

engine::Rect WelfareGrantPanel::ViewRect() const {
  return viewRect_ ? viewRect_() : engine::Rect{};
}

int32_t WelfareGrantPanel::OwnUserId() const {
  const GameApp* app = App();
  return app != nullptr ? app->GetUserId() : 0;
}

// A missing app or user record reads as 0, so callers cannot tell it from a player who carries no
// silver.
int64_t WelfareGrantPanel::CarriedSilver() const {
  const GameApp* app = App();
  if (app == nullptr) return 0;
  const nbx::hall::UserRecord* own = app->FindUser(app->GetUserId());
  return own != nullptr ? own->Silver() : 0;
}

// Built anew for each load and save, since both the local time and the user can change while the
// panel object lives.
std::string WelfareGrantPanel::RecordKey() const {
  return welfare::RecordKey(plat::LocalNow(), OwnUserId());
}

// ---- Objects ----

void WelfareGrantPanel::CreatePanel() {
  if (host_ == nullptr) return;
  if (panel_ != nullptr) {
    // The buttons are linked to the panel and go with it.
    host_->DestroyObject(panel_, true);
    panel_ = nullptr;
    // Cleared together with the panel, because Toggle and OnDealOver use these pointers whenever
    // they are not null.
    recharge_ = claim_ = close_ = nullptr;
  }
  const engine::Rect v = ViewRect();
  ImageRef back;
  host_->GetImageRef(&back, "低保_背景框", 0);
  // If the picture reports no size, a canvas of 1 by 1 is asked for instead of an empty one.
  panel_ = host_->CreateText(back.width > 0 ? back.width : 1, back.height > 0 ? back.height : 1,
                             kCanvasKey);
  if (panel_ == nullptr) return;
  panel_->MakeTopLayer();
  panel_->SetZ(kPanelZ);
  // The panel must be in place before the buttons are made, as their positions are computed from
  // its left, top and centre.
  panel_->MoveTo(v.left + v.Width() - kPanelLeftOfRight, v.top + v.Height() - kPanelAboveBottom);
  panel_->Clear();
  panel_->DrawImage(&back, 0, 0, 0, 0, 0, 1.0);

  // Makes one button whose click event is addressed to the host with the given command, places it
  // in view coordinates and links it to the panel so that it follows from then on. Returns null if
  // the host registers nothing.
  auto make = [this](const char* image, uint32_t command, double x, double y) -> Button* {
    auto* b = static_cast<Button*>(host_->Register(std::make_unique<Button>()));
    if (b == nullptr) return nullptr;
    ImageRef ref;
    host_->GetImageRef(&ref, image, 0);
    EngineEvent click;
    engine::MakeEvent(&click, host_->GetId(), command, 0, 0);
    b->Create(&ref, &click, 0, kPictureStyle);
    b->SetZ(panel_->GetZAbove());
    b->SetSound(engine::kButtonSoundEnter, "SndTouchButton");
    b->SetSound(engine::kButtonSoundPress, "SndHitButton");
    b->MoveTo(x, y);
    panel_->AddChild(b, engine::kLinkFollowAll);
    return b;
  };
  close_ = make("低保_关闭按钮", kCmdWelfareClose, panel_->GetLeft() + 291, panel_->GetTop() + 18);
  // The recharge and claim buttons share one spot, so only one may be visible at a time; Toggle
  // chooses which.
  recharge_ = make("低保_充值按钮", kCmdWelfareRecharge, panel_->GetX(), panel_->GetTop() + 176);
  claim_ = make("低保_领取奖励按钮", kCmdWelfareClaim, panel_->GetX(), panel_->GetTop() + 176);

  ImageRef coin;
  host_->GetImageRef(&coin, "低保_银子图标", 0);
  panel_->DrawImage(&coin, 65, 75, -1, -1, 0, 1.0);

  char text[160];
  panel_->SetMargins(30, 30);
  panel_->SetFont(14, 500, kFace);
  std::snprintf(text, sizeof text, "当您的总银子(包含保险箱)低于%d两时，可免费领取补助银两。",
                config_[welfare::kConfigThreshold]);
  panel_->DrawTextCentred(230, 50, text);
  panel_->SetFont(18, 400, kFace);
  panel_->SetTextColor(kAmountColour, 1.0);
  std::snprintf(text, sizeof text, "%d两", config_[welfare::kConfigAmount]);
  panel_->DrawTextCentred(155, 102, text);
  panel_->SetFont(12, 400, kFace);
  // The colour set for the amount would otherwise carry over to the line with the daily count.
  panel_->SetTextColor(0, 1.0);
  std::snprintf(text, sizeof text, "每日总计领取%d次", DailyLimit());
  panel_->DrawTextCentred(155, 135, text);

  panel_->Show();
  panel_->Refresh();
}

void WelfareGrantPanel::CreatePrompt() {
  // An existing prompt is kept, so repeated calls are harmless.
  if (host_ == nullptr || prompt_ != nullptr) return;
  const engine::Rect v = ViewRect();
  ImageRef back;
  host_->GetImageRef(&back, "低保_提示框", 0);
  prompt_ = host_->CreateText(back.width > 0 ? back.width : 1, back.height > 0 ? back.height : 1,
                              kCanvasKey);
  if (prompt_ == nullptr) return;
  prompt_->MakeTopLayer();
  prompt_->DrawImage(&back, 0, 0, -1, -1, 0, 1.0);
  prompt_->SetZ(kPromptZ);
  prompt_->MoveTo(v.left + v.Width() - kPromptBuiltLeftOfRight,
                  v.top + v.Height() - kPromptBuiltAboveBottom);
  prompt_->SetTextColor(0, 1.0);
  prompt_->SetFont(12, 500, kFace);
  prompt_->DrawTextCentred(48, 12, "快来领银子咯~");
  prompt_->Refresh();
}

// Hides what it moves: after a layout the prompt stays away until ShowPrompt(true), and the panel
// until the next Toggle.
void WelfareGrantPanel::Layout() {
  const engine::Rect v = ViewRect();
  if (panel_ != nullptr) {
    panel_->MoveTo(v.left + v.Width() - kPanelLeftOfRight, v.top + v.Height() - kPanelAboveBottom);
    panel_->Hide();
    panel_->Refresh();
  }
  if (prompt_ != nullptr) {
    prompt_->MoveTo(v.left + v.Width() - kPromptLeftOfRight,
                    v.top + v.Height() - kPromptAboveBottom);
    prompt_->Hide();
    prompt_->Refresh();
  }
}

void WelfareGrantPanel::ShowPrompt(bool show) {
  if (prompt_ == nullptr) return;
  if (show) {
    prompt_->Show();
  } else {
    prompt_->Hide();
  }
  prompt_->Refresh();
}

// ---- Commands ----

void WelfareGrantPanel::Toggle() {
  if (panel_ != nullptr && panel_->IsVisible()) {
    panel_->Hide();
    panel_->Refresh();
    return;
  }
  // Rebuilding at each opening puts the current settings into the texts, which are drawn only in
  // CreatePanel.
  CreatePanel();
  if (panel_ == nullptr) return;
  const GameApp* app = App();
  const bool busy = app != nullptr && app->GetBusyFlag() != 0;
  if (recharge_ != nullptr && claim_ != nullptr) {
    // The limit is tested before the busy flag, so a player with no claims left gets the recharge
    // button even while the app is busy.
    if (claimsToday_ >= DailyLimit()) {
      recharge_->Show();
      claim_->Hide();
    } else if (busy) {
      recharge_->Hide();
      claim_->Enable(false);
    } else {
      recharge_->Hide();
      claim_->Show();
      // Uses the stored code and does not evaluate again, so opening the panel sends no safe box
      // request.
      claim_->Enable(eligibility_ == welfare::kCanClaim);
    }
    recharge_->Refresh();
    claim_->Refresh();
  }
  panel_->Refresh();
}

// The panel is only hidden; the object lives until CreatePanel next replaces it.
void WelfareGrantPanel::Close() {
  if (panel_ == nullptr) return;
  panel_->Hide();
  panel_->Refresh();
}

void WelfareGrantPanel::OpenCharge() {
  if (CLandlordApp* app = App()) app->OpenChargeDialog();
  Close();
}

// True means the command belonged to the panel, even if the action behind it failed.
bool WelfareGrantPanel::HandleCommand(uint32_t command) {
  switch (command) {
    case kCmdWelfareClose:
      Close();
      return true;
    case kCmdWelfareRecharge:
      OpenCharge();
      return true;
    case kCmdWelfareClaim:
      Claim(config_[welfare::kConfigValue], 0);
      return true;
    default:
      return false;
  }
}

// ---- Requests ----

void WelfareGrantPanel::RequestConfig(int32_t value) {
  // Comes first so that the stored count is in place even when there is no connection or the
  // request fails.
  LoadCount();
  CLandlordApp* app = App();
  CLandlordConnect* connect = app != nullptr ? app->GetConnect() : nullptr;
  // A missing connection does not set the failure flag, so a later call in the same hand may try
  // again.
  if (connect == nullptr) return;
  std::string errorText;
  uint8_t record[GameApp::kWelfareConfigSize] = {};
  if (connect->RequestWelfareConfig(errorText, value, record) != 1) {
    configFailedThisHand_ = true;
    return;
  }
  // The settings must be unpacked before the next two calls, which work from them.
  ReadWords(record, &config_);
  UpdateInfo(config_[welfare::kConfigValue]);
  UpdatePrompt();
}

// Only a failed request blocks further ones, until OnDealOver clears the flag; after a success
// each call asks again.
void WelfareGrantPanel::RequestConfigOncePerHand(int32_t value) {
  if (configFailedThisHand_) return;
  RequestConfig(value);
}

// Returns 1 when the count was refreshed. On 0 both info_ and claimsToday_ keep their earlier
// values.
int WelfareGrantPanel::UpdateInfo(int32_t value) {
  CLandlordApp* app = App();
  CLandlordConnect* connect = app != nullptr ? app->GetConnect() : nullptr;
  if (connect == nullptr) return 0;
  std::string errorText;
  uint8_t result[CLandlordConnect::kWelfareResultBytes] = {};
  if (connect->RequestWelfareInfo(errorText, value, 0, result) != 1) return 0;
  ReadWords(result, &info_);
  const int before = claimsToday_;
  claimsToday_ = welfare::ClaimsFromInfo(info_, DailyLimit());
  // Stores only a changed count of at least 1; a drop to 0 stays in memory.
  if (claimsToday_ != before && claimsToday_ >= 1) SaveCount();
  return 1;
}

// The safe box request is handed over as a function, so it is sent only if the check calls it. An
// empty result means there is no code to act on.
std::optional<int> WelfareGrantPanel::Evaluate() {
  CLandlordApp* app = App();
  CGameConnect* connect = app != nullptr ? app->GetConnect() : nullptr;
  const std::optional<welfare::Eligibility> e = welfare::CheckEligibility(
      config_, claimsToday_, CarriedSilver(), [connect]() -> std::optional<int64_t> {
        if (connect == nullptr) return std::nullopt;
        std::string errorText;
        uint8_t record[32] = {};
        if (connect->SafeBoxOpen(errorText, record) == 0) return std::nullopt;
        return WordAt(record, 1);
      });
  if (!e) return std::nullopt;
  // Without a query the earlier balance stays, and OnClaimResult adds it to its sum.
  if (e->queried) safeBoxSilver_ = e->safeBoxSilver;
  return e->code;
}

// Falls back to the last stored code but does not store a new one; UpdatePrompt does that.
int WelfareGrantPanel::CheckEligibility() {
  return Evaluate().value_or(eligibility_);
}

void WelfareGrantPanel::UpdatePrompt() {
  const std::optional<int> code = Evaluate();
  // Without the safe box's balance the last code stands, and the prompt does not show.
  if (code) eligibility_ = *code;
  ShowPrompt(code && *code == welfare::kCanClaim);
}

void WelfareGrantPanel::Claim(int32_t value1, int32_t value2) {
  CLandlordApp* app = App();
  CLandlordConnect* connect = app != nullptr ? app->GetConnect() : nullptr;
  // Read before the request: if the user record already included the grant, adding the amount
  // later would count it twice. Without a connection the result is 0 and takes the failure path.
  const int64_t silverBefore = CarriedSilver();
  std::string errorText;
  int32_t amount = 0;
  const int result = connect != nullptr ? connect->ClaimWelfare(errorText, value1, value2, amount) : 0;
  OnClaimResult(result, errorText, amount, silverBefore);
}

void WelfareGrantPanel::OnClaimResult(int result, const std::string& errorText, int amount,
                                      int64_t silverBefore) {
  // A failure changes neither count nor eligibility and leaves the panel open; it only writes a
  // chat line, cut to the buffer's size.
  if (result != 1) {
    if (GameApp* app = App()) {
      const std::string text = errorText.empty() ? kClaimFailedText : errorText;
      char line[GameApp::kMaxChatLine + 1];
      std::snprintf(line, sizeof line, " <z=vq系统通知><c=255>%s <>\r\n", text.c_str());
      app->AppendChatText(line);
    }
    return;
  }
  // The cap keeps the count within the limit: with a limit of 2 and a count of 2 it stays 2. The
  // inner max keeps a negative limit from making the count negative.
  claimsToday_ = std::min(claimsToday_ + 1, std::max(DailyLimit(), 0));
  SaveCount();
  Close();
  // The comparison is strict: with a threshold of 3000, a safe box of 500, a grant of 1000 and
  // 1200 carried before give 2700, so another claim is open; a sum of exactly 3000 closes it.
  if (claimsToday_ < DailyLimit() &&
      safeBoxSilver_ + amount + silverBefore < config_[welfare::kConfigThreshold]) {
    eligibility_ = welfare::kCanClaim;
    ShowPrompt(true);
  } else {
    // Also stored when the daily limit is reached; Toggle tests the limit first, so the recharge
    // button still appears.
    eligibility_ = welfare::kEnoughSilver;
    ShowPrompt(false);
  }
}

void WelfareGrantPanel::SaveCount() {
  welfare::SaveCount(RecordKey(), claimsToday_);
}

void WelfareGrantPanel::LoadCount() {
  claimsToday_ = welfare::LoadCount(RecordKey(), claimsToday_);
}

// Reopens RequestConfigOncePerHand after a failure and withdraws the offer: the claim button is
// disabled and the prompt hidden until eligibility is worked out again.
void WelfareGrantPanel::OnDealOver() {
  configFailedThisHand_ = false;
  if (claim_ != nullptr) claim_->Enable(false);
  ShowPrompt(false);
}
