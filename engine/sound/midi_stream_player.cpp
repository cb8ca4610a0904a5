/*
 * Turns a MIDI file in memory into timed stream events and keeps two buffers of them cycling
 * through an output stream. Open parses the track headers, then SetUpStreamLocked fills and queues
 * both buffers, and Play sets the stream running. ConvertToBuffer does the filling: it takes the
 * earliest event of the tracks through ReadTrackEvent and stores it with AddEvent. OnBufferDone
 * refills a returned buffer under the same lock the public calls take. At the end of the data it
 * only marks the player finished, and the next Play or Stop closes the stream.
 */
#include "engine/sound/midi_stream_player.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// Numbers in a MIDI file are big-endian, while the stream events written below are little-endian,
// hence the two families of helpers.
uint32_t ReadBe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

uint16_t ReadBe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Writes the lowest byte first: 0x0107A120 is stored as 20 A1 07 01.
void WriteLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Writes one 12-byte stream event at the buffer's write position.
void WriteStreamEvent(StreamBuffer* buffer, uint32_t delta, uint32_t word) {
  // There is no bounds check here: callers make sure through FreeBytes that a whole event fits.
  uint8_t* at = buffer->block.get() + buffer->startOffset + buffer->written;
  WriteLe32(at, delta);
  // The middle word stays zero; the event word sits at offset 8, where Notice reads it back.
  WriteLe32(at + 4, 0);
  WriteLe32(at + 8, word);
  buffer->written += plat::kMidiEventSize;
}

// Events are 12 bytes, so a 1024-byte buffer holds 85 of them (1020 bytes) and the last 4 bytes
// stay unused.
uint32_t FreeBytes(const StreamBuffer* buffer) {
  return buffer->maxLength - buffer->written;
}

}  // namespace

MidiStreamPlayer::MidiStreamPlayer() {
  for (int& v : channelVolumes_) v = 100;
}

MidiStreamPlayer::~MidiStreamPlayer() {
  std::unique_lock lock(mutex_);
  StopLocked(lock, 0);
  // A stop that the stream never answered still leaves nothing running.
  CloseStream(lock);
  FreeBuffersLocked();
}

// Reads a variable-length number: seven bits per byte, high bit set while more follow. The bytes
// 81 48 give 1 * 128 + 72 = 200. Four bytes are the limit, so the value fits in 28 bits. On
// failure out is untouched, but the track's position has already moved.
bool MidiStreamPlayer::ReadDelta(MidiTrack* track, uint32_t* out) const {
  const uint32_t end = track->start + track->length;
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (track->position >= end) return false;
    const uint8_t byte = data_[track->position++];
    value = value << 7 | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      *out = value;
      return true;
    }
  }
  return false;  // more than four bytes
}

// The pointer must point into tracks_; the index serves the parse error reports.
int MidiStreamPlayer::TrackIndex(const MidiTrack* track) const {
  return static_cast<int>(track - tracks_.data());
}

int MidiStreamPlayer::Open(std::unique_ptr<uint8_t[]> data, uint32_t size,
                           plat::WindowId notifyWindow) {
  std::unique_lock lock(mutex_);
  if (data_ || !data) return 0;
  data_ = std::move(data);
  dataSize_ = size;
  const uint8_t* p = data_.get();
  if (size < 14 || std::memcmp(p, "MThd", 4) != 0 || ReadBe32(p + 4) != 6) return 0;
  format_ = ReadBe16(p + 8);
  trackCount_ = ReadBe16(p + 10);
  division_ = ReadBe16(p + 12);
  tracks_.assign(trackCount_, MidiTrack{});
  uint32_t at = 14;
  for (MidiTrack& track : tracks_) {
    // at never passes size, so size - at cannot wrap. The length is compared with what remains,
    // because at + length could overflow for a huge length.
    if (size - at < 8 || std::memcmp(p + at, "MTrk", 4) != 0) return 0;
    const uint32_t length = ReadBe32(p + at + 4);
    at += 8;
    if (length > size - at) return 0;
    track.length = length;
    track.start = at;
    track.position = at;
    at += length;
    // An empty track has no first delta to read, so it counts as ended from the start. For the
    // others the delta is read now, which leaves position on the first event and nextTick at its
    // time.
    if (length == 0) {
      track.flags |= kTrackEnded;
    } else if (!ReadDelta(&track, &track.nextTick)) {
      return 0;
    }
  }
  notifyWindow_ = notifyWindow;
  for (int& v : channelVolumes_) v = 100;
  if (SetUpStreamLocked()) return 1;
  // A refused file leaves no stream behind, so that it cannot be started.
  CloseStream(lock);
  FreeBuffersLocked();
  return 0;
}

