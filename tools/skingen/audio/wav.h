// Sound buffers and their RIFF WAVE form: 22 050 Hz, 16-bit, mono PCM.
#pragma once

#include <cstdint>
#include <vector>

namespace skin {

constexpr int kSampleRate = 22050;

// The loudness every sound of the skin is brought to: its RMS over the whole sound, as a
// fraction of full scale (-18 dBFS).
constexpr double kLoudnessRms = 0.1259;

// The root mean square of the samples (0 when there are none).
double Rms(const std::vector<double>& samples);
// Fades the last 8 ms out and brings the sound to kLoudnessRms, its peaks softly limited below
// full scale.
void FinishSound(std::vector<double>& samples);
std::vector<uint8_t> WavFile(const std::vector<double>& samples);

}  // namespace skin
