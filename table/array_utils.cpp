/*
 * Stateless helpers over caller-owned int arrays sit beside random draws, elapsed time and fixed
 * string tables. The draws share one piece of state, the pointer to the current generator: each
 * draw that has a real range first reseeds it from the clock, then takes one number and reduces it
 * with a remainder. The string tables are built on first use and then live until the program ends,
 * so references to them stay valid.
 */
#include "table/array_utils.h"

#include <cstdlib>
#include <cstring>

#include "table/table_services.h"

void FillMinusOne(int* ints, int n) {
  for (int i = 0; i < n; ++i) ints[i] = -1;
}

int SumInts(const int* ints, int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += ints[i];
  return sum;
}

// A flag of several bits must be present whole in each entry: with flag 6, an entry of 2 fails.
int AllHaveFlag(const int* ints, int n, int flag) {
  for (int i = 0; i < n; ++i)
    if ((ints[i] & flag) != flag) return 0;
  return 1;
}

int AnyHasFlag(const int* ints, int n, int flag) {
  for (int i = 0; i < n; ++i)
    if ((ints[i] & flag) == flag) return 1;
  return 0;
}

int AllHave2(const int* ints, int n) {
  return AllHaveFlag(ints, n, 0x2);
}
int AllHave4(const int* ints, int n) {
  return AllHaveFlag(ints, n, 0x4);
}
int AllHave4000(const int* ints, int n) {
  return AllHaveFlag(ints, n, 0x4000);
}

int CountsCover(const int* have, const int* need, int n) {
  for (int i = 1; i < n; ++i)
    if (need[i] != 0 && have[i] < need[i]) return 0;
  return 1;
}

// Negative values are refused up front, so searching for the -1 filler finds nothing.
int ArrayContains(const int* ints, int n, int value) {
  if (value < 0) return 0;
  for (int i = 0; i < n; ++i)
    if (ints[i] != -1 && ints[i] == value) return 1;
  return 0;
}

int PowerOfTwo(int k) {
  // Doubling in unsigned 32-bit arithmetic, so 2^31 and beyond wrap instead of overflowing a
  // signed int; after 32 doublings the result stays 0, so the loop stops there.
  uint32_t p = 1;
  for (int i = 0; i < k && i < 32; ++i) p *= 2;
  return static_cast<int>(p);
}

// Counts the halvings down to 1: 10 goes 5, 2, 1, giving 3.
int FloorLog2(int x) {
  int steps = 0;
  for (; x > 1; x >>= 1) ++steps;
  return steps;
}

namespace {

class CLibraryRandom : public RandomSource {
 public:
  void Seed(uint32_t seed) override { std::srand(seed); }
  int Next() override { return std::rand(); }
};

CLibraryRandom g_cRandom;
RandomSource* g_random = &g_cRandom;

// The seed has one-second resolution, so with the C library generator equal calls within the same
// second give equal results.
void SeedFromClock() {
  g_random->Seed(static_cast<uint32_t>(tablesvc::CurrentTime()));
}

}  // namespace

RandomSource& CurrentRandomSource() {
  return *g_random;
}

// Only the pointer is kept, so the source must outlive its installation.
void InstallRandomSource(RandomSource* source) {
  g_random = source ? source : &g_cRandom;
}

int RandomBelow(int n) {
  if (n < 1) return 0;
  SeedFromClock();
  return g_random->Next() % n;
}

int RandomInRange(int lo, int hi) {
  if (lo == hi) return hi;
  if (hi < lo) return lo;
  SeedFromClock();
  // The width is computed in 64 bits so that a range spanning most of int does not overflow.
  const int64_t width = static_cast<int64_t>(hi) - lo + 1;
  // For 3 to 7 the width is 5, and a draw of 12 gives 12 % 5 + 3 = 5.
  return static_cast<int>(g_random->Next() % width + lo);
}

int ElapsedTime(uint32_t startTick, int& seconds, int& minutes, int limit) {
  if (startTick == 0) {
    seconds = minutes = 0;
    return 0;
  }
  seconds = static_cast<int>(tablesvc::TickDiff(tablesvc::TickCount(), startTick) / 1000);
  // This comes before the minutes are derived, so a value over the limit zeroes both outputs while
  // the result is still 1.
  if (seconds > limit) seconds = 0;
  minutes = seconds / 60;
  return 1;
}

void LookupName(const NamesMap& names, int key, char* out, int outSize) {
  const auto it = names.find(key);
  if (it == names.end() || !out || outSize < 1) return;
  const char* name = it->second.name;
  // The length is bounded by the field because a name filling all 32 bytes has no NUL.
  const size_t len = strnlen(name, sizeof it->second.name);
  // One byte is held back for the terminator: outSize 5 copies at most 4 bytes.
  const size_t take = len < static_cast<size_t>(outSize - 1) ? len : outSize - 1;
  std::memcpy(out, name, take);
  out[take] = '\0';
}

const std::vector<std::string>& ChatFaceCodes() {
  static const std::vector<std::string> codes = {"#电话",     "#便便",        "#beated", "#cool",
                                                 "#cry",      "#embarrassed", "#en",     "#hurt",
                                                 "#innocent", "#loser",       "#sexy"};
  return codes;
}

const std::vector<std::string>& ChatFaceCodeCopies() {
  static const std::vector<std::string> copies(ChatFaceCodes().begin(), ChatFaceCodes().end());
  return copies;
}

const std::vector<std::string>& RoleNames() {
  static const std::vector<std::string> names = {"其它", "地主", "农民"};
  return names;
}

const char* RoleName(int role) {
  const auto& names = RoleNames();
  if (role < 0 || role >= static_cast<int>(names.size())) return "";
  return names[role].c_str();
}
