#include "tools/skingen/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skin {

void FinishSound(std::vector<double>& s) {
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  if (peak > 0) {
    for (double& v : s) v *= 0.85 / peak;
  }
  const size_t fade = std::min(s.size(), static_cast<size_t>(kSampleRate * 0.008));
  for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / fade;
}

namespace {

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
uint32_t Get(const std::vector<uint8_t>& in, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
  return v;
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

bool ReadWav(const std::vector<uint8_t>& f, std::vector<int16_t>* samples, int* rate) {
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 ||
      std::memcmp(f.data() + 8, "WAVE", 4) != 0)
    return false;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= f.size()) {
    const uint32_t size = Get(f, at + 4, 4);
    const size_t body = at + 8;
    if (size > f.size() - body) return false;
    if (std::memcmp(&f[at], "fmt ", 4) == 0) {
      if (size < 16 || Get(f, body, 2) != 1 || Get(f, body + 2, 2) != 1 ||
          Get(f, body + 14, 2) != 16)
        return false;
      *rate = static_cast<int>(Get(f, body + 4, 4));
      haveFormat = true;
    } else if (std::memcmp(&f[at], "data", 4) == 0 && haveFormat) {
      samples->resize(size / 2);
      for (size_t i = 0; i < samples->size(); ++i)
        (*samples)[i] = static_cast<int16_t>(Get(f, body + 2 * i, 2));
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace skin
