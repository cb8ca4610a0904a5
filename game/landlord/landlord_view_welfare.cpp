// The welfare operations of the landlord view.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/game_app.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/welfare_record.h"
#include "panels/chat_markup.h"

namespace {

int32_t WordAt(const uint8_t* body, int index) {
  uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = v << 8 | body[index * 4 + b];
  return static_cast<int32_t>(v);
}

}  // namespace

// The body: the user id and the amount, a word each.
void CLandlordView::OnWelfareBroadcast(const uint8_t* body, size_t length) {
  GameApp* app = GetApp();
  if (app == nullptr || body == nullptr || length < 8) return;
  const std::string name = app->GetUserName(WordAt(body, 0));
  const std::string line = welfare::BroadcastLine(name, WordAt(body, 1));
  app->AppendChatText(line.c_str());
}
