// SoundService: what the engine's objects ask of the sound module (module kMusicModuleId). The
// sound module sits above the objects, so objects reach it through this interface:
// EngineObject looks the module up in the core and casts it to SoundService.
#pragma once

#include <cstdint>

#include "engine/core/engine_module.h"
#include "engine/core/event.h"

namespace engine {

class SoundService : public EngineModule {
 public:
  virtual void SetMute(int flag) = 0;
  // Starts the sound named by a file path: plays times in all (0 or less: until stopped), then
  // the event (may be null) is delivered. The channel; 0 for a MIDI file, when the sound is
  // not loaded, or when muted.
  virtual uint32_t Play(const char* name, int plays, const EngineEvent* event) = 0;
  virtual void UnloadSound(const char* name) = 0;
  virtual void Pause(uint32_t channel) = 0;
  virtual void Stop(uint32_t channel) = 0;
  virtual void Resume(uint32_t channel, int restart) = 0;
  virtual void StopAll() = 0;
};

}  // namespace engine
