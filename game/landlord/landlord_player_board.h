// CLandlordPlayerBoard: the landlord table's seat plate. Three seats, the side plates lifted
// above the middle, and around each seat: the hand's score counting up or down, a bomb icon
// with the count, a one-shot effect picture (bid, rob and pass texts, bomb, rocket, airplane)
// and the role face (landlord or farmer, laughing or crying after the hand).
#pragma once

#include "game/family/player_board.h"

// Sent to the board when its score count reaches the target.
inline constexpr uint32_t kCmdBoardScoreDone = 80000004;

class CLandlordPlayerBoard : public CPlayerBoard {
 public:
  static constexpr double kEffectZ = 52000.0;
  static constexpr uint32_t kScoreStepMs = 100;
  static constexpr uint32_t kFlightMs = 800;

  int HandleEvent(const engine::EngineEvent* ev) override;
  void CreateBoard(int viewPos) override;
  void SetChair(int chair) override;
  void ClearSeat() override;
  void ResetForHand() override;
  void DrawNamePlate() override;
  void PlaceBoard() override;
  void PlaceMark() override;
  void ShowReady() override;
  CardPoint GetAnchorPoint(int kind) override;
  void ShowScoreChange(int delta) override;
  void RefreshFigure() override;
  void HideFigure() override;
  bool IsFigureShown() const override;
  engine::TextEntity* GetFigureCanvas() const override { return landlordFigure_; }
  virtual void OnBoardChanged() {}
  virtual void ShowBombCount(int count);
  // Tables wider than 1400 pixels use the wide layout and images.
  virtual bool IsWideTable() const;

  CardPoint GetEffectPoint();
  void PlayEffect(const char* imageName, int x, int y);
  void ShowEffectFrame(const char* imageName, int frame, int x, int y);
  void PlaceEffect(int x, int y);
  void FlyEffect(const char* imageName, int x0, int y0, int x1, int y1);
  void HideEffect();
  CardPoint GetBombEffectPoint();
  CardPoint GetRocketEffectPoint();
  void GetAirplanePath(CardPoint* from, CardPoint* to);
  void PlaceRoleFace();
  void ShowRoleFace(bool result, int value);
  void HideRoleFace();

  engine::NumberText* GetScoreText() const { return score_; }
  engine::TextEntity* GetBombCanvas() const { return bomb_; }
  engine::PictureEntity* GetEffectPicture() const { return effect_; }
  engine::PictureEntity* GetRoleFacePicture() const { return roleFace_; }

 protected:
  uint32_t PulseCount() const override { return 3; }

 private:
  // (H/2 - w/2) / 3: how far the side seats stand above the middle.
  int Lift();
  // The effect picture with the named frame: made on first use, else stopped and replaced.
  bool PrepareEffect(const char* imageName, int frame);
  CardPoint SideEffectPoint(int ownOffset);
  void ResetScore();

  engine::NumberText* score_ = nullptr;
  engine::TextEntity* bomb_ = nullptr;
  engine::TextEntity* landlordFigure_ = nullptr;
  engine::PictureEntity* effect_ = nullptr;
  engine::PictureEntity* roleFace_ = nullptr;
};
