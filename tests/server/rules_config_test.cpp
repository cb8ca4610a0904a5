// The game-rule settings of qdzv-server.ini and the decks file: values as written, safe
// defaults for bad ones, and bad deck lines skipped.
#include "rules_fixture.h"
#include "server/server_config.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using namespace rulestest;

class RuleSettings : public RulesFixture {};

TEST_F(RuleSettings, GameKeysLeaveAndDecksAreRead) {
  WriteFile("server.ini",
            "[Room]\nLeaveInHand=Robot\n[Game]\nFeeMode=7\nFixedFee=12\nMinimumDeposit=300\n"
            "MaximumHands=40\nRoomInfo30=6\n[Random]\nDecks=decks.txt\n[Server]\nPersist=1\n");
  std::vector<std::string> errors;
  server::ServerConfig c = server::LoadServerConfig(PathIn("server.ini"), &errors);
  EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
  EXPECT_EQ(c.leaveInHand, server::ServerConfig::kLeaveRobot);
  EXPECT_EQ(c.game.feeMode, 7);
  EXPECT_EQ(c.game.fixedFee, 12);
  EXPECT_EQ(c.game.minimumDeposit, 300);
  EXPECT_EQ(c.game.maximumHands, 40);
  EXPECT_EQ(c.game.minimumScore, INT32_MIN + 1) << "an unwritten key keeps its default";
  EXPECT_EQ(c.game.minimumReadyPlayers, 3);
  EXPECT_EQ(c.roomInfo30, 6);
  EXPECT_EQ(c.decksPath, "decks.txt");
  EXPECT_TRUE(c.persist);

  // All three values are refused, one error each, and each setting falls back on its own: leaving
  // ends the hand, the fee mode is 0 and three ready players are needed. The result replaces c as
  // a whole, so the 7 read from the first file cannot show through.
  WriteFile("bad.ini", "[Room]\nLeaveInHand=later\n[Game]\nFeeMode=12\nMinimumReadyPlayers=9\n");
  errors.clear();
  c = server::LoadServerConfig(PathIn("bad.ini"), &errors);
  EXPECT_EQ(errors.size(), 3u) << testing::PrintToString(errors);
  EXPECT_EQ(c.leaveInHand, server::ServerConfig::kLeaveEnd);
  EXPECT_EQ(c.game.feeMode, 0);
  EXPECT_EQ(c.game.minimumReadyPlayers, 3);
}

TEST_F(RuleSettings, DecksFileKeepsOnlyWholeDecks) {
  std::string whole, reversed;
  // The two good decks differ in order and separator: "0 1 ... 53" with spaces and "53,52,...,0"
  // with commas.
  for (int i = 0; i < 54; ++i) {
    whole += std::to_string(i) + (i < 53 ? " " : "");
    reversed += std::to_string(53 - i) + (i < 53 ? "," : "");
  }
  // Dropping the first three characters, "0 1", leaves " 2 3 ... 53", so the line still has 54
  // numbers and only the repeat can give it away.
  const std::string twice = "0 0" + whole.substr(3);  // card 0 twice, card 1 missing
  // In order: a good deck, an empty line, the repeated card, 53 cards (the cut removes " 53"), 55
  // cards, the reversed deck with a CRLF ending, and a deck with a stray letter in front. Two
  // decks are kept and four lines reported, so the empty line is skipped without an error.
  WriteFile("decks.txt", whole + "\n\n" + twice + "\n" + whole.substr(0, whole.size() - 3) + "\n" +
                             whole + " 54\n" + reversed + "\r\nx" + whole + "\n");
  std::vector<std::string> errors;
  const auto decks = server::LoadDecks(PathIn("decks.txt"), &errors);
  ASSERT_EQ(decks.size(), 2u);
  EXPECT_EQ(decks[0][0], 0);
  EXPECT_EQ(decks[0][53], 53);
  EXPECT_EQ(decks[1][0], 53);
  EXPECT_EQ(errors.size(), 4u) << testing::PrintToString(errors);
  errors.clear();
  // A file that does not exist gives no decks and one error.
  EXPECT_TRUE(server::LoadDecks(PathIn("none.txt"), &errors).empty());
  EXPECT_EQ(errors.size(), 1u);
}

// A hand whose turn never ends (the server's own deadline pushed far away) is cancelled by the
// watchdog once the turn has run twice its time-out.
TEST_F(RuleSettings, WatchdogCancelsAStalledHand) {
  server::ServerConfig cfg;
  cfg.turnGraceMs = 600000;
  robotDelayMs_ = 600000;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  c.Request(kReqStart, Body(32, {}), false);
  auto deal = SkipTo(c, kPushDeal);
  ASSERT_TRUE(deal.has_value());
  const int wait = W(deal->body, rec::deal::kThrowWait);
  // Twice the table's turn time-out plus ten seconds.
  const int stallMs = 2 * (wait + 2) * 1000 + 10000;
  // The clock stops two seconds short of the limit. With a wait of 15, stallMs is 2 * 17 * 1000 +
  // 10000 = 44000 and the loop advances 42000.
  for (int ms = 0; ms < stallMs - 2000; ms += 1000) {
    c.Request(kReqKeepAlive, Body(16, {}), false);  // keeps the session alive
    Advance(1000);
  }
  EXPECT_FALSE(SkipTo(c, kPushResult, 4, 100).has_value()) << "cancelled early";
  std::optional<Answer> result;
  // Up to five more seconds, in the example 43000 to 47000, so the cancel must come close to the
  // limit.
  for (int i = 0; i < 5 && !result; ++i) {
    Advance(1000);
    result = SkipTo(c, kPushResult, 4, 100);
  }
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(W(result->body, hr::kCancelled), 1);
  // A cancelled hand changes no chair's score.
  for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(W(result->body, hr::kScoreChanges + ch), 0);
}

}  // namespace
