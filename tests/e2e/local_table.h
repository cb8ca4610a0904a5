// One process with the whole table: the local server's loop on a thread of its own (its room
// with robots at the other chairs), a fake hall on a private link folder, and the landlord
// client in the game harness on the headless back end, connected to the server on 127.0.0.1.
// One manual clock drives all three: Advance moves it a server tick at a time and waits until
// the server's loop has seen each tick, so timers and robots run as they would in real time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/game_frame_wnd.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_view.h"
#include "hall/fake_hall.h"
#include "server/basic_requests.h"
#include "server/match_room.h"
#include "server/room.h"
#include "server/server.h"
#include "table/settings.h"
#include "tests/e2e/e2e_support.h"
#include "qdzv_test_paths.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/view_probe.h"

namespace e2etest {

// The landlord frame with a record of the message boxes it was asked to show.
class RecordingFrame : public CLandlordFrame {
 public:
  struct Box {
    std::string text;
    int seconds = 0;
  };
  void ShowMessageBox(const char* text, const engine::EngineEvent* okEvent,
                      const engine::EngineEvent* cancelEvent, int seconds, int flags,
                      const char* face) override {
    boxes.push_back({text != nullptr ? text : "", seconds});
    CLandlordFrame::ShowMessageBox(text, okEvent, cancelEvent, seconds, flags, face);
  }
  // Each new match table: the round the application holds for it and whether the round text
  // came up.
  struct Round {
    int32_t round = 0;
    bool textShown = false;
  };
  void ShowEliminationRound(const uint8_t* data, size_t length) override {
    CLandlordFrame::ShowEliminationRound(data, length);
    GameApp* app = GetApp();
    rounds.push_back({app != nullptr ? app->GetEliminationRound() : -1,
                      GetRoundText() != nullptr && GetRoundText()->IsVisible()});
  }
  // A box that ends the program (a lost connection, say): kept beyond the frame's life, since
  // the program may end with it.
  void ShowMessageAndQuit(const char* text, int seconds, int flags, const char* face) override {
    QuitBoxes().push_back({text != nullptr ? text : "", seconds});
    CLandlordFrame::ShowMessageAndQuit(text, seconds, flags, face);
  }
  static std::vector<Box>& QuitBoxes() {
    static std::vector<Box> quit;
    return quit;
  }
  std::vector<Box> boxes;
  std::vector<Round> rounds;
};

struct LocalTableOptions {
  int width = 1280;
  int height = 800;
  int32_t user = 10001;
  std::string name = "本地玩家";  // GBK in the program
  int32_t silver = 10000;
  // The room's configuration bits as the hall hands them to the client: 0x40 lets the player
  // change tables (the start button waits for a click); 0x2 starts without one.
  int32_t roomConfigs = 0x40;
  // The turn time of room 1025 in seconds ([throwwait]).
  int turnSeconds = 20;
  // Fixed decks, dealt in order; none: the table's own shuffle.
  std::vector<std::array<int32_t, 54>> decks;
  int robotDelayMs = 800;
  // Changes to the server's settings before it opens.
  std::function<void(server::ServerConfig&)> configure;
  // The client's window on the back end SDL_VIDEODRIVER names (gametest::HarnessOptions).
  bool realWindow = false;
  // A match instead of a table: the server's match room plays its hands at tables of the room,
  // the hall's seat is its match seat, and the client starts as a match client.
  std::optional<server::MatchSettings> match;
  // More sections of the table settings (QdZvSvr.ini) beside [throwwait].
  std::string tableSettings;
  // More sections of the user directory (local-platform.ini), for users besides the player.
  std::string platformSettings;
  // Changes to the hall's configuration (more seats, their users) before it opens; seat 0 is
  // the player's.
  std::function<void(hall::HallConfig&)> configureHall;
  // The hall knows the player's seat by this process; false: by the table its client names,
  // seat by seat in the order the clients name themselves (more clients in this process).
  bool seatByProcess = true;
  // Called with the server and its room once they are installed, before the loop starts (to
  // wrap a request's handler, or to read the room on the loop's ticks).
  std::function<void(server::Server&, server::Room&)> beforeRun;
};

// A player of the match as the server's loop last saw it (its standings, in ranking order).
struct MatchStanding {
  int32_t user = 0;
  std::string name;
  int32_t score = 0;
  int32_t rank = 0;
  int outRound = 0;
  int32_t finalRank = 0;
};

class LocalTable {
 public:
  explicit LocalTable(LocalTableOptions options = {}) : options_(std::move(options)) {}
  ~LocalTable() { Stop(); }
  LocalTable(const LocalTable&) = delete;
  LocalTable& operator=(const LocalTable&) = delete;

