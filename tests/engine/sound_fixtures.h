// Small generated sound files for the sound tests: Standard MIDI Files built event by event,
// 16-bit PCM WAV files of silence, and a recording MIDI sink installed for a test's lifetime.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_out.h"
#include "platform/sync.h"

namespace soundtest {

inline void PutBe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline std::vector<uint8_t> Vlq(uint32_t value) {
  std::vector<uint8_t> groups{static_cast<uint8_t>(value & 0x7F)};
  while (value >>= 7) groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  return groups;
}

// One track's event bytes, written as delta time plus raw event bytes.
class Track {
 public:
  Track& Ev(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : Vlq(delta)) bytes_.push_back(b);
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }
  Track& Tempo(uint32_t delta, uint32_t usPerQuarter) {
    return Ev(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
                      static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)});
  }
  Track& End(uint32_t delta = 0) { return Ev(delta, {0xFF, 0x2F, 0x00}); }
  Track& Raw(std::initializer_list<uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

inline std::vector<uint8_t> Smf(uint16_t format, uint16_t division,
                                const std::vector<Track>& tracks) {
  std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
  PutBe(out, 6, 4);
  PutBe(out, format, 2);
  PutBe(out, static_cast<uint32_t>(tracks.size()), 2);
  PutBe(out, division, 2);
  for (const Track& t : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBe(out, static_cast<uint32_t>(t.Bytes().size()), 4);
    out.insert(out.end(), t.Bytes().begin(), t.Bytes().end());
  }
  return out;
}

// A mono 16-bit WAV of the given length in silence.
inline std::vector<uint8_t> SilentWav(uint32_t milliseconds, uint32_t rate = 22050) {
  const uint32_t frames = rate * milliseconds / 1000;
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  PutLe(out, 36 + frames * 2, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, rate, 4);
  PutLe(out, rate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, frames * 2, 4);
  out.resize(out.size() + frames * 2, 0);
  return out;
}

inline std::unique_ptr<uint8_t[]> Copy(const std::vector<uint8_t>& bytes) {
  auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
  std::copy(bytes.begin(), bytes.end(), data.get());
  return data;
}

// A sink that waits for event times like the synthesiser does, recording what it is given.
class PacedRecordingSink : public plat::RecordingMidiSink {
 public:
  bool Paced() const override { return true; }
};

// Routes every MIDI stream opened during the test into one recording sink.
class SinkScope {
 public:
  explicit SinkScope(bool paced = false)
      : sink_(paced ? std::make_shared<PacedRecordingSink>()
                    : std::make_shared<plat::RecordingMidiSink>()) {
    plat::SetMidiSinkFactory([sink = sink_]() -> std::unique_ptr<plat::MidiSink> {
      return std::make_unique<Forward>(sink);
    });
  }
  ~SinkScope() { plat::SetMidiSinkFactory(nullptr); }
  plat::RecordingMidiSink& Sink() { return *sink_; }

  // The channel messages recorded so far (tempo events left out).
  std::vector<plat::MidiOutEvent> Notes() const {
    std::vector<plat::MidiOutEvent> out;
    for (const auto& e : sink_->Events()) {
      if ((e.word >> 24) == 0) out.push_back(e);
    }
    return out;
  }
  // Waits (at most two seconds) until at least n channel messages were recorded.
  bool WaitForNotes(size_t n) const {
    for (int i = 0; i < 2000; ++i) {
      if (Notes().size() >= n) return true;
      plat::SleepMs(1);
    }
    return false;
  }

 private:
  class Forward : public plat::MidiSink {
   public:
    explicit Forward(std::shared_ptr<plat::RecordingMidiSink> to) : to_(std::move(to)) {}
    void Deliver(const plat::MidiOutEvent& e) override { to_->Deliver(e); }
    void Silence() override { to_->Silence(); }
    bool Paced() const override { return to_->Paced(); }

   private:
    std::shared_ptr<plat::RecordingMidiSink> to_;
  };
  std::shared_ptr<plat::RecordingMidiSink> sink_;
};

// Waits (at most two seconds) until the condition holds.
template <typename F>
bool WaitFor(F&& condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    plat::SleepMs(1);
  }
  return condition();
}

}  // namespace soundtest
