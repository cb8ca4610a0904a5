// What the end-to-end tests share: a run folder under the build tree laid out as the three
// programs expect it, children that are always ended by their pid, and bounded waits on the
// programs' journals (one JSON object per line).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "qdzv_test_paths.h"

namespace e2etest {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The lines that hold every part.
inline std::vector<std::string> Matching(const std::vector<std::string>& lines,
                                         const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    bool all = true;
    for (const auto& p : parts) all = all && l.find(p) != std::string::npos;
    if (all) out.push_back(l);
  }
  return out;
}

inline size_t Count(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  return Matching(lines, parts).size();
}

// The text of a string field ("key":"value") of a journal line, without unescaping; empty when
// the line has no such field.
inline std::string Field(const std::string& line, const std::string& key) {
  const std::string open = "\"" + key + "\":\"";
  const size_t at = line.find(open);
  if (at == std::string::npos) return {};
  std::string out;
  for (size_t i = at + open.size(); i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) out += line[i++];
    out += line[i];
  }
  return out;
}

// Waits until the file holds at least `times` lines with every part; false after `timeout`, or
// as soon as `alive` (when given) says the program that writes it has ended.
template <typename Alive>
bool WaitForLines(const std::string& path, const std::vector<std::string>& parts, size_t times,
                  std::chrono::milliseconds timeout, Alive alive) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (Count(Lines(ReadAll(path)), parts) >= times) return true;
    if (!alive()) return Count(Lines(ReadAll(path)), parts) >= times;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

inline bool WaitForLine(const std::string& path, const std::vector<std::string>& parts,
                        std::chrono::milliseconds timeout) {
  return WaitForLines(path, parts, 1, timeout, [] { return true; });
}

// A child program that is ended by its pid when the test lets go of it: SIGTERM, a few seconds
// to go, then SIGKILL.
class Child {
 public:
  Child() = default;
  Child(const std::string& program, const std::vector<std::string>& args,
        const plat::SpawnOptions& options) {
    process_ = plat::StartProgram(program, args, options, &error_);
  }
  ~Child() { End(5000); }
  Child(Child&&) = default;
  Child& operator=(Child&&) = default;

  bool Started() const { return process_ != nullptr; }
  int Error() const { return error_; }
  int Pid() const { return process_ ? process_->Pid() : -1; }
  bool Running() const { return process_ && process_->Running(); }
  bool Terminate() { return process_ && process_->Terminate(); }
  // The status once it ended within timeoutMs.
  std::optional<plat::ExitStatus> Wait(int timeoutMs) {
    return process_ ? process_->Wait(timeoutMs) : std::nullopt;
  }
  // SIGTERM, then SIGKILL when it has not ended within graceMs; always reaped.
  void End(int graceMs) {
    if (!process_ || !process_->Running()) return;
    process_->Terminate();
    if (process_->Wait(graceMs)) return;
    process_->Kill();
    process_->Wait(5000);
  }

 private:
  std::unique_ptr<plat::ChildProcess> process_;
  int error_ = 0;
};

// The exit status as the hall journals it.
inline std::string StatusText(const plat::ExitStatus& s) {
  return (s.exited ? "exit " : "signal ") + std::to_string(s.code);
}

// A program placed in a run folder: a hard link when the folder is on the program's file system
// (the build tree), else a copy. The programs find their files beside themselves, so each run
// gets its own name for them.
inline bool PlaceProgram(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(to).parent_path(), ec);
  std::filesystem::create_hard_link(from, to, ec);
  if (!ec) return true;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

