// The replay loader and player over one hostile file: the input's first byte picks the format
// (even: ordinary tables, odd: matches), the rest is the file. A file that loads is stepped to
// its end, seeked back to its middle and stepped back once, so every record and the key record
// are walked over.
#include <cstddef>
#include <cstdint>

#include "framework/game_app.h"
#include "panels/replay_panel.h"

namespace {

class FuzzApp : public GameApp {
 public:
  FuzzApp() : GameApp("qdzv", 31353, 14, 0) {}
  int GetChairCount() const override { return 3; }
};

class CountingDispatcher : public IReplayDispatcher {
 public:
  void DispatchRecord(uint32_t id, const uint8_t* data, uint32_t length) override {
    // Touch every byte handed over, so that a record running past the image shows.
    for (uint32_t i = 0; i < length; ++i) sum += data[i];
    sum += id;
  }
  void ResetView(bool) override { ++resets; }
  uint64_t sum = 0;
  int resets = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (replay::kMaxReplayFileBytes + 1u)) return 0;
  static FuzzApp app;
  app.SetMatchClient(data[0] & 1);
  std::unique_ptr<CReplayPanel> panel;
  if (data[0] & 1) {
    panel = std::make_unique<CReplayV2>();
  } else {
    panel = std::make_unique<CReplayV1>();
  }
  CountingDispatcher sink;
  panel->SetDispatcher(&sink);
  if (panel->LoadReplay(data + 1, static_cast<uint32_t>(size - 1)) != 1) return 0;
  panel->Reset();
  while (panel->StepReplay() != -1) {
  }
  panel->SeekToTime(panel->GetLastRecordTime() / 2);
  panel->StepBack();
  panel->SeekToTime(0xFFFFFFFFu);
  for (int i = -1; i < 9; ++i) panel->GetPlayerRecord(i);
  panel->GetKeyRecord();
  return 0;
}
