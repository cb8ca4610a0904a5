// CLandlordConnect: the landlord game's connection. Over the card-game family's requests it adds
// the table state of a random-table room (201140), the welfare information (240006), the report
// of repeated clicks (240007) and the deposit-section requests (240010, 240014).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/family/card_game_connect.h"

class CLandlordConnect : public CCardGameConnect {
 public:
  static constexpr size_t kWelfareResultBytes = 144;

  CLandlordConnect();
  ~CLandlordConnect() override;

  // Asks for the table state and, on answer 10 with a body: the body becomes the game data,
  // the seated word is set (1 for a player, 0 for a looker-on), the answer is stored as a
  // chair-view enter answer (StoreEnterAnswer2) and the application's second wait phase starts
  // (GameApp::OnMatchWaitPhase2). 1 on success, else 0 with nothing changed.
  virtual int RequestTableState();
  // 240006 with the user's name and machine id; on answer 10 with a body its first 144 bytes
  // fill `result` (zeroes where the body is shorter) and 1 returns, else 0.
  virtual int RequestWelfareInfo(std::string& errorText, int32_t value, int32_t third,
                                 uint8_t result[kWelfareResultBytes]);
  virtual int ReportRepeatedClicks(int32_t count);

  int SelectDepositSection(int32_t section);
  int RequestDepositSections();

  // ---- Auction moves with their answer codes ----
  // 221070 (a points bid) and 240003 (a call or rob, flags no call, call, no rob, rob): the
  // server's reply code (10 accepted), 10100 when no usable answer arrived; errorText is the
  // text the connection has for a code other than 10.
  virtual int SendBidMove(std::string& errorText, int32_t giveUp, int32_t points);
  virtual int SendCallRobMove(std::string& errorText, int32_t noCall, int32_t call,
                              int32_t noRob, int32_t rob);
};
