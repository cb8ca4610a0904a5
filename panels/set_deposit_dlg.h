// The quick-silver settings: six preset amounts, one input each, kept in the per-user file's
// [FIXDEPOSIT] Fix0 to Fix5. The input bar reads them back when its menu opens next.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/objects/dialog_base.h"

namespace engine {
class Button;
class TextEntity;
}  // namespace engine
class CInputBox;

inline constexpr const char* kSetDepositDlgName = "SetDepositDlg";
inline constexpr const char* kFixDepositSection = "FIXDEPOSIT";
inline constexpr int kQuickSilverPresets = 6;
inline constexpr std::array<int32_t, kQuickSilverPresets> kDefaultQuickSilver = {
    100, 200, 500, 1000, 10000, 30000};
inline constexpr uint32_t kSetDepositSave = 80000019;
inline constexpr uint32_t kSetDepositClose = 80000020;
inline constexpr double kSetDepositZ = 89990.0;

class CSetDepositDlg : public engine::DialogBase {
 public:
  static constexpr int32_t kWidth = 260;
  static constexpr int32_t kHeight = 270;

  ~CSetDepositDlg() override;
  int HandleEvent(const engine::EngineEvent* ev) override;
  void DrawTitle() override;

  virtual void Create();
  virtual void CreateClientCanvas();
  virtual void DrawContent();
  virtual void CreateRows();
  virtual void CreateButtons();
  // Reads each input (its leading digits, else 0) and writes it as Fix<row>; then closes.
  virtual void Save();
  virtual void Close();

  void SetValues(const int32_t* values);
  const std::array<int32_t, kQuickSilverPresets>& GetValues() const { return values_; }
  CInputBox* GetInput(int row) const {
    return row >= 0 && row < kQuickSilverPresets ? inputs_[static_cast<size_t>(row)] : nullptr;
  }

 private:
  engine::Button* MakeButton(const char* image, uint32_t code, const char* caption);

  std::array<int32_t, kQuickSilverPresets> values_{};
  std::array<CInputBox*, kQuickSilverPresets> inputs_{};
  engine::TextEntity* inner_ = nullptr;
  engine::Button* okButton_ = nullptr;
  std::string title_;
};
