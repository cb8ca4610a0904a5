// The MIDI file player: generated files played into a recording sink, checked event by event.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/sound/midi_stream_player.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "tests/engine/sound_fixtures.h"

namespace {

using engine::MidiStreamPlayer;
using soundtest::Smf;
using soundtest::Track;

// Keeps the parse errors the player reports through its virtual hook. The tests only sleep while a
// file plays, so playback runs on another thread, and both sides take the mutex before touching
// the list.
class TestPlayer : public MidiStreamPlayer {
 public:
  void OnParseError(int track, const char* text) override {
    // Stored as "track: text", for example "0: Meta event truncated", the form the malformed-file
    // cases compare whole.
    std::lock_guard lock(mutex);
    errors.push_back(std::to_string(track) + ": " + text);
  }
  std::vector<std::string> Errors() {
    // Returns a copy made under the lock, so the caller holds no reference into a list that may
    // still grow.
    std::lock_guard lock(mutex);
    return errors;
  }
  std::mutex mutex;
  std::vector<std::string> errors;
};

// A channel message reduced to what most tests compare. The word packs the status in the low byte,
// then the first and second data byte: 0x643C90 is note on 0x90, key 60 (0x3C), velocity 100
// (0x64).
struct Note {
  uint64_t tick;
  uint32_t word;
  friend bool operator==(const Note&, const Note&) = default;
};

// GoogleTest prints mismatching notes through this. The stream is set back to decimal so that the
// next tick is not printed in hex.
std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << "{" << n.tick << ", 0x" << std::hex << n.word << std::dec << "}";
}

// Drops the microsecond times, so a comparison made with the result checks ticks and words alone.
std::vector<Note> Ticks(const std::vector<plat::MidiOutEvent>& events) {
  std::vector<Note> out;
  for (const auto& e : events) out.push_back({e.tick, e.word});
  return out;
}

// Opens the file, plays it once to its end and returns the channel messages it sent.
std::vector<Note> PlayOnce(const std::vector<uint8_t>& file, TestPlayer* player = nullptr) {
  // The scope comes before the local player: the recording sink must be in place before the player
  // opens a stream, and locals are destroyed in reverse order, so the player goes first.
  soundtest::SinkScope scope;
  TestPlayer own;
  // A caller passes its own player when it wants to question it after the play; otherwise the
  // local one serves.
  TestPlayer& p = player ? *player : own;
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
  EXPECT_EQ(p.Open(soundtest::Copy(file), static_cast<uint32_t>(file.size()), 0), 1);
  EXPECT_EQ(p.Play(0), 1);
  EXPECT_TRUE(soundtest::WaitFor([&] { return !p.IsPlaying(); }));
  return Ticks(scope.Notes());
}

// Covers one-byte and two-byte messages, running status, and deltas adding up: 0, 0, 96, 192, 192,
// 240. A message with one data byte leaves the third byte of the word zero, as in 0x05C0.
TEST(MidiPlayerTest, Format0RunningStatusAndTiming) {
  Track t;
  t.Ev(0, {0xC0, 5})               // program change: one data byte
      .Ev(0, {0x90, 60, 100})      // note on
      .Ev(96, {62, 90})            // running status
      .Ev(96, {0x80, 60, 0})       // note off
      .Ev(0, {62, 0})              // running status after a new status
      .Ev(48, {0xE0, 0x00, 0x40})  // pitch bend
      .End();
  const auto notes = PlayOnce(Smf(0, 96, {t}));
  const std::vector<Note> want{{0, 0x05C0},   {0, 0x643C90}, {96, 0x5A3E90},
                               {192, 0x3C80}, {192, 0x3E80}, {240, 0x4000E0}};
  EXPECT_EQ(notes, want);
}

// Deltas count within their own track, so a plays at 0, 100 and 200 and b at 50 and 100. The track
// between them ends at once and must not stop the other two.
TEST(MidiPlayerTest, Format1TracksMergeInTimeOrder) {
  Track a, b, empty;
  a.Ev(0, {0x90, 60, 1}).Ev(100, {0x90, 61, 1}).Ev(100, {0x90, 62, 1}).End();
  b.Ev(50, {0x91, 70, 1}).Ev(50, {0x91, 71, 1}).End(300);
  empty.End();
  const auto notes = PlayOnce(Smf(1, 96, {a, empty, b}));
  // On equal ticks the earlier track goes first.
  const std::vector<Note> want{
      {0, 0x013C90}, {50, 0x014691}, {100, 0x013D90}, {100, 0x014791}, {200, 0x013E90}};
  EXPECT_EQ(notes, want);
}

