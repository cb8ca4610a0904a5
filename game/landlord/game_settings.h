// The user's six game settings, kept in section [GAMESET] of the program ini (qdzv.ini): read at
// start-up, written back at exit. Each is 0 or 1; a missing file, section or key reads as 0.
#pragma once

#include <cstdint>
#include <string>

struct GameSetFlags {
  int32_t soundEffect = 0;      // game sound effects on
  int32_t music = 0;            // background music on
  int32_t rejectKanPaiAsk = 0;  // other players' requests to see the cards are ignored
  int32_t rejectPassSound = 0;  // the table-knock sound of a pass is not played
  int32_t likeReMaind = 0;      // the hint button sits above the hand
  int32_t unLikeTip = 0;        // card-type sounds and animations of a play are not shown
};

inline constexpr const char kGameSetSection[] = "GAMESET";

// Reads the six keys from the ini at `iniPath` (a program path) in the order SoundEffect, Music,
// RejectKanPaiAsk, RejectPassSound, LikeReMaind, UnLikeTip. A value read like atoi; any
// non-zero value is taken as 1.
GameSetFlags LoadGameSet(const std::string& iniPath);
// Writes the six keys in the same order as decimal text; every other line of the file stays.
// False when a write failed (the caller has nothing to tell the user).
bool SaveGameSet(const GameSetFlags& flags, const std::string& iniPath);
