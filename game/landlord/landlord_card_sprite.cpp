/*
 * Draws one card for the place it currently stands in and works out that place's coordinates.
 * UpdateImage clears what the last place left behind, then switches on handState to choose the
 * image, position, depth and decorations. The positions come from the root rectangle and from
 * fields such as order, groupCount and viewPos, so these must be set before UpdateImage runs. The
 * bottom-card mark and the wildcard icon are separate pictures, created hidden in OnCreate and
 * removed in the destructor.
 */
#include "game/landlord/landlord_card_sprite.h"

#include "engine/core/module_ids.h"
#include "engine/objects/object_module.h"

using engine::ImageRef;

CLandlordCardSprite::~CLandlordCardSprite() {
  engine::ObjectModule* objects = GetObjectModule();
  if (objects == nullptr || GetId() == 0) return;
  // By id: a removal finds nothing for a decoration that is already gone.
  for (uint32_t id : {cardMarkId_, wildIconId_}) {
    if (id != 0) objects->OnMessage(engine::kMsgRemoveObject, id, 0);
  }
}

void CLandlordCardSprite::OnCreate() {
  CCardSprite::OnCreate();
  ImageRef mark;
  GetImageRef(&mark, "cardmark", 0);
  cardMark_ = CreatePicture(&mark);
  if (cardMark_ != nullptr) {
    // The id is kept beside the pointer so that the destructor can ask for removal without
    // touching a picture that may already be freed.
    cardMarkId_ = cardMark_->GetId();
    cardMark_->MakeTopLayer();
    cardMark_->SetZ(52000);
    cardMark_->Hide();
  }
  ImageRef icon;
  GetImageRef(&icon, "icon_laizi", 0);
  wildIcon_ = CreatePicture(&icon);
  if (wildIcon_ != nullptr) {
    wildIconId_ = wildIcon_->GetId();
    wildIcon_->MakeTopLayer();
    wildIcon_->Hide();
  }
}

int CLandlordCardSprite::BigWidth() {
  ImageRef ref;
  GetImageRef(&ref, BigBackName(), 0);
  return ref.width;
}

// The distance by which side seats are raised above mid-height, used for their hands and, with
// three chairs, their table cards. A root height of 600 and a board width of 120 give (300 - 60) /
// 3 = 80.
int CLandlordCardSprite::SideLift() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  ImageRef board;
  GetImageRef(&board, "PlayerBoardSmall", 0);
  return (h / 2 - board.width / 2) / 3;
}

void CLandlordCardSprite::ShowBig(bool face) {
  if (face) {
    ShowImage(BigFaceName(), GetFaceFrame(card), true);
  } else {
    ShowImage(BigBackName(), 0, true);
  }
}

// Callers pass coordinates taken from the picture's edges, so the picture must have its final size
// and place before this call. Does nothing when either picture is missing.
void CLandlordCardSprite::PlaceIcon(double x, double y, double angle, uint32_t link) {
  if (wildIcon_ == nullptr || picture_ == nullptr) return;
  wildIcon_->SetAngle(angle);
  wildIcon_->MoveTo(x, y);
  wildIcon_->SetZ(1.0);
  wildIcon_->Show();
  wildIcon_->Refresh();
  picture_->AddChild(wildIcon_, link);
}

