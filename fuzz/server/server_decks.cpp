// The decks file reader on arbitrary text: every deck it keeps must be 54 distinct cards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "server/server_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> errors;
  const auto decks =
      server::ParseDecks(std::string_view(reinterpret_cast<const char*>(data), size), &errors);
  for (const auto& d : decks) {
    bool seen[54] = {};
    for (int32_t card : d) {
      if (card < 0 || card >= 54 || seen[card]) std::abort();
      seen[card] = true;
    }
  }
  return 0;
}
