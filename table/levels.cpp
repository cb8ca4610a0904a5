/*
 * Maps a score to a level from 0 to 19 through a rising threshold table.
 */
#include "table/levels.h"

const int32_t kLevelThresholds[kLevelCount] = {0,     10,    30,    60,    100,   200,  400,
                                               640,   920,   1240,  2140,  4640,  7390, 10390,
                                               13640, 20640, 35640, 51640, 68640, 86640};

const int32_t kBaseScoreByLevel[kLevelCount] = {1,  2,  3,  4,  5,  10,  12,  14,  16,  18,
                                                50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

int32_t LevelOf(int64_t score, int32_t kind) {
  if (score < 1) return 0;
  // Searching downwards finds the highest level first: score 250 with kind 2 misses 400 and
  // reaches 200, level 4.
  for (int i = kLevelCount - 1; i >= 0; --i) {
    if (score >= static_cast<int64_t>(kLevelThresholds[i]) * kind) return i;
  }
  return 0;
}
