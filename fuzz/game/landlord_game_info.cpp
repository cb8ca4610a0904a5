// The game-info store's body takers against one hostile body: the input's first byte picks the
// notification body the store takes (hand start, hand result, start record, section table, or
// all of them in turn), the rest is the body. Afterwards every reader runs, so a copy past a
// block or a section index taken from the body shows up under the sanitizers.
#include <cstddef>
#include <cstdint>

#include "game/landlord/landlord_game_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0] % 5;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  CLandlordGameInfo info;
  if (pick == 0 || pick == 4) info.StartHand(body, length);
  if (pick == 1 || pick == 4) info.SetHandResult(body, length);
  if (pick == 2 || pick == 4) info.MarkPlayerStarted(body, length);
  if (pick == 3 || pick == 4) info.SetDepositSections(body, length, 1000);

  volatile int64_t sink = 0;
  for (int c = -1; c <= CLandlordGameInfo::kStatusChairs; ++c) sink = sink + info.IsPlayerStarted(c);
  for (int i = -1; i <= CLandlordGameInfo::kSectionRecords; ++i)
    for (int32_t w : info.GetSection(i)) sink = sink + w;
  sink = sink + info.GetSection(info.GetCurrentSection())[CLandlordGameInfo::kSectionMinSilver];
  sink = sink + info.IsRazzMode() + info.GetRazzRank() + info.GetTurnSeconds() + info.IsPlaying() +
         info.GetHandResult()[CLandlordGameInfo::kHandResultBytes - 1];
  return 0;
}
