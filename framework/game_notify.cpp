// The framework's notification table and its handlers. Bodies come from the server or from a
// replay file: every field is read through BodyView, every count is cut to what the body and
// the records hold, and every text is read within the body and cut on a character boundary.
#include "framework/game_notify.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/event.h"
#include "engine/objects/engine_object.h"
#include "engine/objects/entity.h"
#include "framework/body_reader.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "net/game_ids.h"
#include "net/hall_records.h"
#include "platform/clock.h"

using namespace nbx::ids;
using nbx::hall::ServerUserRecord;
using nbx::hall::UserRecord;

namespace {

constexpr uint32_t kCallLineColour = 32768;
constexpr uint32_t kQuitVoteColour = 2906200;
constexpr int32_t kBusyShowsArrivals = 0x1000;

bool ValidChair(int32_t chair) { return chair >= 0 && chair < GameApp::kMaxChairs; }

void Send(engine::Entity* to, uint32_t code, uintptr_t w, uintptr_t l) {
  if (to == nullptr) return;
  engine::EngineEvent ev;
  engine::MakeEvent(&ev, 0, code, w, l);
  to->HandleEvent(&ev);
}
uintptr_t Ptr(const uint8_t* data) { return reinterpret_cast<uintptr_t>(data); }

// A record event to the view, then to the side bars (or the other way round).
void ViewThenBars(GameApp& app, uint32_t code, const uint8_t* data, uint32_t length) {
  Send(app.GetMainGame(), code, Ptr(data), length);
  Send(app.GetSubSystem(), code, Ptr(data), length);
}
void BarsOnly(GameApp& app, uint32_t code, const uint8_t* data, uint32_t length) {
  Send(app.GetSubSystem(), code, Ptr(data), length);
}

// A chat line, cut to the line's bound on a character boundary.
void ChatLine(GameApp& app, const std::string& line) {
  app.AppendChatText(line.substr(0, nbx::hall::GbkPrefixLength(line, GameApp::kMaxChatLine)).c_str());
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<size_t>(n));
  return out;
}

// A quit box: its confirmation or its time-out ends the program.
void QuitBox(GameApp& app, const std::string& text, int seconds, int flags, const char* face = "") {
  app.ShowMessageAndQuit(text.c_str(), seconds, flags, face);
}

// The text from `offset` to the body's end.
std::string TextAt(const BodyView& body, size_t offset) {
  return offset < body.length ? body.Text(offset, body.length - offset) : std::string();
}

}  // namespace

// ---- The table ----

