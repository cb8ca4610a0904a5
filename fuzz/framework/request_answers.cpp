// Every answer reader of the framework's requests against one hostile answer: the input's first
// byte picks the answer id from the codes the readers look at (or, past the list, takes the next
// four bytes as the id), the rest is the answer's data. The connection answers every request
// from the input instead of the network, so each request's answer handling runs over empty,
// short and oversized data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_utils.h"
#include "net/game_ids.h"

using namespace nbx::ids;

namespace {

class FuzzConnect : public CGameConnect {
 public:
  uint32_t answerId = 0;
  std::vector<uint8_t> answer;

  int SendRequest(std::string& errorText, uint32_t /*id*/, uint32_t& length, const void* /*data*/,
                  uint32_t& replyId, std::unique_ptr<uint8_t[]>& replyData,
                  int replyWanted) override {
    replyData.reset();
    length = 0;
    if (!replyWanted) return 1;
    replyId = answerId;
    if (!answer.empty()) {
      replyData = std::make_unique<uint8_t[]>(answer.size());
      std::memcpy(replyData.get(), answer.data(), answer.size());
      length = static_cast<uint32_t>(answer.size());
    }
    GetErrorText(errorText, replyId);
    return 1;
  }
};

class FuzzApp : public GameApp {
 public:
  FuzzApp() : GameApp("qdzv", 31353, 14, 0) {
    // Fixed adapters: the machine id never touches the user's configuration folder.
    SetEthernetAddressSource([] { return std::vector<std::vector<uint8_t>>{{1, 2, 3, 4, 5, 6}}; });
    CommandLine().userId = 42;
    CommandLine().displayName = "name";
    ChairRecord(1).SetUserId(42);
    Room().SetOptions(kRoomOptionSilver);
    Room().SetConfigs(static_cast<int32_t>(kRoomConfigSafeBox | kRoomConfigNoForcedQuit | kRoomConfig80));
    InitFrameButtonNames();
  }
  int GetChairCount() const override { return 3; }
  CGameConnect* GetConnect() override { return &connect; }
  GameDataBlock GetGameDataBlock2() override { return {block2, sizeof(block2)}; }
  FuzzConnect connect;
  uint8_t block2[64] = {};
};

const uint32_t kIds[] = {kReplyOk,           kReplyHandRunning,      kReplyRandomSeatWait,
                         kReplyLeaveRefused,  kReplyEnterWait,    kReplySilverBelowMin,
                         kReplySilverAboveMax, kReplyChangeTooSoon, kReplyRequestFailed,
                         kReplyAboveRoomMax, kReplyNoSilverInGame,   kReplyNotEnough,
                         kReplyBadParameter,  kReplyPlayingNoTransfer,      kReplyReadyNoTransfer,
                         kReplyBelowRoomMin, kReplyGiftHandsFirst,    kReplyGiftMinutesFirst,
                         kReplyGiftKeep,     kReplyTakeLocked,     kReplyDailyTakeLimit,
                         kReplyMonthlyTakeLimit, kReplyMaintenance};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzApp app;
  if (size == 0) return 0;
  FuzzConnect& c = app.connect;
  size_t pick = data[0];
  size_t used = 1;
  if (pick < std::size(kIds)) {
    c.answerId = kIds[pick];
  } else if (size >= 5) {
    c.answerId = uint32_t{data[1]} | uint32_t{data[2]} << 8 | uint32_t{data[3]} << 16 |
                 uint32_t{data[4]} << 24;
    used = 5;
  }
  c.answer.assign(data + used, data + size);

  std::string text;
  int32_t a = 0, b = 0, amount = 100, result = 0;
  uint32_t answerId = 0;
  uint8_t record32[32], record24[24], record124[124];
  c.CheckHandRunning();
  c.RequestGameData();
  c.CheckVersion(text, a, b);
  c.GetActiveConfig();
  c.CheckSilverRange(text);
  c.CheckSilverRangeAlt(text);
  c.RequestSilverReward(text, 5);
  c.LeaveGame(text, 42, 1);
  c.ChangeTable(text);
  c.SafeBoxOpen(text, record32);
  c.SafeBoxQueryPassword(text, record24, answerId);
  c.SafeBoxTake(text, 5, 7);
  c.SafeBoxSave(text, amount, answerId);
  c.RequestWelfareConfig(text, 1, record124);
  c.ClaimWelfare(text, 1, 0, result);
  c.ClaimWelfare2(text, 1, 1, result);
  return 0;
}
