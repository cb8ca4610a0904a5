// One whole hand with the three programs as a person runs them: the local server on a port of
// its choosing, the local hall with one seat, and the client the hall starts (headless). Robots
// take the other two chairs and the room starts by itself; nobody touches the client, so its
// turns go by time-out. After the hand's result the hall is stopped (it asks the client to
// close), then the server; the journals of both tell what happened.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "net/json_quote.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/offline_hand.h"
#include "qdzv_test_paths.h"

namespace {

using namespace std::chrono_literals;
using e2etest::Count;
using e2etest::Matching;

constexpr int32_t kUser = 10001;
constexpr const char* kDisplayName = e2etest::ThreePrograms::kDisplayName;

// The numbers after a note's text ("result: ... changes 1 2 3" gives {1, 2, 3}).
std::vector<int64_t> NoteNumbers(const std::string& line, const std::string& note) {
  std::vector<int64_t> out;
  const size_t at = line.find(note);
  if (at == std::string::npos) return out;
  const size_t end = line.find('"', at);
  std::istringstream in(line.substr(at + note.size(), end - at - note.size()));
  for (int64_t v; in >> v;) out.push_back(v);
  return out;
}

// The integer field "key":N of a journal line; `fallback` when it has none.
int64_t IntField(const std::string& line, const std::string& key, int64_t fallback) {
  const std::string open = "\"" + key + "\":";
  const size_t at = line.find(open);
  if (at == std::string::npos) return fallback;
  return std::strtoll(line.c_str() + at + open.size(), nullptr, 10);
}

// The hand's moves as the server journalled them, written as PlayOffline writes them.
std::vector<e2etest::OfflineMove> JournalMoves(const std::vector<std::string>& lines) {
  std::vector<e2etest::OfflineMove> moves;
  for (const auto& l : Matching(lines, {"\"dir\":\"event\""})) {
    const std::string note = e2etest::Field(l, "note");
    const int chair = static_cast<int>(IntField(l, "chair", -1));
    if (note.rfind("bid: ", 0) == 0 || note.rfind("landlord: bid", 0) == 0) {
      moves.push_back({chair, note});
    } else if (note.rfind("pass: ", 0) == 0) {
      moves.push_back({chair, "pass"});
    } else if (note.rfind("play: ", 0) == 0) {
      std::string text = "play: cards";
      for (int32_t card : e2etest::NoteCards(note)) text.append(" ").append(std::to_string(card));
      moves.push_back({chair, text});
    }
  }
  return moves;
}

std::string MovesText(const std::vector<e2etest::OfflineMove>& moves) {
  std::string out;
  for (const auto& m : moves)
    out.append("  chair ").append(std::to_string(m.chair)).append(": ").append(m.note).append("\n");
  return out;
}

// Lines with every part whose "code" is exactly `code`.
size_t CountCode(const std::vector<std::string>& lines, std::vector<std::string> parts,
                 const std::string& code) {
  size_t n = 0;
  for (const auto& l : Matching(lines, parts)) {
    const std::string key = "\"code\":" + code;
    const size_t at = l.find(key);
    if (at != std::string::npos && (l[at + key.size()] == ',' || l[at + key.size()] == '}')) ++n;
  }
  return n;
}

TEST(ThreePrograms, OneHandFromTheHallsStartToTheResultAndALeaveOnSigterm) {
  e2etest::RunFolder run("three-programs");
  ASSERT_TRUE(run.ok());
  // The client with sound and music on; the server with two seconds a turn in room 1025.
  e2etest::ProgramsSetup setup;
  setup.clientIni = "[GAMESET]\nSoundEffect=1\nMusic=1\n";
  setup.linkAvatars = true;
  setup.rulesIni = "[throwwait]\n1025=2\n";
  setup.decks = {e2etest::QuickDeck()};
  setup.serverSections =
      "[Room]\nId=1025\nRobots=1\nAutoStart=1\nMaxHands=1\nTurnGraceMs=5000\n";
  setup.platformSections = std::string("[Room]\nId=1025\nName=Local\nConfigs=2\n"
                                       "[Seat.0]\nUser=10001\nTable=0\nChair=0\n"
                                       "[User.10001]\nName=") +
                           kDisplayName + "\nSilver=10000\nScore=0\n";
  e2etest::ThreePrograms programs(run, setup);
  ASSERT_TRUE(programs.Start()) << programs.Error();
  const std::string& port = programs.Port();

  // The hand runs to its result; every turn of the client goes by time-out.
  const bool handEnded = programs.WaitForServerLines(
      {"\"dir\":\"push\"", "\"id\":211080", "\"uid\":10001"}, 1, 200s);
  const auto ended = programs.Stop();
  ASSERT_TRUE(handEnded) << "no result within the time\n" << run.Get("srv/server.jsonl");
  e2etest::ExpectCleanEnd(ended);
  if (HasFatalFailure()) return;

  // The hall: the client started with the seat's fifteen fields, announced itself, got its
  // start-up data, left normally and ended cleanly.
  const auto halls = e2etest::Lines(run.Get("platform/hall.jsonl"));
  const std::string allHall = run.Get("platform/hall.jsonl");
  const auto hallStart = Matching(halls, {"\"event\":\"hall-start\""});
  ASSERT_EQ(hallStart.size(), 1u) << allHall;
  const std::string window = e2etest::Field(hallStart[0], "window");
  const auto started = Matching(halls, {"\"event\":\"client-started\"", "\"seat\":\"0\""});
  ASSERT_EQ(started.size(), 1u) << allHall;
  // Room configs 2 with bit 0x40: the hall hands the client a seat secret in its user record.
  const std::string args = "53|127.0.0.1|0|" + window + "|0|10001|0|0|0|0|" + kDisplayName + "|" +
                           port + "|0|66|0";
  EXPECT_NE(started[0].find(std::string("\"args\":").append(nbx::JsonQuote(args))), std::string::npos)
      << started[0] << "\nexpected args " << nbx::JsonQuote(args);
  EXPECT_EQ(Count(halls, {"\"event\":\"ready\"", "\"seat\":\"0\""}), 1u) << allHall;
  EXPECT_GE(Count(halls, {"\"event\":\"send\"", "\"kind\":\"1\"", "\"sent\":\"1\""}), 1u)
      << allHall;
  EXPECT_EQ(Count(halls, {"\"event\":\"leave\"", "\"kind\":\"2\"", "\"user\":\"10001\"",
                          "\"table\":\"0\"", "\"chair\":\"0\""}),
            1u)
      << allHall;
  EXPECT_EQ(Count(halls, {"\"event\":\"client-exit\"", "\"status\":\"exit 0\"",
                          "\"leave\":\"2\""}),
            1u)
      << allHall;
  EXPECT_EQ(Count(halls, {"client-killed"}), 0u) << allHall;

  // The server: the client's start, entry and deal, the hand's auction and result, the leave.
  const auto served = e2etest::Lines(run.Get("srv/server.jsonl"));
  const std::string allServed = run.Get("srv/server.jsonl");
  const std::string fromUser = std::string("\"uid\":").append(std::to_string(kUser));
  EXPECT_GE(Count(served, {"\"dir\":\"req\"", "\"id\":201001"}), 1u) << allServed;
  EXPECT_GE(Count(served, {"\"dir\":\"req\"", "\"id\":201308"}), 1u) << allServed;
  EXPECT_EQ(Count(served, {"\"dir\":\"reply\"", "\"id\":200110", "\"code\":210200"}), 1u)
      << allServed;
  EXPECT_EQ(Count(served, {"\"dir\":\"push\"", "\"id\":211040", fromUser, "\"len\":192"}), 1u)
      << allServed;
  EXPECT_EQ(Count(served, {"landlord: bid"}), 1u) << allServed;
  EXPECT_EQ(Count(served, {"refused:"}), 0u) << allServed;
  EXPECT_EQ(Count(served, {"\"dir\":\"req\"", "\"id\":201162"}), 0u) << allServed;
  for (const char* code : {"1010", "1011"})
    EXPECT_EQ(CountCode(served, {"\"dir\":\"reply\"", fromUser}, code), 0u) << code;

  // The result: score changes of the three chairs sum to zero.
  const auto results = Matching(served, {"\"id\":211080", "\"note\":\"result: "});
  ASSERT_EQ(results.size(), 1u) << allServed;
  const auto numbers =
      NoteNumbers(results[0], "result: cancelled, score changes, silver changes");
  ASSERT_EQ(numbers.size(), 7u) << results[0];
  EXPECT_EQ(numbers[0], 0) << "the hand was cancelled";
  EXPECT_EQ(numbers[1] + numbers[2] + numbers[3], 0) << results[0];

  // The moves are those of the same hand played offline with the shared rules: the client's
  // chair gave up and followed the time-out rule, the robots theirs.
  const auto deal = Matching(served, {"\"dir\":\"event\"", "\"note\":\"deal: first turn "});
  ASSERT_EQ(deal.size(), 1u) << allServed;
  const auto firstTurn = NoteNumbers(deal[0], "deal: first turn");
  ASSERT_EQ(firstTurn.size(), 1u) << deal[0];
  const auto expected =
      e2etest::PlayOffline(e2etest::QuickDeck(), static_cast<int>(firstTurn[0]));
  const auto played = JournalMoves(served);
  EXPECT_EQ(played, expected) << "journalled:\n"
                              << MovesText(played) << "offline:\n"
                              << MovesText(expected);

  // The client made each of its chair's moves itself, at its own time-outs, and each was
  // accepted: a bid request per bid turn, a play request per play, a pass request per pass.
  size_t bids = 0, plays = 0, passes = 0;
  for (const auto& m : expected) {
    if (m.chair != 0) continue;
    bids += m.note.rfind("bid: ", 0) == 0;
    plays += m.note.rfind("play: ", 0) == 0;
    passes += m.note == "pass";
  }
  const std::vector<std::pair<std::string, size_t>> ownMoves = {
      {"221070", bids}, {"221080", plays}, {"223000", passes}};
  for (const auto& [id, times] : ownMoves) {
    EXPECT_EQ(Count(served, {"\"dir\":\"req\"", "\"id\":" + id, fromUser}), times)
        << id << "\n" << allServed;
    EXPECT_EQ(CountCode(served, {"\"dir\":\"reply\"", "\"id\":" + id, fromUser}, "10"), times)
        << id;
  }
  // Its table message (the trustee's notice) goes out and comes back to the table.
  const size_t messages = Count(served, {"\"dir\":\"req\"", "\"id\":229510", fromUser});
  EXPECT_GE(messages, 1u) << allServed;
  EXPECT_EQ(Count(served, {"\"dir\":\"push\"", "\"id\":229500", fromUser}), messages)
      << allServed;

  // The client: every request it made was answered.
  EXPECT_FALSE(run.Get("prog/GameRun.log").empty()) << "no GameRun.log beside the client";
  EXPECT_EQ(e2etest::MissingPictureLines(run.Get("prog/GameRun.log")), "");
  size_t dailyLogs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(run.Path("prog"))) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Game", 0) != 0 || name == "GameRun.log" || entry.path().extension() != ".log")
      continue;
    ++dailyLogs;
    EXPECT_EQ(e2etest::ReadAll(entry.path().string()).find("ProcoessRequest Faild"),
              std::string::npos)
        << name;
  }
  EXPECT_GE(dailyLogs, 1u) << "no daily log beside the client";

  // Closing leaves the table, then the server, each answered.
  EXPECT_EQ(Count(served, {"\"dir\":\"req\"", "\"id\":201130", fromUser}), 1u) << allServed;
  EXPECT_EQ(Count(served, {"\"dir\":\"req\"", "\"id\":201125", fromUser}), 1u) << allServed;
  EXPECT_GE(CountCode(served, {"\"dir\":\"reply\"", "\"id\":201125", fromUser}, "10"), 1u)
      << allServed;
}

}  // namespace
