// Feeds arbitrary bytes to every hall-record decoder.
#include "net/hall_records.h"

#include <cstddef>
#include <cstdint>

// Each decoder gets the same whole input, with no selector byte, so one input can exercise several
// of them. The two startup records also go through an encode and a second decode; the others are
// only decoded, two with an accessor call afterwards.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nbx::hall;
  if (auto d = HallStartupData::Decode(data, size)) {
    // What decodes must encode to an image that decodes again.
    std::vector<uint8_t> again = d->Encode();
    // An empty encoding is tolerated here, unlike for the match record below.
    if (!again.empty() && !HallStartupData::Decode(again.data(), again.size())) __builtin_trap();
  }
  if (auto m = MatchStartupData::Decode(data, size)) {
    std::vector<uint8_t> again = m->Encode();
    if (!MatchStartupData::Decode(again.data(), again.size())) __builtin_trap();
  }
  if (auto a = DecodeRecord<SignAnswer>(data, size)) (void)a->Sign();
  if (auto u = DecodeRecord<UrlRecord>(data, size)) (void)u->Url();
  (void)DecodeRecord<LeaveRecord>(data, size);
  (void)DecodeRecord<RoomSwitchRecord>(data, size);
  (void)DecodeRecord<PlayerLeftRecord>(data, size);
  return 0;
}
