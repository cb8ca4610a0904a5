/*
 * Builds small packs with PackWriter and checks what the two readers make of them, from the byte
 * layout to damaged images. Most tests start from ThreeEntries; its built bytes go straight to
 * PackMemoryReader or through a written file to PackFileReader. Damage is done by patching those
 * bytes at fixed offsets, so the 176-byte header and 32-byte records are built into the tests.
 * ResetIndex and NextEntry move a current position that GetEntry reads, while ReadEntry and
 * LoadEntry take an index of their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/res_key.h"
#include "engine/resources/pack.h"
#include "engine/resources/resource_names.h"
#include "tests/engine/res_fixtures.h"

namespace {

using engine::MakeResKey;
using engine::PackFileReader;
using engine::PackIndexEntry;
using engine::PackMemoryReader;
using engine::PackWriter;
using restest::Bytes;

// The type is the hash of the ending with its dot, cut to 32 bits. It follows the source file, so
// back.png has type .png though its key ends in .imge.
uint32_t Type(const char* ext) {
  return static_cast<uint32_t>(engine::RSHash(ext));
}

// Overwrites four bytes, low byte first, and does not grow the vector, so at + 3 must lie inside
// it: 1000 is stored as e8 03 00 00.
void Wr32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Three entries of types .png, .wav, .png.
PackWriter ThreeEntries() {
  // The data is 4, 6 and 0 bytes, so the image takes 176 + 96 + 10 = 282 bytes, with BACK at 272
  // and CLICK! at 276. EXPECT is needed because ASSERT cannot leave a function that returns a
  // value.
  PackWriter w;
  EXPECT_TRUE(w.AddFile("back.png", Bytes("BACK")));
  EXPECT_TRUE(w.AddFile("click.wav", Bytes("CLICK!")));
  EXPECT_TRUE(w.AddFile("face.png", Bytes("")));
  return w;
}

class PackTest : public restest::ScratchDir {};

TEST_F(PackTest, WriterLaysOutHeaderIndexAndData) {
  const std::vector<uint8_t> pack = ThreeEntries().Build();
  PackMemoryReader r(pack.data(), pack.size());
  ASSERT_TRUE(r.IsOpen());
  EXPECT_EQ(r.EntryCount(), 3u);
  EXPECT_EQ(r.IndexCount(), 3u);
  r.ResetIndex();
  const PackIndexEntry e = r.GetEntry();
  EXPECT_EQ(e.key, MakeResKey("back.imge"));  // looked up by title plus kind ending
  EXPECT_EQ(e.type, Type(".png"));
  EXPECT_EQ(e.offset, 176u + 3 * 32);
  EXPECT_EQ(e.size, 4u);
  EXPECT_EQ(std::memcmp(pack.data() + e.offset, "BACK", 4), 0);
}

TEST_F(PackTest, WriterRefusesDuplicateKeysButAddEntryKeepsThem) {
  PackWriter w;
  EXPECT_TRUE(w.AddFile("x\\Back.png", Bytes("1")));
  EXPECT_FALSE(w.AddFile("Back.bmp", Bytes("2")));  // also Back.imge
  EXPECT_TRUE(w.AddFile("back.png", Bytes("3")));   // titles keep their case
  // AddEntry takes a ready key and does not refuse a duplicate, so the pack now holds Back.imge
  // twice and back.imge once.
  w.AddEntry(MakeResKey("Back.imge"), Type(".png"), Bytes("4"));
  EXPECT_EQ(w.Count(), 3u);
}

TEST_F(PackTest, WalkVisitsEveryEntryThenStays) {
  const std::vector<uint8_t> pack = ThreeEntries().Build();
  PackMemoryReader r(pack.data(), pack.size());
  r.ResetIndex();
  // NextEntry moves before it reports, so entry 0 has to be recorded before the loop. Type 0
  // matches any type.
  std::vector<uint32_t> seen = {r.Current()};
  while (r.NextEntry(0)) seen.push_back(r.Current());
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_FALSE(r.NextEntry(0));
  EXPECT_EQ(r.Current(), 2u);

  // By type: from entry 0, the next .png is entry 2; then there is none.
  r.ResetIndex();
  EXPECT_TRUE(r.NextEntry(Type(".png")));
  EXPECT_EQ(r.Current(), 2u);
  EXPECT_FALSE(r.NextEntry(Type(".png")));
  EXPECT_EQ(r.Current(), 2u);
  // No .mid at all: the reader ends on the last entry.
  r.ResetIndex();
  // A failed search does not return to its start: this one began at entry 0.
  EXPECT_FALSE(r.NextEntry(Type(".mid")));
  EXPECT_EQ(r.Current(), 2u);
}

TEST_F(PackTest, ReadAndLoadEntriesFromFileAndMemory) {
  const std::vector<uint8_t> pack = ThreeEntries().Build();
  Write("skin.qjr", pack);
  PackFileReader file(Path("skin.qjr").c_str());
  PackMemoryReader memory(pack.data(), pack.size());
  for (PackFileReader* r : {&file, static_cast<PackFileReader*>(&memory)}) {
    ASSERT_TRUE(r->IsOpen());
    uint8_t buf[6] = {};
    EXPECT_TRUE(r->ReadEntry(1, buf, 6));  // exactly as large as the entry
    EXPECT_EQ(std::memcmp(buf, "CLICK!", 6), 0);
    EXPECT_FALSE(r->ReadEntry(1, buf, 5));
    EXPECT_FALSE(r->ReadEntry(3, buf, 6));  // index equal to the entry count
    auto loaded = r->LoadEntry(0);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::memcmp(loaded.get(), "BACK", 4), 0);
    EXPECT_TRUE(r->LoadEntry(2));  // an empty entry is an empty buffer
    EXPECT_FALSE(r->LoadEntry(3));
  }
  EXPECT_TRUE(memory.Path().empty());
  EXPECT_EQ(file.Path(), Path("skin.qjr"));
}

TEST_F(PackTest, PathsWithEitherSeparatorOpenTheSamePack) {
  Write("skin.qjr", ThreeEntries().Build());
  std::string slashed = Path("skin.qjr");
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  PackFileReader r(slashed.c_str());
  ASSERT_TRUE(r.IsOpen());
  EXPECT_EQ(r.Path(), Path("skin.qjr"));  // kept with backslashes
  EXPECT_EQ(r.EntryCount(), 3u);
}

TEST_F(PackTest, FileReaderHoldsNoFileAndFailsShortReads) {
  std::vector<uint8_t> pack = ThreeEntries().Build();
  Write("skin.qjr", pack);
  const int before = OpenFiles();
  PackFileReader r(Path("skin.qjr").c_str());
  ASSERT_TRUE(r.IsOpen());
  // Entry reads go back to the file, which is how the rewrite below reaches this reader.
  EXPECT_EQ(OpenFiles(), before);
  // The pack loses its last bytes after the index was read: the read of entry 1 comes up short.
  pack.resize(pack.size() - 3);
  Write("skin.qjr", pack);
  uint8_t buf[6];
  EXPECT_FALSE(r.ReadEntry(1, buf, sizeof buf));
  EXPECT_FALSE(r.LoadEntry(1));
  // BACK ends at byte 276, inside the 279 bytes left, and a buffer larger than the entry is
  // accepted.
  EXPECT_TRUE(r.ReadEntry(0, buf, sizeof buf));
}

TEST_F(PackTest, MissingPackGivesAClosedReader) {
  PackFileReader r(Path("none.qjr").c_str());
  EXPECT_FALSE(r.IsOpen());
  EXPECT_EQ(r.EntryCount(), 0u);
  EXPECT_TRUE(r.Path().empty());
  EXPECT_FALSE(r.LoadEntry(0));
  PackMemoryReader m(nullptr, 100);
  EXPECT_FALSE(m.IsOpen());
}

TEST_F(PackTest, MalformedPacksAreRefusedWhole) {
  const std::vector<uint8_t> good = ThreeEntries().Build();
  struct Mutation {
    const char* name;
    void (*apply)(std::vector<uint8_t>&);
  };
  // The entry count sits at byte 100 and the index count at 104; in a record the offset is at 12
  // and the size at 16. Bounds sums must not wrap: in 32 bits, 0xffffffff * 32 + 176 is 144 and
  // 0xfffffff0 + 0x20 is 0x10, and both would seem to fit in 282 bytes.
  const Mutation cases[] = {
      {"shorter than the header", [](std::vector<uint8_t>& p) { p.resize(175); }},
      {"index beyond the file", [](std::vector<uint8_t>& p) { Wr32(p, 104, 1000); }},
      {"index count near 2^32", [](std::vector<uint8_t>& p) { Wr32(p, 104, 0xffffffffu); }},
      {"entry count above index count", [](std::vector<uint8_t>& p) { Wr32(p, 100, 4); }},
      {"entry beyond the end", [](std::vector<uint8_t>& p) { Wr32(p, 176 + 32 + 16, 1000); }},
      {"offset plus size wraps",
       [](std::vector<uint8_t>& p) {
         Wr32(p, 176 + 12, 0xfffffff0u);
         Wr32(p, 176 + 16, 0x20);
       }},
  };
  for (const Mutation& m : cases) {
    SCOPED_TRACE(m.name);
    std::vector<uint8_t> bad = good;
    m.apply(bad);
    PackMemoryReader memory(bad.data(), bad.size());
    EXPECT_FALSE(memory.IsOpen());
    EXPECT_FALSE(memory.Error().empty());
    Write("bad.qjr", bad);
    PackFileReader file(Path("bad.qjr").c_str());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.EntryCount(), 0u);
  }
}

TEST_F(PackTest, EntryCountZeroYieldsNothing) {
  std::vector<uint8_t> pack = ThreeEntries().Build();
  // The entry count may be below the index count, as here with 0 against 3, but not above it.
  Wr32(pack, 100, 0);
  PackMemoryReader r(pack.data(), pack.size());
  ASSERT_TRUE(r.IsOpen());
  r.ResetIndex();
  EXPECT_EQ(r.GetEntry(), PackIndexEntry{});
  EXPECT_FALSE(r.NextEntry(0));
  uint8_t buf[8];
  EXPECT_FALSE(r.ReadEntry(0, buf, sizeof buf));
  // Records beyond the entry count are loaded but never handed out.
  EXPECT_EQ(r.IndexCount(), 3u);
}

TEST_F(PackTest, ClearForgetsTheIndex) {
  const std::vector<uint8_t> pack = ThreeEntries().Build();
  PackMemoryReader r(pack.data(), pack.size());
  r.Clear();
  EXPECT_EQ(r.EntryCount(), 0u);
  EXPECT_EQ(r.IndexCount(), 0u);
  EXPECT_FALSE(r.LoadEntry(0));
}

}  // namespace
