// The few outside services the table model uses, in one place: the C-library-style random
// generator of the shared functions, the calendar and tick clocks, random game ids and the daily
// log.
#pragma once

#include <cstdint>

namespace tablesvc {

// Seeds the shared generator and draws from it (values 0..32767).
void SeedRandom(uint32_t seed);
int Rand();
// RandomBelow (n) and RandomInRange (lo, hi) of the shared functions (time-seeded).
int RandomBelow(int n);
int RandomInRange(int lo, int hi);
// Calendar seconds since 1970.
int64_t CurrentTime();
// The millisecond tick count (32 bits, wrapping) of the installed clock, and the distance from
// an earlier tick to a later one across a wrap.
uint32_t TickCount();
inline uint32_t TickDiff(uint32_t later, uint32_t earlier) {
  return later - earlier;
}
// Fills an empty NUL-terminated buffer of at least 31 bytes with a new random id; 1 when filled.
int FillRandomIdIfEmpty(char* buffer);
// One line to the daily log.
void LogLine(const char* text);

}  // namespace tablesvc

namespace tablesvc {
// 2^k by doubling (1 for k < 1), saturating at the int range.
int64_t PowerOfTwo(int k);
// floor(log2 x); 0 for x < 2.
int FloorLog2(int64_t x);
// Seconds and minutes since a start tick, the seconds 0 when above limit; 0 when start is 0.
int ElapsedTime(uint32_t startTick, int32_t* seconds, int32_t* minutes, int32_t limit);
}  // namespace tablesvc

// Clamps a 64-bit intermediate to the 32-bit range of the records.
inline int32_t ClampToInt32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}
