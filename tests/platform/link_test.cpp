/*
 * Runs several link endpoints inside one process over a shared private folder and checks how they
 * reach each other's windows. An endpoint creates windows with handlers and a list of allowed
 * codes; another endpoint posts to them, sends copy-data and waits for the result, or asks whether
 * they still exist. Inbox records what arrives under a lock, and a dispatcher, where one is set,
 * decides when the owner runs a call. Some tests go below the interface with raw sockets, planted
 * links and damaged packets, so they depend on the folder layout and the 40-byte header.
 */
#include "platform/link.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "net/hall_ids.h"
#include "tests/temp_dir.h"

namespace {

using namespace plat::link;
using namespace nbx::hall;
using namespace std::chrono_literals;

// A private link folder per test.
class LinkTest : public testing::Test {
 protected:
  void SetUp() override {
    // The link folder is made by the code under test, inside the scratch folder.
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.File("link");
  }
  // Endpoints opened in one test share dir_, which is how they find each other's windows. A
  // failure is recorded with its reason, but the null pointer is still returned.
  std::unique_ptr<Endpoint> Open() {
    std::string error;
    auto e = Endpoint::Open(dir_, &error);
    EXPECT_NE(e, nullptr) << error;
    return e;
  }
  qdzvtest::TempDir scratch_{"qdzv-link"};
  std::string dir_;
};

// Collects what a window receives.
struct Inbox {
  // Guards posts and copies, which the handlers fill while the test's own thread waits for them or
  // reads them.
  std::mutex m;
  std::condition_variable cv;
  std::vector<PostedMessage> posts;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> copies;

  // The handlers capture this inbox, so several windows built from it record into the same lists.
  // Both callbacks are set whatever codes are allowed, which means a refused copy-data comes from
  // the code list and not from an absent handler.
  WindowHandlers Handlers(std::set<uint32_t> allowed) {
    WindowHandlers h;
    h.allowedCodes = std::move(allowed);
    h.onPost = [this](const PostedMessage& p) {
      std::lock_guard lock(m);
      posts.push_back(p);
      cv.notify_all();
    };
    h.onCopyData = [this](const CopyData& c) {
      std::lock_guard lock(m);
      copies.push_back({c.kind, std::vector<uint8_t>(c.data, c.data + c.size)});
      cv.notify_all();
      // Adding 1000 ties the answer to the size and keeps it away from zero: 3 bytes give 1003,
      // and even an empty payload would give 1000.
      return static_cast<uint32_t>(c.size + 1000);
    };
    return h;
  }
  // Returns once at least n posts are in, or false after 3 seconds. More may have arrived by then,
  // so a test that needs an exact number checks the size itself.
  bool WaitPosts(size_t n) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, 3s, [&] { return posts.size() >= n; });
  }
};

TEST_F(LinkTest, PostsArriveInOrderAndOnlyAllowedCodes) {
  auto hallSide = Open();
  auto clientSide = Open();
  Inbox inbox;
  uint32_t hallWnd = hallSide->CreateWindow(inbox.Handlers({kMsgTableClientReady, kMsgSignRequest}));
  ASSERT_NE(hallWnd, 0u);
  EXPECT_LE(hallWnd, 0x7FFFFFFFu);
  for (uint32_t i = 0; i < 50; ++i) ASSERT_TRUE(clientSide->Post(hallWnd, kMsgTableClientReady, i, 7, 99));
  // A private code is not on the list: it is written but never delivered.
  ASSERT_TRUE(clientSide->Post(hallWnd, 0x854E, 0, 0));
  ASSERT_TRUE(clientSide->Post(hallWnd, kMsgSignRequest, 1, 2));
  // 50 ready posts plus the sign request make 51. The disallowed code was posted before the sign
  // request, so had it been delivered it would sit at index 50 and the code check at the end would
  // fail.
  ASSERT_TRUE(inbox.WaitPosts(51));
  std::lock_guard lock(inbox.m);
  ASSERT_EQ(inbox.posts.size(), 51u);
  for (uint32_t i = 0; i < 50; ++i) {
    EXPECT_EQ(inbox.posts[i].wParam, i);
    EXPECT_EQ(inbox.posts[i].source, 99u);
  }
  EXPECT_EQ(inbox.posts[50].code, kMsgSignRequest);
}

