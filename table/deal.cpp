// Dealing a landlord hand: the room's settings, the banker, the wildcard rank drawn before the
// shuffle, the seeded shuffle, the configured deals, 17 rounds and the three bottom cards.
#include "table/deal.h"

#include <algorithm>
#include <cstring>

#include "table/landlord_table.h"
#include "table/settings.h"
#include "table/table_services.h"

namespace {

constexpr int kDeckCards = 54;
constexpr int kRounds = 17;

int ValueOf(int card) {
  return GetCardValue(card, 0);
}

}  // namespace

namespace dealrules {

// Works on a copy of the counts and takes cards out of it pass by pass: bombs, triple runs, pair
// runs, straights, then what is left. The order decides the estimate, because a card used by one
// pass is gone for the next.
void EstimateHand(const int32_t countsIn[16], int32_t est[3]) {
  int32_t count[16];
  std::copy(countsIn, countsIn + 16, count);
  int32_t hands = 0, bombs = 0;
  // Taken before the rocket and four 2s are zeroed below, so cards inside a bomb still count as
  // big cards.
  const int32_t bigs = count[1] + count[14] + count[15];
  if (count[14] + count[15] == 2) {
    ++bombs;
    count[14] = count[15] = 0;
  }
  for (int v = 1; v <= 13; ++v) {
    // A bomb lowers the play count by one instead of raising it. A hand of four 2s alone ends as
    // est {-1, 1, 4}.
    if (count[v] == 4) {
      ++bombs;
      --hands;
      count[v] = 0;
    }
  }
  // Runs from v upward (at most to the ace, value 13) whose counts all reach `need`.
  auto runs = [&](int need, int minLen, auto apply) {
    // After a run is applied the scan goes on at v + 1 and tests the reduced counts, so cards
    // already used cannot start or extend a second run.
    for (int v = 2; v <= 12; ++v) {
      if (count[v] < need) continue;
      int end = v;
      while (end + 1 <= 13 && count[end + 1] >= need) ++end;
      const int len = end - v + 1;
      if (len >= minLen) apply(v, len);
    }
  };
  // Two or more triples in a row count as one play less one for each triple: 333444 gives 1 - 2 =
  // -1.
  runs(3, 2, [&](int v, int len) {
    hands += 1 - len;
    for (int i = v; i < v + len; ++i) count[i] -= 3;
  });
  // Three or more pairs in a row are one play. With counts 3, 2, 2 the run leaves 1, 0, 0, and the
  // odd card is counted by a later pass.
  runs(2, 3, [&](int v, int len) {
    hands += 1;
    for (int i = v; i < v + len; ++i) count[i] -= 2;
  });
  runs(1, 5, [&](int v, int len) {
    hands += 1;
    for (int i = v; i < v + len; ++i) count[i] -= 1;
  });
  // A triple that joined no run is dropped without changing the play count; the remaining pairs
  // and singles then cost one play each.
  for (int v = 0; v < 16; ++v) {
    if (count[v] == 3) count[v] = 0;
  }
  for (int v = 0; v < 16; ++v) {
    if (count[v] == 2) {
      ++hands;
      count[v] = 0;
    }
  }
  for (int v = 0; v < 16; ++v) {
    if (count[v] == 1) {
      ++hands;
      count[v] = 0;
    }
  }
  est[0] = hands;
  est[1] = bombs;
  est[2] = bigs;
}

}  // namespace dealrules

namespace {

// The first pool card of a value; -1 when none.
int FindInPool(const int32_t* pool, int poolSize, int value) {
  for (int i = 0; i < poolSize; ++i) {
    if (pool[i] != -1 && ValueOf(pool[i]) == value) return i;
  }
  return -1;
}

}  // namespace