// With 480 ticks to the quarter, tick 480 falls at 500000 us; the tempo is then halved to 250000,
// so tick 960 falls at 750000 us. A tempo event has 1 in its top byte and the microseconds per
// quarter below: 0x0107A120 is 500000.
TEST(MidiPlayerTest, TempoChangesBecomeStreamTempoEvents) {
  soundtest::SinkScope scope;
  Track t;
  t.Tempo(0, 500000).Ev(480, {0x90, 60, 1}).Tempo(0, 250000).Ev(480, {0x80, 60, 0}).End();
  TestPlayer p;
  const auto file = Smf(0, 480, {t});
  ASSERT_EQ(p.Open(soundtest::Copy(file), file.size(), 0), 1);
  ASSERT_EQ(p.Play(0), 1);
  ASSERT_TRUE(soundtest::WaitFor([&] { return !p.IsPlaying(); }));
  std::vector<std::pair<uint32_t, uint64_t>> seen;  // word, time in microseconds
  // Reads the sink directly, since Notes() would leave the tempo events out.
  for (const auto& e : scope.Sink().Events()) seen.emplace_back(e.word, e.timeUs);
  const std::vector<std::pair<uint32_t, uint64_t>> want{
      {0x0107A120, 0}, {0x013C90, 500000}, {0x0103D090, 500000}, {0x3C80, 750000}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(p.GetTempo(), 250000u);
  EXPECT_EQ(p.GetBufferTicks(), 115u);  // 480 x 60000 / 250000
}

// A buffer spans about 60 ms of music, so its length in ticks is division x 60000 / tempo. Play is
// not called here: Open alone must have read the tempo event.
TEST(MidiPlayerTest, BufferLengthFollowsTheTempo) {
  soundtest::SinkScope scope;
  Track t;
  t.Tempo(0, 500000).Ev(10, {0x90, 60, 1}).End();
  TestPlayer p;
  const auto file = Smf(0, 480, {t});
  ASSERT_EQ(p.Open(soundtest::Copy(file), file.size(), 0), 1);
  // 480 x 60000 / 500000 = 57.6, cut to 57; converted while the stream is prepared.
  EXPECT_EQ(p.GetBufferTicks(), 57u);
  EXPECT_EQ(p.GetDivision(), 480u);
  EXPECT_EQ(p.GetTrackCount(), 1u);
}

// A dropped event still passes its delta on: the five deltas of 10 put the note off at tick 50.
// The length byte in each dropped event says how many bytes to skip.
TEST(MidiPlayerTest, SysExAndMetaEventsAreDroppedWithoutLosingTime) {
  Track t;
  t.Ev(0, {0x90, 60, 1})
      .Ev(10, {0xF0, 0x03, 0x7E, 0x7F, 0xF7})              // SysEx
      .Ev(10, {0xFF, 0x01, 0x04, 't', 'e', 'x', 't'})      // text
      .Ev(10, {0xF7, 0x01, 0x00})                          // SysEx continuation
      .Ev(10, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08})  // time signature
      .Ev(10, {0x80, 60, 0})
      .End();
  EXPECT_EQ(PlayOnce(Smf(0, 96, {t})), (std::vector<Note>{{0, 0x013C90}, {50, 0x3C80}}));
}

TEST(MidiPlayerTest, EmptyFilesPlayNothingAndEnd) {
  Track ended;
  ended.End();
  // Tracks without a single byte, a track holding just its end marker, and a header announcing no
  // tracks. Each must open and start normally, then end by itself.
  for (const auto& file : {Smf(1, 96, {Track(), Track()}), Smf(0, 96, {ended}), Smf(1, 96, {})}) {
    soundtest::SinkScope scope;
    TestPlayer p;
    ASSERT_EQ(p.Open(soundtest::Copy(file), file.size(), 0), 1);
    ASSERT_EQ(p.Play(0), 1);
    EXPECT_TRUE(soundtest::WaitFor([&] { return !p.IsPlaying(); }));
    EXPECT_TRUE(scope.Notes().empty());
  }
}

