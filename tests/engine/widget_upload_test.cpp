// Background FTP upload: the result and the task reach the notify window; refused arguments;
// a connection refused on 127.0.0.1; and a whole upload to a small scripted FTP peer on
// 127.0.0.1 that accepts one login and one stored file in active mode.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/upload_task.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/loop.h"

namespace {

using engine::FtpUploadTask;
using engine::FtpUploadTaskPtr;

constexpr uint32_t kNotify = plat::kMsgUser + 77;

// A listening socket on 127.0.0.1 with a free port.
int Listen(uint16_t* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

// Reads one command line (bounded in length and time); empty when the peer went away.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (line.size() < 1024 && Readable(fd, 5000) && recv(fd, &c, 1, 0) == 1) {
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  return line;
}

void Reply(int fd, const std::string& text) {
  const std::string out = text + "\r\n";
  send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

// Serves one session: login with user "u" and password "p", active mode through PORT (EPRT is
// refused), binary STOR into `stored`, the path of the STOR and of every CWD into `paths`.
struct FtpPeer {
  int listenFd = -1;
  uint16_t port = 0;
  std::string stored;
  std::vector<std::string> paths;
  std::atomic<bool> loggedIn{false};
  std::thread thread;

  bool Start() {
    listenFd = Listen(&port);
    if (listenFd < 0) return false;
    thread = std::thread([this] { Serve(); });
    return true;
  }
  ~FtpPeer() {
    if (thread.joinable()) thread.join();
    if (listenFd >= 0) close(listenFd);
  }
  void Serve() {
    if (!Readable(listenFd, 10000)) return;
    const int fd = accept(listenFd, nullptr, nullptr);
    if (fd < 0) return;
    Reply(fd, "220 ready");
    sockaddr_in data{};
    std::string user;
    for (int i = 0; i < 40; ++i) {
      const std::string line = ReadLine(fd);
      if (line.empty()) break;
      const std::string cmd = line.substr(0, line.find(' '));
      const std::string arg = line.size() > cmd.size() + 1 ? line.substr(cmd.size() + 1) : "";
      if (cmd == "USER") {
        user = arg;
        Reply(fd, "331 password");
      } else if (cmd == "PASS") {
        loggedIn = user == "u" && arg == "p";
        Reply(fd, loggedIn ? "230 in" : "530 refused");
      } else if (cmd == "PWD") {
        Reply(fd, "257 \"/\"");
      } else if (cmd == "CWD") {
        paths.push_back("CWD " + arg);
        Reply(fd, "250 ok");
      } else if (cmd == "TYPE") {
        Reply(fd, arg == "I" ? "200 binary" : "504 no");
      } else if (cmd == "PORT") {
        unsigned h1, h2, h3, h4, p1, p2;
        if (std::sscanf(arg.c_str(), "%u,%u,%u,%u,%u,%u", &h1, &h2, &h3, &h4, &p1, &p2) != 6) {
          Reply(fd, "501 bad");
          continue;
        }
        data.sin_family = AF_INET;
        data.sin_addr.s_addr = htonl((h1 << 24) | (h2 << 16) | (h3 << 8) | h4);
        data.sin_port = htons(static_cast<uint16_t>(p1 * 256 + p2));
        Reply(fd, "200 port");
      } else if (cmd == "STOR") {
        paths.push_back("STOR " + arg);
        Reply(fd, "150 go");
        const int dfd = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(dfd, reinterpret_cast<sockaddr*>(&data), sizeof data) == 0) {
          char buf[4096];
          for (int k = 0; k < 1000 && Readable(dfd, 5000); ++k) {
            const ssize_t n = recv(dfd, buf, sizeof buf, 0);
            if (n <= 0) break;
            stored.append(buf, static_cast<size_t>(n));
          }
        }
        close(dfd);
        Reply(fd, "226 stored");
      } else if (cmd == "QUIT") {
        Reply(fd, "221 bye");
        break;
      } else {
        Reply(fd, "500 unknown");  // EPRT, EPSV and the rest
      }
    }
    close(fd);
  }
};

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = plat::MakeWindow([this](plat::Message& m) -> intptr_t {
      if (m.code != kNotify) return plat::DefaultHandler(m);
      result_ = static_cast<int>(m.l);
      auto task = m.TakePayloadValue<FtpUploadTaskPtr>();
      if (task && *task) {
        taskMatches_ = reinterpret_cast<uintptr_t>(task->get()) == m.w;
        done_ = (*task)->done;
      }
      ++notices_;
      return 0;
    });
    local_ = plat::GetTempDirectory() + "/widget_upload_" + std::to_string(getpid()) + ".bin";
  }
  void TearDown() override {
    plat::RemoveWindow(window_);
    std::remove(local_.c_str());
  }
  // Waits (bounded) for the notice.
  void WaitForNotice() {
    for (int i = 0; i < 400 && notices_ == 0; ++i) plat::WaitAndDispatch(50);
  }
  std::string LocalPath() const { return plat::FromLinuxPath(local_); }

  plat::WindowId window_ = 0;
  std::string local_;
  int notices_ = 0;
  int result_ = -1;
  bool taskMatches_ = false;
  uint32_t done_ = 0;
};

