/*
 * Turns the silver the own user lacks into a charge amount: GetChargeTier reads the carried
 * silver, takes the minimum from ChargeRequiredSilver and hands both to ChargeTierForShortfall.
 */
#include "game/landlord/charge_tier.h"

#include "framework/game_app.h"
#include "game/landlord/landlord_game_info.h"

int ChargeTierForShortfall(int64_t carried, int64_t required) {
  const int64_t lack = required - carried;
  // A surplus makes lack negative and lands here too. The limits are exclusive: 6000 missing gives
  // 1, 6001 gives 5.
  if (lack < 6001) return 1;
  if (lack < 37501) return 5;
  if (lack < 100001) return 10;
  if (lack < 220001) return 20;
  if (lack < 555001) return 50;
  return 100;
}

int64_t ChargeRequiredSilver(const CLandlordGameInfo& info, int32_t roomMinSilver,
                             int viewSelection) {
  if (!info.AreSectionsEnabled()) return roomMinSilver;
  const int section = viewSelection == -1 ? info.GetCurrentSection() : viewSelection;
  return info.GetSection(section)[CLandlordGameInfo::kSectionMinSilver];
}

int GetChargeTier(const GameApp& app, const CLandlordGameInfo& info, int viewSelection) {
  const nbx::hall::UserRecord* own = app.FindUser(app.GetUserId());
  const int64_t carried = own ? own->Silver() : 0;
  return ChargeTierForShortfall(carried,
                                ChargeRequiredSilver(info, app.GetRoomMinSilver(), viewSelection));
}
