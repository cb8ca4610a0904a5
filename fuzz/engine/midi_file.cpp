// Feeds arbitrary bytes to the MIDI file player as a file in memory and, when it is accepted,
// plays it to its end (or for a bounded time) into a sink that only counts, so that the whole
// conversion of the tracks into stream buffers runs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/sound/midi_stream_player.h"
#include "platform/midi_out.h"
#include "platform/sync.h"

namespace {

class CountingSink : public plat::MidiSink {
 public:
  void Deliver(const plat::MidiOutEvent&) override { ++events_; }
  void Silence() override {}
  bool Paced() const override { return false; }

 private:
  uint64_t events_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    plat::SetMidiSinkFactory([] { return std::make_unique<CountingSink>(); });
    return true;
  }();
  (void)installed;
  if (size > 1 << 20) return 0;
  auto copy = std::make_unique<uint8_t[]>(size + 1);
  if (size > 0) std::memcpy(copy.get(), data, size);
  engine::MidiStreamPlayer player;
  if (!player.Open(std::move(copy), static_cast<uint32_t>(size), 0)) return 0;
  if (!player.Play(0)) return 0;
  for (int i = 0; i < 2000 && player.IsPlaying(); ++i) plat::SleepMs(1);
  player.Stop(0);
  return 0;
}