// One run's folder under the build tree, removed when the test passes and kept (with its logs
// and journals) when it fails:
//   prog/      the client (qdzv.ini, GameRun.log and its other files go beside it), skins/
//   srv/       the server (QdZvSvr.ini beside it), its settings, decks and journal
//   platform/  local-platform.ini, the hall's working folder and journal
//   link/      the hall link (0700)
//   config/    XDG_CONFIG_HOME of the hall and the client (registry, ptlq.ini)
class RunFolder {
 public:
  explicit RunFolder(std::string_view name) {
    const std::filesystem::path base = std::filesystem::path(QDZV_BUILD_DIR) / "e2e-runs";
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    std::string pattern = (base / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "cannot make a folder " << pattern;
    if (path_.empty()) return;
    for (const char* d : {"prog", "srv", "platform", "link", "config"})
      std::filesystem::create_directories(Path(d), ec);
    ::chmod(Path("link").c_str(), 0700);
  }
  ~RunFolder() {
    if (path_.empty()) return;
    if (testing::Test::HasFailure()) {
      std::fprintf(stderr, "e2e: the run's files are kept in %s\n", path_.c_str());
      return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  std::string Path(std::string_view rel) const { return path_ + "/" + std::string(rel); }
  void Put(std::string_view rel, std::string_view bytes) const { WriteAll(Path(rel), bytes); }
  std::string Get(std::string_view rel) const { return ReadAll(Path(rel)); }

 private:
  std::string path_;
};

// The lines of a client's run log (GameRun.log) that tell of a picture the skin lacks or a frame
// it does not have, one a line; empty when there are none.
inline std::string MissingPictureLines(const std::string& log) {
  std::string out;
  for (const std::string& line : Lines(log))
    if (line.find("does not exists!") != std::string::npos ||
        line.find("invalid frame(") != std::string::npos)
      out += line + "\n";
  return out;
}

// Links the avatars the build lays out (<build>/platform/Share) into a platform folder, where
// the client looks for them.
inline bool LinkAvatars(const std::string& platformDir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directory_symlink(std::string(QDZV_BUILD_DIR) + "/platform/Share",
                                            platformDir + "/Share", ec);
  if (ec && error) *error = ec.message();
  return !ec;
}

// The deck that deals these hands: chair c gets deck[3r + c] for r = 0..16, the bottom
// deck[51..53].
inline std::array<int32_t, 54> DeckOf(const std::array<std::array<int32_t, 17>, 3>& hands,
                                      const std::array<int32_t, 3>& bottom) {
  std::array<int32_t, 54> deck{};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 17; ++r) deck[3 * r + c] = hands[c][r];
  for (int i = 0; i < 3; ++i) deck[51 + i] = bottom[i];
  return deck;
}

// A line of the server's decks file.
inline std::string DeckLine(const std::array<int32_t, 54>& deck) {
  std::string line;
  for (int32_t card : deck) {
    if (!line.empty()) line += ' ';
    line.append(std::to_string(card));
  }
  return line + "\n";
}

// Card number of a value (1 the deuce, 2..13 three to ace) in a suit (0..3).
constexpr int32_t Card(int value, int suit) { return suit * 13 + value - 1; }
constexpr int32_t kSmallJoker = 52, kBigJoker = 53;

// A deck that ends in few turns whoever bids first. Chair 1 holds the rocket and the deuces'
// bomb (its robot bids 3 on two bombs), and with the bottom a straight from three to ace, which
// it leads, then the other two aces, each joker alone and the bomb: nothing the farmers hold
// beats any of them (no bomb and no deuce among them, and one ace). Nobody else has anything to
// bid on, so chair 1 is the landlord, and the client's chair passes four times.
inline std::array<int32_t, 54> QuickDeck() {
  std::array<std::array<int32_t, 17>, 3> hands{};
  const std::array<int32_t, 3> bottom = {Card(11, 0), Card(12, 0), Card(13, 0)};
  int n = 0;
  // Chair 0: three to king of suit 1, three to eight of suit 2.
  for (int v = 2; v <= 12; ++v) hands[0][n++] = Card(v, 1);
  for (int v = 2; v <= 7; ++v) hands[0][n++] = Card(v, 2);
  // Chair 1: three to queen of suit 0, the aces of suits 1 and 2, four deuces, the rocket.
  n = 0;
  for (int v = 2; v <= 10; ++v) hands[1][n++] = Card(v, 0);
  hands[1][n++] = Card(13, 1);
  hands[1][n++] = Card(13, 2);
  for (int s = 0; s < 4; ++s) hands[1][n++] = Card(1, s);
  hands[1][n++] = kSmallJoker;
  hands[1][n++] = kBigJoker;
  // Chair 2: nine to king of suit 2, three to ace of suit 3.
  n = 0;
  for (int v = 8; v <= 12; ++v) hands[2][n++] = Card(v, 2);
  for (int v = 2; v <= 13; ++v) hands[2][n++] = Card(v, 3);
  return DeckOf(hands, bottom);
}

// The three programs in a run folder, as a person runs them: the client beside its skin, the
// server with its settings, rules and decks, and the hall (with --once) that starts the client.
struct ProgramsSetup {
  std::string clientIni;  // prog/qdzv.ini
  std::string rulesIni;   // srv/QdZvSvr.ini
  std::vector<std::array<int32_t, 54>> decks;
  // Sections of srv/qdzv-server.ini after [Server] and [Random] (the room, the match).
  std::string serverSections;
  // local-platform.ini after its [Hall] section (the room, the seats, the users).
  std::string platformSections;
  bool linkAvatars = false;
};

class ThreePrograms {
 public:
  static constexpr const char* kDisplayName = "本地玩家";  // GBK bytes in the program

  ThreePrograms(RunFolder& run, ProgramsSetup setup) : run_(run), setup_(std::move(setup)) {}

  // Places the programs, starts the server and waits (20 s at most) for its port, then starts
  // the hall; false with Error() when a step failed.
  bool Start() {
    client_ = run_.Path("prog/qdzv");
    if (!PlaceProgram(QDZV_CLIENT_PROGRAM, client_)) return Fail("cannot place the client");
    std::error_code ec;
    std::filesystem::create_directory_symlink(QDZV_DEFAULT_SKINS, run_.Path("prog/skins"), ec);
    if (ec) return Fail("no skins: " + ec.message());
    run_.Put("prog/qdzv.ini", setup_.clientIni);
    std::string error;
    if (setup_.linkAvatars && !LinkAvatars(run_.Path("platform"), &error))
      return Fail("no avatars: " + error);

    const std::string server = run_.Path("srv/qdzv-server");
    if (!PlaceProgram(QDZV_SERVER_PROGRAM, server)) return Fail("cannot place the server");
    run_.Put("srv/QdZvSvr.ini", setup_.rulesIni);
    std::string decks;
    for (const auto& d : setup_.decks) decks += DeckLine(d);
    run_.Put("srv/decks.txt", decks);
    run_.Put("srv/qdzv-server.ini", "[Server]\nListen=127.0.0.1\nUsers=" + PlatformIniPath() +
                                        "\nJournal=" + ServerJournal() + "\n[Random]\nDecks=" +
                                        run_.Path("srv/decks.txt") + "\n" + setup_.serverSections);
    // The server reads the room and the users at its start; the port is filled in after it.
    WritePlatformIni("0");
    plat::SpawnOptions serverOptions;
    serverOptions.workingDir = run_.Path("srv");
    serverOptions.stdoutPath = run_.Path("srv/server.out");
    server_ = Child(server, {"--config", run_.Path("srv/qdzv-server.ini"), "--port", "0"},
                    serverOptions);
    if (!server_.Started()) return Fail("the server did not start: errno " + std::to_string(server_.Error()));
    if (!WaitForLines(run_.Path("srv/server.out"), {"LISTEN "}, 1, std::chrono::seconds(20),
                      [&] { return server_.Running(); }))
      return Fail("the server did not open its port");
    port_ = Lines(run_.Get("srv/server.out")).at(0).substr(7);
    WritePlatformIni(port_);

    plat::SpawnOptions hallOptions;
    hallOptions.workingDir = run_.Path("platform");
    hallOptions.stdoutPath = run_.Path("platform/hall.out");
    hallOptions.env = {{"XDG_CONFIG_HOME", run_.Path("config")}};
    hall_ = Child(QDZV_HALL_PROGRAM,
                  {"--config", PlatformIniPath(), "--link-dir", run_.Path("link"),
                   "--client-config-dir", run_.Path("config"), "--journal", HallJournal(),
                   "--once"},
                  hallOptions);
    if (!hall_.Started()) return Fail("the hall did not start: errno " + std::to_string(hall_.Error()));
    return true;
  }

  // Waits (bounded) for `times` server journal lines with every part while both programs run.
  bool WaitForServerLines(const std::vector<std::string>& parts, size_t times,
                          std::chrono::milliseconds timeout) {
    return WaitForLines(ServerJournal(), parts, times, timeout,
                        [&] { return server_.Running() && hall_.Running(); });
  }

  // The hall is asked to end (it asks the client to close) within 30 s, then the server within
  // 15 s; each one's status, none when it did not end in time.
  struct Ended {
    std::optional<plat::ExitStatus> hall, server;
  };
  Ended Stop() {
    Ended e;
    hall_.Terminate();
    e.hall = hall_.Wait(30000);
    server_.Terminate();
    e.server = server_.Wait(15000);
    return e;
  }

  const std::string& Port() const { return port_; }
  const std::string& Error() const { return error_; }
  std::string ServerJournal() const { return run_.Path("srv/server.jsonl"); }
  std::string HallJournal() const { return run_.Path("platform/hall.jsonl"); }

 private:
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  std::string PlatformIniPath() const { return run_.Path("platform/local-platform.ini"); }
  void WritePlatformIni(const std::string& port) {
    run_.Put("platform/local-platform.ini",
             "[Hall]\nClientPath=" + client_ + "\nServerHost=127.0.0.1\nServerPort=" + port +
                 "\nDisplayName=" + kDisplayName + "\n" + setup_.platformSections);
  }

  RunFolder& run_;
  ProgramsSetup setup_;
  std::string client_, port_, error_;
  Child server_, hall_;
};

// Both programs ended within their time, each with exit code 0.
inline void ExpectCleanEnd(const ThreePrograms::Ended& e) {
  ASSERT_TRUE(e.hall.has_value()) << "the hall did not end within 30 s of its SIGTERM";
  EXPECT_TRUE(e.hall->Clean()) << StatusText(*e.hall);
  ASSERT_TRUE(e.server.has_value()) << "the server did not end within 15 s of its SIGTERM";
  EXPECT_TRUE(e.server->Clean()) << StatusText(*e.server);
}

}  // namespace e2etest
