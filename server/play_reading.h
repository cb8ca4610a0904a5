// The server's own reading of a play in a wildcard hand: which ranks the wildcards of the play
// stand for. The client sends its own idea of that substitution with every play; the server
// never keeps it and fills the words from the reading the table will accept instead.
#pragma once

#include <array>
#include <cstdint>

#include "table/table_requests.h"

class LandlordTable;

namespace server {

// The substitution (four landlord ranks, 0 for an unused place) of the reading that the table's
// check would choose for the request's cards under the request's type mask (word 12), against
// the standing play. All zero outside wildcard mode, when the cards do not read, or when the
// readings cannot be matched with their side records.
std::array<int32_t, 4> ReadRazzSubstitution(LandlordTable& table, const ThrowRequest& request);

// Writes ReadRazzSubstitution into words 8-11 of the request.
void FillRazzSubstitution(LandlordTable& table, ThrowRequest& request);

}  // namespace server
