// Sound output: sounds decoded from memory and played on mixer channels, with pause, resume,
// restart, stop, an activity query and a master volume; plus one synthesiser source that the
// MIDI output renders into the same device.
//
// Without an audio device everything still works, silently: sounds are accepted, playing them
// does nothing, and they report at once that they are not active.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// A sound made from memory; 0 is no sound.
using SoundHandle = uint32_t;

// What SoundActivity reports.
enum SoundState : int {
  kSoundStopped = 0,
  kSoundPlaying = 1,
  kSoundPaused = 3,
};

// Opens the default output device (44100 Hz, 16-bit stereo) for one more user; each call needs
// its AudioClose. True when a device is open; false means silence, which is not an error.
bool AudioOpen();
// Drops one user; the last one closes the device and frees every sound still made.
void AudioClose();
// True while a real device is open.
bool AudioDeviceOpen();
// The device's sample rate (44100 without a device).
int AudioSampleRate();

// Decodes a sound of any format the mixer reads (wav, ogg, mp3, flac). 0 for data it cannot
// read, and while the audio layer is not open. Without a device any non-empty data gives a
// silent sound. The data may be released when the call returns.
SoundHandle CreateSound(const uint8_t* data, size_t size);
// Stops and frees the sound; unknown handles are ignored.
void FreeSound(SoundHandle sound);

// Resumes a paused sound; otherwise, with restart set or when stopped, plays it from the start;
// a sound already playing goes on. False for an unknown sound or when no channel is free.
bool PlaySound(SoundHandle sound, bool restart);
// Pauses a playing sound; false when it is not playing.
bool PauseSound(SoundHandle sound);
// Stops the sound; false for an unknown one.
bool StopSound(SoundHandle sound);
// kSoundStopped, kSoundPlaying or kSoundPaused (a paused sound still counts as active).
int SoundActivity(SoundHandle sound);

// Master volume from 0 to 1, applied to everything the device plays.
void SetMasterVolume(float volume);
float GetMasterVolume();

// The synthesiser source: called on the audio thread to add `frames` stereo frames of 16-bit
// samples into `out` (interleaved left, right). Installing replaces the previous source; null
// removes it. When the call returns the previous source is no longer running.
using SynthRender = void (*)(void* user, int16_t* out, int frames);
void SetSynthSource(SynthRender render, void* user);

}  // namespace plat
