// CCardSprite: one card on the table. The view writes the sprite's fields (where the card is,
// which card, its order in its group, its flags) and calls UpdateImage; the sprite then picks
// its picture, size, angle, opacity, depth and place from those fields alone. Mouse input on the
// picture is turned into the card commands below, sent to the view ("MainGame").
#pragma once

#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/objects/control_base.h"
#include "engine/objects/picture_entity.h"

// Where a card is (the sprite's hand state). Values not listed hide the sprite.
enum CardSpriteState : int32_t {
  kSpriteInPile = 0,        // family: face down in the deal pile; landlord: hidden
  kSpriteInHand = 1,        // in a seat's hand
  kSpriteOnTable = 2,       // in the play just made
  kSpriteOut = 3,           // out of play (hidden)
  kSpriteHandOver = 7,      // the hand is over (hidden)
  kSpriteBottomRow = 8,     // landlord: one of the three bottom cards in their row
  kSpriteWildCentre = 10,   // landlord: the wildcard rank card alone at the centre
  kSpriteRevealRow = 11,    // landlord: the top row of five
  kSpriteFreeStanding = 12, // landlord: at (0, 0) for a panel to place
};

// Commands a card sends to the view: wparam is the sprite, lparam the input state.
inline constexpr uint32_t kCmdCardLDown = 80000116;
inline constexpr uint32_t kCmdCardLUp = 80000117;
inline constexpr uint32_t kCmdCardRDown = 80000118;
inline constexpr uint32_t kCmdCardLDrag = 80000119;
inline constexpr uint32_t kCmdCardEnter = 80000121;
inline constexpr uint32_t kCmdCardLeave = 80000122;
// Sent by the view to the sprite when its flight to the table ends.
inline constexpr uint32_t kCmdCardFlightEnd = 80000123;

// A point in root coordinates.
struct CardPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const CardPoint&, const CardPoint&) = default;
};

class CCardSprite : public engine::ControlBase {
 public:
  // The blend colour of a dragged or hovered own card.
  static constexpr uint32_t kMarkedMatte = 0x50FF0000;
  // Cards of the family's two packs.
  static constexpr int32_t kFamilyCards = 216;

  virtual int GetFaceFrame(int card) const { return card % 54; }
  // Size class from the root width, and the two stored sizes; the picture shows the hand back.
  virtual void SelectImageSet();
  virtual void UpdateImage();
  virtual void Reset();
  virtual CardPoint GetPilePosition();
  virtual CardPoint GetHandPosition();
  virtual CardPoint GetTablePosition();
  virtual int GetHandSpacing() const;
  virtual int GetShownSpacing() const { return sizeClass == 3 ? 16 : 13; }
  virtual int GetHandCardHeight() const { return handH; }
  virtual CardPoint GetBottomRowPosition();
  virtual void Raise();
  virtual void RaiseAndStamp();
  virtual void Lower();

  // Creation hook: the picture, its size and its six mouse subscriptions.
  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  // Image names of a size class: hand (own hand and table) and small (other seats).
  static const char* HandBackName(int sizeClass);
  static const char* HandFaceName(int sizeClass);
  static const char* SmallBackName(int sizeClass);
  static const char* SmallFaceName(int sizeClass);
  // 1 up to 1000 wide, 2 up to 1400, else 3.
  static int SizeClassForWidth(int width);

  // Fields, written by the view; shown only after UpdateImage.
  int32_t sizeClass = 0;
  int32_t handW = 0;
  int32_t handH = 0;
  int32_t smallW = 0;
  int32_t smallH = 0;
  int32_t order = -1;       // position within its group, 0 = first
  int32_t groupCount = 0;   // cards in the group
  int32_t handX = -10000;   // last place computed
  int32_t handY = -10000;
  int32_t card = -1;        // card index, -1 none
  int32_t handState = kSpriteInPile;
  int32_t chair = -1;
  int32_t viewPos = -1;     // 0 own seat, 1 left, 2 right or top, 3 right (four chairs)
  int32_t inFlight = 0;     // while 1, a table refresh leaves the sprite where it is
  int32_t raised = 1;
  int32_t dragMark = 0;
  int32_t faceShown = 0;
  int32_t hover = 0;
  uint32_t raiseTime = 0;

  engine::PictureEntity* GetPicture() const { return picture_; }

 protected:
  // The six input codes and the commands they become.
  static constexpr uint32_t kMouseInputs[6][2] = {
      {engine::kInputLDown, kCmdCardLDown}, {engine::kInputLUp, kCmdCardLUp},
      {engine::kInputRDown, kCmdCardRDown}, {engine::kInputLDrag, kCmdCardLDrag},
      {engine::kInputEnter, kCmdCardEnter}, {engine::kInputLeave, kCmdCardLeave},
  };
  void SubscribeMouse();
  void UnsubscribeMouse();
  // Sets the named picture and frame; with resize the picture takes the image's size.
  void ShowImage(const char* name, int frame, bool resize);
  // Face of the card when the face may be shown and the card is below cardLimit, else the back.
  bool FaceDrawn(int32_t cardLimit) const { return faceShown == 1 && card >= 0 && card < cardLimit; }
  // The root rectangle's origin and size.
  void Root(int32_t* l, int32_t* t, int32_t* w, int32_t* h) const;
  // Stores the place, moves there (unless keepPlace) at depth z, shows and refreshes.
  void PlaceAt(CardPoint p, double z, bool keepPlace = false);
  static int ChairCount();

  engine::PictureEntity* picture_ = nullptr;
};