const CGameNotify::Entry CGameNotify::kTable[] = {
    {kPushSystemNotice, 16, &CGameNotify::OnSystemNotice},
    {kPushCall, 20, &CGameNotify::OnCallPlayer},
    {kPushTableChat, 0, &CGameNotify::OnTableChat},
    {kPushQuitRequest, 0, &CGameNotify::OnQuitRequest},
    {kPushQuitVote, 24, &CGameNotify::OnQuitVote},
    {kPushServerMessageBox, 0, &CGameNotify::OnServerMessageBox},
    {kPushForcedLeave, 0, &CGameNotify::OnPlayerLeft},
    {kPushPlayerLeft, 36, &CGameNotify::OnPlayerLeave},
    {kPushPlayerEnter, ServerUserRecord::kSize, &CGameNotify::OnPlayerEnter},
    {kPushLookerLeft, 4, &CGameNotify::OnLookerLeave},
    {kPushHallForward, 4, &CGameNotify::OnHallForward},
    {kPushTablePlayers, GameApp::kTablePlayersHead, &CGameNotify::OnTablePlayersList},
    {kPushPlayerValues, 4, &CGameNotify::OnPlayerValues},
    {kPushSilverShort, 4, &CGameNotify::OnSilverShortEnd},
    {kPushSeatEmpty, 0, &CGameNotify::OnSeatEmptyEnd},
    {kPushScoreShort, 4, &CGameNotify::OnScoreShortEnd},
    {kPushScoreOver, 4, &CGameNotify::OnScoreOverEnd},
    {kPushUserHandsLimit, 16, &CGameNotify::OnPlayerGamesLimit},
    {kPushTableHandsLimit, 12, &CGameNotify::OnTableGamesLimit},
    {kPushTimeLimit, 12, &CGameNotify::OnTimeLimit},
    {kPushServerQuitText, 8, &CGameNotify::OnServerQuitText},
    {kPushMatchTable, nbx::hall::TableHead::kSize, &CGameNotify::OnMatchTableData},
    {kPushMatchRanking, GameApp::kRankingHeaderSize, &CGameNotify::OnMatchRanking},
    {kPushMatchOver, 0, &CGameNotify::OnMatchOver},
    {kPushMatchResult, 0, &CGameNotify::OnMatchResult},
    {kPushMatchBegin, 0, &CGameNotify::OnMatchBegin},
    {kPushChat, 0, &CGameNotify::OnChatMessage},
    {kPushMatchCancelled, 0, &CGameNotify::OnMatchCancelled},
    {kPushMatch211202, 0, &CGameNotify::NothingEntry},
    {kPushSignUpOk, 0, &CGameNotify::OnSignUpOk},
    {kPushWithdrawn, 0, &CGameNotify::OnWithdrawn},
    {kPushSignUpFailed, 16, &CGameNotify::OnSignUpFailed},
    {kPushWithdrawFailed, 16, &CGameNotify::OnWithdrawFailed},
    {kPushOutCountFull, 12, &CGameNotify::OnOutCountFull},
    {kPushPromotionInfo, 0, &CGameNotify::OnPromotionInfo},
    {kPushMatchTimeout, 0, &CGameNotify::MatchTimeoutEntry},
    {kPushMatchPlayerDetail, 0, &CGameNotify::OnMatchPlayerDetail},
    {kPushSignUpCount, 12, &CGameNotify::OnSignUpCount},
    {kPushSystemBoardText, 24, &CGameNotify::OnSystemBoardText},
    {kPushNoticeText, 32, &CGameNotify::OnNoticeText},
    {kPushClosedWithResult, 32, &CGameNotify::OnClosedWithResult},
    {kPushAvatarChanged, 12, &CGameNotify::OnAvatarChanged},
    {kPushMemberChanged, 12, &CGameNotify::OnMemberChanged},
    {kPushPlayerResult, 64, &CGameNotify::OnPlayerResult},
    {kPushSilver, 20, &CGameNotify::OnSilverChanged},
    {kPushScore, 20, &CGameNotify::OnScoreChanged},
    {kPushTableChanged, GameApp::kTableChangeHead, &CGameNotify::OnTableChanged},
    {kPushIdleTooLong, 12, &CGameNotify::OnIdleTooLong},
    {kPushCharm, 0, &CGameNotify::OnCharmNotice},
    {kPushPlayerNames, 0, &CGameNotify::OnPlayerNames},
    {kPush211920, 0, &CGameNotify::OnNotify211920},
    {kPushPlayerValue, 116, &CGameNotify::OnPlayerValue},
    {kPushPlayerValueEx, 156, &CGameNotify::OnPlayerValueEx},
    {kPushLotteryStatus, 0, &CGameNotify::OnLotteryStatus},
    {kPushLotteryChances, 0, &CGameNotify::OnLotteryChances},
    {kPushLotteryResult, 0, &CGameNotify::OnLotteryResult},
    {kPushLotteryBroadcast, 0, &CGameNotify::OnLotteryBroadcast},
    {kPushTaskRewardFailed, 0, &CGameNotify::OnTaskRewardFailed},
};

std::span<const CGameNotify::Entry> CGameNotify::Table() { return kTable; }

const CGameNotify::Entry* CGameNotify::Find(uint32_t id) {
  const auto* end = std::end(kTable);
  const auto* it = std::lower_bound(std::begin(kTable), end, id,
                                    [](const Entry& e, uint32_t v) { return e.id < v; });
  return it != end && it->id == id ? it : nullptr;
}