namespace dealrules {

// The rules run in order and the first one that finds a card ends the search. The pool is only
// read here; the caller marks the card as taken.
int ChoosePoolCard(const int32_t counts[16], const int32_t* pool, int poolSize) {
  if (counts[1] + counts[14] + counts[15] < 2) {
    for (int i = 0; i < poolSize; ++i) {
      if (pool[i] == -1) continue;
      const int v = ValueOf(pool[i]);
      if (v == 14 || v == 15 || v == 1) return i;
    }
  }
  // A held count of 3 looks for the fourth card before any count of 2 looks for a third. Within
  // one count, the lowest value that the pool still holds wins.
  for (int want = 3; want >= 2; --want) {  // a bomb, then a triple
    for (int v = 1; v <= 13; ++v) {
      if (counts[v] != want) continue;
      const int at = FindInPool(pool, poolSize, v);
      if (at >= 0) return at;
    }
  }
  // Each window is five values wide, and the last start, 9, ends at 13, so 2s and jokers stay out.
  // A value held four times is not added to k, which keeps bombs from being counted towards a
  // straight.
  for (int s = 2; s <= 9; ++s) {  // filling a straight
    int k = 0, t = 0, gap = -1, p1 = -1, p2 = -1;
    for (int v = s; v < s + 5; ++v) {
      const int c = counts[v];
      if (c >= 1 && c <= 3) {
        ++k;
        t += c;
      }
      if (c == 0 && gap < 0) gap = v;
      if (c == 2) {
        if (p1 < 0) {
          p1 = v;
        } else if (p2 < 0) {
          p2 = v;
        }
      }
    }
    // Two pairs at most two values apart block the fill when the four values hold six cards.
    // Counts 1, 2, 0, 1, 2 from value 2 have pairs at 3 and 6, so value 4 is wanted; counts 2, 2,
    // 0, 1, 1 are passed over.
    const bool closePairs = p1 >= 0 && p2 >= 0 && p2 - p1 <= 2;
    if (k == 4 && gap >= 0 && (t == 4 || t == 5 || (t == 6 && !closePairs))) {
      const int at = FindInPool(pool, poolSize, gap);
      if (at >= 0) return at;
    }
  }
  // Looks for three neighbouring values holding two pairs and one single, and asks for the
  // single's partner. Counts 2, 1, 2 from value 5 ask for a card of value 6.
  for (int s = 2; s <= 11; ++s) {  // filling a pair straight
    const int a = counts[s], b = counts[s + 1], c = counts[s + 2];
    int single = -1;
    if (a == 2 && b == 2 && c == 1) single = s + 2;
    if (a == 2 && b == 1 && c == 2) single = s + 1;
    if (a == 1 && b == 2 && c == 2) single = s;
    if (single < 0) continue;
    const int at = FindInPool(pool, poolSize, single);
    if (at >= 0) return at;
  }
  for (int v = 1; v <= 13; ++v) {  // pairing
    if (counts[v] != 1) continue;
    const int at = FindInPool(pool, poolSize, v);
    if (at >= 0) return at;
  }
  return -1;
}

}  // namespace dealrules

namespace {

// Takes a card for the chair into its first empty slot; nothing when the slots are full.
void PickCardForChair(int32_t slots[kRounds], int32_t counts[16], int32_t* pool, int poolSize) {
  int slot = -1;
  for (int i = 0; i < kRounds && slot < 0; ++i) {
    if (slots[i] == -1) slot = i;
  }
  if (slot < 0) return;
  const int at = dealrules::ChoosePoolCard(counts, pool, poolSize);
  if (at < 0) return;
  slots[slot] = pool[at];
  // The count must be raised before the pool entry becomes -1, since both lines read the card from
  // that entry. The marked entry keeps the other pool indexes unchanged.
  ++counts[ValueOf(pool[at])];
  pool[at] = -1;
}

}  // namespace

void LandlordTable::ReadMakeDealInfo(int32_t out[7]) {
  settings_.Current().MakeDealInfo(roomId_, out);
}

int LandlordTable::PickRazzValue() {
  return CardRank(tablesvc::RandomInRange(0, 51));
}

