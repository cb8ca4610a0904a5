// Player levels and the base score that each level gives.
#pragma once

#include <cstdint>

constexpr int kLevelCount = 20;

// Score a player needs for each level (times the table's level kind).
extern const int32_t kLevelThresholds[kLevelCount];
// Base score of a hand by the level of its lowest-scored player.
extern const int32_t kBaseScoreByLevel[kLevelCount];

// 0 when score < 1; else the highest level whose threshold x kind the score reaches.
int32_t LevelOf(int64_t score, int32_t kind);
