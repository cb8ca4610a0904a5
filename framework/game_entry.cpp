// Entering the game server: the enter record of a game-table client (request 200110) with its
// three answers that store the game data and start the wait phases, the match log-in
// (request 201220) with its answer screens, and the application's entry steps with the failure
// path (the reason shown for 2 s, then the main window closes) and the keep-alive start.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/body_reader.h"
#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_connect.h"
#include "framework/game_utils.h"
#include "net/game_ids.h"
#include "net/hall_ids.h"
#include "platform/loop.h"
#include "platform/sync.h"

using namespace nbx::ids;
using nbx::hall::ServerUserRecord;
using nbx::hall::UserRecord;

namespace {

// Used when there is no application object or the own user has no record; in both cases no request
// is sent.
constexpr const char* kOwnRecordMissing = "对象不存在。";

// Cuts the copy to the capacity the game lends: 900 bytes for a block of 512 store the first 512.
// A shorter answer leaves the rest of the block as it was, and an empty answer or a missing buffer
// changes nothing.
void CopyIntoBlock(const GameDataBlock& block, const uint8_t* data, size_t length) {
  if (block.data == nullptr || data == nullptr || length == 0) return;
  std::memcpy(block.data, data, std::min(length, block.capacity));
}

}  // namespace

// ---- Records ----

bool CGameConnect::FillEnterRecord(std::vector<uint8_t>& record) {
  // Zeroing first gives the bytes that are not set below (60 to 71, 76 to 87 and 92 to 107) a
  // defined value and leaves a zero record when the lookup fails.
  record.assign(kEnterRecordSize, 0);
  GameApp* app = GetApp();
  const UserRecord* own = app ? app->FindUser(app->GetUserId()) : nullptr;
  if (own == nullptr) return false;
  PutWord(record, 0, app->GetUserId());
  PutWord(record, 4, static_cast<int32_t>(own->Status()));
  PutWord(record, 8, app->GetGameId());
  PutWord(record, 12, app->GetRoomId());
  PutWord(record, 16, app->GetTableNo());
  PutWord(record, 20, app->GetChairNo());
  // The field covers bytes 24 to 55: at most 31 bytes of text and the zero, so the word at 56 is
  // not touched.
  PutText(record, 24, 32, GetUniqueID());
  PutWord(record, 56, app->IsLookOn());
  PutWord(record, 72, app->GetEnterValue());
  PutWord(record, 88, app->GetRoomField828());
  return true;
}

bool CGameConnect::FillServerUserRecord(ServerUserRecord& record) {
  record = ServerUserRecord();
  GameApp* app = GetApp();
  const UserRecord* own = app ? app->FindUser(app->GetUserId()) : nullptr;
  if (own == nullptr) return false;
  app->UserRecordToServerUser(record, *own);
  return true;
}

bool CGameConnect::FillMatchLogonRecord(std::vector<uint8_t>& record) {
  // The layout differs from the enter record: the extra word at 12 moves room, table and chair on
  // by four bytes. The fields end at byte 72 and the rest of the 176 stays zero.
  record.assign(kMatchLogonSize, 0);
  GameApp* app = GetApp();
  const UserRecord* own = app ? app->FindUser(app->GetUserId()) : nullptr;
  if (own == nullptr) return false;
  PutWord(record, 0, app->GetUserId());
  PutWord(record, 4, static_cast<int32_t>(own->Status()));
  PutWord(record, 8, app->GetGameId());
  PutWord(record, 12, app->GetStartupField1());
  PutWord(record, 16, app->GetRoomId());
  PutWord(record, 20, app->GetTableNo());
  PutWord(record, 24, app->GetChairNo());
  PutText(record, 28, 32, GetUniqueID());
  PutWord(record, 60, app->IsLookOn());
  PutWord(record, 64, app->GetRoomField820());
  PutWord(record, 68, app->GetRoomField828());
  return true;
}

// ---- Requests ----

int CGameConnect::EnterGame(std::string& errorText) {
  GameApp* app = GetApp();
  std::vector<uint8_t> body;
  ServerUserRecord own;
  if (app == nullptr || !FillEnterRecord(body) || !FillServerUserRecord(own)) {
    errorText = kOwnRecordMissing;
    return 0;
  }
  // The body is 108 bytes, or kEnterBodyWithRecord with the own record behind it. The own record
  // is built above in either case, so a failure there stops the request even when it would not be
  // appended.
  if (app->HasRoomConfig40()) body.insert(body.end(), own.data(), own.data() + own.size());
  GameAnswer a;
  if (!Ask(errorText, kReqEnterGame, body, &a)) return 0;
  const uint8_t* data = a.Bytes();
  // The three accepted answers are stored before their wait phase starts, so the phase finds the
  // data in the game's block. The pointer leads into the local answer and ends with this call.
  switch (a.id) {
    case kReplyTableInfo:
      StoreGameData(data, a.length);
      app->OnMatchWaitPhase1(data, a.length);
      return 1;
    case kReplyChairView:
      StoreEnterAnswer2(data, a.length);
      app->OnMatchWaitPhase2(data, a.length);
      return 1;
    case kReplyMatchTable:
      StoreEnterAnswer3(data, a.length);
      app->OnMatchWaitPhase3(data, a.length);
      return 1;
    case kReplyEnterWait:
      errorText = "进入游戏失败，请等待本局结果提交。";
      return 0;
    default:
      return 0;
  }
}

