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
#include "tests/engine/ftp_peer.h"

namespace {

using engine::FtpUploadTask;
using engine::FtpUploadTaskPtr;
using ftptest::FtpPeer;
using ftptest::Listen;

// The window handler recognises an upload notice by this code alone, so it must differ from other
// messages the window can receive.
constexpr uint32_t kNotify = plat::kMsgUser + 77;

// The handler below runs only while a test dispatches messages, so the plain fields it fills need
// no lock even though the upload works on its own thread.
class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = plat::MakeWindow([this](plat::Message& m) -> intptr_t {
      if (m.code != kNotify) return plat::DefaultHandler(m);
      result_ = static_cast<int>(m.l);
      // The payload carries the task pointer and m.w its bare address, so the two can be compared.
      // The done field is copied out here because the local pointer goes out of scope when this
      // block ends.
      auto task = m.TakePayloadValue<FtpUploadTaskPtr>();
      if (task && *task) {
        taskMatches_ = reinterpret_cast<uintptr_t>(task->get()) == m.w;
        done_ = (*task)->done;
      }
      // Counted even when the payload is missing, so such a notice ends the wait and shows up as
      // taskMatches_ still being false.
      ++notices_;
      return 0;
    });
    // The process id keeps test runs going on at the same time from sharing one file.
    local_ = plat::GetTempDirectory() + "/widget_upload_" + std::to_string(getpid()) + ".bin";
  }
  void TearDown() override {
    // The handler captured this, so the window has to go before the fixture is destroyed.
    plat::RemoveWindow(window_);
    std::remove(local_.c_str());
  }
  // Waits (bounded) for the notice.
  void WaitForNotice() {
    // Stops at the first notice or after 400 rounds; a lost notice then fails the caller's count
    // check instead of hanging the test.
    for (int i = 0; i < 400 && notices_ == 0; ++i) plat::WaitAndDispatch(50);
  }
  // local_ stays a Linux path for std::remove, while the engine calls are given the converted
  // form.
  std::string LocalPath() const { return plat::FromLinuxPath(local_); }

  plat::WindowId window_ = 0;
  std::string local_;
  int notices_ = 0;
  // Neither outcome tested here (0 failed, 1 uploaded) is -1, so a notice that never came cannot
  // pass for a result.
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
  // done_ is 1 although the result is 0: it marks a finished task, not a successful one.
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
  // Each call breaks one limit and keeps the other arguments short, so a refusal points at that
  // argument: host, name, user, then password.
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
  // Multiplying by 7, which is odd, runs through all 256 byte values every 256 steps, so 3000
  // bytes hold each value at least 11 times.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);  // binary, with \r and \n
  ASSERT_TRUE(plat::WriteFileBytes(LocalPath(), bytes.data(), bytes.size()));
  const std::string host = "127.0.0.1:" + std::to_string(peer.port);
  auto thread = engine::StartFtpUpload(LocalPath().c_str(), host.c_str(), "up/", "a b.bin", "u",
                                       "p", window_, kNotify);
  ASSERT_TRUE(thread);
  WaitForNotice();
  thread->Join(10000);
  // Once joined, the peer's thread can no longer change the fields compared below.
  peer.thread.join();
  ASSERT_EQ(notices_, 1);
  EXPECT_EQ(result_, 1);
  EXPECT_TRUE(peer.loggedIn);
  EXPECT_EQ(peer.stored, bytes);
  // The folder and the name are joined without a separator of their own.
  ASSERT_FALSE(peer.paths.empty());
  // "up/" and "a b.bin" end up as two commands, CWD up first and STOR last, and the space in the
  // name reaches the peer unescaped.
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
  // Dispatching after the join gives a wrongly posted notice its chance to arrive before the count
  // is read.
  plat::DispatchReady();
  EXPECT_EQ(notices_, 0);
}

}  // namespace