// Opens the stream if there is none, then fills and queues the buffers from wherever the tracks
// stand. The caller holds the lock and has positioned the tracks, either by parsing or through
// RewindTracksLocked.
int MidiStreamPlayer::SetUpStreamLocked() {
  if (!stream_) {
    int error = plat::kMidiOk;
    stream_ = plat::MidiStream::Open(
        device_, [this](plat::MidiNotice notice, plat::MidiBlock* block) { Notice(notice, block); },
        &error);
    if (!stream_) {
      OnError(error);
      return 0;
    }
  }
  const int divisionResult = stream_->SetTimeDivision(division_);
  if (divisionResult != plat::kMidiOk) {
    OnError(divisionResult);
    return 0;
  }
  buffersBack_ = 0;
  nextBuffer_ = 0;
  for (int i = 0; i < 2; ++i) {
    StreamBuffer& buffer = buffers_[i];
    if (!buffer.block) buffer.block.reset(new (std::nothrow) uint8_t[kMidiBufferBytes]);
    if (!buffer.block) return 0;
    buffer.startOffset = 0;
    buffer.maxLength = kMidiBufferBytes;
    buffer.written = 0;
    buffer.startTick = 0;
    buffer.timesUp = 0;
    // Only the first buffer resets the conversion; the second goes on where the first one stopped.
    // A short file may leave the second empty, and it is queued all the same, since draining and
    // stopping wait for two buffers to come back.
    const int converted = ConvertToBuffer(i == 0 ? 1 : 0, &buffer);
    if (converted != 0 && converted != kMidiDone) return 0;
    buffer.header.data = buffer.block.get();
    buffer.header.capacity = kMidiBufferBytes;
    buffer.header.length = buffer.written;
    buffer.header.user = static_cast<uintptr_t>(i);
    if (!headersPrepared_ || !buffer.header.prepared) {
      const int prepared = stream_->Prepare(&buffer.header);
      if (prepared != plat::kMidiOk) {
        OnError(prepared);
        return 0;
      }
    }
    const int queued = stream_->Queue(&buffer.header);
    if (queued != plat::kMidiOk) {
      OnError(queued);
      break;
    }
    if (converted == kMidiDone) break;
  }
  nextBuffer_ = 0;
  headersPrepared_ = true;
  return 1;
}

// Puts the tracks back to their first event, with times counted from baseTick: with a base of 960
// and a first delta of 10, the first event is due at tick 970. Flags and running status are
// cleared, as they belong to the pass that ended.
void MidiStreamPlayer::RewindTracksLocked(uint32_t baseTick) {
  for (MidiTrack& track : tracks_) {
    track.position = track.start;
    track.runningStatus = 0;
    track.flags = 0;
    track.nextTick = baseTick;
    uint32_t delta = 0;
    if (track.length == 0 || !ReadDelta(&track, &delta)) {
      track.flags |= kTrackEnded;
    } else {
      track.nextTick = baseTick + delta;
    }
  }
}