// A change of controller 7 is posted to the window given to Open, with the player's address in w
// and volume << 16 | channel in l. The volume is scaled from 0..127 to 0..100.
TEST(MidiPlayerTest, VolumeControllerIsReportedToTheNotifyWindow) {
  soundtest::SinkScope scope;
  std::vector<std::pair<uintptr_t, intptr_t>> posted;
  // The handler writes to a local by reference, so the window is removed before the test returns.
  const plat::WindowId window = plat::MakeWindow([&](plat::Message& m) -> intptr_t {
    if (m.code == engine::kMsgMidiVolume) posted.emplace_back(m.w, m.l);
    return 0;
  });
  Track t;
  t.Ev(0, {0xB3, 7, 127}).Ev(10, {0xB0, 7, 64}).Ev(10, {0xB3, 10, 5}).End();
  TestPlayer p;
  const auto file = Smf(0, 96, {t});
  ASSERT_EQ(p.Open(soundtest::Copy(file), file.size(), window), 1);
  ASSERT_EQ(p.Play(0), 1);
  ASSERT_TRUE(soundtest::WaitFor([&] { return !p.IsPlaying(); }));
  EXPECT_EQ(p.GetChannelVolume(3), 100);
  EXPECT_EQ(p.GetChannelVolume(0), 50);  // 64 x 100 / 127
  // Channel 5 has no volume event in the file and reads as full volume.
  EXPECT_EQ(p.GetChannelVolume(5), 100);
  // Only controller 7 asks for a report; the sink gets the words without the report flag.
  EXPECT_EQ(Ticks(scope.Notes()),
            (std::vector<Note>{{0, 0x7F07B3}, {10, 0x4007B0}, {20, 0x050AB3}}));
  // Messages are handled when this thread dispatches them, so the wait has to run the dispatch
  // itself.
  ASSERT_TRUE(soundtest::WaitFor([&] {
    plat::DispatchReady();
    return posted.size() >= 2;
  }));
  // Converted to the base class first, because the address posted is that of the base object.
  const auto self = reinterpret_cast<uintptr_t>(static_cast<MidiStreamPlayer*>(&p));
  // Channel 3 at 127 gives 100, so l is 0x640003.
  EXPECT_EQ(posted[0], std::make_pair(self, static_cast<intptr_t>(100 << 16 | 3)));
  EXPECT_EQ(posted[1], std::make_pair(self, static_cast<intptr_t>(50 << 16 | 0)));
  plat::RemoveWindow(window);
}

TEST(MidiPlayerTest, EventsKeepTheirTimesAcrossManyBuffers) {
  // Far more events than two buffers hold, without a tempo event (each buffer then covers only a
  // few ticks), and spaced so that every buffer boundary falls between two deltas.
  Track t;
  std::vector<Note> want;
  uint64_t tick = 0;
  for (int i = 0; i < 300; ++i) {
    // Deltas run through 1 to 7 and repeat, so notes do not line up with a fixed buffer length.
    // The key wraps at 128 because a data byte has seven bits.
    const uint32_t delta = 1 + i % 7;
    tick += delta;
    t.Ev(delta, {0x90, static_cast<uint8_t>(i % 128), 1});
    want.push_back({tick, 0x010090u | static_cast<uint32_t>(i % 128) << 8});
  }
  t.End();
  EXPECT_EQ(PlayOnce(Smf(0, 96, {t})), want);

  // At this tempo a buffer spans 96 x 60000 / 100000 = 57 ticks, just over the 50 between notes,
  // so buffers hold very few notes and deltas keep crossing their edges.
  Track fast;
  std::vector<Note> wantFast;
  fast.Tempo(0, 100000);
  for (int i = 0; i < 300; ++i) {
    // The first delta is 0, which puts note i at tick i x 50.
    fast.Ev(i == 0 ? 0 : 50, {0x91, 1, 1});
    wantFast.push_back({static_cast<uint64_t>(i) * 50, 0x010191});
  }
  fast.End();
  EXPECT_EQ(PlayOnce(Smf(0, 96, {fast})), wantFast);
}