// Fills slots n to 16 of each hand in two stages: picks by ChoosePoolCard in turn order from the
// banker, then leftover pool cards in pool order. Returns false only when the pool runs out before
// the slots are full.
bool LandlordTable::DealConfiguredRounds(int n, int32_t hands[3][17], int32_t counts[3][16],
                                         const int32_t est[3][3], int32_t* pool, int poolSize,
                                         const int32_t info[7]) {
  const int robotsToo = settings_.RoomInt("RobotNeedMakeDeal", roomId_, 1);
  auto eligible = [&](int c) {
    const TableUser* u = chairState_[c].user;
    return u == nullptr || u->kind != kUserKindRobot || robotsToo == 1;
  };
  const int first = (round_.banker >= 0 && round_.banker < kChairs) ? round_.banker : 0;
  const int order[3] = {first, NextChair(first), NextChair(NextChair(first))};
  // There is one pass for each open slot: n = 5 gives r from 0 to 11, twelve passes. In the first
  // pass only chairs whose estimate misses all three targets pick; later passes serve every
  // eligible chair.
  for (int r = 0; r <= 16 - n; ++r) {
    for (int c : order) {
      if (!eligible(c)) continue;
      // The first chair is measured against info[1] to info[3], the other two against info[4] to
      // info[6], each in the order plays, bombs, big cards.
      const int32_t* target = c == first ? info + 1 : info + 4;
      const bool weak = est[c][0] > target[0] && est[c][1] < target[1] && est[c][2] < target[2];
      if (r > 0 || weak) PickCardForChair(hands[c], counts[c], pool, poolSize);
    }
  }
  // Slots remain open for chairs that were not eligible, skipped the first pass or found no
  // fitting card. The index next only moves forward, because entries before it are already used.
  int next = 0;
  for (int i = n; i < kRounds; ++i) {
    for (int c = 0; c < kChairs; ++c) {
      if (hands[c][i] != -1) continue;
      while (next < poolSize && pool[next] == -1) ++next;
      if (next >= poolSize) return false;
      hands[c][i] = pool[next];
      ++counts[c][ValueOf(pool[next])];
      pool[next] = -1;
    }
  }
  return true;
}

// Rearranges only deck positions 3n to 50. The first n rounds and the three bottom cards stay as
// shuffled, and every early return leaves the whole deck untouched.
void LandlordTable::MakeDeal(int32_t* deck, int cardsInDeck) {
  if (deck == nullptr || cardsInDeck < kDeckCards) return;
  int32_t info[7];
  ReadMakeDealInfo(info);
  const int n = info[0];
  // At least one round must come from the shuffle and at least one must be left to choose.
  if (n < 1 || n > 16) return;
  for (int i = 1; i < 7; ++i) {
    if (info[i] == -1) return;
  }
  int32_t hands[3][17];
  int32_t counts[3][16] = {};
  int32_t est[3][3];
  for (int c = 0; c < kChairs; ++c) {
    // Position 3 * i + c is the card that chair c receives in round i, matching the dealing loop
    // in Deal. The write-back below uses the same layout.
    for (int i = 0; i < kRounds; ++i) hands[c][i] = i < n ? deck[3 * i + c] : -1;
    for (int i = 0; i < n; ++i) ++counts[c][ValueOf(hands[c][i])];
    dealrules::EstimateHand(counts[c], est[c]);
  }
  int32_t pool[51];
  const int poolSize = 51 - 3 * n;
  std::copy(deck + 3 * n, deck + 51, pool);
  if (!DealConfiguredRounds(n, hands, counts, est, pool, poolSize, info)) return;
  for (int i = n; i < kRounds; ++i) {
    for (int c = 0; c < kChairs; ++c) deck[3 * i + c] = hands[c][i];
  }
}

