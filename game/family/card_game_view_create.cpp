// The card table's objects and their layout: creation of the clock, background, digit pens,
// boards, sprites and buttons, the engine settings taken from the card images, the layout of
// every object in the view rectangle, and the start-up and user-record hooks.
#include <algorithm>
#include <memory>

#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "engine/objects/tool_tip.h"
#include "game/family/card_game_app.h"
#include "game/family/card_game_view.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_game_info.h"
#include "panels/game_frame.h"
#include "panels/replay_panel.h"

namespace {

// The buttons of the table: their field, image, command, tool tip and hand cursor.
struct ButtonRow {
  // Null for the sort buttons, which are stored in sortButtons_ under sortIndex instead of in a
  // member of their own.
  engine::Button* CCardGameView::*field;
  int sortIndex;  // -1: not a sort button
  const char* image;
  uint32_t command;
  const char* toolTip;
  bool handCursor;
};

}  // namespace

// Creates the objects before the steps that use them: ResetHand needs the boards, sprites and
// buttons to be there. Positions aren't set here but in Layout.
void CCardGameView::OnCreate() {
  CreateClock();
  CreateBackground();
  SubscribeMouseInput();
  CreatePlayerBoards(ChairCount());
  CreateCardSprites();
  CreateButtons();
  CLandlordGameInfo* info = GetGameInfo();
  // A hand already in progress is left alone, so its state isn't wiped when the view is created in
  // the middle of it.
  if (info == nullptr || info->IsPlaying() == 0) ResetHand();
  handCursor_ = StockCursor(plat::CursorShape::Hand);
  arrowCursor_ = StockCursor(plat::CursorShape::Arrow);
  sortMode_ = 1;
  // The saved mode needs a valid start value too, since leaving suit order copies it back into
  // sortMode_.
  savedSortMode_ = 1;
  ApplySoundSetting();
}

void CCardGameView::CreatePlayerBoards(int n) {
  seatCount_ = std::clamp(n, 0, static_cast<int>(kMaxBoards));
  for (int chair = 0; chair < seatCount_; ++chair) {
    // boards_ is indexed by the place in the view, not by the chair. If chair 2 is shown at
    // position 0, its board goes into boards_[0].
    const int pos = SeatToView(chair);
    if (pos < 0 || pos >= kMaxBoards) continue;
    // The object is handed over to Register, and the view works with the plain pointer that comes
    // back; it must not delete it.
    auto* board = static_cast<CPlayerBoard*>(Register(std::make_unique<CPlayerBoard>()));
    if (board == nullptr) return;
    boards_[pos] = board;
    board->CreateBoard(pos);
  }
}

void CCardGameView::CreateCardSprites() {
  const int count = SpriteCount();
  for (int i = 0; i < count; ++i) {
    auto* sprite = static_cast<CCardSprite*>(Register(std::make_unique<CCardSprite>()));
    // A failure ends the loop early, so later code has to test the sprite pointers, as Layout
    // does.
    if (sprite == nullptr) return;
    sprites_[i] = sprite;
    sprite->Hide();
    sprite->UpdateImage();
  }
}

// An entity of its own listens for mouse presses on the table and passes them to this view as
// commands. A right press is subscribed twice: it lowers the raised cards and can also end the
// trustee. A left press does just the latter.
void CCardGameView::SubscribeMouseInput() {
  inputCatcher_ = Register(std::make_unique<engine::Entity>());
  if (inputCatcher_ == nullptr) return;
  SetListener(inputCatcher_->GetId());
  engine::EngineEvent ev;
  engine::MakeEvent(&ev, GetId(), kCmdViewTableRightClick, 0, 0);
  SubscribeListener(engine::kInputRDown, &ev);
  engine::MakeEvent(&ev, GetId(), kCmdViewTableClick, 0, 0);
  SubscribeListener(engine::kInputRDown, &ev);
  SubscribeListener(engine::kInputLDown, &ev);
}

