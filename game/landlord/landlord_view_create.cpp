// The landlord view's objects and where Layout puts them, in both size regimes.
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "game/landlord/card_master_panel.h"
#include "game/landlord/game_set_panel.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_player_board.h"
#include "game/landlord/landlord_view.h"
#include "panels/game_frame.h"
#include "table/card_functions.h"
#include "table/card_game_table.h"

using engine::ImageRef;

namespace {

constexpr const char* kDivisionImage = "bitDivision121212";
constexpr const char* kBackgroundImage = "bit_BkgPattern";
constexpr const char* kSloganImage = "slogan";
constexpr const char* kQrPanelImage = "手机二维码_背景";
constexpr const char* kPassPromptImage = "过牌提示";
constexpr const char* kWidePassPromptImage = "放大版_没有牌能大过上家";
constexpr const char* kBottomFrameImage = "底牌背景框_bg";
constexpr const char* kWideBottomFrameImage = "放大版_三张牌框";
constexpr const char* kPlateImage = "PlayerBoardSmall";
constexpr const char* kClockDigits = "digiti_Clock";
constexpr const char* kEnlargedClockDigits = "放大版_时钟数字";
// Passed to CreateText as the colour key of the bottom-card frame's canvas; the value has full
// red, no green and full blue.
constexpr uint32_t kColourKey = 0xFF00FF;
constexpr uint32_t kGlyphModeCentred = 2;

// Engine integers the view publishes with its card images.
constexpr uint32_t kIntColourA = 50013;
constexpr uint32_t kIntColourB = 50014;
constexpr uint32_t kIntColourC = 50015;
// SelectCardImages writes this height and the large card height, and Layout reads both back
// through GetInt to place the button row, so writer and reader must keep the same numbers.
constexpr uint32_t kIntPlateHeight = 50016;
constexpr uint32_t kIntLargeCardW = 50018;
constexpr uint32_t kIntLargeCardH = 50019;
constexpr uint32_t kIntSmallCardW = 50020;
constexpr uint32_t kIntSmallCardH = 50021;

// One row of the button table: command, normal image, enlarged image, hand cursor, style.
struct ButtonRow {
  uint32_t command;
  const char* normal;
  // Used instead of the normal image when enlargedSkin_ is set. A button with a single picture
  // repeats its name in both columns, so the loop in CreateButtons needs no special case.
  const char* enlarged;
  bool hand;
  uint32_t style;
};

// Accepts null, so Layout can pass members whose object does not exist and needs no test of its
// own for each one.
void MoveAndRefresh(engine::Entity* e, double x, double y) {
  if (e == nullptr) return;
  e->MoveTo(x, y);
  e->Refresh();
}

void HideAndRefresh(engine::Entity* e) {
  if (e == nullptr) return;
  e->Hide();
  e->Refresh();
}

}  // namespace

CLandlordView::CLandlordView() { seatCount_ = kSeats; }

CLandlordView::~CLandlordView() = default;

// Gives null when there is no application or when it is not a landlord one. Callers in this view
// test the result before using it.
CLandlordApp* CLandlordView::GetLandlordApp() const {
  return dynamic_cast<CLandlordApp*>(GetApp());
}

// Three answers: 1 when the frame fits the work area, 0 when it does not, and -1 when there is no
// game frame to ask. Layout treats -1 as unknown and then leaves the QR panel and its button as
// they are.
int CLandlordView::FrameFitsWorkArea() const {
  GameApp* app = GetApp();
  auto* frame = app != nullptr ? dynamic_cast<CGameFrame*>(app->GetGameFrame()) : nullptr;
  if (frame == nullptr) return -1;
  return frame->IsFitToWorkArea() != 0 ? 1 : 0;
}

engine::Button* CLandlordView::MakeButton(const char* image, uint32_t command, bool handCursor,
                                          uint32_t style) {
  return CreateButton(image, command, nullptr, handCursor, 0, style);
}

// ---- Creation ----

