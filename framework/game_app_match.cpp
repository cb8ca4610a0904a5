// The application's match state: the ranking block and its sort, the match status of the
// countdown answer, the begin and end of the match, the table of a new elimination round, the
// wait phases of the enter answers and the screens of the match log-in answers.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/event.h"
#include "engine/objects/entity.h"
#include "framework/body_reader.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"

using nbx::hall::StartupPlayerRecord;

namespace {

// Ranking header words and entry words (byte offsets).
constexpr size_t kRankCount = 4, kRankQualifying = 8, kRankQualifyFlag = 20;
constexpr size_t kEntryUser = 0, kEntryScore = 4, kEntrySilver = 8, kEntryRank = 12;

// Both values are stored in word 2 of matchStatus_, the slot kStatusState names. The countdown
// answer fills matchStatus_ from its own body, so the begin and over notices and the countdown
// share that array.
constexpr int kMatchStateRunning = 500;
constexpr int kMatchStateOver = 600;
constexpr int kStatusState = 2, kStatusNextGrade = 9;

// Each byte is widened to unsigned before its shift, so a high byte of 0x80 or more never shifts
// into a sign bit, and the pointer needs no alignment. The bytes 2C 01 00 00 read as 300.
int32_t ReadWord(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
void WriteWord(uint8_t* p, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A null target is dropped here, which lets callers pass GetSubSystem() or GetMainGame()
// unchecked. The event is a local and exists only while HandleEvent runs.
void SendEvent(engine::Entity* to, uint32_t code) {
  if (to == nullptr) return;
  engine::EngineEvent ev;
  engine::MakeEvent(&ev, 0, code, 0, 0);
  to->HandleEvent(&ev);
}

}  // namespace

int GameApp::GetMatchRankingCount() const {
  return std::clamp(ReadWord(ranking_.data() + kRankCount), 0, kMaxRankingEntries);
}

// Sorts the entries in place by ascending key. The user's own entry loses 10000000 and the first
// qualifyingCount entries lose 1000000 when the flag is set, so the own entry leads, then the
// qualifiers, then the rest. Own rank 57 gives -9999943, a qualifier of rank 3 gives -999997, and
// an unqualified rank 5 stays 5.
void GameApp::SortMatchRanking() {
  const int n = GetMatchRankingCount();
  if (n == 0) return;
  uint8_t* entries = ranking_.data() + kRankingHeaderSize;
  const bool qualifying = ReadWord(ranking_.data() + kRankQualifyFlag) != 0;
  const int32_t qualifyingCount = ReadWord(ranking_.data() + kRankQualifying);
  // Keys in 64 bits: the offsets below a rank must not overflow a hostile one.
  std::array<int64_t, kMaxRankingEntries> keys{};
  // The keys are complete before anything moves, because the qualifying test depends on the
  // position in which the entries arrived.
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = entries + kRankingEntrySize * i;
    keys[i] = ReadWord(e + kEntryRank);
    // The test for a nonzero own id keeps entries with user id 0 from being taken for the user
    // before an id is known.
    if (GetUserId() != 0 && ReadWord(e + kEntryUser) == GetUserId()) keys[i] -= 10000000;
    else if (qualifying && i < qualifyingCount) keys[i] -= 1000000;
  }
  // An exchange sort: equal keys keep their order.
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (keys[i] > keys[j]) {
        // The key and the entry bytes must move together, or later comparisons would judge an
        // entry by another one's key.
        std::swap(keys[i], keys[j]);
        std::swap_ranges(entries + kRankingEntrySize * i, entries + kRankingEntrySize * (i + 1),
                         entries + kRankingEntrySize * j);
      }
  SendEvent(GetSubSystem(), kCmdMatchRankingSorted);
  SendEvent(GetMainGame(), kCmdMatchRankingSorted);
}

// Returns 0 and keeps the stored ranking when the header is incomplete. Otherwise it stores the
// block, copies score, silver and rank into the matching startup players, and sorts, which also
// announces the new order.
int GameApp::OnMatchRankingNotice(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (!body.Has(0, kRankingHeaderSize)) return 0;
  // The count is bounded by the block's 100 entries and by the entries the body holds.
  const size_t fit = (body.length - kRankingHeaderSize) / kRankingEntrySize;
  // A negative count becomes 0 before the cast, where it would turn into a huge size. A count of
  // 120 in a body with 40 whole entries gives 40.
  const int n = static_cast<int>(std::min<size_t>(
      {static_cast<size_t>(std::max(body.Word(kRankCount), 0)), fit,
       static_cast<size_t>(kMaxRankingEntries)}));
  std::memcpy(ranking_.data(), data, kRankingHeaderSize + kRankingEntrySize * n);
  // The copied header still carries the sender's count. Without this overwrite
  // GetMatchRankingCount could cover entries that were never copied.
  WriteWord(ranking_.data() + kRankCount, n);
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = ranking_.data() + kRankingHeaderSize + kRankingEntrySize * i;
    if (StartupPlayerRecord* p = FindStartupPlayerToWrite(ReadWord(e + kEntryUser))) {
      p->SetMatchScore(ReadWord(e + kEntryScore));
      p->SetSilver(ReadWord(e + kEntrySilver));
      p->SetRank(ReadWord(e + kEntryRank));
    }
  }
  SortMatchRanking();
  return 1;
}

