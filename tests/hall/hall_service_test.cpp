#include "hall/hall_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>

#include "hall/fake_hall.h"
#include "hall/launcher.h"
#include "net/hall_cipher.h"
#include "net/user_directory.h"
#include "tests/temp_dir.h"
#include "qdzv_test_paths.h"

namespace {

using namespace std::chrono_literals;
using namespace nbx::hall;
namespace link = plat::link;

// Seats two players, 1001 and 1002, at table 0 on chairs 1 and 2. The order matters: seat indexes
// 0 and 1 in the tests refer to this list, and a ready message for table 0 takes the first match.
hall::HallConfig TestConfig() {
  hall::HallConfig c;
  c.serverPort = 31999;
  c.displayName = "测试";
  c.signText = "v_sign=abc";
  // The hall's own room. The room switch test falls back to this key when a client asks for a room
  // missing from the list below.
  c.room.roomListKey = 4;
  c.roomList = {{3, 0, 100, 0, 0}, {4, 100, 1000, 0, 0}, {5, 1000, 9000, 0, 0}};
  for (int id : {1001, 1002}) {
    hall::UserConfig u;
    u.id = id;
    u.name = "玩家" + std::to_string(id);
    u.silver = 500;
    c.users[id] = u;
  }
  // The values are user, table, chair and looker-on flag, so {1003, 0, 1, 1} in a later test is a
  // watcher at chair 1.
  c.seats = {{1001, 0, 1, 0}, {1002, 0, 2, 0}};
  return c;
}

// A client side in the test process: one window that records copy-data.
struct ClientWindow {
  std::unique_ptr<link::Endpoint> ep;
  uint32_t id = 0;
  // Guards got, which the link's callback fills while the test thread sits in WaitKind.
  std::mutex m;
  std::condition_variable cv;
  // Messages stay here in arrival order and are not removed when read, so a second wait for the
  // same kind returns the first message again.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> got;

  explicit ClientWindow(const std::string& dir) {
    ep = link::Endpoint::Open(dir);
    link::WindowHandlers h;
    h.allowedCodes = {link::kCopyData, link::kClose};
    // Copies the payload into a vector of its own, so a test can decipher it long after the
    // callback has returned.
    h.onCopyData = [this](const link::CopyData& c) {
      std::lock_guard lock(m);
      got.push_back({c.kind, std::vector<uint8_t>(c.data, c.data + c.size)});
      cv.notify_all();
      return 1u;
    };
    h.onPost = [](const link::PostedMessage&) {};
    id = ep->CreateWindow(h);
  }
  // Looks through the messages already received before sleeping, so one that came in before the
  // call is found too. Gives an empty optional once the time runs out.
  std::optional<std::vector<uint8_t>> WaitKind(uint32_t kind, std::chrono::milliseconds t = 3s) {
    std::unique_lock lock(m);
    std::optional<std::vector<uint8_t>> out;
    cv.wait_for(lock, t, [&] {
      for (auto& [k, b] : got)
        if (k == kind) {
          out = b;
          return true;
        }
      return false;
    });
    return out;
  }
};

class HallServiceTest : public testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test works with an unusable
  // folder.
  void SetUp() override {
    // The link folder is made by the code under test, inside the scratch folder.
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.File("link");
  }
  // Uses a fresh TestConfig, so tests that change seats or users still decipher with this key. The
  // optional is dereferenced unchecked: the configuration must yield a key.
  std::vector<uint8_t> Key() { return *TestConfig().HallKey(); }
  qdzvtest::TempDir scratch_{"qdzv-hall"};
  // Tests append suffixes such as .journal, .ini or .sh to this path, which puts those files
  // beside the link folder and not inside it.
  std::string dir_;
};

