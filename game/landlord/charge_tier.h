// The amount preselected on the charge page: 1, 5, 10, 20, 50 or 100, from how much silver the
// user lacks for the room, or for the chosen deposit section while sections are on.
#pragma once

#include <cstdint>

class CLandlordGameInfo;
class GameApp;

// The tier for a shortfall of required - carried silver (none or below 6001 gives 1).
int ChargeTierForShortfall(int64_t carried, int64_t required);
// The silver the user must carry: the room's minimum while the sections are off; otherwise the
// minimum of the section the view selected, or of the store's current section while the view's
// selection is -1. A section index outside the table requires nothing.
int64_t ChargeRequiredSilver(const CLandlordGameInfo& info, int32_t roomMinSilver,
                             int viewSelection);
// The tier for the own user of the application (carried silver 0 without its record).
int GetChargeTier(const GameApp& app, const CLandlordGameInfo& info, int viewSelection);