engine::NumberText* CLandlordView::MakeDigitPen(const char* image, const char* name) {
  // Register takes over the new object and returns the pointer to use from then on, hence the cast
  // back to the concrete type. The view keeps plain pointers to its objects and must not delete
  // them.
  auto* digits = static_cast<engine::NumberText*>(Register(std::make_unique<engine::NumberText>()));
  if (digits == nullptr) return nullptr;
  digits->CreateDigits(image, kGlyphModeCentred);
  digits->SetZ(kDigitPenZ);
  digits->SetName(name);
  return digits;
}

void CLandlordView::OnCreate() {
  // Every card reading of the table (strengths, ranks, sort keys) uses the landlord card set;
  // it is installed before the first search, whatever another table installed before.
  InstallCardFunctions(CardTableSetup::Landlord().functions);
  ImageRef division;
  GetImageRef(&division, kDivisionImage, 0);
  CreatePicture(&division);

  // The creation steps depend on each other: CreateButtons places its QR buttons from the panel
  // that CreateBackground makes, and ResetHand below walks the sprites and boards, so those must
  // have been made first.
  CreateClock();
  CreateBackground();
  SubscribeMouseInput();
  CreatePlayerBoards(kSeats);
  CreateCardSprites();
  CreateButtons();
  CreateCardMaster();

  InitReplay();
  CreateWelfarePanel();

  CLandlordGameInfo* info = GetAppGameInfo();
  // When a hand is already in progress the reset is skipped, because it would clear the sprites,
  // the seat records and the play state of that hand.
  if (info == nullptr || info->IsPlaying() == 0) ResetHand();

  handCursor_ = StockCursor(plat::CursorShape::Hand);
  arrowCursor_ = StockCursor(plat::CursorShape::Arrow);
  sortMode_ = 1;
  savedSortMode_ = 1;
  ApplySoundSetting();
}

void CLandlordView::CreateBackground() {
  // One reference is reused for all the pictures of this method; each GetImageRef call refills it
  // just before the picture that needs it is created.
  ImageRef ref;
  GetImageRef(&ref, kBackgroundImage, 0);
  background_ = CreatePicture(&ref);
  if (background_ != nullptr) {
    background_->SetZ(kBackgroundZ);
    background_->Show();
  }

  GetImageRef(&ref, kSloganImage, 0);
  slogan_ = CreatePicture(&ref);
  if (slogan_ != nullptr) {
    slogan_->SetZ(kSloganZ);
    // The slogan follows the start button's visibility. OnCreate runs this before CreateButtons,
    // so with no start button yet the slogan begins hidden.
    if (startButton_ != nullptr && startButton_->IsVisible()) {
      slogan_->Show();
    } else {
      slogan_->Hide();
    }
  }

  GetImageRef(&ref, kQrPanelImage, 0);
  qrPanel_ = CreatePicture(&ref);
  if (qrPanel_ != nullptr) {
    qrPanel_->SetZ(kQrPanelZ);
    qrPanel_->Show();
    qrPanel_->MakeTopLayer();
  }

  // The score panel finds the two digit pens by name; the first also draws the signs, frames
  // 10 and 11 of its strip.
  digitPen_ = MakeDigitPen("digit_Pen", "DigitPen");
  if (digitPen_ != nullptr) {
    ImageRef plus;
    ImageRef minus;
    GetImageRef(&plus, "digit_Pen", 10);
    GetImageRef(&minus, "digit_Pen", 11);
    // A sign is added only if its frame was found, so a missing image leaves the digits usable
    // without that sign.
    if (plus.image != nullptr) digitPen_->AddGlyph("+", &plus);
    if (minus.image != nullptr) digitPen_->AddGlyph("-", &minus);
  }
  digitPen2_ = MakeDigitPen("digit_Pen2", "DigitPen2");

  GetImageRef(&ref, kPassPromptImage, 0);
  passPrompt_ = CreatePicture(&ref);
  // Created hidden. ApplyWideSkin later swaps its image and hides it again on each layout.
  if (passPrompt_ != nullptr) passPrompt_->Hide();

  CLandlordApp* app = GetLandlordApp();
  // The panel works on the application's own settings, passed by address; without a landlord
  // application it is given null.
  setPanel_ = static_cast<CGameSetPanel*>(
      Register(std::make_unique<CGameSetPanel>(app != nullptr ? &app->Settings() : nullptr)));
}

