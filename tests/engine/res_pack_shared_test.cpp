// Pack records that share their bytes: the writer stores the bytes once and points every
// sharing record at them; the readers and the resource module hand each record the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/res_key.h"
#include "engine/resources/pack.h"
#include "engine/resources/resource_module.h"
#include "tests/engine/res_fixtures.h"

namespace {

using engine::MakeResKey;
using engine::PackFileReader;
using engine::PackMemoryReader;
using engine::PackWriter;
using engine::ResourceModule;
using restest::Bytes;

uint32_t Wav() {
  return static_cast<uint32_t>(engine::RSHash(".wav"));
}

// "boom.sound" with bytes of its own, two records sharing them (one through the other), and
// an entry after them.
PackWriter SharedPack() {
  PackWriter w;
  EXPECT_TRUE(w.AddNamed("boom.sound", Wav(), Bytes("BOOM!")));
  EXPECT_TRUE(w.AddShared("boom4.sound", Wav(), "boom.sound"));
  EXPECT_TRUE(w.AddShared("boom5.sound", Wav(), "boom4.sound"));
  EXPECT_TRUE(w.AddNamed("tick.sound", Wav(), Bytes("tk")));
  return w;
}

std::string Entry(const PackFileReader& r, uint32_t i) {
  const auto bytes = r.LoadEntry(i);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), r.GetEntry().size) : "";
}

class SharedPackTest : public restest::ScratchDir {};

TEST_F(SharedPackTest, BytesAreStoredOnceAndEveryRecordReadsThem) {
  const std::vector<uint8_t> image = SharedPack().Build();
  // Header, four records, and "BOOM!" and "tk" once each.
  ASSERT_EQ(image.size(), 176u + 4 * 32u + 5 + 2);
  Write("shared.qjr", image);

  PackMemoryReader memory(image.data(), image.size());
  PackFileReader file(Path("shared.qjr").c_str());
  for (PackFileReader* r : {static_cast<PackFileReader*>(&memory), &file}) {
    ASSERT_TRUE(r->IsOpen());
    ASSERT_TRUE(r->Error().empty()) << r->Error();
    ASSERT_EQ(r->EntryCount(), 4u);
    const char* const expected[] = {"BOOM!", "BOOM!", "BOOM!", "tk"};
    r->ResetIndex();
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(Entry(*r, i), expected[i]) << i;
      if (i < 3) r->NextEntry(0);
    }
    r->ResetIndex();
    const uint32_t boomAt = r->GetEntry().offset;
    r->NextEntry(0);
    EXPECT_EQ(r->GetEntry().offset, boomAt);
    EXPECT_EQ(r->GetEntry().key, MakeResKey("boom4.sound"));
  }
}

TEST_F(SharedPackTest, TheResourceModuleRegistersEverySharingRecord) {
  const std::vector<uint8_t> image = SharedPack().Build();
  Write("shared.qjr", image);
  struct Case {
    const char* name;
    const char* bytes;
  } const cases[] = {{"boom.sound", "BOOM!"},
                     {"boom4.sound", "BOOM!"},
                     {"boom5.sound", "BOOM!"},
                     {"tick.sound", "tk"}};
  ResourceModule fromFile, fromMemory;
  ASSERT_EQ(fromFile.AddPackFile(Path("shared.qjr").c_str()), 4u);
  ASSERT_EQ(fromMemory.AddPackMemory(image.data(), image.size()), 4u);
  for (ResourceModule* m : {&fromFile, &fromMemory}) {
    for (const Case& c : cases) {
      const uint8_t* data = m->GetResourceData(MakeResKey(c.name));
      ASSERT_NE(data, nullptr) << c.name;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(data)), c.bytes) << c.name;
    }
    // Each record holds its own copy: removing one leaves the others whole.
    m->RemoveResource(MakeResKey("boom.sound"));
    const uint8_t* left = m->GetResourceData(MakeResKey("boom4.sound"));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(left)), "BOOM!");
  }
}

TEST(SharedPackWriter, RefusesATakenNameAndAnUnknownTarget) {
  PackWriter w;
  ASSERT_TRUE(w.AddNamed("boom.sound", Wav(), Bytes("BOOM!")));
  EXPECT_FALSE(w.AddShared("boom.sound", Wav(), "boom.sound"));   // the name is taken
  EXPECT_FALSE(w.AddShared("boom4.sound", Wav(), "none.sound"));  // nothing to share
  EXPECT_EQ(w.Count(), 1u);
}

}  // namespace