TEST(MidiPlayerTest, MalformedFilesAreRefused) {
  // Offsets used below: header length at 4 to 7, track count at 10 and 11, division at 12 and 13,
  // "MTrk" at 14 and the track length at 18 to 21. Numbers are big-endian, so changing the last
  // byte changes the value by small steps.
  const auto good = Smf(0, 96, {Track().Ev(0, {0x90, 60, 1}).End()});
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* parseError;  // null when none is expected
  };
  std::vector<Case> cases;
  auto bad = good;
  bad[0] = 'X';
  cases.push_back({"not MThd", bad, nullptr});
  bad = good;
  bad[7] = 7;
  cases.push_back({"header length 7", bad, nullptr});
  bad = good;
  bad[14] = 'X';
  cases.push_back({"not MTrk", bad, nullptr});
  bad = good;
  // The track now claims 9 bytes where 8 follow.
  bad[21] = static_cast<uint8_t>(bad[21] + 1);
  cases.push_back({"track past the end", bad, nullptr});
  // Twelve bytes end just before the division field.
  cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 12), nullptr});
  cases.push_back({"track count too high",
                   [&] {
                     // The header promises two tracks, but the file holds one.
                     auto f = good;
                     f[11] = 2;
                     return f;
                   }(),
                   nullptr});
  // The first event starts with a data byte, and no earlier status exists for it to reuse.
  cases.push_back({"missing running status", Smf(0, 96, {Track().Ev(0, {60, 1}).End()}),
                   "0: Reference to missing running status."});
  // 0x80 has the continuation bit set, so the length needs another byte that the track does not
  // have.
  cases.push_back({"SysEx length", Smf(0, 96, {Track().Ev(0, {0xF0, 0x80})}),
                   "0: SysEx event truncated (length)"});
  cases.push_back(
      {"SysEx data", Smf(0, 96, {Track().Ev(0, {0xF0, 0x05, 1, 2})}), "0: SysEx event truncated"});
  cases.push_back({"meta length", Smf(0, 96, {Track().Ev(0, {0xFF, 0x01})}),
                   "0: Meta event truncated (length)"});
  cases.push_back({"meta data", Smf(0, 96, {Track().Ev(0, {0xFF, 0x01, 0x09, 'a'})}),
                   "0: Meta event truncated"});
  cases.push_back({"system status", Smf(0, 96, {Track().Ev(0, {0xF2, 1, 1}).End()}), nullptr});
  cases.push_back({"short channel message", Smf(0, 96, {Track().Ev(0, {0x90, 60})}), nullptr});
  // Raw is needed because Ev would encode a proper delta. Four bytes with the continuation bit set
  // exceed the four-byte limit of a MIDI variable-length number.
  cases.push_back(
      {"first delta too long", Smf(0, 96, {Track().Raw({0xFF, 0xFF, 0xFF, 0xFF, 0})}), nullptr});
  cases.push_back({"zero division", Smf(0, 0, {Track().Ev(0, {0x90, 60, 1}).End()}), nullptr});
  for (const Case& c : cases) {
    soundtest::SinkScope scope;
    TestPlayer p;
    // These errors surface in Open because it already converts the start of the file. EXPECT with
    // the case name lets the remaining cases run after a failure.
    EXPECT_EQ(p.Open(soundtest::Copy(c.file), c.file.size(), 0), 0) << c.name;
    if (c.parseError) {
      EXPECT_EQ(p.Errors(), std::vector<std::string>{c.parseError}) << c.name;
    }
    // A refused player plays nothing and goes away cleanly.
    p.Play(0);
    EXPECT_FALSE(p.IsPlaying()) << c.name;
  }
  // A player that already has a file refuses a second Open.
  TestPlayer twice;
  ASSERT_EQ(twice.Open(soundtest::Copy(good), good.size(), 0), 1);
  EXPECT_EQ(twice.Open(soundtest::Copy(good), good.size(), 0), 0);
}

