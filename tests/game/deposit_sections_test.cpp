// Deposit sections without the view: the label, the row texts, which indexes are usable, the
// handling of each answer and change code, and the silver check with a counting safe-box query.
#include <gtest/gtest.h>

#include <string>

#include "game/landlord/deposit_sections.h"

namespace {

// Drives the deposit rules as plain functions, with no frame or view set up. Most cases sit in
// tables whose expected values are written out by hand, and each loop streams or traces its input
// so that a failure names the row that broke. The index checks share one convention: row 0 is the
// basic section and the count excludes it. The silver check takes its safe-box query as a
// callback, so the test can pin both the outcome and whether the query ran.
TEST(DepositSections, LabelAndRowTexts) {
  struct Case {
    int minimum;
    const char* digits;
    const char* suffix;
    const char* row;
  };
  const Case cases[] = {
      {9999, "9999", deposit::kSuffixYishang, "9999"},
      {10000, "1", deposit::kSuffixWanYishang, "1万"},
      {25000, "2", deposit::kSuffixWanYishang, "2万"},
      {0, "0", deposit::kSuffixYishang, "0"},
  };
  for (const Case& c : cases) {
    const deposit::Label l = deposit::LabelFor(c.minimum);
    EXPECT_EQ(l.digits, c.digits) << c.minimum;
    EXPECT_STREQ(l.suffixImage, c.suffix) << c.minimum;
    EXPECT_EQ(deposit::MinimumText(c.minimum), c.row) << c.minimum;
  }
}

TEST(DepositSections, IndexesOutsideTheTableAreNeverUsed) {
  // A current section below 0 or beyond the count goes back to the basic section.
  EXPECT_TRUE(deposit::CurrentOutOfRange(4, 3));
  EXPECT_TRUE(deposit::CurrentOutOfRange(-1, 3));
  // An index equal to the count is still valid: with 3 sections the rows are 0 for the basic one
  // and 1 to 3, so 4 is the first index out of range.
  EXPECT_FALSE(deposit::CurrentOutOfRange(3, 3));
  EXPECT_FALSE(deposit::CurrentOutOfRange(0, 1));
  // An answer's section index must name a row of the table.
  for (int i : {-1, 4, 7}) EXPECT_FALSE(deposit::SectionInRange(i, 3)) << i;
  // The same index 2 that is valid for three sections is refused for one, so the check depends on
  // the count of the current table.
  EXPECT_FALSE(deposit::SectionInRange(2, 1));
  for (int i : {0, 1, 2, 3}) EXPECT_TRUE(deposit::SectionInRange(i, 3)) << i;
  // One panel per count of 1 to 3.
  EXPECT_EQ(deposit::PanelIndex(1), 0);
  EXPECT_EQ(deposit::PanelIndex(3), 2);
  // A count with no panel gives -1, which a caller must test before using the result as an array
  // index.
  EXPECT_EQ(deposit::PanelIndex(0), -1);
  EXPECT_EQ(deposit::PanelIndex(4), -1);
  EXPECT_EQ(deposit::RowY(2), 224);
}

TEST(DepositSections, AnswerAndChangeCodes) {
  using deposit::ResultAction;
  using deposit::UpdateAction;
  const std::pair<int, ResultAction> results[] = {
      {0, ResultAction::Moved},         {1, ResultAction::SwitchedOff},
      {2, ResultAction::SwitchedOff},   {3, ResultAction::Changed},
      {4, ResultAction::Changed},       {5, ResultAction::RefusedInHand},
      {6, ResultAction::Failed},        {9, ResultAction::None},
      {-1, ResultAction::None},
  };
  for (const auto& [code, action] : results) EXPECT_EQ(deposit::ForResult(code), action) << code;
  const std::pair<int, UpdateAction> updates[] = {
      {1, UpdateAction::SwitchedOff}, {7, UpdateAction::SwitchedOff}, {3, UpdateAction::Changed},
      {5, UpdateAction::Changed},     {6, UpdateAction::Failed},      {0, UpdateAction::None},
      {2, UpdateAction::None},
  };
  for (const auto& [code, action] : updates) EXPECT_EQ(deposit::ForUpdate(code), action) << code;
}

TEST(DepositSections, SilverChecks) {
  using deposit::Silver;
  struct Case {
    const char* name;
    int64_t carried;
    int64_t minimum;
    // When true the safe box is asked before anything else, even if the carried silver is enough;
    // when false it is asked only on a shortfall.
    bool queryFirst;
    std::optional<int64_t> box;
    Silver outcome;
    bool queried;
  };
  // Carried and boxed silver are added and an exact match suffices: 1000 + 1999 = 2999 misses 3000
  // and gives Charge, while 1000 + 2000 = 3000 gives Prompt. A nullopt box is a failed query, and
  // with the query first it wins even over 5000 carried.
  const Case cases[] = {
      {"section, enough", 5000, 3000, true, 0, Silver::Enough, true},
      {"section, short, box short", 1000, 3000, true, 1999, Silver::Charge, true},
      {"section, short, box enough", 1000, 3000, true, 2000, Silver::Prompt, true},
      {"room, enough", 5000, 3000, false, 0, Silver::Enough, false},
      {"room, short, box short", 1000, 3000, false, 10, Silver::Charge, true},
      {"room, short, box enough", 1000, 3000, false, 5000, Silver::Prompt, true},
      {"section, query fails", 5000, 3000, true, std::nullopt, Silver::QueryFailed, true},
      {"room, query fails", 1000, 3000, false, std::nullopt, Silver::QueryFailed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int queries = 0;
    // Counting in the callback checks the reported queried flag against real calls, and would also
    // show a second query.
    const deposit::SilverCheck r = deposit::CheckSilver(c.carried, c.minimum, c.queryFirst, [&] {
      ++queries;
      return c.box;
    });
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.queried, c.queried);
    EXPECT_EQ(queries, c.queried ? 1 : 0);
  }
}

}  // namespace
