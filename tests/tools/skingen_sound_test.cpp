// The skin's sounds and music: every voice and effect the table plays, each a sane PCM wave the
// mixer loads, and the background music a MIDI file that loops on its 40-second bar line.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/sound/midi_stream_player.h"
#include "platform/text.h"
#include "tests/tools/skin_fixture.h"
#include "tools/skingen/audio/wav.h"

namespace {

// Returns the manifest names of all sound entries in manifest order, without the ".sound" ending
// that callers add for a lookup. Music must carry another kind: an entry listed here has to be a
// wave, so a MIDI file among them would fail the wave test.
std::vector<std::string> SoundNames() {
  std::vector<std::string> names;
  for (const skin::Item& it : skin::Manifest())
    if (it.kind == skin::Kind::Sound) names.push_back(it.name);
  return names;
}

TEST(SkinSound, EveryVoiceInBothVoicesAndEveryEffect) {
  const char* bases[] = {
      "2",    "3",       "4",      "5",   "6",      "7",      "8",         "9",       "10",
      "J",    "Q",       "K",      "A",   "Joke_s", "Joke",   "22",        "33",      "44",
      "55",   "66",      "77",     "88",  "99",     "1010",   "JJ",        "QQ",      "KK",
      "AA",   "D30",     "D31",    "D32", "Da",     "Shunzi", "liandui",   "feiji",   "D42",
      "Boom", "Huojian", "BuJiao", "F1",  "F2",     "F3",     "JiaoDizhu", "BuQiang", "QiangDizhu"};
  // Guards the table itself, so a row lost in an edit is noticed rather than silently shrinking
  // the test.
  ASSERT_EQ(std::size(bases), 45u);
  for (const char* b : bases) {
    int pack = -1;
    EXPECT_TRUE(skintest::Find(std::string(b) + ".sound", nullptr, nullptr, &pack)) << b;
    EXPECT_EQ(pack, static_cast<int>(skin::Pack::Male)) << b;
    // The female voice uses the same base behind a prefix and lies in its own pack, so each base
    // stands for two entries.
    EXPECT_TRUE(skintest::Find("female_" + std::string(b) + ".sound", nullptr, nullptr, &pack))
        << b;
    EXPECT_EQ(pack, static_cast<int>(skin::Pack::Female)) << b;
  }
  const char* effects[] = {"SndTouchButton",  "SndHitButton", "SndAhoo",        "SndHi",
                           "Snd_msg",         "snd_msg",      "SndSelectBlock", "SndFa",
                           "snd_ArrageTable", "Snd_HitCard",  "snd_sort",       "Snd_Throw",
                           "Snd_Pass",        "Snd_DealCard", "Snd_DealOver",   "Snd_Start",
                           "Snd_standoff",    "Snd_win",      "Snd_lose",       "Snd_kanpai",
                           "Snd_Bomb",        "Snd_feiji",    "Snd_rocket"};
  for (const char* e : effects)
    EXPECT_TRUE(skintest::Find(std::string(e) + ".sound", nullptr)) << e;
  // Names the delayed player refuses (32 characters or more) would never sound.
  for (const std::string& n : SoundNames()) EXPECT_LT(n.size(), 32u) << n;
}

TEST(SkinSound, EverySoundIsASaneWaveTheMixerLoads) {
  // The last argument 0 keeps a driver that the environment already names.
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card in the tests
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  // Rate, 16-bit samples and the single channel match what the waves are checked for below.
  ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
  for (const std::string& name : SoundNames()) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes;
    const skin::PackRecord* rec = nullptr;
    ASSERT_TRUE(skintest::Find(name + ".sound", &bytes, &rec));
    EXPECT_EQ(rec->type, skin::TypeOfExtension(".wav"));
    std::vector<int16_t> pcm;
    int rate = 0;
    ASSERT_TRUE(skintest::ReadWav(bytes, &pcm, &rate));
    EXPECT_EQ(rate, 22050);
    // One sample per frame, so the count over the rate is the length: 0.03 s needs at least 662
    // samples, and 2.5 s allows 55125.
    const double seconds = pcm.size() / 22050.0;
    EXPECT_GE(seconds, 0.03);
    EXPECT_LE(seconds, 2.5);
    int peak = 0, run = 0, longest = 0;
    double squares = 0;
    for (int16_t s : pcm) {
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      // Counts neighbouring samples at full scale. The test is >= because -32768 has the magnitude
      // 32768, one more than the positive limit. Any lower sample ends the run.
      run = std::abs(static_cast<int>(s)) >= 32767 ? run + 1 : 0;
      longest = std::max(longest, run);
      squares += static_cast<double>(s) * s;
    }
    // One loudness for all: the RMS of every sound within 1 dB of the common level, its peak
    // below full scale.
    const double rmsDb = 10 * std::log10(squares / pcm.size() / (32768.0 * 32768.0));
    EXPECT_NEAR(rmsDb, 20 * std::log10(skin::kLoudnessRms), 1.0);
    const double db = 20 * std::log10(peak / 32768.0);
    // -0.5 dB is a factor of about 0.944, which puts the highest allowed sample near 30935.
    EXPECT_LE(db, -0.5);
    EXPECT_LE(longest, 3);
    // The final 1 makes the mixer close the SDL_RWops even when loading fails. The bytes stay
    // owned by the vector and must outlive this call.
    Mix_Chunk* chunk =
        Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    EXPECT_GT(chunk->alen, 0u);
    Mix_FreeChunk(chunk);
  }
  Mix_CloseAudio();
  SDL_Quit();
}