// Unlike the cases above, the bad status 0xF4 comes after 200 notes, beyond what Open converts, so
// Open succeeds and the error is met during play.
TEST(MidiPlayerTest, ACorruptEventLaterInTheFileEndsThePlay) {
  Track t;
  for (int i = 0; i < 200; ++i) t.Ev(1, {0x90, 60, 1});
  t.Ev(1, {0xF4});
  TestPlayer p;
  const auto notes = PlayOnce(Smf(0, 96, {t}), &p);
  // The notes before the bad byte play (the buffer being filled when it is met may be lost).
  EXPECT_LE(notes.size(), 200u);
  EXPECT_GE(notes.size(), 190u);
  EXPECT_FALSE(p.IsPlaying());
}

// A tempo event with two data bytes and one with the value 0 follow a good one. Neither may reach
// the sink, which leaves two events, and the note one quarter later still falls at 400000 us.
TEST(MidiPlayerTest, BadTempoEventsAreNotApplied) {
  Track t;
  t.Tempo(0, 400000)
      .Ev(0, {0xFF, 0x51, 0x02, 0x01, 0x00})  // too short
      .Tempo(0, 0)
      .Ev(96, {0x90, 60, 1})
      .End();
  soundtest::SinkScope scope;
  TestPlayer p;
  const auto file = Smf(0, 96, {t});
  ASSERT_EQ(p.Open(soundtest::Copy(file), file.size(), 0), 1);
  ASSERT_EQ(p.Play(0), 1);
  ASSERT_TRUE(soundtest::WaitFor([&] { return !p.IsPlaying(); }));
  EXPECT_EQ(p.GetTempo(), 400000u);
  const auto events = scope.Sink().Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].word, 0x01000000u | 400000u);
  EXPECT_EQ(events[1].timeUs, 400000u);
}

TEST(MidiPlayerTest, PlayingAgainStartsOverAndALoopKeepsTicksGrowing) {
  soundtest::SinkScope scope;
  Track t;
  t.Ev(0, {0x90, 60, 1}).Ev(96, {0x80, 60, 0}).End(96);
  const auto file = Smf(0, 96, {t});
  TestPlayer p;
  ASSERT_EQ(p.Open(soundtest::Copy(file), file.size(), 0), 1);
  // The sink is cleared each round, so both plays are checked on their own and must start at tick
  // 0.
  for (int round = 0; round < 2; ++round) {
    scope.Sink().Clear();
    ASSERT_EQ(p.Play(0), 1);
    ASSERT_TRUE(soundtest::WaitFor([&] { return !p.IsPlaying(); }));
    EXPECT_EQ(Ticks(scope.Notes()), (std::vector<Note>{{0, 0x013C90}, {96, 0x3C80}})) << round;
  }
  scope.Sink().Clear();
  ASSERT_EQ(p.Play(1), 1);
  ASSERT_TRUE(scope.WaitForNotes(6));
  EXPECT_TRUE(p.IsPlaying());
  // A looping play of this file does not end by itself, so it is stopped. More than six notes may
  // have arrived by then, which is why just the first six are compared.
  ASSERT_EQ(p.Stop(1), 1);
  EXPECT_FALSE(p.IsPlaying());
  const auto notes = Ticks(scope.Notes());
  // Each pass starts where the last one ended (its end-of-track at tick 192).
  const std::vector<Note> want{{0, 0x013C90}, {96, 0x3C80},    {192, 0x013C90},
                               {288, 0x3C80}, {384, 0x013C90}, {480, 0x3C80}};
  EXPECT_EQ(std::vector<Note>(notes.begin(), notes.begin() + 6), want);
}

// With no channel message or tempo to send, a loop could go round forever without filling a
// buffer; the player must end instead.
TEST(MidiPlayerTest, LoopingAFileWithoutEventsEnds) {
  soundtest::SinkScope scope;
  Track t;
  t.Ev(0, {0xFF, 0x01, 0x01, 'x'}).End(10);
  const auto file = Smf(0, 96, {t});
  TestPlayer p;
  ASSERT_EQ(p.Open(soundtest::Copy(file), file.size(), 0), 1);
  ASSERT_EQ(p.Play(1), 1);
  EXPECT_TRUE(soundtest::WaitFor([&] { return !p.IsPlaying(); }));
}

