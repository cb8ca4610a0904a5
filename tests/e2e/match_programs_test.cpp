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

constexpr const char* kDisplayName = "本地玩家";  // GBK bytes in the program

std::string PlatformIni(const std::string& client, const std::string& port) {
  return "[Hall]\nClientPath=" + client + "\nServerHost=127.0.0.1\nServerPort=" + port +
         "\nDisplayName=" + kDisplayName +
         "\n[Room]\nId=1025\nName=Local\n"
         "[Match]\nUser=10001\nName=Local match\n"
         "[User.10001]\nName=" +
         kDisplayName + "\nSilver=10000\nScore=0\n";
}

TEST(MatchPrograms, TheHallStartsAMatchClientAndTheServerRunsTheMatchToItsResult) {
  e2etest::RunFolder run("match-programs");
  ASSERT_TRUE(run.ok());

  // The client beside its skin, a match client by its program ini.
  const std::string client = run.Path("prog/qdzv");
  ASSERT_TRUE(e2etest::PlaceProgram(QDZV_CLIENT_PROGRAM, client));
  std::error_code ec;
  std::filesystem::create_directory_symlink(QDZV_DEFAULT_SKINS, run.Path("prog/skins"), ec);
  ASSERT_FALSE(ec) << ec.message();
  run.Put("prog/qdzv.ini", "[Test]\nIsMatch=1\n");

  // The server: one second a turn, a silent chair played as soon as its time is out, and the
  // match starting three seconds after the client's log-in, which signs it up.
  const std::string server = run.Path("srv/qdzv-server");
  ASSERT_TRUE(e2etest::PlaceProgram(QDZV_SERVER_PROGRAM, server));
  run.Put("srv/QdZvSvr.ini", "[throwwait]\n1025=1\n");
  std::string decks;
  for (int i = 0; i < 4; ++i) decks += e2etest::DeckLine(e2etest::QuickDeck());
  run.Put("srv/decks.txt", decks);
  const std::string serverJournal = run.Path("srv/server.jsonl");
  const std::string platformIni = run.Path("platform/local-platform.ini");
  run.Put("srv/qdzv-server.ini",
          "[Server]\nListen=127.0.0.1\nUsers=" + platformIni + "\nJournal=" + serverJournal +
              "\n[Random]\nDecks=" + run.Path("srv/decks.txt") +
              "\n[Room]\nId=1025\nRobots=1\nTurnGraceMs=0\nRobotDelayMs=300\n"
              "[Match]\nEnabled=1\nMatchId=7\nName=Local match\nPlayers=6\nRounds=2\n"
              "HandsPerRound=1\nSignUpSeconds=3\nSignUpAtLogon=1\nTableDelayMs=2000\n"
              "RewardSilver=500,200,100\n");
  run.Put("platform/local-platform.ini", PlatformIni(client, "0"));

  plat::SpawnOptions serverOptions;
  serverOptions.workingDir = run.Path("srv");
  serverOptions.stdoutPath = run.Path("srv/server.out");
  e2etest::Child srv(server, {"--config", run.Path("srv/qdzv-server.ini"), "--port", "0"},
                     serverOptions);
  ASSERT_TRUE(srv.Started()) << "errno " << srv.Error();
  ASSERT_TRUE(e2etest::WaitForLines(run.Path("srv/server.out"), {"LISTEN "}, 1, 20s,
                                    [&] { return srv.Running(); }))
      << "the server did not open its port";
  const std::string port = e2etest::Lines(run.Get("srv/server.out")).at(0).substr(7);
  run.Put("platform/local-platform.ini", PlatformIni(client, port));

  const std::string hallJournal = run.Path("platform/hall.jsonl");
  plat::SpawnOptions hallOptions;
  hallOptions.workingDir = run.Path("platform");
  hallOptions.stdoutPath = run.Path("platform/hall.out");
  hallOptions.env = {{"XDG_CONFIG_HOME", run.Path("config")}};
  e2etest::Child hall(QDZV_HALL_PROGRAM,
                      {"--config", platformIni, "--link-dir", run.Path("link"),
                       "--client-config-dir", run.Path("config"), "--journal", hallJournal,
                       "--once"},
                      hallOptions);
  ASSERT_TRUE(hall.Started()) << "errno " << hall.Error();

  // The match runs to the client's own result.
  const bool resulted = e2etest::WaitForLines(
      serverJournal, {"\"id\":211191", "\"uid\":10001"}, 1, 150s,
      [&] { return srv.Running() && hall.Running(); });
  // The result reaches the client before it is asked to close.
  std::this_thread::sleep_for(1s);
  hall.Terminate();
  const auto hallStatus = hall.Wait(30000);
  srv.Terminate();
  const auto srvStatus = srv.Wait(15000);
  const std::string allServed = run.Get("srv/server.jsonl");
  const std::string allHall = run.Get("platform/hall.jsonl");
  ASSERT_TRUE(resulted) << "no match result within the time\n" << allServed << "\n" << allHall;
  ASSERT_TRUE(hallStatus.has_value()) << "the hall did not end within 30 s of its SIGTERM";
  EXPECT_TRUE(hallStatus->Clean()) << e2etest::StatusText(*hallStatus);
  ASSERT_TRUE(srvStatus.has_value()) << "the server did not end within 15 s of its SIGTERM";
  EXPECT_TRUE(srvStatus->Clean()) << e2etest::StatusText(*srvStatus);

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