int CGameConnect::LogonServer(std::string& errorText) {
  GameApp* app = GetApp();
  std::vector<uint8_t> body;
  if (app == nullptr || !FillMatchLogonRecord(body)) {
    errorText = kOwnRecordMissing;
    return 0;
  }
  GameAnswer a;
  if (!Ask(errorText, kReqMatchLogon, body, &a)) {
    // No answer (time-out, no connection, a failed send); a refusal with a text keeps it.
    if (a.id != kReplyErrorText) errorText = "服务器未回应登入请求!";
    return 0;
  }
  const uint8_t* data = a.Bytes();
  const size_t n = a.length;
  // The listed answers all return 1, even those for an ended or cancelled match: their screens
  // take over, and EnterMatch skips its failure path with the timed close.
  switch (a.id) {
    case kReplyMatchCountdown: app->OnMatchCountdown(data, n); return 1;
    case kReplyMatch210521: app->ShowMatchNotSignedUp(data, n); return 1;
    case kReplyMatch210531: app->ShowMatchWashout(data, n); return 1;
    case kReplyMatch210534: app->ShowMatchEnded(data, n); return 1;
    case kReplyMatch210540: app->ShowMatchLate(data, n); return 1;
    case kReplyMatch210533: app->ShowMatchStarted(data, n); return 1;
    case kReplyMatch210536: app->ShowMatchSystemCancel(data, n); return 1;
    case kReplyMatch210537: app->ShowMatchSelfCancel(data, n); return 1;
    case kReplyMatch210538: app->ShowMatchWaitSignUpCheck(data, n); return 1;
    case kReplyMatch210539: app->ShowMatchSystemRejected(data, n); return 1;
    case kReplyMatchQuitText: {
      // The answer is the text itself: read within the answer, whole characters only.
      const std::string text = BodyView(data, n).Text(0, n);
      app->ShowTextAndQuit(text.c_str());
      return 1;
    }
    default:
      return 0;
  }
}

// ---- Enter answers ----

void CGameConnect::StoreGameData(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) CopyIntoBlock(app->GetGameDataBlock(), data, length);
}

void CGameConnect::StoreEnterAnswer2(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  // Outside random-table rooms, and for a looker, the answer is taken as game data from its first
  // byte.
  if (!app->IsRandomTableRoom() || app->IsLookOn()) {
    CopyIntoBlock(app->GetGameDataBlock2(), data, length);
    return;
  }
  // The players part: a count of at most 8 whose entries lie inside the answer. Otherwise it is
  // skipped, and so is the game data, whose place it would give.
  const BodyView body(data, length);
  const int32_t count = body.Word(8);
  if (!body.Has(0, GameApp::kEnterPlayersHead) || count < 0 || count > GameApp::kMaxChairs) return;
  // The count is checked before the cast, which would turn a negative one into a huge size. With
  // two players the game data starts at kEnterPlayersHead + 2 * kSize.
  const size_t start = GameApp::kEnterPlayersHead + ServerUserRecord::kSize * static_cast<size_t>(count);
  // A start equal to the length passes: the players are updated and the empty copy leaves the
  // block alone.
  if (start > length) return;
  app->UpdateOtherPlayers(data, length);
  CopyIntoBlock(app->GetGameDataBlock2(), data + start, length - start);
}

void CGameConnect::StoreEnterAnswer3(const uint8_t* data, uint32_t length) {
  if (GameApp* app = GetApp()) CopyIntoBlock(app->GetGameDataBlock2(), data, length);
}

// ---- The application's entry ----

void GameApp::WaitOnUiThread(uint32_t ms) {
  // Without a wait function the calling thread just sleeps and handles no messages in that time.
  if (uiWait_) uiWait_(ms);
  else plat::SleepMs(ms);
}

// Returns 1 after entering and 0 after a failure that has already been shown and has asked for the
// close, so a caller need not report it again.
int GameApp::EnterServer() { return IsMatch() ? EnterMatch() : EnterGame(); }

namespace {
// Shows the reason, waits, then asks for the close. The wait has to come before the close or the
// text could not be read; the 0 lets the entry steps return this call directly.
int EntryFailed(GameApp& app, const std::string& text) {
  app.ShowWaitText(text.c_str(), 1);
  app.WaitOnUiThread(GameApp::kEntryFailedWaitMs);
  app.CloseMainWindow();
  return 0;
}
}  // namespace

int GameApp::EnterMatch() {
  if (IsStandalone()) return 1;
  std::string text;
  CGameConnect* connect = GetConnect();
  if (connect == nullptr || !connect->LogonServer(text)) return EntryFailed(*this, text);
  ShowWaitText("", 0);
  return 1;
}

int GameApp::EnterGame() {
  if (IsStandalone()) return 1;
  std::string text;
  CGameConnect* connect = GetConnect();
  if (connect == nullptr || !connect->EnterGame(text)) return EntryFailed(*this, text);
  ShowWaitText("", 0);
  // Started only after the server accepted the entry; the match path does not start it.
  StartKeepAlive();
  return 1;
}

void GameApp::CloseMainWindow() {
  // Posted, not called, so the close passes through the message loop and the frame's OnClose with
  // its leave steps.
  if (frameWnd_ && frameWnd_->GetLoopWindow() != 0)
    plat::Post(frameWnd_->GetLoopWindow(), plat::kMsgClose);
}

void GameApp::StartKeepAlive() {
  if (frameWnd_) frameWnd_->StartKeepAlive();
}

void GameApp::ClearFrameCloseFlag() {
  if (frameWnd_) frameWnd_->SetCloseFlag(0);
}

void GameApp::ForwardToHall(int32_t value) {
  // The cast keeps the bits: -1 travels as 0xFFFFFFFF.
  PostToHall(nbx::hall::kMsgHallForward, GetMainLinkWindow(), static_cast<uint32_t>(value));
}