void CLandlordCardSprite::UpdateImage() {
  if (picture_ == nullptr) return;
  // Opacity, angle and matte outlive a change of place: without this reset a card played from a
  // side hand would stay turned, and a hovered one tinted.
  SetOpacity(1.0);
  picture_->SetAngle(0);
  picture_->SetMatteColor(engine::kNoColor);
  if (cardMark_ != nullptr) {
    cardMark_->Hide();
    cardMark_->Refresh();
  }
  // An icon left from the card's last place would stand at a stale spot: every place that
  // wants it shows it again below.
  if (wildIcon_ != nullptr) {
    // Detached as well as hidden, because PlaceIcon attaches the icon again.
    picture_->RemoveChild(wildIcon_->GetId());
    wildIcon_->Hide();
    wildIcon_->Refresh();
  }
  const int i = order;
  const bool face = FaceDrawn(kLandlordCards);
  const int near = sizeClass == 1 ? 8 : 10;
  const int nearTop = sizeClass == 1 ? 25 : 27;
  switch (handState) {
    case kSpriteInHand:
      if (viewPos == 0) {
        if (face) {
          ShowImage(HandFaceName(sizeClass), GetFaceFrame(card), false);
          if (dragMark != 0 || hover != 0) {
            // Dragging wins over hovering: a card with both marks is drawn at 0.7.
            SetOpacity(dragMark != 0 ? 0.7 : 0.9);
            picture_->SetMatteColor(kMarkedMatte);
          }
        } else {
          ShowImage(HandBackName(sizeClass), 0, false);
        }
        // The resize must come before GetHandPosition, which reads the picture's height. The
        // decorations below in turn need the edges after the move.
        picture_->Resize(handW, handH);
        const CardPoint p = GetHandPosition();
        handX = p.x;
        handY = p.y;
        MoveTo(p.x, p.y);
        // Depth rises by 10 per card in the own hand: order 0 gets 1000 and order 16 gets 1160.
        // Side hands run the other way, from 1000 down.
        SetZ((i + 100) * 10.0);
        if (face && wildMark == 1) {
          PlaceIcon(picture_->GetLeft() + near, picture_->GetTop() + nearTop, 0,
                    kDecorationLink);
        }
        if (face && bottomMark == 1 && cardMark_ != nullptr) {
          cardMark_->MoveTo(picture_->GetLeft() + 9, picture_->GetBottom() - 9);
          cardMark_->Show();
          cardMark_->Refresh();
        }
        Show();
        Refresh();
      } else {
        double angle = 0;
        if (viewPos == 1) angle = 270;
        if (viewPos == 2) angle = 90;
        picture_->SetAngle(angle);
        if (face) {
          ShowImage(SmallFaceName(sizeClass), GetFaceFrame(card), false);
        } else {
          ShowImage(SmallBackName(sizeClass), 0, false);
        }
        picture_->Resize(smallW, smallH);
        const CardPoint p = GetHandPosition();
        handX = p.x;
        handY = p.y;
        MoveTo(p.x, p.y);
        SetZ((100 - i) * 10.0);
        if (face && wildMark == 1) {
          // The icon turns with the card, so its offsets are swapped: the larger one runs along
          // the screen's vertical. View 1 measures from the top right corner, view 2 from the
          // bottom left.
          const int edge = sizeClass == 3 ? 12 : 14;
          const int along = 16;
          if (viewPos == 1) {
            PlaceIcon(picture_->GetRight() - edge, picture_->GetTop() + along, angle,
                      kDecorationLink);
          } else if (viewPos == 2) {
            PlaceIcon(picture_->GetLeft() + edge, picture_->GetBottom() - along, angle,
                      kDecorationLink);
          }
        }
        Show();
        Refresh();
      }
      return;
    case kSpriteOnTable: {
      // Here the card value alone decides between face and back; the face flag computed above is
      // not consulted.
      if (card >= 0) {
        ShowImage(HandFaceName(sizeClass), GetFaceFrame(card), true);
      } else {
        ShowImage(HandBackName(sizeClass), 0, true);
      }
      picture_->SetOpacity(1.0);
      const CardPoint p = GetTablePosition();
      handX = p.x;
      handY = p.y;
      // A card in flight keeps its present position, while handX and handY already hold its
      // destination.
      if (inFlight == 0) MoveTo(p.x, p.y);
      // Views lie 324 apart in depth, so their cards do not interleave while order stays below
      // 324. Order 3 gets 5243 for view 0 and 4595 for view 2.
      SetZ(5240.0 + i - 324.0 * viewPos);
      // On the table a wildcard is marked whether or not the face flag is set.
      if (card >= 0 && card < kLandlordCards && wildMark == 1) {
        PlaceIcon(picture_->GetLeft() + near, picture_->GetTop() + nearTop, 0, kDecorationLink);
      }
      Show();
      Refresh();
      return;
    }
    case kSpriteBottomRow:
      ShowBig(face);
      PlaceAt(GetBottomRowPosition(), i * 10.0);
      return;
    case kSpriteWildCentre: {
      ShowBig(face);
      const CardPoint p = GetCentrePosition();
      handX = p.x;
      handY = p.y;
      UnsubscribeMouse();
      MoveTo(p.x, p.y);
      // The centre card gets the icon whenever it is face up, without a look at wildMark.
      if (face) {
        PlaceIcon(picture_->GetLeft() + 10, picture_->GetTop() + 27, 0, kDecorationLink);
      }
      SetZ(40);
      Show();
      Refresh();
      return;
    }
    case kSpriteRevealRow: {
      ShowBig(face);
      const CardPoint p = GetRevealRowPosition();
      handX = p.x;
      handY = p.y;
      MoveTo(p.x, p.y);
      SetZ(i * 10.0);
      // The fifth card of this row gets the icon whatever its face or wildMark says.
      if (i == 4) {
        PlaceIcon(picture_->GetLeft() + 10, picture_->GetTop() + 27, 0, kDecorationLink);
      }
      Show();
      Refresh();
      return;
    }
    case kSpriteFreeStanding:
      if (face) {
        ShowImage("牌正面50x68", GetFaceFrame(card), true);
      } else {
        ShowImage("牌背面50x68", 0, true);
      }
      // The card is put at the origin rather than at a computed place, and its icon uses
      // kFollowCardLink instead of the link the other places use.
      handX = 0;
      handY = 0;
      UnsubscribeMouse();
      MoveTo(0, 0);
      if (face && wildMark == 1) {
        PlaceIcon(picture_->GetLeft() + 8, picture_->GetTop() + 23, 0, kFollowCardLink);
      }
      SetZ((i + 64) * 10.0);
      Show();
      Refresh();
      return;
    // Any other state hides the card; its decorations were already hidden above.
    default:
      Hide();
      Refresh();
      return;
  }
}