TEST_F(HallServiceTest, ReadyClientGetsItsStartupData) {
  hall::HallOptions o;
  o.linkDir = dir_;
  hall::HallService hall(TestConfig(), o);
  ASSERT_TRUE(hall.Start());
  ClientWindow client(dir_);
  // A client the hall did not start is matched by its table.
  ASSERT_TRUE(client.ep->Post(hall.Window(), kMsgTableClientReady, client.id, 0, client.id));
  auto bytes = client.WaitKind(kStartupData);
  ASSERT_TRUE(bytes.has_value());
  // The cipher works on blocks of 16 bytes, so the record must have been padded before it was
  // enciphered.
  EXPECT_EQ(bytes->size() % 16, 0u);
  auto plain = HallDecipher(Key(), bytes->data(), bytes->size());
  ASSERT_TRUE(plain.has_value());
  auto d = HallStartupData::Decode(plain->data(), plain->size());
  ASSERT_TRUE(d.has_value());
  // The list holds both seated players of the table, the receiving client's own user included.
  ASSERT_EQ(d->players.size(), 2u);
  EXPECT_EQ(d->players[0].UserId(), 1001);
  EXPECT_EQ(d->players[0].Chair(), 1);
  EXPECT_EQ(hall.Seats()[0].clientWindow, client.id);
  EXPECT_TRUE(hall.Seats()[0].startupSent);
}

TEST_F(HallServiceTest, SignAndDetailAnswers) {
  hall::HallOptions o;
  o.linkDir = dir_;
  hall::HallService hall(TestConfig(), o);
  ASSERT_TRUE(hall.Start());
  ClientWindow client(dir_);
  ASSERT_TRUE(client.ep->Post(hall.Window(), kMsgTableClientReady, client.id, 0, client.id));
  // Wait until the window is tied to seat 0. The sign request below names just the window, yet its
  // answer must carry user 1001.
  ASSERT_TRUE(client.WaitKind(kStartupData).has_value());

  ASSERT_TRUE(client.ep->Post(hall.Window(), kMsgSignRequest, client.id, 0xABCD1234u, client.id));
  auto sign = client.WaitKind(kSignAnswer);
  ASSERT_TRUE(sign.has_value());
  auto plain = HallDecipher(Key(), sign->data(), sign->size());
  ASSERT_TRUE(plain.has_value());
  auto a = DecodeRecord<SignAnswer>(plain->data(), plain->size());
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->UserId(), 1001);
  // The request's last parameter comes back as the token, which lets a client pair an answer with
  // its request. The top bit is set here, so the full 32 bits are exercised.
  EXPECT_EQ(a->Token(), 0xABCD1234u);
  EXPECT_EQ(a->Sign().value_or(""), "v_sign=abc");

  // Here the parameter is the wanted user, not the sender's: the window of 1001 asks about 1002.
  ASSERT_TRUE(client.ep->Post(hall.Window(), kMsgPlayerDetailRequest, client.id, 1002, client.id));
  auto detail = client.WaitKind(kPlayerDetail);
  ASSERT_TRUE(detail.has_value());
  plain = HallDecipher(Key(), detail->data(), detail->size());
  auto u = DecodeRecord<UserRecord>(plain->data(), plain->size());
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->UserId(), 1002);
  EXPECT_EQ(u->Chair(), 2);
}

