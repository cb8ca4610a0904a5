// A generator for the table model's shared random functions that follows its seed, so that
// shuffles, deals and robot choices reproduce from run to run. The table tests, the flow
// benchmark and the flow fuzz target install it (ScopedRandomSource); free of GoogleTest.
#pragma once

#include <cstdint>

#include "table/array_utils.h"

class SeededRandom : public RandomSource {
 public:
  void Seed(uint32_t seed) override { state_ = seed; }
  // The C library's classic linear congruence: values 0..32767, as rand() gives.
  int Next() override {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_ = 1;
};