CGameNotify::DispatchResult CGameNotify::Dispatch(uint32_t id, const uint8_t* data,
                                                  uint32_t length) {
  const Entry* e = Find(id);
  if (e == nullptr) return kIgnored;
  if (data == nullptr) length = 0;
  if (length < e->minLength) return kMalformedBody;
  (this->*(e->handler))(data, length);
  return kHandled;
}

void CGameNotify::AfterDispatch(uint32_t id, const uint8_t* data, uint32_t length) {
  lastId_ = id;
  lastZero_ = 0;
  lastLength_ = length;
  lastTick_ = plat::TickCount();
  GameApp* app = GetApp();
  CGameConnect* connect = app ? app->GetConnect() : nullptr;
  if (connect == nullptr) return;
  LastDispatchRecord r{id, length, lastTick_, 0};
  // A table message carries its inner id at byte 8.
  if (id == kPushGameMessage) r.innerId = BodyView(data, length).U32(8);
  connect->SetLastDispatch(r);
}

// ---- Handlers ----
// Each runs only with a body of at least its table length; GetApp() is checked once each.

#define QDZV_APP_OR_RETURN    \
  GameApp* app = GetApp();    \
  if (app == nullptr) return; \
  const BodyView body(data, length)

void CGameNotify::OnSystemNotice(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  (void)body;
  ViewThenBars(*app, kCmdSystemNotice, data, length);
}

void CGameNotify::OnCallPlayer(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  const int32_t caller = body.Word(0), called = body.Word(16);
  ChatLine(*app, Format(" %s呼叫 <c=%d>%s\n", app->GetUserDisplayName(caller).c_str(),
                        static_cast<int>(kCallLineColour), app->GetUserDisplayName(called).c_str()));
  if (called == app->GetUserId() && called != 0) {
    IGameFrame* f = app->GetGameFrame();
    if (engine::EngineObject* root = f ? f->GetRootObject() : nullptr)
      root->PlaySound("SndAhoo", 1, nullptr);
  }
}

void CGameNotify::OnTableChat(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) BarsOnly(*app, kCmdTableChatMessage, data, length);
}

void CGameNotify::OnQuitRequest(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (IGameFrame* f = app ? app->GetGameFrame() : nullptr) f->OnQuitRequest(data, length);
}

void CGameNotify::OnQuitVote(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  const bool agreed = body.Word(20) != 0;
  ChatLine(*app, Format(" <c=%d>%s%s%s的退出请求 \r\n", static_cast<int>(kQuitVoteColour),
                        app->GetUserName(body.Word(0)).c_str(), agreed ? "答应" : "拒绝",
                        app->GetUserName(body.Word(16)).c_str()));
  if (!agreed)
    if (IGameData* info = app->GetGameInfo()) info->SetWord(2, 0);
}

void CGameNotify::OnServerMessageBox(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  // An engine box (no countdown, an OK button): no modal loop runs inside the dispatch.
  app->ShowMessageBox(TextAt(body, 0).c_str(), nullptr, nullptr, 0, 0, "");
}

void CGameNotify::OnPlayerLeft(const uint8_t* /*data*/, uint32_t /*length*/) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  app->ClearFrameCloseFlag();
  app->ShowWaitText("", 0);
  app->CloseConnection();
}

void CGameNotify::OnPlayerLeave(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  if (app->GetBusyFlag() && (app->GetRoomConfigs() & kBusyShowsArrivals) == 0) return;
  const int32_t chair = body.Word(4);
  if (!ValidChair(chair)) return;
  UserRecord* found = app->FindUser(body.Word(0));
  if (found == nullptr || found->Table() != body.Word(28) || found->Chair() != chair ||
      found->LookOn() != 0 || app->IsLookOnUser(found->UserId()))
    return;
  UserRecord& seat = app->ChairRecord(chair);
  if (chair == app->GetChairNo()) {
    if (!app->IsLookOn()) {
      if (body.Word(32) != 0) QuitBox(*app, "其他玩家同意您退出游戏！", 10, 0x30, "qjf胜利");
    } else {
      QuitBox(*app, Format("%s 已经离开，旁观结束。", app->GetChairDisplayName(chair).c_str()), 10,
              0x30, "qjf抱歉");
    }
  }
  if (seat.UserId() != 0)
    if (IGameFrame* f = app->GetGameFrame()) f->OnPlayerLeave(seat);
  seat = UserRecord();
  *found = UserRecord();
  app->Table().SetPlayerCount(std::max(app->GetPlayerCount() - 1, 0));
}

