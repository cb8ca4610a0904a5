/*
 * Plays queued blocks of timed MIDI events on the stream's own thread and turns them into sound
 * through a sink. Callers change the queue, tempo and pause state under the stream's mutex and
 * wake the thread; Run takes one event at a time, works out when it is due and delivers it with
 * the mutex released. Blocks go from queue_ to returned_, and only Run hands them back, so a stop
 * or reset merely moves them across. Synth sinks count themselves as users of one synthesiser: the
 * first opens the audio device, the last closes it.
 */
#include "platform/midi_out.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/audio.h"
#include "platform/clock.h"

namespace plat {
namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Longest single wait of the stream thread: pauses, stops and new blocks are seen at once, a
// clock that was moved by hand within this time.
constexpr uint64_t kWaitSliceUs = 10'000;
// An event due this much before now means the stream ran dry; timing starts again from now.
constexpr uint64_t kLateLimitUs = 50'000;

std::mutex g_factoryMutex;
MidiSinkFactory g_factory;

// Works byte by byte, so the address needs no alignment and the host's byte order does not matter:
// 60 00 00 00 (hex) reads as 96.
uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The one synthesiser, shared by every open synth sink and rendered into the audio device.
struct SharedSynth {
  std::mutex mutex;
  int users = 0;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
};

SharedSynth& Synth() {
  static SharedSynth* synth = new SharedSynth();  // lives to the end of the process
  return *synth;
}

void RenderSynth(void* user, int16_t* out, int frames) {
  // Both channels go into one buffer, left from index 0 and right from index 1, each in steps of
  // 2: interleaved stereo, so out must hold 2 * frames samples.
  fluid_synth_write_s16(static_cast<fluid_synth_t*>(user), frames, out, 0, 2, out, 1, 2);
}

fluid_synth_t* AcquireSynth() {
  SharedSynth& s = Synth();
  // Held through the whole set-up, so a second sink opening meanwhile waits and then shares the
  // finished synthesiser. A failure leaves users at 0 and both pointers null, so a later call
  // starts afresh.
  std::lock_guard lock(s.mutex);
  if (s.users > 0) {
    ++s.users;
    return s.synth;
  }
  if (!AudioOpen()) {
    AudioClose();
    return nullptr;
  }
  // Only errors are worth the console.
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  s.settings = new_fluid_settings();
  if (s.settings) {
    fluid_settings_setnum(s.settings, "synth.sample-rate", AudioSampleRate());
    fluid_settings_setnum(s.settings, "synth.gain", 0.5);
    s.synth = new_fluid_synth(s.settings);
  }
  if (!s.synth || fluid_synth_sfload(s.synth, kSoundFont, 1) == FLUID_FAILED) {
    if (s.synth) delete_fluid_synth(s.synth);
    if (s.settings) delete_fluid_settings(s.settings);
    s.synth = nullptr;
    s.settings = nullptr;
    AudioClose();
    return nullptr;
  }
  // Installed only once the sound font has loaded, so RenderSynth is never given a half-built
  // synthesiser.
  SetSynthSource(RenderSynth, s.synth);
  s.users = 1;
  return s.synth;
}

void ReleaseSynth() {
  SharedSynth& s = Synth();
  std::lock_guard lock(s.mutex);
  // With two users the first release leaves 1 and returns; the second goes on to tear down. The
  // test for 0 keeps the count from going negative.
  if (s.users == 0 || --s.users > 0) return;
  SetSynthSource(nullptr, nullptr);
  // The source is detached first because RenderSynth uses this pointer, and the settings go last
  // because a FluidSynth synthesiser needs them while it exists.
  delete_fluid_synth(s.synth);
  delete_fluid_settings(s.settings);
  s.synth = nullptr;
  s.settings = nullptr;
  AudioClose();
}

class SynthSink : public MidiSink {
 public:
  // synth_ stays null when the synthesiser cannot be had; then nothing is played, and the
  // destructor releases only what was acquired.
  SynthSink() : synth_(AcquireSynth()) {}
  ~SynthSink() override {
    if (synth_) {
      Silence();
      ReleaseSynth();
    }
  }

  void Deliver(const MidiOutEvent& event) override {
    if (!synth_ || ((event.word >> 24) & 0x3F) != kMidiKindShort) return;
    // For example, word 0x00643C90 has status 0x90, d1 60 and d2 100: note 60 on, channel 0,
    // velocity 100.
    const int status = event.word & 0xFF;
    const int channel = status & 0x0F;
    const int d1 = (event.word >> 8) & 0x7F;
    const int d2 = (event.word >> 16) & 0x7F;
    switch (status & 0xF0) {
      case 0x80:
        fluid_synth_noteoff(synth_, channel, d1);
        break;
      case 0x90:
        // MIDI defines a note-on with velocity 0 as a note-off.
        if (d2 == 0) {
          fluid_synth_noteoff(synth_, channel, d1);
        } else {
          fluid_synth_noteon(synth_, channel, d1, d2);
        }
        break;
      case 0xA0:
        fluid_synth_key_pressure(synth_, channel, d1, d2);
        break;
      case 0xB0:
        fluid_synth_cc(synth_, channel, d1, d2);
        break;
      case 0xC0:
        fluid_synth_program_change(synth_, channel, d1);
        break;
      case 0xD0:
        fluid_synth_channel_pressure(synth_, channel, d1);
        break;
      case 0xE0:
        // Two 7-bit halves, low one first, make a 14-bit value: d1 0 and d2 64 give 8192, the
        // centre.
        fluid_synth_pitch_bend(synth_, channel, d1 | d2 << 7);
        break;
      default:
        break;
    }
  }