TEST_F(HallServiceTest, ClientRecordsAreCheckedBeforeUse) {
  hall::HallOptions o;
  o.linkDir = dir_;
  hall::HallConfig config = TestConfig();
  hall::HallService hall(config, o);
  ASSERT_TRUE(hall.Start());
  auto ep = link::Endpoint::Open(dir_);
  // Sends as window 77, which was never created. The bytes are taken by value, so padding and
  // enciphering leave the caller's record unchanged.
  auto send = [&](uint32_t kind, std::vector<uint8_t> bytes, bool encipher) {
    if (encipher) {
      bytes = PadToBlocks(bytes);
      EXPECT_TRUE(HallEncipher(Key(), bytes));
    }
    return ep->SendCopyData(hall.Window(), 77, kind, bytes, 3000, 77);
  };
  // Leave records travel in clear, while the URL and room switch records below are enciphered.
  LeaveRecord leave;
  leave.SetClientWindow(77);
  leave.SetUserId(1001);
  std::vector<uint8_t> leaveBytes(leave.data(), leave.data() + leave.size());
  EXPECT_EQ(send(kLeave, leaveBytes, false).result, 1u);
  // The seat is found through the user in the record; no client has announced itself to this hall.
  EXPECT_EQ(hall.Seats()[0].leaveKind, kLeave);
  EXPECT_EQ(
      send(kLeave, std::vector<uint8_t>(leaveBytes.begin(), leaveBytes.end() - 1), false).result,
      0u);
  leave.SetClientWindow(78);  // names a window that is not the sender's
  EXPECT_EQ(
      send(kLeaveAfterBreak, std::vector<uint8_t>(leave.data(), leave.data() + leave.size()), false)
          .result,
      0u);

  UrlRecord url;
  url.SetUrl("file:///etc/passwd");
  EXPECT_EQ(send(kUrl, std::vector<uint8_t>(url.data(), url.data() + url.size()), true).result, 1u);
  // 545 is 34 blocks of 16 plus one byte.
  std::vector<uint8_t> notBlocks(545, 0);
  EXPECT_EQ(send(kUrl, notBlocks, false).result, 0u);  // not whole cipher blocks
  std::vector<uint8_t> noNul(url.data(), url.data() + url.size());
  // Overwrites bytes 20 to 275, so the text has no terminating zero. The record is still
  // enciphered correctly, which leaves the text itself as the reason for the refusal.
  std::fill(noNul.begin() + 20, noNul.begin() + 276, 'a');
  EXPECT_EQ(send(kUrl, noNul, true).result, 0u);

  RoomSwitchRecord sw;
  sw.SetUserId(1002);
  // Key 5 is in the room list, so it is handed out unchanged. User 1002 sits on seat index 1, the
  // index given to TakeSwitch.
  sw.SetTargetKey(5);
  EXPECT_EQ(send(kRoomSwitch, std::vector<uint8_t>(sw.data(), sw.data() + sw.size()), true).result,
            1u);
  EXPECT_EQ(hall.TakeSwitch(1).value_or(-1), 5);
  // Taking a switch clears it, so one request cannot move the client twice.
  EXPECT_FALSE(hall.TakeSwitch(1).has_value());
  sw.SetTargetKey(42);  // not in the room list: the same room again
  EXPECT_EQ(send(kRoomSwitch, std::vector<uint8_t>(sw.data(), sw.data() + sw.size()), true).result,
            1u);
  EXPECT_EQ(hall.TakeSwitch(1).value_or(-1), 4);

  EXPECT_EQ(send(9, {1, 2, 3}, false).result, 0u);
  // Nine sends were made, four accepted and five refused: refused records are kept in the received
  // list as well.
  EXPECT_EQ(hall.Received().size(), 9u);
}

TEST_F(HallServiceTest, TableNeighboursHearOfLookersOnAndLeavers) {
  hall::HallConfig config = TestConfig();
  hall::UserConfig watcher;
  watcher.id = 1003;
  watcher.name = "看客";
  config.users[1003] = watcher;
  // Same table and chair as player 1001 but flagged as a looker-on; it becomes seat index 2.
  config.seats.push_back({1003, 0, 1, 1});
  hall::HallOptions o;
  o.linkDir = dir_;
  hall::HallService hall(config, o);
  ASSERT_TRUE(hall.Start());
  ClientWindow first(dir_), second(dir_), looker(dir_);
  // Seats are matched by table in order: first gets seat 0, second seat 1, looker seat 2.
  for (ClientWindow* c : {&first, &second, &looker}) {
    ASSERT_TRUE(c->ep->Post(hall.Window(), kMsgTableClientReady, c->id, 0, c->id));
    // Waiting for the start-up data before the next window announces itself fixes the order in
    // which seats are handed out.
    ASSERT_TRUE(c->WaitKind(kStartupData).has_value());
  }
  for (ClientWindow* c : {&first, &second}) {
    auto bytes = c->WaitKind(kLookerEnter);
    ASSERT_TRUE(bytes.has_value());
    auto plain = HallDecipher(Key(), bytes->data(), bytes->size());
    EXPECT_EQ(DecodeRecord<UserRecord>(plain->data(), plain->size())->UserId(), 1003);
  }
  // The second player leaves: the first and the looker-on hear of it, the leaver does not.
  LeaveRecord leave;
  leave.SetClientWindow(second.id);
  leave.SetUserId(1002);
  leave.SetChair(2);
  auto r = second.ep->SendCopyData(hall.Window(), second.id, kLeave,
                                   std::vector<uint8_t>(leave.data(), leave.data() + leave.size()),
                                   3000, second.id);
  EXPECT_EQ(r.result, 1u);
  for (ClientWindow* c : {&first, &looker}) {
    auto bytes = c->WaitKind(kPlayerLeft);
    ASSERT_TRUE(bytes.has_value());
    auto plain = HallDecipher(Key(), bytes->data(), bytes->size());
    auto left = DecodeRecord<PlayerLeftRecord>(plain->data(), plain->size());
    // The notice names the hall's window, although the leave record carried the leaver's.
    EXPECT_EQ(left->HallWindow(), hall.Window());
    EXPECT_EQ(left->UserId(), 1002);
    EXPECT_EQ(left->Chair(), 2);
  }
  // A check for absence has to sit out its whole time, so it uses 200 ms and not the default three
  // seconds.
  EXPECT_FALSE(second.WaitKind(kPlayerLeft, std::chrono::milliseconds(200)).has_value());
}

