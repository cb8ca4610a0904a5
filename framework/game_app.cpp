/*
 * Keeps one application object that the rest of the client reads, and implements its record
 * lookups, file paths, record conversions and calls into the root frame. Players sit in chair
 * records, watchers in looker-on records, and the hall's start-up data in separate start-up
 * records; the lookups scan these arrays by user id, and id 0 marks a free record. Server and
 * start-up records are copied field by field into the client's own records, which the name and
 * status queries then read. Settings come from the program ini, which also names the skin ini with
 * the colours. The frame and the game-info store are reached through virtual getters that may give
 * null, so calls through them are guarded.
 */
#include "framework/game_app.h"

#include <cstdio>

#include "engine/objects/engine_object.h"
#include "engine/objects/entity.h"
#include "engine/core/event.h"
#include "framework/frame_commands.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_utils.h"
#include "framework/hall_link.h"
#include "framework/wait_overlay.h"
#include "net/nbx_util.h"
#include "platform/fs.h"
#include "platform/ini.h"

using nbx::hall::ServerUserRecord;
using nbx::hall::StartupPlayerRecord;
using nbx::hall::UserRecord;

namespace {
// Not owned: the constructor sets it and the destructor clears it, so it is null before the first
// application and after the registered one is gone.
GameApp* g_app = nullptr;
}  // namespace

GameApp* GetApp() { return g_app; }

// Null has two causes here: no application yet, or an application whose GetGameInfo keeps the base
// behaviour.
IGameData* GetAppGameInfo() { return g_app ? g_app->GetGameInfo() : nullptr; }

IGameFrame* GetAppGameFrame() { return g_app ? g_app->GetGameFrame() : nullptr; }

engine::EventQueue* GetGameFrameEventQueue() {
  IGameFrame* frame = GetAppGameFrame();
  return frame ? frame->GetEventQueue() : nullptr;
}

GameApp::GameApp(const char* shortName, int defaultPort, int versionMajor, int versionMinor)
    : versionMajor_(versionMajor),
      versionMinor_(versionMinor),
      defaultPort_(defaultPort),
      shortName_(shortName ? shortName : "") {
  table_.SetTableNumber(-1);
  // Needs shortName_, which the initialiser list has already set, because the ini path is built
  // from it.
  LoadSettings();
  // From here on GetApp gives this object, although the constructor of the derived application has
  // yet to run.
  g_app = this;
}

GameApp::~GameApp() {
  // Runs while g_app still points here, so code reached from it can use GetApp. The derived part
  // is already destroyed, so virtual calls made by this object reach GameApp's own versions.
  ShutDown();
  // With two applications alive, destroying the older one must not unregister the newer one.
  if (g_app == this) g_app = nullptr;
}

void GameApp::LoadSettings() {
  matchClient_ = plat::GetIniInt("Test", "IsMatch", 0, GetIniPath()) != 0 ? 1 : 0;
  // Must come before the colour loop, which reads from this path. An empty path leaves each value
  // empty, and the parser is then handed the default.
  skinIniPath_ = GetSkinIniPath();
  static const char* const kKeys[7] = {"AdvHeader",        "AdvText",        "AdvBk",    "AdvGrid",
                                       "PlayerViewHeader", "PlayerViewText", "TitleText"};
  // Paired by index with kKeys and with the colour getters: entry 2 is AdvBk here and
  // GetAdvBkColor there. A new colour has to take the same position in all three.
  static const uint32_t kDefaults[7] = {kDefaultAdvHeaderColor, 0, kDefaultAdvBkColor,
                                        kDefaultAdvGridColor,   0, 0, 0};
  for (int i = 0; i < 7; ++i) {
    std::string value;
    if (!skinIniPath_.empty()) value = plat::GetIniString("CommColors", kKeys[i], "", skinIniPath_);
    // 257 characters plus the terminating zero make 258.
    if (value.size() > 257) value.resize(257);  // the value's 258-byte buffer
    colors_[i] = ParseColorText(value, kDefaults[i]);
  }
}

int32_t GameApp::GetServerPort() const {
  // Port 0 on the command line means none was given.
  return commandLine_.serverPort != 0 ? commandLine_.serverPort : defaultPort_;
}

// ---- Records by index ----

UserRecord& GameApp::ChairRecord(int chair) {
  if (chair < 0 || chair >= kMaxChairs) {
    // Reset on each bad index, so values written through an earlier one do not show up again.
    // ChairRecord(8) and LookerRecord(64) share this one object, so a reference kept from one is
    // overwritten by the other.
    scratchUser_ = UserRecord();
    return scratchUser_;
  }
  return chairs_[chair];
}

UserRecord& GameApp::LookerRecord(int index) {
  if (index < 0 || index >= kMaxLookers) {
    scratchUser_ = UserRecord();
    return scratchUser_;
  }
  return lookers_[index];
}

