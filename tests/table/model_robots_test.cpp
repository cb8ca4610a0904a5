/*
 * Checks how a table disguises user list entries with made-up names and attributes, softens the
 * losses of marked users and answers queries from another thread. Scripted random draws and a
 * still clock make the results exact, so the order in which the code draws is part of what is
 * checked. Attributes are stored per viewer and chair, which lets a later refill show that viewer
 * the same values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "model_fixture.h"
#include "platform/clock.h"
#include "table/game_table.h"

namespace {

using modeltest::MakeUser;
using modeltest::ScriptedRandom;
using modeltest::SeatAll;

// The name lies as bytes inside the 32-bit words of an entry, from word ul::kName on. It is read
// up to its closing zero.
std::string EntryName(const int32_t* entry) {
  return std::string(reinterpret_cast<const char*>(entry + ul::kName));
}

// Chairs 0 to 7 add their own ending to the common name. Other numbers get the common name alone,
// so no ending is read outside the list.
TEST(ModelRobots, RobotNames) {
  GameTable t(1, 1, 1, 8, 0, 0);
  struct Case {
    int chair;
    std::string want;
  } cases[] = {{0, std::string("游戏玩家") + "【甲】"},
               {7, std::string("游戏玩家") + "【辛】"},
               {8, "游戏玩家"},
               {-1, "游戏玩家"}};
  for (const Case& c : cases) EXPECT_EQ(t.RobotName(c.chair), c.want) << c.chair;
  // The literal is GBK: 游 is 0xD3 0xCE.
  EXPECT_EQ(static_cast<unsigned char>(t.RobotName(0)[0]), 0xD3);
}

TEST(ModelRobots, FillRobotDrawsTheLookAndFixesTheRest) {
  // The seed is read from the tick count: a still clock makes both readings agree.
  plat::ManualClock clock;
  plat::ScopedClock clockScope(clock);
  GameTable t(1, 1, 1, 3, 0, 0);
  auto u = MakeUser(100, 2);
  u->seedWord1 = 7;
  u->seedWord2 = 3;
  t.AddUser(std::move(u));
  // The five draws are used in the order mark, attribute 5, 6, 7, 8. With 200 % 107 = 93 and 95 %
  // 91 + 10 = 14, a changed order would show up in the entry.
  ScriptedRandom rnd({5, 1, 200, 95, 187 + 0});
  ScopedRandomSource scope(rnd);
  int32_t entry[ul::kEntryWords] = {};
  entry[ul::kChair] = 2;
  // A leftover value is placed here to show that FillRobot clears the word.
  entry[17] = 99;
  t.FillRobot(0, entry);
  EXPECT_EQ(entry[ul::kMark], 1);   // 5 % 100 < 10
  EXPECT_EQ(entry[ul::kAttr5], 1);  // 1 % 2
  EXPECT_EQ(entry[ul::kAttr6], 200 % 107);
  EXPECT_EQ(entry[ul::kAttr7], 95 % 91 + 10);
  EXPECT_EQ(entry[ul::kAttr8], 1);  // drawn 0, lifted to 1 because attribute 5 is 1
  EXPECT_EQ(entry[21], 1000);
  EXPECT_EQ(entry[22], 4);  // level of score 100
  EXPECT_EQ(entry[23], 100);
  EXPECT_EQ(entry[17], 0);
  EXPECT_EQ(EntryName(entry), t.RobotName(2));
  ASSERT_EQ(rnd.seeds.size(), 1u);
  // The seed adds the tick count, ten times seedWord2 and seedWord1: 10 x 3 + 7 = 37 above the
  // tick.
  EXPECT_EQ(rnd.seeds[0], plat::TickCount() + 10u * 3 + 7);
  // An empty chair seeds with zero seed words instead of reading a missing user.
  entry[ul::kChair] = 1;
  t.FillRobot(0, entry);
  EXPECT_EQ(rnd.seeds[1], plat::TickCount());
}

TEST(ModelRobots, AttributesAreKeptPerViewer) {
  GameTable t(1, 1, 1, 3, 0, 0);
  UserListRecord list;
  list.w[ul::kCount] = 3;
  list.w[ul::kPresent + 0] = 1;
  list.w[ul::kPresent + 1] = 0;  // absent: must not shift chair 2's slot
  list.w[ul::kPresent + 2] = 1;
  for (int i = 0; i < 3; ++i) {
    int32_t* e = list.Entry(i);
    e[ul::kChair] = i;
    e[ul::kAttr5] = 10 + i;
    e[ul::kAttr6] = 20 + i;
    e[ul::kAttr8] = 30 + i;
  }
  t.StoreRobotAttributes(1, list);
  ASSERT_NE(t.RobotAttributeSlot(1, 2), nullptr);
  // A slot is found by viewer and chair, not by counting the present entries. Chair 2 therefore
  // keeps its 12 although chair 1 is absent, and chair 1's slot stays 0.
  EXPECT_EQ(t.RobotAttributeSlot(1, 2)[0], 12);
  EXPECT_EQ(t.RobotAttributeSlot(1, 0)[2], 30);
  EXPECT_EQ(t.RobotAttributeSlot(1, 1)[0], 0);

  // All five values are drawn even though three are then replaced by the stored ones: attribute 7
  // comes from the fourth draw, 60 + 10 = 70.
  ScriptedRandom rnd({1, 0, 50, 60, 70});
  ScopedRandomSource scope(rnd);
  int32_t entry[ul::kEntryWords] = {};
  entry[ul::kChair] = 2;
  t.FillRobotKeepAttributes(1, entry);
  EXPECT_EQ(entry[ul::kAttr5], 12);
  EXPECT_EQ(entry[ul::kAttr6], 22);
  EXPECT_EQ(entry[ul::kAttr8], 32);
  EXPECT_EQ(entry[ul::kMark], 1);              // new draw
  EXPECT_EQ(entry[ul::kAttr7], 60 % 91 + 10);  // new draw
}

TEST(ModelRobots, FillRobotsForViewerSkipsTheViewerAndStoresNames) {
  GameTable t(1, 1, 1, 3, 0, 0);
  UserListRecord list;
  list.w[ul::kCount] = 3;
  for (int i = 0; i < 3; ++i) {
    list.w[ul::kPresent + i] = 1;
    list.Entry(i)[ul::kChair] = i;
  }
  // Three bytes take in the closing zero. The viewer's own entry must keep this name, while the
  // other entries receive robot names.
  std::memcpy(list.Entry(0) + ul::kName, "me", 3);
  t.FillRobotsForViewer(0, list);
  EXPECT_EQ(EntryName(list.Entry(0)), "me");
  EXPECT_EQ(EntryName(list.Entry(1)), t.RobotName(1));
  EXPECT_EQ(t.RobotAttributeSlot(0, 1)[0], list.Entry(1)[ul::kAttr5]);
  t.StoreNames(list);
  EXPECT_STREQ(t.StoredName(0), "me");
  EXPECT_EQ(std::string(t.StoredName(2)), t.RobotName(2));
  // A count beyond the record's eight entries is cut, never read past the record.
  list.w[ul::kCount] = 1000;
  t.FillRobotsForViewer(0, list);
}

// The first draw decides whether a loss is softened, the second by how much: 10 % up to 83, 50 %
// from 84 to 95, everything from 96. For -5, 10 % rounds down to 0 and is lifted to 1, giving -4.
// INT32_MIN has no positive counterpart in 32 bits, so it checks that the loss is not simply
// negated there.
TEST(ModelRobots, SoftenLoss) {
  GameTable t(1, 1, 1, 3, 0, 0);
  struct Case {
    int32_t amount;
    int chanceDraw, percentDraw;
    int32_t want;
  } cases[] = {
      {-1000, 56, 0, -1000},                        // above the chance of 55: unchanged
      {-1000, 55, 0, -900},                         // 10 %
      {-1000, 0, 83, -900},  {-1000, 0, 84, -500},  // 50 %
      {-1000, 0, 95, -500},  {-1000, 0, 96, 0},     // 100 %
      {-5, 0, 0, -4},                               // at least 1 is taken off
      {200, 0, 0, 200},                             // gains are never touched
      {INT32_MIN, 0, 96, 0},
  };
  for (const Case& c : cases) {
    ScriptedRandom rnd({c.chanceDraw, c.percentDraw});
    ScopedRandomSource scope(rnd);
    EXPECT_EQ(t.SoftenLoss(c.amount), c.want) << c.amount << " " << c.percentDraw;
  }
}

// A table whose softening switch is on.
class SofteningTable : public GameTable {
 public:
  using GameTable::GameTable;
  int RobotHookSwitch() const override { return 1; }
};

TEST(ModelRobots, SofteningOnlyWithTheSwitchAndOnlyMarkedLosers) {
  plat::ManualClock clock;
  plat::ScopedClock cs(clock);
  modeltest::SettingsFolder folder;
  for (int on = 0; on < 2; ++on) {
    std::unique_ptr<GameTable> t = on ? std::make_unique<SofteningTable>(1, 1, 1, 3, 0, 0)
                                      : std::make_unique<GameTable>(1, 1, 1, 3, 0, 0);
    SeatAll(*t, 1000, 0);
    t->SeatUser(1)->kind = kUserKindMarked;
    t->SeatUser(2)->kind = kUserKindMarked;
    // Two draws are enough for one softened loss: 0 passes the chance and 96 removes it all. Chair
    // 0 loses but is not marked, and chair 2 is marked but wins, so chair 1 alone qualifies.
    ScriptedRandom rnd({0, 96});
    ScopedRandomSource scope(rnd);
    HandResult r;
    r[hr::kScoreChanges + 0] = -10;
    r[hr::kScoreChanges + 1] = -10;
    r[hr::kScoreChanges + 2] = 20;
    t->RobotDepositHook(r, 0, r.at(hr::kScoreChanges));
    EXPECT_EQ(r[hr::kScoreChanges + 0], -10);
    EXPECT_EQ(r[hr::kScoreChanges + 1], on ? 0 : -10);
    EXPECT_EQ(r[hr::kScoreChanges + 2], 20);
    int32_t ids[8], amounts[8];
    // The count is 1 with the switch on and 0 with it off. The listed amount is what was taken off
    // the loss, here the full 10.
    EXPECT_EQ(t->ListSoftenedUsers(ids, amounts), on);
    if (on) {
      EXPECT_EQ(ids[0], 101);
      EXPECT_EQ(amounts[0], 10);
    }
  }
}

TEST(ModelRobots, LockedStateAndActiveCountsFromAnotherThread) {
  GameTable t(1, 1, 1, 3, 0, 0);
  SeatAll(t);
  t.SeatUser(2)->active = 0;
  t.SetLockedState(5);
  // chair2 and bad start at the opposite of the expected result, so they fail if the reader does
  // not set them.
  int locked = 0, active = 0, chair1 = 0, chair2 = 1, bad = 1;
  std::thread reader([&] {
    locked = t.GetLockedState();
    active = t.CountActivePlayers();
    chair1 = t.IsChairActive(1);
    chair2 = t.IsChairActive(2);
    bad = t.IsChairActive(3);
  });
  // Joining first makes the reader's writes visible here and keeps the two threads from touching
  // the variables at once.
  reader.join();
  EXPECT_EQ(locked, 5);
  EXPECT_EQ(active, 2);
  EXPECT_EQ(chair1, 1);
  EXPECT_EQ(chair2, 0);
  EXPECT_EQ(bad, 0);
  t.Reset(0);
  EXPECT_EQ(t.GetLockedState(), 0);
}

}  // namespace
