// The landlord notification handler against hostile bodies. Byte 0 picks the id (every id the
// card game and the landlord game take, a few of the framework's and one nobody takes), byte 1
// sets the application's switches (busy, replay, recording, refusing card-view requests, a match),
// the rest is the body, copied to a buffer of exactly its size. The view behind the handler reads
// every body it gets to the end of that body's layout, so a body let through shorter than what
// the view reads, or a count let through larger than its bound, shows up under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_notify.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/notify_bodies.h"
#include "net/game_ids.h"
#include "net/nbx_log.h"

namespace {

using namespace nbx::ids;
namespace nb = notify_bodies;

volatile uint32_t sink = 0;

void Touch(const uint8_t* body, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i < n; ++i) s += body[i];
  sink = sink + s;
}
int32_t Word(const uint8_t* body, size_t offset) {
  int32_t v;
  std::memcpy(&v, body + offset, 4);
  return v;
}
bool IsChair(int32_t c, bool mayBeNone) { return (c >= 0 && c < nb::kChairs) || (mayBeNone && c == -1); }
void Require(bool ok) {
  if (!ok) __builtin_trap();
}

// Reads each body as the views do: up to the end of its layout, and its chairs and counts
// where the layout has them.
class ReadingView : public CLandlordView {
 public:
  void OnCardsThrown(const uint8_t* b, size_t /*n*/) override {
    Touch(b, nb::kThrownRecordBytes);
    const int32_t n = Word(b, nb::kThrowCountByte);
    Require(n >= 0 && n <= nb::kMaxHandCards);
    Require(IsChair(Word(b, nb::kThrowChairByte), true));
  }
  void OnPass(const uint8_t* b, size_t /*n*/) override {
    Touch(b, nb::kPassBytes);
    Require(IsChair(Word(b, nb::kPassChairByte), true));
  }
  void OnCardsShown(const uint8_t* b, size_t /*n*/) override {
    const int32_t n = Word(b, nb::kShownCountByte);
    Require(n >= 0 && n <= nb::kMaxHandCards && IsChair(Word(b, nb::kShownChairByte), false));
    Touch(b, nb::kShownCardsByte + 4 * static_cast<size_t>(n));
  }
  void OnMatchWaitPhase2() override {}
  void OnPlayerStarted(int chair) override { Require(IsChair(chair, false)); }
  void OnCardViewAnswer(const uint8_t* b, size_t /*n*/) override { Touch(b, nb::kCardViewAnswerBytes); }
  void OnCardViewRequest(const uint8_t* b, size_t /*n*/) override { Touch(b, nb::kCardViewAskBytes); }
  void OnTableMessage(const uint8_t* b, size_t /*n*/) override {
    const int32_t n = Word(b, nb::kMessageLengthByte);
    Require(n >= 0);
    Touch(b, nb::kMessageDataByte + static_cast<size_t>(n));
  }
  void OnAuction(const uint8_t* b, size_t /*n*/) override { Touch(b, nb::kBidBytes); }
  void OnAuctionFinished(const uint8_t* b, size_t /*n*/) override {
    Touch(b, nb::kAuctionEndBytes);
    Require(IsChair(Word(b, nb::kAuctionLastChairByte), false));
  }
  void OnRobAuction(const uint8_t* b, size_t /*n*/) override { Touch(b, nb::kCallRobBytes); }
  void OnRobAuctionFinished(const uint8_t* b, size_t /*n*/) override { Touch(b, nb::kCallRobEndBytes); }
  void OnWelfareBroadcast(const uint8_t* b, size_t /*n*/) override { Touch(b, nb::kWelfareBroadcastBytes); }
  void OnDepositSectionResult(const uint8_t* b, size_t /*n*/) override { Touch(b, nb::kSectionResultBytes); }
  void OnDepositSectionUpdate(const uint8_t* b, size_t /*n*/) override { Touch(b, nb::kSectionUpdateBytes); }
  void RecordNotify(uint32_t, const uint8_t* b, size_t n) override { Touch(b, n); }
};

class FuzzApp : public CLandlordApp {
 public:
  engine::Entity* GetMainGame() const override { return &view; }
  int HasRoomExtFlag20000() const override { return recording; }

  mutable ReadingView view;
  int recording = 0;
};

const uint32_t kIds[] = {
    kPushReady, kPushForcedLeave, kPushPlayerValues, kPushDeal, kPushResult, kPushGameData,
    kPushChat, kPushOffline, kPushTableStatus, kPushBid, kPushLandlord, kPushThrow, kPushPass,
    kPushGameMessage, kPushCardViewRequest, kPushCardViewAnswer, kPushCardsShown,
    kPushWelfareBroadcast, kPushChargeUrl, kPushSections, kPushSectionResult, kPushSectionUpdate,
    kPushNoMatchFound, kPushCallRob, kPushCallRobEnd, kPushSystemNotice, 1,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzApp* app = [] {
    NbxLogInit(nullptr, kNbxLogLineEnd);  // refusals are not written to a file here
    auto* a = new FuzzApp;
    return a;
  }();
  if (size < 2) return 0;
  const uint32_t id = kIds[data[0] % (sizeof kIds / sizeof kIds[0])];
  const uint8_t flags = data[1];
  if (flags & 0x01) app->SetBusy(); else app->ClearBusy();
  app->SetReplayMode(flags & 0x02);
  app->recording = (flags & 0x04) ? 1 : 0;
  app->Settings().rejectKanPaiAsk = (flags & 0x08) ? 1 : 0;
  app->SetMatchClient(flags & 0x10);
  const size_t length = size - 2;
  std::unique_ptr<uint8_t[]> body(length ? new uint8_t[length] : nullptr);
  if (length) std::memcpy(body.get(), data + 2, length);
  CGameNotify* notify = app->GetNotify();
  notify->Dispatch(id, body.get(), static_cast<uint32_t>(length));
  notify->AfterDispatch(id, body.get(), static_cast<uint32_t>(length));
  const CLandlordGameInfo& s = *app->GetGameInfo();
  sink = sink + static_cast<uint32_t>(s.GetBankerChair() + s.GetCurrentChair() + s.GetTableStatus() +
                                      s.GetSection(s.GetCurrentSection())[1]) +
         static_cast<uint32_t>(app->GetChargeUrl().size());
  return 0;
}