void CLandlordView::CreatePlayerBoards(int count) {
  // The count is clamped to 0 to kSeats before it becomes seatCount_, which bounds the chair loops
  // in Layout, ResetHand and DealRound. A request for 5 seats gives kSeats, one for -1 gives none.
  if (count < 0) count = 0;
  if (count > kSeats) count = kSeats;
  seatCount_ = count;
  for (int chair = 0; chair < count; ++chair) {
    // Boards are stored by view position, not by chair number, so a lookup by chair has to go
    // through SeatToView first. A chair without a position in the view gets no board.
    const int pos = SeatToView(chair);
    if (pos < 0 || pos >= kSeats) continue;
    auto* board = static_cast<CLandlordPlayerBoard*>(
        Register(std::make_unique<CLandlordPlayerBoard>()));
    boards_[static_cast<size_t>(pos)] = board;
    if (board != nullptr) board->CreateBoard(pos);
  }
}

void CLandlordView::CreateCardSprites() {
  // Shared by the card pool, the bottom cards and the wildcard rank card. Each sprite starts
  // hidden and becomes visible only when a deal or another step gives it a state.
  auto makeSprite = [this]() {
    auto* sprite =
        static_cast<CLandlordCardSprite*>(Register(std::make_unique<CLandlordCardSprite>()));
    if (sprite != nullptr) {
      sprite->Hide();
      sprite->Refresh();
    }
    return sprite;
  };
  for (int i = 0; i < GetCardCount(); ++i) sprites_[i] = makeSprite();

  ImageRef frameRef;
  GetImageRef(&frameRef, kBottomFrameImage, 0);
  // The frame is a canvas of the image's size with the image drawn on it, not a picture. That is
  // why ApplyWideSkin has to resize, clear and redraw it when the table changes between normal and
  // wide.
  bottomCardFrame_ = CreateText(frameRef.width, frameRef.height, kColourKey);
  if (bottomCardFrame_ != nullptr) {
    bottomCardFrame_->SetZ(kBottomFrameZ);
    bottomCardFrame_->Clear();
    if (frameRef.image != nullptr) bottomCardFrame_->DrawImage(&frameRef, 0, 0, -1, -1, 0, 1.0);
    bottomCardFrame_->Hide();
  }
  // The loop variable is a reference to the pointer, so the assignment fills the array itself; a
  // plain copy would lose the new sprites.
  for (CLandlordCardSprite*& card : bottomCards_) card = makeSprite();
  razzRankSprite_ = makeSprite();
}