void CGameNotify::OnPlayerEnter(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  if (app->GetBusyFlag() && (app->GetRoomConfigs() & kBusyShowsArrivals) == 0) return;
  ServerUserRecord s;
  s.Load(data, ServerUserRecord::kSize);
  if (s.UserId() <= 0 || !ValidChair(s.Chair())) return;
  UserRecord& seat = app->ChairRecord(s.Chair());
  if (seat.UserId() == 0)
    app->Table().SetPlayerCount(std::min(app->GetPlayerCount() + 1, app->GetChairCount()));
  seat = UserRecord();
  app->ServerUserToUserRecord(seat, s);
  if (IGameFrame* f = app->GetGameFrame()) f->OnPlayerEnter(seat);
  (void)body;
}

void CGameNotify::OnLookerLeave(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  UserRecord* r = app->FindUser(body.Word(0));
  if (r == nullptr) return;
  if (IGameFrame* f = app->GetGameFrame()) f->OnLookerLeave(*r);
}

void CGameNotify::OnHallForward(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  app->ForwardToHall(body.Word(0));
}

void CGameNotify::OnTablePlayersList(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  app->OnTablePlayers(data, length);
  if (IGameFrame* f = app->GetGameFrame()) f->OnRandomTableAssigned(data, length);
  // The game part follows the players the body names (counted as the application took them).
  const int32_t n = std::clamp(body.Word(8), 0, static_cast<int32_t>(GameApp::kMaxChairs));
  const size_t tail = GameApp::kTablePlayersHead + ServerUserRecord::kSize * static_cast<size_t>(n);
  if (tail <= body.length)
    OnTablePlayersTail(tail < body.length ? data + tail : nullptr, static_cast<uint32_t>(body.length - tail));
}

void CGameNotify::OnPlayerValues(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  constexpr size_t kHead = 20, kEntry = 52;
  const int32_t count = body.Word(0);
  const size_t fit = body.length >= kHead ? (body.length - kHead) / kEntry : 0;
  const size_t n = count > 0 ? std::min(static_cast<size_t>(count), fit) : 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t at = kHead + kEntry * i;
    UserRecord* r = app->FindUser(body.Word(at));
    if (r == nullptr) continue;
    r->SetScore(body.Word(at + 8));
    r->SetSilver(body.Word(at + 12));
    r->SetLevelId(body.Word(at + 16));
    r->SetLevelName(body.Text(at + 20, kEntry - 20));  // cut to the 15 bytes of the field
  }
}

void CGameNotify::OnSilverShortEnd(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  QuitBox(*app, Format("%s的银子不够了，这一桌游戏结束。", app->GetUserName(body.Word(0)).c_str()), 5, 1);
}

void CGameNotify::OnSeatEmptyEnd(const uint8_t* /*data*/, uint32_t /*length*/) {
  if (GameApp* app = GetApp()) QuitBox(*app, "有玩家未入座，游戏结束。", 5, 1);
}

void CGameNotify::OnScoreShortEnd(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  QuitBox(*app, Format("%s的积分不够了，这一桌游戏结束。", app->GetUserName(body.Word(0)).c_str()), 5, 1);
}

void CGameNotify::OnScoreOverEnd(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  QuitBox(*app, Format("%s的积分超出限制，这一桌游戏结束。", app->GetUserName(body.Word(0)).c_str()), 5,
          1);
}

void CGameNotify::OnPlayerGamesLimit(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  QuitBox(*app,
          Format("%s的总局数超出限制(%d局)，这一桌游戏结束。", app->GetUserName(body.Word(0)).c_str(),
                 body.Word(12)),
          30, 1);
}