TEST_F(LinkTest, CopyDataReturnsTheHandlersResult) {
  auto a = Open();
  auto b = Open();
  Inbox inbox;
  uint32_t wnd = a->CreateWindow(inbox.Handlers({kCopyData}));
  // Exactly the largest payload a packet may carry; the push_back further down makes it one byte
  // too many.
  std::vector<uint8_t> bytes(Packet::kMaxPayload, 0xAB);
  SendResult r = b->SendCopyData(wnd, 5, kStartupData, bytes, 5000);
  EXPECT_TRUE(r.sent);
  EXPECT_EQ(r.result, Packet::kMaxPayload + 1000);
  // The result is what the handler returned after storing the bytes, so the copy is already
  // recorded when the send comes back and no wait is needed.
  ASSERT_EQ(inbox.copies.size(), 1u);
  EXPECT_EQ(inbox.copies[0].first, kStartupData);
  EXPECT_EQ(inbox.copies[0].second, bytes);

  // Too large to carry, refused before anything is sent.
  bytes.push_back(0);
  r = b->SendCopyData(wnd, 5, kStartupData, bytes, 5000);
  EXPECT_FALSE(r.sent);
  EXPECT_EQ(r.status, kRefused);
  // A window that does not take copy-data refuses it.
  uint32_t postOnly = a->CreateWindow(inbox.Handlers({kMsgTableClientReady}));
  r = b->SendCopyData(postOnly, 0, kStartupData, {1, 2, 3}, 2000);
  EXPECT_FALSE(r.sent);
  EXPECT_EQ(r.status, kRefused);
}

TEST_F(LinkTest, SendTimesOutWhenTheOwnerIsBusyAndALateResultGoesNowhere) {
  auto a = Open();
  auto b = Open();
  Inbox inbox;
  // The owner's thread runs tasks only when the test lets it: a busy UI thread.
  std::mutex qm;
  std::vector<std::function<void()>> queue;
  WindowHandlers h = inbox.Handlers({kCopyData});
  // Returning true tells the endpoint that the call was accepted, though it has only been queued.
  // Until somebody runs the task the sender has no answer.
  h.dispatcher = [&](std::function<void()> task) {
    std::lock_guard lock(qm);
    queue.push_back(std::move(task));
    return true;
  };
  uint32_t wnd = a->CreateWindow(h);
  auto start = std::chrono::steady_clock::now();
  SendResult r = b->SendCopyData(wnd, 0, kSignAnswer, {1, 2}, 200);
  EXPECT_FALSE(r.sent);
  // The send has a limit of 200 ms; the check asks for 150 ms, enough to tell a real wait from an
  // immediate refusal.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  // The owner gets to it late; nothing breaks, and the next send works.
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(qm);
    tasks.swap(queue);
  }
  // The handler does run now and returns 1002 for its two bytes, but the sender has already given
  // up. The next send carries one byte and expects 1001, so a late 1002 taken for its answer would
  // be noticed.
  for (auto& t : tasks) t();
  // Plays the owner's thread: it looks at the queue every 10 ms for about 3 seconds, the same span
  // as the send's limit, and stops after the first batch it runs, so the join below ends either
  // way.
  std::thread owner([&] {
    for (int i = 0; i < 300; ++i) {
      std::vector<std::function<void()>> ts;
      {
        std::lock_guard lock(qm);
        ts.swap(queue);
      }
      for (auto& t : ts) t();
      if (!ts.empty()) return;
      std::this_thread::sleep_for(10ms);
    }
  });
  r = b->SendCopyData(wnd, 0, kSignAnswer, {3}, 3000);
  owner.join();
  EXPECT_TRUE(r.sent);
  EXPECT_EQ(r.result, 1001u);

  // A dispatcher that cannot take the call: the sender hears "busy" at once.
  WindowHandlers full = inbox.Handlers({kCopyData});
  // Returning false means the task was not taken. The status must then be kBusy, well before the 3
  // second limit, and not a timeout.
  full.dispatcher = [](std::function<void()>) { return false; };
  uint32_t fullWnd = a->CreateWindow(full);
  r = b->SendCopyData(fullWnd, 0, kStartupData, {1}, 3000);
  EXPECT_FALSE(r.sent);
  EXPECT_EQ(r.status, kBusy);
}

// Linux lists one entry per thread of the process in this folder, and each has a non-empty path
// that adds one to the count.
int ThreadCount() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += !e.path().empty();
  return n;
}

