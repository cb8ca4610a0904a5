/*
 * Connects the client to the hall program through a link endpoint: it owns the client's link
 * windows, matches sign answers to requests, and sends the hall leave, address and room switch
 * records. Work for a link window is posted as a task to the plat window that owns it and runs
 * when that window's handler calls RunLinkTask. GameApp opens the link first, then creates the
 * sign window and installs the hooks for signs and hall messages; CloseHallLink undoes this. The
 * last part fills GameApp's room, table and player data from what the hall hands over at start-up.
 */
#include "framework/hall_link.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "framework/comm_thread.h"
#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "net/hall_cipher.h"
#include "net/hall_ids.h"
#include "net/hall_records.h"
#include "framework/game_utils.h"
#include "net/nbx_log.h"
#include "platform/ini.h"
#include "platform/window.h"

using nbx::hall::LeaveRecord;
using nbx::hall::RoomEntry;
using nbx::hall::RoomSwitchRecord;
using nbx::hall::SignAnswer;
using nbx::hall::UrlRecord;
namespace hallid = nbx::hall;

using LinkTask = std::function<void()>;

// The task travels as the message's payload. The receiving window has to pass its messages to
// RunLinkTask, otherwise the task is never run.
bool PostLinkTask(plat::WindowId window, std::function<void()> task) {
  plat::Message m(WM_LINK_TASK, 0, 0, plat::MakePayload<LinkTask>(std::move(task)));
  return plat::Post(window, m);
}

bool RunLinkTask(plat::Message& msg) {
  if (msg.code != WM_LINK_TASK) return false;
  if (auto task = msg.TakePayloadValue<LinkTask>(); task && *task) (*task)();
  // The message counts as handled even when its payload is missing or empty, so the caller does
  // not process it further.
  return true;
}

// ---- HallLink ----

HallLink::HallLink(std::unique_ptr<plat::link::Endpoint> endpoint, std::vector<uint8_t> key)
    : endpoint_(std::move(endpoint)), key_(std::move(key)) {
  std::random_device rd;
  // The lowest bit is set so that the first token is never 0. The random start makes it unlikely
  // that an answer meant for an earlier run matches a token of this one.
  nextToken_ = rd() | 1u;
}

HallLink::~HallLink() {
  // Calls the endpoint directly, since HallLink::DestroyWindow would erase from windows_ during
  // the loop.
  for (uint32_t w : windows_) endpoint_->DestroyWindow(w);
}

std::unique_ptr<HallLink> HallLink::Open(const std::string& linkDir, std::vector<uint8_t> key,
                                         std::string* error) {
  auto endpoint = plat::link::Endpoint::Open(linkDir, error);
  if (!endpoint) return nullptr;
  return std::unique_ptr<HallLink>(new HallLink(std::move(endpoint), std::move(key)));
}

uint32_t HallLink::CreateWindow(plat::WindowId owner, std::set<uint32_t> allowedCodes,
                                std::function<uint32_t(const plat::link::CopyData&)> onCopyData,
                                std::function<void(const plat::link::PostedMessage&)> onPost) {
  plat::link::WindowHandlers h;
  h.allowedCodes = std::move(allowedCodes);
  h.onCopyData = std::move(onCopyData);
  h.onPost = std::move(onPost);
  // Only the owner's id is captured, so the owner must be the window in whose message loop the
  // handlers are meant to run.
  h.dispatcher = [owner](std::function<void()> task) { return PostLinkTask(owner, std::move(task)); };
  uint32_t id = endpoint_->CreateWindow(std::move(h));
  if (id != 0) windows_.push_back(id);
  return id;
}

void HallLink::DestroyWindow(uint32_t id) {
  if (id == 0) return;
  endpoint_->DestroyWindow(id);
  windows_.erase(std::remove(windows_.begin(), windows_.end(), id), windows_.end());
  // Clearing the id lets CreateSignWindow make a new window and makes RequestHallSign give up at
  // once instead of waiting for an answer.
  if (id == signWindow_) signWindow_ = 0;
}

bool HallLink::CreateSignWindow(plat::WindowId dialogWindow) {
  if (signWindow_ != 0) return true;
  signWindow_ = CreateWindow(
      dialogWindow, {plat::link::kCopyData}, [this](const plat::link::CopyData& c) -> uint32_t {
        return c.kind == hallid::kSignAnswer ? TakeSignAnswer(c.data, c.size) : 0;
      });
  return signWindow_ != 0;
}

std::shared_ptr<HallSignRequest> HallLink::NewSignRequest(int32_t userId) {
  auto r = std::make_shared<HallSignRequest>();
  r->userId = userId;
  std::lock_guard lock(signMutex_);
  r->token = nextToken_++;
  // Skips 0 when the counter wraps around.
  if (r->token == 0) r->token = nextToken_++;
  // The list shares ownership with the caller, so an answer that arrives after RequestHallSign has
  // stopped waiting still finds a live object.
  signRequests_.push_back(r);
  return r;
}