void CGameNotify::OnTableGamesLimit(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  QuitBox(*app, Format("这一桌的局数超出限制(%d局)，游戏结束。", body.Word(8)), 30, 1);
}

void CGameNotify::OnTimeLimit(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  constexpr size_t kStarts = 28, kEnds = 60, kMaxPeriods = 8;
  // The periods the count names, at most 8 and only those whose end time the body holds.
  const int32_t count = body.Word(8);
  const size_t held = body.length > kEnds ? (body.length - kEnds) / 4 : 0;
  const size_t n = count > 0 ? std::min({static_cast<size_t>(count), kMaxPeriods, held}) : 0;
  std::string text = "已超出限定时间，不能继续游戏。";
  if (n > 0) {
    text += "下列时间段开放：\r\n\r\n";
    for (size_t i = 0; i < n; ++i) {
      const int32_t start = body.Word(kStarts + 4 * i), end = body.Word(kEnds + 4 * i);
      text += Format("%d点%02d分 ~ %d点%02d分\r\n", start / 100, start % 100, end / 100, end % 100);
    }
  }
  QuitBox(*app, text, 60, 1);
}

void CGameNotify::OnServerQuitText(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  QuitBox(*app, TextAt(body, 8), 60, 1);
}

void CGameNotify::OnMatchTableData(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) app->OnMatchTableDataNotice(data, length);
}

void CGameNotify::OnMatchRanking(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) app->OnMatchRankingNotice(data, length);
}

void CGameNotify::OnMatchOver(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) app->OnMatchOverNotice(data, length);
}

void CGameNotify::OnMatchResult(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (IGameFrame* f = app ? app->GetGameFrame() : nullptr) f->OnMatchResult(data, length);
}

void CGameNotify::OnMatchBegin(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) app->OnMatchBeginNotice(data, length);
}

void CGameNotify::OnChatMessage(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) BarsOnly(*app, kCmdChatMessage, data, length);
}

void CGameNotify::OnMatchCancelled(const uint8_t* /*data*/, uint32_t /*length*/) {
  GameApp* app = GetApp();
  if (IGameFrame* f = app ? app->GetGameFrame() : nullptr) f->ShowMatchSystemCancel();
}

void CGameNotify::OnSignUpOk(const uint8_t* /*data*/, uint32_t /*length*/) {
  GameApp* app = GetApp();
  if (IGameFrame* f = app ? app->GetGameFrame() : nullptr) f->OnSignUpOk();
}

void CGameNotify::OnWithdrawn(const uint8_t* /*data*/, uint32_t /*length*/) {
  GameApp* app = GetApp();
  if (IGameFrame* f = app ? app->GetGameFrame() : nullptr) f->OnWithdrawn();
}

namespace {
void SystemBoardText(const BodyView& body, size_t offset, const char* fallback) {
  GameApp* app = GetApp();
  IGameFrame* f = app ? app->GetGameFrame() : nullptr;
  if (f == nullptr) return;
  std::string text = TextAt(body, offset);
  if (text.empty() && fallback != nullptr) text = fallback;
  f->ShowSystemBoard(text.c_str());
}
}  // namespace

void CGameNotify::OnSignUpFailed(const uint8_t* data, uint32_t length) {
  SystemBoardText(BodyView(data, length), 16, "报名失败,请重试!");
}

void CGameNotify::OnWithdrawFailed(const uint8_t* data, uint32_t length) {
  SystemBoardText(BodyView(data, length), 16, "退赛失败,请重试!");
}

void CGameNotify::OnOutCountFull(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  ChatLine(*app, Format(" <z=vq系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前%d名晋级者。\r\n",
                        body.Word(8)));
}

void CGameNotify::OnPromotionInfo(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (IGameFrame* f = app ? app->GetGameFrame() : nullptr) f->ShowPromotionInfo(data, length);
}

void CGameNotify::OnMatchTimeout() {
  if (GameApp* app = GetApp()) ChatLine(*app, " <z=vq系统通知>#r 游戏超时，本局结束!\r\n");
}

void CGameNotify::OnMatchPlayerDetail(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (IGameFrame* f = app ? app->GetGameFrame() : nullptr) f->OnMatchPlayerDetail(data, length);
}