void LandlordTable::Deal() {
  LandlordGameData* gd = GetGameData();
  const tableset::IniSnapshot& ini = settings_.Current();
  throwWait_ = ini.RoomInt("throwwait", roomId_, 25);
  crazyMode_ = ini.RoomInt("CrazyMode", roomId_, 0);
  razzMode_ = ini.RoomInt("RazzMode", roomId_, 0);
  const int makeDeal = ini.RoomInt("MakeDeal", roomId_, 0);
  for (ChairRecord& r : gd->chairs) r.throwWait = throwWait_;
  gd->table.dealPosition = 0;
  // The banker must be known before MakeDeal, which gives that chair the first pick and its own
  // targets.
  ChooseBanker();
  if (razzMode_ == 1) razzRank_ = PickRazzValue();

  int32_t deck[kDeckCards];
  for (int i = 0; i < kDeckCards; ++i) deck[i] = i;
  // The seed mixes the tick count with the seed words of the user at chair 0 (none: zero).
  const TableUser* u0 = chairState_[0].user;
  const uint32_t seed = shuffleSeed_ != 0
                            ? shuffleSeed_
                            : tablesvc::TickCount() +
                                  10u * static_cast<uint32_t>(u0 ? u0->seedWord2 : 0) +
                                  static_cast<uint32_t>(u0 ? u0->seedWord1 : 0);
  tablesvc::SeedRandom(seed);
  int32_t keys[kDeckCards];
  for (int k = 0; k < kDeckCards; ++k) keys[k] = tablesvc::Rand() % 54000;
  // Exchange sort into descending key order; equal keys are never exchanged.
  for (int i = 0; i < kDeckCards - 1; ++i) {
    for (int j = i + 1; j < kDeckCards; ++j) {
      // Cards move together with their keys. Keys 5, 9, 7 on cards 0, 1, 2 end as 9, 7, 5 on cards
      // 1, 2, 0.
      if (keys[i] < keys[j]) {
        std::swap(keys[i], keys[j]);
        std::swap(deck[i], deck[j]);
      }
    }
  }
  if (makeDeal == 1) MakeDeal(deck, kDeckCards);
  // A preset deck replaces both the shuffle and the configured deal, and it is used for one deal
  // only.
  if (hasNextDeck_) {
    std::copy(nextDeck_.begin(), nextDeck_.end(), deck);
    hasNextDeck_ = false;
  }

  for (int p = 0; p < kDeckCards; ++p) {
    CardRecord& r = gd->table.cards[p];
    r.card = deck[p];
    r.value = GetCardValue(deck[p], 0);
    r.suit = GetCardSuit(deck[p], 0);
    r.face = GetCardFace(deck[p], 0);
    r.state = kCardNotDealt;
    r.owner = -1;
    r.order = p;
    r.playWord = 0;
  }
  for (int round = 0; round < kRounds; ++round) {
    for (int c = 0; c < kChairs; ++c) DealOneCard(c);
  }
  // With all 51 hand cards dealt, positions 51 to 53 are the bottom cards. Their records stay
  // undealt and without an owner here.
  if (gd->table.dealPosition == 51) {
    for (int i = 0; i < 3; ++i) bottom_[i] = gd->table.cards[51 + i].card;
  }
  if (cardMemorySwitch_) {
    for (int c = 0; c < kChairs; ++c) {
      memories_[c].Reset();
      int32_t hand[kRounds];
      GetHandCards(c, hand, kRounds);
      memories_[c].OnDeal(c, hand, kRounds);
    }
  }
  SetTurn(round_.banker, throwWait_);
}

// Exactly 54 codes in range with no repeats means each card appears once. A refused deck leaves an
// earlier preset in place.
bool LandlordTable::SetNextDeck(const int32_t* deck, int n) {
  if (deck == nullptr || n != kDeckCards) return false;
  bool seen[kDeckCards] = {};
  for (int i = 0; i < n; ++i) {
    if (deck[i] < 0 || deck[i] >= kDeckCards || seen[deck[i]]) return false;
    seen[deck[i]] = true;
  }
  std::copy(deck, deck + n, nextDeck_.begin());
  hasNextDeck_ = true;
  return true;
}

// Hands out the card at dealPosition and moves the position on, so the call order decides who gets
// which card. Returns -1 with nothing changed when the position or the chair is out of range.
int LandlordTable::DealOneCard(int chair) {
  LandlordGameData* gd = GetGameData();
  const int pos = gd->table.dealPosition;
  if (pos < 0 || pos >= totalCards_ || pos >= kDeckCards || !CardChairOk(chair)) return -1;
  CardRecord& r = gd->table.cards[pos];
  r.state = kCardInHand;
  r.owner = chair;
  r.order = 0;
  TakeValue(chair, r.card, +1);
  gd->table.dealPosition = pos + 1;
  return r.card;
}

int LandlordTable::GetHandCards(int chair, int32_t* out, int n) {
  if (out == nullptr || n < 1) return 0;
  std::fill(out, out + n, -1);
  if (!gameData_) return 0;
  int found = 0;
  for (const CardRecord& r : gameData_->table.cards) {
    if (found >= n) break;
    if (r.state == kCardInHand && r.owner == chair) out[found++] = r.card;
  }
  return found;
}

// Unlike GetHandCards, this takes no size and does not pad: out needs room for maxHandCards_
// entries, and those past the returned count are left as they were.
int LandlordTable::CollectHand(int chair, int32_t* out) {
  if (out == nullptr || !gameData_) return 0;
  int found = 0;
  for (const CardRecord& r : gameData_->table.cards) {
    if (found >= maxHandCards_) break;
    if (r.state == kCardInHand && r.owner == chair) out[found++] = r.card;
  }
  return found;
}

int LandlordTable::CheckDeck() {
  LandlordGameData* gd = GetGameData();
  int seen[kDeckCards] = {};
  for (const CardRecord& r : gd->table.cards) {
    if (r.card < 0 || r.card >= kDeckCards) return 0;
    ++seen[r.card];
  }
  for (int c = 0; c < kDeckCards; ++c) {
    if (seen[c] != packs_) return 0;
  }
  return 1;
}