// A reader of just enough of a Standard MIDI File to find its tempo and its length in ticks.
struct MidiFacts {
  int format = -1, tracks = 0, division = 0;
  uint32_t tempo = 0;
  uint32_t lastTick = 0;
  int trackEnds = 0;
  bool sysex = false;
};

// Walks the header and every track chunk, filling the facts as it goes. On false they may be
// partly filled, so callers must not use them.
bool ReadMidi(const std::vector<uint8_t>& f, MidiFacts* m) {
  // Reads n bytes, big-endian, as MIDI stores its numbers: 01 E0 gives 1 << 8 | 0xE0 = 480. It
  // checks no bounds itself.
  auto be = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | f[at + i];
    return v;
  };
  if (f.size() < 14 || std::memcmp(f.data(), "MThd", 4) != 0 || be(4, 4) != 6) return false;
  m->format = be(8, 2);
  m->tracks = be(10, 2);
  m->division = be(12, 2);
  size_t at = 14;
  for (int t = 0; t < m->tracks; ++t) {
    if (at + 8 > f.size() || std::memcmp(&f[at], "MTrk", 4) != 0) return false;
    const size_t end = at + 8 + be(at + 4, 4);
    if (end > f.size()) return false;
    size_t p = at + 8;
    uint32_t tick = 0;
    // Kept between events for running status: an event whose first byte has the top bit clear
    // reuses the last status. Each track starts afresh.
    uint8_t status = 0;
    // Reads a variable-length number, seven bits a byte, until a byte has its top bit clear. 81 48
    // gives 1 << 7 | 72 = 200.
    auto var = [&]() {
      uint32_t v = 0;
      while (p < end) {
        const uint8_t b = f[p++];
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) break;
      }
      return v;
    };
    while (p < end) {
      // Delta times add up to the absolute tick. The end-of-track event has one too, so a rest
      // after the last note counts towards the length.
      tick += var();
      if (p >= end) return false;
      if (f[p] & 0x80) status = f[p++];
      if (status == 0xFF) {
        const uint8_t type = f[p++];
        const uint32_t len = var();
        // The tempo is in microseconds per quarter note: 09 89 68 is 625000. A later tempo event
        // replaces an earlier one.
        if (type == 0x51 && len == 3) m->tempo = be(p, 3);
        if (type == 0x2F) ++m->trackEnds;
        p += len;
      } else if (status == 0xF0 || status == 0xF7) {
        m->sysex = true;
        p += var();
      } else {
        // Program change and channel pressure carry one data byte, the other channel messages two.
        // A wrong width here would put every later event out of step.
        p += (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      }
    }
    m->lastTick = std::max(m->lastTick, tick);
    at = end;
  }
  // Bytes left over after the last announced track make the file invalid.
  return at == f.size();
}

