// A whole local match with the three programs: the local server runs a six-player elimination
// match (the user and five robots, two rounds of one hand) at tables of its room, the local
// hall starts the client as a match client, and nobody touches the client, so its turns go by
// time-out. Every table deals the quick deck, whose chair 1 wins in a few turns. Once the client has its result the hall is stopped (it asks the client to close),
// then the server; the journals of both tell what happened.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "qdzv_test_paths.h"

namespace {

using namespace std::chrono_literals;
using e2etest::Count;
using e2etest::Matching;

TEST(MatchPrograms, TheHallStartsAMatchClientAndTheServerRunsTheMatchToItsResult) {
  e2etest::RunFolder run("match-programs");
  ASSERT_TRUE(run.ok());
  // The client is a match client by its program ini. The server: one second a turn, a silent
  // chair played as soon as its time is out, and the match starting three seconds after the
  // client's log-in, which signs it up.
  e2etest::ProgramsSetup setup;
  setup.clientIni = "[Test]\nIsMatch=1\n";
  setup.rulesIni = "[throwwait]\n1025=1\n";
  setup.decks.assign(4, e2etest::QuickDeck());
  setup.serverSections =
      "[Room]\nId=1025\nRobots=1\nTurnGraceMs=0\nRobotDelayMs=300\n"
      "[Match]\nEnabled=1\nMatchId=7\nName=Local match\nPlayers=6\nRounds=2\n"
      "HandsPerRound=1\nSignUpSeconds=3\nSignUpAtLogon=1\nTableDelayMs=2000\n"
      "RewardSilver=500,200,100\n";
  setup.platformSections = std::string("[Room]\nId=1025\nName=Local\n"
                                       "[Match]\nUser=10001\nName=Local match\n"
                                       "[User.10001]\nName=") +
                           e2etest::ThreePrograms::kDisplayName + "\nSilver=10000\nScore=0\n";
  e2etest::ThreePrograms programs(run, setup);
  ASSERT_TRUE(programs.Start()) << programs.Error();

  // The match runs to the client's own result.
  const bool resulted =
      programs.WaitForServerLines({"\"id\":211191", "\"uid\":10001"}, 1, 150s);
  // The result reaches the client before it is asked to close.
  std::this_thread::sleep_for(1s);
  const auto ended = programs.Stop();
  const std::string allServed = run.Get("srv/server.jsonl");
  const std::string allHall = run.Get("platform/hall.jsonl");
  ASSERT_TRUE(resulted) << "no match result within the time\n" << allServed << "\n" << allHall;
  e2etest::ExpectCleanEnd(ended);
  if (HasFatalFailure()) return;

  // The hall: the match seat's client started, announced itself as a match client and got the
  // match layout; it ended cleanly.
  const auto halls = e2etest::Lines(allHall);
  EXPECT_EQ(Count(halls, {"\"event\":\"client-started\""}), 1u) << allHall;
  EXPECT_EQ(Count(halls, {"\"event\":\"match-ready\""}), 1u) << allHall;
  EXPECT_EQ(Count(halls, {"match-seat-sent-table-ready"}), 0u) << allHall;
  EXPECT_EQ(Count(halls, {"\"event\":\"client-exit\"", "\"status\":\"exit 0\""}), 1u) << allHall;
  EXPECT_EQ(Count(halls, {"client-killed"}), 0u) << allHall;

  // The server: the log-in signed the user up, the match began, and each round the user was in
  // gave it a table, a deal and a result; the rankings followed the hands.
  const auto served = e2etest::Lines(allServed);
  const std::string me = "\"uid\":10001";
  EXPECT_EQ(Count(served, {"\"dir\":\"reply\"", "\"id\":201220", me, "\"code\":210500"}), 1u)
      << allServed;
  EXPECT_EQ(Count(served, {"\"note\":\"signed up at log-in\"", me}), 1u) << allServed;
  EXPECT_EQ(Count(served, {"\"note\":\"match begins\"", me}), 1u) << allServed;
  const size_t tables = Count(served, {"\"dir\":\"push\"", "\"id\":211150", me});
  EXPECT_GE(tables, 1u) << allServed;
  EXPECT_LE(tables, 2u) << allServed;
  EXPECT_GE(Count(served, {"\"dir\":\"push\"", "\"id\":211040", me}), tables) << allServed;
  EXPECT_EQ(Count(served, {"\"dir\":\"push\"", "\"id\":211080", me}), tables) << allServed;
  EXPECT_GE(Count(served, {"\"dir\":\"push\"", "\"id\":211170", me}), 2 * tables) << allServed;
  EXPECT_EQ(Count(served, {"\"dir\":\"push\"", "\"id\":211191", me}), 1u) << allServed;
  EXPECT_EQ(Count(served, {"refused:"}), 0u) << allServed;
  // Both first-round tables played their hand; a user who went on saw the second round's too.
  const size_t hands = Matching(served, {"\"id\":211080", "\"note\":\"result: "}).size();
  EXPECT_GE(hands, tables == 2 ? 3u : 2u) << allServed;
}

}  // namespace