  void Silence() override {
    if (!synth_) return;
    for (int channel = 0; channel < 16; ++channel) {
      fluid_synth_all_notes_off(synth_, channel);
      fluid_synth_cc(synth_, channel, 121, 0);  // reset controllers
    }
  }

 private:
  fluid_synth_t* synth_;
};

}  // namespace

void RecordingMidiSink::Deliver(const MidiOutEvent& event) {
  std::lock_guard lock(mutex_);
  events_.push_back(event);
}

void RecordingMidiSink::Silence() {
  std::lock_guard lock(mutex_);
  ++silences_;
}

std::vector<MidiOutEvent> RecordingMidiSink::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

int RecordingMidiSink::SilenceCount() const {
  std::lock_guard lock(mutex_);
  return silences_;
}

void RecordingMidiSink::Clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
  silences_ = 0;
}

void SetMidiSinkFactory(MidiSinkFactory factory) {
  std::lock_guard lock(g_factoryMutex);
  g_factory = std::move(factory);
}

std::unique_ptr<MidiSink> MakeSynthSink() {
  return std::make_unique<SynthSink>();
}

std::unique_ptr<MidiStream> MidiStream::Open(int device, MidiNotify notify, int* error) {
  if (error) *error = kMidiOk;
  if (device != -1 && device != 0) {
    if (error) *error = kMidiNoDevice;
    return nullptr;
  }
  MidiSinkFactory factory;
  {
    // Copied out so that the factory runs without the lock and may itself call SetMidiSinkFactory.
    std::lock_guard lock(g_factoryMutex);
    factory = g_factory;
  }
  std::unique_ptr<MidiSink> sink = factory ? factory() : MakeSynthSink();
  if (!sink) {
    if (error) *error = kMidiNoDevice;
    return nullptr;
  }
  std::unique_ptr<MidiStream> stream(new MidiStream(std::move(sink), std::move(notify)));
  if (!stream->thread_.Start([s = stream.get()] { s->Run(); })) {
    if (error) *error = kMidiNoDevice;
    return nullptr;
  }
  return stream;
}

MidiStream::MidiStream(std::unique_ptr<MidiSink> sink, MidiNotify notify)
    : sink_(std::move(sink)), notify_(std::move(notify)) {}

MidiStream::~MidiStream() {
  {
    std::lock_guard lock(mutex_);
    // Run empties returned_ before it looks at quit_, so blocks moved here still get their notices
    // before the join ends. The sink is silenced after the join, when no further event can follow.
    ReturnAllLocked();
    quit_ = true;
  }
  wake_.notify_all();
  thread_.Join();
  sink_->Silence();
}

uint64_t MidiStream::NowUs() const {
  return NowMs() * 1000;
}

int MidiStream::SetTimeDivision(uint32_t division) {
  // Zero must be refused because Run divides by the division.
  if (division == 0 || division > 0x7FFF) return kMidiBadParam;
  std::lock_guard lock(mutex_);
  division_ = division;
  return kMidiOk;
}

uint32_t MidiStream::TimeDivision() const {
  std::lock_guard lock(mutex_);
  return division_;
}

int MidiStream::SetTempo(uint32_t tempo) {
  if (tempo == 0 || tempo > 0xFFFFFF) return kMidiBadParam;
  std::lock_guard lock(mutex_);
  tempo_ = tempo;
  return kMidiOk;
}

uint32_t MidiStream::Tempo() const {
  std::lock_guard lock(mutex_);
  return tempo_;
}

int MidiStream::Prepare(MidiBlock* block) {
  if (!block || !block->data || block->length > block->capacity) return kMidiBadParam;
  std::lock_guard lock(mutex_);
  block->prepared = true;
  return kMidiOk;
}

int MidiStream::Unprepare(MidiBlock* block) {
  if (!block) return kMidiBadParam;
  std::lock_guard lock(mutex_);
  // queued is cleared by Run, not by Stop or Reset, so right after either of them a block can
  // still be refused here.
  if (block->queued) return kMidiStillQueued;
  block->prepared = false;
  return kMidiOk;
}

int MidiStream::Queue(MidiBlock* block) {
  if (!block || !block->data || block->length > block->capacity) return kMidiBadParam;
  {
    std::lock_guard lock(mutex_);
    if (!block->prepared) return kMidiNotPrepared;
    if (block->queued) return kMidiStillQueued;
    block->queued = true;
    block->done = false;
    queue_.push_back(block);
  }
  wake_.notify_all();
  return kMidiOk;
}

