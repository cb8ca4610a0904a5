/*
 * Forwards to the shared global functions; the leading :: keeps same-named wrappers from calling
 * themselves. Two small power-of-two helpers are computed here.
 */
#include "table/table_services.h"

#include "net/nbx_log.h"
#include "net/nbx_util.h"
#include "table/array_utils.h"

namespace tablesvc {

void SeedRandom(uint32_t seed) {
  CurrentRandomSource().Seed(seed);
}
int Rand() {
  return CurrentRandomSource().Next();
}
int RandomBelow(int n) {
  return ::RandomBelow(n);
}
int RandomInRange(int lo, int hi) {
  return ::RandomInRange(lo, hi);
}
int64_t CurrentTime() {
  return static_cast<int64_t>(::CurrentTime());
}
uint32_t TickCount() {
  return ::CurrentTickCount();
}
int FillRandomIdIfEmpty(char* buffer) {
  return ::FillRandomIdIfEmpty(buffer);
}
void LogLine(const char* text) {
  NbxLogPrintf("%s", text);
}

int64_t PowerOfTwo(int k) {
  int64_t v = 1;
  // Doubling stops at 2^40, so k = 50 also gives 2^40 and the product cannot overflow.
  for (int i = 0; i < k && v < (int64_t{1} << 40); ++i) v *= 2;
  return v;
}

int FloorLog2(int64_t x) {
  int n = 0;
  // For x = 10 the shifts give 5, 2, 1, so n is 3.
  while (x > 1) {
    x >>= 1;
    ++n;
  }
  return n;
}

int ElapsedTime(uint32_t startTick, int32_t* seconds, int32_t* minutes, int32_t limit) {
  int s = 0, m = 0;
  const int r = ::ElapsedTime(startTick, s, m, limit);
  *seconds = s;
  *minutes = m;
  return r;
}

}  // namespace tablesvc