// Two columns of 54 cards: orders 0 to 53 stand right of the centre, later ones left. Two
// neighbours share a height and each pair sits 2 lower, so order 5 is 4 below the column's top and
// order 53 is 52 below.
CardPoint CLandlordCardSprite::GetPilePosition() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  const int i = order;
  const int32_t x = i < 54 ? w / 2 + smallW / 2 + 2 : w / 2 - smallW / 2 - 2;
  const int32_t y = h / 2 - 54 + ((i % 54) / 2) * 2;
  return {x + l, y + t};
}

CardPoint CLandlordCardSprite::GetHandPosition() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  const int i = order;
  const int n = groupCount;
  // Closed side hands are packed 8 apart; shown ones use the wider spacing asked for here.
  const int s = faceShown == 1 ? GetShownSpacing() : 8;
  const int d = SideLift();
  const double ph = picture_ != nullptr ? picture_->GetHeight() : 0.0;
  int32_t x = 0;
  int32_t y = 0;
  if (viewPos == 0) {
    const int g = GetHandSpacing();
    // Centres the whole fan. With spacing 20, card width 70, 17 cards and a root width of 1000,
    // the first card is at 35 - 195 + 500 = 340 and the last at 660.
    x = g * i + handW / 2 - (g * (n - 1) + handW) / 2 + w / 2;
    y = static_cast<int32_t>(h - ph * 0.5 - 40);
    if (raised == 1) y -= 14;
  } else if (viewPos == 1) {
    x = static_cast<int32_t>(ph * 0.5 + 40);
    // View 1 starts at the bottom and climbs with order, while view 2 starts at the top and
    // descends. For 10 cards 8 apart, height 600 and lift 80, view 1 runs from 260 to 188 and view
    // 2 from 180 to 252.
    y = (n * s) / 2 - i * s - d + h / 2;
  } else if (viewPos == 2) {
    x = static_cast<int32_t>(w - (ph * 0.5 + 40));
    y = i * s - (n * s) / 2 - d + h / 2;
  }
  return {x + l, y + t};
}

CardPoint CLandlordCardSprite::GetTablePosition() {
  CardPoint p = CCardSprite::GetTablePosition();
  if (ChairCount() == 3 && (viewPos == 1 || viewPos == 2)) p.y -= SideLift();
  return p;
}

CardPoint CLandlordCardSprite::GetBottomRowPosition() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  const int i = order;
  const int n = groupCount;
  const int step = BigWidth() + 10;
  // An even count is shifted by half a step to stay centred. With width 800 and step 80, four
  // cards stand at 280, 360, 440 and 520, three at 320, 400 and 480.
  const int32_t x = w / 2 + (1 - n % 2) * (step / 2) - (n / 2 - i) * step;
  return {x + l, 100 + t};
}

CardPoint CLandlordCardSprite::GetCentrePosition() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  return {w / 2 + l, h / 2 + t};
}

CardPoint CLandlordCardSprite::GetRevealRowPosition() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  const int step = GetHandSpacing() + BigWidth() / 3;
  // The card whose order is groupCount / 2 stands at mid-width: in a row of five that is order 2,
  // with two cards on either side.
  const int32_t x = w / 2 + step * order - step * (groupCount / 2);
  return {x + l, 100 + t};
}