// Fills one buffer and returns 0 when it is full or the data has just run out; kMidiDone follows
// on the next call, so the last partly filled buffer is still played. A reset clears the
// conversion state but does not move the tracks.
int MidiStreamPlayer::ConvertToBuffer(int reset, StreamBuffer* buffer) {
  if (reset) {
    bytesSent_ = 0;
    convFlags_ = 0;
    currentTick_ = 0;
    endTick_ = 0;
    pending_ = MidiEvent{};
  }
  bool rewound = false;
  if (convFlags_ & kConvDone) {
    if (!looping_) return kMidiDone;
    // The tracks start again where the longest one ended, so that ticks keep growing and a
    // pass lasts as long as the file.
    RewindTracksLocked(std::max(currentTick_, endTick_));
    bytesSent_ = 0;
    convFlags_ = 0;
    rewound = true;
  }
  if (convFlags_ & kConvStuck) return kMidiStuck;
  // The event that did not fit last time goes first, as its track has already moved past it.
  if (convFlags_ & kConvPending) {
    convFlags_ &= ~kConvPending;
    if (!(pending_.status == 0xFF && pending_.data1 == 0x2F)) {
      if (AddEvent(&pending_, buffer) == kMidiBufferFull) {
        convFlags_ |= kConvPending;
        return 0;
      }
    }
  }
  for (;;) {
    MidiTrack* earliest = nullptr;
    for (MidiTrack& track : tracks_) {
      if (track.flags & kTrackEnded) continue;
      // The strict comparison lets the lower track win a tie: with tracks 0 and 1 both at tick
      // 480, track 0 goes first.
      if (!earliest || track.nextTick < earliest->nextTick) earliest = &track;
    }
    if (!earliest) {
      convFlags_ |= kConvDone;
      // A looping file with nothing to send would hand empty buffers back and forth forever.
      if (rewound && buffer->written == 0) return kMidiDone;
      return 0;
    }
    MidiEvent event;
    if (!ReadTrackEvent(earliest, &event)) {
      // This call reports kMidiCorrupt, and later ones kMidiStuck without reading on, because the
      // position in the track can no longer be relied on.
      convFlags_ |= kConvStuck;
      return kMidiCorrupt;
    }
    if (event.status == 0xFF && event.data1 == 0x2F) {
      endTick_ = std::max(endTick_, event.tick);
      continue;
    }
    if (AddEvent(&event, buffer) == kMidiBufferFull) {
      pending_ = std::move(event);
      convFlags_ |= kConvPending;
      return 0;
    }
  }
}

// Expects position on an event whose delta is already in nextTick, and leaves the track in the
// same state for the following event. Returns 1 with the event filled in, or 0 when the data
// cannot be read.
int MidiStreamPlayer::ReadTrackEvent(MidiTrack* track, MidiEvent* event) {
  const uint32_t end = track->start + track->length;
  const int index = TrackIndex(track);
  if (track->position >= end) return 0;
  uint8_t status = data_[track->position];
  // A byte below 0x80 is data, not a status: the last channel status applies again, and the byte
  // is left unread to serve as data1.
  if (status < 0x80) {
    if (track->runningStatus == 0) {
      OnParseError(index, "Reference to missing running status.");
      return 0;
    }
    status = track->runningStatus;
  } else {
    ++track->position;
  }
  event->tick = track->nextTick;
  event->status = status;
  event->data1 = 0;
  event->data2 = 0;
  event->data.clear();
  if (status < 0xF0) {
    track->runningStatus = status;
    // Statuses 0xC0 to 0xDF carry one data byte, the other channel messages two: 0xC5 & 0xE0 is
    // 0xC0, while 0x90 & 0xE0 is 0x80.
    const uint32_t count = (status & 0xE0) == 0xC0 ? 1 : 2;
    if (end - track->position < count) return 0;
    event->data1 = data_[track->position++];
    if (count == 2) event->data2 = data_[track->position++];
    event->length = count + 1;
  } else if (status == 0xF0 || status == 0xF7) {
    uint32_t length = 0;
    if (!ReadDelta(track, &length)) {
      OnParseError(index, "SysEx event truncated (length)");
      return 0;
    }
    if (length > end - track->position) {
      OnParseError(index, "SysEx event truncated");
      return 0;
    }
    event->data.assign(&data_[track->position], &data_[track->position] + length);
    event->length = length;
    track->position += length;
  } else if (status == 0xFF) {
    uint32_t length = 0;
    if (track->position >= end) {
      OnParseError(index, "Meta event truncated (length)");
      return 0;
    }
    event->data1 = data_[track->position++];
    if (!ReadDelta(track, &length)) {
      OnParseError(index, "Meta event truncated (length)");
      return 0;
    }
    if (length > end - track->position) {
      OnParseError(index, "Meta event truncated");
      return 0;
    }
    event->data.assign(&data_[track->position], &data_[track->position] + length);
    event->length = length;
    track->position += length;
    if (event->data1 == 0x2F) {
      // Returns before the delta below is read, since no event follows in this track.
      track->flags |= kTrackEnded;
      return 1;
    }
  } else {
    return 0;  // 0xF1-0xFE have no place in a file
  }
  // The track's data may end without its end-of-track event: that ends it too.
  if (track->position >= end) {
    track->flags |= kTrackEnded;
    return 1;
  }
  uint32_t delta = 0;
  if (!ReadDelta(track, &delta)) return 0;
  // Moved after event->tick was taken, so it is the time of the following event: 480 plus a delta
  // of 96 gives 576.
  track->nextTick += delta;
  return 1;
}

