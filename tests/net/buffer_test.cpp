#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/nbx_buffer.h"

namespace {

std::string Contents(const NbxBuffer& b) {
  return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize());
}

TEST(NbxBufferTest, EmptyBufferHasNoBlock) {
  NbxBuffer b;
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_EQ(b.GetCapacity(), 0u);
  EXPECT_EQ(b.GetData(), nullptr);
  char out[4];
  EXPECT_EQ(b.Read(out, 0), 0u);
  EXPECT_EQ(b.Read(out, 4), 0u);  // 4 exceeds the capacity 0
}

TEST(NbxBufferTest, CapacityGrowsInWholeBlocks) {
  struct Case {
    size_t append;
    size_t capacity;
  } cases[] = {{1, 1024}, {1024, 1024}, {1025, 2048}, {4097, 5120}};
  for (const Case& c : cases) {
    NbxBuffer b;
    std::vector<uint8_t> bytes(c.append, 0x5A);
    EXPECT_EQ(b.Append(bytes.data(), bytes.size()), c.append);
    EXPECT_EQ(b.GetSize(), c.append);
    EXPECT_EQ(b.GetCapacity(), c.capacity) << c.append;
  }
}

TEST(NbxBufferTest, AppendAndPrependKeepOrderAcrossGrowth) {
  NbxBuffer b;
  b.Append("world", 5);
  std::string big(2000, 'x');
  b.Prepend("hello ", 6);
  b.Append(big.data(), big.size());
  EXPECT_EQ(Contents(b), "hello world" + big);
  EXPECT_EQ(b.GetCapacity(), 2048u);
  EXPECT_EQ(*b.GetData(6), 'w');
}

TEST(NbxBufferTest, ReadCopiesAtMostTheSizeAndRefusesMoreThanTheCapacity) {
  NbxBuffer b;
  b.Append("abcd", 4);
  char out[16] = {};
  EXPECT_EQ(b.Read(out, 10), 4u);
  EXPECT_EQ(std::string(out, 4), "abcd");
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_EQ(b.GetCapacity(), 1024u);  // removing keeps the capacity

  b.Append("abcd", 4);
  std::vector<char> large(2000, '-');
  EXPECT_EQ(b.Read(large.data(), 2000), 0u);  // larger than the capacity 1024
  EXPECT_EQ(large[0], '-');
  EXPECT_EQ(Contents(b), "abcd");

  EXPECT_EQ(b.Read(out, 2), 2u);
  EXPECT_EQ(Contents(b), "cd");
}

TEST(NbxBufferTest, ConsumeRemovesWithoutCopying) {
  NbxBuffer b;
  b.Append("abcdef", 6);
  EXPECT_EQ(b.Consume(2), 2u);
  EXPECT_EQ(Contents(b), "cdef");
  EXPECT_EQ(b.Consume(1025), 0u);
  EXPECT_EQ(b.Consume(100), 4u);
  EXPECT_EQ(b.GetSize(), 0u);
}

TEST(NbxBufferTest, ClearGivesABlockAndKeepsALargerOne) {
  NbxBuffer fresh;
  fresh.Clear();
  EXPECT_EQ(fresh.GetCapacity(), 1024u);
  EXPECT_NE(fresh.GetData(), nullptr);

  NbxBuffer big;
  std::vector<uint8_t> bytes(3000, 1);
  big.Append(bytes.data(), bytes.size());
  big.Clear();
  EXPECT_EQ(big.GetSize(), 0u);
  EXPECT_EQ(big.GetCapacity(), 3072u);
}

TEST(NbxBufferTest, ReserveOnlyGrowsFitFollowsTheSize) {
  NbxBuffer b;
  b.Append("abc", 3);
  b.Reserve(500);
  EXPECT_EQ(b.GetCapacity(), 1024u);
  b.Reserve(1500);
  EXPECT_EQ(b.GetCapacity(), 2048u);
  EXPECT_EQ(Contents(b), "abc");
  b.Fit(2);  // not above the size: nothing
  EXPECT_EQ(b.GetCapacity(), 2048u);
  b.Fit(10);  // above the size: a block fitted to 10 bytes
  EXPECT_EQ(b.GetCapacity(), 1024u);
  EXPECT_EQ(Contents(b), "abc");
}

