// MIDI output as a timed stream: the caller fills blocks of 12-byte stream events
// {delta ticks, stream id, event word} and queues them; the stream's own thread plays them in
// order at the stream's tempo and time division, hands each block back when it has been played
// (or dropped by a stop or reset), and reports events that ask for a callback when they play.
// Those notices run on the stream's thread.
//
// Event words: the top byte's low six bits give the kind (0 a channel message in the low three
// bytes, 1 a tempo change in microseconds per quarter note in the low three bytes); 0x40000000
// asks for a position notice when the event plays.
//
// What the events turn into is a MidiSink: by default the FluidSynth synthesiser with the
// TimGM6mb sound font, rendered into the audio device (silent without one); tests install a
// recording sink instead.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sync.h"

namespace plat {

inline constexpr uint32_t kMidiEventSize = 12;
inline constexpr uint32_t kMidiKindShort = 0x00;
inline constexpr uint32_t kMidiKindTempo = 0x01;
inline constexpr uint32_t kMidiCallbackFlag = 0x40000000;
inline constexpr uint32_t kMidiDefaultTempo = 500000;

// Results of the stream operations.
enum MidiResult : int {
  kMidiOk = 0,
  kMidiBadParam = 1,
  kMidiNoDevice = 2,
  kMidiStillQueued = 3,
  kMidiNotPrepared = 4,
};

// One block of stream events. The caller owns the block and its bytes; a queued block must stay
// alive until it has been handed back.
struct MidiBlock {
  uint8_t* data = nullptr;
  uint32_t capacity = 0;  // bytes at data
  uint32_t length = 0;    // bytes of events to play (whole events)
  uint32_t offset = 0;    // offset of the event being reported by a position notice
  uintptr_t user = 0;
  bool prepared = false;
  bool queued = false;  // set from Queue until the block is handed back
  bool done = false;    // set when the block is handed back
};

// One event as it reaches a sink.
struct MidiOutEvent {
  uint64_t tick = 0;    // stream ticks since the stream was last restarted from a stop
  uint64_t timeUs = 0;  // stream time at which it plays
  uint32_t word = 0;    // the event word without the callback flag
};

class MidiSink {
 public:
  virtual ~MidiSink() = default;
  // Channel messages and tempo changes, in stream order, on the stream's thread.
  virtual void Deliver(const MidiOutEvent& event) = 0;
  // Every note off and the controllers back to their defaults.
  virtual void Silence() = 0;
  // True when events must be played at their time; false delivers them as fast as they come.
  virtual bool Paced() const { return true; }
};

// A sink that keeps what it is given, for tests; it does not wait for event times.
class RecordingMidiSink : public MidiSink {
 public:
  void Deliver(const MidiOutEvent& event) override;
  void Silence() override;
  bool Paced() const override { return false; }

  std::vector<MidiOutEvent> Events() const;
  int SilenceCount() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<MidiOutEvent> events_;
  int silences_ = 0;
};

// The sink a stream of the default device opens. Null installs the synthesiser again. The
// factory runs on the thread that opens the stream.
using MidiSinkFactory = std::function<std::unique_ptr<MidiSink>()>;
void SetMidiSinkFactory(MidiSinkFactory factory);
// A sink over the FluidSynth synthesiser (shared by every open sink); a silent sink when the
// sound font or the synthesiser cannot be had.
std::unique_ptr<MidiSink> MakeSynthSink();

enum class MidiNotice { kOpened, kClosed, kBlockDone, kPosition };
using MidiNotify = std::function<void(MidiNotice notice, MidiBlock* block)>;

class MidiStream {
 public:
  // Opens a stream on a device (-1 is the default device, the only one there is). It starts
  // paused with the default tempo and a division of 96 ticks per quarter note. Null and
  // *error set when it cannot open.
  static std::unique_ptr<MidiStream> Open(int device, MidiNotify notify, int* error = nullptr);
  // Closes: stops the thread (blocks still queued are handed back first) and sends kClosed.
  // Must not be called from a notice.
  ~MidiStream();
  MidiStream(const MidiStream&) = delete;
  MidiStream& operator=(const MidiStream&) = delete;

  // Ticks per quarter note, 1..0x7FFF.
  int SetTimeDivision(uint32_t division);
  uint32_t TimeDivision() const;
  int SetTempo(uint32_t microsecondsPerQuarter);
  uint32_t Tempo() const;

  int Prepare(MidiBlock* block);
  // Refused while the block is queued.
  int Unprepare(MidiBlock* block);
  // Appends a prepared block to the play queue. May be called from a notice.
  int Queue(MidiBlock* block);
  // Starts or continues playing.
  int Restart();
  // Holds playing where it is; notes already sounding are silenced.
  int Pause();
  // Hands every queued block back, silences the sink and pauses at position 0.
  int Stop();
  // Hands every queued block back and silences the sink; the play state stays.
  int Reset();

  bool Paused() const;
  size_t QueuedBlocks() const;

 private:
  MidiStream(std::unique_ptr<MidiSink> sink, MidiNotify notify);
  void Run();
  void ReturnAllLocked();
  uint64_t NowUs() const;

  std::unique_ptr<MidiSink> sink_;
  MidiNotify notify_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<MidiBlock*> queue_;     // blocks to play, the first one playing
  std::deque<MidiBlock*> returned_;  // blocks to hand back, in order
  uint32_t readOffset_ = 0;          // in queue_.front()
  uint32_t division_ = 96;
  uint32_t tempo_ = kMidiDefaultTempo;
  bool paused_ = true;
  bool quit_ = false;
  uint64_t tick_ = 0;
  uint64_t streamUs_ = 0;  // stream time of the last event played
  uint64_t anchorUs_ = 0;  // wall time at which the stream time was anchorStreamUs_
  uint64_t anchorStreamUs_ = 0;
  Thread thread_;
};

}  // namespace plat
