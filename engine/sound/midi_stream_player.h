// MidiStreamPlayer: plays one Standard MIDI File held in memory through a MIDI output stream.
// The file's tracks are merged into time-ordered stream events in two 1024-byte buffers that
// stay queued on the stream; each buffer is refilled when the stream hands it back. Tempo meta
// events become stream tempo events, SysEx and other meta events are dropped, and volume
// controller changes (controller 7) are reported back as they play. The player can loop, pause,
// resume and stop; at the end of the data it stops and is ready to play again from the start.
//
// The stream hands buffers back on its own thread; every field that thread touches is guarded
// by the player's lock, and the player never stops or closes its stream from that thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/loop.h"
#include "platform/midi_out.h"
#include "platform/sync.h"

namespace engine {

// Window message posted to the notify window when a volume controller plays:
// w = the player, l = (volume percent << 16) | channel.
inline constexpr uint32_t kMsgMidiVolume = 1047;

// Conversion results.
inline constexpr int kMidiCorrupt = -101;
inline constexpr int kMidiStuck = -102;
inline constexpr int kMidiDone = -103;
inline constexpr int kMidiBufferFull = -104;
inline constexpr int kMidiMetaSkipped = -105;

inline constexpr uint32_t kMidiBufferBytes = 1024;

struct MidiTrack {
  uint32_t flags = 0;  // kTrackEnded
  uint32_t length = 0;
  uint32_t start = 0;     // offset of the track's data in the file
  uint32_t position = 0;  // read offset in the file
  uint32_t nextTick = 0;  // absolute tick of the next event
  uint8_t runningStatus = 0;
};

struct MidiEvent {
  uint32_t tick = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;  // or the meta type
  uint8_t data2 = 0;
  uint32_t length = 0;        // 2 or 3 for channel messages, else the data length
  std::vector<uint8_t> data;  // SysEx and meta data
};

struct StreamBuffer {
  plat::MidiBlock header;
  std::unique_ptr<uint8_t[]> block;
  uint32_t startOffset = 0;
  uint32_t maxLength = 0;
  uint32_t written = 0;
  uint32_t startTick = 0;
  int timesUp = 0;
};

class MidiStreamPlayer {
 public:
  static constexpr uint32_t kTrackEnded = 0x1;
  enum : int { kStateNormal = 0, kStateStopping = 100, kStateStopped = 200, kStateDraining = 300 };

  MidiStreamPlayer();
  virtual ~MidiStreamPlayer();
  MidiStreamPlayer(const MidiStreamPlayer&) = delete;
  MidiStreamPlayer& operator=(const MidiStreamPlayer&) = delete;

  virtual void OnError(int /*code*/) {}
  virtual void OnParseError(int /*track*/, const char* /*text*/) {}
  virtual void OnOpen() {}
  virtual void OnClose() {}
  // A buffer came back from the stream (stream thread).
  virtual void OnBufferDone(plat::MidiBlock* header);
  // An event that asked for a callback has played (stream thread).
  virtual void OnCallbackEvent(plat::MidiBlock* header, uint32_t word);

  // Parses the file, which the player keeps (also when parsing fails), and leaves a prepared,
  // paused stream. 0 when the file is refused or data is loaded already.
  int Open(std::unique_ptr<uint8_t[]> data, uint32_t size, plat::WindowId notifyWindow);
  int Play(int loop);
  void Pause();
  void Resume();
  int Stop(int prepareAgain);

  bool IsPlaying() const;
  bool IsPaused() const;
  int GetState() const;
  uint32_t GetFormat() const { return format_; }
  uint32_t GetTrackCount() const { return trackCount_; }
  uint32_t GetDivision() const { return division_; }
  uint32_t GetBufferTicks() const;
  uint32_t GetTempo() const;
  int GetChannelVolume(int channel) const;

 protected:
  int ConvertToBuffer(int reset, StreamBuffer* buffer);
  int ReadTrackEvent(MidiTrack* track, MidiEvent* event);
  int AddEvent(MidiEvent* event, StreamBuffer* buffer);

 private:
  static constexpr uint32_t kConvDone = 1;
  static constexpr uint32_t kConvStuck = 2;
  static constexpr uint32_t kConvPending = 4;

  void Notice(plat::MidiNotice notice, plat::MidiBlock* block);
  int SetUpStreamLocked();
  void RewindTracksLocked(uint32_t baseTick);
  bool ReadDelta(MidiTrack* track, uint32_t* out) const;
  void CloseStream(std::unique_lock<std::mutex>& lock);
  void FreeBuffersLocked();
  int StopLocked(std::unique_lock<std::mutex>& lock, int prepareAgain);
  int TrackIndex(const MidiTrack* track) const;

  mutable std::mutex mutex_;
  uint32_t dataSize_ = 0;
  std::unique_ptr<uint8_t[]> data_;
  uint32_t format_ = 0;
  uint32_t trackCount_ = 0;
  uint32_t division_ = 0;
  bool playing_ = false;
  std::unique_ptr<plat::MidiStream> stream_;
  uint32_t bytesSent_ = 0;
  int looping_ = 0;
  uint32_t currentTick_ = 0;
  uint32_t endTick_ = 0;  // latest end of a track met by the conversion
  uint32_t bufferTicks_ = 0;
  uint32_t tempo_ = 0;
  uint32_t tempoPercent_ = 100;
  bool insertTempo_ = false;
  bool headersPrepared_ = false;
  int nextBuffer_ = 0;
  int device_ = -1;
  int buffersBack_ = 0;
  bool paused_ = false;
  int state_ = kStateNormal;
  // Set when the stream has handed every buffer back at a stop or at the end of the data; the
  // next Play or Stop on the caller's thread closes the stream and prepares it again.
  bool finishPending_ = false;
  plat::Event bufferEvent_{false};
  plat::WindowId notifyWindow_ = 0;
  std::vector<MidiTrack> tracks_;
  int channelVolumes_[16] = {};
  StreamBuffer buffers_[2];
  uint32_t convFlags_ = 0;
  MidiEvent pending_;
};

}  // namespace engine
