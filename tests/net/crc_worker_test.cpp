#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net/nbx_crc.h"
#include "platform/loop.h"
#include "platform/sync.h"
#include "tests/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  return b;
}

uint32_t ZlibCrc(const Bytes& b) {
  return static_cast<uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size())));
}

struct Post {
  uint32_t code;
  uintptr_t w;
  intptr_t l;
  bool operator==(const Post&) const = default;
};

// A progress window and its parent on the test thread's loop, recording what the worker posts.
class CrcWindows {
 public:
  CrcWindows() {
    parent_ = plat::MakeWindow([this](plat::Message& m) -> intptr_t {
      if (m.code == kCrcMsgDone) done.push_back({m.code, m.w, m.l});
      return plat::DefaultHandler(m);
    });
    progress_ = plat::MakeWindow([this](plat::Message& m) -> intptr_t {
      if (m.code == kCrcMsgSetPosition || m.code == kCrcMsgSetRange)
        progress.push_back({m.code, m.w, m.l});
      return plat::DefaultHandler(m);
    });
    plat::SetWindowParent(progress_, parent_);
  }
  ~CrcWindows() {
    if (plat::WindowExists(progress_)) plat::RemoveWindow(progress_);
    plat::RemoveWindow(parent_);
  }

  plat::WindowId Progress() const { return progress_; }
  void RemoveProgress() { plat::RemoveWindow(progress_); }

  // Dispatches until the parent heard the result; bounded in time.
  bool WaitForDone() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (done.empty() && std::chrono::steady_clock::now() < until) plat::WaitAndDispatch(50);
    return !done.empty();
  }

  std::vector<Post> progress;
  std::vector<Post> done;

 private:
  plat::WindowId parent_ = 0;
  plat::WindowId progress_ = 0;
};

// What the progress window hears for data of `length` bytes: position 0, range 0..100, then per
// piece the share of the data before that piece.
std::vector<Post> ExpectedProgress(uint64_t length) {
  std::vector<Post> out = {{kCrcMsgSetPosition, 0, 0}, {kCrcMsgSetRange, 0, 100}};
  for (uint64_t before = 0; before < length; before += kCrcPieceSize)
    out.push_back({kCrcMsgSetPosition, static_cast<uintptr_t>(before * 100 / length), 0});
  return out;
}

class CrcTest : public ::testing::Test {
 protected:
  void SetUp() override { Crc32InitTable(table_); }
  void TearDown() override { nbx::SetCrcPieceHook(nullptr); }
  uint32_t table_[256];
};

TEST_F(CrcTest, TableAndDirectFormAgreeWithZlib) {
  const z_crc_t* reference = get_crc_table();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table_[i], reference[i]) << i;
  for (size_t n : {size_t{1}, size_t{9}, kCrcPieceSize - 1, kCrcPieceSize + 7}) {
    Bytes b = Pattern(n);
    EXPECT_EQ(Crc32Compute(table_, b.data(), n), ZlibCrc(b)) << n;
  }
  EXPECT_EQ(Crc32Compute(table_, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32Compute(table_, nullptr, 5), 0u);
  EXPECT_EQ(Crc32Compute(table_, "x", 0), 0u);
}

// Without a live window, or without a place for the worker, the CRC comes at once and no
// thread starts.
TEST_F(CrcTest, WithoutALiveWindowTheCrcComesAtOnce) {
  Bytes b = Pattern(5000);
  plat::WindowId gone = plat::MakeWindow(plat::DefaultHandler);
  plat::RemoveWindow(gone);
  CrcWindows windows;
  struct Case {
    plat::WindowId window;
    bool slot;
  } cases[] = {{0, true}, {gone, true}, {windows.Progress(), false}};
  for (const Case& c : cases) {
    std::unique_ptr<Crc32Worker> worker;
    EXPECT_EQ(Crc32Compute(table_, b.data(), b.size(), c.window, c.slot ? &worker : nullptr),
              ZlibCrc(b));
    EXPECT_EQ(worker, nullptr);
  }
  std::unique_ptr<Crc32Worker> worker;
  EXPECT_EQ(Crc32Compute(table_, b.data(), 0, windows.Progress(), &worker), 0u);
  EXPECT_EQ(worker, nullptr);
  plat::DispatchReady();
  EXPECT_TRUE(windows.progress.empty());
  EXPECT_TRUE(windows.done.empty());
}