TEST_F(HallServiceTest, SecondHallInTheSameFolderIsRefused) {
  hall::HallOptions o;
  o.linkDir = dir_;
  hall::HallService first(TestConfig(), o);
  // The first hall stays alive to the end of the test and so holds the folder while the second one
  // tries to start.
  ASSERT_TRUE(first.Start());
  hall::HallService second(TestConfig(), o);
  std::string error;
  EXPECT_FALSE(second.Start(&error));
  EXPECT_NE(error.find("another hall"), std::string::npos);
}

TEST_F(HallServiceTest, FakeHallRecordsAndAnswersOnlyWhenTold) {
  hall::FakeHall fake(dir_, TestConfig());
  ASSERT_TRUE(fake.Start());
  ClientWindow client(dir_);
  ASSERT_TRUE(client.ep->Post(fake.Window(), kMsgSignRequest, client.id, 5, client.id));
  auto posted = fake.WaitFor(kMsgSignRequest, 3000);
  ASSERT_TRUE(posted.has_value());
  EXPECT_EQ(posted->lParam, 5u);
  // This also shows that no sign answer is stored yet, so the wait further down cannot be met by
  // an old message.
  EXPECT_FALSE(client.WaitKind(kSignAnswer, 300ms).has_value());  // never answered

  fake.AnswerSignRequests("late", 200);
  ASSERT_TRUE(client.ep->Post(fake.Window(), kMsgSignRequest, client.id, 6, client.id));
  EXPECT_TRUE(client.WaitKind(kSignAnswer).has_value());

  HallStartupData d;
  UserRecord u;
  u.SetUserId(1001);
  d.players = {u};
  EXPECT_TRUE(fake.SendStartup(client.id, d).sent);
  // Three bytes cannot be a whole cipher block. The fake delivers them anyway, so clients can be
  // fed malformed data; sent reports delivery, not that the content was good.
  EXPECT_TRUE(fake.SendCopyData(client.id, kStartupData, {1, 2, 3}, false).sent);
  // Kept because the number is still needed after Destroy, to see that it no longer names a
  // window.
  uint32_t hallWindow = fake.Window();
  EXPECT_TRUE(client.ep->IsWindow(hallWindow));
  fake.Destroy();
  EXPECT_FALSE(client.ep->IsWindow(hallWindow));
  EXPECT_EQ(client.ep->FindWindowByClass(hall::kHallWindowClass), 0u);
}

