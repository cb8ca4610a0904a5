// The card table's table and player notices: a player got ready, a hand starts, a player went
// offline or came back, a looker-on asks to see cards and the answer, and the table messages
// relayed through the table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/objects/image_text.h"
#include "game/family/card_game_view.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_game_info.h"
#include "net/hall_records.h"
#include "panels/advert_bar.h"
#include "panels/chat_markup.h"
#include "panels/game_frame.h"
#include "panels/sys_info_box.h"

namespace {

// A little-endian word of a body, 0 past its end.
int32_t Word(const uint8_t* body, size_t length, size_t offset) {
  // A read that would cross the end gives 0: offset 12 in a body of 15 bytes needs 16. The copy
  // through memcpy also allows offsets that are not aligned.
  if (body == nullptr || offset + 4 > length) return 0;
  int32_t v;
  std::memcpy(&v, body + offset, 4);
  return v;
}

// The pattern must take an integer first and a string second. Text beyond 511 bytes is cut off.
std::string Format(const char* pattern, int a, const std::string& s) {
  char line[512];
  std::snprintf(line, sizeof line, pattern, a, s.c_str());
  return line;
}

}  // namespace

void CCardGameView::OnPlayerStarted(int chair) {
  GameApp* app = GetApp();
  // Matches skip both the chat line and the ready mark.
  if (app == nullptr || app->IsMatch() != 0) return;
  if (chair != app->GetChairNo()) {
    // Names are escaped so that characters in them cannot act as chat markup. The own start is not
    // announced, but its board still shows the ready mark below.
    AppendChat(Format("<c=%d> %s 已经开始\r\n", kStartedColor,
                      EscapeChatMarkup(app->GetChairDisplayName(chair))));
  }
  if (CPlayerBoard* board = BoardOfChair(chair)) board->ShowReady();
}

void CCardGameView::OnGameStart() {
  GameApp* app = GetApp();
  for (int chair = 0; chair < ChairCount(); ++chair) {
    if (CPlayerBoard* board = BoardOfChair(chair)) board->HideFigure();
  }
  if (app != nullptr && app->IsReplayMode() == 0) {
    // An elimination round replaces the usual table and hand lines with a single round line; a
    // match without such a round still gets the usual ones.
    if (app->IsMatch() != 0 && app->GetEliminationRound() > 0) {
      AppendChat(Format(" <c=%d><size=16>淘汰赛第%s轮\r\n", 255,
                        RoundNumberText(app->GetEliminationRound())));
    } else {
      CLandlordGameInfo* info = GetGameInfo();
      const int hand = info != nullptr ? info->GetHandNumber() : 0;
      char line[256];
      std::snprintf(line, sizeof line, "\r\n<c=%d><size=16><第%d桌,第%d局>\r\n", 16711680,
                    app->GetTableNo(), hand);
      AppendChat(line);
      // Deposit rooms play for silver, so the second line quotes the base silver instead of the
      // base score.
      if (app->IsDepositRoom() != 0) {
        std::snprintf(line, sizeof line, "\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n", hand,
                      info != nullptr ? info->GetBaseSilver() : 0);
      } else {
        std::snprintf(line, sizeof line, "\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n", hand,
                      info != nullptr ? info->GetBaseScore() : 0);
      }
      AppendChat(line);
    }
  }
  // The old hand is reset before the new information box is drawn and the deal begins, so the deal
  // does not start on top of leftovers.
  ResetHand();
  if (app != nullptr && app->IsMatch() != 0) {
    ShowMatchInfoBox();
  } else {
    ShowInfoBox();
  }
  StopWaitSoloAnimation();
  StartDeal();
  if (app != nullptr && !app->NoticeText().empty()) {
    // The cast gives null when no object has that name or it is of another type, and the refresh
    // is then skipped.
    if (auto* bar = dynamic_cast<CAdvertBar*>(FindObjectByName(CAdvertBar::kName))) {
      bar->ClickPageText("刷新排名");
    }
  }
}

void CCardGameView::OnPlayerOffline(int32_t userId) {
  GameApp* app = GetApp();
  if (app == nullptr || app->IsPlayerUser(userId) == 0) return;
  const int chair = app->GetUserChair(userId);
  // The own seat is not announced as offline; a play phase request goes out instead. For a
  // looker-on this chair belongs to another player, so the normal notice applies.
  if (chair == app->GetChairNo() && app->IsLookOn() == 0) {
    SendGameRequest(kTableMsgPlayPhase, 0, nullptr, 0);
    return;
  }
  AppendChat(Format(" <z=vq系统通知> <c=%d>%s掉线了!\r\n", kOfflineColor,
                    EscapeChatMarkup(app->GetChairUserName(chair))));
  // The mark set here is what OnSeatMessage later checks before it announces a return.
  if (CPlayerBoard* board = BoardOfChair(chair)) board->SetOffline(true);
}