void GameApp::OnMatchBeginNotice(const uint8_t* data, size_t length) {
  matchStatus_[kStatusState] = kMatchStateRunning;
  if (IGameFrame* f = GetGameFrame()) f->OnMatchBegin(data, length);
}

// The state word changes before the event and the frame call, so a receiver that reads it already
// finds the match over.
void GameApp::OnMatchOverNotice(const uint8_t* data, size_t length) {
  matchStatus_[kStatusState] = kMatchStateOver;
  SendEvent(GetSubSystem(), kCmdMatchListStopClock);
  if (IGameFrame* f = GetGameFrame()) f->OnMatchOver(data, length);
}

// SetTableData rejects a bad body before it stores anything, so a 0 here leaves the old table in
// place with no round shown.
int GameApp::OnMatchTableDataNotice(const uint8_t* data, size_t length) {
  if (SetTableData(data, length) == 0) return 0;
  if (IGameFrame* f = GetGameFrame()) f->ShowEliminationRound(data, length);
  SetBusy();
  return 1;
}

void GameApp::OnMatchCountdown(const uint8_t* data, size_t length) {
  const BodyView body(data, length);
  if (!body.Has(0, kCountdownAnswerSize)) return;
  if (chairNo_ == -1) chairNo_ = 0;
  StartupPlayerRecord& own = startupPlayers_[0];
  std::memcpy(own.data(), data, 260);
  // Status word i lies at 260 + 4 * i, so the state (word 2) comes from offset 268 and the next
  // grade (word 9) from 296.
  for (int i = 0; i < kMatchStatusWords; ++i) matchStatus_[i] = body.Word(260 + 4 * static_cast<size_t>(i));
  own.SetI32(264, matchStatus_[kStatusNextGrade]);
  // The conversion comes last because it builds the chair record from the startup record, whose
  // word at 264 has only just been set.
  ConvertStartupPlayer(chairs_[0], own, 0, GetTableNo());
  if (IGameFrame* f = GetGameFrame()) f->StartMatchCountdown();
}

void GameApp::OnMatchWaitPhase1(const uint8_t* /*data*/, size_t /*length*/) {
  if (chairNo_ == -1) chairNo_ = 0;
  if (IGameFrame* f = GetGameFrame()) f->ShowMatchWaitPhase1();
}

void GameApp::OnMatchWaitPhase2(const uint8_t* /*data*/, size_t /*length*/) {
  if (chairNo_ == -1) chairNo_ = 0;
  SetBusy();
  if (IGameFrame* f = GetGameFrame()) f->ShowMatchWaitPhase2();
}

void GameApp::OnMatchWaitPhase3(const uint8_t* /*data*/, size_t /*length*/) {
  if (chairNo_ == -1) chairNo_ = 0;
  SetBusy();
  if (IGameFrame* f = GetGameFrame()) f->ShowMatchWaitPhase3();
}

// Each use defines a handler that calls the frame method of the same name, so a new screen needs
// that name in both GameApp and IGameFrame. Without a frame the answer is ignored.
#define QDZV_FRAME_SCREEN(name)                                  \
  void GameApp::name(const uint8_t* /*data*/, size_t /*length*/) { \
    if (IGameFrame* f = GetGameFrame()) f->name();               \
  }
QDZV_FRAME_SCREEN(ShowMatchNotSignedUp)
QDZV_FRAME_SCREEN(ShowMatchWashout)
QDZV_FRAME_SCREEN(ShowMatchEnded)
QDZV_FRAME_SCREEN(ShowMatchLate)
QDZV_FRAME_SCREEN(ShowMatchStarted)
QDZV_FRAME_SCREEN(ShowMatchSystemCancel)
QDZV_FRAME_SCREEN(ShowMatchSelfCancel)
QDZV_FRAME_SCREEN(ShowMatchWaitSignUpCheck)
QDZV_FRAME_SCREEN(ShowMatchSystemRejected)
#undef QDZV_FRAME_SCREEN

void GameApp::ShowTextAndQuit(const char* text) {
  // The wait must stay between showing the text and closing the window, or the window would go
  // before the text could be read.
  ShowWaitText(text ? text : "", 1);
  WaitOnUiThread(kTextAndQuitWaitMs);
  ShowWaitText("", 0);
  CloseMainWindow();
}
