// Small shared functions of the table model and the card rules: tests on int arrays,
// power-of-two arithmetic, random numbers, elapsed time, name lookup by level, and the static
// vocabularies (chat face codes, role names).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Int arrays are a pointer and a count; a count below 1 is an empty array.
void FillMinusOne(int* ints, int n);
int SumInts(const int* ints, int n);
int AllHaveFlag(const int* ints, int n, int flag);  // 1 for an empty array
int AnyHasFlag(const int* ints, int n, int flag);   // 0 for an empty array
int AllHave2(const int* ints, int n);
int AllHave4(const int* ints, int n);
int AllHave4000(const int* ints, int n);
// 1 when have[i] >= need[i] for every i in 1..n-1 with need[i] != 0 (entry 0 is never compared).
int CountsCover(const int* have, const int* need, int n);
// 1 when value >= 0 and some entry other than -1 equals it.
int ArrayContains(const int* ints, int n, int value);

int PowerOfTwo(int k);  // 2^k; 1 for k < 1
int FloorLog2(int x);   // floor(log2 x); 0 for x < 2

// The random generator behind RandomBelow and RandomInRange: seeded with the calendar time in
// seconds before every draw. The default is the C library's srand/rand; tests install their own.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Seed(uint32_t seed) = 0;
  virtual int Next() = 0;  // 0 .. a positive maximum
};
RandomSource& CurrentRandomSource();
// nullptr puts the C library generator back. The caller keeps ownership.
void InstallRandomSource(RandomSource* source);

class ScopedRandomSource {
 public:
  explicit ScopedRandomSource(RandomSource& source) { InstallRandomSource(&source); }
  ~ScopedRandomSource() { InstallRandomSource(nullptr); }
  ScopedRandomSource(const ScopedRandomSource&) = delete;
  ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;
};

// Seeds with the current calendar time, then draw % n. 0 for n < 1 (no draw).
int RandomBelow(int n);
// hi when lo = hi; lo when hi < lo (empty range, no draw); else seeds and returns
// draw % (hi - lo + 1) + lo.
int RandomInRange(int lo, int hi);

// Whole seconds since the start tick (set to 0 when above limit) and whole minutes of them;
// 0 with both outputs 0 when the start tick is 0, else 1.
int ElapsedTime(uint32_t startTick, int& seconds, int& minutes, int limit);

// One entry of a names map: word 0 not used here, words 1-8 the name (32 bytes of GBK,
// NUL-padded).
struct NameRecord {
  int32_t id;
  char name[32];
};
static_assert(sizeof(NameRecord) == 36, "NameRecord is nine words");
using NamesMap = std::map<int, NameRecord>;
// Copies the name into out (outSize bytes, always NUL-terminated, cut when it does not fit)
// when the key is present; out is untouched otherwise.
void LookupName(const NamesMap& names, int key, char* out, int outSize);

// The chat face codes, 11 in a fixed order, and a second list copied from them.
const std::vector<std::string>& ChatFaceCodes();
const std::vector<std::string>& ChatFaceCodeCopies();
// Role names: 0 other, 1 landlord, 2 farmer; an empty string for any other role.
const std::vector<std::string>& RoleNames();
const char* RoleName(int role);