  // Opens the server, the hall and the client, and lets the client take its start-up data from
  // the hall; false (with Error()) when a part did not come up.
  bool Start() {
    if (!run_.ok()) return Fail("no run folder");
    RecordingFrame::QuitBoxes().clear();
    WriteFiles();
    tableset::SetSettingsFolder(run_.Path("srv"));
    settingsSet_ = true;

    server::ServerConfig config;
    config.listen = "127.0.0.1";
    config.port = 0;
    config.roomId = kRoomId;
    config.robots = true;
    config.autoStart = false;
    config.robotDelayMs = options_.robotDelayMs;
    config.journalPath = JournalPath();
    config.usersPath = run_.Path("platform/local-platform.ini");
    // The clock stands still between steps: a request budget per second of the clock would
    // count a whole step's requests in one second.
    config.maxRequestsPerSecond = 0;
    if (options_.configure) options_.configure(config);
    server_ = std::make_unique<server::Server>(config);
    std::string error;
    if (!server_->Open(&error)) return Fail("server: " + error);
    server::InstallBasicRequests(*server_);
    room_ = std::make_unique<server::Room>(*server_);
    if (!options_.decks.empty()) room_->SetDecks(options_.decks);
    if (options_.match) {
      server::MatchSettings settings = *options_.match;
      settings.enabled = true;
      match_ = std::make_unique<server::MatchRoom>(*server_, settings, *room_);
      server_->AlsoOnTick([this](int64_t) { KeepStandings(); });
    }
    server_->AlsoOnTick([this](int64_t now) { lastTick_ = now; });
    if (options_.beforeRun) options_.beforeRun(*server_, *room_);

    hall::HallConfig hallConfig;
    hallConfig.displayName = options_.name;
    hallConfig.serverHost = "127.0.0.1";
    hallConfig.serverPort = server_->Port();
    hallConfig.room.id = kRoomId;
    hallConfig.room.name = "Local";
    hallConfig.room.configs = options_.roomConfigs;
    hallConfig.seats = {hall::SeatConfig{options_.user, 0, 0, 0, options_.match.has_value()}};
    if (options_.match) {
      hallConfig.match.user = options_.user;
      hallConfig.match.name = options_.match->name;
    }
    hall::UserConfig user;
    user.id = options_.user;
    user.name = options_.name;
    user.silver = options_.silver;
    hallConfig.users[options_.user] = user;
    if (options_.configureHall) options_.configureHall(hallConfig);
    hall_ = std::make_unique<hall::FakeHall>(run_.Path("link"), hallConfig);
    if (!hall_->Start(&error)) return Fail("hall: " + error);
    hall_->SetAnswerStartup(true);
    if (options_.seatByProcess) hall_->SetSeatPid(0, ::getpid());
    // One clock for the whole table, which a client that starts again keeps.
    clockScope_ = std::make_unique<plat::ScopedClock>(clock_);
    thread_ = std::thread([this] { server_->Run(); });
    if (!server_->WaitRunning(5000)) return Fail("the server's loop did not start");
    return StartClient();
  }

  // The client's program ends where it stands (its connection goes with it) and a new one
  // starts on the same seat, as the hall starts it.
  bool RestartClient() {
    if (harness_) harness_->Stop();
    harness_.reset();
    return StartClient();
  }

  // Ends the client, the hall and the server, in that order.
  void Stop() {
    if (harness_) harness_->Stop();
    if (thread_.joinable()) {
      server_->Stop();
      thread_.join();
    }
    harness_.reset();
    hall_.reset();
    match_.reset();
    room_.reset();
    server_.reset();
    if (settingsSet_) tableset::SetSettingsFolder("");
    settingsSet_ = false;
    clockScope_.reset();
  }

  // Moves the clock by `ms`, a server tick at a time: the client handles what is due at each of
  // its engine steps, then the server's loop is given up to a second of real time to run its
  // tick for the new time.
  void Advance(uint32_t ms) {
    for (uint32_t done = 0; done < ms;) {
      const uint32_t step = std::min<uint32_t>(server::Server::kTickMs, ms - done);
      harness_->Advance(step);
      done += step;
      WaitForServerTick();
      harness_->Pump();
    }
  }