// Stores the event, or drops it if the stream has no use for it. On kMidiBufferFull the event is
// left whole, and the caller must offer it again for the next buffer; other results mean it is
// dealt with.
int MidiStreamPlayer::AddEvent(MidiEvent* event, StreamBuffer* buffer) {
  if (buffer->written == 0) buffer->startTick = currentTick_;
  // Limits a buffer by time as well as by bytes. The first event to find the limit passed sets
  // timesUp and is still handled; the next one finds it set and closes the buffer.
  if (currentTick_ - buffer->startTick > bufferTicks_) {
    if (buffer->timesUp) {
      buffer->timesUp = 0;
      return kMidiBufferFull;
    }
    buffer->timesUp = 1;
  }
  // The tick moves only once the event is stored, so that an event left for the next buffer
  // keeps its own delta.
  const uint32_t delta = event->tick - currentTick_;
  if (insertTempo_) {
    // The request is cleared only once there is room, so a full buffer leaves it for the next one.
    // If the tempo takes the last space, the event itself waits and the tempo is not written
    // twice.
    if (FreeBytes(buffer) < plat::kMidiEventSize) return kMidiBufferFull;
    insertTempo_ = false;
    if (tempo_ != 0) {
      WriteStreamEvent(buffer, 0, 0x01000000 | (tempo_ * 100 / tempoPercent_));
    }
  }
  if (event->status < 0xF0) {
    if (FreeBytes(buffer) < plat::kMidiEventSize) return kMidiBufferFull;
    // Status goes in the low byte, then the two data bytes: 90 3C 64 becomes 0x00643C90.
    uint32_t word = event->status | static_cast<uint32_t>(event->data1) << 8 |
                    static_cast<uint32_t>(event->data2) << 16;
    // Flags volume changes so that the stream reports them when they play, which leads to
    // OnCallbackEvent.
    if ((event->status & 0xF0) == 0xB0 && event->data1 == 7) word |= plat::kMidiCallbackFlag;
    WriteStreamEvent(buffer, delta, word);
    currentTick_ = event->tick;
    return 0;
  }
  // Events that are not sent leave the tick alone: the next event's delta then still counts
  // from the last event sent, and no time is lost.
  if (event->status != 0xFF) {
    event->data.clear();  // SysEx is not sent
    return 0;
  }
  // A tempo of 0, or an event too short to hold one, is not a tempo.
  const bool tempo = event->data1 == 0x51 && event->data.size() >= 3 &&
                     (event->data[0] | event->data[1] | event->data[2]) != 0;
  if (!tempo) {
    event->data.clear();
    return kMidiMetaSkipped;
  }
  if (FreeBytes(buffer) < plat::kMidiEventSize) return kMidiBufferFull;
  // The three bytes are microseconds per quarter note: 07 A1 20 is 500000.
  tempo_ = static_cast<uint32_t>(event->data[0]) << 16 |
           static_cast<uint32_t>(event->data[1]) << 8 | event->data[2];
  event->data.clear();
  // The top byte marks a tempo event, so the scaled tempo must stay below 0x01000000. The product
  // fits in 32 bits, as 0xFFFFFF * 100 is about 1.68 billion.
  WriteStreamEvent(buffer, delta, 0x01000000 | (tempo_ * 100 / tempoPercent_));
  // With the division in ticks per quarter note, this is the number of ticks in 60 ms: 480 * 60000
  // / 500000 gives 57.
  bufferTicks_ = static_cast<uint32_t>(static_cast<uint64_t>(division_) * 60000 / tempo_);
  currentTick_ = event->tick;
  return 0;
}

