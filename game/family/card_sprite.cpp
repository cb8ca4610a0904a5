/*
 * Draws one card from the state stored in its fields. UpdateImage is the centre: it picks the
 * image, angle and tint for the hand state, asks the matching position method for a point, and
 * passes that to PlaceAt, or else hides the card. OnCreate must run first, since without its
 * picture nothing is drawn, and SelectImageSet must run again when the root width changes class.
 * Positions are worked out inside the root rectangle and then shifted by its origin. Changing a
 * field alone has no visible effect until the next UpdateImage.
 */
#include "game/family/card_sprite.h"

#include "framework/game_app.h"
#include "panels/game_frame.h"

using engine::EngineEvent;
using engine::ImageRef;

const char* CCardSprite::HandBackName(int sizeClass) {
  switch (sizeClass) {
    case 2: return "牌背面82x110";
    case 3: return "牌背面98x132";
    // The default also covers size class 0, the value before SelectImageSet has run.
    default: return "牌背面71x96";
  }
}

const char* CCardSprite::HandFaceName(int sizeClass) {
  switch (sizeClass) {
    case 2: return "牌正面82x110";
    case 3: return "牌正面98x132";
    default: return "牌正面71x96";
  }
}

const char* CCardSprite::SmallBackName(int sizeClass) {
  // Class 3 draws other seats' cards at the size that class 1 uses for the own hand.
  return sizeClass == 3 ? "牌背面71x96" : "牌背面50x68";
}

const char* CCardSprite::SmallFaceName(int sizeClass) {
  return sizeClass == 3 ? "牌正面71x96" : "牌正面50x68";
}

int CCardSprite::SizeClassForWidth(int width) {
  // The limits are inclusive: 1000 gives class 1, 1001 and 1400 give class 2, and 1401 gives class
  // 3.
  if (width <= 1000) return 1;
  return width <= 1400 ? 2 : 3;
}

int CCardSprite::ChairCount() {
  GameApp* app = GetApp();
  return app != nullptr ? app->GetChairCount() : 0;
}

void CCardSprite::Root(int32_t* l, int32_t* t, int32_t* w, int32_t* h) const {
  const engine::Rect r = GetRootRect();
  *l = r.left;
  *t = r.top;
  *w = r.right - r.left;
  *h = r.bottom - r.top;
}

void CCardSprite::OnCreate() {
  ControlBase::OnCreate();
  ImageRef small;
  ImageRef hand;
  GetImageRef(&small, "牌背面50x68", 0);
  GetImageRef(&hand, "牌背面71x96", 0);
  smallW = small.width;
  smallH = small.height;
  handW = hand.width;
  handH = hand.height;
  picture_ = CreatePicture(&hand);
  // Without a picture the sprite gets no body and no mouse input, and the drawing methods return
  // early.
  if (picture_ == nullptr) return;
  SetBody(picture_, engine::kLinkFollowAll);
  SubscribeMouse();
}

void CCardSprite::SubscribeMouse() {
  if (picture_ == nullptr) return;
  const engine::Entity* view = FindObjectByName("MainGame");
  const uint32_t viewId = view != nullptr ? view->GetId() : 0;
  // Each subscription carries this sprite's raw pointer, so the view may use it only while the
  // sprite exists.
  for (const auto& m : kMouseInputs) {
    picture_->SubscribeEvent(m[0], viewId, m[1], reinterpret_cast<uintptr_t>(this), 0);
  }
}

void CCardSprite::UnsubscribeMouse() {
  if (picture_ == nullptr) return;
  for (const auto& m : kMouseInputs) picture_->Unsubscribe(m[0]);
}

int CCardSprite::HandleEvent(const EngineEvent* ev) {
  if (ev != nullptr && ev->code == kCmdCardFlightEnd) {
    // The flag is cleared before the redraw; in the other order PlaceAt would still leave the card
    // where its flight stopped.
    inFlight = 0;
    UpdateImage();
    return 1;
  }
  return ControlBase::HandleEvent(ev);
}

void CCardSprite::SelectImageSet() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  sizeClass = SizeClassForWidth(w);
  ImageRef hand;
  ImageRef small;
  GetImageRef(&hand, HandBackName(sizeClass), 0);
  GetImageRef(&small, SmallBackName(sizeClass), 0);
  if (picture_ != nullptr) picture_->SetImage(&hand, true);
  smallW = small.width;
  smallH = small.height;
  handW = hand.width;
  handH = hand.height;
}