size_t HallLink::SignRequestCount() const {
  std::lock_guard lock(signMutex_);
  return signRequests_.size();
}

// Returns 1 only for an answer that deciphers, decodes and fits an open request by token and user.
// A second answer to the same token gives 0 and leaves the first text as it is.
uint32_t HallLink::TakeSignAnswer(const uint8_t* data, size_t size) {
  auto plain = hallid::HallDecipher(key_, data, size);
  if (!plain) return 0;
  auto answer = hallid::DecodeRecord<SignAnswer>(plain->data(), plain->size());
  if (!answer) return 0;
  auto text = answer->Sign();
  if (!text) return 0;
  std::lock_guard lock(signMutex_);
  for (auto& r : signRequests_) {
    if (r->token != answer->Token()) continue;
    if (r->userId != answer->UserId() || r->answered.IsSet()) return 0;
    // The text must be stored before the event is set: the waiting thread reads it without the
    // mutex as soon as Wait returns.
    r->text = *text;
    r->answered.Set();
    return 1;
  }
  return 0;  // a token the client never gave out
}

// ---- GameApp's side ----

std::vector<uint8_t> GameApp::GetHallKey() const {
  std::string hex = plat::GetIniString("Hall", "HallKeyHex", hallid::kDefaultHallKeyHex, GetIniPath());
  // A configured key that does not parse gives way to the default. The default itself has to
  // parse, because its result is dereferenced directly.
  if (auto key = hallid::ParseHallKeyHex(hex)) return *key;
  return *hallid::ParseHallKeyHex(hallid::kDefaultHallKeyHex);
}

int GameApp::OpenHallLink(const std::string& linkDir) {
  std::string error;
  hallLink_ = HallLink::Open(linkDir, GetHallKey(), &error);
  if (!hallLink_) {
    NbxLogPrintf("hall link cannot open in %s: %s", linkDir.c_str(), error.c_str());
    return 0;
  }
  // The sign window belongs to the comm thread's dialog because RequestHallSign blocks its caller;
  // tasks queued to the caller's own window could not run during that wait. Without a comm thread
  // there is no sign window and signs stay empty.
  if (CGameCommThread* t = GetCommThread()) hallLink_->CreateSignWindow(t->Dialog().Window());
  // Signed web addresses take their sign from the hall.
  SetHallSignSource([this](std::string& sign) {
    sign = RequestHallSign();
    return sign.empty() ? 0 : 1;
  });
  // The platform's pages send their commands (clothing, membership) to the hall window.
  SetHallPoster([this](uint32_t message, uint32_t w, uint32_t l) { return PostToHall(message, w, l); });
  return 1;
}

void GameApp::CloseHallLink() {
  // Both hooks lead to hallLink_, so they are taken out before the link is destroyed.
  SetHallSignSource(nullptr);
  SetHallPoster(nullptr);
  hallLink_.reset();
  mainLinkWindow_ = 0;
}

// Asks the endpoint each time, since the hall can close while the client runs. A result of 1 also
// means that hallLink_ is set, which the senders below rely on when they use it without a check of
// their own.
int GameApp::HallWindowExists() {
  if (!hallLink_ || GetHallWnd() == 0) return 0;
  return hallLink_->Endpoint().IsWindow(GetHallWnd()) ? 1 : 0;
}

void GameApp::RegisterFrameWindow(plat::WindowId frameWindow, uint32_t hallLinkWindow) {
  mainLinkWindow_ = hallLinkWindow;
  // The comm thread learns the frame window in every case, also when there is no hall to tell.
  if (CGameCommThread* t = GetCommThread()) t->Post(WM_COMM_SETFRAME, frameWindow);
  if (IsStandalone() || !HallWindowExists()) return;
  if (IsMatch())
    hallLink_->Endpoint().Post(GetHallWnd(), hallid::kMsgMatchClientReady, hallLinkWindow,
                               static_cast<uint32_t>(GetUserId()), hallLinkWindow);
  else
    hallLink_->Endpoint().Post(GetHallWnd(), hallid::kMsgTableClientReady, hallLinkWindow,
                               static_cast<uint32_t>(GetTableNo()), hallLinkWindow);
}