TEST_F(LinkTest, OneServiceThreadServesEveryConnectionWhileASendWaitsForItsOwner) {
  auto a = Open();
  auto b = Open();
  Inbox inbox;
  std::mutex qm;
  std::vector<std::function<void()>> queue;
  WindowHandlers h = inbox.Handlers({kCopyData});
  h.dispatcher = [&](std::function<void()> task) {
    std::lock_guard lock(qm);
    queue.push_back(std::move(task));
    return true;
  };
  const uint32_t wnd = a->CreateWindow(h);
  ASSERT_NE(wnd, 0u);

  // Twenty raw connections to the window's endpoint add no thread, and each is answered.
  const int threadsBefore = ThreadCount();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A window is reachable under "w" plus its decimal id in the link folder; connecting to that
  // name follows the symbolic link to the endpoint's socket.
  const std::string link = dir_ + "/w" + std::to_string(wnd);
  // Strictly less, because the copy below takes the terminating zero as well.
  ASSERT_LT(link.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, link.c_str(), link.size() + 1);
  std::vector<int> raw;
  for (int i = 0; i < 20; ++i) {
    // SEQPACKET keeps message boundaries, so one send is one packet and one recv returns one whole
    // packet.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    raw.push_back(fd);
  }
  Packet ping;
  ping.type = PacketType::kPing;
  ping.target = wnd;
  const std::vector<uint8_t> pingBytes = ping.Encode();
  // The pings go out on all twenty sockets before any answer is read, so the connections are open
  // together. A ping has no payload, which leaves the 40 bytes of the header.
  for (int fd : raw) ASSERT_EQ(send(fd, pingBytes.data(), pingBytes.size(), 0), 40);
  for (int fd : raw) {
    uint8_t buf[64];
    // With a 2 second receive limit, a connection that is never answered fails the size check
    // instead of hanging the test.
    timeval limit{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    ASSERT_EQ(n, 40);
    std::optional<Packet> pong = Packet::Decode(buf, 40);
    ASSERT_TRUE(pong.has_value());
    EXPECT_EQ(pong->type, PacketType::kPong);
    EXPECT_EQ(pong->lParam, 1u);
  }
  EXPECT_EQ(ThreadCount(), threadsBefore);
  for (int fd : raw) close(fd);

  // A copy-data send waits for the owner's thread; meanwhile the endpoint answers others.
  SendResult r;
  // SendCopyData blocks until the owner answers, so it needs a thread of its own; r is read only
  // after that thread is joined.
  std::thread sender([&] { r = b->SendCopyData(wnd, 0, kSignAnswer, {7, 8}, 3000); });
  for (int i = 0; i < 300; ++i) {
    std::lock_guard lock(qm);
    if (!queue.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto c = Open();
  // The queued task has not run yet, so this answer has to come while the other send is still
  // waiting.
  EXPECT_TRUE(c->IsWindow(wnd));
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(qm);
    tasks.swap(queue);
  }
  ASSERT_EQ(tasks.size(), 1u);
  for (auto& t : tasks) t();  // the answer goes out from this, the owner's, thread
  sender.join();
  EXPECT_TRUE(r.sent);
  EXPECT_EQ(r.result, 1002u);
}

TEST_F(LinkTest, IsWindowAfterDestroyAndAfterACrash) {
  auto a = Open();
  auto b = Open();
  Inbox inbox;
  uint32_t wnd = a->CreateWindow(inbox.Handlers({kMsgTableClientReady}));
  EXPECT_TRUE(b->IsWindow(wnd));
  // Both endpoints live in this test process, so the owner reported for the window is the test's
  // own pid.
  EXPECT_EQ(b->WindowProcess(wnd), getpid());
  a->DestroyWindow(wnd);
  EXPECT_EQ(b->WindowProcess(wnd), 0);
  EXPECT_FALSE(b->IsWindow(wnd));
  EXPECT_FALSE(b->Post(wnd, kMsgTableClientReady, 0, 0));

  // A process that died left its window link and socket file behind: nobody listens.
  std::string deadSock = dir_ + "/p999999-0.sock";
  // Imitates a crashed process: bind creates the socket file, and closing the descriptor does not
  // remove it.
  int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, deadSock.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);  // bound but never listening: connects are refused
  // The link target is relative and so resolves inside the link folder, the same form the
  // malformed-packet test reads back from a real window link.
  ASSERT_EQ(symlink("p999999-0.sock", (dir_ + "/w12345").c_str()), 0);
  EXPECT_FALSE(b->IsWindow(12345));
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ + "/w12345"));  // the stale link is removed
  // Neither 0 nor a value with the top bit set can be a window: CreateWindow is expected to return
  // non-zero ids up to 0x7FFFFFFF.
  EXPECT_FALSE(b->IsWindow(0));
  EXPECT_FALSE(b->IsWindow(0x80000000u));

  // A whole endpoint going away takes its windows with it.
  uint32_t other = a->CreateWindow(inbox.Handlers({kMsgTableClientReady}));
  EXPECT_TRUE(b->IsWindow(other));
  a.reset();
  EXPECT_FALSE(b->IsWindow(other));
}

