// The requests the server answers the same way whatever the tables do: the version check, the
// activity configuration, the welfare and safe-box queries it does not offer, the keep-alive,
// and the notices it only records.
#pragma once

#include "server/server.h"

namespace server {

void InstallBasicRequests(Server& server);

}  // namespace server
