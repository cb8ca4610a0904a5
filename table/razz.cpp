// Wildcard mode of the landlord rules: the side records that say which ranks the wildcards of a
// reading stand for, and the two wildcard-only types, the soft bomb and the razz bomb.
#include <algorithm>

#include "table/card_functions.h"
#include "table/card_rules.h"
#include "table/card_rules_impl.h"

namespace cards {

namespace {

// Reads a null table or a value outside 0 to kValueSlots - 1 as no cards. The real length of the
// array is not known here, so a non-null table has to hold kValueSlots entries.
int At(const int* counts, int v) {
  return counts && v >= 0 && v < kValueSlots ? counts[v] : 0;
}

// Fills the full output, with zeros when counts is null. The builders raise counts as they place
// wildcards, so they work on such a copy and leave the caller's table alone.
void CopyCounts(const int* counts, int* out) {
  for (int v = 0; v < kValueSlots; ++v) out[v] = At(counts, v);
}

}  // namespace

int LandlordRules::RazzValue() const {
  const int rank = RazzRank();
  if (rank < 1 || rank > 13) return -1;
  // A rank read as a card index of suit 0 gives its value: 13 is the 2 (value 1).
  return GetCardValue(rank, 0);
}

// With the count back at 0, the next CommitSide writes slot 0.
void LandlordRules::ResetSideRecords() {
  for (RazzSideRecord& r : sideRecords_) r = {};
  sideRecordCount_ = 0;
}

// Entries keeps rising after the record is full, though the extra ranks are dropped. Builders that
// ignore the result can therefore still spot the overflow by looking at entries once at the end.
bool LandlordRules::PendingSide::Add(int rank) {
  if (entries < kSideRecordEntries) record.ranks[entries] = rank;
  ++entries;
  return entries <= kSideRecordEntries;
}

void LandlordRules::CommitSide(const PendingSide& side) {
  // Past the fifth record the last one is replaced, so the newest reading's substitution is
  // always at SideRecordCount () - 1.
  const int slot = std::clamp(sideRecordCount_, 0, kMaxReadings - 1);
  // With two records held, the new one goes to slot 2 and the count becomes 3. With the table
  // full, the slot stays at the last one and so does the count.
  sideRecords_[slot] = side.record;
  sideRecordCount_ = slot + 1;
}

// ---- Builders

bool LandlordRules::BuildRazzSide(PendingSide& side, int count, int value) const {
  // Value 0 stands for no card and -1 for not found, so neither may reach ValueToRank.
  if (value < 1) return false;
  for (int i = 0; i < count; ++i)
    if (!side.Add(ValueToRank(value))) return false;
  return true;
}

// Wildcards fill value a up to needA cards first, then b up to needB. With needs 3 and 2, two
// cards of a, one of b and two wildcards, the record becomes a, b; a third wildcard would make the
// build fail.
bool LandlordRules::BuildGroupSide(PendingSide& side, const int* counts, int wild, int needA,
                                   int needB, int a, int b) const {
  if (a < 1 || b < 1 || a >= kValueSlots || b >= kValueSlots) return false;
  int c[kValueSlots];
  CopyCounts(counts, c);
  for (int i = 0; i < wild; ++i) {
    if (c[a] < needA) {
      side.Add(ValueToRank(a));
      ++c[a];
    } else if (c[b] < needB) {
      side.Add(ValueToRank(b));
      ++c[b];
    } else {
      return false;  // a wildcard with no place
    }
  }
  // Rejects more wildcards than one record can list, because Add counted them without storing
  // them.
  return side.entries == wild && wild <= kSideRecordEntries;
}

// Walks the run upwards and notes one rank for each card a value lacks. The wildcards must fit the
// gaps exactly: too few gaps leave entries below wild, and both cases end in failure.
bool LandlordRules::BuildRunSide(PendingSide& side, const int* counts, int wild, int start,
                                 int length, int perValue) const {
  for (int v = start; v < start + length && side.entries < wild; ++v) {
    const int have = At(counts, v);
    // Values 14 and 15 are the jokers, which a wildcard is not recorded as. The inner loop does
    // not stop at wild: a value lacking two cards with one wildcard left gives one entry too many,
    // which the final comparison rejects.
    if (have < perValue && v < 14)
      for (int i = have; i < perValue; ++i) side.Add(ValueToRank(v));
  }
  return side.entries == wild && wild <= kSideRecordEntries;
}

bool LandlordRules::BuildAirplaneSide(PendingSide& side, bool& write, const int* counts,
                                      int tripleWild, int kickerWild, int freeWild, int start,
                                      int length, const int* notes) const {
  // The write flag separates success with something to record from success without wildcards,
  // where the caller must not commit an empty record.
  write = false;
  if (tripleWild == 0 && kickerWild == 0 && freeWild == 0) return true;
  write = true;
  int triples = 0;
  for (int v = start; v < start + length && triples < tripleWild; ++v) {
    const int have = At(counts, v);
    if (have >= 3 || v >= 14) continue;
    // Here the limit is tested for each card, so a value lacking two cards can take the last
    // single wildcard without overshooting.
    for (int i = have; i < 3 && triples < tripleWild; ++i, ++triples) side.Add(ValueToRank(v));
  }
  int kickers = 0, frees = 0;
  if (kickerWild > 0) {
    int c[kValueSlots];
    CopyCounts(counts, c);
    // Each kicker wildcard joins the first noted value that holds fewer than two cards. Raising
    // c[v] makes the next one move on once that value has its pair. Null notes place nothing, so
    // the final check fails.
    for (int i = 0; i < kickerWild; ++i) {
      for (int j = 0; j < 4 && notes; ++j) {
        const int v = notes[j];
        // Empty note slots hold 0; value 0 is no card, so it never takes a wildcard.
        if (v < 1 || v >= kValueSlots || c[v] >= 2) continue;
        side.Add(ValueToRank(v));
        ++c[v];
        ++kickers;
        break;
      }
    }
  } else if (freeWild > 0) {
    // Free wildcards stand for themselves and are noted under the wildcard rank. This branch is
    // reached only without kicker wildcards, so asking for both kinds fails at the end.
    for (int i = 0; i < freeWild; ++i, ++frees) side.Add(RazzRank());
  }
  return triples == tripleWild && kickers == kickerWild && frees == freeWild &&
         side.entries <= kSideRecordEntries;
}

bool LandlordRules::BuildFourSide(PendingSide& side, const int* counts, int wild, int needA,
                                  int needB1, int needB2, int a, int b1, int b2) const {
  if (a < 1 || b1 < 1 || b2 < 1 || a >= kValueSlots || b1 >= kValueSlots || b2 >= kValueSlots)
    return false;
  int c[kValueSlots];
  CopyCounts(counts, c);
  // Two needs of one card on the same value have to be treated as a need for two. Tested
  // separately, the first card placed would satisfy both checks and the second would be missed.
  const bool twoOfOne = b1 == b2 && needB1 == 1 && needB2 == 1;
  for (int i = 0; i < wild; ++i) {
    if (c[a] < needA) {
      side.Add(ValueToRank(a));
      ++c[a];
    } else if (twoOfOne && c[b1] < 2) {
      // Two single attachments of one value: one wildcard stands for both.
      side.Add(ValueToRank(b1));
      side.Add(ValueToRank(b1));
      c[b1] += 2;
    } else if (!twoOfOne && c[b1] < needB1) {
      side.Add(ValueToRank(b1));
      ++c[b1];
    } else if (!twoOfOne && c[b2] < needB2) {
      side.Add(ValueToRank(b2));
      ++c[b2];
    }
  }
  return side.entries == wild && wild <= kSideRecordEntries;
}

// ---- Public builders: build, then record at index SideRecordCount () on success.

int LandlordRules::AddRazzSideRecord(int count, int value) {
  // The record is built in a local object, so a failed build leaves the stored records and their
  // count as they were.
  PendingSide side;
  if (!BuildRazzSide(side, count, value)) return 0;
  CommitSide(side);
  return 1;
}

int LandlordRules::AddGroupSideRecord(const int* counts, int wild, int needA, int needB, int a,
                                      int b) {
  PendingSide side;
  if (!BuildGroupSide(side, counts, wild, needA, needB, a, b)) return 0;
  CommitSide(side);
  return 1;
}

int LandlordRules::AddRunSideRecord(const int* counts, int wild, int start, int length) {
  PendingSide side;
  // One card per value makes a plain run; the pair run below uses the same builder with two.
  if (!BuildRunSide(side, counts, wild, start, length, 1)) return 0;
  CommitSide(side);
  return 1;
}

int LandlordRules::AddPairRunSideRecord(const int* counts, int wild, int start, int length) {
  PendingSide side;
  if (!BuildRunSide(side, counts, wild, start, length, 2)) return 0;
  CommitSide(side);
  return 1;
}

int LandlordRules::AddAirplaneSideRecord(const int* counts, int tripleWild, int kickerWild,
                                         int freeWild, int start, int length, const int* notes) {
  PendingSide side;
  bool write = false;
  if (!BuildAirplaneSide(side, write, counts, tripleWild, kickerWild, freeWild, start, length,
                         notes))
    return 0;
  // A result of 1 does not prove that the record count grew: without wildcards nothing is
  // committed.
  if (write) CommitSide(side);
  return 1;
}

int LandlordRules::AddFourSideRecord(const int* counts, int wild, int needA, int needB1, int needB2,
                                     int a, int b1, int b2) {
  PendingSide side;
  if (!BuildFourSide(side, counts, wild, needA, needB1, needB2, a, b1, b2)) return 0;
  CommitSide(side);
  return 1;
}

// ---- Side records around collectors: record i belongs to reading i.

CardRules::SideSnapshot LandlordRules::SaveSide(int slot) const {
  SideSnapshot s{};
  // A slot out of range gives an empty record, but the count is still saved.
  if (slot >= 0 && slot < kMaxReadings) s.record = sideRecords_[slot];
  s.count = sideRecordCount_;
  return s;
}

// Empties the slot and sets the count to it, so that a CommitSide made while reading number slot
// is being built lands at the same index.
void LandlordRules::PrepareSide(int slot) {
  if (slot < 0 || slot >= kMaxReadings) return;
  sideRecords_[slot] = {};
  sideRecordCount_ = slot;
}

// Undoes PrepareSide: both the slot's record and the earlier count come back.
void LandlordRules::RestoreSide(int slot, const SideSnapshot& snapshot) {
  if (slot >= 0 && slot < kMaxReadings) sideRecords_[slot] = snapshot.record;
  sideRecordCount_ = snapshot.count;
}

// Stores the kept record but takes the count from the slot, not from the snapshot, so records
// after this slot no longer count.
void LandlordRules::FinishSide(int slot, const SideSnapshot& kept) {
  if (slot < 0 || slot >= kMaxReadings) return;
  sideRecords_[slot] = kept.record;
  sideRecordCount_ = slot + 1;
}

void LandlordRules::MoveSideToFront(int chosen) {
  // Must use the same index as the reading moved to the front of the list. Choice 0 is already in
  // place.
  if (chosen > 0 && chosen < kMaxReadings) sideRecords_[0] = sideRecords_[chosen];
}

// ---- Soft bomb and razz bomb

int LandlordRules::IsSoftBomb(const int* cards, int n, const int* counts, int countsLen, int wild,
                              CardTypeRecord& record, int size) {
  // When all the cards are wildcards they count as plain cards of their own value. In wildcard
  // mode the next check then refuses them here, as a soft bomb needs a wildcard helping other
  // cards.
  if (n == wild) wild = 0;
  const bool razz = RazzMode() != 0;
  if (razz && wild == 0) return 0;
  const int threshold = record.type == CT_SOFT_BOMB ? record.strength : 0;
  const int v = FindValue(counts, countsLen, size, wild, threshold);
  if (v < 0 || v == 14 || v == 15) return 0;
  PendingSide side;
  // A substitution is recorded for one to three wildcards only; with more, the bomb can still be
  // read but leaves no side record.
  const bool useSide = razz && wild >= 1 && wild <= 3;
  if (useSide && !BuildRazzSide(side, wild, v)) return 0;
  // Size outweighs rank: six cards of rank 9 give 20009, five give 10009. The side is committed
  // only after Emit succeeds, so a failed reading leaves no record behind.
  if (!Emit(cards, n, record, CT_SOFT_BOMB, kSoftBombBeats, Rank(v) + 10000 * (size - 4), size,
            [&](Builder& b) { return b.Take(v, size); }))
    return 0;
  if (useSide) CommitSide(side);
  return 1;
}

int LandlordRules::IsRazzBomb(const int* cards, int n, const int* counts, int countsLen,
                              int /*wild*/, CardTypeRecord& record, int size) {
  // In wildcard mode a record that already holds this type cannot be improved on, as the strength
  // is fixed at 1.
  if (RazzMode() && record.type == CT_RAZZ_BOMB) return 0;
  const int v = RazzValue();
  // RazzValue gives -1 when no wildcard rank is set, which must be caught before indexing. Exactly
  // four counted cards of that value are required.
  if (v < 0 || v >= countsLen || !counts || counts[v] != 4) return 0;
  return Emit(cards, n, record, CT_RAZZ_BOMB, kRazzBombBeats, 1, size,
              [&](Builder& b) { return b.Take(v, size); });
}

}  // namespace cards