// The worker reports its progress piece by piece and the parent hears its handle and the CRC of
// the data as it was when the call returned (the caller's buffer may change at once).
TEST_F(CrcTest, WorkerPostsProgressThenTheCrcToTheParent) {
  for (size_t length : {size_t{1}, kCrcPieceSize, 2 * kCrcPieceSize, size_t{250000}}) {
    SCOPED_TRACE(length);
    Bytes data = Pattern(length);
    const uint32_t expected = ZlibCrc(data);
    CrcWindows windows;
    std::unique_ptr<Crc32Worker> worker;
    uint32_t handle =
        Crc32Compute(table_, data.data(), data.size(), windows.Progress(), &worker);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(handle, worker->Handle());
    EXPECT_NE(handle, 0u);
    std::fill(data.begin(), data.end(), 0xEE);  // the worker has its own copy

    ASSERT_TRUE(windows.WaitForDone());
    ASSERT_TRUE(worker->Join(10000));
    plat::DispatchReady();
    EXPECT_EQ(windows.progress, ExpectedProgress(length));
    ASSERT_EQ(windows.done.size(), 1u);
    EXPECT_EQ(windows.done[0].w, handle);
    EXPECT_EQ(static_cast<uint32_t>(windows.done[0].l), expected);

    // A second computation into a slot that still holds a worker is refused.
    EXPECT_EQ(Crc32Compute(table_, data.data(), data.size(), windows.Progress(), &worker), 0u);
    EXPECT_EQ(worker->Handle(), handle);
  }
}

// Holds the worker after its first piece until the test lets it go.
plat::Event* g_hold = nullptr;
plat::Event* g_held = nullptr;
int g_pieces = 0;
void HoldAfterFirstPiece(size_t) {
  if (++g_pieces == 1) {
    g_held->Set();
    g_hold->Wait(10000);
  }
}

// A progress window destroyed while the worker runs: the worker stops at its next piece, the
// parent hears nothing, and the thread ends and is joined.
TEST_F(CrcTest, WindowDestroyedMidRunGetsNoResult) {
  plat::Event hold(true), held(true);
  g_hold = &hold;
  g_held = &held;
  g_pieces = 0;
  nbx::SetCrcPieceHook(HoldAfterFirstPiece);

  Bytes data = Pattern(10 * kCrcPieceSize);
  CrcWindows windows;
  std::unique_ptr<Crc32Worker> worker;
  ASSERT_NE(Crc32Compute(table_, data.data(), data.size(), windows.Progress(), &worker), 0u);
  ASSERT_NE(worker, nullptr);
  ASSERT_TRUE(held.Wait(10000));
  windows.RemoveProgress();
  hold.Set();
  ASSERT_TRUE(worker->Join(10000));
  worker.reset();

  for (int i = 0; i < 3; ++i) plat::WaitAndDispatch(20);
  EXPECT_TRUE(windows.done.empty());
  EXPECT_LE(g_pieces, 2);  // the piece it held on, and at most the one after
}

class CrcFileTest : public CrcTest {
 protected:
  void SetUp() override {
    CrcTest::SetUp();
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path();
  }
  std::string Write(const std::string& name, const Bytes& b) {
    std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    return p.string();
  }
  qdzvtest::TempDir scratch_{"nbx_crc"};
  std::filesystem::path dir_;
};

TEST_F(CrcFileTest, FileIsReadInPiecesAtOnceOrByAWorker) {
  Bytes data = Pattern(300000);
  std::string path = Write("data.bin", data);
  EXPECT_EQ(Crc32ComputeFile(table_, path.c_str(), 0, nullptr), ZlibCrc(data));

  CrcWindows windows;
  std::unique_ptr<Crc32Worker> worker;
  uint32_t handle = Crc32ComputeFile(table_, path.c_str(), windows.Progress(), &worker);
  ASSERT_NE(worker, nullptr);
  ASSERT_TRUE(windows.WaitForDone());
  ASSERT_TRUE(worker->Join(10000));
  plat::DispatchReady();
  EXPECT_EQ(windows.progress, ExpectedProgress(data.size()));
  ASSERT_EQ(windows.done.size(), 1u);
  EXPECT_EQ(windows.done[0].w, handle);
  EXPECT_EQ(static_cast<uint32_t>(windows.done[0].l), ZlibCrc(data));
}

TEST_F(CrcFileTest, MissingOrEmptyFileGivesZeroAndNoWorker) {
  std::string empty = Write("empty.bin", {});
  std::string missing = (dir_ / "missing.bin").string();
  CrcWindows windows;
  for (const std::string& path : {empty, missing}) {
    std::unique_ptr<Crc32Worker> worker;
    EXPECT_EQ(Crc32ComputeFile(table_, path.c_str(), windows.Progress(), &worker), 0u) << path;
    EXPECT_EQ(worker, nullptr);
    EXPECT_EQ(Crc32ComputeFile(table_, path.c_str(), 0, nullptr), 0u) << path;
  }
  EXPECT_EQ(Crc32ComputeFile(table_, nullptr, 0, nullptr), 0u);
  plat::DispatchReady();
  EXPECT_TRUE(windows.progress.empty());
}

}  // namespace