// With a sink that waits for event times on a manual clock: pause, resume and a stop in the
// middle of the file.
TEST(MidiPlayerTest, PauseResumeAndStopWhilePlaying) {
  // The clock is declared first so that it outlives the player using it. Its time moves only
  // through Advance, so the second note cannot slip in before Pause.
  plat::ManualClock clock;
  plat::ScopedClock scoped(clock);
  soundtest::SinkScope scope(/*paced=*/true);
  Track t;
  t.Tempo(0, 500000).Ev(0, {0x90, 60, 1}).Ev(96, {0x90, 62, 1}).Ev(96, {0x90, 64, 1}).End();
  const auto file = Smf(0, 96, {t});
  TestPlayer p;
  ASSERT_EQ(p.Open(soundtest::Copy(file), file.size(), 0), 1);
  ASSERT_EQ(p.Play(0), 1);
  ASSERT_TRUE(scope.WaitForNotes(1));
  p.Pause();
  EXPECT_TRUE(p.IsPaused());
  EXPECT_TRUE(p.IsPlaying());
  // Two seconds would cover both remaining notes, which are half a second apart. The real sleep
  // after it gives the playing thread time to send one if the pause did not hold.
  clock.Advance(2000);
  plat::SleepMs(40);
  EXPECT_EQ(scope.Notes().size(), 1u);  // nothing plays while paused
  p.Resume();
  EXPECT_FALSE(p.IsPaused());
  plat::SleepMs(40);
  EXPECT_EQ(scope.Notes().size(), 1u);  // the next note is still half a second away
  // Time spent paused does not count: the second note needs its own 500 ms after Resume.
  clock.Advance(500);
  ASSERT_TRUE(scope.WaitForNotes(2));
  EXPECT_EQ(scope.Notes()[1].word, 0x013E90u);

  ASSERT_EQ(p.Stop(1), 1);
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_GE(scope.Sink().SilenceCount(), 1);
  // The third note was still pending at the stop and must not arrive, however far the clock moves.
  clock.Advance(5000);
  plat::SleepMs(40);
  EXPECT_EQ(scope.Notes().size(), 2u);
  // Playing after a stop starts from the beginning.
  ASSERT_EQ(p.Play(0), 1);
  // The recording was not cleared, so the first note of the new play is the third in the list.
  ASSERT_TRUE(scope.WaitForNotes(3));
  EXPECT_EQ(scope.Notes()[2].word, 0x013C90u);
  EXPECT_EQ(scope.Notes()[2].tick, 0u);
}

}  // namespace

namespace {

// A buffer spans 96 x 60000 / 300000 = 19 ticks here, while the notes run to tick 1600, so most of
// the file is converted after Open.
TEST(MidiPlayerTest, AStartAfterThePreparedBuffersRepeatsTheLastTempo) {
  soundtest::SinkScope scope;
  Track t;
  t.Tempo(0, 300000);
  for (int i = 0; i < 40; ++i) t.Ev(40, {0x90, 60, 1});
  t.End();
  const auto file = Smf(0, 96, {t});
  TestPlayer p;
  ASSERT_EQ(p.Open(soundtest::Copy(file), file.size(), 0), 1);
  ASSERT_EQ(p.Play(0), 1);
  ASSERT_TRUE(soundtest::WaitFor([&] { return !p.IsPlaying(); }));
  const auto events = scope.Sink().Events();
  // The file's tempo, then once more at the head of the first buffer filled after the start,
  // with the note that follows it keeping its own time.
  std::vector<size_t> tempos;
  for (size_t i = 0; i < events.size(); ++i) {
    if ((events[i].word >> 24) == 1) tempos.push_back(i);
  }
  ASSERT_EQ(tempos.size(), 2u);
  EXPECT_EQ(events[tempos[1]].word, 0x01000000u | 300000u);
  ASSERT_LT(tempos[1] + 1, events.size());
  const auto& after = events[tempos[1] + 1];
  // The repeated tempo must not shift the note behind it: its tick stays a multiple of 40, and its
  // time is 3125 us per tick, so tick 40 would be 125000 us.
  EXPECT_EQ(after.tick % 40, 0u);
  EXPECT_EQ(after.timeUs, after.tick * 300000 / 96);
  EXPECT_EQ(scope.Notes().size(), 40u);
}

}  // namespace