TEST_F(LinkTest, ClassLookupIsSingleInstanceAndReplacesStaleOnes) {
  auto a = Open();
  auto b = Open();
  Inbox inbox;
  uint32_t hallWnd = a->CreateWindow(inbox.Handlers({kMsgTableClientReady}));
  ASSERT_TRUE(a->RegisterClass(hallWnd, "DaziZadoFrame"));
  EXPECT_EQ(b->FindWindowByClass("DaziZadoFrame"), hallWnd);
  EXPECT_EQ(b->FindWindowByClass("Nothing"), 0u);
  // A class name that contains path parts finds nothing, like an unknown name.
  EXPECT_EQ(b->FindWindowByClass("../escape"), 0u);

  uint32_t second = b->CreateWindow(inbox.Handlers({kMsgTableClientReady}));
  EXPECT_FALSE(b->RegisterClass(second, "DaziZadoFrame"));  // a live hall holds it
  // Destroying the window also gives up its class name, so the second window, refused a moment
  // ago, can now take it and is found through the other endpoint.
  a->DestroyWindow(hallWnd);
  EXPECT_EQ(b->FindWindowByClass("DaziZadoFrame"), 0u);
  EXPECT_TRUE(b->RegisterClass(second, "DaziZadoFrame"));
  EXPECT_EQ(a->FindWindowByClass("DaziZadoFrame"), second);
}

TEST_F(LinkTest, MalformedPacketsEndOnlyTheirConnection) {
  auto a = Open();
  auto b = Open();
  Inbox inbox;
  uint32_t wnd = a->CreateWindow(inbox.Handlers({kMsgTableClientReady}));
  // Connect straight to the endpoint's socket and write garbage.
  std::string sockName = std::filesystem::read_symlink(dir_ + "/w" + std::to_string(wnd));
  int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, (dir_ + "/" + sockName).c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const char junk[] = "not a packet at all, not even close to forty bytes long....";
  // MSG_NOSIGNAL turns a connection closed by the peer into an error return; without it the signal
  // would end the whole test program.
  ASSERT_GT(send(fd, junk, sizeof junk, MSG_NOSIGNAL), 0);
  char buf[8];
  EXPECT_EQ(recv(fd, buf, sizeof buf, 0), 0);  // the endpoint closed it
  close(fd);
  // The endpoint dropped the garbage sender's connection, yet a proper post to the same window
  // still gets through.
  ASSERT_TRUE(b->Post(wnd, kMsgTableClientReady, 1, 2));
  EXPECT_TRUE(inbox.WaitPosts(1));
}

TEST_F(LinkTest, FolderOpenToOthersIsRefused) {
  ASSERT_EQ(mkdir(dir_.c_str(), 0755), 0);
  // mkdir applies the process umask to the mode, so chmod sets the exact bits and the folder
  // really is readable by others.
  chmod(dir_.c_str(), 0755);
  std::string error;
  EXPECT_EQ(Endpoint::Open(dir_, &error), nullptr);
  EXPECT_NE(error.find("open to other users"), std::string::npos);
  chmod(dir_.c_str(), 0700);
  EXPECT_NE(Endpoint::Open(dir_, &error), nullptr);
}

TEST(LinkPacket, DecodeChecksEveryLength) {
  Packet p;
  p.type = PacketType::kSend;
  p.target = 7;
  p.kind = kSignAnswer;
  p.payload = {1, 2, 3};
  std::vector<uint8_t> good = p.Encode();
  ASSERT_EQ(good.size(), Packet::kHeaderSize + 3);
  auto back = Packet::Decode(good.data(), good.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->kind, kSignAnswer);
  EXPECT_EQ(back->payload, p.payload);

  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
    size_t size;
  };
  // Each row damages one byte of a good packet or cuts it short. The length field starts at offset
  // 36 and holds 3 here, so 4 claims a byte that never came and 2 leaves one over; 39 bytes is one
  // less than a header.
  const Case cases[] = {
      {"bad magic", 0, 0x00, good.size()},
      {"bad version", 4, 2, good.size()},
      {"type 0", 6, 0, good.size()},
      {"type 6", 6, 6, good.size()},
      {"length says more than arrived", 36, 4, good.size()},
      {"length says less than arrived", 36, 2, good.size()},
      {"short header", 0, 0x51, 39},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes[c.offset] = c.value;
    // Cut after the byte is written, so that the offset is still inside the buffer when it is
    // used.
    bytes.resize(c.size);
    EXPECT_FALSE(Packet::Decode(bytes.data(), bytes.size()).has_value()) << c.what;
  }
}

}  // namespace
