/*
 * Keeps the list of sessions that watch a table's chairs and builds the bodies that tell clients
 * about them. The list holds one entry per user, found by session or by user, and its cardsShown
 * flag lasts until EndHand clears it. The push builders use no list state; they only lay out their
 * arguments.
 */
#include "server/lookers.h"

#include <algorithm>

#include "net/game_records.h"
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

// Session 0 matches nobody. The pointer leads into the list, so it must not be kept across Add or
// Remove.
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
  return Words(4).Set(nbx::rec::kUserOnly, user).Bytes();
}

std::vector<uint8_t> CardViewRequestPush(int32_t asker, int32_t room, int32_t table, int chair) {
  namespace r = nbx::rec::cardViewRequest;
  return Words(r::kBytes)
      .Set(r::kAsker, asker)
      .Set(r::kRoom, room)
      .Set(r::kTable, table)
      .Set(r::kChair, chair)
      .Bytes();
}

std::vector<uint8_t> CardViewAnswerPush(int32_t player, int32_t room, int32_t table, int chair,
                                        int32_t asker, int32_t allow) {
  namespace seat = nbx::rec::seat;
  namespace r = nbx::rec::cardViewAnswer;
  return Words(r::kBytes)
      .Set(seat::kUser, player)
      .Set(seat::kRoom, room)
      .Set(seat::kTable, table)
      .Set(seat::kChair, chair)
      .Set(r::kAsker, asker)
      .Set(r::kAllow, allow)
      .Bytes();
}

std::vector<uint8_t> CardsShownPush(int32_t player, int chair, const int32_t* cards, int n) {
  // The clamp bounds both the body's size and the reads from cards: a negative n gives a body with
  // count 0 and leaves cards unread.
  n = std::clamp(n, 0, 20);
  namespace r = nbx::rec::cardsShown;
  Words w(r::kHeadBytes + 4 * static_cast<size_t>(n));
  w.Set(r::kPlayer, player).Set(r::kChair, chair).Set(r::kCount, n);
  for (int i = 0; i < n; ++i) w.Set(r::kCards + static_cast<size_t>(i), cards[i]);
  return w.Bytes();
}

void ClearDealCards(int32_t* deal, size_t words) {
  // The card words hold the receiver's own cards.
  namespace r = nbx::rec::deal;
  // 0 is a real card, so -1 marks an empty place. The second bound protects a record shorter than
  // the full card range.
  for (size_t i = r::kCards; i < r::kCards + r::kCardWords && i < words; ++i) deal[i] = -1;
}

}  // namespace server