void CGameNotify::OnSignUpCount(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  const uintptr_t value = static_cast<uintptr_t>(static_cast<uint32_t>(body.Word(8)));
  Send(app->GetMainGame(), kCmdSignUpCount, value, 0);
  Send(app->GetSubSystem(), kCmdSignUpCount, value, 0);
}

void CGameNotify::OnSystemBoardText(const uint8_t* data, uint32_t length) {
  SystemBoardText(BodyView(data, length), 24, nullptr);
}

void CGameNotify::OnNoticeText(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  std::string text = TextAt(body, 32);
  text.resize(nbx::hall::GbkPrefixLength(text, GameApp::kMaxChatLine));
  app->NoticeText() = text;
  engine::Entity* bars = app->GetSubSystem();
  if (bars == nullptr) return;
  // The side bars take the copy and free it.
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  Send(bars, kCmdAdvertText, reinterpret_cast<uintptr_t>(copy), 0);
}

void CGameNotify::OnClosedWithResult(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  if (CGameConnect* c = app->GetConnect()) c->Close();
  const std::string text = TextAt(body, 32);
  const size_t bar = text.find('|');
  const std::string title = text.substr(0, bar);
  const std::string rest = bar == std::string::npos ? std::string() : text.substr(bar + 1);
  app->ShowChoiceBox(title.c_str(), rest.c_str(), 1, 60, 1, nullptr, "查看成绩", "退出");
}

void CGameNotify::OnAvatarChanged(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (app != nullptr && app->OnNotify211430(data, length) == 1)
    ViewThenBars(*app, kCmdAvatarChanged, data, length);
}

void CGameNotify::OnMemberChanged(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (app != nullptr && app->OnNotify211440(data, length) == 1)
    ViewThenBars(*app, kCmdMemberChanged, data, length);
}

void CGameNotify::OnPlayerResult(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) app->OnPlayerResult(data, length);
}

void CGameNotify::OnSilverChanged(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) app->SetChairSilver(data, length);
}

void CGameNotify::OnScoreChanged(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) app->SetChairScore(data, length);
}

void CGameNotify::OnTableChanged(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  app->OnTableChangedPlayers(data, length);
  if (IGameFrame* f = app->GetGameFrame()) f->OnTableChanged(data, length);
}

void CGameNotify::OnIdleTooLong(const uint8_t* data, uint32_t length) {
  QDZV_APP_OR_RETURN;
  if (app->IsLookOn() || body.Word(0) != app->GetUserId() || body.Word(4) != app->GetChairNo())
    return;
  QuitBox(*app, Format("您已经连续%d局未参与本桌游戏了，请您换张桌子！", body.Word(8)), 5, 1);
}

void CGameNotify::OnCharmNotice(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  Send(app->GetSubSystem(), kCmdCharmNotice, Ptr(data), length);
  Send(app->GetMainGame(), kCmdCharmNotice, Ptr(data), length);
}

void CGameNotify::OnPlayerNames(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) app->OnNotify211910(data, length);
}

void CGameNotify::OnNotify211920(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) Send(app->GetMainGame(), kCmdNotice211920, Ptr(data), length);
}

void CGameNotify::OnPlayerValue(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) app->OnPlayerValueChanged(data, length);
}

void CGameNotify::OnPlayerValueEx(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) app->OnPlayerValueChangedEx(data, length);
}

void CGameNotify::OnLotteryStatus(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) ViewThenBars(*app, kCmdLotteryStatus, data, length);
}

void CGameNotify::OnLotteryChances(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) ViewThenBars(*app, kCmdLotteryChances, data, length);
}

void CGameNotify::OnLotteryResult(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) ViewThenBars(*app, kCmdLotteryResult, data, length);
}

void CGameNotify::OnLotteryBroadcast(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) ViewThenBars(*app, kCmdLotteryBroadcast, data, length);
}

void CGameNotify::OnTaskRewardFailed(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) ViewThenBars(*app, kCmdTaskRewardFailed, data, length);
}