TEST(SkinSound, BackgroundMusicIsAFortySecondMidiLoop) {
  std::vector<uint8_t> bytes;
  const skin::PackRecord* rec = nullptr;
  int pack = -1;
  ASSERT_TRUE(skintest::Find("default.sound", &bytes, &rec, &pack));
  EXPECT_EQ(rec->type, skin::TypeOfExtension(".mid"));
  EXPECT_EQ(pack, static_cast<int>(skin::Pack::Common));
  MidiFacts m;
  ASSERT_TRUE(ReadMidi(bytes, &m));
  EXPECT_EQ(m.format, 1);
  EXPECT_EQ(m.trackEnds, m.tracks);
  EXPECT_FALSE(m.sysex);
  ASSERT_GT(m.division, 0);
  ASSERT_GT(m.tempo, 0u);
  // Ticks over division gives quarter notes. At 480 and 625000, 30720 ticks are 64 quarters of
  // 0.625 s, or 40 s. The formula holds for a single tempo throughout.
  const double seconds = m.lastTick / static_cast<double>(m.division) * m.tempo / 1e6;
  EXPECT_NEAR(seconds, 40.0, 1.0);
  // The loop restarts the file at its end, so the end lies on a bar line of 4/4.
  EXPECT_EQ(m.lastTick % (4 * m.division), 0u);
}

// The engine's MIDI player, with its buffer conversion reachable from the test.
class ConvertingPlayer : public engine::MidiStreamPlayer {
 public:
  int Convert(engine::StreamBuffer* buffer) { return ConvertToBuffer(0, buffer); }
  // Turns a parse error into a test failure that names the track, even if conversion carries on.
  void OnParseError(int track, const char* text) override {
    ADD_FAILURE() << "track " << track << ": " << text;
  }
};

TEST(SkinSound, EngineMidiPlayerConvertsTheMusicToItsEnd) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(skintest::Find("default.sound", &bytes));
  // Open takes ownership of its buffer, so it gets a copy of the vector's bytes.
  auto data = std::make_unique<uint8_t[]>(bytes.size());
  std::memcpy(data.get(), bytes.data(), bytes.size());
  ConvertingPlayer player;
  // Open reads the header and tracks and converts the first two buffers.
  ASSERT_NE(player.Open(std::move(data), static_cast<uint32_t>(bytes.size()), 0), 0);
  EXPECT_EQ(player.GetFormat(), 1u);
  EXPECT_EQ(player.GetDivision(), 480u);
  engine::StreamBuffer buffer;
  buffer.block = std::make_unique<uint8_t[]>(engine::kMidiBufferBytes);
  buffer.maxLength = engine::kMidiBufferBytes;
  int result = 0, buffers = 0;
  // The cap ends the test if conversion never finishes; the result is then still 0.
  while (buffers < 10000) {  // 40 s at 60 ms a buffer is under 700 buffers
    buffer.written = 0;
    buffer.timesUp = 0;
    result = player.Convert(&buffer);
    if (result != 0) break;
    ++buffers;
  }
  EXPECT_EQ(result, engine::kMidiDone);
  EXPECT_GT(buffers, 100);
  // 625000 microseconds a quarter note is 96 beats a minute.
  EXPECT_EQ(player.GetTempo(), 625000u);
  player.Stop(0);
}

}  // namespace
