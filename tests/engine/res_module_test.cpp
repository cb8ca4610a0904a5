/*
 * Registers loose files, packs and in-memory bytes with a ResourceModule and checks which records
 * result, what they load and what survives removal or unloading. Inputs are written to a scratch
 * folder, added by path, then looked up by the key of the resource name, whose ending may differ
 * from the file's: a.png is found as a.imge. Registration and loading are separate steps, so
 * several tests change the file, the pack or the record between them. The module runs without a
 * core until the last test, which needs one to carry an error report.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/core/res_key.h"
#include "engine/resources/pack.h"
#include "engine/resources/resource_module.h"
#include "engine/resources/resource_names.h"
#include "tests/engine/res_fixtures.h"

namespace {

using engine::MakeResKey;
using engine::PackWriter;
using engine::ResKey;
using engine::ResourceModule;
using engine::ResourceRecord;
using restest::Bytes;

// Records keep type and kind as 32-bit hashes of the extension, dot included and in lower case, so
// expected values go through the same hash.
uint32_t Hash(const char* s) {
  return static_cast<uint32_t>(engine::RSHash(s));
}

class ResourceModuleTest : public restest::ScratchDir {
 protected:
  // The name is relative to the scratch folder. An alias replaces the title only; type and kind
  // still come from the real file's extension.
  ResKey AddFile(const std::string& name, const char* alias = nullptr) {
    ResKey key;
    module.AddFile(&key, Path(name).c_str(), alias);
    return key;
  }
  std::string Loaded(const char* name) {
    ResourceRecord* r = module.LoadResource(MakeResKey(name));
    if (r == nullptr) return "<none>";
    EXPECT_EQ(r->data[r->size], 0) << "loaded bytes end with a 0 byte";
    return std::string(reinterpret_cast<const char*>(r->data.get()), r->size);
  }

  // Each test gets a fresh module. As a member of the derived class it is destroyed before the
  // scratch folder in the base, so it lets go of its files before the folder is removed.
  ResourceModule module;
};

TEST_F(ResourceModuleTest, NamesTypesAndKindsOfLooseFiles) {
  struct Case {
    const char* file;
    const char* alias;
    const char* name;
    const char* type;
    const char* kind;
  };
  // For tune.MID the extension is lowered to .mid for the type, while the name's ending and the
  // kind both become .sound. For readme.txt only the name's ending changes, to .text, and the kind
  // stays .txt.
  const Case cases[] = {
      {"Back.PNG", nullptr, "Back.imge", ".png", ".imge"},
      {"Back.PNG", "card", "card.imge", ".png", ".imge"},
      {"save.dat", nullptr, "save.dat", ".dat", ".dat"},       // no kind: kind is the type
      {"readme.txt", nullptr, "readme.text", ".txt", ".txt"},  // a name ending, no kind row
      {"tune.MID", nullptr, "tune.sound", ".mid", ".sound"},
      {"noext", nullptr, "noext", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.alias ? c.alias : ""));
    Write(c.file, Bytes("x"));
    const ResKey key = AddFile(c.file, c.alias);
    EXPECT_EQ(key, MakeResKey(c.name));
    const ResourceRecord* r = module.FindRecord(key);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, Hash(c.type));
    EXPECT_EQ(r->kind, Hash(c.kind));
    EXPECT_EQ(r->flags, 0x11u);
  }
  // Titles keep their case.
  EXPECT_TRUE(module.HasResource(MakeResKey("Back.imge")));
  // Only the extension is folded to lower case; the title goes into the key as written, so
  // Back.PNG cannot be found as back.imge.
  EXPECT_FALSE(module.HasResource(MakeResKey("back.imge")));
}

TEST_F(ResourceModuleTest, LooseFilesLoadWholeAndHoldNoFileOpen) {
  // The count includes the directory listing's own entries and descriptor, so only a comparison
  // with a later count means anything.
  const int before = OpenFiles();
  for (int i = 0; i < 20; ++i) {
    const std::string number = std::to_string(i);
    const std::string name = "f" + number + ".txt";
    Write(name, Bytes("text " + number));
    AddFile(name);
  }
  EXPECT_EQ(OpenFiles(), before);
  // Adding a file leaves the size at 0; the first load fills it in, here 6 for "text 3".
  EXPECT_EQ(module.FindRecord(MakeResKey("f3.text"))->size, 0u);  // not measured yet
  EXPECT_EQ(Loaded("f3.text"), "text 3");
  EXPECT_EQ(module.FindRecord(MakeResKey("f3.text"))->size, 6u);
  EXPECT_EQ(OpenFiles(), before);
  // Registering the same path again leaves one record.
  const size_t count = module.Count();
  AddFile("f3.txt");
  EXPECT_EQ(module.Count(), count);
  // A file that cannot be opened gives the zero key and no record.
  EXPECT_EQ(AddFile("missing.png"), (ResKey{0, 0, 0}));
  EXPECT_EQ(module.Count(), count);
}

TEST_F(ResourceModuleTest, PackEntriesNeverReplaceKnownKeys) {
  Write("back.png", Bytes("loose back"));
  Write("face.png", Bytes("loose face"));
  AddFile("back.png");
  AddFile("face.png");
  PackWriter w;
  for (const char* n : {"back.png", "face.png", "a.png", "b.wav", "c.txt"}) {
    ASSERT_TRUE(w.AddFile(n, Bytes(std::string("packed ") + n)));
  }
  Write("skin.qjr", w.Build());
  // The two fives differ in origin: the return value counts all five pack entries, two of them
  // skipped, while the table holds two loose files plus three new records.
  EXPECT_EQ(module.AddPackFile(Path("skin.qjr").c_str()), 5u);  // every entry walked
  EXPECT_EQ(module.Count(), 5u);                                // three added
  EXPECT_EQ(Loaded("back.imge"), "loose back");
  EXPECT_EQ(Loaded("b.sound"), "packed b.wav");
  EXPECT_EQ(module.FindRecord(MakeResKey("a.imge"))->flags, 0x21u);
  EXPECT_EQ(module.FindRecord(MakeResKey("c.text"))->kind, Hash(".txt"));

  // A second pack with a duplicate inside: the first record of a key wins.
  PackWriter dup;
  // AddEntry takes a finished key, which lets the test put the same key in one pack twice.
  dup.AddEntry(MakeResKey("d.imge"), Hash(".png"), Bytes("first"));
  dup.AddEntry(MakeResKey("d.imge"), Hash(".png"), Bytes("second"));
  Write("dup.qjr", dup.Build());
  EXPECT_EQ(module.AddPackFile(Path("dup.qjr").c_str()), 2u);
  EXPECT_EQ(Loaded("d.imge"), "first");
}

// The reverse order of the test above: a loose file added after the pack does take over the key.
// Replacing that one record must not cut off face.imge, which still reads from the same pack.
TEST_F(ResourceModuleTest, LooseFileReplacesPackEntryAndThePackStaysReadable) {
  PackWriter w;
  w.AddFile("back.png", Bytes("packed back"));
  w.AddFile("face.png", Bytes("packed face"));
  Write("skin.qjr", w.Build());
  module.AddPackFile(Path("skin.qjr").c_str());
  Write("back.png", Bytes("loose"));
  AddFile("back.png");
  EXPECT_EQ(Loaded("back.imge"), "loose");
  EXPECT_EQ(Loaded("face.imge"), "packed face");
}

// A size of 0 means "not measured yet" for a loose file, which is then read whole. For a pack
// entry it is the real length and must give no bytes.
TEST_F(ResourceModuleTest, EmptyPackEntryIsEmptyNotTheWholePack) {
  PackWriter w;
  w.AddFile("empty.png", {});
  w.AddFile("full.png", Bytes("abc"));
  Write("skin.qjr", w.Build());
  module.AddPackFile(Path("skin.qjr").c_str());
  EXPECT_EQ(Loaded("empty.imge"), "");
  EXPECT_EQ(Loaded("full.imge"), "abc");
}

TEST_F(ResourceModuleTest, TruncatedPackFailsTheShortRead) {
  PackWriter w;
  w.AddFile("a.png", Bytes("aaaa"));
  w.AddFile("b.png", Bytes("bbbb"));
  std::vector<uint8_t> pack = w.Build();
  Write("skin.qjr", pack);
  module.AddPackFile(Path("skin.qjr").c_str());
  // The pack is cut after registration, so its entries are already known and only the later read
  // comes up short. The damaged entry gives null, not a partial buffer, and the other entry still
  // loads.
  pack.resize(pack.size() - 2);
  Write("skin.qjr", pack);
  EXPECT_EQ(module.LoadResource(MakeResKey("b.imge")), nullptr);
  EXPECT_EQ(Loaded("a.imge"), "aaaa");
}

TEST_F(ResourceModuleTest, PacksInMemoryAreCopiedAtOnce) {
  PackWriter w;
  w.AddFile("a.png", Bytes("AAA"));
  w.AddFile("b.ogg", Bytes("BB"));
  std::vector<uint8_t> pack = w.Build();
  EXPECT_EQ(module.AddPackMemory(pack.data(), pack.size()), 2u);
  std::fill(pack.begin(), pack.end(), 0);  // the caller may drop the block
  EXPECT_EQ(Loaded("a.imge"), "AAA");
  EXPECT_EQ(Loaded("b.sound"), "BB");
  // With no source to read from, the copied bytes are the record's only data.
  EXPECT_EQ(module.FindRecord(MakeResKey("a.imge"))->source, nullptr);
  // No length, or a damaged block: nothing registered.
  EXPECT_EQ(module.AddPackMemory(nullptr, 0), 0u);
  std::vector<uint8_t> cut = w.Build();
  // One missing byte refuses the whole block, including entries that lie before the cut.
  EXPECT_EQ(module.AddPackMemory(cut.data(), cut.size() - 1), 0u);
}

TEST_F(ResourceModuleTest, GbkNamedEntriesAndFiles) {
  // Literals are GBK bytes; on disk the name is UTF-8, in the engine it is GBK again.
  PackWriter w;
  ASSERT_TRUE(w.AddFile("牌背.png", Bytes("card back")));
  Write("资源.qjr", w.Build());
  EXPECT_EQ(module.AddPackFile(Path("资源.qjr").c_str()), 1u);
  EXPECT_EQ(Loaded("牌背.imge"), "card back");
  Write("音效.wav", Bytes("boom"));
  // The pack counts as one file, not by its entries, and counts although it was already added
  // above.
  EXPECT_EQ(module.AddDirectory(dir_.c_str()), 2u);  // the pack and the sound
  EXPECT_EQ(Loaded("音效.sound"), "boom");
}

TEST_F(ResourceModuleTest, DirectoryCountsFilesItCannotOpen) {
  Write("a.png", Bytes("a"));
  Write("b.wav", Bytes("b"));
  // A dangling link is listed in the folder but cannot be opened. symlink is a system call, so it
  // takes the disk path, not the program form.
  ASSERT_EQ(symlink((linux_ + "/nowhere").c_str(), (linux_ + "/c.png").c_str()), 0);
  ASSERT_TRUE(plat::MakeDirectory(Path("sub")));
  Write("sub\\d.png", Bytes("d"));
  // The folder is passed without its trailing backslash here and with it in the test above; both
  // must work. The result 3 covers a, b and c, while only a and b get records.
  EXPECT_EQ(module.AddDirectory(dir_.substr(0, dir_.size() - 1).c_str()), 3u);
  EXPECT_EQ(module.Count(), 2u);
  EXPECT_FALSE(module.HasResource(MakeResKey("d.imge")));  // sub-folders are not entered
  EXPECT_EQ(module.AddDirectory(Path("none").c_str()), 0u);
}

TEST_F(ResourceModuleTest, TakenDataReloadsOnlyFromFiles) {
  Write("a.png", Bytes("file"));
  AddFile("a.png");
  ResKey key;
  auto bytes = std::make_unique<uint8_t[]>(3);
  std::memcpy(bytes.get(), "mem", 3);
  module.AddData(&key, "m.bmp", std::move(bytes), 3);
  EXPECT_EQ(key, MakeResKey("m.imge"));
  EXPECT_EQ(std::memcmp(module.GetResourceData(key), "mem", 3), 0);

  ResourceRecord* r = module.LoadResource(MakeResKey("a.imge"));
  // Moving the data out leaves the record in place with a null pointer, which makes the next load
  // go back to the file.
  std::unique_ptr<uint8_t[]> taken = std::move(r->data);
  EXPECT_EQ(Loaded("a.imge"), "file");  // loaded again from its file
  ResourceRecord* m = module.LoadResource(key);
  taken = std::move(m->data);
  EXPECT_EQ(module.GetResourceData(key), nullptr);  // data in memory is gone once taken
  EXPECT_EQ(module.LoadResource(MakeResKey("unknown")), nullptr);
}

TEST_F(ResourceModuleTest, RemoveAndUnload) {
  Write("a.png", Bytes("a"));
  Write("b.png", Bytes("b"));
  AddFile("a.png");
  AddFile("b.png");
  // The folder part is dropped and the extension mapped as when adding, so this path matches
  // a.imge though no folder x exists.
  module.RemoveResourceByName("x\\a.PNG");  // a file of that name: a.imge
  EXPECT_FALSE(module.HasResource(MakeResKey("a.imge")));
  module.RemoveResource(MakeResKey("nothing"));  // unknown: nothing happens

  Write("c.png", Bytes("c"));
  AddFile("c.png");
  // c.imge is loaded before the unload and b.imge is not, which gives the checks below one record
  // of each sort.
  EXPECT_EQ(Loaded("c.imge"), "c");
  EXPECT_TRUE(module.Unload());
  // Loaded data stays; records that would read a file yield nothing after the unload.
  EXPECT_EQ(Loaded("c.imge"), "c");
  EXPECT_EQ(Loaded("b.imge"), "<none>");
  // Unloading keeps the record itself, so a key being known does not promise that its data can be
  // loaded.
  EXPECT_TRUE(module.HasResource(MakeResKey("b.imge")));
}

TEST_F(ResourceModuleTest, ModuleMessagesAndIdentity) {
  Write("a.png", Bytes("a"));
  const std::string path = Path("a.png");
  // Adding a file by message answers 0 on success, whereas the folder and pack messages below
  // answer with a count.
  EXPECT_EQ(
      module.OnMessage(engine::kMsgAddResourceFile, reinterpret_cast<uintptr_t>(path.c_str()), 0),
      0);
  EXPECT_TRUE(module.HasResource(MakeResKey("a.imge")));
  EXPECT_EQ(module.OnMessage(1042, 0, 0), engine::kEngineOk);
  EXPECT_EQ(
      module.OnMessage(engine::kMsgScanResourceDir, reinterpret_cast<uintptr_t>(dir_.c_str()), 0),
      1);
  PackWriter w;
  w.AddFile("m.png", Bytes("m"));
  const std::vector<uint8_t> pack = w.Build();
  EXPECT_EQ(module.OnMessage(engine::kMsgAddPackMemory, reinterpret_cast<uintptr_t>(pack.data()),
                             pack.size()),
            1);
  EXPECT_EQ(
      module.OnMessage(engine::kMsgAddPackMemory, reinterpret_cast<uintptr_t>(pack.data()), 0),
      0);  // a block without its length is refused
  EXPECT_EQ(module.GetID(), 1001u);
  EXPECT_STREQ(module.GetName(), "ResourceModule");
}

// Records what the error listener receives.
class Listener : public engine::EngineModule {
 public:
  bool Load() override { return true; }
  bool Unload() override { return true; }
  bool OnTick() override { return true; }
  uint32_t GetID() const override { return engine::kErrorListenerId; }
  const char* GetName() const override { return "Listener"; }
  // Nothing is kept here, because the test pops the message from the module's queue itself.
  int32_t OnMessage(uint32_t, uintptr_t, uintptr_t) override { return engine::kEngineOk; }
};

TEST_F(ResourceModuleTest, FailedPackIsReportedToTheErrorListener) {
  engine::GameCore core;
  auto owned = std::make_unique<ResourceModule>();
  // The core takes ownership of both modules, so the raw pointers are taken before the move and
  // are good only while the core lives.
  ResourceModule* res = owned.get();
  ASSERT_EQ(core.LoadModule(std::move(owned), true, false), engine::kEngineOk);
  auto listenerOwned = std::make_unique<Listener>();
  Listener* listener = listenerOwned.get();
  ASSERT_EQ(core.LoadModule(std::move(listenerOwned), false, false), engine::kEngineOk);

  const std::string missing = Path("none.qjr");
  EXPECT_EQ(res->AddPackFile(missing.c_str()), 0u);
  core.Tick();
  ASSERT_GE(listener->Queue().Size(), 1u);
  const engine::ModuleMessage m = listener->Queue().Pop();
  EXPECT_EQ(m.code, engine::kMsgModuleFault);
  // The message carries a pointer to its text, not the text itself, so it is copied into a string
  // while the core is still alive. The text names the pack by the full path that was passed in.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.w)), "资源包" + missing + "加载失败!");
}

}  // namespace