TEST_F(UploadTest, RefusedConnectionPostsZero) {
  uint16_t port = 0;
  const int fd = Listen(&port);
  ASSERT_GE(fd, 0);
  close(fd);  // nothing listens there now
  std::string bytes = "abc";
  ASSERT_TRUE(plat::WriteFileBytes(LocalPath(), bytes.data(), bytes.size()));
  const std::string host = "127.0.0.1:" + std::to_string(port);
  auto thread = engine::StartFtpUpload(LocalPath().c_str(), host.c_str(), "/", "x.bin", "u", "p",
                                       window_, kNotify);
  ASSERT_TRUE(thread);
  WaitForNotice();
  ASSERT_EQ(notices_, 1);
  EXPECT_EQ(result_, 0);
  EXPECT_TRUE(taskMatches_);
  EXPECT_EQ(done_, 1u);
}

TEST_F(UploadTest, MissingLocalFileFailsWithoutConnecting) {
  FtpUploadTask task;
  std::snprintf(task.host, sizeof task.host, "127.0.0.1:1");
  std::snprintf(task.localFile, sizeof task.localFile, "%s.none", LocalPath().c_str());
  EXPECT_EQ(engine::FtpUpload(&task), 0);
}

TEST_F(UploadTest, ArgumentsThatDoNotFitAreRefused) {
  const std::string host64(64, 'h');  // 64 bytes and the NUL do not fit 64
  const std::string name260(260, 'n');
  const std::string user32(32, 'u');
  EXPECT_FALSE(engine::StartFtpUpload("a", host64.c_str(), "/", "x", "u", "p", 0, 0));
  EXPECT_FALSE(engine::StartFtpUpload("a", "h", "/", name260.c_str(), "u", "p", 0, 0));
  EXPECT_FALSE(engine::StartFtpUpload("a", "h", "/", "x", user32.c_str(), "p", 0, 0));
  EXPECT_FALSE(engine::StartFtpUpload("a", "h", "/", "x", "u", user32.c_str(), 0, 0));
  // Hosts that would change the address's meaning fail at once.
  FtpUploadTask task;
  std::snprintf(task.host, sizeof task.host, "evil@127.0.0.1");
  EXPECT_EQ(engine::FtpUpload(&task), 0);
}

TEST_F(UploadTest, UploadsToALocalPeerInActiveBinaryMode) {
  FtpPeer peer;
  ASSERT_TRUE(peer.Start());
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);  // binary, with \r and \n
  ASSERT_TRUE(plat::WriteFileBytes(LocalPath(), bytes.data(), bytes.size()));
  const std::string host = "127.0.0.1:" + std::to_string(peer.port);
  auto thread = engine::StartFtpUpload(LocalPath().c_str(), host.c_str(), "up/", "a b.bin", "u",
                                       "p", window_, kNotify);
  ASSERT_TRUE(thread);
  WaitForNotice();
  thread->Join(10000);
  peer.thread.join();
  ASSERT_EQ(notices_, 1);
  EXPECT_EQ(result_, 1);
  EXPECT_TRUE(peer.loggedIn);
  EXPECT_EQ(peer.stored, bytes);
  // The folder and the name are joined without a separator of their own.
  ASSERT_FALSE(peer.paths.empty());
  EXPECT_EQ(peer.paths.back(), "STOR a b.bin");
  EXPECT_EQ(peer.paths.front(), "CWD up");
}

TEST_F(UploadTest, WithoutNotifyWindowTheThreadFreesTheTask) {
  uint16_t port = 0;
  const int fd = Listen(&port);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string host = "127.0.0.1:" + std::to_string(port);
  auto thread = engine::StartFtpUpload("none", host.c_str(), "/", "x", "u", "p", 0, kNotify);
  ASSERT_TRUE(thread);
  EXPECT_TRUE(thread->Join(20000));
  plat::DispatchReady();
  EXPECT_EQ(notices_, 0);
}

}  // namespace