void CCardGameView::OnCardViewRequest(const uint8_t* body, size_t length) {
  GameApp* app = GetApp();
  if (app == nullptr || length < 4) return;
  const int32_t asker = Word(body, length, 0);
  const nbx::hall::UserRecord* record = app->FindUser(asker);
  // An asker who is not among the known users gets no box, because the name and picture come from
  // that record.
  if (record == nullptr) return;
  // Register takes over ownership, so the returned pointer must not be deleted here.
  auto* box = static_cast<CSeeCardsRequestBox*>(Register(std::make_unique<CSeeCardsRequestBox>()));
  if (box == nullptr) return;
  std::string face;
  GetAvatarImageName(face, record->Avatar(), 1);
  engine::EngineEvent agree;
  engine::EngineEvent refuse;
  // Both answers use the same command and carry the asker's id; the last argument tells them
  // apart, 1 for agree and 0 for refuse.
  engine::MakeEvent(&agree, GetId(), kCmdViewAnswerCardView, static_cast<uintptr_t>(asker), 1);
  engine::MakeEvent(&refuse, GetId(), kCmdViewAnswerCardView, static_cast<uintptr_t>(asker), 0);
  box->Setup(app->GetUserName(asker).c_str(), face.c_str(), &agree, &refuse);
  box->EnableDrag(true);
  box->SetZ(kRequestBoxZ);
  PlaySound("SndHi", 1, nullptr);
  if (CGameFrame* frame = FindGameFrame()) frame->PlaceNoticeBox(box);
}

void CCardGameView::OnCardViewAnswer(const uint8_t* body, size_t length) {
  GameApp* app = GetApp();
  // The last field starts at offset 20 and takes 4 bytes, so 24 is the shortest complete body.
  if (app == nullptr || length < 24) return;
  const int32_t answerer = Word(body, length, 0);
  const int32_t chair = Word(body, length, 12);
  const int32_t asker = Word(body, length, 16);
  const int32_t allowed = Word(body, length, 20);
  char line[512];
  std::snprintf(line, sizeof line, " <c=%d>%s%s%s看牌 \r\n", kCardViewColor,
                EscapeChatMarkup(app->GetUserName(answerer)).c_str(), allowed != 0 ? "允许" : "禁止",
                EscapeChatMarkup(app->GetUserName(asker)).c_str());
  AppendChat(line);
  // The chat line appears for everyone, but cards are hidden only for the looker-on who asked, at
  // this chair, was refused and currently sees cards.
  if (app->IsLookOn() == 0 || chair != app->GetChairNo() || asker != app->GetUserId() ||
      allowed != 0 || HasShownCards() == 0)
    return;
  const cardview::SpritePool pool = Pool();
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (!pool.IsInHand(s, chair) || s->card < 0 || s->faceShown == 0) continue;
    // Clearing the face flag alone would keep the value, so the card is also set back to the
    // unknown -1 before its image is updated.
    s->faceShown = 0;
    s->card = -1;
    s->UpdateImage();
  }
}

// Tells whether a looker-on sees at least one known card in the watched hand. Players at the table
// get 0, whatever their own cards show.
int CCardGameView::HasShownCards() {
  GameApp* app = GetApp();
  if (app == nullptr || app->IsLookOn() == 0) return 0;
  const cardview::SpritePool pool = Pool();
  for (int i = 0; i < pool.count; ++i) {
    const CCardSprite* s = pool.at(i);
    if (pool.IsInHand(s, app->GetChairNo()) && s->card >= 0 && s->faceShown != 0) return 1;
  }
  return 0;
}

void CCardGameView::OnTableMessage(const uint8_t* body, size_t length) {
  // This check has to precede the length comparison below: the subtraction is unsigned and would
  // wrap to a huge number for a body shorter than the head. With 10 bytes after the head, declared
  // lengths from 0 to 10 pass.
  if (body == nullptr || length < kTableMessageHead) return;
  const int32_t id = Word(body, length, 8);
  const int32_t declared = Word(body, length, 16);
  // The inner data must lie inside the body received.
  if (declared < 0 || static_cast<size_t>(declared) > length - kTableMessageHead) return;
  const uint8_t* data = body + kTableMessageHead;
  const size_t n = static_cast<size_t>(declared);
  // Ids are routed by range, with the inner data passed on without the head. An id outside both
  // ranges is dropped silently.
  if (id >= kTableMsgPlayerBack && id <= kTableMsgSeatLast) {
    OnSeatMessage(id, data, n);
  } else if (id >= kTableMsgCardFirst && id <= kTableMsgCardsShown) {
    OnCardTableMessage(id, data, n);
  }
}

void CCardGameView::OnSeatMessage(int32_t id, const uint8_t* data, size_t length) {
  // The first word names the chair for each message handled here, so shorter data is ignored.
  if (length < 4) return;
  const int32_t chair = Word(data, length, 0);
  switch (id) {
    case kTableMsgPlayerBack: {
      CPlayerBoard* board = BoardOfChair(chair);
      // Only a board marked offline announces a return, so a repeated message produces no second
      // chat line.
      if (board == nullptr || board->IsOffline() == 0) return;
      GameApp* app = GetApp();
      AppendChat(Format(" <z=vq系统通知> <c=%d>%s重新回到了游戏!\r\n", GetInt(kSettingBackColour),
                        EscapeChatMarkup(app != nullptr ? app->GetChairUserName(chair) : "")));
      board->SetOffline(false);
      if (clock_ == nullptr) return;
      clock_->Show();
      clock_->Refresh();
      CLandlordGameInfo* info = GetGameInfo();
      // If the turn belongs to the returned player, the clock takes its number again from that
      // seat's record.
      if (clock_->IsVisible() && info != nullptr && info->GetCurrentChair() == chair) {
        if (ChairRecord* record = GetSeatRecord(chair)) {
          clock_->SetNumber(record->word0);
          clock_->Refresh();
        }
      }
      return;
    }
    case kTableMsgTrusteeOn:
      ShowTrusteeOnLine(chair);
      return;
    case kTableMsgTrusteeOff:
      ShowTrusteeOffLine(chair);
      return;
    default:
      return;
  }
}
