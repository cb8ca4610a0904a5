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

TEST(NbxBufferTest, MoveTakesTheBlock) {
  NbxBuffer a;
  a.Append("xyz", 3);
  NbxBuffer b(std::move(a));
  EXPECT_EQ(Contents(b), "xyz");
  EXPECT_EQ(a.GetSize(), 0u);
  EXPECT_EQ(a.GetCapacity(), 0u);
}

}  // namespace
