/*
 * Holds the rules for deposit sections as free functions without shared state: formatting a
 * minimum, bounding section indexes and counts, turning service codes into view actions, and
 * weighing carried silver against a minimum. The sole outside call is the safe-box query handed to
 * CheckSilver.
 */
#include "game/landlord/deposit_sections.h"

#include <cstdio>

namespace deposit {

Label LabelFor(int minimum) {
  Label label;
  // Whole division drops the rest: 9999 keeps its digits, while 25000 becomes "2" with the wan
  // suffix.
  const bool wan = minimum >= 10000;
  label.digits = std::to_string(wan ? minimum / 10000 : minimum);
  label.suffixImage = wan ? kSuffixWanYishang : kSuffixYishang;
  return label;
}

std::string MinimumText(int minimum) {
  char text[24];
  if (minimum >= 10000) {
    std::snprintf(text, sizeof text, "%d万", minimum / 10000);
  } else {
    std::snprintf(text, sizeof text, "%d", minimum);
  }
  return text;
}

bool CurrentOutOfRange(int current, int count) {
  return current < 0 || current > count;
}

bool SectionInRange(int index, int count) {
  return index >= 0 && index <= count && index <= kMaxSections;
}

int PanelIndex(int count) {
  return count >= 1 && count <= kMaxSections ? count - 1 : -1;
}

ResultAction ForResult(int code) {
  switch (code) {
    case 0:
      return ResultAction::Moved;
    case 1:
    case 2:
      return ResultAction::SwitchedOff;
    case 3:
    case 4:
      return ResultAction::Changed;
    case 5:
      return ResultAction::RefusedInHand;
    case 6:
      return ResultAction::Failed;
    default:
      return ResultAction::None;
  }
}

// Code 5 means Changed here but RefusedInHand in ForResult, so the two tables cannot be merged.
UpdateAction ForUpdate(int code) {
  switch (code) {
    case 1:
    case 7:
      return UpdateAction::SwitchedOff;
    case 3:
    case 5:
      return UpdateAction::Changed;
    case 6:
      return UpdateAction::Failed;
    default:
      return UpdateAction::None;
  }
}

SilverCheck CheckSilver(int64_t carried, int64_t minimum, bool queryFirst,
                        const SafeBoxQuery& safeBox) {
  SilverCheck check;
  std::optional<int64_t> box;
  if (queryFirst || carried < minimum) {
    check.queried = true;
    box = safeBox ? safeBox() : std::nullopt;
    // An empty function counts as a failed query. With queryFirst this stops even a player who
    // carries enough.
    if (!box) {
      check.outcome = Silver::QueryFailed;
      return check;
    }
  }
  if (carried >= minimum) {
    check.outcome = Silver::Enough;
  } else {
    // Reading box is valid here, since a short carry forced the query above. Carrying 300 of 1000
    // lacks 700: a box of 699 gives Charge, 700 gives Prompt.
    check.outcome = *box < minimum - carried ? Silver::Charge : Silver::Prompt;
  }
  return check;
}

}  // namespace deposit
