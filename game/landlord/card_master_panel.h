// CCardMasterPanel: the card counter ("记牌器"). A draggable panel that shows the cards the own
// player has not seen yet (the whole pack less the own hand and every card the others played)
// as columns of rank glyphs with their total, and on request one small panel per opponent with
// the cards he played so far followed by a back for each card still in his hand.
//
// Opponents are kept by seat offset: the number of seats after the own chair (0 own, 1 and 2
// the others), the same number as the view position of the player boards ("玩家姓名板%d").
// The landlord view feeds it (deal, the auction's end, the others' plays, the hand end) and
// toggles it with its card-counter button; the pictures come from the "cardmaster" skin pack.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"

namespace engine {
class Button;
class ListBox;
class TextEntity;
}  // namespace engine

class GameApp;

// Commands of the panel's own widgets, sent to the panel.
inline constexpr uint32_t kCmdCounterOpenPlayer = 80000001;  // wparam = chair
inline constexpr uint32_t kCmdCounterOpenAll = 80000003;
inline constexpr uint32_t kCmdCounterCloseAll = 80000004;

class CCardMasterPanel : public engine::ControlBase {
 public:
  // A card still hidden in an opponent's hand.
  static constexpr int UnseenCard = 99999999;
  static constexpr int kPackCards = 54;
  static constexpr int kSeats = 3;
  static constexpr int kPlayerSlots = 20;
  static constexpr double kPanelZ = 11000.0;

  CCardMasterPanel();

  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  // Redraws the opponent panel of the chair when it exists.
  virtual void DrawPlayerPanel(int chair);
  // Sorts the unseen cards, highest first, and redraws the body and the player buttons.
  virtual void DrawCounts();
  // When the menu exists, its name rows take the current names of the other chairs.
  virtual void RefreshMenuNames();
  // Empties every list and hides the opponent panels.
  virtual void Reset();
  // Cards outside the pack are ignored, and so is any card once all 54 places are used.
  virtual void AddOutCard(int card);
  // Takes the card out of the unseen list (cards outside the pack are ignored); redraws when
  // the panel is shown.
  virtual void RemoveOutCard(int card);
  // A played card replaces the player's first back (or takes the first free place); an
  // UnseenCard takes the first free place. Unknown chairs and cards are ignored.
  virtual void AddPlayerCard(int chair, int card);
  // Opens the right-click menu with its bottom-left corner at the point, kept on screen.
  virtual void ShowMenu(int x, int y);
  // Makes the chair's opponent panel when missing, draws and places it.
  virtual void OpenPlayerPanel(int chair);
  // Re-places the shown opponent panels, then puts the panel at the bottom-right corner.
  virtual void Relayout();
  // Centres the opponent panel on that seat's player board, inside the root rectangle.
  virtual void PlacePlayerPanel(int offset);
  // Frame (card mod 54) of "bit_cardmaster_small".
  virtual void GetSmallCardImage(engine::ImageRef* out, int card);

  // The seat offset of the chair from the own chair; -1 when the chair is not at the table.
  int ChairToOffset(int chair) const;
  // The chair at a seat offset; -1 for an offset outside the chair count.
  int OffsetToChair(int offset) const;

  // Read-only views for the view and the tests.
  const std::array<int, kPackCards>& GetOutCards() const { return outCards_; }
  int GetOutCount() const { return outCount_; }
  // The played-and-hidden list of a seat offset; null outside 0..2.
  const std::array<int, kPlayerSlots>* GetPlayerCards(int offset) const;
  engine::TextEntity* GetCanvas() const { return body_; }
  engine::TextEntity* GetPlayerPanel(int offset) const;
  engine::Button* GetPlayerButton(int which) const;  // 1 or 2
  engine::Button* GetLookAllButton() const { return lookAll_; }
  engine::Button* GetCancelButton() const { return cancel_; }
  engine::Button* GetCloseButton() const { return close_; }
  engine::ListBox* GetMenu() const { return menu_; }

 protected:
  virtual GameApp* GetApp() const;

 private:
  int OwnChair() const;
  int ChairCount() const;
  std::string ChairName(int chair) const;
  engine::Button* MakeButton(const char* image, const engine::EngineEvent& click, double x0,
                             double y0, int dx, int dy);
  void UpdatePlayerButtons();
  void HideMenu();
  void HidePlayerPanel(int offset);

  std::array<int, kPackCards> outCards_{};
  std::array<std::array<int, kPlayerSlots>, kSeats> playerCards_{};
  int outCount_ = 0;
  engine::ListBox* menu_ = nullptr;
  std::array<engine::TextEntity*, kSeats> playerPanels_{};
  engine::Button* playerButton1_ = nullptr;
  engine::Button* playerButton2_ = nullptr;
  engine::Button* close_ = nullptr;
  engine::Button* lookAll_ = nullptr;
  engine::Button* cancel_ = nullptr;
  engine::TextEntity* body_ = nullptr;
};
