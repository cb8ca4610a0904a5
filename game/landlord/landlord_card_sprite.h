// CLandlordCardSprite: the landlord game's card. Three seats only, its own hand and table
// places (the side hands lifted by a third of the space above the side boards), the bottom-card
// row, the wildcard rank card at the centre or in the top row, a free-standing card for a panel,
// and two decorations: the bottom-card mark on an own hand card and the wildcard icon.
#pragma once

#include "game/family/card_sprite.h"

class CLandlordCardSprite : public CCardSprite {
 public:
  static constexpr int32_t kLandlordCards = 54;
  // Link of the icon on a free-standing card: it follows the card wherever the panel moves it.
  static constexpr uint32_t kFollowCardLink = engine::kLinkFollowAll;
  // Link of a decoration on a card in play: moves, depth, size, refresh and turn.
  static constexpr uint32_t kDecorationLink = engine::LINK_MOVE | engine::LINK_Z |
                                              engine::LINK_SIZE | engine::LINK_REFRESH |
                                              engine::LINK_ROTATE;

  CLandlordCardSprite() = default;
  // The decorations go with the card: they are engine objects of their own, linked to the card's
  // picture only while it shows them.
  ~CLandlordCardSprite() override;
  CLandlordCardSprite(const CLandlordCardSprite&) = delete;
  CLandlordCardSprite& operator=(const CLandlordCardSprite&) = delete;

  void OnCreate() override;
  void UpdateImage() override;
  CardPoint GetPilePosition() override;
  CardPoint GetHandPosition() override;
  CardPoint GetTablePosition() override;
  CardPoint GetBottomRowPosition() override;
  CardPoint GetCentrePosition();
  CardPoint GetRevealRowPosition();

  // 1: show the bottom-card mark on this own hand card.
  int32_t bottomMark = 0;
  // 1: the card is a wildcard of the hand.
  int32_t wildMark = 0;

  engine::PictureEntity* GetBottomMarkPicture() const { return cardMark_; }
  engine::PictureEntity* GetWildIcon() const { return wildIcon_; }

 private:
  // The big images of places 8, 10 and 11: 98x132 at class 3, else 82x110.
  const char* BigBackName() const { return sizeClass == 3 ? "牌背面98x132" : "牌背面82x110"; }
  const char* BigFaceName() const { return sizeClass == 3 ? "牌正面98x132" : "牌正面82x110"; }
  int BigWidth();
  // How far the side hands and plays are lifted: a third of the space above a side board.
  int SideLift();
  void ShowBig(bool face);
  // Centres the icon on (x, y) at the card's angle, shows it and links it to the picture.
  void PlaceIcon(double x, double y, double angle, uint32_t link);

  engine::PictureEntity* cardMark_ = nullptr;
  engine::PictureEntity* wildIcon_ = nullptr;
  // Their ids: a decoration linked to follow the picture into destruction may be gone already.
  uint32_t cardMarkId_ = 0;
  uint32_t wildIconId_ = 0;
};