int GameApp::NotifyHallLeave(uint32_t window) {
  // A client that is about to restart does not report that it leaves.
  if (GetRestartOnExit() || IsStandalone()) return 0;
  if (!HallWindowExists()) return 0;
  LeaveRecord r;
  r.SetClientWindow(window);
  r.SetUserId(GetUserId());
  r.SetTable(GetTableNo());
  r.SetChair(GetChairNo());
  r.SetRequiredMajor(GetRequiredMajor());
  r.SetLookOn(IsLookOn());
  r.SetDisconnectedInHand(GetDisconnectedInHand());
  r.SetGameId(GetGameId());
  r.SetRequiredMinor(GetRequiredMinor());
  r.SetRoomId(GetRoomId());
  const uint32_t kind = GetDisconnectedInHand() ? hallid::kLeaveAfterBreak : hallid::kLeave;
  auto sent = hallLink_->Endpoint().SendCopyData(GetHallWnd(), window, kind,
                                                 std::vector<uint8_t>(r.data(), r.data() + r.size()),
                                                 HallLink::kSendTimeoutMs, mainLinkWindow_);
  return sent.sent ? 1 : 0;
}

int GameApp::SendUrlToHall(const char* text, int kind) {
  if (IsStandalone() || !HallWindowExists()) return 0;
  UrlRecord r;
  r.SetClientWindow(mainLinkWindow_);
  r.SetUserId(GetUserId());
  r.SetGameId(GetGameId());
  r.SetRoomKey(GetRoomListKey());
  r.SetRequestKind(kind);
  r.SetUrl(text ? text : "");
  std::vector<uint8_t> bytes(r.data(), r.data() + r.size());
  // HallEncipher changes the bytes in place, which is why the record is copied into a vector
  // first.
  if (!hallid::HallEncipher(hallLink_->Key(), bytes)) return 0;
  hallLink_->Endpoint().SendCopyData(GetHallWnd(), mainLinkWindow_, hallid::kUrl, bytes,
                                     HallLink::kSendTimeoutMs, mainLinkWindow_);
  // Says that the record was enciphered and handed to the link, not that the hall took it.
  return 1;
}

std::string GameApp::RequestHallSign() {
  if (IsStandalone() || !HallWindowExists() || hallLink_->SignWindow() == 0) return {};
  plat::Window* window = frameWnd_ ? frameWnd_->GetWindow() : nullptr;
  std::unique_ptr<plat::Cursor> wait = plat::Cursor::System(plat::CursorShape::Wait);
  if (window) window->SetCursor(wait.get());
  // The request is registered before the message is posted, so that even an immediate answer finds
  // its token. If the post fails, the wait is skipped; a failed post or a timeout gives an empty
  // text, which the sign hook reports as 0.
  auto request = hallLink_->NewSignRequest(GetUserId());
  std::string text;
  if (hallLink_->Endpoint().Post(GetHallWnd(), hallid::kMsgSignRequest, hallLink_->SignWindow(),
                                 request->token, hallLink_->SignWindow()) &&
      request->answered.Wait(HallLink::kSignWaitMs)) {
    text = request->text;
  }
  // The window must let go of the wait cursor before the local object is destroyed.
  if (window) window->SetCursor(nullptr);
  return text;
}

int GameApp::PostToHall(uint32_t message, uint32_t w, uint32_t l) {
  if (IsStandalone() || !hallLink_) return 0;
  // Looks the hall up by its window class and not by GetHallWnd, so this also works when the
  // client holds no hall window id.
  uint32_t hall = hallLink_->Endpoint().FindWindowByClass(hallid::kHallWindowClass);
  if (hall == 0) return 0;
  return hallLink_->Endpoint().Post(hall, message, w, l, mainLinkWindow_) ? 1 : 0;
}

// ---- Room list and switch ----

void GameApp::ResetRoomList(int32_t switchKind) {
  roomSwitchKind_ = switchKind;
  roomList_.clear();
}

void GameApp::AddRoomListEntry(const RoomEntry& entry) { roomList_.push_back(entry); }

// A direction other than 0 takes the entry before the current room, 0 the one behind it: with keys
// 10, 20, 30 and the client in 20, 1 gives 10 and 0 gives 30. The result is -1 when the client is
// busy, its room is not listed, there is no neighbour or the player does not fit the neighbour's
// limits.
int32_t GameApp::FindAdjacentRoom(int direction) {
  if (GetBusyFlag()) return -1;
  auto it = std::find_if(roomList_.begin(), roomList_.end(),
                         [&](const RoomEntry& e) { return e.Key() == GetRoomListKey(); });
  if (it == roomList_.end()) return -1;
  size_t index = static_cast<size_t>(it - roomList_.begin());
  const RoomEntry* target = nullptr;
  if (direction != 0) {
    if (index == 0) return -1;
    target = &roomList_[index - 1];
  } else {
    if (index + 1 >= roomList_.size()) return -1;
    target = &roomList_[index + 1];
  }
  const nbx::hall::UserRecord& own = ChairRecord(GetChairNo());
  if (roomSwitchKind_ == 0) {
    // The lower limit is excluded and the upper one included: for 1000 to 5000, a score of 1000 is
    // refused and 5000 accepted. Kind 1 tests silver in the same way; other kinds test nothing.
    if (!(own.Score() > target->ScoreLow() && own.Score() <= target->ScoreHigh())) return -1;
  } else if (roomSwitchKind_ == 1) {
    if (!(own.Silver() > target->SilverLow() && own.Silver() <= target->SilverHigh())) return -1;
  }
  return target->Key();
}

