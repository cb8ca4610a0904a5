// The application's updates of the players at the table, the table itself and the hand results:
// chair records rebuilt from the server's lists, one player's values changed, the hand-score
// ring, the side-bar refresh events and the prompts after a silver-range check and the welfare
// requests. Bodies come from the server or a replay file and are read through BodyView, so no
// field is read beyond what arrived and no count reaches past the 8 chair records.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/event.h"
#include "engine/objects/engine_object.h"
#include "engine/objects/entity.h"
#include "framework/body_reader.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"

using nbx::hall::ServerUserRecord;
using nbx::hall::StartupPlayerRecord;
using nbx::hall::UserRecord;

namespace {

// Layouts of the bodies read here (byte offsets).
constexpr size_t kHandResultCount = 8;
// Each of these four bases starts an array with one 4-byte word per chair. Eight chairs take 32
// bytes, which is the step between the bases. The score change of chair 3 is at 160 + 12 = 172.
constexpr size_t kHandScoreBefore = 96;
constexpr size_t kHandSilverBefore = 128;
constexpr size_t kHandScoreChange = 160;
constexpr size_t kHandSilverChange = 192;
constexpr size_t kHandLevelId = 256;
constexpr size_t kHandLevelName = 288;
constexpr size_t kHandLevelNameSize = 16;
// Bit c set means that the record of chair c is left alone outside a match. A mask of 5 skips
// chairs 0 and 2.
constexpr size_t kHandSkipMask = 420;

constexpr size_t kResultChair = 4, kResultScore1 = 24, kResultSilver1 = 28, kResultScore2 = 32,
                 kResultSilver2 = 36, kResultLevelId = 44, kResultLevelName = 48;
// The level name is the last field read, so one check against this size covers all reads of the
// body.
constexpr size_t kPlayerResultSize = kResultLevelName + 16;

// SetChairSilver and SetChairScore share this layout but judge the kind word differently: silver
// refuses 0, score refuses negative values.
constexpr size_t kChangeChair = 4, kChangeKind = 8, kChangeValue = 16;
constexpr size_t kChangeSize = 20;

constexpr size_t kBalanceUser = 0, kBalanceDestination = 4, kBalanceCurrency = 8,
                 kBalanceGameId = 12, kBalanceValue = 24;
// The two balance messages differ here only in where the chair word lies. In both it follows the
// other fields that are read, so a body long enough for the chair holds them too.
constexpr size_t kBalanceChair = 112, kBalanceChairEx = 152;
constexpr int32_t kBalanceToGame = 2;

constexpr size_t kUserChangeSize = 12;  // user id, chair, value

constexpr size_t kRangeCarried = 8, kRangeLimit = 12, kRangeSize = 16;

constexpr size_t kTableHeadSize = nbx::hall::TableHead::kSize;
constexpr size_t kStartupPlayerSize = StartupPlayerRecord::kSize;
constexpr size_t kServerUserSize = ServerUserRecord::kSize;

// Sums of server values wrap as the 32-bit words they are (a hostile body must not overflow).
int32_t Add(int32_t a, int32_t b) {
  // Unsigned addition wraps, where signed overflow would be undefined: 2147483647 plus 1 gives
  // -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Chair numbers taken from a body pass through this before they index chairs_ or startupPlayers_;
// -1 fails as well.
bool ValidChair(int32_t chair) { return chair >= 0 && chair < GameApp::kMaxChairs; }

// The caller must already have established that a whole record lies at the offset, by BoundedCount
// or by a Has check.
ServerUserRecord ServerUserAt(const BodyView& body, size_t offset) {
  ServerUserRecord r;
  r.Load(body.At(offset), kServerUserSize);
  return r;
}

// The entries a count names, cut to the 8 chairs and to the whole entries the body holds.
int BoundedCount(int32_t count, const BodyView& body, size_t head, size_t entry) {
  // The length test must precede the subtraction below, since an unsigned difference would wrap to
  // a huge number of entries. With a head of 20, entries of 100 and a body of 250 bytes, two
  // entries fit, so a count of 5 gives 2.
  if (count <= 0 || body.length < head) return 0;
  const size_t fit = (body.length - head) / entry;
  return static_cast<int>(std::min<size_t>({static_cast<size_t>(count), fit,
                                            static_cast<size_t>(GameApp::kMaxChairs)}));
}

// " <z=vq系统通知> <c=255>TEXT\r\n", with TEXT cut so that the line stays within its bound.
std::string SystemNoticeLine(const std::string& text) {
  static const std::string head = " <z=vq系统通知> <c=255>";
  static const std::string tail = "\r\n";
  // The prefix and the line end are reserved first, so a long text loses its own tail and the
  // closing line break stays.
  const size_t room = GameApp::kMaxChatLine - head.size() - tail.size();
  return head + text.substr(0, nbx::hall::GbkPrefixLength(text, room)) + tail;
}

}  // namespace

// Id 0 is refused because an unused record could match it. The result points into startupPlayers_,
// so writes through it change the stored player, and a later table may put someone else in the
// same slot.
StartupPlayerRecord* GameApp::FindStartupPlayerToWrite(int32_t userId) {
  if (userId == 0) return nullptr;
  for (auto& r : startupPlayers_)
    if (r.UserId() == userId) return &r;
  return nullptr;
}

// ---- Side-bar refresh events ----

namespace {
// Finds the bar by name on each call and keeps no pointer to it. If the frame, its root object,
// the subsystem or the bar is absent, the refresh is silently dropped, so callers need no checks
// of their own.
void SendToNamedBar(const GameApp& app, const char* name, uint32_t code) {
  IGameFrame* frame = app.GetGameFrame();
  engine::EngineObject* root = frame ? frame->GetRootObject() : nullptr;
  if (root == nullptr || app.GetSubSystem() == nullptr) return;
  engine::Entity* bar = root->FindObjectByName(name);
  if (bar == nullptr) return;
  engine::EngineEvent ev;
  engine::MakeEvent(&ev, 0, code, 0, 0);
  bar->HandleEvent(&ev);
}
}  // namespace

void GameApp::RefreshAdvertBar() { SendToNamedBar(*this, kAdvertBarName, kCmdRefreshAdvertScores); }

void GameApp::RefreshUserListBar() {
  SendToNamedBar(*this, kUserListBarName, kCmdRefreshUserListRows);
}

// Goes to the same bar as RefreshUserListBar but with a different command, so neither call
// replaces the other.
void GameApp::RefreshUserListBar2() {
  SendToNamedBar(*this, kUserListBarName, kCmdForgetCardViewers);
}

// ---- Hand-score ring ----

void GameApp::ResetRoundScores() {
  // Rows, totals and count are cleared together, because the totals build up over the hands the
  // count has numbered.
  for (auto& row : roundScores_) row.fill(0);
  roundTotals_.fill(0);
  roundCount_ = 0;
}

// Stores one hand in the ring, at slot roundCount_ % kRoundHistory for each chair. The totals
// cover all hands since the last reset, not just those still in the ring: overwriting an old slot
// subtracts nothing. Null scores write nothing, yet the hand is still counted.
void GameApp::AddRoundScores(const int32_t* scores) {
  const int chairs = std::min(GetChairCount(), static_cast<int>(kMaxChairs));
  // A count that went negative (it never should) starts the ring at its first entry.
  const int k = roundCount_ >= 0 ? roundCount_ % kRoundHistory : 0;
  if (scores != nullptr) {
    for (int c = 0; c < chairs; ++c) {
      roundScores_[c][k] = scores[c];
      roundTotals_[c] = Add(roundTotals_[c], scores[c]);
    }
  }
  // The count stops at INT32_MAX instead of overflowing into negative numbers.
  if (roundCount_ < INT32_MAX) ++roundCount_;
}

// Applies the result of one hand. In a match the values go to the startup players, otherwise to
// the chair records along with level, games and win, loss or draw. Both paths then feed the score
// ring and refresh the bars and the shown detail. A short body changes nothing.
void GameApp::UpdateTableData(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (!body.Has(0, kHandResultSize)) return;
  std::copy(data, data + kHandResultSize, handResult_.begin());
  const int chairs = std::min(GetChairCount(), static_cast<int>(kMaxChairs));
  // In a silver room the silver change, not the score change, decides who won and what enters the
  // ring.
  const bool silverRoom = IsDepositRoom() != 0;
  auto at = [&](size_t base, int c) { return body.Word(base + 4 * static_cast<size_t>(c)); };
  if (IsMatch()) {
    const int count = std::clamp(body.Word(kHandResultCount), 0, static_cast<int>(kMaxChairs));
    for (int i = 0; i < count; ++i) {
      StartupPlayerRecord& p = startupPlayers_[i];
      // A score before of 1000 with a score change of -50 and a silver change of 200 gives match
      // score 950 and silver 1200.
      const int32_t before = at(kHandScoreBefore, i);
      p.SetMatchScore(Add(before, at(kHandScoreChange, i)));
      // The silver word takes the score before plus the silver change, as the match server
      // counts it.
      p.SetSilver(Add(before, at(kHandSilverChange, i)));
    }
  } else {
    const uint32_t skip = body.U32(kHandSkipMask);
    for (int c = 0; c < chairs; ++c) {
      UserRecord& r = chairs_[c];
      // Empty chairs are passed over, so no games or wins gather on a record without a user. The
      // shift binds tighter than the mask, so this tests bit c.
      if (r.UserId() == 0 || (skip >> c & 1u) != 0) continue;
      r.SetLevelId(at(kHandLevelId, c));
      r.SetLevelName(body.Text(kHandLevelName + kHandLevelNameSize * c, kHandLevelNameSize));
      r.SetScore(Add(at(kHandScoreBefore, c), at(kHandScoreChange, c)));
      r.SetSilver(Add(at(kHandSilverBefore, c), at(kHandSilverChange, c)));
      r.SetGames(Add(r.Games(), 1));
      // In a silver room a silver change of 20 counts as a win even if the score change is -3.
      // Zero counts as a draw.
      const int32_t v = silverRoom ? at(kHandSilverChange, c) : at(kHandScoreChange, c);
      if (v > 0) r.SetWins(Add(r.Wins(), 1));
      else if (v < 0) r.SetLosses(Add(r.Losses(), 1));
      else r.SetDraws(Add(r.Draws(), 1));
    }
  }
  // All chair slots are filled, though AddRoundScores reads only as many as the room has chairs.
  // The skip mask has no effect here: a skipped chair still gets its value in the ring.
  std::array<int32_t, kMaxChairs> scores{};
  for (int c = 0; c < kMaxChairs; ++c)
    scores[c] = silverRoom ? at(kHandSilverChange, c) : at(kHandScoreChange, c);
  AddRoundScores(scores.data());
  // The refreshes come after all the writes, so a bar that reads the records or the ring finds the
  // new hand.
  RefreshAdvertBar();
  RefreshUserListBar();
  RefreshUserListBar2();
  if (IGameFrame* f = GetGameFrame()) f->RefreshShownPlayerDetail();
}

// ---- Table membership ----

void GameApp::OnTablePlayers(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (!body.Has(0, kTablePlayersHead)) return;
  // The count is cut to what the body really holds, so a truncated list still seats the players
  // that arrived whole.
  const int n = BoundedCount(body.Word(8), body, kTablePlayersHead, kServerUserSize);
  const int ids = std::min(n, kTablePlayersMaxIds);
  for (int i = 0; i < ids; ++i)
    if (body.Word(12 + 4 * static_cast<size_t>(i)) == GetUserId() && GetUserId() != 0) {
      // The own chair is the position of the own id: with ids 70, 71, 72 and own id 72 it becomes
      // 2. If the id is not listed, chairNo_ keeps its earlier value.
      chairNo_ = i;
      break;
    }
  table_.SetTableNumber(body.Word(4));
  table_.SetPlayerCount(n);
  // All chairs are emptied first, so a player who is not in the new list does not linger.
  for (auto& r : chairs_) r = UserRecord();
  for (int i = 0; i < n; ++i)
    ServerUserToUserRecord(chairs_[i], ServerUserAt(body, kTablePlayersHead + kServerUserSize * i));
}

// Updates chair records without clearing the table, so chairs beyond the count keep what they had.
void GameApp::UpdateOtherPlayers(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  const int32_t count = body.Word(8);
  // The players part is taken whole or not at all.
  if (count <= 0 || count > kMaxChairs ||
      !body.Has(kEnterPlayersHead, kServerUserSize * static_cast<size_t>(count)))
    return;
  for (int i = 0; i < count; ++i) {
    const ServerUserRecord s = ServerUserAt(body, kEnterPlayersHead + kServerUserSize * i);
    // A record that names the user's own chair is skipped, which leaves that slot as it stands.
    if (s.Chair() == chairNo_) continue;
    ServerUserToUserRecord(chairs_[i], s);
  }
}

// Unlike OnTablePlayers, this takes the own chair straight from the body and seats each player by
// the chair inside the record, not by list position.
void GameApp::OnTableChangedPlayers(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (!body.Has(0, kTableChangeHead)) return;
  const int n = BoundedCount(body.Word(16), body, kTableChangeHead, kServerUserSize);
  chairNo_ = body.Word(12);
  table_.SetTableNumber(body.Word(8));
  table_.SetPlayerCount(n);
  for (auto& r : chairs_) r = UserRecord();
  for (int i = 0; i < n; ++i) {
    const ServerUserRecord s = ServerUserAt(body, kTableChangeHead + kServerUserSize * i);
    // A record with a chair outside the table is dropped, although the player count set above
    // still includes it.
    if (ValidChair(s.Chair())) ServerUserToUserRecord(chairs_[s.Chair()], s);
  }
}

// Replaces the table head, the startup players and the chairs derived from them. All checks come
// before the first write, so a return of 0 means that the old table is untouched.
int GameApp::SetTableData(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (!body.Has(0, kTableHeadSize)) return 0;
  const int32_t n = body.Word(12);
  // The range test runs first, so the cast and the size product below work on a number from 0 to
  // the chair limit.
  if (n < 0 || n > kMaxChairs ||
      !body.Has(kTableHeadSize, kStartupPlayerSize * static_cast<size_t>(n)))
    return 0;
  tableHead_.Load(data, kTableHeadSize);
  for (int i = 0; i < n; ++i)
    startupPlayers_[i].Load(body.At(kTableHeadSize + kStartupPlayerSize * i), kStartupPlayerSize);
  ApplyTableHead();
  // Only the first n startup records are overwritten, but every chair is cleared, so a smaller
  // table leaves no old users in chairs_.
  for (auto& r : chairs_) r = UserRecord();
  for (int i = 0; i < n; ++i)
    ConvertStartupPlayer(chairs_[i], startupPlayers_[i], i, tableHead_.TableNumber());
  return 1;
}

// ---- Values of one player ----

void GameApp::OnPlayerResult(const uint8_t* data, size_t length) {
  // The new score and silver are each a sum of two words of the body: 500 and -30 give 470. An
  // invalid or empty chair ends the call without a change.
  const BodyView body(data, length);
  if (!body.Has(0, kPlayerResultSize)) return;
  const int32_t chair = body.Word(kResultChair);
  if (!ValidChair(chair) || chairs_[chair].UserId() == 0) return;
  UserRecord& r = chairs_[chair];
  r.SetLevelId(body.Word(kResultLevelId));
  r.SetLevelName(body.Text(kResultLevelName, 16));
  r.SetScore(Add(body.Word(kResultScore1), body.Word(kResultScore2)));
  r.SetSilver(Add(body.Word(kResultSilver1), body.Word(kResultSilver2)));
  // Each accepted result counts as one game and one loss, whatever the sign of its values.
  r.SetGames(Add(r.Games(), 1));
  r.SetLosses(Add(r.Losses(), 1));
  RefreshUserListBar();
  if (IGameFrame* f = GetGameFrame()) f->RefreshShownPlayerDetail();
}

// The value replaces the stored silver; it is not added to it. In a match it goes to the startup
// player, yet the chair record still decides whether the chair is taken.
void GameApp::SetChairSilver(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (!body.Has(0, kChangeSize)) return;
  const int32_t chair = body.Word(kChangeChair);
  if (body.Word(kChangeKind) == 0 || !ValidChair(chair) || chairs_[chair].UserId() == 0) return;
  if (IsMatch()) startupPlayers_[chair].SetSilver(body.Word(kChangeValue));
  else chairs_[chair].SetSilver(body.Word(kChangeValue));
  RefreshUserListBar();
  if (IGameFrame* f = GetGameFrame()) {
    f->RefreshShownPlayerDetail();
    // The frame gets the raw body only after the record is updated and the views are refreshed.
    f->OnDepositNotice(data, length);
  }
}

void GameApp::SetChairScore(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (!body.Has(0, kChangeSize)) return;
  const int32_t chair = body.Word(kChangeChair);
  // Kind 0 is accepted here, whereas SetChairSilver refuses it.
  if (body.Word(kChangeKind) < 0 || !ValidChair(chair) || chairs_[chair].UserId() == 0) return;
  if (IsMatch()) startupPlayers_[chair].SetMatchScore(body.Word(kChangeValue));
  else chairs_[chair].SetScore(body.Word(kChangeValue));
  RefreshUserListBar();
  if (IGameFrame* f = GetGameFrame()) f->RefreshShownPlayerDetail();
}

namespace {
// The common part of 211930 and 211931: false when the chair check rejects the change.
bool ApplyBalanceChange(GameApp& app, const BodyView& body, size_t chairOffset) {
  if (!body.Has(0, chairOffset + 4)) return false;
  const int32_t chair = body.Word(chairOffset);
  if (!ValidChair(chair)) return false;
  UserRecord& r = app.ChairRecord(chair);
  // The user in the message must be the one now sitting in the chair, or a late message for
  // someone who left would change the next player's balance.
  if (r.UserId() != body.Word(kBalanceUser)) return false;
  // A change for another destination or game alters nothing but still returns true, so the callers
  // pass the notice on. False is kept for a short body or a wrong chair or user.
  if (body.Word(kBalanceDestination) != kBalanceToGame || body.Word(kBalanceGameId) != app.GetGameId())
    return true;
  const int32_t currency = body.Word(kBalanceCurrency);
  const int32_t value = body.Word(kBalanceValue);
  // Currency 0 is silver and 1 is score. Other currencies are left unapplied, again with true, so
  // the bar is refreshed only after a real write.
  if (currency != 0 && currency != 1) return true;
  if (app.IsMatch()) {
    StartupPlayerRecord& p = app.StartupPlayer(chair);
    if (currency == 0) p.SetSilver(value);
    else p.SetMatchScore(value);
  } else if (currency == 0) {
    r.SetSilver(value);
  } else {
    r.SetScore(value);
  }
  app.RefreshUserListBar();
  return true;
}
}  // namespace

// The balance is applied first, so the frame's charge notice already finds the new value in the
// record.
void GameApp::OnPlayerValueChanged(const uint8_t* data, size_t length) {
  if (!ApplyBalanceChange(*this, BodyView(data, length), kBalanceChair)) return;
  if (IGameFrame* f = GetGameFrame()) f->OnChargeNotice(data, length);
}

// Takes the same path as OnPlayerValueChanged, but with the chair word at 152 and OnHook122 as the
// receiver, which does not depend on a frame.
void GameApp::OnPlayerValueChangedEx(const uint8_t* data, size_t length) {
  if (!ApplyBalanceChange(*this, BodyView(data, length), kBalanceChairEx)) return;
  OnHook122(data, length);
}

// The body is an array of fixed-size name entries indexed by chair.
void GameApp::OnNotify211910(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (body.length == 0) return;
  const int chairs = std::min(GetChairCount(), static_cast<int>(kMaxChairs));
  for (int c = 0; c < chairs; ++c) {
    const size_t at = kPlayerNameEntry * static_cast<size_t>(c);
    // One byte of an entry is enough to read it, so a body cut inside its last entry still yields
    // that partial name. Chairs past the end of the body keep their names.
    if (chairs_[c].UserId() == 0 || !body.Has(at, 1)) continue;
    // The entry's text, within the entry and the body; SetName cuts it to the 31 bytes of the
    // name field on a character boundary.
    chairs_[c].SetName(body.Text(at, kPlayerNameEntry));
  }
  // Forwarded for any body that is not empty, even if no name was set.
  if (IGameFrame* f = GetGameFrame()) f->ForwardEvent80000062(data, length);
}

// Returns 1 only when the avatar really changed; a bad body, an unknown user, a different chair or
// an equal avatar gives 0.
int GameApp::OnNotify211430(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (!body.Has(0, kUserChangeSize)) return 0;
  const int32_t userId = body.Word(0), chair = body.Word(4), avatar = body.Word(8);
  if (!ValidChair(chair) || avatar < 0) return 0;
  UserRecord* r = FindUser(userId);
  if (r == nullptr || r->Chair() != chair || r->Avatar() == avatar) return 0;
  // In a random-table room a seated player gets only changes of the own avatar applied; an
  // onlooker gets the others' too.
  if (IsRandomTableRoom() && !IsLookOn() && userId != GetUserId()) return 0;
  r->SetAvatar(avatar);
  RefreshUserListBar();
  IGameFrame* f = GetGameFrame();
  // The detail view is redrawn only if it shows this very user and the user is not an onlooker.
  if (f != nullptr && !IsLookOnUser(userId) && f->GetShownDetailUserId() == userId)
    f->RefreshShownPlayerDetail();
  return 1;
}

int GameApp::OnNotify211440(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (!body.Has(0, kUserChangeSize)) return 0;
  const int32_t userId = body.Word(0), chair = body.Word(4), flag = body.Word(8);
  if (!ValidChair(chair)) return 0;
  UserRecord* r = FindUser(userId);
  if (r == nullptr || r->Chair() != chair) return 0;
  const bool member = (r->Status() & kUserStatusMember) != 0;
  // The flag is compared as zero or nonzero, so 5 means the same as 1. A status that already
  // agrees returns 0.
  if (member == (flag != 0)) return 0;
  // Only the member bit is set or cleared; the other status bits keep their values.
  r->SetStatus(flag != 0 ? r->Status() | kUserStatusMember : r->Status() & ~kUserStatusMember);
  return 1;
}

// ---- Prompts ----

namespace {
// Without a safe box the user can only be told and sent out; with one, a box offers to move
// silver. The below argument picks the wording and the direction of the difference.
void PromptSilverRange(GameApp& app, const uint8_t* data, uint32_t length, bool below) {
  const BodyView body(data, length);
  if (!body.Has(0, kRangeSize)) return;
  const int32_t carried = body.Word(kRangeCarried), limit = body.Word(kRangeLimit);
  if (app.IsSafeBoxRoom() == 0) {
    app.ShowMessageAndQuit(below ? "对不起，您的银子不够啦！" : "客官，您的银子也太多了，快去存起来吧！",
                           10, 0x30, below ? "qjf没钱" : "qjf财神");
    return;
  }
  IGameFrame* frame = app.GetGameFrame();
  engine::EngineObject* root = frame ? frame->GetRootObject() : nullptr;
  // The input bar is needed because its id goes into the event of the confirm button. If it cannot
  // be found, no box appears.
  engine::Entity* inputBar = root && app.GetSubSystem() ? root->FindObjectByName(kSideInputBarName) : nullptr;
  if (inputBar == nullptr) return;
  // The difference is taken in 64 bits: hostile values must not overflow.
  const long long diff = below ? static_cast<long long>(limit) - carried
                               : static_cast<long long>(carried) - limit;
  char text[256];
  // Both formats take limit, carried and difference in the same order and with the same types, so
  // a change to one must be matched in the other. A limit of 1000 with 300 carried reports 700
  // missing.
  std::snprintf(text, sizeof text,
                below ? "本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%lld两,是否从保险箱划银？"
                      : "本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%lld两,是否将银子存入保险箱？",
                limit, carried, diff);
  // The limit passes through uint32_t so that a negative value is not sign-extended when uintptr_t
  // has 64 bits.
  engine::EngineEvent ok;
  engine::MakeEvent(&ok, inputBar->GetId(), kCmdInputBarTakeFromSafeBox,
                    static_cast<uintptr_t>(static_cast<uint32_t>(limit)), 0);
  app.ShowMessageBox(text, &ok, nullptr, 10, 0x35, "qjf财神");
}
}  // namespace

void GameApp::PromptSilverBelowMin(const uint8_t* data, uint32_t length) {
  PromptSilverRange(*this, data, length, true);
}

void GameApp::PromptSilverAboveMax(const uint8_t* data, uint32_t length) {
  PromptSilverRange(*this, data, length, false);
}

void GameApp::OnWelfareConfigResult(int result, const char* errorText, int32_t /*value*/,
                                    const uint8_t* /*record*/) {
  // A nonzero result is success and stays silent. Only a failure reaches the chat, with the
  // built-in text standing in for a null or empty error.
  if (result != 0) return;
  const std::string text = errorText && *errorText ? errorText : "获取低保活动配置失败!";
  AppendChatText(SystemNoticeLine(text).c_str());
}

void GameApp::OnSilverRewardResult(int result, const char* errorText, int32_t /*value*/,
                                   int32_t /*kind*/, int32_t amount) {
  // Zero is failure here too and becomes a chat line; success opens a message box with the amount
  // instead.
  if (result == 0) {
    const std::string text = errorText && *errorText ? errorText : "领取银子失败!";
    AppendChatText(SystemNoticeLine(text).c_str());
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, "已赠送银子%d两到%s中!", amount, "游戏");
  ShowMessageBox(text, nullptr, nullptr, 10, 0x34, "qjf财神");
}
