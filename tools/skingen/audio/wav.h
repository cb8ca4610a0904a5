// Sound buffers and their RIFF WAVE form: 22 050 Hz, 16-bit, mono PCM.
#pragma once

#include <cstdint>
#include <vector>

namespace skin {

constexpr int kSampleRate = 22050;

// Scales to a peak of 0.85 of full scale and fades the last 8 ms out.
void FinishSound(std::vector<double>& samples);
std::vector<uint8_t> WavFile(const std::vector<double>& samples);

}  // namespace skin
