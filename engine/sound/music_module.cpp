#include "engine/sound/music_module.h"

#include <new>
#include <string>

#include "engine/core/game_core.h"
#include "engine/core/text_util.h"
#include "engine/resources/resource_module.h"
#include "platform/audio.h"

namespace engine {

MusicModule::MusicModule() : pool_(sizeof(PlayingSound), 32) {}

MusicModule::~MusicModule() {
  midi_.reset();
  if (loaded_) Unload();
  while (first_) Remove(nullptr, first_);
}

ResKey MusicModule::SoundKey(const char* name) {
  const std::string key = GetFileBaseName(name ? name : "") + ".sound";
  return MakeResKey(key.c_str());
}

bool MusicModule::Load() {
  resources_ = dynamic_cast<ResourceModule*>(FindModule(kResourceModuleId));
  if (!resources_) return false;
  // A missing device only means silence: sounds are still taken and finish at once.
  plat::AudioOpen();
  loaded_ = true;
  volume_ = plat::GetMasterVolume();
  SetInterval(100);
  return true;
}

bool MusicModule::Unload() {
  if (!loaded_) return true;
  // The records of sounds that were playing stay; they finish at the next ticks.
  for (auto& [key, sound] : cache_) plat::FreeSound(sound.stream);
  cache_.clear();
  plat::AudioClose();
  loaded_ = false;
  return true;
}

bool MusicModule::OnTick() {
  PlayingSound* previous = nullptr;
  PlayingSound* record = first_;
  while (record) {
    PlayingSound* next = record->next;
    if (IsActive(record->channel) == 0) {
      if (--record->playsLeft == 0) {
        const EngineEvent event = Remove(previous, record);
        SoundFinished(event);
        record = next;
        continue;
      }
      Resume(record->channel, 1);
    }
    previous = record;
    record = next;
  }
  return true;
}

void MusicModule::Append(uint32_t channel, int plays, const EngineEvent* event) {
  void* block = pool_.Alloc(sizeof(PlayingSound));
  if (!block) return;
  auto* record = new (block) PlayingSound();
  record->channel = channel;
  record->playsLeft = plays;
  if (event) record->event = *event;
  PlayingSound** tail = &first_;
  while (*tail) tail = &(*tail)->next;
  *tail = record;
}

EngineEvent MusicModule::Remove(PlayingSound* previous, PlayingSound* record) {
  if (previous) {
    previous->next = record->next;
  } else {
    first_ = record->next;
  }
  const EngineEvent event = record->event;
  record->~PlayingSound();
  pool_.Free(record);
  return event;
}

size_t MusicModule::PlayingCount() const {
  size_t n = 0;
  for (const PlayingSound* r = first_; r; r = r->next) ++n;
  return n;
}

uint32_t MusicModule::Play(const char* name, int plays, const EngineEvent* event) {
  if (!loaded_ || muted_) return 0;
  return PlayKey(SoundKey(name), plays, event);
}

uint32_t MusicModule::PlayKey(const ResKey& key, int plays, const EngineEvent* event) {
  auto it = cache_.find(key);
  if (it != cache_.end()) return StartChannel(it->second.stream, plays, event);
  uint32_t channel = 0;
  if (!LoadSound(key, &channel)) return 0;
  if (channel != 0) return StartChannel(channel, plays, event);
  StartMidi(plays, event);
  return 0;
}

int MusicModule::LoadSound(const ResKey& key, uint32_t* channel) {
  *channel = 0;
  if (!resources_ || !loaded_) return 0;
  ResourceRecord* record = resources_->LoadResource(key);
  if (!record || !record->data) return 0;
  const uint32_t size = record->size;
  const uint32_t type = record->type;
  // The module keeps the bytes; the resource module must not free them.
  std::unique_ptr<uint8_t[]> data = std::move(record->data);
  if (type == static_cast<uint32_t>(RSHash(".mid")) ||
      type == static_cast<uint32_t>(RSHash(".midi"))) {
    midi_.reset();
    midiKey_ = ResKey{};
    auto player = std::make_unique<MidiStreamPlayer>();
    // A file the player refuses is a failure, not a silent channel 0.
    if (!player->Open(std::move(data), size, 0)) return 0;
    midi_ = std::move(player);
    midiKey_ = key;
    return 1;
  }
  const plat::SoundHandle stream = plat::CreateSound(data.get(), size);
  // A sound that cannot be decoded is a failure: channel 0 is the MIDI player.
  if (stream == 0) return 0;
  cache_[key] = CachedSound{stream, std::move(data)};
  *channel = stream;
  return 1;
}

uint32_t MusicModule::StartChannel(uint32_t channel, int plays, const EngineEvent* event) {
  plat::PlaySound(channel, false);
  Append(channel, plays, event);
  return channel;
}

int MusicModule::StartMidi(int plays, const EngineEvent* event) {
  if (!midi_) return 0;
  midi_->Play(0);
  Append(0, plays, event);
  return 1;
}

void MusicModule::SetVolume(float volume) {
  volume_ = volume;
  plat::SetMasterVolume(volume);
}

float MusicModule::GetVolume() {
  return plat::GetMasterVolume();
}

void MusicModule::UnloadSound(const char* name) {
  if (!loaded_ || muted_) return;
  const ResKey key = SoundKey(name);
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    plat::FreeSound(it->second.stream);
    cache_.erase(it);
    return;
  }
  // Only the name the MIDI player was loaded under destroys it.
  if (midi_ && key == midiKey_) {
    midi_.reset();
    midiKey_ = ResKey{};
  }
}

void MusicModule::Pause(uint32_t channel) {
  if (channel != 0) {
    plat::PauseSound(channel);
  } else if (midi_) {
    midi_->Pause();
  }
}

void MusicModule::Resume(uint32_t channel, int restart) {
  if (channel != 0) {
    plat::PlaySound(channel, restart != 0);
  } else if (midi_) {
    midi_->Play(0);
  }
}

int MusicModule::IsActive(uint32_t channel) {
  if (channel != 0) return plat::SoundActivity(channel);
  return midi_ && midi_->IsPlaying() ? 1 : 0;
}

void MusicModule::StopChannelOnly(uint32_t channel) {
  if (channel != 0) {
    plat::StopSound(channel);
  } else if (midi_) {
    midi_->Stop(1);
  }
}

void MusicModule::Stop(uint32_t channel) {
  // The MIDI channel's record goes too: left in the list it would start the music again.
  PlayingSound* previous = nullptr;
  for (PlayingSound* record = first_; record; previous = record, record = record->next) {
    if (record->channel == channel) {
      const EngineEvent event = Remove(previous, record);
      SoundFinished(event);
      break;
    }
  }
  StopChannelOnly(channel);
}

void MusicModule::StopAll() {
  while (first_) {
    StopChannelOnly(first_->channel);
    const EngineEvent event = Remove(nullptr, first_);
    SoundFinished(event);
  }
}

void MusicModule::SoundFinished(const EngineEvent& event) {
  if (event.code == 0) return;
  // Posted only when the object module is there to take it: the core drops messages for
  // targets that are not loaded, and the copy would be lost with them.
  if (!FindModule(kObjectModuleId)) return;
  auto* copy = new EngineEvent(event);
  PostEvent(kObjectModuleId, kMsgDeliverHeapEvent, reinterpret_cast<uintptr_t>(copy), 0);
}

}  // namespace engine
