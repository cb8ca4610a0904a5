// The landlord view's end of a hand: the result lines and the open hands, the standoff, the
// bomb count, the score panel in the top left corner and the result box.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/core/window_helpers.h"
#include "engine/graphics/image.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "game/family/card_sprite.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_player_board.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/result_box.h"
#include "game/landlord/score_panel.h"
#include "net/hall_records.h"
#include "panels/advert_bar.h"
#include "panels/chat_markup.h"
#include "table/hand_records.h"

namespace {

// Chat colours of the result lines: the own chair red, the others dark grey.
constexpr int kOwnLineColour = 255;
// 2302755 is 0x232323, three equal parts of 35, so this grey reads the same in either byte order.
// 255 is red only with red in the lowest byte.
constexpr int kOtherLineColour = 2302755;
constexpr int kStandoffNameColour = 255;
// The name column of a result line: "[name]" and blanks up to this width.
constexpr size_t kNameColumn = 21;
// Names revealed in random-table rooms: 32 bytes per chair, not always NUL-terminated.
constexpr int kRevealedNameWord = hr::kCopiedArea;
constexpr size_t kRevealedNameBytes = 32;
// The hands lie in the result at 20 words per chair. The index 20 * c + k below uses the same
// stride, so the two must change together.
constexpr int kHandPlaces = 20;
// Time between the result lines and the command for the result box, in which the open hands can be
// seen without the box over them.
constexpr uint32_t kResultBoxDelayMs = 1500;
constexpr uint32_t kReadyAgainDelayMs = 1000;
// Laughing faces play their frames from the first one without end.
constexpr uint32_t kFramesForward = 0;
constexpr int32_t kFramesEndless = -1;
constexpr uint32_t kResultButtonStyle = 4;
constexpr const char* kRankingRefresh = "刷新排名";

// Word i of the hand result (820 bytes); 0 outside it.
int32_t ResultWord(const uint8_t* result, int i) {
  // A null result reads like a word out of range, so the loops below can fetch words without
  // testing the pointer or the index each time.
  if (result == nullptr || i < 0 || i >= hr::kWords) return 0;
  int32_t v = 0;
  // Copied byte by byte because the record is a plain byte pointer, which promises no alignment
  // for a 32-bit read.
  std::memcpy(&v, result + 4 * static_cast<size_t>(i), sizeof v);
  return v;
}

// A name field of the hand result: up to its NUL or its 32 bytes.
std::string RevealedName(const uint8_t* result, int chair) {
  // The area's start is counted in words and the names in bytes, hence the two factors. Chair 2's
  // name begins 64 bytes after the start of the area.
  const uint8_t* p = result + 4 * static_cast<size_t>(kRevealedNameWord) +
                     kRevealedNameBytes * static_cast<size_t>(chair);
  // The length test comes before the byte is read, so a name that fills all 32 bytes does not run
  // on into the next chair's.
  size_t n = 0;
  while (n < kRevealedNameBytes && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// The pattern must take an int first and a string second, as the arguments are passed in that
// order. A longer line is cut to 255 bytes and still ends in a NUL.
std::string Printf(const char* pattern, int a, const char* s) {
  char line[256];
  std::snprintf(line, sizeof line, pattern, a, s);
  return line;
}

// The types that CountBomb adds to the counters. A rocket, a soft bomb and a wildcard bomb each
// count as one, like a plain bomb.
bool IsBombType(int32_t type) {
  return type == CT_BOMB || type == CT_ROCKET || type == CT_SOFT_BOMB || type == CT_RAZZ_BOMB;
}

// Cards run from 0 to 53. 0 is a real card, so a test for non-zero would lose it; -1 marks a card
// that is not known.
bool IsCard(int32_t card) { return card >= 0 && card < 54; }

// One player's line of the result: the name in brackets in a column of 21, then the signed
// value and its unit.
std::string ResultLine(const std::string& name, int colour, int32_t value, const char* unit) {
  // The name is escaped because chat text is read as markup; a name with markup characters in it
  // could otherwise change the rest of the line.
  std::string line = " <c=" + std::to_string(colour) + ">[" + EscapeChatMarkup(name) + "]";
  // The column counts the name's own bytes, not those of its escapes.
  const size_t width = name.size() + 2;
  // A name of 6 bytes is 8 wide with its brackets and gets 13 blanks. From 19 bytes on there is no
  // padding, and the value follows the bracket directly.
  if (width < kNameColumn) line.append(kNameColumn - width, ' ');
  // Only the plus has to be added, since to_string writes the minus itself. A value of 0 appears
  // as +0.
  line += "<c=" + std::to_string(colour) + ">" + (value >= 0 ? "+" : "") +
          std::to_string(value) + " " + unit + "\r\n";
  return line;
}

}  // namespace

// ---- The hand result ----

void CLandlordView::OnGameResult() {
  // Ends a played hand: play is stopped, each chair gets its open cards, chat line and face, and
  // the result box is left to a delayed command. ShowResultBox fetches the result from the game
  // info again, so the record must still be there when it runs.
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  if (app == nullptr || info == nullptr) return;
  const uint8_t* result = info->GetHandResult();
  const bool player = app->IsLookOn() == 0;
  // A new result: its spring has not been counted into the bombs yet.
  springCounted_ = false;
  if (player) engine::FlashMainWindow();

  // The names are hidden while a random table plays; the result reveals them to the players.
  if (player && app->IsRandomTableRoom() != 0) {
    for (int c = 0; c < kSeats; ++c) {
      // The own name needs no revealing.
      if (c == app->GetChairNo()) continue;
      const std::string name = RevealedName(result, c);
      // An empty field means there is nothing to reveal, so the chair keeps the name it has
      // instead of getting a blank plate.
      if (name.empty()) continue;
      app->ChairRecord(c).SetName(name);
      if (CPlayerBoard* board = BoardOfChair(c)) board->DrawNamePlate();
    }
  }

  StopClock();
  HidePlayButtons();
  UpdateButtons(0);

  AppendChat("\r\n");
  AppendChat(" <c=0><size=14>===本局结束===\r\n");
  // The kind of room decides both the source of each chair's value and its unit: silver with the
  // fees in a deposit room, points elsewhere.
  const bool deposit = app->IsDepositRoom() != 0;
  const bool razz = info->IsRazzMode() != 0;
  for (int c = 0; c < seatCount_ && c < kSeats; ++c) {
    const int pos = SeatToView(c);
    // A wildcard hand keeps the own cards as they are shown, with their wildcard faces.
    if (!(pos == 0 && razz)) {
      int32_t cards[kHandPlaces];
      // Chair 2's cards start at word hr::kHands + 40. All 20 places are handed on, filled or not,
      // so SetSeatCards has to deal with the places that hold no card.
      for (int k = 0; k < kHandPlaces; ++k) cards[k] = ResultWord(result, hr::kHands + 20 * c + k);
      SetSeatCards(c, cards, kHandPlaces);
      LayoutSeatCards(c);
    }
    CPlayerBoard* board = BoardOfChair(c);
    if (board != nullptr) board->HideBadge();
    int64_t value = ResultWord(result, hr::kScoreChanges + c);
    if (deposit) {
      // Added in 64 bits, as two 32-bit words can overflow together: 2000000000 and 500000000 make
      // 2500000000, which the clamp brings down to 2147483647 before the cast for the chat line.
      value = static_cast<int64_t>(ResultWord(result, hr::kDepositChanges + c)) +
              ResultWord(result, hr::kFees + c);
      value = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
    }
    const int colour = c == app->GetChairNo() ? kOwnLineColour : kOtherLineColour;
    AppendChat(ResultLine(app->GetChairUserName(c), colour, static_cast<int32_t>(value),
                          deposit ? "两" : "分"));
    // The face follows the same value as the chat line, so in a deposit room the fees count too. A
    // change of 100 with a fee word of -100 gives 0, which is not shown as a win.
    if (auto* lboard = dynamic_cast<CLandlordPlayerBoard*>(board)) lboard->ShowRoleFace(true, value > 0);
  }
  AppendChat("\r\n");

  PostLater(kCmdLandlordShowResultBox, kResultBoxDelayMs);
  RefreshRanking();
  // Asks for the configuration only while its word 1 is still below 1; a positive word is taken as
  // already there.
  if (GetWelfareConfigWord(1) < 1) RequestWelfareConfig(-1);
  // The order matters: the welfare object needs its host and view rectangle before the prompt is
  // updated, and the view's copies are taken after the update so that they show its outcome.
  HookSideParts();
  welfare_.UpdatePrompt();
  SyncSideFields();
}

// Ends a hand that nobody bid for. The hands are opened as in OnGameResult, but there are no
// values, faces or result box; the bottom cards are turned up in their row and the ready-again
// command is posted instead.
void CLandlordView::OnStandoff() {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  if (app == nullptr || info == nullptr) return;
  const uint8_t* result = info->GetHandResult();
  if (app->IsLookOn() == 0) engine::FlashMainWindow();
  StopClock();
  HidePlayButtons();
  UpdateButtons(0);

  // The chair whose refusal ended the auction. A word outside the seats writes no line and shows
  // no bid text.
  const int32_t refuser = ResultWord(result, hr::kCancelWinner);
  if (refuser >= 0 && refuser < kSeats) {
    AppendChat(Printf(" <z=vq系统通知><c=%d> %s<>不叫\r\n", kStandoffNameColour,
                      EscapeChatMarkup(app->GetChairUserName(refuser)).c_str()));
    ShowBidText(refuser, 1, 0, 1);
  }
  AppendChat(" <z=vq系统通知> 连续3次无人叫分，可以退出游戏，或点击开始继续游戏！\r\n");
  // Every seat is laid out from the record here, the own one included, even in wildcard mode,
  // where OnGameResult leaves the own cards as they are.
  for (int c = 0; c < seatCount_ && c < kSeats; ++c) {
    int32_t cards[kHandPlaces];
    for (int k = 0; k < kHandPlaces; ++k) cards[k] = ResultWord(result, hr::kHands + 20 * c + k);
    SetSeatCards(c, cards, kHandPlaces);
    LayoutSeatCards(c);
    if (CPlayerBoard* board = BoardOfChair(c)) board->HideBadge();
  }
  // The bottom cards stay in their row and turn face up.
  for (int k = 0; k < kBottomCards; ++k) {
    CLandlordCardSprite* s = bottomCards_[static_cast<size_t>(k)];
    const int32_t card = ResultWord(result, hr::kBottom + k);
    // A word that is not a card leaves the sprite as it was, so no picture is asked for a card
    // that does not exist.
    if (s == nullptr || !IsCard(card)) continue;
    s->card = card;
    s->faceShown = 1;
    s->UpdateImage();
  }
  PlaySound("Snd_standoff", 1, nullptr);
  RefreshRanking();
  PostLater(kCmdLandlordReadyAgain, kReadyAgainDelayMs);
  // Cleared at once, since no box follows a standoff. After a played hand this is left to the
  // command ShowResultBox posts at its end.
  app->ClearBusy();
}

// Refreshes the ranking by clicking that text on the advert bar's page, not by a request of its
// own. Without a notice text, or without the bar among the view's objects, nothing happens.
void CLandlordView::RefreshRanking() {
  GameApp* app = GetApp();
  if (app == nullptr || app->NoticeText().empty()) return;
  if (auto* bar = dynamic_cast<CAdvertBar*>(FindObjectByName(CAdvertBar::kName))) {
    bar->ClickPageText(kRankingRefresh);
  }
}

// ---- Bombs ----

void CLandlordView::CountBomb(int chair, const CardTypeRecord& play) {
  // Plays of other types return here, so a caller may pass any play without sorting out the bombs
  // first.
  if (!IsBombType(play.type)) return;
  ChairRecord* record = GetChairRecord(chair);
  CLandlordGameInfo* info = GetGameInfo();
  if (record == nullptr || info == nullptr) return;
  // Two counts go up for one bomb: the chair's own, shown on its board, and the table's, which the
  // score panel reads.
  ++record->bombs;
  if (auto* board = dynamic_cast<CLandlordPlayerBoard*>(BoardOfChair(chair))) {
    board->ShowBombCount(record->bombs);
  }
  // Must be raised before ShowInfoBox, which draws the panel from this very count.
  ++info->GetGameData()->table.bombs;
  ShowInfoBox();
}

// ---- The score panel ----

void CLandlordView::ShowInfoBox() {
  // Builds the panel if it is not there yet, then redraws it whole from the current game data. It
  // keeps no figures of its own, so callers change the bid or bomb count first and call this
  // afterwards.
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  if (app == nullptr || info == nullptr) return;
  const bool deposit = app->IsDepositRoom() != 0;
  // The first bid pen stands for the panel's own set: a box made elsewhere can fill the other two
  // fields, but not this one.
  if (infoBox_ == nullptr || infoBoxPart_ == nullptr || scorePanelItems_[0] == nullptr) {
    // A canvas of the family's boxes (a match's) gives way to the panel's own.
    if (infoBox_ != nullptr) {
      infoBox_->Hide();
      infoBox_->Refresh();
    }
    scorepanel::Pens normal;
    scorepanel::Pens wide;
    engine::TextEntity* canvas = scorepanel::CreateScorePanel(this, deposit, &normal, &wide);
    // Returns before the fields are touched, so the next call tries to create the panel again.
    if (canvas == nullptr) return;
    infoBox_ = canvas;
    // Both pen sets are kept, so a change of table width needs no new canvas. The normal base pen
    // lives in infoBoxPart_, the normal bid and bomb pens in places 0 and 1, and wide pen k in
    // place 2 + k. The choice of pens further down relies on this order.
    infoBoxPart_ = normal.items[scorepanel::kBaseItem];
    scorePanelItems_[0] = normal.items[scorepanel::kBidItem];
    scorePanelItems_[1] = normal.items[scorepanel::kBombItem];
    for (int k = 0; k < scorepanel::kItems; ++k) {
      scorePanelItems_[static_cast<size_t>(2 + k)] = wide.items[static_cast<size_t>(k)];
    }
  }
  CLandlordApp* lapp = GetLandlordApp();
  // Asked on each call, so the next redraw follows a change of table width.
  const bool isWide = lapp != nullptr && lapp->IsWideTable() != 0;
  const LandlordGameData* data = info->GetGameData();
  scorepanel::Input in;
  in.deposit = deposit;
  in.wide = isWide;
  in.baseSilver = info->GetBaseSilver();
  in.baseScore = info->GetBaseScore();
  in.bid = data->header.bid;
  in.bombs = data->table.bombs;
  scorepanel::Pens pens;
  if (isWide) {
    for (int k = 0; k < scorepanel::kItems; ++k) {
      pens.items[static_cast<size_t>(k)] = scorePanelItems_[static_cast<size_t>(2 + k)];
    }
  } else {
    pens.items[scorepanel::kBaseItem] = infoBoxPart_;
    pens.items[scorepanel::kBidItem] = scorePanelItems_[0];
    pens.items[scorepanel::kBombItem] = scorePanelItems_[1];
  }
  scorepanel::DrawScorePanel(this, infoBox_, pens, scorepanel::ComputeScorePanel(in));

  int32_t l = 0, t = 0, w = 0, h = 0;
  ViewRect(&l, &t, &w, &h);
  const int inset = isWide ? scorepanel::kWideInset : 0;
  // MoveTo takes the centre, so half the size is added to reach the corner: with the view's left
  // edge at 0 and a canvas 200 wide, x is 100 and the panel's left edge is at 0. The wide table
  // adds its inset on both axes.
  infoBox_->MoveTo(l + infoBox_->GetWidth() * 0.5 + inset, t + infoBox_->GetHeight() * 0.5 + inset);
  infoBox_->Refresh();
  infoBox_->Show();
  infoBox_->Refresh();
}

// ---- The result box ----

void CLandlordView::CreateResultBox() {
  engine::ImageRef frame;
  GetImageRef(&frame, "游戏结果框", 0);
  // The canvas takes the frame picture's size. A picture without a size still gives a canvas of 1
  // by 1 instead of an empty one.
  engine::TextEntity* box = CreateText(frame.width > 0 ? frame.width : 1,
                                       frame.height > 0 ? frame.height : 1, resultbox::kCanvasKey);
  // resultBox_ stays null here, so the next ShowResultBox tries again.
  if (box == nullptr) return;
  box->MakeTopLayer();
  box->SetZ(resultbox::kBoxZ);
  box->Hide();
  int32_t l = 0, t = 0, w = 0, h = 0;
  ViewRect(&l, &t, &w, &h);
  box->MoveTo(l + w / 2, t + h / 2);
  // Dragging the box moves it (the view's move command reads the pointer's movement).
  box->SubscribeEvent(engine::kInputLDrag, GetId(), kCmdViewMoveResultBox, 0, 0);
  resultBox_ = box;

  // Only a first picture to create the faces with; ShowResultBox gives each one the picture of its
  // row.
  engine::ImageRef face;
  GetImageRef(&face, "农民笑", 0);
  for (int c = 0; c < kResultFaces; ++c) {
    engine::PictureEntity* p = CreatePicture(&face);
    // Stored even when null, which is why ShowResultBox tests each face before using it.
    resultFaces_[static_cast<size_t>(c)] = p;
    if (p == nullptr) continue;
    p->SetZ(resultbox::kBoxZ);
    p->Hide();
    box->AddChild(p, resultbox::kChildLink);
  }
  // Both buttons send the same command, so closing the box and confirming it have the same effect.
  engine::Button* confirm = MakeButton("结果框确定", kCmdViewResultConfirm, false, kResultButtonStyle);
  engine::Button* close = MakeButton("结算框关闭", kCmdViewResultConfirm, false, kResultButtonStyle);
  if (confirm != nullptr) {
    confirm->Hide();
    // Placed from the box's edges, so the box must already stand in its place. ShowResultBox moves
    // the box and the faces but never the buttons; their place on the box rests on the child link.
    confirm->MoveTo(box->GetX(), box->GetTop() + resultbox::kConfirmDy);
    box->AddChild(confirm, resultbox::kChildLink);
  }
  if (close != nullptr) {
    close->Hide();
    close->MoveTo(box->GetLeft() + resultbox::kCloseDx, box->GetTop() + resultbox::kCloseDy);
    box->AddChild(close, resultbox::kChildLink);
  }
  // The buttons stand above the box so that they take the mouse.
  for (engine::Button* b : {confirm, close}) {
    if (b != nullptr) b->SetZ(resultbox::kBoxZ + 1);
  }
  resultBoxButton_ = confirm;
  resultCloseButton_ = close;
}

void CLandlordView::ShowResultBox() {
  // Creates the box on first use and then draws it anew on each call: the words are gathered into
  // an input, ComputeResultBox turns them into places, texts and pictures, and the rest only draws
  // these.
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  if (app == nullptr || info == nullptr) return;
  if (resultBox_ == nullptr) CreateResultBox();
  startWhenIdle_ = false;
  auto* box = dynamic_cast<engine::TextEntity*>(resultBox_);
  // Covers both a failed creation and a box that is not a text canvas.
  if (box == nullptr) return;
  // The box stands at the view's centre; the faces take their places on it.
  int32_t l = 0, t = 0, w = 0, h = 0;
  ViewRect(&l, &t, &w, &h);
  box->MoveTo(l + w / 2, t + h / 2);
  const uint8_t* result = info->GetHandResult();
  LandlordGameData* data = info->GetGameData();

  resultbox::Input in;
  in.deposit = app->IsDepositRoom() != 0;
  in.landlord = data->header.banker;
  in.ownChair = app->GetChairNo();
  for (int c = 0; c < resultbox::kChairs; ++c) {
    const size_t i = static_cast<size_t>(c);
    in.names[i] = app->GetChairUserName(c);
    in.points[i] = ResultWord(result, hr::kScoreChanges + c);
    in.silver[i] = ResultWord(result, hr::kDepositChanges + c);
    in.silverExtra[i] = ResultWord(result, hr::kFees + c);
  }
  in.nextBaseSilver = ResultWord(result, hr::kNextBaseDeposit);
  in.nextBaseScore = ResultWord(result, hr::kNextBaseScore);
  in.bidMultiple = data->header.bid;
  // Taken from the hand result, not from the table's count, which the spring raises further down.
  // A second drawing of the same result therefore starts from the same figure.
  in.bombs = ResultWord(result, hr::kBombs);
  in.springs = ResultWord(result, hr::kSpring);
  const resultbox::Layout layout = resultbox::ComputeResultBox(in);

  // The canvas is reused from hand to hand; without this the new texts would be drawn over the old
  // ones.
  box->Clear();
  engine::ImageRef background;
  GetImageRef(&background, layout.background.c_str(), 0);
  box->DrawImage(&background, 0, 0, 0, 0, 0, 1.0);
  for (int c = 0; c < resultbox::kChairs; ++c) {
    const resultbox::Row& row = layout.rows[static_cast<size_t>(c)];
    // Set again for each row, because the numbers of the row before left their own font behind.
    box->SetFont(layout.nameSize, row.weight, "宋体");
    box->SetTextColor(row.colour, 1.0);
    box->DrawText(row.name.x, row.name.y, row.name.text.c_str());
    box->SetFont(layout.numberSize, 400, "宋体");
    for (const resultbox::Text& n : row.numbers) box->DrawTextCentred(n.x, n.y, n.text.c_str());
    engine::PictureEntity* face = resultFaces_[static_cast<size_t>(c)];
    if (face == nullptr) continue;
    // An animated face from the last hand runs without end, so it has to be stopped before the
    // picture changes; otherwise its frames would go on over the new one.
    CancelActionsOf(face->GetId());
    engine::ImageRef ref;
    GetImageRef(&ref, row.face.c_str(), 0);
    face->SetImage(&ref, true);
    // The offsets count from the box's edges, so this has to follow the move of the box above.
    face->MoveTo(box->GetLeft() + row.faceDx, box->GetTop() + row.faceDy);
    if (row.faceAnimated) PlayFrames(face, kFramesForward, kFramesEndless, 0, 0, nullptr);
  }

  engine::ImageRef label;
  GetImageRef(&label, layout.nextBaseLabel.c_str(), 0);
  box->DrawImage(&label, layout.nextBaseLabelX, layout.nextBaseY, -1, -1, 0, 1.0);
  // The score panel's base pen draws the value with its unit. Without that pen, DigitPen2 is given
  // the bare digits.
  if (infoBoxPart_ != nullptr) {
    infoBoxPart_->DrawGlyphs(box, layout.nextBaseValueX, layout.nextBaseY,
                             layout.nextBaseWithUnit.c_str(), engine::kGlyphDrawFromStart);
  } else if (auto* pen = dynamic_cast<engine::NumberText*>(FindObjectByName("DigitPen2"))) {
    pen->DrawGlyphs(box, layout.nextBaseValueX, layout.nextBaseY,
                    std::to_string(layout.nextBaseValue).c_str(), engine::kGlyphDrawFromStart);
  }

  // The last row left the number font and its own colour set, so both are chosen again for the
  // multiples.
  box->SetFont(layout.nameSize, 400, "宋体");
  box->SetTextColor(layout.multipleColour, 1.0);
  for (const resultbox::Text& m : layout.multiples) box->DrawText(m.x, m.y, m.text.c_str());
  // The spring doubles the hand once more on the score panel: once per hand result, however
  // often the box is drawn.
  if (layout.springCountsAsBomb && !springCounted_) {
    springCounted_ = true;
    // Only the table's count rises, not a chair's. With 2 bombs the panel goes to 3 at the first
    // drawing and stays there at the second, until OnGameResult clears the flag for a new result.
    ++data->table.bombs;
    ShowInfoBox();
  }
  PlaySound(layout.sound.c_str(), 1, nullptr);

  box->Refresh();
  box->Show();
  box->Refresh();
  PostLater(kCmdLandlordClearBusy, resultbox::kClearBusyMs);
}