StartupPlayerRecord& GameApp::StartupPlayer(int chair) {
  if (chair < 0 || chair >= kMaxChairs) {
    scratchPlayer_ = StartupPlayerRecord();
    return scratchPlayer_;
  }
  return startupPlayers_[chair];
}

// ---- Lookups ----

const UserRecord* GameApp::FindUser(int32_t userId) const {
  // Free records carry id 0; without this test a search for 0 would return the first free chair as
  // if it were a user.
  if (userId == 0) return nullptr;
  for (const auto& r : chairs_)
    if (r.UserId() == userId) return &r;
  for (const auto& r : lookers_)
    if (r.UserId() == userId) return &r;
  return nullptr;
}

UserRecord* GameApp::FindUser(int32_t userId) {
  // The inner cast picks the const overload; without it the function would call itself endlessly.
  // Dropping const afterwards is valid because this object is not const here.
  return const_cast<UserRecord*>(static_cast<const GameApp*>(this)->FindUser(userId));
}

const StartupPlayerRecord* GameApp::FindStartupPlayer(int32_t userId) const {
  if (userId == 0) return nullptr;
  for (const auto& r : startupPlayers_)
    if (r.UserId() == userId) return &r;
  return nullptr;
}

int32_t GameApp::GetChairUserId(int chair) const {
  // A bad index gives the same 0 as a free chair, so IsChairOccupied can take any index.
  if (chair < 0 || chair >= kMaxChairs) return 0;
  return chairs_[chair].UserId();
}

int32_t GameApp::GetUserChair(int32_t userId) const {
  const UserRecord* r = FindUser(userId);
  // This is the chair stored in the record, not its position in the array. For a looker-on it is
  // whatever chair the record names.
  return r ? r->Chair() : -1;
}

int GameApp::IsPlayerUser(int32_t userId) const {
  if (userId == 0) return 0;
  for (const auto& r : chairs_)
    if (r.UserId() == userId) return 1;
  return 0;
}

int GameApp::IsLookOnUser(int32_t userId) const {
  // A seated user is not a looker-on, even when a looker-on record with the same id exists.
  if (userId == 0 || IsPlayerUser(userId)) return 0;
  for (const auto& r : lookers_)
    if (r.UserId() == userId) return 1;
  return 0;
}

int GameApp::IsMemberUser(int32_t userId) const {
  const UserRecord* r = FindUser(userId);
  return (r && (r->Status() & kUserStatusMember)) ? 1 : 0;
}

// The first matching record decides alone: if the looker-on record lacks the bit the answer is 0,
// even when the chair record has it. FindUser searches in the opposite order, so the two can
// consult different records for one id.
int GameApp::UserHasFlag1000(int32_t userId) const {
  if (userId == 0) return 0;
  // A looker-on record of the id wins over a chair record.
  for (const auto& r : lookers_)
    if (r.UserId() == userId) return (r.Status() & kUserStatusFlag1000) ? 1 : 0;
  for (const auto& r : chairs_)
    if (r.UserId() == userId) return (r.Status() & kUserStatusFlag1000) ? 1 : 0;
  return 0;
}

int32_t GameApp::GetUserField164(int32_t userId) const {
  const UserRecord* r = FindUser(userId);
  // An unknown user and a stored 0 look the same to the caller.
  return r ? r->Word41() : 0;
}

std::string GameApp::GetChairUserName(int chair) const {
  // The id is tested as well as the range, so a name left in a freed record is not shown.
  if (chair < 0 || chair >= kMaxChairs || chairs_[chair].UserId() == 0) return "";
  return chairs_[chair].Name();
}

std::string GameApp::GetUserName(int32_t userId) const {
  const UserRecord* r = FindUser(userId);
  return r ? r->Name() : "";
}

namespace {
// Name "abc" with remark "xy" gives "abc[xy]"; without a remark the brackets are left out.
std::string DisplayNameOf(const UserRecord* r) {
  if (r == nullptr) return "";
  std::string remark = r->Remark();
  if (remark.empty()) return r->Name();
  return r->Name() + "[" + remark + "]";
}
}  // namespace

std::string GameApp::GetChairDisplayName(int chair) const {
  if (chair < 0 || chair >= kMaxChairs || chairs_[chair].UserId() == 0) return "";
  return DisplayNameOf(&chairs_[chair]);
}

std::string GameApp::GetUserDisplayName(int32_t userId) const {
  return DisplayNameOf(FindUser(userId));
}

// Reads the start-up record of the chair, not the chair record. The result is -1 outside a match,
// for a bad chair and while the grade is not known.
int32_t GameApp::GetMatchChairValue(int chair) const {
  if (!IsMatch() || chair < 0 || chair >= kMaxChairs) return -1;
  const StartupPlayerRecord& p = startupPlayers_[chair];
  return p.GradeKnown() != 0 ? p.Grade() : -1;
}

