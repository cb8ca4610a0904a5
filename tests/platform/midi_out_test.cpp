// The MIDI output stream: queued blocks of stream events played into a recording sink, their
// timing from the division and tempo, the notices on the stream's own thread, stop and reset;
// and the synthesiser sink on SDL's dummy audio driver.
#include "platform/midi_out.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace {

using plat::MidiBlock;
using plat::MidiNotice;

// Writes the low byte first, so 0x643C90 is stored as 90 3C 64 00: the MIDI status byte leads, and
// the data bytes follow it.
void PutLe(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A block over its own bytes, filled with {delta, word} events.
struct Block {
  // Lays each event out in 12 bytes: the delta at 0, a zero word at 4 and the event word at 8. Two
  // events thus give a length and capacity of 24. `block.data` points into `bytes`, so a copied
  // Block would still point at the source's buffer; the tests keep each one as a local and pass
  // its address.
  explicit Block(std::vector<std::pair<uint32_t, uint32_t>> events) : bytes(events.size() * 12) {
    for (size_t i = 0; i < events.size(); ++i) {
      PutLe(&bytes[i * 12], events[i].first);
      PutLe(&bytes[i * 12 + 4], 0);
      PutLe(&bytes[i * 12 + 8], events[i].second);
    }
    block.data = bytes.data();
    block.capacity = static_cast<uint32_t>(bytes.size());
    block.length = block.capacity;
  }
  std::vector<uint8_t> bytes;
  MidiBlock block;
};

// Polls up to 2000 times with a 1 ms sleep between looks, so a notice that never comes fails the
// test instead of hanging it. The last call catches a condition that came true during the final
// sleep.
template <typename F>
bool WaitFor(F&& condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    plat::SleepMs(1);
  }
  return condition();
}

// Makes the stream hold each event until the clock reaches its time, which lets a ManualClock
// decide when events play.
class PacedSink : public plat::RecordingMidiSink {
 public:
  bool Paced() const override { return true; }
};

// Opens streams into one recording sink and keeps the notices they send.
class MidiOutTest : public ::testing::Test {
 protected:
  void SetUp() override { UseSink(std::make_shared<plat::RecordingMidiSink>()); }
  // The stream goes first, because its callback locks `mutex_` and appends to `notices_`. Both are
  // declared after `stream_`, so they would otherwise be destroyed before it. Clearing the factory
  // keeps this test's sink out of later tests.
  void TearDown() override {
    stream_.reset();
    plat::SetMidiSinkFactory(nullptr);
  }
  // The factory must hand over a unique_ptr, yet the test has to read the recording afterwards, so
  // each stream gets a small forwarder to the shared sink. Paced() is forwarded too, or a
  // PacedSink would lose its effect. Call this before OpenStream.
  void UseSink(std::shared_ptr<plat::RecordingMidiSink> sink) {
    sink_ = std::move(sink);
    plat::SetMidiSinkFactory([sink = sink_]() -> std::unique_ptr<plat::MidiSink> {
      struct Forward : plat::MidiSink {
        std::shared_ptr<plat::RecordingMidiSink> to;
        void Deliver(const plat::MidiOutEvent& e) override { to->Deliver(e); }
        void Silence() override { to->Silence(); }
        bool Paced() const override { return to->Paced(); }
      };
      auto f = std::make_unique<Forward>();
      f->to = sink;
      return f;
    });
  }
  void OpenStream() {
    int error = -1;
    stream_ = plat::MidiStream::Open(
        -1,
        [this](MidiNotice n, MidiBlock* b) {
          std::lock_guard lock(mutex_);
          // The offset is copied while the notice is being handled, since the block's own field
          // can change later. A notice without a block records 0.
          notices_.push_back({n, b, b ? b->offset : 0, plat::CurrentThreadId()});
        },
        &error);
    ASSERT_NE(stream_, nullptr);
    EXPECT_EQ(error, plat::kMidiOk);
  }
  size_t Count(MidiNotice kind) {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& x : notices_) n += x.kind == kind;
    return n;
  }
  struct Seen {
    MidiNotice kind;
    MidiBlock* block;
    uint32_t offset;
    plat::ThreadId thread;
  };
  // Returns a copy taken under the lock, so a test can walk it while the stream's thread adds
  // more.
  std::vector<Seen> Notices() {
    std::lock_guard lock(mutex_);
    return notices_;
  }

  std::shared_ptr<plat::RecordingMidiSink> sink_;
  std::unique_ptr<plat::MidiStream> stream_;
  std::mutex mutex_;
  std::vector<Seen> notices_;
};

