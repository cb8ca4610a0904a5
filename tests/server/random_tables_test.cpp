// Random tables: the server seats an entering player where it chooses, tells it the table and
// its players, and answers the table state with the players before the game data.
#include <gtest/gtest.h>

#include <string>

#include "rules_fixture.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using rulestest::RulesFixture;
using servertest::Answer;
using servertest::Body;
using servertest::EnterBody;
using servertest::TestClient;
using servertest::W;

class RandomTables : public RulesFixture {
 protected:
  // Two tables are needed: one where players meet, and a second to go to when the first is busy
  // with a hand.
  void SetUp() override {
    server::ServerConfig cfg;
    cfg.tables = 2;
    cfg.randomTables = true;
    Start(cfg);
  }
  // Enters the user naming table 1, chair 2; the table-players push that follows.
  Answer EnterAnywhere(TestClient& c, int32_t user) {
    // These are EXPECT checks because the method returns a value, which rules out ASSERT. A
    // failure is recorded and the method carries on.
    EXPECT_TRUE(c.Connect(server_->Port()));
    // The arguments are the user, the chair and the table. The place named is one the server is
    // not meant to use, so a result of table 0 shows that it made its own choice.
    auto a = c.Request(kReqEnterGame, EnterBody(user, 2, 1));
    EXPECT_TRUE(a.has_value() && a->id == kReplyTableInfo);
    auto players = SkipTo(c, kPushTablePlayers);
    EXPECT_TRUE(players.has_value());
    // If the push never came, an empty answer is returned, so the missing optional is not read.
    return players.value_or(Answer{});
  }
  // Gives the user's position in the pushed list, or -1 if it is not there. The tests take that
  // position as the chair.
  static int IndexOf(const Answer& players, int32_t user) {
    namespace tp = rec::tablePlayers;
    for (int i = 0; i < W(players.body, tp::kCount); ++i)
      if (W(players.body, tp::kUsers + static_cast<size_t>(i)) == user) return i;
    return -1;
  }
};

TEST_F(RandomTables, PlayersMeetAtTheTableTheServerChooses) {
  namespace tp = rec::tablePlayers;
  TestClient a, b;
  const Answer first = EnterAnywhere(a, 5001);
  EXPECT_EQ(W(first.body, tp::kTable), 0) << "the first waiting table, not the one asked for";
  ASSERT_EQ(W(first.body, tp::kCount), 3) << "robots fill the other chairs";
  EXPECT_EQ(IndexOf(first, 5001), 0);
  const size_t records = tp::kHeadBytes + 3 * rec::user::kBytes;
  // Asserted before a record is read, because this exact length shows that three full player
  // records lie between the head and the game data.
  ASSERT_EQ(first.body.size(), records + kGameDataBytes) << "the chair's game data follows";
  // The head's size is in bytes and is divided by 4 to get the word where the first player record
  // starts.
  EXPECT_EQ(W(first.body, tp::kHeadBytes / 4 + rec::user::kUser), 5001);

  // The first player has not started a hand, so table 0 is still open, and the newcomer takes over
  // a robot's chair instead of opening table 1.
  const Answer second = EnterAnywhere(b, 5002);
  EXPECT_EQ(W(second.body, tp::kTable), 0) << "the table where a player waits";
  EXPECT_EQ(IndexOf(second, 5002), 1) << "on the first robot's chair";
  EXPECT_EQ(IndexOf(second, 5001), 0);

  // The table state of a player: the head, the players, then the game data.
  namespace pv = rec::playersView;
  // The body names no user, table or chair, so the reply has to come from the seat the session
  // already holds.
  auto state = a.Request(kReqTableState, Body(rec::seat::kBytes, {}));
  ASSERT_TRUE(state.has_value());
  ASSERT_EQ(state->id, kReplyOk);
  EXPECT_EQ(W(state->body, pv::kCount), 3);
  EXPECT_EQ(W(state->body, pv::kTable), 0);
  EXPECT_EQ(W(state->body, pv::kChair), 0);
  EXPECT_EQ(state->body.size(), pv::kHeadBytes + 3 * rec::user::kBytes + kGameDataBytes);

  // A looker-on names its table and chair and gets the plain view.
  TestClient looker;
  ASSERT_TRUE(looker.Connect(server_->Port()));
  auto watching = looker.Request(kReqEnterGame,
                                 Body(rec::enter::kBytes, {{rec::enter::kUser, 6001},
                                                           {rec::enter::kRoom, servertest::kRoom},
                                                           {rec::enter::kTable, 1},
                                                           {rec::enter::kChair, 0},
                                                           {rec::enter::kLookOn, 1}}));
  ASSERT_TRUE(watching.has_value());
  EXPECT_EQ(watching->id, kReplyTableInfo);
  auto view = looker.Request(kReqTableState, Body(rec::seat::kBytes, {}));
  ASSERT_TRUE(view.has_value());
  // The size is that of the game data alone, with no head or player records in front, unlike the
  // reply to a seated player.
  EXPECT_EQ(view->body.size(), static_cast<size_t>(kGameDataBytes));
}

TEST_F(RandomTables, ATableInAHandTakesNobodyNew) {
  namespace tp = rec::tablePlayers;
  TestClient a;
  EnterAnywhere(a, 5001);
  a.Request(kReqStart, Body(rec::seat::kBytes, {}), false);
  // Waiting for the deal makes sure the hand is running before the second player enters; otherwise
  // table 0 could still take it.
  ASSERT_TRUE(SkipTo(a, kPushDeal).has_value());
  TestClient b;
  const Answer players = EnterAnywhere(b, 5002);
  EXPECT_EQ(W(players.body, tp::kTable), 1) << "table 0 plays a hand";
  // The newcomer is first at the empty table and gets position 0, although it asked for chair 2.
  EXPECT_EQ(IndexOf(players, 5002), 0);
}

}  // namespace