// Filled piece by piece, the buffer reports the capacity its rounding rule gives (the size
// rounded up to 1024), and Read refuses by that figure, whatever block lies behind it.
TEST(NbxBufferTest, PiecewiseAppendsReportTheRoundedCapacity) {
  struct Case {
    size_t piece;
    size_t total;
    size_t capacity;
  } cases[] = {{1, 1, 1024}, {1, 1025, 2048}, {100, 5000, 5120}, {1000, 3000, 3072},
               {4096, 65536, 65536}};
  for (const Case& c : cases) {
    NbxBuffer b;
    std::vector<uint8_t> piece(c.piece);
    for (size_t done = 0; done < c.total; done += c.piece) {
      for (size_t i = 0; i < c.piece; ++i) piece[i] = static_cast<uint8_t>(done + i);
      ASSERT_EQ(b.Append(piece.data(), c.piece), c.piece);
    }
    ASSERT_EQ(b.GetSize(), c.total);
    EXPECT_EQ(b.GetCapacity(), c.capacity) << c.piece << " x " << c.total;
    for (size_t i = 0; i < c.total; ++i) {
      ASSERT_EQ(*b.GetData(i), static_cast<uint8_t>(i)) << "byte " << i;
    }
    std::vector<uint8_t> out(c.capacity + 1);
    EXPECT_EQ(b.Read(out.data(), c.capacity + 1), 0u);  // more than the capacity: nothing
    EXPECT_EQ(b.GetSize(), c.total);
  }
}

// Growth is geometric: a megabyte appended in small pieces, or reserved piece by piece ahead of
// each append, moves the block a logarithmic number of times (a fixed 1024-byte step moved it
// once per kilobyte). A new block always lies elsewhere, since the old one is freed only after
// the copy.
TEST(NbxBufferTest, GrowingPieceByPieceMovesTheBlockRarely) {
  constexpr size_t kTotal = size_t{1} << 20;
  const uint8_t piece[64] = {};
  for (bool reserveFirst : {false, true}) {
    NbxBuffer b;
    const uint8_t* block = nullptr;
    int moves = 0;
    while (b.GetSize() < kTotal) {
      if (reserveFirst) {
        ASSERT_TRUE(b.Reserve(b.GetSize() + sizeof piece));
      }
      ASSERT_EQ(b.Append(piece, sizeof piece), sizeof piece);
      if (b.GetData() != block) {
        block = b.GetData();
        ++moves;
      }
    }
    EXPECT_LE(moves, 16) << (reserveFirst ? "reserve, then append" : "append");
    EXPECT_EQ(b.GetCapacity(), kTotal);
  }
}

// Fit asks for an exact size: the capacity follows it down as well as up.
TEST(NbxBufferTest, FitShrinksAfterGeometricGrowth) {
  NbxBuffer b;
  std::vector<uint8_t> bytes(100, 7);
  for (int i = 0; i < 50; ++i) b.Append(bytes.data(), bytes.size());
  EXPECT_EQ(b.GetCapacity(), 5120u);
  b.Consume(4990);
  EXPECT_TRUE(b.Fit(11));
  EXPECT_EQ(b.GetCapacity(), 1024u);
  EXPECT_EQ(b.GetSize(), 10u);
  EXPECT_EQ(*b.GetData(9), 7);
  b.Clear();
  EXPECT_EQ(b.GetCapacity(), 1024u);
}

TEST(NbxBufferTest, MoveTakesTheBlock) {
  NbxBuffer a;
  a.Append("xyz", 3);
  NbxBuffer b(std::move(a));
  EXPECT_EQ(Contents(b), "xyz");
  EXPECT_EQ(a.GetSize(), 0u);
  EXPECT_EQ(a.GetCapacity(), 0u);
}

}  // namespace
