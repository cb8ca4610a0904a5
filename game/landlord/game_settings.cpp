/*
 * Moves the user's settings between a GameSetFlags record and the ini file. Loading and saving
 * walk the same key table, so a key name and its member are paired in one place.
 */
#include "game/landlord/game_settings.h"

#include "platform/ini.h"

namespace {

struct Key {
  const char* name;
  int32_t GameSetFlags::*flag;
};

constexpr Key kKeys[] = {
    {"SoundEffect", &GameSetFlags::soundEffect},
    {"Music", &GameSetFlags::music},
    {"RejectKanPaiAsk", &GameSetFlags::rejectKanPaiAsk},
    {"RejectPassSound", &GameSetFlags::rejectPassSound},
    {"LikeReMaind", &GameSetFlags::likeReMaind},
    {"UnLikeTip", &GameSetFlags::unLikeTip},
};

}  // namespace

GameSetFlags LoadGameSet(const std::string& iniPath) {
  GameSetFlags flags;
  for (const Key& k : kKeys)
    flags.*k.flag = plat::GetIniInt(kGameSetSection, k.name, 0, iniPath) != 0 ? 1 : 0;
  return flags;
}

bool SaveGameSet(const GameSetFlags& flags, const std::string& iniPath) {
  bool ok = true;
  // The write stands left of &&, so one failed key does not stop the later ones from being
  // written.
  for (const Key& k : kKeys)
    ok = plat::WriteIniInt(kGameSetSection, k.name, flags.*k.flag, iniPath) && ok;
  return ok;
}
