// The lookers-on of a table: sessions that watch one chair without playing. A looker-on gets
// every notification of the table but never a card of a hand, unless the player it watches lets
// it see that hand (the card-view request and answer); that permission ends with the hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace server {

struct Looker {
  uint32_t session = 0;
  int32_t user = 0;
  int chair = 0;            // the chair it watches
  bool cardsShown = false;  // the player of the chair showed it this hand's cards
};

class Lookers {
 public:
  // As many as the client keeps records for.
  static constexpr size_t kMax = 64;

  // False when the user already looks on here or the table has kMax lookers-on.
  bool Add(uint32_t session, int32_t user, int chair);
  void Remove(int32_t user);
  Looker* BySession(uint32_t session);
  Looker* ByUser(int32_t user);
  const std::vector<Looker>& All() const { return list_; }
  bool Full() const { return list_.size() >= kMax; }
  // A new hand: every permission to see a hand ends.
  void EndHand();

 private:
  std::vector<Looker> list_;
};

// kPushLookerLeft: 0 the looker-on that left.
std::vector<uint8_t> LookerLeftPush(int32_t user);
// kPushCardViewRequest to the watched player: 0 the asking looker-on, 4 room, 8 table, 12 the
// watched chair.
std::vector<uint8_t> CardViewRequestPush(int32_t asker, int32_t room, int32_t table, int chair);
// kPushCardViewAnswer to the looker-on: 0 the answering player, 4 room, 8 table, 12 its chair, 16
// the looker-on, 20 1 allowed / 0 refused (40 bytes).
std::vector<uint8_t> CardViewAnswerPush(int32_t player, int32_t room, int32_t table, int chair,
                                        int32_t asker, int32_t allow);
// kPushCardsShown to the looker-on: 0 the player, 4 its chair, 8 n, 12 the n cards (n at most 20).
std::vector<uint8_t> CardsShownPush(int32_t player, int chair, const int32_t* cards, int n);
// The hand-start record as a looker-on gets it: the table's record with every card place
// empty (-1), whatever the table wrote there.
void ClearDealCards(int32_t* deal, size_t words);

}  // namespace server
