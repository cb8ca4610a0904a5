// A stand-in for the landlord application's accessors that the notification handlers use,
// until the application class itself is built: an application that has them derives from
// this interface as well as from GameApp.
#pragma once

#include <string>

namespace app_standin {

class LandlordAppSide {
 public:
  virtual ~LandlordAppSide() = default;
  // The user's setting "refuse requests to see my cards".
  virtual int GetRejectKanPaiAsk() const = 0;
  // The charge page's address of 240005.
  virtual void SetChargeUrl(const std::string& url) = 0;
  // Set when the server told that a player left the table (211000).
  virtual int& PlayerLeftFlag() = 0;
};

}  // namespace app_standin