  // Advances the clock in server ticks until `done` holds, at most `maxMs` of the clock; also
  // bounded in real time (the server's loop runs at most one tick per wake-up).
  bool AdvanceUntil(const std::function<bool()>& done, uint32_t maxMs) {
    for (uint32_t t = 0; t <= maxMs; t += server::Server::kTickMs) {
      if (done()) return true;
      Advance(server::Server::kTickMs);
    }
    return done();
  }

  // Handles the client's messages in real time (the clock stands) until `done` holds: for
  // replies and pushes on their way over the socket.
  bool PumpUntil(const std::function<bool()>& done, uint32_t realMs = 5000) {
    return harness_->PumpUntil(done, realMs);
  }

  // Lines of the server's journal with every part.
  std::vector<std::string> Journal(const std::vector<std::string>& parts) const {
    return Matching(Lines(ReadAll(JournalPath())), parts);
  }
  size_t JournalCount(const std::vector<std::string>& parts) const { return Journal(parts).size(); }
  // Waits (the clock standing) until the journal holds `times` such lines.
  bool WaitForJournal(const std::vector<std::string>& parts, size_t times = 1,
                      uint32_t realMs = 5000) {
    return PumpUntil([&] { return JournalCount(parts) >= times; }, realMs);
  }
  std::string JournalText() const { return ReadAll(JournalPath()); }

  gametest::GameHarness& Client() { return *harness_; }
  CLandlordApp& App() { return harness_->App(); }
  RecordingFrame* Frame() const { return dynamic_cast<RecordingFrame*>(harness_->Root()); }
  CLandlordView* View() const { return dynamic_cast<CLandlordView*>(harness_->View()); }
  gametest::ViewProbe Probe() const { return gametest::ViewProbe(*harness_); }
  hall::FakeHall& Hall() { return *hall_; }
  // The match's standings after the server's last tick (empty without a match).
  std::vector<MatchStanding> Standings() const {
    std::lock_guard lock(standingsMutex_);
    return standings_;
  }
  server::Server& Server() { return *server_; }
  const std::string& CommandLine() const { return commandLine_; }
  const std::string& Error() const { return error_; }
  RunFolder& Run() { return run_; }

  static constexpr int32_t kRoomId = 1025;

 private:
  // Starts the client on the hall's seat 0 and lets it take its start-up data from the hall.
  bool StartClient() {
    std::string error;
    auto line = hall_->CommandLine(0, &error);
    if (!line) return Fail("command line: " + error);
    commandLine_ = *line;

    gametest::HarnessOptions o;
    o.width = options_.width;
    o.height = options_.height;
    o.userId = options_.user;
    o.chair = 0;
    o.table = 0;
    o.roomId = kRoomId;
    o.roomConfigs = static_cast<uint32_t>(options_.roomConfigs);
    o.roomName = "Local";
    o.standalone = false;
    o.startupDone = false;
    o.peerPort = server_->Port();
    o.realWindow = options_.realWindow;
    o.match = options_.match.has_value();
    o.clock = &clock_;
    o.frameFactory = [] { return std::unique_ptr<engine::Entity>(new RecordingFrame()); };
    harness_ = std::make_unique<gametest::GameHarness>(o);
    // The platform folder's avatars, as the build lays them out beside the hall.
    if (!LinkAvatars(harness_->PlatformDirectory(), &error)) return Fail("no avatars: " + error);

    CLandlordApp& app = harness_->App();
    app.SetMatchClient(options_.match ? 1 : 0);
    app.SetProcessCommandLine(commandLine_);
    if (!app.ParseCommandLine()) return Fail("the hall's command line was refused");
    if (!app.OpenHallLink(run_.Path("link"))) return Fail("the hall link did not open");
    if (!harness_->Start()) return Fail("client: " + harness_->Error());
    // What the program does once connected: the version check and the active configuration.
    std::string versionError;
    int32_t major = 0, minor = 0;
    if (!app.GetConnect()->CheckVersion(versionError, major, minor))
      return Fail("version check: " + versionError);
    app.GetConnect()->GetActiveConfig();
    // The window names itself to the hall, which answers with the seat's start-up data.
    CGameFrameWnd* wnd = app.GetFrameWnd();
    app.RegisterFrameWindow(wnd->GetLoopWindow(), wnd->HallLinkWindow());
    return true;
  }

  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  std::string JournalPath() const { return run_.Path("srv/server.jsonl"); }