int GameApp::RequestRoomSwitch(int32_t targetKey) {
  if (GetBusyFlag()) return 0;
  // This looks for the client's current room. The target is sent as given, so callers pick it from
  // the list first, as the two methods below do with FindAdjacentRoom.
  bool known = std::any_of(roomList_.begin(), roomList_.end(),
                           [&](const RoomEntry& e) { return e.Key() == GetRoomListKey(); });
  if (!known || IsStandalone() || !HallWindowExists()) return 0;
  RoomSwitchRecord r;
  r.SetSwitchKind(roomSwitchKind_);
  r.SetUserId(GetUserId());
  r.SetGameId(GetGameId());
  r.SetCurrentKey(GetRoomListKey());
  r.SetTable(GetTableNo());
  r.SetChair(GetChairNo());
  r.SetTargetKey(targetKey);
  std::vector<uint8_t> bytes(r.data(), r.data() + r.size());
  if (!hallid::HallEncipher(hallLink_->Key(), bytes)) return 0;
  auto sent = hallLink_->Endpoint().SendCopyData(GetHallWnd(), 0, hallid::kRoomSwitch, bytes,
                                                 HallLink::kSendTimeoutMs, mainLinkWindow_);
  // Only a record the hall took closes the client (the hall starts it for the new room).
  if (!sent.sent) return 0;
  if (frameWnd_) plat::Post(frameWnd_->GetLoopWindow(), plat::kMsgClose);
  return 1;
}

void GameApp::SwitchToNextRoom() {
  int32_t key = FindAdjacentRoom(1);
  if (key != -1) RequestRoomSwitch(key);
}

void GameApp::SwitchToPreviousRoom() {
  int32_t key = FindAdjacentRoom(0);
  if (key != -1) RequestRoomSwitch(key);
}

// ---- Start-up data ----

int GameApp::OnGameStartup(const nbx::hall::HallStartupData& data) {
  room_ = data.room;
  table_ = data.table;
  int copied = 0;
  for (const auto& p : data.players) {
    const int32_t c = p.Chair();
    // A player skipped here is also left out of the player count set below. The client's own chair
    // is never skipped.
    if (HasRoomConfig40() && !HasRoomConfig2() && c != GetChairNo() && p.Word2() == 12) continue;
    ChairRecord(c) = p;
    ++copied;
  }
  for (size_t i = 0; i < data.lookers.size(); ++i) LookerRecord(static_cast<int>(i)) = data.lookers[i];
  if (room_.LevelNamesFlag() != 0) {
    // SplitFields writes into its text and needs a terminator, hence the copy. Names end at the
    // first empty field, so "a|b||c" stores two.
    std::vector<char> text(data.levelNames.begin(), data.levelNames.end());
    text.push_back(0);
    char* fields[60] = {};
    int n = SplitFields(text.data(), fields, 60, nullptr);
    for (int i = 0; i < n && fields[i][0] != 0; ++i) levelNames_[i] = fields[i];
  }
  // Replaces the count that came with the table record by the number of players stored, so it has
  // to follow the assignment of table_.
  table_.SetPlayerCount(copied);
  // The list is taken only when its size agrees with the count in the room record.
  if (!data.roomList.empty() && static_cast<int32_t>(data.roomList.size()) == room_.RoomListCount()) {
    ResetRoomList(data.switchKind);
    for (const auto& e : data.roomList) AddRoomListEntry(e);
  }
  const nbx::hall::UserRecord* own = FindUser(GetUserId());
  // Start-up succeeds only if the client's own user is among the records with the expected chair
  // and look-on state.
  return (own && own->LookOn() == IsLookOn() && own->Chair() == GetChairNo()) ? 1 : 0;
}

int GameApp::OnMatchStartup(const nbx::hall::MatchStartupData& data) {
  room_ = data.room;
  table_ = data.table;
  // Only the player's own record comes with a match start, and it goes to chair 0, so chairNo_ has
  // to be 0 as well.
  ChairRecord(0) = data.own;
  match_ = data.match;
  chairNo_ = 0;
  if (frameWnd_ && frameWnd_->GetWindow()) frameWnd_->GetWindow()->SetTitle(GetMatchName());
  return 1;
}