void CLandlordView::CreateButtons() {
  // The skin is chosen once, from the width of the screen. It is separate from the wide-table
  // flag, which follows the width of the view and can change with each resize.
  enlargedSkin_ = landlordview::UseEnlargedSkin(GetScreenWidth());
  static constexpr const char* kStart = "放大版_开始按钮";
  // The order of the rows is a contract with the assignments after the loop, which pick buttons by
  // index. A row inserted in the middle shifts all later indices, for example the welfare button's
  // 20; add at the end or renumber them.
  const ButtonRow rows[] = {
      {kCmdViewStart, kStart, kStart, true, 0},
      {kCmdLandlordSort, "排序24_49", "排序24_49", true, 4},
      {kCmdLandlordSmallHint, "提示24_49", "提示24_49", true, 4},
      {kCmdViewTrustee, "btn_AutoPlay", "btn_AutoPlay", true, 4},
      {kCmdViewAskCardView, "btn_AskCardView", "btn_AskCardView", false, 4},
      {kCmdLandlordChangeTable, "换桌按钮", "换桌按钮", true, 4},
      {kCmdViewThrow, "btnThrow", "放大版_按钮_出牌", true, 0},
      {kCmdViewPass, "btnPass", "放大版_按钮__不出", true, 0},
      {kCmdViewHint, "btnRemaind", "放大版_按钮__提示", true, 0},
      {kCmdLandlordBid1, "叫庄1分", "放大版_按钮__1分", true, 0},
      {kCmdLandlordBid2, "叫庄2分", "放大版_按钮__2分", true, 0},
      {kCmdLandlordBid3, "叫庄3分", "放大版_按钮__3分", true, 0},
      {kCmdLandlordNoBid, "不叫庄", "放大版_按钮__不叫", true, 0},
      {kCmdLandlordNoCall, "不叫庄", "放大版_按钮__不叫", true, 0},
      {kCmdLandlordCall, "按钮_叫地主", "放大版_按钮_叫地主", true, 0},
      {kCmdLandlordNoRob, "按钮_不抢", "放大版_按钮_不抢", true, 0},
      {kCmdLandlordRob, "按钮_抢地主", "放大版_按钮_抢地主", true, 0},
      {kCmdLandlordQrToggle, "手机二维码_按钮", "手机二维码_按钮", true, 0},
      {kCmdLandlordQrClose, "手机二维码_关闭", "手机二维码_关闭", true, 0},
      {kCmdLandlordQrWebSite, "手机二维码_前去官网", "手机二维码_前去官网", true, 0},
      {kCmdLandlordWelfareButton, "低保_补助金按钮", "低保_补助金按钮", true, 0},
      {kCmdLandlordDepositButton, "btn_deposit_section", "btn_deposit_section", true, 0},
  };
  // Starts out all null and is sized from the table, so it grows with it. A button that could not
  // be made stays null here, and the code using the members tests for that.
  engine::Button* made[std::size(rows)] = {};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const ButtonRow& r = rows[i];
    made[i] = MakeButton(enlargedSkin_ ? r.enlarged : r.normal, r.command, r.hand, r.style);
  }
  startButton_ = made[0];
  sortButton_ = made[1];
  smallHintButton_ = made[2];
  autoPlayButton_ = made[3];
  askViewButton_ = made[4];
  changeTableButton_ = made[5];
  playButton_ = made[6];
  passButton_ = made[7];
  hintButton_ = made[8];
  // Rows 9 onwards hold the bids of 1, 2 and 3 points and then the refusal; rows 13 onwards hold
  // no call, call, no rob and rob. The index k also goes to BidButtonX and CallButtonX, so the
  // table order is the order used on screen.
  for (int k = 0; k < kBidButtons; ++k) bidButtons_[static_cast<size_t>(k)] = made[9 + k];
  for (int k = 0; k < kCallButtons; ++k) callButtons_[static_cast<size_t>(k)] = made[13 + k];
  qrButton_ = made[17];
  qrCloseButton_ = made[18];
  qrWebButton_ = made[19];
  welfareButton_ = made[20];
  depositButton_ = made[21];

  if (qrButton_ != nullptr) qrButton_->Hide();
  if (qrPanel_ != nullptr) {
    const double px = qrPanel_->GetX();
    const double py = qrPanel_->GetY();
    // Both offsets are taken from the panel's current position: with the panel at (400, 300) the
    // close button goes to (474, 182) and the web site button to (444, 398). Layout moves only the
    // panel, so the offsets must be set here, before the buttons become its children.
    if (qrCloseButton_ != nullptr) qrCloseButton_->MoveTo(px + 74, py - 118);
    if (qrWebButton_ != nullptr) qrWebButton_->MoveTo(px + 44, py + 98);
    for (engine::Button* b : {qrCloseButton_, qrWebButton_}) {
      if (b == nullptr) continue;
      b->MakeTopLayer();
      qrPanel_->AddChild(b, kQrChildLink);
    }
    // Hidden last, after its buttons are attached, so the panel starts closed.
    qrPanel_->Hide();
  }
}