TEST_F(MidiOutTest, QueuedBlocksPlayInOrderAfterRestart) {
  OpenStream();
  ASSERT_EQ(stream_->SetTimeDivision(96), plat::kMidiOk);
  Block a({{0, 0x643C90}, {96, 0x3C80}});
  // A high byte of 0x01 marks a tempo event, whose low 24 bits are microseconds per quarter note.
  Block b({{48, 0x01000000 | 250000}, {96, 0x403E90}});
  for (Block* x : {&a, &b}) {
    ASSERT_EQ(stream_->Prepare(&x->block), plat::kMidiOk);
    ASSERT_EQ(stream_->Queue(&x->block), plat::kMidiOk);
  }
  // A block stays the stream's until it is handed back: until then it can be neither queued twice
  // nor unprepared.
  EXPECT_EQ(stream_->Queue(&a.block), plat::kMidiStillQueued);
  EXPECT_EQ(stream_->Unprepare(&a.block), plat::kMidiStillQueued);
  EXPECT_TRUE(stream_->Paused());
  plat::SleepMs(20);
  EXPECT_TRUE(sink_->Events().empty());  // a new stream waits for Restart
  ASSERT_EQ(stream_->Restart(), plat::kMidiOk);
  ASSERT_TRUE(WaitFor([&] { return Count(MidiNotice::kBlockDone) == 2; }));
  const auto events = sink_->Events();
  ASSERT_EQ(events.size(), 4u);
  // Deltas run on across blocks. At 96 ticks a quarter and the default 500000 us, tick 96 falls at
  // 500000 us. The 48 ticks to b's first event add 250000, giving tick 144 at 750000. The tempo is
  // halved there, so the next 96 ticks add only 250000.
  const struct {
    uint64_t tick, timeUs;
    uint32_t word;
  } want[] = {{0, 0, 0x643C90},
              {96, 500000, 0x3C80},
              {144, 750000, 0x01000000 | 250000},
              {240, 1000000, 0x403E90}};  // 96 ticks at the new tempo
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].tick, want[i].tick) << i;
    EXPECT_EQ(events[i].timeUs, want[i].timeUs) << i;
    EXPECT_EQ(events[i].word, want[i].word) << i;
  }
  EXPECT_EQ(stream_->Tempo(), 250000u);
  const auto notices = Notices();
  ASSERT_GE(notices.size(), 3u);
  EXPECT_EQ(notices[0].kind, MidiNotice::kOpened);
  EXPECT_EQ(notices[1].block, &a.block);
  EXPECT_EQ(notices[2].block, &b.block);
  EXPECT_NE(notices[1].thread, plat::CurrentThreadId());  // the stream's own thread
  EXPECT_TRUE(a.block.done);
  EXPECT_FALSE(a.block.queued);
  EXPECT_EQ(stream_->Unprepare(&a.block), plat::kMidiOk);
  stream_.reset();
  EXPECT_EQ(Count(MidiNotice::kClosed), 1u);
}

TEST_F(MidiOutTest, CallbackEventsReportTheirOffset) {
  OpenStream();
  // The flagged event is the second one, so it starts at byte 12, the offset its position notice
  // must carry.
  Block a({{0, 0x90}, {1, plat::kMidiCallbackFlag | 0x7F07B3}, {1, 0x80}});
  stream_->Prepare(&a.block);
  stream_->Queue(&a.block);
  stream_->Restart();
  ASSERT_TRUE(WaitFor([&] { return Count(MidiNotice::kBlockDone) == 1; }));
  std::vector<Seen> positions;
  for (const auto& n : Notices()) {
    if (n.kind == MidiNotice::kPosition) positions.push_back(n);
  }
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].offset, 12u);
  EXPECT_EQ(sink_->Events()[1].word, 0x7F07B3u);  // the flag is not sent on
}

