// The generator's own pseudo-random numbers: a 64-bit linear congruential generator seeded from
// a resource name, so that every picture and sound is the same on every run and machine.
#pragma once

#include <cstdint>
#include <string_view>

namespace skin {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 2862933555777941757ULL + 3037000493ULL) {}
  // Seeded with the h * 31 + c hash of the name's bytes.
  static Rng ForName(std::string_view name) {
    uint32_t h = 0;
    for (unsigned char c : name) h = h * 31 + c;
    return Rng(h);
  }

  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }
  // Uniform in [0, 1).
  double Unit() { return Next() / 2147483648.0; }
  // Uniform in [lo, hi).
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Uniform in [-1, 1).
  double Signed() { return Unit() * 2.0 - 1.0; }

 private:
  uint64_t state_;
};

}  // namespace skin