TEST_F(HallServiceTest, HallStartsClientsThatLeaveCleanly) {
  hall::HallConfig config = TestConfig();
  config.clientPath = HALL_TEST_CLIENT;
  // The platform file, where each launch's seat secret is written for the server to read.
  config.iniPath = dir_ + ".ini";
  hall::HallOptions o;
  o.linkDir = dir_;
  hall::Journal journal;
  ASSERT_TRUE(journal.Open(dir_ + ".journal"));
  // The hall is given a pointer to the journal, so the journal is declared first and outlives it.
  hall::HallService hall(config, o, &journal);
  ASSERT_TRUE(hall.Start());
  hall::Launcher launcher(hall, journal, config.clientPath, dir_);
  ASSERT_TRUE(launcher.StartAll());
  // Gives the clients up to 500 rounds of 20 ms, about ten seconds, to finish by themselves.
  for (int i = 0; i < 500 && !launcher.AllEnded(); ++i) {
    launcher.Poll();
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(launcher.AllEnded());
  // The client program exits with 0 only if its start-up data named its own user and chair and the
  // hall answered 1 to its leave record.
  EXPECT_TRUE(launcher.AllClean());
  auto seats = hall.Seats();
  EXPECT_TRUE(seats[0].startupSent);
  EXPECT_TRUE(seats[1].startupSent);
  EXPECT_EQ(seats[1].leaveKind, kLeave);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(seats[i].secret, 0) << i;
    EXPECT_EQ(nbx::LoadSeatSecret(config.iniPath, seats[i].seat.user), seats[i].secret) << i;
    // Field 13 of the command line, the room configs, asks for the own record on entering.
    auto line = hall.CommandLine(i);
    ASSERT_TRUE(line.has_value());
    size_t at = 0;
    // Each turn steps past one bar, so after 13 turns the position is the start of field 13,
    // counted from 0. std::stoi then stops at the next bar.
    for (int field = 0; field < 13; ++field) at = line->find('|', at) + 1;
    EXPECT_TRUE(std::stoi(line->substr(at)) & kRoomConfigOwnRecord) << *line;
  }
  EXPECT_NE(seats[0].secret, seats[1].secret);
  // A new launch of a seat draws a new secret.
  const int32_t first = seats[0].secret;
  ASSERT_TRUE(launcher.StartSeat(0));
  // The seats variable is a copy taken before the relaunch, so the state is fetched again.
  EXPECT_NE(hall.Seats()[0].secret, first);
  EXPECT_EQ(nbx::LoadSeatSecret(config.iniPath, 1001), hall.Seats()[0].secret);
  // Lets the relaunched client end before its files are removed.
  for (int i = 0; i < 500 && !launcher.AllEnded(); ++i) {
    launcher.Poll();
    std::this_thread::sleep_for(20ms);
  }
  std::filesystem::remove(config.iniPath);
  // The journal object is still open here, so its entries must reach the file before it is closed.
  std::ifstream in(dir_ + ".journal");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"client-exit\""), std::string::npos);
  std::filesystem::remove(dir_ + ".journal");
}

TEST_F(HallServiceTest, StopKillsOnlyClientsThatIgnoreTheClose) {
  hall::HallConfig config = TestConfig();
  // Leaves a single client, user 1001, to be stopped.
  config.seats.resize(1);
  // The stand-in client ignores the close request when given a second argument; a wrapper
  // script would need a shell, so the test starts it through /bin/sh itself.
  std::string script = dir_ + ".sh";
  // The temporary stream closes at the end of the statement, so the script is complete before it
  // is run. With exec the client replaces the shell and keeps its process id, so killing the
  // launched process hits the client. The quotes keep the command line one argument.
  std::ofstream(script) << "#!/bin/sh\nexec " << HALL_TEST_CLIENT << " \"$1\" ignore-close\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  hall::HallOptions o;
  o.linkDir = dir_;
  hall::Journal journal;
  hall::HallService hall(config, o, &journal);
  ASSERT_TRUE(hall.Start());
  hall::Launcher launcher(hall, journal, script, dir_);
  ASSERT_TRUE(launcher.StartAll());
  // Stop is tried once the client is known to be up; the wait ends after about five seconds at
  // most.
  for (int i = 0; i < 250 && !hall.Seats()[0].startupSent; ++i) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(hall.Seats()[0].startupSent);
  // Left alone, the client would sleep 600 times 100 ms and then exit with 6. Ended right after
  // this call therefore means killed, and AllClean must say no.
  launcher.Stop(200, 200);
  EXPECT_TRUE(launcher.AllEnded());
  EXPECT_FALSE(launcher.AllClean());
  std::filesystem::remove(script);
}

// A configuration with a table seat at table 0 and a match seat that also names table 0.
hall::HallConfig MatchConfig() {
  hall::HallConfig c = TestConfig();
  // Replaces both seats, so the table seat is index 0 and the match seat pushed below is index 1.
  c.seats = {{1001, 0, 1, 0}};
  hall::UserConfig u;
  u.id = 1003;
  u.name = "选手";
  u.silver = 800;
  u.score = 12;
  c.users[u.id] = u;
  c.match.user = u.id;
  c.match.name = "周末淘汰赛";
  c.match.awardUrl = "http://127.0.0.1/award";
  c.match.noticePeriodSeconds = 30;
  // Table and chair are left at their defaults; that is how the match seat comes to share table 0.
  hall::SeatConfig seat;
  seat.user = u.id;
  seat.match = true;
  c.seats.push_back(seat);
  return c;
}