// While paused this only resumes, and loop is ignored. Otherwise a tune that is playing or has
// finished is first stopped and prepared again, so that it starts from the beginning.
int MidiStreamPlayer::Play(int loop) {
  std::unique_lock lock(mutex_);
  if (paused_) {
    if (playing_ && data_ && stream_) {
      stream_->Restart();
      paused_ = false;
    }
    return 1;
  }
  if (playing_ || finishPending_) {
    if (!StopLocked(lock, 1)) return 0;
  }
  if (!stream_) {
    OnError(plat::kMidiNoDevice);
    return 0;
  }
  state_ = kStateNormal;
  if (!looping_) insertTempo_ = true;
  const int result = stream_->Restart();
  if (result != plat::kMidiOk) {
    OnError(result);
    return 0;
  }
  playing_ = true;
  looping_ = loop;
  return 1;
}

void MidiStreamPlayer::Pause() {
  std::lock_guard lock(mutex_);
  if (paused_ || !playing_ || !data_ || !stream_) return;
  stream_->Pause();
  paused_ = true;
}

void MidiStreamPlayer::Resume() {
  std::lock_guard lock(mutex_);
  if (!paused_ || !playing_ || !data_ || !stream_) return;
  stream_->Restart();
  paused_ = false;
}

int MidiStreamPlayer::Stop(int prepareAgain) {
  std::unique_lock lock(mutex_);
  return StopLocked(lock, prepareAgain);
}

// The stream is moved out of stream_ before the lock is released, so other callers see no stream
// while it closes. Whatever was read under the lock before this call may have changed afterwards.
void MidiStreamPlayer::CloseStream(std::unique_lock<std::mutex>& lock) {
  std::unique_ptr<plat::MidiStream> stream = std::move(stream_);
  if (!stream) return;
  // Closing waits for the stream's thread, whose notices take the lock.
  lock.unlock();
  stream.reset();
  lock.lock();
}

// Must run only after the stream is closed, as queued headers point into these blocks.
void MidiStreamPlayer::FreeBuffersLocked() {
  for (StreamBuffer& buffer : buffers_) {
    buffer.header = plat::MidiBlock{};
    buffer.block.reset();
  }
  headersPrepared_ = false;
}

// Stops the stream, waits for its buffers, then closes it and, on request, prepares it again. The
// lock is released during the wait and the close, so state is checked again after each.
int MidiStreamPlayer::StopLocked(std::unique_lock<std::mutex>& lock, int prepareAgain) {
  if (playing_ || state_ != kStateStopped) {
    paused_ = false;
    playing_ = false;
    if (state_ != kStateStopped && state_ != kStateDraining) state_ = kStateStopping;
    if (!stream_) {
      state_ = kStateStopped;
    } else {
      // Reset before the stream is stopped, so that a signal left from an earlier end does not cut
      // the wait short.
      bufferEvent_.Reset();
      const int stopped = stream_->Stop();
      const int reset = stopped == plat::kMidiOk ? stream_->Reset() : stopped;
      if (reset != plat::kMidiOk) {
        OnError(reset);
        return 0;
      }
      // Buffers still queued come back on the stream's thread.
      if (state_ != kStateStopped) {
        // OnBufferDone needs the lock to count the buffers back in, so waiting with it held would
        // run into the time limit.
        lock.unlock();
        const bool returned = bufferEvent_.Wait(2000);
        lock.lock();
        if (!returned) state_ = kStateStopped;
      }
    }
    // The state can differ here if another call ran while the lock was released.
    if (state_ != kStateStopped) return 1;
  }
  finishPending_ = false;
  // Closed first, so that the stream holds no buffer any more when they are freed.
  CloseStream(lock);
  if (stream_) return 1;  // a Stop from another caller got in meanwhile and set up again
  state_ = kStateNormal;
  FreeBuffersLocked();
  if (prepareAgain) {
    // Playing again starts from the beginning: the buffers are filled from the rewound tracks.
    RewindTracksLocked(0);
    bytesSent_ = 0;
    convFlags_ = 0;
    if (!SetUpStreamLocked()) return 0;
  }
  return 1;
}

