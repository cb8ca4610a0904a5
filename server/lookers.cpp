#include "server/lookers.h"

#include <algorithm>

#include "server/game_bodies.h"

namespace server {

bool Lookers::Add(uint32_t session, int32_t user, int chair) {
  if (Full() || ByUser(user) != nullptr) return false;
  list_.push_back(Looker{session, user, chair, false});
  return true;
}

void Lookers::Remove(int32_t user) {
  std::erase_if(list_, [user](const Looker& l) { return l.user == user; });
}

Looker* Lookers::BySession(uint32_t session) {
  for (Looker& l : list_)
    if (session != 0 && l.session == session) return &l;
  return nullptr;
}

Looker* Lookers::ByUser(int32_t user) {
  for (Looker& l : list_)
    if (l.user == user) return &l;
  return nullptr;
}

void Lookers::EndHand() {
  for (Looker& l : list_) l.cardsShown = false;
}

std::vector<uint8_t> LookerLeftPush(int32_t user) {
  return Words(4).Set(0, user).Bytes();
}

std::vector<uint8_t> CardViewRequestPush(int32_t asker, int32_t room, int32_t table, int chair) {
  return Words(32).Set(0, asker).Set(1, room).Set(2, table).Set(3, chair).Bytes();
}

std::vector<uint8_t> CardViewAnswerPush(int32_t player, int32_t room, int32_t table, int chair,
                                        int32_t asker, int32_t allow) {
  return Words(40)
      .Set(0, player)
      .Set(1, room)
      .Set(2, table)
      .Set(3, chair)
      .Set(4, asker)
      .Set(5, allow)
      .Bytes();
}

std::vector<uint8_t> CardsShownPush(int32_t player, int chair, const int32_t* cards, int n) {
  n = std::clamp(n, 0, 20);
  Words w(12 + 4 * static_cast<size_t>(n));
  w.Set(0, player).Set(1, chair).Set(2, n);
  for (int i = 0; i < n; ++i) w.Set(3 + static_cast<size_t>(i), cards[i]);
  return w.Bytes();
}

void ClearDealCards(int32_t* deal, size_t words) {
  // Words 20-39 hold the receiver's own cards.
  for (size_t i = 20; i < 40 && i < words; ++i) deal[i] = -1;
}

}  // namespace server
