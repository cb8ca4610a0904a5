// CGameSetPanel: the small settings board with the user's six game settings as check boxes.
// A click on a box or on its label toggles the box only; OK stores the boxes into the settings
// and tells the game view to apply them at once (80000085), Cancel puts the boxes back. The
// settings reach the ini file only when the program exits.
#pragma once

#include <array>
#include <cstdint>

#include "engine/objects/control_base.h"
#include "game/landlord/game_settings.h"

namespace engine {
class Button;
class CheckBox;
class PictureEntity;
class TextEntity;
}  // namespace engine

// Label clicks of the six rows, to the panel.
inline constexpr uint32_t kCmdGameSetMusicLabel = 80000107;
inline constexpr uint32_t kCmdGameSetSoundEffectLabel = 80000106;
inline constexpr uint32_t kCmdGameSetRejectPassSoundLabel = 80000108;
inline constexpr uint32_t kCmdGameSetRejectKanPaiAskLabel = 80000109;
inline constexpr uint32_t kCmdGameSetLikeReMaindLabel = 80000110;
inline constexpr uint32_t kCmdGameSetUnLikeTipLabel = 80000111;
// To the game view once the settings changed: apply the sound and layout settings now.
inline constexpr uint32_t kCmdViewApplyGameSet = 80000085;

class CGameSetPanel : public engine::ControlBase {
 public:
  static constexpr int kRows = 6;
  static constexpr double kBoardZ = 80000.0;
  static constexpr double kBoxDepth = 0.01;
  static constexpr double kButtonDepth = 0.1;
  static constexpr int kRowGap = 23;
  static constexpr int kLabelWidth = 170;
  static constexpr const char* kBoardImage = "bit_gamesetboard";
  static constexpr const char* kCheckBoxImage = "复选框";
  static constexpr const char* kOkImage = "btn_gameset_ok";
  static constexpr const char* kCancelImage = "btn_gameset_cancel";

  // One row: its label, the label's command, and the setting it edits.
  struct Row {
    const char* label;
    uint32_t command;
    int32_t GameSetFlags::*flag;
  };
  // The rows from the top.
  static const std::array<Row, kRows> kRowTable;

  // The panel edits `flags` (the application's settings), which must outlive it.
  explicit CGameSetPanel(GameSetFlags* flags) : flags_(flags) {}
  ~CGameSetPanel() override;

  // Builds the board, the six rows and the two buttons; the panel starts hidden.
  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;
  // Each setting takes its box's state, then the game view hears 80000085 at once.
  virtual void Apply();

  engine::CheckBox* GetBox(int row) const {
    return row >= 0 && row < kRows ? boxes_[static_cast<size_t>(row)] : nullptr;
  }
  engine::TextEntity* GetLabel(int row) const {
    return row >= 0 && row < kRows ? labels_[static_cast<size_t>(row)] : nullptr;
  }
  engine::Button* GetOkButton() const { return ok_; }
  engine::Button* GetCancelButton() const { return cancel_; }

 private:
  // Puts every box back to its setting.
  void Revert();
  void Close();

  GameSetFlags* flags_;
  engine::PictureEntity* board_ = nullptr;
  std::array<engine::CheckBox*, kRows> boxes_{};
  std::array<engine::TextEntity*, kRows> labels_{};
  engine::Button* ok_ = nullptr;
  engine::Button* cancel_ = nullptr;
};