void CLandlordView::CreateClock() {
  auto* clock = static_cast<engine::NumberText*>(Register(std::make_unique<engine::NumberText>()));
  clock_ = clock;
  if (clock == nullptr) return;
  // Asks for the skin itself instead of reading enlargedSkin_, because OnCreate makes the clock
  // before CreateButtons sets that member.
  const bool enlarged = landlordview::UseEnlargedSkin(GetScreenWidth());
  clock->CreateDigits(enlarged ? kEnlargedClockDigits : kClockDigits, kGlyphModeCentred);
  clock->SetZ(kClockZ);
}

// ---- Sizes ----

void CLandlordView::SetLayoutRect(const engine::Rect* r) {
  // The wide flag is set before the base class receives the rectangle, so a layout started from
  // there already sees the right value. A null rectangle leaves the flag as it was.
  if (r != nullptr) {
    if (CLandlordApp* app = GetLandlordApp()) app->SetWideTable(landlordview::IsWideView(r->Width()));
  }
  CCardGameView::SetLayoutRect(r);
}

void CLandlordView::SelectCardImages(int /*width*/, int /*height*/) {
  ImageRef plate;
  GetImageRef(&plate, kPlateImage, 0);
  // The plate height is published so that Layout can compute the button row from it;
  // SelectCardImages must therefore run before that step.
  SetInt(kIntPlateHeight, plate.height);
  SetInt(kIntColourA, 0x408000);
  SetInt(kIntColourB, 0xF67130);
  SetInt(kIntColourC, 0x404040);
  const engine::Rect root = GetRootRect();
  // The card backs are chosen by the width of the root rectangle, not by the size passed in. The
  // widths and heights published below are those of the chosen images, so they change together
  // with the set.
  const landlordview::CardBackImages backs = landlordview::SelectCardBacks(root.Width());
  ImageRef large;
  ImageRef small;
  GetImageRef(&large, backs.large, 0);
  GetImageRef(&small, backs.small, 0);
  SetInt(kIntLargeCardW, large.width);
  SetInt(kIntLargeCardH, large.height);
  SetInt(kIntSmallCardW, small.width);
  SetInt(kIntSmallCardH, small.height);
}

void CLandlordView::ApplyWideSkin() {
  CLandlordApp* app = GetLandlordApp();
  const bool wide = app != nullptr && app->IsWideTable() != 0;
  // Only a box that is already open is shown again, so a resize does not open one that is closed.
  if (infoBox_ != nullptr && infoBox_->IsVisible()) ShowInfoBox();
  if (passPrompt_ != nullptr) {
    // Actions still pending on the prompt are cancelled before its image changes, so that none of
    // them goes on working on it afterwards. The prompt is then hidden, which means that a layout
    // also takes away a prompt on display.
    CancelActionsOf(passPrompt_->GetId());
    ImageRef ref;
    GetImageRef(&ref, wide ? kWidePassPromptImage : kPassPromptImage, 0);
    passPrompt_->SetImage(&ref, true);
    HideAndRefresh(passPrompt_);
  }
  if (bottomCardFrame_ != nullptr) {
    ImageRef ref;
    GetImageRef(&ref, wide ? kWideBottomFrameImage : kBottomFrameImage, 0);
    // The canvas is resized only for an image with a real size; otherwise it keeps its old size.
    // It is cleared in either case, so a missing image leaves an empty frame and not the picture
    // of the other skin.
    if (ref.width > 0 && ref.height > 0) {
      bottomCardFrame_->ResizeCanvas(ref.width, ref.height);
      bottomCardFrame_->Resize(ref.width, ref.height);
    }
    bottomCardFrame_->Clear();
    if (ref.image != nullptr) bottomCardFrame_->DrawImage(&ref, 0, 0, -1, -1, 0, 1.0);
    bottomCardFrame_->Refresh();
  }
}

// ---- Layout ----

