#include "tools/skingen/audio/midi.h"

#include <algorithm>
#include <string>

#include "tools/skingen/rng.h"

namespace skin {
namespace {

struct Event {
  uint32_t tick;
  int order;  // note-offs before note-ons at the same tick
  std::vector<uint8_t> bytes;
};

class Track {
 public:
  void Meta(uint32_t tick, uint8_t type, std::vector<uint8_t> data) {
    std::vector<uint8_t> b = {0xFF, type};
    Var(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    events_.push_back({tick, 0, std::move(b)});
  }
  void Program(uint8_t channel, uint8_t program) {
    events_.push_back({0, 1, {static_cast<uint8_t>(0xC0 | channel), program}});
  }
  void Control(uint8_t channel, uint8_t controller, uint8_t value) {
    events_.push_back({0, 1, {static_cast<uint8_t>(0xB0 | channel), controller, value}});
  }
  void Note(uint8_t channel, uint32_t tick, uint32_t length, int key, int velocity) {
    events_.push_back({tick,
                       2,
                       {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key),
                        static_cast<uint8_t>(velocity)}});
    events_.push_back(
        {tick + length, 0, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0}});
  }
  // The chunk, ended by an end-of-track event at `end`.
  std::vector<uint8_t> Chunk(uint32_t end) {
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> body;
    uint32_t now = 0;
    for (const Event& e : events_) {
      Var(body, e.tick - now);
      now = e.tick;
      body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    Var(body, end - now);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
    Be(chunk, static_cast<uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
  }
  static void Be(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

 private:
  static void Var(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t tmp[5];
    int n = 0;
    do {
      tmp[n++] = v & 0x7F;
      v >>= 7;
    } while (v);
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(tmp[i] | (i ? 0x80 : 0)));
  }
  std::vector<Event> events_;
};

}  // namespace

std::vector<uint8_t> DefaultMusic() {
  constexpr uint32_t q = kMusicDivision, bar = 4 * q, end = kMusicBars * bar;
  // Chords by bar: C, Am, F, G, four times over; roots as MIDI keys.
  const int roots[4] = {48, 45, 41, 43};
  const int thirds[4] = {4, 3, 4, 4};
  const int pentatonic[10] = {72, 74, 76, 79, 81, 84, 86, 88, 91, 93};

  Track tempo;
  tempo.Meta(0, 0x51, {(kMusicTempo >> 16) & 0xFF, (kMusicTempo >> 8) & 0xFF, kMusicTempo & 0xFF});
  tempo.Meta(0, 0x58, {4, 2, 24, 8});

  Track melody, koto, bass, pad, drums;
  melody.Program(0, 75);  // pan flute
  melody.Control(0, 7, 88);
  koto.Program(1, 107);
  koto.Control(1, 7, 70);
  bass.Program(2, 32);  // acoustic bass
  bass.Control(2, 7, 80);
  pad.Program(3, 48);  // string ensemble
  pad.Control(3, 7, 50);
  drums.Control(9, 7, 60);

  Rng rng(0x5EED);
  int pos = 2;  // index into the pentatonic scale
  for (uint32_t b = 0; b < kMusicBars; ++b) {
    const uint32_t t0 = b * bar;
    const int chord = b % 4, root = roots[chord];
    // The melody: a walk on the pentatonic scale in quarters and eighths; the last bar rests
    // on C so that the loop closes.
    if (b == kMusicBars - 1) {
      melody.Note(0, t0, 2 * q, 72, 84);
      melody.Note(0, t0 + 2 * q, 2 * q - 10, 84, 72);
    } else {
      uint32_t t = 0;
      while (t < bar) {
        const uint32_t len = (rng.Next() % 3 == 0) ? q / 2 : q;
        const uint32_t step = std::min(len, bar - t);
        pos = std::clamp(pos + static_cast<int>(rng.Next() % 5) - 2, 0, 9);
        if (rng.Next() % 7 != 0)
          melody.Note(0, t0 + t, step - 10, pentatonic[pos],
                      70 + static_cast<int>(rng.Next() % 25));
        t += step;
      }
    }
    // Koto arpeggio in eighths over the chord.
    const int arp[4] = {root + 12, root + 12 + thirds[chord], root + 19, root + 24};
    for (int i = 0; i < 8; ++i) koto.Note(1, t0 + i * q / 2, q / 2 - 10, arp[i % 4], 62);
    // Bass on beats 1 and 3, the pad holding the chord for the whole bar.
    bass.Note(2, t0, q * 2 - 20, root - 12 + 12, 90);
    bass.Note(2, t0 + 2 * q, q * 2 - 20, root + 7, 80);
    for (int k : {root + 12, root + 12 + thirds[chord], root + 19})
      pad.Note(3, t0, bar - 20, k, 48);
    // Wood blocks on the off-beats.
    for (int i = 0; i < 4; ++i) drums.Note(9, t0 + i * q + q / 2, q / 4, i % 2 ? 76 : 77, 55);
  }

  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  Track::Be(file, 6, 4);
  Track::Be(file, 1, 2);  // format 1
  Track::Be(file, 6, 2);  // tracks
  Track::Be(file, kMusicDivision, 2);
  for (Track* t : {&tempo, &melody, &koto, &bass, &pad, &drums}) {
    const std::vector<uint8_t> chunk = t->Chunk(end);
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  return file;
}

}  // namespace skin
