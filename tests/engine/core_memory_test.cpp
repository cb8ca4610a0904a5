/*
 * Checks the block pool, the growing byte buffer and the zlib wrappers, mostly at their size
 * limits. The pool tests work out chunk sizes from data bytes plus an 8-byte header per block, and
 * compare the totals shared by all pools only as differences. The buffer tests follow length,
 * capacity and cursor through growth and refused writes. The zlib tests pass the expected size in
 * and read the real size back through the same variable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/byte_buffer.h"
#include "engine/core/compress.h"

namespace {

using engine::BlockPool;
using engine::ByteBuffer;

TEST(BlockPool, FillsAChunkExactlyThenDoublesTheNext) {
  // The first chunk is made at construction: 64 blocks of 16 + 8 bytes are 1536.
  BlockPool pool(16, 64);
  EXPECT_EQ(pool.ChunkCount(), 1u);
  EXPECT_EQ(pool.Reserved(), 1536u);
  EXPECT_EQ(pool.ChunkSize(), 1536u);
  std::vector<uint8_t*> blocks;
  for (int i = 0; i < 64; ++i) blocks.push_back(static_cast<uint8_t*>(pool.Alloc(16)));
  EXPECT_EQ(pool.ChunkCount(), 1u);
  // 64 blocks of 16 data bytes and 8 header bytes each, back to back.
  EXPECT_EQ(blocks[63] - blocks[0], 63 * 24);
  // Only data bytes are subtracted, so 512 bytes still count as free although the chunk is full;
  // they are the 64 headers.
  EXPECT_EQ(pool.FreeBytes(), 1536u - 64 * 16);
  for (uint8_t* b : blocks) {
    for (int i = 0; i < 16; ++i) ASSERT_EQ(b[i], 0);  // fresh chunks are zero
  }
  void* extra = pool.Alloc(16);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(pool.ChunkCount(), 2u);
  // The second chunk still has 1536 bytes. ChunkSize doubles afterwards and gives the size meant
  // for the chunk after it.
  EXPECT_EQ(pool.Reserved(), 3072u);
  EXPECT_EQ(pool.ChunkSize(), 3072u);
}

TEST(BlockPool, LargeRequestGetsAChunkOfItsOwnSize) {
  BlockPool pool(8, 4);  // chunks of 64 bytes
  void* big = pool.Alloc(200);
  ASSERT_NE(big, nullptr);
  std::memset(big, 0xAB, 200);
  EXPECT_EQ(pool.ChunkCount(), 2u);
  // The oversized chunk holds just 200 data bytes and one 8-byte header. The regular chunk size
  // doubles from 64 to 128 all the same.
  EXPECT_EQ(pool.Reserved(), 64u + 208u);
  EXPECT_EQ(pool.ChunkSize(), 128u);
}

TEST(BlockPool, FreedBlockIsReusedAndForeignPointersAreIgnored) {
  BlockPool pool(16, 8);
  BlockPool other(16, 8);
  void* a = pool.Alloc(16);
  void* b = pool.Alloc(16);
  std::memset(b, 0x5A, 16);
  const uint32_t freeBefore = pool.FreeBytes();
  const uint64_t inUseBefore = BlockPool::BytesInUse();

  // Four pointers the pool did not hand out: stack, heap, another pool's block and null. None may
  // change its free count.
  int onStack = 0;
  auto heap = std::make_unique<int>(0);
  pool.Free(&onStack);
  pool.Free(heap.get());
  pool.Free(other.Alloc(16));
  pool.Free(nullptr);
  EXPECT_EQ(pool.FreeBytes(), freeBefore);

  pool.Free(b);
  EXPECT_EQ(pool.FreeBytes(), freeBefore + 16);
  void* again = pool.Alloc(16);
  EXPECT_EQ(again, b);
  EXPECT_EQ(static_cast<uint8_t*>(again)[0], 0x5A);  // a reused block keeps its old bytes
  EXPECT_NE(a, b);
  // The block taken from the other pool counts in the shared total, so it must go back before the
  // comparison.
  other.Reset();
  EXPECT_EQ(BlockPool::BytesInUse(), inUseBefore);
  pool.Reset();
}

TEST(BlockPool, ResetReturnsEveryBlockAndTheCounters) {
  // These counters cover all pools in the process, so the test measures changes from here instead
  // of absolute values.
  const uint64_t inUse0 = BlockPool::BytesInUse();
  const uint64_t reserved0 = BlockPool::BytesReserved();
  {
    BlockPool pool(24, 4);
    // Four blocks of 24 + 8 bytes. The in-use total below counts data only, 11 * 24, without
    // headers.
    EXPECT_EQ(BlockPool::BytesReserved(), reserved0 + 128);
    void* first = pool.Alloc(24);
    for (int i = 0; i < 10; ++i) pool.Alloc(24);  // spills into more chunks
    EXPECT_EQ(BlockPool::BytesInUse(), inUse0 + 11 * 24);
    pool.Reset();
    EXPECT_EQ(BlockPool::BytesInUse(), inUse0);
    EXPECT_EQ(pool.FreeBytes(), pool.Reserved());
    // After a reset the pool hands out its blocks from the first one again.
    EXPECT_EQ(pool.Alloc(24), first);
    pool.Reset();
  }
  EXPECT_EQ(BlockPool::BytesReserved(), reserved0);
}

TEST(BlockPool, OddSizesKeepEveryBlockAligned) {
  BlockPool pool(13, 16);
  // 13 data bytes and the 8-byte header make 21, so without rounding up the next block would start
  // off an 8-byte boundary.
  for (uint32_t n : {13u, 1u, 7u, 9u, 13u, 3u}) {
    auto addr = reinterpret_cast<uintptr_t>(pool.Alloc(n));
    EXPECT_EQ(addr % 8, 0u) << n;
  }
  pool.Reset();
}

TEST(BlockPool, ABlockBeyondFourGibibytesIsRefusedAndThePoolGoesOn) {
  BlockPool pool(16, 4);
  // Adding the 8-byte header to 0xFFFFFFF8 gives 2^32, which wraps to 0 in 32 bits and would pass
  // for a tiny request.
  for (uint32_t n : {0xFFFFFFF8u, 0xFFFFFFFFu}) {
    EXPECT_EQ(pool.Alloc(n), nullptr) << n;
    EXPECT_EQ(pool.ChunkCount(), 1u) << n;  // no chunk made for it
  }
  EXPECT_NE(pool.Alloc(16), nullptr);
}

TEST(ByteBuffer, AppendsFromConstructionAndGrowsBeforeTheLastByte) {
  ByteBuffer buf;  // usable without a Clear first
  std::vector<uint8_t> bytes(31);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  // Append returns the new total length. One byte of the capacity stays unused: 31 bytes fit in
  // 32, and the 32nd doubles it to 64.
  EXPECT_EQ(buf.Append(bytes.data(), 31), 31);
  EXPECT_EQ(buf.GetCapacity(), 32);
  const uint8_t one = 0x77;
  EXPECT_EQ(buf.Append(&one, 1), 32);
  EXPECT_EQ(buf.GetCapacity(), 64);
  EXPECT_EQ(std::memcmp(buf.GetData(), bytes.data(), 31), 0);
  EXPECT_EQ(buf.GetData()[31], 0x77);
  EXPECT_EQ(buf.GetData()[32], 0);  // grown memory is zero-filled
  EXPECT_EQ(buf.GetCursor(), buf.GetData() + 32);

  buf.Clear();
  EXPECT_EQ(buf.GetLength(), 0);
  // Clear keeps the allocation for reuse and zeroes its start.
  EXPECT_EQ(buf.GetCapacity(), 64);
  EXPECT_EQ(buf.GetData()[0], 0);
}

TEST(ByteBuffer, OffsetsAreBoundedByTheLength) {
  ByteBuffer buf;
  const char text[] = "abcdef";
  buf.Append(text, 6);
  struct Case {
    int32_t offset;
    bool valid;
  };
  // The offset equal to the length is valid: it is the end position, where the next byte would go.
  for (Case c : {Case{0, true}, Case{6, true}, Case{7, false}, Case{-1, false}}) {
    EXPECT_EQ(buf.At(c.offset) != nullptr, c.valid) << c.offset;
  }
  // Seek clamps instead of failing: 100 becomes the length 6, and -5 becomes 0.
  EXPECT_EQ(buf.Seek(100), buf.GetData() + 6);
  EXPECT_EQ(buf.Seek(-5), buf.GetData());
  EXPECT_EQ(buf.Seek(2), buf.GetData() + 2);
  EXPECT_EQ(buf.Skip(3), 3);
  EXPECT_EQ(buf.GetCursor(), buf.GetData() + 5);
}

TEST(ByteBuffer, AppendAfterSkippingPastTheEndStaysInsideTheAllocation) {
  ByteBuffer buf;
  buf.Skip(1000);  // the cursor is held at the end of the allocation
  std::vector<uint8_t> big(100, 0xCC);
  buf.Append(big.data(), static_cast<uint32_t>(big.size()));
  // 100 data bytes and the one spare byte.
  EXPECT_GE(buf.GetCapacity(), 101);
  EXPECT_EQ(buf.GetData()[0], 0xCC);  // growth moved the cursor back to the end of the data
}

TEST(ByteBuffer, AnAppendPastTheSizeLimitFailsAndChangesNothing) {
  ByteBuffer buf;
  const char text[] = "abc";
  ASSERT_EQ(buf.Append(text, 3), 3);
  // The size alone refuses the write: the source is never read.
  for (uint32_t n : {0x40000000u, 0xFFFFFFFFu}) {
    // 3 + 0xFFFFFFFF wraps to 2 in 32 bits, so a sum of that width would seem to fit the buffer.
    EXPECT_EQ(buf.Append(text, n), -1) << n;
    EXPECT_EQ(buf.GetLength(), 3) << n;
    EXPECT_EQ(buf.GetCursor(), buf.GetData() + 3) << n;
    EXPECT_EQ(buf.GetCapacity(), 32) << n;
  }
  EXPECT_EQ(buf.Append(text, 3), 6);
  EXPECT_EQ(std::memcmp(buf.GetData(), "abcabc", 6), 0);
}

TEST(Zlib, RoundTripsAndRejectsDamagedData) {
  std::vector<uint8_t> src(5000);
  // The pattern repeats every 7 bytes, so the packed form is sure to be smaller.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i % 7 * 31);
  uint32_t packedLen = 0;
  auto packed = engine::ZlibCompress(&packedLen, src.data(), static_cast<uint32_t>(src.size()));
  ASSERT_TRUE(packed);
  ASSERT_GT(packedLen, 0u);
  EXPECT_LT(packedLen, src.size());

  uint32_t len = static_cast<uint32_t>(src.size()) + 10;  // a larger expectation is fine
  auto plain = engine::ZlibUncompress(&len, packed.get(), packedLen);
  ASSERT_TRUE(plain);
  ASSERT_EQ(len, src.size());
  EXPECT_EQ(std::memcmp(plain.get(), src.data(), len), 0);

  std::vector<uint8_t> damaged(packed.get(), packed.get() + packedLen);
  // Flips every bit of one byte in the middle of the packed data.
  damaged[packedLen / 2] ^= 0xFF;
  struct Case {
    const char* what;
    const uint8_t* data;
    uint32_t size;
    uint32_t expected;
  };
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Cutting four bytes takes away the checksum that closes a zlib stream, and 4999 is one byte
  // short of the real output. Each case must fail as a whole, with no partial data.
  const Case bad[] = {
      {"damaged", damaged.data(), packedLen, 5000},
      {"truncated", packed.get(), packedLen - 4, 5000},
      {"too small for the output", packed.get(), packedLen, 4999},
      {"not zlib", junk, sizeof junk, 100},
      {"empty", junk, 0, 100},
  };
  for (const Case& c : bad) {
    // A copy, because the call writes its result size there, and 0 on failure.
    uint32_t n = c.expected;
    EXPECT_EQ(engine::ZlibUncompress(&n, c.data, c.size), nullptr) << c.what;
    EXPECT_EQ(n, 0u) << c.what;
  }
}

TEST(Zlib, EmptyInputCompressesOnce) {
  uint32_t packedLen = 0;
  auto packed = engine::ZlibCompress(&packedLen, nullptr, 0);
  ASSERT_TRUE(packed);
  EXPECT_GT(packedLen, 0u);
  uint32_t len = 0;
  auto plain = engine::ZlibUncompress(&len, packed.get(), packedLen);
  // Success with no data still gives a non-null pointer, so the pointer and not the length tells
  // it from a failure.
  ASSERT_TRUE(plain);
  EXPECT_EQ(len, 0u);
}

}  // namespace