int MidiStream::Restart() {
  {
    std::lock_guard lock(mutex_);
    if (paused_) {
      paused_ = false;
      // Ties the present wall time to the stream time reached, so the pause does not count: held
      // at 2,000,000 and restarted at wall time 9,000,000, an event due at 2,500,000 plays at
      // 9,500,000.
      anchorUs_ = NowUs();
      anchorStreamUs_ = streamUs_;
    }
  }
  wake_.notify_all();
  return kMidiOk;
}

int MidiStream::Pause() {
  {
    std::lock_guard lock(mutex_);
    if (paused_) return kMidiOk;
    paused_ = true;
  }
  sink_->Silence();
  wake_.notify_all();
  return kMidiOk;
}

void MidiStream::ReturnAllLocked() {
  // The caller holds mutex_. Appending keeps blocks already waiting for their notice ahead of
  // these.
  for (MidiBlock* block : queue_) returned_.push_back(block);
  queue_.clear();
  readOffset_ = 0;
}

int MidiStream::Stop() {
  {
    std::lock_guard lock(mutex_);
    ReturnAllLocked();
    paused_ = true;
    tick_ = 0;
    streamUs_ = 0;
    // anchorUs_ can wait: the stream is now paused, so Restart will set it.
    anchorStreamUs_ = 0;
  }
  sink_->Silence();
  wake_.notify_all();
  return kMidiOk;
}

int MidiStream::Reset() {
  {
    std::lock_guard lock(mutex_);
    // Tick and stream time are kept, so blocks queued later count on from the position reached.
    ReturnAllLocked();
  }
  sink_->Silence();
  wake_.notify_all();
  return kMidiOk;
}

bool MidiStream::Paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

size_t MidiStream::QueuedBlocks() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void MidiStream::Run() {
  if (notify_) notify_(MidiNotice::kOpened, nullptr);
  std::unique_lock lock(mutex_);
  for (;;) {
    // Comes before the pause test, so a paused stream still hands blocks back. The flags change
    // before the notice, which lets the handler queue the same block again, and the lock is
    // dropped because Queue takes it.
    if (!returned_.empty()) {
      MidiBlock* block = returned_.front();
      returned_.pop_front();
      block->queued = false;
      block->done = true;
      lock.unlock();
      if (notify_) notify_(MidiNotice::kBlockDone, block);
      lock.lock();
      continue;
    }
    if (quit_) break;
    if (paused_ || queue_.empty()) {
      wake_.wait(lock);
      continue;
    }
    MidiBlock* block = queue_.front();
    // An incomplete last event is ignored: length 30 gives 24, two events. A block with no whole
    // event goes straight back.
    const uint32_t length = block->length - block->length % kMidiEventSize;
    if (readOffset_ + kMidiEventSize > length) {
      queue_.pop_front();
      readOffset_ = 0;
      returned_.push_back(block);
      continue;
    }
    const uint8_t* at = block->data + readOffset_;
    const uint32_t delta = ReadLe32(at);
    const uint32_t word = ReadLe32(at + 8);
    // At tempo 500000 and division 96, a delta of 48 adds 250,000 microseconds. The 64-bit cast
    // keeps the product from overflowing.
    const uint64_t dueUs = streamUs_ + static_cast<uint64_t>(delta) * tempo_ / division_;
    if (sink_->Paced()) {
      const uint64_t now = NowUs();
      uint64_t target = anchorUs_ + (dueUs - anchorStreamUs_);
      // Nothing is skipped: an event 60 ms late moves the anchor to now, while one 30 ms late
      // plays at once and later events keep their times.
      if (target + kLateLimitUs < now) {
        anchorUs_ = now;
        anchorStreamUs_ = dueUs;
        target = now;
      }
      if (now < target) {
        // The event is not consumed yet; after the wait everything is read again, so a new tempo,
        // pause or stop takes effect.
        wake_.wait_for(lock, std::chrono::microseconds(std::min(target - now, kWaitSliceUs)));
        continue;
      }
    }
    const uint32_t offset = readOffset_;
    // The position advances before the lock is dropped, so a Stop during Deliver is not
    // overwritten afterwards.
    readOffset_ += kMidiEventSize;
    streamUs_ = dueUs;
    tick_ += delta;
    const uint32_t kind = (word >> 24) & 0x3F;
    // A tempo of 0 is not taken over, though the event still reaches the sink.
    if (kind == kMidiKindTempo && (word & 0xFFFFFF) != 0) {
      // Stream time grows event by event, so later deltas simply count at the new tempo.
      tempo_ = word & 0xFFFFFF;
    }
    MidiOutEvent event{tick_, dueUs, word & ~kMidiCallbackFlag};
    lock.unlock();
    sink_->Deliver(event);
    if ((word & kMidiCallbackFlag) && notify_) {
      // The block is still held by the stream even if a Reset came meanwhile, since only this
      // thread hands blocks back.
      block->offset = offset;
      notify_(MidiNotice::kPosition, block);
    }
    lock.lock();
  }
  lock.unlock();
  if (notify_) notify_(MidiNotice::kClosed, nullptr);
}

}  // namespace plat