TEST_F(MidiOutTest, StopAndResetHandEveryBlockBack) {
  UseSink(std::make_shared<PacedSink>());
  plat::ManualClock clock;
  plat::ScopedClock scoped(clock);
  OpenStream();
  stream_->SetTimeDivision(96);
  // At the default tempo 96 ticks last 500000 us, which matches the Advance(500) below.
  Block a({{0, 0x90}, {96, 0x91}});  // the second event is half a second on
  Block b({{96, 0x92}});
  for (Block* x : {&a, &b}) {
    stream_->Prepare(&x->block);
    stream_->Queue(&x->block);
  }
  stream_->Restart();
  ASSERT_TRUE(WaitFor([&] { return sink_->Events().size() == 1; }));
  plat::SleepMs(20);
  EXPECT_EQ(sink_->Events().size(), 1u);  // waits for its time on the clock
  clock.Advance(500);
  ASSERT_TRUE(WaitFor([&] { return sink_->Events().size() == 2; }));
  stream_->Pause();
  // Far more than b's 96 ticks go by on the clock, but a paused stream must not play them.
  clock.Advance(5000);
  ASSERT_EQ(stream_->Stop(), plat::kMidiOk);
  // One notice is for a, which played to its end, the other for b, which Stop returned.
  ASSERT_TRUE(WaitFor([&] { return Count(MidiNotice::kBlockDone) == 2; }));
  EXPECT_EQ(sink_->Events().size(), 2u);  // b was handed back unplayed
  EXPECT_EQ(stream_->QueuedBlocks(), 0u);
  EXPECT_TRUE(stream_->Paused());
  EXPECT_GE(sink_->SilenceCount(), 2);  // the pause and the stop

  // b needs no new Prepare: being handed back does not undo it. The stream is still paused, so
  // Reset returns the block unplayed.
  stream_->Queue(&b.block);
  EXPECT_EQ(stream_->Reset(), plat::kMidiOk);
  ASSERT_TRUE(WaitFor([&] { return Count(MidiNotice::kBlockDone) == 3; }));
  EXPECT_EQ(sink_->Events().size(), 2u);
  // After a stop the stream counts from tick 0 again.
  stream_->Queue(&b.block);
  stream_->Restart();
  clock.Advance(500);
  ASSERT_TRUE(WaitFor([&] { return sink_->Events().size() == 3; }));
  // b's event falls at its own delta of 96; counting on from a's end at tick 96 would give 192.
  EXPECT_EQ(sink_->Events()[2].tick, 96u);
  EXPECT_EQ(sink_->Events()[2].word, 0x92u);
}

TEST_F(MidiOutTest, BadArgumentsAreRefused) {
  int error = 0;
  EXPECT_EQ(plat::MidiStream::Open(7, nullptr, &error), nullptr);
  EXPECT_EQ(error, plat::kMidiNoDevice);
  OpenStream();
  EXPECT_EQ(stream_->SetTimeDivision(0), plat::kMidiBadParam);
  // A division with its top bit set is the SMPTE form in MIDI files, not ticks per quarter note.
  // It is refused, and the checks below show that refused values leave the defaults in place.
  EXPECT_EQ(stream_->SetTimeDivision(0x8000), plat::kMidiBadParam);
  EXPECT_EQ(stream_->SetTempo(0), plat::kMidiBadParam);
  EXPECT_EQ(stream_->TimeDivision(), 96u);
  EXPECT_EQ(stream_->Tempo(), plat::kMidiDefaultTempo);
  Block a({{0, 0x90}});
  EXPECT_EQ(stream_->Queue(&a.block), plat::kMidiNotPrepared);
  EXPECT_EQ(stream_->Queue(nullptr), plat::kMidiBadParam);
  // One whole event more than the buffer holds.
  a.block.length = a.block.capacity + 12;
  EXPECT_EQ(stream_->Prepare(&a.block), plat::kMidiBadParam);
  // A zero tempo inside the stream is ignored rather than stopping time.
  Block b({{0, 0x01000000}, {96, 0x90}});
  stream_->Prepare(&b.block);
  stream_->Queue(&b.block);
  stream_->Restart();
  // Both events reach the sink, the zero tempo included; it only leaves the timing alone, so 96
  // ticks still take 500000 us.
  ASSERT_TRUE(WaitFor([&] { return sink_->Events().size() == 2; }));
  EXPECT_EQ(sink_->Events()[1].timeUs, 500000u);
}

TEST(MidiSynthTest, TheSynthesiserSinkPlaysIntoTheAudioDevice) {
  // Without a factory of the test's own, the stream opens the default synthesiser sink.
  plat::SetMidiSinkFactory(nullptr);
  // Atomic because the callback runs on the stream's thread while the test polls it.
  std::atomic<int> done{0};
  auto stream = plat::MidiStream::Open(-1, [&](MidiNotice n, MidiBlock*) {
    if (n == MidiNotice::kBlockDone) ++done;
  });
  ASSERT_NE(stream, nullptr);
  // Program change, note on, note off 24 ticks later (125 ms at the default tempo), then channel
  // volume.
  Block a({{0, 0x05C0}, {0, 0x643C90}, {24, 0x3C80}, {0, 0x7F07B0}});
  stream->Prepare(&a.block);
  stream->Queue(&a.block);
  stream->Restart();
  EXPECT_TRUE(WaitFor([&] { return done == 1; }));
  stream.reset();
  // A second sink after the first is gone opens the synthesiser again.
  auto sink = plat::MakeSynthSink();
  sink->Deliver({0, 0, 0x643C90});
  sink->Silence();
}

}  // namespace