// Gives the buttons their common sounds, depth and cursor. The click is addressed to this view
// with the given code, so it comes back through HandleEvent. On failure the result is null, which
// Layout accepts for a button.
engine::Button* CCardGameView::CreateButton(const char* imageName, uint32_t clickEvent,
                                            const char* toolTip, bool handCursor, uint32_t flags,
                                            uint32_t pictureStyle) {
  auto* button = static_cast<engine::Button*>(Register(std::make_unique<engine::Button>()));
  if (button == nullptr) return nullptr;
  engine::ImageRef ref;
  GetImageRef(&ref, imageName, 0);
  engine::EngineEvent click;
  engine::MakeEvent(&click, GetId(), clickEvent, 0, 0);
  button->Create(&ref, &click, flags, pictureStyle);
  button->SetSound(engine::kButtonSoundEnter, "SndTouchButton");
  button->SetSound(engine::kButtonSoundPress, "SndHitButton");
  button->SetZ(kButtonZ);
  button->SetHandCursor(handCursor ? 1 : 0);
  if (toolTip != nullptr) AttachToolTip(button, toolTip);
  return button;
}

void CCardGameView::AttachToolTip(engine::Entity* target, const char* text) {
  if (target == nullptr || text == nullptr) return;
  auto* tip = static_cast<engine::ToolTip*>(Register(std::make_unique<engine::ToolTip>()));
  if (tip != nullptr) tip->AttachTo(target, text, kToolTipWidth);
}

void CCardGameView::CreateButtons() {
  static const ButtonRow kRows[] = {
      {&CCardGameView::startButton_, -1, "btn_StartGame", kCmdViewStart, nullptr, true},
      {&CCardGameView::playButton_, -1, "btnThrow", kCmdViewThrow, nullptr, true},
      {&CCardGameView::passButton_, -1, "btnPass", kCmdViewPass, nullptr, true},
      {&CCardGameView::hintButton_, -1, "btnRemaind", kCmdViewHint, nullptr, true},
      {nullptr, 0, "btn_Sort1", kCmdViewSelectSingles, "单张", true},
      {nullptr, 1, "btn_Sort2", kCmdViewSelectPairs, "对子", true},
      {nullptr, 2, "btn_Sort3", kCmdViewSelectTriples, "三张", true},
      {nullptr, 3, "btn_SortBomb", kCmdViewSelectBombs, "炸弹", true},
      {nullptr, 4, "btn_SortBig", kCmdViewSortByRank, "大小排序", true},
      {nullptr, 5, "btn_SortType", kCmdViewSortByCount, "张数排序", true},
      {&CCardGameView::autoPlayButton_, -1, "btn_AutoPlay", kCmdViewTrustee, nullptr, true},
      {&CCardGameView::checkResultButton_, -1, "btn_CheckResult", kCmdViewCheckResult, nullptr, true},
      {&CCardGameView::askViewButton_, -1, "btn_AskCardView", kCmdViewAskCardView, nullptr, false},
  };
  for (const ButtonRow& row : kRows) {
    engine::Button* b = CreateButton(row.image, row.command, row.toolTip, row.handCursor, 0, 0);
    // The sort index is used as an array index just in the else branch, so the -1 of the other
    // rows does no harm there.
    if (row.field != nullptr) {
      this->*row.field = b;
    } else {
      sortButtons_[row.sortIndex] = b;
    }
  }
}

void CCardGameView::CreateClock() {
  clock_ = static_cast<engine::NumberText*>(Register(std::make_unique<engine::NumberText>()));
  if (clock_ == nullptr) return;
  clock_->CreateDigits("digiti_Clock", 2);
  clock_->SetZ(kClockZ);
}