  void WriteFiles() {
    run_.Put("srv/QdZvSvr.ini",
             "[throwwait]\n1025=" + std::to_string(options_.turnSeconds) + "\n" +
                 options_.tableSettings);
    run_.Put("platform/local-platform.ini",
             "[Room]\nId=1025\nName=Local\nConfigs=" + std::to_string(options_.roomConfigs) +
                 "\n[User." + std::to_string(options_.user) +
                 "]\nName=" + options_.name + "\nSilver=" + std::to_string(options_.silver) +
                 "\nScore=0\n" + options_.platformSettings);
  }

  // Waits until the server's loop has run its tick for the clock's present time (a tick comes
  // once a tick's time has gone since the last one); bounded to a second of real time.
  void WaitForServerTick() {
    const int64_t now = static_cast<int64_t>(harness_->Clock().MonotonicMs());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (lastTick_.load() <= now - static_cast<int64_t>(server::Server::kTickMs) &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // On the server's loop: a copy of the match's ranking for the test's thread.
  void KeepStandings() {
    std::vector<MatchStanding> now;
    const server::MatchEngine& e = match_->Engine();
    for (const server::MatchPlayer* p : e.Ranking())
      now.push_back({p->user, p->name, p->score, e.RankOf(p->user), p->outRound, p->finalRank});
    std::lock_guard lock(standingsMutex_);
    standings_ = std::move(now);
  }

  LocalTableOptions options_;
  RunFolder run_{"local-table"};
  std::unique_ptr<server::Server> server_;
  std::unique_ptr<server::Room> room_;
  std::unique_ptr<server::MatchRoom> match_;
  mutable std::mutex standingsMutex_;
  std::vector<MatchStanding> standings_;
  std::unique_ptr<hall::FakeHall> hall_;
  plat::ManualClock clock_{1000};
  std::unique_ptr<plat::ScopedClock> clockScope_;
  std::unique_ptr<gametest::GameHarness> harness_;
  std::thread thread_;
  std::atomic<int64_t> lastTick_{0};
  std::string commandLine_;
  std::string error_;
  bool settingsSet_ = false;
};

// The journal's mark of the player's own lines.
inline const std::string kOwnUser = "\"uid\":10001";

inline bool Shown(const engine::Entity* e) { return e != nullptr && e->IsVisible(); }

// A deck where the player has the hand to bid 3 on and the robots have nothing to bid on.
// Chair 0: three to eight of suit 0 (a straight to lead), nine to ace of suit 1, the ace and
// deuce of suit 0, the deuce of suit 1 and both jokers; chair 1: three to ace of suit 2 and nine
// to king of suit 0; chair 2: three to ace of suit 3 and three to seven of suit 1; the bottom:
// eight of suit 1 and the two other deuces, so that the landlord holds the deuces' bomb.
inline std::array<int32_t, 54> PlayerLeadsDeck() {
  std::array<std::array<int32_t, 17>, 3> hands{};
  int n = 0;
  for (int v = 2; v <= 7; ++v) hands[0][n++] = Card(v, 0);
  for (int v = 8; v <= 13; ++v) hands[0][n++] = Card(v, 1);
  for (int32_t c : {Card(13, 0), Card(1, 0), Card(1, 1), kSmallJoker, kBigJoker}) hands[0][n++] = c;
  n = 0;
  for (int v = 2; v <= 13; ++v) hands[1][n++] = Card(v, 2);
  for (int v = 8; v <= 12; ++v) hands[1][n++] = Card(v, 0);
  n = 0;
  for (int v = 2; v <= 13; ++v) hands[2][n++] = Card(v, 3);
  for (int v = 2; v <= 6; ++v) hands[2][n++] = Card(v, 1);
  return DeckOf(hands, {Card(7, 1), Card(1, 2), Card(1, 3)});
}

inline std::vector<int> SortedCards(const std::vector<gametest::SpriteInfo>& sprites) {
  std::vector<int> out;
  for (const auto& s : sprites) out.push_back(s.card);
  std::sort(out.begin(), out.end());
  return out;
}

// The robots have started and the player's start is pressed: the hand's first deal is on its
// way.
inline void SeatAndStart(LocalTable& t) {
  ASSERT_TRUE(t.Start()) << t.Error();
  ASSERT_TRUE(t.AdvanceUntil([&] { return t.Client().Chat().Count(" 已经开始") >= 2; }, 5000))
      << t.JournalText();
  t.Client().Click(t.View()->GetStartButton());
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"push\"", "\"id\":211040", kOwnUser})) << t.JournalText();
}

}  // namespace e2etest
