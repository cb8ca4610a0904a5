// The one argument with which the hall starts a client: fifteen fields joined by '|'.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hall/hall_config.h"

namespace hall {

struct ClientCommandLine {
  int32_t gameId = 0;
  std::string serverHost;  // at most 31 bytes
  int32_t roomListKey = 0;
  uint32_t hallWindow = 0;  // 1..0x7FFFFFFF: the client reads it with atoi
  int32_t relaunchValue = 0;
  int32_t userId = 0;
  int32_t table = 0;
  int32_t chair = 0;
  int32_t lookOn = 0;
  int32_t relaunchFlag = 0;
  std::string displayName;  // at most 127 bytes
  int32_t serverPort = 0;
  int32_t roomOptions = 0;
  int32_t roomConfigs = 0;
  int32_t roomExtFlags = 0;

  // The joined argument, or nullopt with *error set when a field cannot be carried: a host over
  // 31 bytes, a name over 127, a window id outside 1..0x7FFFFFFF, or a text holding the byte
  // '|' anywhere (a GBK trail byte can be 0x7C, and the client splits raw bytes).
  std::optional<std::string> Build(std::string* error = nullptr) const;
};

ClientCommandLine CommandLineForSeat(const HallConfig& config, const SeatConfig& seat,
                                     uint32_t hallWindow);

}  // namespace hall