void CCardGameView::CreateBackground() {
  engine::ImageRef ref;
  GetImageRef(&ref, "bit_BkgPattern", 0);
  background_ = CreatePicture(&ref);
  if (background_ != nullptr) {
    background_->SetZ(kBackgroundZ);
    background_->Show();
    background_->Refresh();
  }
  const auto makePen = [this](const char* image, const char* name) {
    auto* pen = static_cast<engine::NumberText*>(Register(std::make_unique<engine::NumberText>()));
    if (pen == nullptr) return pen;
    pen->CreateDigits(image, 2);
    pen->SetZ(kClockZ);
    pen->SetName(name);
    return pen;
  };
  digitPen_ = makePen("digit_Pen", "DigitPen");
  if (digitPen_ != nullptr) {
    engine::ImageRef sign;
    // The plus and minus signs are images 10 and 11 of the same picture the pen takes its digits
    // from. The second pen gets no signs.
    GetImageRef(&sign, "digit_Pen", 10);
    digitPen_->AddGlyph("+", &sign);
    GetImageRef(&sign, "digit_Pen", 11);
    digitPen_->AddGlyph("-", &sign);
  }
  digitPen2_ = makePen("digit_Pen2", "DigitPen2");
  GetImageRef(&ref, "过牌提示", 0);
  passPrompt_ = CreatePicture(&ref);
  if (passPrompt_ != nullptr) {
    // Created hidden; Layout still gives it its place below the play button.
    passPrompt_->Hide();
    passPrompt_->Refresh();
  }
}

// Reads the plate and card sizes from the images themselves, so replaced pictures change the
// layout without new constants. The view size has no influence here.
void CCardGameView::SelectCardImages(int /*width*/, int /*height*/) {
  engine::ImageRef ref;
  SetInt(kSettingOwnChatColour, 0x408000);
  SetInt(kSettingChatHighlightColour, 0xF67130);
  SetInt(kIntGreyColour, 0x404040);
  GetImageRef(&ref, "PlayerBoardSmall", 0);
  SetInt(CPlayerBoard::kIntPlateHeight, ref.height);
  GetImageRef(&ref, "牌背面71x96", 0);
  SetInt(kIntOwnCardWidth, ref.width);
  SetInt(CPlayerBoard::kIntOwnCardHeight, ref.height);
  GetImageRef(&ref, "牌背面50x68", 0);
  SetInt(kIntSideCardWidth, ref.width);
  SetInt(CPlayerBoard::kIntSideCardHeight, ref.height);
}

// Places the objects for the present view rectangle. The image sizes are stored first, because the
// boards, the seats' cards and the button row are computed from them. Objects that don't exist are
// skipped, so it can run while part of the table is missing.
void CCardGameView::Layout() {
  int32_t l, t, w, h;
  ViewRect(&l, &t, &w, &h);
  const int cx = l + w / 2;
  SelectCardImages(w, h);
  if (background_ != nullptr) {
    background_->MoveTo(l + w / 2, t + h / 2);
    background_->Refresh();
  }
  const int count = SpriteCount();
  for (int i = 0; i < count; ++i) {
    if (CCardSprite* s = sprites_[i]) {
      // The image set is chosen before the picture is redrawn, otherwise the sprite would be drawn
      // from the former set.
      s->SelectImageSet();
      s->UpdateImage();
    }
  }
  for (int chair = 0; chair < seatCount_; ++chair) {
    if (CPlayerBoard* board = BoardOfChair(chair)) board->PlaceBoard();
    LayoutSeatCards(chair);
  }
  PlaceStartButton();
  PlaceWaitSoloAnimation();
  const int cardH = sprites_[0] != nullptr ? sprites_[0]->GetHandCardHeight() : 0;
  // Replaces the height SelectCardImages took from the card back with the height the sprite
  // reports for cards in hand.
  SetInt(CPlayerBoard::kIntOwnCardHeight, cardH);
  const int plateH = GetInt(CPlayerBoard::kIntPlateHeight);
  const double passH = passButton_ != nullptr ? passButton_->GetHeight() : 0;
  // The row sits above the own cards and name plate. With t 0, h 700, cards 96, plate 60 and a
  // button 30 high, y is 700 - 96 - 60 - 30 - 15 = 499.
  const int y = static_cast<int>(t + h - cardH - plateH - 30 - passH * 0.5);
  const auto place = [](engine::Entity* e, double x, double py) {
    if (e == nullptr) return;
    e->MoveTo(x, py);
    e->Refresh();
  };
  place(passButton_, cx - kActionButtonGap, y);
  place(playButton_, cx, y);
  place(hintButton_, cx + kActionButtonGap, y);
  if (clock_ != nullptr) {
    CLandlordGameInfo* info = GetGameInfo();
    if (CPlayerBoard* board = BoardOfChair(info != nullptr ? info->GetCurrentChair() : -1)) {
      // The clock stands at the board of the player whose turn it is, at anchor 1 while there is
      // no play to beat and at anchor 0 otherwise. Without a board for that chair it stays where
      // it was.
      const CardPoint p = board->GetAnchorPoint(LastPlayChair() == -1 ? 1 : 0);
      place(clock_, p.x, p.y);
    }
  }
  // Sort buttons along the bottom, anchored on the right edge, 30 pixels apart.
  static const int kSortOffsets[kSortButtons] = {107, 77, 47, 17, 167, 137};
  // The offsets follow the sort index, not the order on screen. With the right edge at 1000, index
  // 4 lands at 833, 5 at 863, 0 at 893 and 3 at 983, so rank and count stand left of the type
  // buttons.
  const int r = l + w;
  for (int i = 0; i < kSortButtons; ++i) place(sortButtons_[i], r - kSortOffsets[i], t + h - 17);
  place(autoPlayButton_, l + 37, t + h - 18);
  place(checkResultButton_, l + 107, t + h - 18);
  place(askViewButton_, l + 35, t + h - 20);
  if (passPrompt_ != nullptr && playButton_ != nullptr) {
    // Reads the play button's position, so it must come after that button has been placed above.
    place(passPrompt_, playButton_->GetX(), playButton_->GetY() + 28);
  }
  if (infoBox_ != nullptr) {
    GameApp* app = GetApp();
    const int inset = app != nullptr && app->IsMatch() != 0 ? 0 : 10;
    // MoveTo works with the centre, hence the half sizes: a box 200 wide with inset 10 and l 0
    // goes to x 110, which puts its left edge at 10.
    place(infoBox_, l + inset + infoBox_->GetWidth() / 2, t + inset + infoBox_->GetHeight() / 2);
  }
  place(resultBox_, cx, t + h / 2);
  RedrawAll();
}