std::string GameApp::LookupNameById(int32_t levelId) const {
  auto it = levelNames_.find(levelId);
  return it == levelNames_.end() ? "" : it->second;
}

// ---- Paths ----

std::string GameApp::GetExeDir() const {
  // Zero-filled, so the result is an empty string if nothing gets written.
  char dir[kNbxMaxPath] = {};
  GetExeDirectory(dir);
  return dir;
}

std::string GameApp::GetTempDir() const {
  std::string dir = GetExeDir() + "temp\\";
  // Asking for the path creates the folder when it is missing, so this getter can change the disk.
  if (!plat::IsDirectory(dir)) plat::MakeDirectoryTree(dir);
  return dir;
}

std::string GameApp::GetIniPath() const { return GetExeDir() + shortName_ + ".ini"; }

std::string GameApp::GetSkinIniPath() const {
  std::string chosen = plat::GetIniString("SKIN", "Path", "", GetIniPath());
  // A configured path that is missing or names a directory is passed over, and the default skin
  // file is tried next.
  if (!chosen.empty() && plat::PathExists(chosen) && !plat::IsDirectory(chosen)) return chosen;
  std::string fallback = GetExeDir() + "skins\\skin.ini";
  if (plat::PathExists(fallback) && !plat::IsDirectory(fallback)) return fallback;
  return "";
}

std::string GameApp::GetKeyTablePath() const {
  return plat::GetIniString("Server", "KeyTable", "", GetIniPath());
}

std::string GameApp::GetHallIniPath() const { return GetPlatformDir() + "DaziZado.ini"; }

std::string GameApp::GetPortraitDir() const { return GetPlatformDir() + "Share\\Image\\portrait\\"; }

std::string GameApp::GetCharacterDir(int characterId) const {
  return GetPlatformDir() + "Share\\Image\\Character\\" + IntToString(characterId) + "\\";
}

std::string GameApp::GetUserDataPath() const {
  // Depends on the user id of the command line; until that is filled in, the id is 0 and the file
  // is 0.dat.
  return GetPlatformDir() + "users\\" + IntToString(GetUserId()) + ".dat";
}

// ---- Frame forwarding ----

void GameApp::ShowMessageBox(const char* text, const engine::EngineEvent* okEvent,
                             const engine::EngineEvent* cancelEvent, int seconds, int flags,
                             const char* face) {
  if (IGameFrame* f = GetGameFrame()) f->ShowMessageBox(text, okEvent, cancelEvent, seconds, flags, face);
}

void GameApp::ShowMessageAndQuit(const char* text, int seconds, int flags, const char* face) {
  if (IGameFrame* f = GetGameFrame()) f->ShowMessageAndQuit(text, seconds, flags, face);
}

void GameApp::ShowChoiceBox(const char* text, const char* link, int withSign, int seconds,
                            int flags, const char* face, const char* okImage,
                            const char* cancelImage) {
  if (IGameFrame* f = GetGameFrame())
    f->ShowChoiceBox(text, link, withSign, seconds, flags, face, okImage, cancelImage);
}

engine::Entity* GameApp::GetMainGame() const {
  IGameFrame* f = GetGameFrame();
  engine::EngineObject* root = f ? f->GetRootObject() : nullptr;
  // Looked up by name on each call, so no pointer is kept that could outlive the object.
  return root ? root->FindObjectByName(kMainGameName) : nullptr;
}

engine::Entity* GameApp::GetSubSystem() const {
  IGameFrame* f = GetGameFrame();
  engine::EngineObject* root = f ? f->GetRootObject() : nullptr;
  return root ? root->FindObjectByName(kSubSystemName) : nullptr;
}

void GameApp::AppendChatText(const char* text) {
  engine::Entity* bars = GetSubSystem();
  if (bars == nullptr || text == nullptr) return;
  engine::EngineEvent ev;
  engine::MakeEvent(&ev, bars->GetId(), kCmdAppendChatText, reinterpret_cast<uintptr_t>(text), 0);
  // Handled directly instead of queued: the event carries only the address of the text, which the
  // caller may release as soon as this returns.
  bars->HandleEvent(&ev);
}

// ---- Conversions ----

