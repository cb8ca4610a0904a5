#include "tools/skingen/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skin {

double Rms(const std::vector<double>& s) {
  if (s.empty()) return 0;
  double sum = 0;
  for (double v : s) sum += v * v;
  return std::sqrt(sum / s.size());
}

namespace {

// Leaves |v| up to kKnee alone and bends larger values smoothly towards kCeiling, which they
// never reach: the rare peaks of a sound raised to the common loudness stay below full scale.
constexpr double kKnee = 0.8;
constexpr double kCeiling = 0.94;

double SoftLimit(double v) {
  const double a = std::fabs(v);
  if (a <= kKnee) return v;
  const double bent = kKnee + (kCeiling - kKnee) * std::tanh((a - kKnee) / (kCeiling - kKnee));
  return v < 0 ? -bent : bent;
}

}  // namespace

void FinishSound(std::vector<double>& s) {
  const size_t fade = std::min(s.size(), static_cast<size_t>(kSampleRate * 0.008));
  for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / fade;
  // Every sound gets the same loudness. Limiting the peaks takes a little loudness away, so the
  // gain is raised again until the loudness is within 0.05 dB (one round for most sounds).
  const std::vector<double> source = s;
  double gain = 1;
  for (int round = 0; round < 8; ++round) {
    const double rms = Rms(s);
    if (rms <= 0 || std::fabs(std::log10(rms / kLoudnessRms)) < 0.0025) return;
    gain *= kLoudnessRms / rms;
    for (size_t i = 0; i < s.size(); ++i) s[i] = SoftLimit(source[i] * gain);
  }
}

namespace {

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> WavFile(const std::vector<double>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  Tag(out, "RIFF");
  Put(out, 36 + dataBytes, 4);
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, 1, 2);  // mono
  Put(out, kSampleRate, 4);
  Put(out, kSampleRate * 2, 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  Tag(out, "data");
  Put(out, dataBytes, 4);
  for (double v : samples) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    Put(out, static_cast<uint32_t>(static_cast<int16_t>(q)) & 0xFFFF, 2);
  }
  return out;
}

}  // namespace skin