void CCardGameView::PlaceWaitSoloAnimation() {
  if (waitPicture_ == nullptr) return;
  int32_t l, t, w, h;
  ViewRect(&l, &t, &w, &h);
  // Three quarters down the view by default, so 600 for a height of 800.
  int y = t + 3 * h / 4;
  if (IsSeatFigureShown(0) != 0) {
    engine::ImageRef plate;
    GetImageRef(&plate, "PlayerBoardSmall", 0);
    // With the own figure shown the picture moves up to clear it. For a plate of 60 and a picture
    // of 100, a height of 800 gives min(400, 420) = 400, and 700 gives min(350, 320) = 320.
    y = t + std::min(h / 2, static_cast<int>(h - plate.height - 270 - waitPicture_->GetHeight() / 2));
  }
  waitPicture_->MoveTo(l + w / 2, y);
  waitPicture_->Refresh();
}

void CCardGameView::OnStartupDone() {
  if (CPlayerBoard* own = GetBoard(0)) own->SetChair(OwnChair());
  GameApp* app = GetApp();
  CCardGameApp* cardApp = GetCardApp();
  // The rest is for replays; in a normal game binding the own board is the whole job.
  if (app == nullptr || app->IsReplayMode() == 0 || replayObject_ == nullptr || cardApp == nullptr) return;
  replayObject_->OpenReplayFile(cardApp->GetReplayFilePath());
  int32_t l, t, w, h;
  ViewRect(&l, &t, &w, &h);
  replayObject_->MoveTo(l + w / 2, t + h / 2);
  replayObject_->Refresh();
}

void CCardGameView::OnUserRecordUpdated(const uint8_t* body, size_t length) {
  // The chair is read from bytes 4 to 7, so a body shorter than 8 bytes is dropped before the
  // copy.
  if (body == nullptr || length < 8) return;
  int32_t chair;
  std::memcpy(&chair, body + 4, 4);
  GameApp* app = GetApp();
  const bool busy = app != nullptr && app->GetBusyFlag() != 0;
  if (CPlayerBoard* board = BoardOfChair(chair)) board->UpdateBoard(true, !busy);
  PlaySound("Snd_msg", 1, nullptr);
  // The board and the sound are updated in either case. While the application is busy, the start
  // button and the wait picture keep their places.
  if (busy) return;
  PlaceStartButton();
  PlaceWaitSoloAnimation();
}
