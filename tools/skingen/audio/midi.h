// The background music "default": a Standard MIDI File written by code, looping on a bar line.
#pragma once

#include <cstdint>
#include <vector>

namespace skin {

// Format 1, 480 ticks per quarter, 96 beats per minute, 16 bars of 4/4 (40 s).
std::vector<uint8_t> DefaultMusic();

constexpr int kMusicDivision = 480;
constexpr int kMusicTempo = 625000;  // microseconds per quarter note (96 bpm)
constexpr int kMusicBars = 16;

}  // namespace skin
