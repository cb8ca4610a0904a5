// Feeds arbitrary request words (plays, passes, bids, view requests) from one client into a
// dealt landlord table: nothing may crash, read or write out of bounds, and the deck must stay
// whole whatever the requests say.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "table/array_utils.h"
#include "table/landlord_table.h"
#include "tests/table/seeded_random.h"

namespace {

int32_t Word(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ManualClock clock{1000000};
  plat::ScopedClock cs(clock);
  SeededRandom random;
  ScopedRandomSource rs(random);
  LandlordTable t;
  for (int c = 0; c < 3; ++c) {
    auto u = std::make_unique<TableUser>();
    u->userId = 1 + c;
    u->chair = c;
    t.AddUser(std::move(u));
  }
  int out = -1;
  if (t.StartGame(&out, StartGameArgs{}) != kStartOk) std::abort();
  size_t pos = 0;
  // Each request: one kind byte, then up to 16 words; missing bytes count as zero.
  while (pos < size) {
    const uint8_t kind = data[pos++] % 5;
    int32_t words[16] = {};
    for (int i = 0; i < 16 && pos + 4 <= size; ++i, pos += 4) words[i] = Word(data + pos);
    switch (kind) {
      case 0: {
        ThrowRequest r;
        for (int i = 0; i < 16; ++i) r.w[i] = words[i];
        for (int i = 0; i < 12; ++i) r.Cards()[i] = words[4 + i] % 60;
        if (t.CheckThrow(r)) {
          t.ApplyThrow(r);
          PlayResult res;
          t.AfterThrow(res);
        }
        break;
      }
      case 1: {
        PassRequest p;
        p.w[PassRequest::kChair] = words[0];
        if (t.CheckPass(p)) {
          t.OnPass(p);
          PlayResult res;
          t.AfterPass(res);
        }
        break;
      }
      case 2: {
        BidRequest b;
        for (int i = 0; i < 6; ++i) b.w[i] = words[i];
        int finished = 0;
        if (t.OnBid(b, &finished) && finished) t.OnLandlordSet();
        break;
      }
      case 3: {
        static LandlordGameData view;
        const size_t bytes = static_cast<uint32_t>(words[2]) % (sizeof(view) + 1);
        t.BuildChairView(reinterpret_cast<int32_t*>(&view), bytes, words[0], words[1]);
        t.BuildDealData(reinterpret_cast<int32_t*>(&view), bytes % 193, words[0], words[1]);
        break;
      }
      default:
        clock.Advance(static_cast<uint32_t>(words[0]) % 100000);
        break;
    }
  }
  if (!t.CheckDeck()) std::abort();
  return 0;
}