void GameApp::ServerUserToUserRecord(UserRecord& r, const ServerUserRecord& s) const {
  r.SetUserId(s.UserId());
  r.SetStatus(s.Status());
  r.SetWord2(s.Word2());
  r.SetTable(s.Table());
  r.SetChair(s.Chair());
  r.SetSex(s.Sex());
  r.SetWord18(s.Word18());
  r.SetWord29(s.Word29());
  r.SetAvatar(s.Avatar());
  r.SetName(s.Name());
  r.SetRemark(s.Remark());
  r.SetSilver(s.Silver());
  r.SetLevelId(s.LevelId());
  // The server record carries only the level id. The level table must be filled before this runs,
  // otherwise the name becomes empty.
  r.SetLevelName(LookupNameById(s.LevelId()));
  r.SetScore(s.Score());
  r.SetWord28(s.Word28());
  r.SetWins(s.Wins());
  r.SetLosses(s.Losses());
  r.SetDraws(s.Draws());
  r.SetGames(s.Games());
  r.SetSeconds(s.Seconds());
  // Whole minutes, rounded down: 3599 seconds give 59.
  r.SetMinutes(s.Seconds() / 60);
}

// The reverse copy leaves out level name and minutes, which the other direction derives again from
// level id and seconds.
void GameApp::UserRecordToServerUser(ServerUserRecord& s, const UserRecord& r) const {
  s.SetUserId(r.UserId());
  s.SetStatus(r.Status());
  s.SetWord2(r.Word2());
  s.SetTable(r.Table());
  s.SetChair(r.Chair());
  s.SetSex(r.Sex());
  s.SetWord18(r.Word18());
  s.SetWord29(r.Word29());
  s.SetAvatar(r.Avatar());
  s.SetName(r.Name());
  s.SetRemark(r.Remark());
  s.SetSilver(r.Silver());
  s.SetLevelId(r.LevelId());
  s.SetScore(r.Score());
  s.SetWord28(r.Word28());
  s.SetWins(r.Wins());
  s.SetLosses(r.Losses());
  s.SetDraws(r.Draws());
  s.SetGames(r.Games());
  s.SetSeconds(r.Seconds());
}

void GameApp::ConvertStartupPlayer(UserRecord& r, const StartupPlayerRecord& p, int32_t chair,
                                   int32_t table) {
  r.SetUserId(p.UserId());
  r.SetStatus(p.Status());
  r.SetSex(p.Sex());
  r.SetWord18(p.Word18());
  r.SetAvatar(p.Avatar());
  r.SetName(p.Name());
  r.SetRemark(p.Remark());
  r.SetSilver(p.Silver());
  r.SetWord28(p.Word28());
  r.SetWins(p.Wins());
  r.SetLosses(p.Losses());
  r.SetDraws(p.Draws());
  r.SetGames(p.Games());
  r.SetSeconds(p.Seconds());
  r.SetTable(table);
  r.SetChair(chair);
  // Clears 24 bytes, 148 to 171, so nothing of the record's previous user stays there. It follows
  // the setters, so a field placed in this range would end up 0.
  for (size_t i = 148; i < 172; ++i) r.SetData(i, 0);
  // Converting the own record also updates the client's own chair and table number. The test for 0
  // matters before the command line is taken: the own id is then 0 too, and a free record would
  // pass for the own user.
  if (p.UserId() != 0 && p.UserId() == GetUserId()) {
    chairNo_ = chair;
    table_.SetTableNumber(table);
  }
}

// The head must be filled first. Changing it later has no effect on the room id, table number or
// player count getters until this runs again.
void GameApp::ApplyTableHead() {
  room_.SetRoomId(tableHead_.RoomId());
  tableHeadWord1_ = tableHead_.Word1();
  table_.SetTableNumber(tableHead_.TableNumber());
  table_.SetPlayerCount(tableHead_.PlayerCount());
  // The round text of a new match table shows this round.
  eliminationRound_ = tableHead_.Round();
}

// ---- Other virtual operations ----

void GameApp::SetReplayMode(int flag) {
  replay_ = flag != 0 ? 1 : 0;
  // One-way: leaving replay mode does not clear standalone, which needs its own SetStandalone(0).
  if (flag != 0) standalone_ = 1;
}

void GameApp::InitFrameButtonNames() {
  // The constructor does not call this, so the list is empty until someone does. Assignment
  // replaces the whole list, so a repeated call adds no duplicates.
  frameButtonNames_ = {"btn_签到2", "btn_低保2", "btn_充值2", "btn_兑换2",
                       "btn_任务2", "btn_抽奖2", "btn_排行2"};
}

int GameApp::CanRequestForcedQuit() {
  if (HasRoomConfig2()) return 0;
  IGameData* info = GetGameInfo();
  // Without a game-info store the count is taken as 0. Counts 0 and 1 still permit a request, 2
  // does not; this only reads the count and leaves raising it to the sender.
  int32_t sent = info ? info->GetWord(1) : 0;
  return sent < 2 ? 1 : 0;
}

int GameApp::IsSafeBoxRoom() const {
  // All three must hold: a seated client, the silver option 0x4 and the config bit 0x1000000.
  // Configs of 0x1000008 pass the last test, 0x8 alone does not.
  return (!IsLookOn() && IsDepositRoom() && (GetRoomConfigs() & kRoomConfigSafeBox)) ? 1 : 0;
}
