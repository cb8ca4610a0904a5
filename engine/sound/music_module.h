// MusicModule (module 1004): the engine's sounds. Sound files come from the resource module as
// in-memory data: sampled sounds are decoded once, cached by key and played on the audio
// device; MIDI files (".mid", ".midi") are played by one MidiStreamPlayer, addressed as
// channel 0. A sound may be heard a given number of times and may carry an event that is
// delivered once it has finished. Without an audio device the module still loads and the
// engine runs silent.
//
// engine/sound/ uses every engine folder but host/ (engine folders: core -> resources -> text -> graphics -> objects -> sound -> host).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/block_pool.h"
#include "engine/core/event.h"
#include "engine/core/res_key.h"
#include "engine/core/sound_service.h"
#include "engine/sound/midi_stream_player.h"

namespace engine {

class ResourceModule;

// One sound started and not finished yet.
struct PlayingSound {
  uint32_t channel = 0;  // a sound handle; 0 is the MIDI player
  int playsLeft = 0;
  EngineEvent event;  // code 0: none
  PlayingSound* next = nullptr;
};

class MusicModule : public SoundService {
 public:
  MusicModule();
  ~MusicModule() override;

  bool Load() override;
  bool Unload() override;
  bool OnTick() override;
  uint32_t GetID() const override { return kMusicModuleId; }
  const char* GetName() const override { return "MusicModule"; }
  // The module takes no messages.
  int32_t OnMessage(uint32_t, uintptr_t, uintptr_t) override { return 1; }
  uint32_t GetQueueLimit() const override { return 8096; }

  void SetMute(int flag) override { muted_ = flag; }
  // Starts the sound of the key: plays times in all (0 or less: until stopped), then the event
  // (may be null) is delivered. The channel, or 0 for a MIDI file and on failure.
  virtual uint32_t PlayKey(const ResKey& key, int plays, const EngineEvent* event);
  // PlayKey for a sound named by a file path; 0 when not loaded or muted.
  uint32_t Play(const char* name, int plays, const EngineEvent* event) override;
  virtual void SetVolume(float volume);
  virtual float GetVolume();
  void UnloadSound(const char* name) override;
  void Pause(uint32_t channel) override;
  void Stop(uint32_t channel) override;
  void Resume(uint32_t channel, int restart) override;
  void StopAll() override;
  // Nonzero while the channel plays or is paused.
  virtual int IsActive(uint32_t channel);
  // Loads the key's sound from the resource module. 1 on success with *channel the cached
  // sound, or 0 for a MIDI file; 0 on failure.
  virtual int LoadSound(const ResKey& key, uint32_t* channel);
  virtual uint32_t StartChannel(uint32_t channel, int plays, const EngineEvent* event);
  virtual int StartMidi(int plays, const EngineEvent* event);
  // Hands the event (when its code is not 0) to the object module for delivery.
  virtual void SoundFinished(const EngineEvent& event);

  // The key a sound path is known under: its file title followed by ".sound".
  static ResKey SoundKey(const char* name);

  bool IsLoaded() const { return loaded_; }
  int IsMuted() const { return muted_; }
  size_t PlayingCount() const;
  size_t CachedCount() const { return cache_.size(); }
  MidiStreamPlayer* GetMidiPlayer() const { return midi_.get(); }

 private:
  struct CachedSound {
    uint32_t stream = 0;
    std::unique_ptr<uint8_t[]> data;
  };

  void Append(uint32_t channel, int plays, const EngineEvent* event);
  // Takes the record out of the list and gives it back to the pool; returns its event.
  EngineEvent Remove(PlayingSound* previous, PlayingSound* record);
  void StopChannelOnly(uint32_t channel);

  int muted_ = 0;
  float volume_ = 1.0f;
  bool loaded_ = false;  // the audio layer is open
  PlayingSound* first_ = nullptr;
  BlockPool pool_;
  ResourceModule* resources_ = nullptr;
  std::map<ResKey, CachedSound, ResKeyOrder> cache_;
  std::unique_ptr<MidiStreamPlayer> midi_;
  ResKey midiKey_;
};

}  // namespace engine
