// CPlayerBoard: the name plate of one seat, kept by the view per view position (0 own seat at
// the bottom, 1 left, 2 right of three chairs or top of four, 3 right of four). It shows who
// sits there (name, avatar, the character figure beside the plate), whose turn it is, the mouse
// over it, a match rank badge, the trustee and offline pulses in the badge's place, a mark above
// the seat and the number of cards left. Clicks on the plate go to the frame's player detail.
#pragma once

#include <cstdint>
#include <string>

#include "engine/objects/control_base.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "game/family/card_sprite.h"

class GameApp;

// Sent by the plate to the board itself when the mouse enters and leaves it.
inline constexpr uint32_t kCmdBoardEnter = 80000001;
inline constexpr uint32_t kCmdBoardLeave = 80000002;
// Sent to the frame with the chair's user id: open the player detail, close it.
inline constexpr uint32_t kCmdBoardShowDetail = 80000047;
inline constexpr uint32_t kCmdBoardHideDetail = 80000048;

class CPlayerBoard : public engine::ControlBase {
 public:
  // Engine integers the view publishes with its card images.
  static constexpr uint32_t kIntPlateHeight = 50016;
  static constexpr uint32_t kIntOwnCardHeight = 50019;
  static constexpr uint32_t kIntSideCardHeight = 50021;
  static constexpr int kFigureW = 135;
  static constexpr int kFigureH = 270;
  // Link of a part of the plate: it keeps its offset from the plate and turns with it.
  static constexpr uint32_t kPartLink = engine::LINK_MOVE | engine::LINK_Z | engine::LINK_SIZE |
                                        engine::LINK_REFRESH | engine::LINK_ROTATE;

  virtual GameApp* GetApp() const;
  virtual void CreateBoard(int viewPos);
  virtual void SetChair(int chair);
  virtual void ClearSeat();
  virtual void ResetForHand();
  virtual void DrawNamePlate();
  virtual void PlaceBoard();
  virtual void PlaceMark();
  virtual void SetTurn(bool on);
  virtual void ShowReady();
  virtual void HideReady();
  virtual void ShowMark(const char* imageName);
  virtual void HideMark();
  virtual CardPoint GetAnchorPoint(int kind);
  virtual void ShowScoreChange(int /*delta*/) {}
  // A name of 10 bytes or more keeps its first 8 bytes (7 when the 8th would split a two-byte
  // character) and gets "..".
  virtual std::string TruncateName(const std::string& name) const;
  virtual void OnMatchScore(int score, int value);
  virtual void SetAutoPlay(bool on);
  virtual void SetOffline(bool on);
  virtual int IsOffline() const { return offline_; }
  virtual void HideBadge();
  virtual void SetCardCount(int n);
  virtual void MoveCardCount(int x, int y);
  virtual void SetViewPos(int viewPos) { viewPos_ = viewPos; }
  virtual void RefreshFigure() { DrawFigure(); }
  virtual void HideFigure();
  virtual bool IsFigureShown() const;
  virtual void UpdateBoard(bool plate, bool figure);
  virtual void DrawFigure();
  virtual void PlaceFigure();

  int HandleEvent(const engine::EngineEvent* ev) override;

  int GetCardCountWidth() const;
  int GetCardCountHeight() const;

  int GetChair() const { return chair_; }
  int GetViewPos() const { return viewPos_; }
  int GetTurnFlag() const { return turn_; }
  int GetHoverFlag() const { return hover_; }
  engine::TextEntity* GetCanvas() const { return canvas_; }
  engine::PictureEntity* GetBadge() const { return badge_; }
  engine::PictureEntity* GetMarkPicture() const { return mark_; }
  engine::NumberText* GetCardCountText() const { return cardCount_; }
  virtual engine::TextEntity* GetFigureCanvas() const { return figure_; }
  // The plate frame drawn last (0 normal, 1 turn, 2 hover).
  int GetPlateFrame() const { return plateFrame_; }

 protected:
  // The root rectangle's origin and size.
  static void Root(int32_t* l, int32_t* t, int32_t* w, int32_t* h);
  static int ChairCount();
  // Frame 0 of "PlayerBoardSmall".
  void PlateSize(int* w, int* h);
  // The seated user's character id, -1 without one.
  int CharacterId() const;
  // The rank badge of a match, or nothing.
  void RestoreBadge();
  // Cancels the badge's pulse, then pulses the named picture (count 0: endless) or restores.
  void PulseBadge(bool on, const char* imageName, uint32_t count);
  virtual uint32_t PulseCount() const { return 0; }
  // Draws the plate picture, the avatar and clears first; the name is the caller's.
  void DrawPlateBase(int frame);
  void SubscribePlate();

  int turn_ = 0;
  int chair_ = -1;
  int viewPos_ = -1;
  engine::TextEntity* canvas_ = nullptr;
  engine::PictureEntity* badge_ = nullptr;
  engine::PictureEntity* mark_ = nullptr;
  engine::NumberText* cardCount_ = nullptr;
  int offline_ = 0;
  int hover_ = 0;
  engine::TextEntity* figure_ = nullptr;
  int plateFrame_ = 0;
};