TEST_F(HallServiceTest, MatchClientGetsTheMatchLayout) {
  hall::HallOptions o;
  o.linkDir = dir_;
  hall::HallService hall(MatchConfig(), o);
  ASSERT_TRUE(hall.Start());
  ClientWindow client(dir_);
  // A match client names its user; the hall did not start it.
  ASSERT_TRUE(client.ep->Post(hall.Window(), kMsgMatchClientReady, client.id, 1003, client.id));
  auto bytes = client.WaitKind(kStartupData);
  ASSERT_TRUE(bytes.has_value());
  auto plain = HallDecipher(Key(), bytes->data(), bytes->size());
  ASSERT_TRUE(plain.has_value());
  // Twelve bytes complete the last block of 16, so the layout itself ends 4 bytes into a block.
  EXPECT_EQ(plain->size(), MatchStartupData::kSize + 12);  // padded to whole blocks
  auto d = MatchStartupData::Decode(plain->data(), plain->size());
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->own.UserId(), 1003);
  EXPECT_EQ(d->own.Chair(), 0);
  EXPECT_EQ(d->own.Silver(), 800);
  EXPECT_EQ(d->match.Name(), "周末淘汰赛");
  EXPECT_EQ(d->match.AwardUrl(), "http://127.0.0.1/award");
  EXPECT_EQ(d->room.NoticePeriod(), 30);
  EXPECT_EQ(d->table.PlayerCount(), 1);
  // The 128 bytes between the room and the table record are zero.
  for (size_t i = 444; i < MatchStartupData::kTableOffset; ++i) ASSERT_EQ((*plain)[i], 0u) << i;
  EXPECT_EQ(hall.Seats()[1].clientWindow, client.id);
  EXPECT_TRUE(hall.Seats()[1].startupSent);
  // The table seat stays unclaimed, although both seats name table 0.
  EXPECT_EQ(hall.Seats()[0].clientWindow, 0u);
}

TEST_F(HallServiceTest, MatchAndTableSeatsAreNotConfused) {
  std::string journalPath = dir_ + ".journal";
  hall::Journal journal;
  ASSERT_TRUE(journal.Open(journalPath));
  hall::HallOptions o;
  o.linkDir = dir_;
  hall::HallService hall(MatchConfig(), o, &journal);
  ASSERT_TRUE(hall.Start());
  // A match client of a user without a match seat gets nothing.
  ClientWindow stranger(dir_);
  // User 1001 exists, but on a table seat, so knowing the user is not enough for a match client.
  ASSERT_TRUE(stranger.ep->Post(hall.Window(), kMsgMatchClientReady, stranger.id, 1001,
                                stranger.id));
  // Makes sure the hall has received the stranger's message before the table client announces
  // itself.
  ASSERT_TRUE(hall.WaitFor(kMsgMatchClientReady, 3000).has_value());
  // A table client at table 0 gets the table seat, never the match seat at the same table.
  ClientWindow table(dir_);
  ASSERT_TRUE(table.ep->Post(hall.Window(), kMsgTableClientReady, table.id, 0, table.id));
  auto bytes = table.WaitKind(kStartupData);
  ASSERT_TRUE(bytes.has_value());
  auto plain = HallDecipher(Key(), bytes->data(), bytes->size());
  ASSERT_TRUE(plain.has_value());
  auto d = HallStartupData::Decode(plain->data(), plain->size());
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->players.size(), 1u);  // the match player is not at the table
  EXPECT_EQ(d->players[0].UserId(), 1001);
  // Checked after the later table client was served, so silence here is a refusal and not a slow
  // answer.
  EXPECT_FALSE(stranger.WaitKind(kStartupData, 200ms).has_value());
  auto seats = hall.Seats();
  EXPECT_EQ(seats[0].clientWindow, table.id);
  EXPECT_EQ(seats[1].clientWindow, 0u);
  std::ifstream in(journalPath);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The refused client is told nothing; the journal is where the refusal shows.
  EXPECT_NE(text.find("match-ready-unknown-client"), std::string::npos);
  std::filesystem::remove(journalPath);
}

}  // namespace