// Called by the stream without the player's lock; OnBufferDone and OnCallbackEvent take it
// themselves.
void MidiStreamPlayer::Notice(plat::MidiNotice notice, plat::MidiBlock* block) {
  switch (notice) {
    case plat::MidiNotice::kOpened:
      OnOpen();
      break;
    case plat::MidiNotice::kClosed:
      OnClose();
      break;
    case plat::MidiNotice::kBlockDone:
      OnBufferDone(block);
      break;
    case plat::MidiNotice::kPosition:
      // The whole 12-byte event must lie inside the block before its word is read.
      if (block && block->offset + plat::kMidiEventSize <= block->length) {
        OnCallbackEvent(block, ReadLe32(block->data + block->offset + 8));
      }
      break;
  }
}

void MidiStreamPlayer::OnBufferDone(plat::MidiBlock* header) {
  (void)header;
  std::lock_guard lock(mutex_);
  if (state_ == kStateStopped) return;
  // Counts the buffers the player holds. In normal play it goes to 1 and returns to 0 on
  // requeueing; at the end it stays at 1 until the second buffer brings it to 2.
  ++buffersBack_;
  if (state_ == kStateDraining || state_ == kStateStopping) {
    if (buffersBack_ >= 2) {
      // Everything is back: the caller's thread closes and prepares the stream again.
      state_ = kStateStopped;
      playing_ = false;
      paused_ = false;
      finishPending_ = true;
      bufferEvent_.Set();
    }
    return;
  }
  // The buffer is picked by turn, not by the header passed in, so this relies on buffers coming
  // back in the order they were queued.
  StreamBuffer& buffer = buffers_[nextBuffer_];
  bytesSent_ += buffer.header.length;
  if (!playing_ || !stream_) return;
  buffer.startOffset = 0;
  buffer.maxLength = kMidiBufferBytes;
  buffer.written = 0;
  buffer.startTick = 0;
  buffer.timesUp = 0;
  const int converted = ConvertToBuffer(0, &buffer);
  if (converted == 0) {
    buffer.header.length = buffer.written;
    const int queued = stream_->Queue(&buffer.header);
    if (queued != plat::kMidiOk) OnError(queued);
    nextBuffer_ = (nextBuffer_ + 1) % 2;
    --buffersBack_;
  } else {
    // The end of the data; a file that cannot be read further ends the same way instead of
    // leaving the player waiting for buffers that never come back.
    state_ = kStateDraining;
    // With both buffers already here no further notice would complete the end, so it is completed
    // now.
    if (buffersBack_ >= 2) {
      state_ = kStateStopped;
      playing_ = false;
      finishPending_ = true;
      bufferEvent_.Set();
    }
  }
}

// The masks ignore the callback flag in the word. The 7-bit value becomes a percentage, rounded
// down: 127 gives 100 and 64 gives 50.
void MidiStreamPlayer::OnCallbackEvent(plat::MidiBlock*, uint32_t word) {
  const uint32_t status = word & 0xFF;
  const uint32_t controller = (word >> 8) & 0xFF;
  const uint32_t value = (word >> 16) & 0x7F;
  if ((status & 0xF0) != 0xB0 || controller != 7) return;
  const int channel = static_cast<int>(status & 0x0F);
  const int percent = static_cast<int>(value * 100 / 127);
  plat::WindowId window;
  {
    // The window is copied under the lock and the message posted after it is released. Channel 3
    // at 50 percent is posted as 50 << 16 | 3.
    std::lock_guard lock(mutex_);
    channelVolumes_[channel] = percent;
    window = notifyWindow_;
  }
  if (window != 0 && plat::WindowExists(window)) {
    plat::Post(window, kMsgMidiVolume, reinterpret_cast<uintptr_t>(this),
               static_cast<intptr_t>(percent) << 16 | channel);
  }
}

bool MidiStreamPlayer::IsPlaying() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

bool MidiStreamPlayer::IsPaused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

int MidiStreamPlayer::GetState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

uint32_t MidiStreamPlayer::GetBufferTicks() const {
  std::lock_guard lock(mutex_);
  return bufferTicks_;
}

uint32_t MidiStreamPlayer::GetTempo() const {
  std::lock_guard lock(mutex_);
  return tempo_;
}

// Gives the percentage of the last volume change reported for the channel, 100 before the first
// one, and 0 for a channel outside 0 to 15.
int MidiStreamPlayer::GetChannelVolume(int channel) const {
  std::lock_guard lock(mutex_);
  return channel >= 0 && channel < 16 ? channelVolumes_[channel] : 0;
}

}  // namespace engine
