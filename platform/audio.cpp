/*
 * Keeps one process-wide AudioState behind plain functions, with SDL_mixer doing the decoding and
 * playing. Users are counted: the first AudioOpen tries the device and the last AudioClose frees
 * everything. Handles map to decoded chunks, and each Sound remembers only the channel it last
 * started on, so playing, pausing, stopping and querying check through OwnsChannel that the
 * channel is still its own. The synthesiser source runs apart from this, pulled by the mixer's
 * music hook on the audio thread.
 */
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace plat {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 32;

struct Sound {
  Mix_Chunk* chunk = nullptr;  // null for a silent sound (no device)
  int channel = -1;            // the mixer channel it last started on
};

struct AudioState {
  std::recursive_mutex mutex;
  int users = 0;
  bool sdlAudio = false;  // our SDL audio subsystem reference
  bool device = false;
  int rate = kRate;
  bool stereo16 = false;
  float volume = 1.0f;
  SoundHandle nextHandle = 1;
  std::map<SoundHandle, Sound> sounds;
  // Guards synth and synthUser apart from mutex. AudioClose holds mutex while it calls into the
  // mixer, which waits for a running callback; a callback that needed mutex too would deadlock
  // with it.
  std::mutex synthMutex;
  SynthRender synth = nullptr;
  void* synthUser = nullptr;
};

AudioState& State() {
  static AudioState* state = new AudioState();  // lives to the end of the process
  return *state;
}

// Bytes become frames by dividing by 4, two channels of two bytes each: 4096 bytes make 1024
// frames. The lock is held for the whole render, so SetSynthSource cannot return while the old
// source is still running.
void SDLCALL RenderSynth(void*, Uint8* stream, int len) {
  AudioState& s = State();
  std::lock_guard lock(s.synthMutex);
  if (!s.synth || !s.stereo16 || len <= 0) return;
  s.synth(s.synthUser, reinterpret_cast<int16_t*>(stream), len / 4);
}

// The channel still plays this sound (a channel may since have been given to another sound).
bool OwnsChannel(const Sound& sound) {
  // Mix_GetChunk may still name a chunk that has finished, so Mix_Playing is needed as well. A
  // paused channel counts as playing here.
  return sound.chunk && sound.channel >= 0 && Mix_GetChunk(sound.channel) == sound.chunk &&
         Mix_Playing(sound.channel);
}

// Scales 0..1 to the mixer's 0..128, rounding to nearest: 0.7 gives 90. Without a device the
// volume is only stored, and AudioOpen applies it later.
void ApplyVolume(AudioState& s) {
  if (s.device) Mix_MasterVolume(static_cast<int>(s.volume * MIX_MAX_VOLUME + 0.5f));
}

}  // namespace

bool AudioOpen() {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  // A failed first open still counts as a user and is not retried while users remain; later
  // callers get the same result.
  if (s.users++ > 0) return s.device;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    s.sdlAudio = true;
    // No format changes allowed: SDL converts to the device, and the synthesiser source can
    // always render 16-bit stereo at kRate.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0) {
      s.device = true;
      s.rate = kRate;
      s.stereo16 = true;
      Mix_AllocateChannels(kChannels);
      ApplyVolume(s);
      Mix_HookMusic(RenderSynth, nullptr);
    }
  }
  return s.device;
}

void AudioClose() {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.users == 0) return;
  if (--s.users > 0) return;
  if (s.device) {
    // Unhook and halt before freeing, so that the audio thread no longer reads a chunk or calls
    // the source. The mixer closes only after the chunks are gone.
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
  }
  for (auto& [handle, sound] : s.sounds) {
    if (sound.chunk) Mix_FreeChunk(sound.chunk);
  }
  s.sounds.clear();
  if (s.device) Mix_CloseAudio();
  if (s.sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.device = false;
  s.sdlAudio = false;
  s.rate = kRate;
}

bool AudioDeviceOpen() {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  return s.device;
}

int AudioSampleRate() {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  return s.rate;
}

SoundHandle CreateSound(const uint8_t* data, size_t size) {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  // SDL takes the size as an int, hence the upper limit.
  if (s.users == 0 || !data || size == 0 || size > 0x7FFFFFFF) return 0;
  Sound sound;
  if (s.device) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return 0;
    // The 1 hands rw to the mixer, which closes it even when decoding fails.
    sound.chunk = Mix_LoadWAV_RW(rw, 1);
    if (!sound.chunk) return 0;
  }
  SoundHandle handle = s.nextHandle++;
  // 0 means no sound, so the counter skips it when it wraps.
  if (s.nextHandle == 0) s.nextHandle = 1;
  s.sounds[handle] = sound;
  return handle;
}

void FreeSound(SoundHandle handle) {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.sounds.find(handle);
  if (it == s.sounds.end()) return;
  if (OwnsChannel(it->second)) Mix_HaltChannel(it->second.channel);
  if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
  s.sounds.erase(it);
}

bool PlaySound(SoundHandle handle, bool restart) {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.sounds.find(handle);
  if (it == s.sounds.end()) return false;
  Sound& sound = it->second;
  if (!sound.chunk) return true;  // silent: nothing to play, and it ends at once
  if (OwnsChannel(sound)) {
    if (restart) {
      // Halting first keeps the old run from sounding along with the new one.
      Mix_HaltChannel(sound.channel);
    } else {
      if (Mix_Paused(sound.channel)) Mix_Resume(sound.channel);
      return true;
    }
  }
  // -1 asks for the first free channel, which may differ from the last one.
  const int channel = Mix_PlayChannel(-1, sound.chunk, 0);
  if (channel < 0) return false;
  sound.channel = channel;
  return true;
}

bool PauseSound(SoundHandle handle) {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.sounds.find(handle);
  if (it == s.sounds.end() || !OwnsChannel(it->second)) return false;
  Mix_Pause(it->second.channel);
  return true;
}

bool StopSound(SoundHandle handle) {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.sounds.find(handle);
  if (it == s.sounds.end()) return false;
  if (OwnsChannel(it->second)) Mix_HaltChannel(it->second.channel);
  it->second.channel = -1;
  return true;
}

int SoundActivity(SoundHandle handle) {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.sounds.find(handle);
  if (it == s.sounds.end() || !OwnsChannel(it->second)) return kSoundStopped;
  return Mix_Paused(it->second.channel) ? kSoundPaused : kSoundPlaying;
}

void SetMasterVolume(float volume) {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  if (!(volume >= 0.0f)) volume = 0.0f;  // NaN too
  s.volume = std::min(volume, 1.0f);
  ApplyVolume(s);
}

float GetMasterVolume() {
  AudioState& s = State();
  std::lock_guard lock(s.mutex);
  return s.volume;
}

void SetSynthSource(SynthRender render, void* user) {
  AudioState& s = State();
  std::lock_guard lock(s.synthMutex);
  s.synth = render;
  s.synthUser = user;
}

}  // namespace plat
