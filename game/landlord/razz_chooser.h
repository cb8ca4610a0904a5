// CRazzChooser: the panel on which the player picks one reading of an own lead that holds
// wildcards. One row per reading (at most three): the play's cards as they would be shown,
// with the wildcards' faces and icons, and beside it an option button named by the reading's
// type; a close button in the corner. The buttons send their commands to the view that made the
// panel; the panel itself decides nothing.
//
// A chooser is built once for one set of readings and destroyed whole (with its buttons and
// cards) when the next one replaces it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/objects/control_base.h"
#include "game/landlord/razz_play.h"

namespace engine {
class Button;
class TextEntity;
}  // namespace engine

class CLandlordCardSprite;

// The panel's commands: close, and the option of row 0, 1 or 2.
inline constexpr uint32_t kCmdRazzChooserClose = 80000178;
inline constexpr uint32_t kCmdRazzChooserOption1 = 80000179;
inline constexpr uint32_t kCmdRazzChooserOption2 = 80000180;
inline constexpr uint32_t kCmdRazzChooserOption3 = 80000181;

class CRazzChooser : public engine::ControlBase {
 public:
  static constexpr uint32_t kCanvasKey = 0xFF00FF;
  static constexpr double kPanelZ = 52000.0;
  // Long plays widen the panel: past six cards, one card spacing per card.
  static constexpr int kShortPlayCards = 6;
  static constexpr int kLongWidth = 325;
  static constexpr int kLongHeightTwoRows = 185;
  static constexpr int kLongHeightThreeRows = 263;
  // How far above the own hand's top edge the panel's centre stands.
  static constexpr int kRiseTwoRows = 92;
  static constexpr int kRiseThreeRows = 131;

  ~CRazzChooser() override;

  // Makes the panel for the readings (the first three; none when the set is empty): the
  // background, the buttons (commands to `target`), and one row of cards per reading arranged
  // with its substitution record. `spacing` is the distance between two cards of a row,
  // `razzRank` the hand's wildcard rank. The panel stays hidden at the origin until placed.
  void Build(const razz::RazzReadingSet& readings, uint32_t target, int spacing, int razzRank);
  // Centres the panel on (x, y), with everything on it.
  void Place(double x, double y);
  // The rise above the own hand for this panel's row count.
  int Rise() const { return rows_ >= 3 ? kRiseThreeRows : kRiseTwoRows; }

  int Rows() const { return rows_; }
  engine::TextEntity* GetPanel() const { return panel_; }
  engine::Button* GetCloseButton() const { return close_; }
  // The option button of row 0 to 2; null past the rows.
  engine::Button* GetOption(int row) const;
  // The cards of a row, in display order; empty past the rows.
  const std::vector<CLandlordCardSprite*>& GetRowCards(int row) const;
  // The background's name: "bk" for two rows, "bk01" otherwise.
  const char* BackgroundName() const { return rows_ == 2 ? "bk" : "bk01"; }

 private:
  engine::Button* MakeButton(const char* image, uint32_t target, uint32_t command, double x,
                             double y);
  void AddRow(int row, const CardTypeRecord& reading, const int32_t* record, int cardCount,
              int spacing, int razzRank);

  engine::TextEntity* panel_ = nullptr;
  engine::Button* close_ = nullptr;
  std::array<engine::Button*, razz::kChooserRows> options_{};
  std::array<std::vector<CLandlordCardSprite*>, razz::kChooserRows> rowCards_;
  // The cards' decorations that are not linked to anything: removed with the panel.
  std::vector<uint32_t> looseParts_;
  int rows_ = 0;
};
