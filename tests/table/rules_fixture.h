// Helpers for the rules tests: rules objects set up as the client sets up its short-lived
// tables, and readings in a compact form for tables of cases.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/card_functions.h"
#include "table/card_rules.h"
#include "tests/table/card_notation.h"

namespace cardtest {

// The landlord table installs the landlord rank mapper; the generic table the defaults.
inline void UseLandlordFunctions() {
  InstallCardFunctions(DefaultCardValue, DefaultCardSuit, DefaultCardFace, DefaultCardScore,
                       DefaultCardRank, LandlordRankMap);
}

// Landlord rules; with razzRank 1-13 the wildcard rules are on and wildcards counted apart.
inline cards::RulesState LandlordSetup(int razzRank = 0) {
  cards::RulesState s = cards::LandlordRules::LandlordState();
  if (razzRank > 0) {
    s.razzMode = 1;
    s.razzRank = razzRank;
    s.options = 0x1;
  }
  return s;
}

struct Reading {
  int type;
  int strength;
  int cardCount;
  bool operator==(const Reading&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Reading& r) {
  return os << "{0x" << std::hex << r.type << std::dec << ", " << r.strength << ", " << r.cardCount
            << "}";
}

inline std::vector<Reading> Readings(const CardTypeList& list) {
  std::vector<Reading> out;
  for (int i = 0; i < list.count; ++i)
    out.push_back({list.readings[i].type, list.readings[i].strength, list.readings[i].cardCount});
  return out;
}

inline CardTypeList Read(cards::CardRules& rules, const std::string& text,
                         int mask = kLandlordTypesMask) {
  CardTypeList list;
  ClearList(list);
  const std::vector<int> cards = Padded(text);
  rules.GetCardTypes(0, cards.data(), 64, list, mask);
  return list;
}

// The cards of a record up to its first empty place.
inline std::vector<int> RecordCards(const CardTypeRecord& r) {
  std::vector<int> out;
  for (int c : r.cards) {
    if (c == -1) break;
    out.push_back(c);
  }
  return out;
}

inline std::vector<int> SideRanks(const RazzSideRecord& r) {
  std::vector<int> out;
  for (int v : r.ranks)
    if (v != 0) out.push_back(v);
  return out;
}

inline CardTypeRecord MakeRecord(int type, int beatsMask, int strength, int cardCount) {
  CardTypeRecord r;
  StartRecord(r, type, beatsMask, strength, cardCount);
  return r;
}

}  // namespace cardtest