void CLandlordView::Layout() {
  // The numbered steps have to stay in order, since later ones read what earlier ones set: the
  // button row needs the heights published in step 1, the slogan needs the start button's
  // position, and the pass prompt needs the play button's.
  engine::Rect rect{};
  GetLayoutRect(&rect);
  const int L = rect.left;
  const int T = rect.top;
  const int W = rect.Width();
  const int H = rect.Height();

  // 1. Size-dependent pictures and the card and board sizes.
  ApplyWideSkin();
  SelectCardImages(W, H);

  // 2. Background and settings panel at the centre.
  MoveAndRefresh(background_, L + W / 2, T + H / 2);
  MoveAndRefresh(setPanel_, L + W / 2, T + H / 2);

  // 3. Card images for the current size.
  for (int i = 0; i < GetCardCount(); ++i) {
    // The image set is selected first and the picture rebuilt after it, so the sprite is drawn
    // from the set that fits the sizes just published.
    if (CCardSprite* s = sprites_[i]) {
      s->SelectImageSet();
      s->UpdateImage();
    }
  }
  for (CLandlordCardSprite* s : bottomCards_) {
    if (s == nullptr) continue;
    s->SelectImageSet();
    s->UpdateImage();
  }

  // 4. Boards and each chair's cards.
  for (int chair = 0; chair < seatCount_; ++chair) {
    const int pos = SeatToView(chair);
    if (pos >= 0 && pos < kSeats && boards_[static_cast<size_t>(pos)] != nullptr) {
      boards_[static_cast<size_t>(pos)]->PlaceBoard();
    }
    // Runs even when the chair has no board, so its cards are still laid out.
    LayoutSeatCards(chair);
  }

  // 5. Start button and slogan.
  ImageRef plate;
  GetImageRef(&plate, kPlateImage, 0);
  if (startButton_ != nullptr) {
    // View position 0 is taken as the player's own place. Whether a figure is shown on that board
    // decides, together with the plate height, where the start button goes.
    CPlayerBoard* own = boards_[0];
    const bool figure = own != nullptr && own->IsFigureShown();
    const landlordview::Point p = landlordview::StartButtonPoint(rect, figure, plate.height);
    MoveAndRefresh(startButton_, p.x, p.y);
    if (slogan_ != nullptr) {
      MoveAndRefresh(slogan_, startButton_->GetX(),
                     startButton_->GetY() + landlordview::kSloganBelowStart);
    }
  }

  // 6. The row of the play, bid and call buttons.
  const double passHeight = passButton_ != nullptr ? passButton_->GetHeight() : 0;
  const int rowY = landlordview::ButtonRowY(rect, GetInt(kIntLargeCardH), GetInt(kIntPlateHeight),
                                            passHeight);

  // 7. Play buttons and the small buttons of the bottom right corner.
  if (passButton_ != nullptr) {
    LayoutPlayButtons();
    // The offsets count back from the right and bottom edges. In a 1000 by 700 view at the origin
    // the trustee button is at (970, 686), the sort button at (915, 686) and the small hint button
    // at (873, 686); the card counter button follows in step 9 at (860, 686).
    MoveAndRefresh(autoPlayButton_, L + W - 30, T + H - 14);
    MoveAndRefresh(sortButton_, L + W - 85, T + H - 14);
    MoveAndRefresh(smallHintButton_, L + W - 127, T + H - 14);
  }

  // 8. The clock beside the board of the chair on turn.
  if (clock_ != nullptr) {
    CLandlordGameInfo* info = GetAppGameInfo();
    // Without game information chair 0 is assumed, so the clock still gets a place.
    const int turnChair = info != nullptr ? info->GetCurrentChair() : 0;
    const int pos = SeatToView(turnChair);
    if (pos >= 0 && pos < kSeats && boards_[static_cast<size_t>(pos)] != nullptr) {
      // The kind selects which anchor point of the board is used. The table status bit is tested
      // first and wins with 2; otherwise it is 1 while there is no last play, and 0 once there is
      // one.
      int kind = 0;
      if (info != nullptr && (info->GetTableStatus() & 0x10) != 0) {
        kind = 2;
      } else if (LastPlayChair() == -1) {
        kind = 1;
      }
      const CardPoint at = boards_[static_cast<size_t>(pos)]->GetAnchorPoint(kind);
      MoveAndRefresh(clock_, at.x, at.y);
    }
  }

  // 9. Card counter button, ask-view button, pass prompt.
  MoveAndRefresh(cardMasterButton_, L + W - 140, T + H - 14);
  MoveAndRefresh(askViewButton_, L + 41, T + H - 18);
  // The prompt takes its height from the play button, so it has to come after LayoutPlayButtons.
  if (passPrompt_ != nullptr && playButton_ != nullptr) {
    MoveAndRefresh(passPrompt_, L + W / 2, playButton_->GetY() + 30);
  }

  // 10. The information box with its top left corner at the view's (10 px in on a wide table).
  if (infoBox_ != nullptr) {
    CLandlordApp* app = GetLandlordApp();
    const int inset = app != nullptr && app->IsWideTable() != 0 ? 10 : 0;
    const int w = static_cast<int>(infoBox_->GetWidth());
    const int h = static_cast<int>(infoBox_->GetHeight());
    // MoveTo places an object by its centre, so half the size is added to bring the corner into
    // place. A 200 by 100 box on a wide table with L and T at 0 is centred at (110, 60), which
    // puts its corner at (10, 10).
    MoveAndRefresh(infoBox_, L + w / 2 + inset, T + h / 2 + inset);
  }

  // 11. Result box, card counter panel, wait picture.
  MoveAndRefresh(resultBox_, L + W / 2, T + H / 2);
  if (cardMasterPanel_ != nullptr) cardMasterPanel_->Relayout();
  MoveAndRefresh(waitPicture_, L + W / 2, T + H / 2);

  // 12, 13. Bid and call buttons on the row.
  for (int k = 0; k < kBidButtons; ++k) {
    MoveAndRefresh(bidButtons_[static_cast<size_t>(k)], landlordview::BidButtonX(rect, k), rowY);
  }
  for (int k = 0; k < kCallButtons; ++k) {
    MoveAndRefresh(callButtons_[static_cast<size_t>(k)], landlordview::CallButtonX(rect, k), rowY);
  }

  // 14, 15. Bottom-card frame; change-table and QR buttons (without the view's left and top).
  MoveAndRefresh(bottomCardFrame_, L + W / 2, T + 100);
  MoveAndRefresh(changeTableButton_, W - 40, H - 20);
  MoveAndRefresh(qrButton_, 80, H - 40);

  // 16. The QR panel's corner depends on whether the window fills the work area.
  const int fits = FrameFitsWorkArea();
  if (fits >= 0 && qrPanel_ != nullptr) {
    const landlordview::Point p = landlordview::QrPanelPoint(rect, fits == 1);
    MoveAndRefresh(qrPanel_, p.x, p.y);
    if (fits == 1) {
      // The button appears only in a window that fills the work area, and only once qrReady_ is 1.
      // In a smaller window it is hidden while the panel is open.
      if (qrReady_ == 1 && qrButton_ != nullptr) {
        qrButton_->Show();
        qrButton_->Refresh();
      }
    } else if (qrPanel_->IsVisible()) {
      HideAndRefresh(qrButton_);
    }
  }

  // 17 to 19. Welfare button and panel, deposit sections.
  if (welfareButton_ != nullptr) {
    MoveAndRefresh(welfareButton_, L + W - 57, T + H - 90);
    GameApp* app = GetApp();
    // Someone looking on has nothing to claim here, so the button is hidden for them; each layout
    // shows it again for a player.
    if (app != nullptr && app->IsLookOn()) {
      welfareButton_->Hide();
    } else {
      welfareButton_->Show();
    }
    welfareButton_->Refresh();
  }
  MoveAndRefresh(depositButton_, L + W - 57, T + 60);
  MoveAndRefresh(sectionLabel_, L + W - 57, T + 80);
  LayoutWelfare();
  LayoutDepositSections();

  // 20. Wildcard rank card and chooser.
  LayoutRazz();

  // 21. The whole scene.
  RedrawAll();
}