void CCardSprite::ShowImage(const char* name, int frame, bool resize) {
  if (picture_ == nullptr) return;
  ImageRef ref;
  GetImageRef(&ref, name, frame);
  picture_->SetImage(&ref, resize);
}

void CCardSprite::PlaceAt(CardPoint p, double z, bool keepPlace) {
  // The target is stored even when the card is not moved, so handX and handY can differ from the
  // visible place during a flight.
  handX = p.x;
  handY = p.y;
  if (!keepPlace) MoveTo(p.x, p.y);
  SetZ(z);
  Show();
  Refresh();
}

void CCardSprite::UpdateImage() {
  if (picture_ == nullptr) return;
  // Opacity, angle and tint are reset first, so nothing from the previous state carries over into
  // the new one.
  SetOpacity(1.0);
  picture_->SetAngle(0);
  picture_->SetMatteColor(engine::kNoColor);
  const int i = order;
  switch (handState) {
    case kSpriteInPile:
      ShowImage("牌背面50x68", 0, true);
      PlaceAt(GetPilePosition(), -i);
      return;
    case kSpriteInHand:
      if (viewPos == 0) {
        const bool face = FaceDrawn(kFamilyCards);
        if (face) {
          ShowImage(HandFaceName(sizeClass), GetFaceFrame(card), false);
        } else {
          ShowImage(HandBackName(sizeClass), 0, false);
        }
        // Only a visible face is tinted, and a drag mark takes precedence over hovering for the
        // opacity.
        if (face && (dragMark != 0 || hover != 0)) {
          SetOpacity(dragMark != 0 ? 0.7 : 0.9);
          picture_->SetMatteColor(kMarkedMatte);
        }
        // The image was set without resizing, so the size is applied here. It must come before
        // GetHandPosition, which reads the picture's height.
        picture_->Resize(handW, handH);
        PlaceAt(GetHandPosition(), (i + 100) * 10.0);
      } else {
        const int chairs = ChairCount();
        if (viewPos == 1) {
          picture_->SetAngle(270);
        } else if (viewPos == 2) {
          // View position 2 is the top seat at a table of four, drawn upright, but the right seat
          // at a table of three.
          picture_->SetAngle(chairs == 4 ? 0 : 90);
        } else if (viewPos == 3 && chairs == 4) {
          picture_->SetAngle(90);
        }
        if (FaceDrawn(kFamilyCards)) {
          ShowImage(SmallFaceName(sizeClass), GetFaceFrame(card), false);
        } else {
          ShowImage(SmallBackName(sizeClass), 0, false);
        }
        picture_->Resize(smallW, smallH);
        // Depth runs opposite to the own hand: order 5 gives 950 here but 1050 there, so the cards
        // overlap the other way round.
        PlaceAt(GetHandPosition(), (100 - i) * 10.0);
      }
      return;
    case kSpriteOnTable:
      // A table card shows its face; without a card there is no face, so the back.
      if (card >= 0) {
        ShowImage(HandFaceName(sizeClass), GetFaceFrame(card), true);
      } else {
        ShowImage(HandBackName(sizeClass), 0, true);
      }
      picture_->SetOpacity(1.0);
      // Each view position has its own depth band of 324. Order 3 at position 2 gets 5240 + 3 -
      // 648 = 4595. A card in flight keeps its place but still gets its new depth.
      PlaceAt(GetTablePosition(), 5240.0 + i - 324.0 * viewPos, inFlight != 0);
      return;
    default:
      Hide();
      Refresh();
      return;
  }
}

// Clears the card and its flags but keeps the image sizes and size class. It does not redraw, so
// the caller must call UpdateImage.
void CCardSprite::Reset() {
  handState = kSpriteOut;
  chair = -1;
  viewPos = -1;
  order = -1;
  card = -1;
  groupCount = 0;
  inFlight = 0;
  raised = 0;
  dragMark = 0;
  faceShown = 0;
  hover = 0;
  raiseTime = 0;
}

int CCardSprite::GetHandSpacing() const {
  switch (sizeClass) {
    case 2: return 20;
    case 3: return 22;
    default: return 16;
  }
}

