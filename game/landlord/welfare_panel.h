// WelfareGrantPanel: the daily welfare grant (低保) of the landlord table. It keeps the server's
// grant configuration and today's info, the panel that the table's welfare button opens (the
// conditions, and a claim button or, once today's claims are used up, a recharge button), the
// small prompt beside the button that shows while a claim is possible, and the count of today's
// claims, also kept per day in the record file beside the program. Its requests show no wait
// text: the outcome stays in the panel's own state.
//
// The objects belong to the host (the view): it registers them and receives the buttons'
// commands; the view's rectangle comes from a hook.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/rect.h"
#include "game/landlord/welfare_record.h"

namespace engine {
class Button;
class EngineObject;
class TextEntity;
}  // namespace engine

class CLandlordApp;

// Commands of the panel's buttons, sent to the host.
inline constexpr uint32_t kCmdWelfareClose = 80000168;
inline constexpr uint32_t kCmdWelfareRecharge = 80000169;
inline constexpr uint32_t kCmdWelfareClaim = 80000170;

class WelfareGrantPanel {
 public:
  static constexpr double kPanelZ = 90000.0;
  static constexpr double kPromptZ = 89999.0;
  static constexpr const char* kClaimFailedText = "领取银子失败!";

  void SetHost(engine::EngineObject* host) { host_ = host; }
  void SetViewRect(std::function<engine::Rect()> viewRect) { viewRect_ = std::move(viewRect); }

  // Builds the panel afresh (an old one goes with its buttons), on the current configuration's
  // texts; shown as built.
  void CreatePanel();
  void CreatePrompt();
  // The view's layout: the panel and the prompt to their corners, hidden.
  void Layout();
  // The welfare button: a shown panel hides; otherwise a fresh one shows with the button that
  // fits today's claims, the busy flag and the last eligibility.
  void Toggle();
  void Close();
  // The recharge button: the charge page, and the panel closes.
  void OpenCharge();

  // The configuration (214010), then today's info and the prompt. A failed request changes
  // nothing.
  void RequestConfig(int32_t value);
  // The configuration as the table's steps ask for it (table reset, hand end, restore, waiting):
  // after a failed request not again until the next deal, so that a silent server delays at
  // most one hand start by its time-out.
  void RequestConfigOncePerHand(int32_t value);
  bool ConfigFailedThisHand() const { return configFailedThisHand_; }
  // Today's info (240006): the claims made today from the server's count. 1, or 0 on failure.
  int UpdateInfo(int32_t value);
  // The eligibility code of the own player now (welfare::kCanClaim and the others). A failed
  // safe-box query keeps the last code.
  int CheckEligibility();
  void UpdatePrompt();
  // The claim button: request 214000, then its outcome.
  void Claim(int32_t value1, int32_t value2);
  void OnClaimResult(int result, const std::string& errorText, int amount, int64_t silverBefore);
  void SaveCount();
  void LoadCount();
  // The deal is over: no claim until the panel is opened again, the prompt hidden. Also the
  // start of a new hand for the configuration's retry.
  void OnDealOver();
  // The view's welfare commands (the close, recharge and claim buttons); false for others.
  bool HandleCommand(uint32_t command);

  // ---- Read back ----
  engine::TextEntity* GetPanel() const { return panel_; }
  engine::TextEntity* GetPrompt() const { return prompt_; }
  engine::Button* GetRechargeButton() const { return recharge_; }
  engine::Button* GetClaimButton() const { return claim_; }
  engine::Button* GetCloseButton() const { return close_; }
  int GetEligibility() const { return eligibility_; }
  int GetClaimsToday() const { return claimsToday_; }
  int64_t GetSafeBoxSilver() const { return safeBoxSilver_; }
  const welfare::Config& GetConfig() const { return config_; }
  const welfare::Info& GetInfo() const { return info_; }

 private:
  CLandlordApp* App() const;
  engine::Rect ViewRect() const;
  int32_t OwnUserId() const;
  int64_t CarriedSilver() const;
  std::string RecordKey() const;
  int DailyLimit() const { return config_[welfare::kConfigDailyLimit]; }
  void ShowPrompt(bool show);
  // The eligibility code, or nothing when the safe box could not be asked.
  std::optional<int> Evaluate();

  engine::EngineObject* host_ = nullptr;
  std::function<engine::Rect()> viewRect_;
  welfare::Config config_{};
  welfare::Info info_{};
  engine::Button* recharge_ = nullptr;
  engine::Button* claim_ = nullptr;
  engine::Button* close_ = nullptr;
  engine::TextEntity* panel_ = nullptr;
  engine::TextEntity* prompt_ = nullptr;
  int eligibility_ = welfare::kUnavailable;
  int claimsToday_ = 0;
  int64_t safeBoxSilver_ = 0;
  bool configFailedThisHand_ = false;
};