CardPoint CCardSprite::GetPilePosition() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  const int i = order;
  // Orders 0 to 53 form the right pile and the rest the left one. Every two cards move down 2
  // pixels, so order 57 lies 2 below the top of the left pile.
  const int32_t x = i < 54 ? w / 2 + smallW / 2 + 2 : w / 2 - smallW / 2 - 2;
  const int32_t y = h / 2 - 216 + ((i % 54) / 2) * 2;
  return {x + l, y + t};
}

CardPoint CCardSprite::GetHandPosition() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  const int i = order;
  const int n = groupCount;
  const int s = faceShown == 1 ? GetShownSpacing() : 8;
  const double ph = picture_ != nullptr ? picture_->GetHeight() : 0.0;
  const int chairs = ChairCount();
  int32_t x = 0;
  int32_t y = 0;
  if (viewPos == 0) {
    const int g = GetHandSpacing();
    // Centres the row on the root. With spacing 16, card width 71, ten cards and a width of 1000,
    // the first card is at 428 and the last at 572.
    x = g * i + handW / 2 - (g * (n - 1) + handW) / 2 + w / 2;
    y = static_cast<int32_t>(h - ph * 0.5 - 40 - 8);
    if (raised == 1) y -= 10;
  } else if (viewPos == 1 && (chairs == 3 || chairs == 4)) {
    x = static_cast<int32_t>(ph * 0.5 + 48);
    // The left seat runs upwards from order 0, while the right seat below runs downwards.
    y = (n * s) / 2 - i * s + h / 2;
  } else if ((viewPos == 2 && chairs == 3) || (viewPos == 3 && chairs == 4)) {
    x = static_cast<int32_t>(w - (ph * 0.5 + 48));
    y = i * s - (n * s) / 2 + h / 2;
  } else if (viewPos == 2 && chairs == 4) {
    x = (n * s) / 2 - i * s + w / 2;
    y = static_cast<int32_t>(ph * 0.5 + 48);
  }
  return {x + l, y + t};
}

CardPoint CCardSprite::GetTablePosition() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  const int i = order;
  const int n = groupCount;
  const int g = GetHandSpacing();
  const int hw = handW;
  const int hh = handH;
  const int chairs = ChairCount();
  int32_t x = 0;
  int32_t y = 0;
  // Left and right seats: the play stands beside the seat's hand, on the centre line.
  const auto left = [&] {
    x = g * i + hw / 2 + hh + 85;
    y = h / 2;
  };
  const auto right = [&] {
    // Subtracting the whole row length keeps the last card at a fixed distance from the right
    // edge, however many cards were played.
    x = g * i - g * n - hw / 2 - hh - 85 + w;
    y = h / 2;
  };
  const auto own = [&] {
    // The halving drops the remainder: five cards run from -2 to +2 steps around the centre, four
    // from -2 to +1.
    x = g * i - g * (n / 2) + w / 2;
    y = h - hh / 2 - hh - 100;
  };
  // Any other chair count leaves the point at the root's origin.
  if (chairs == 3) {
    if (viewPos == 1) {
      left();
    } else if (viewPos == 2) {
      right();
    } else if (viewPos == 0) {
      own();
    }
  } else if (chairs == 4) {
    if (viewPos == 1) {
      left();
    } else if (viewPos == 3) {
      right();
    } else if (viewPos == 2) {
      x = g * i - g * (n / 2) + w / 2;
      y = hh / 2 + hh + 40;
    } else {
      own();
    }
  }
  return {x + l, y + t};
}

CardPoint CCardSprite::GetBottomRowPosition() {
  int32_t l = 0, t = 0, w = 0, h = 0;
  Root(&l, &t, &w, &h);
  const int i = order;
  const int n = groupCount;
  const int step = handW + 20;
  // The half step applies to even counts only. With a step of 91, three cards stand at -91, 0 and
  // 91 from the centre, and four at -137, -46, 45 and 136.
  const int32_t x = w / 2 + (1 - n % 2) * (step / 2) - (n / 2 - i) * step;
  return {x + l, h / 4 + t};
}

void CCardSprite::Raise() {
  raised = 1;
  dragMark = 0;
  UpdateImage();
}

void CCardSprite::RaiseAndStamp() {
  raised = 1;
  // The time is taken only here; Raise and Lower leave the earlier stamp in place.
  raiseTime = Now();
  dragMark = 0;
  UpdateImage();
}

void CCardSprite::Lower() {
  raised = 0;
  dragMark = 0;
  UpdateImage();
}
