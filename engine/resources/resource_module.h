// ResourceModule (module 1001): every resource of the engine by name. Loose files, blocks of
// data handed over in memory, and the entries of resource packs (files or blocks in memory) are
// kept as one record each in a map keyed by ResKey. A resource's bytes are loaded on demand and
// kept until the record is removed or a caller takes them over.
//
// Files are opened only while their bytes are read: a record keeps the path of its loose file
// or pack, never an open stream, so the module holds no file open between calls.
//
// engine/resources/ uses only core/ (engine folders: core -> resources -> text -> graphics -> objects -> sound -> host).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_module.h"
#include "engine/core/res_key.h"

namespace engine {

// Record flags.
inline constexpr uint32_t kResourceOwnsSource = 0x01;
inline constexpr uint32_t kResourceLoose = 0x10;      // a loose file or data handed over
inline constexpr uint32_t kResourcePackEntry = 0x20;  // an entry of a pack (file or memory)

struct ResourceRecord {
  ResKey key;
  uint32_t type = 0;  // RSHash of the file's extension; a pack entry's type word
  uint32_t kind = 0;  // KindOfType(type)
  // The file the bytes are read from: the loose file or the pack; null for data held in memory.
  std::shared_ptr<const std::string> source;
  uint32_t flags = 0;
  uint32_t offset = 0;  // of the bytes in the source
  uint32_t size = 0;    // bytes; a loose file's is measured at its first load
  // The bytes once loaded: size + 1 bytes, the last one 0, for data the module loaded itself.
  // Callers may take the buffer over (std::move); a record with a source then loads again.
  std::unique_ptr<uint8_t[]> data;

  bool IsPackEntry() const { return (flags & kResourcePackEntry) != 0; }
};

class ResourceModule : public EngineModule {
 public:
  ResourceModule();
  ~ResourceModule() override;

  bool Load() override { return true; }
  // Forgets every file source: records keep the data they hold, the others yield nothing.
  bool Unload() override;
  bool OnTick() override { return true; }
  uint32_t GetID() const override { return kResourceModuleId; }
  const char* GetName() const override { return "ResourceModule"; }
  // 1038 AddFile (w = path), 1039 AddDirectory (w = folder), 1040 AddPackFile (w = path),
  // 1041 AddPackMemory (w = pack, l = its length in bytes); any other code: kEngineOk.
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t l) override;

  // Registers a loose file under alias (or its own title) plus its kind ending. The key, or
  // {0, 0, 0} when the file cannot be opened.
  virtual ResKey* AddFile(ResKey* out, const char* path, const char* alias);
  // Registers size bytes held in memory under the title of name; the module owns them.
  virtual ResKey* AddData(ResKey* out, const char* name, std::unique_ptr<uint8_t[]> data,
                          uint32_t size);
  // The same registration under the name the card-game layer uses for it.
  ResKey* AddMemoryFile(ResKey* out, const char* name, std::unique_ptr<uint8_t[]> data,
                        uint32_t size) {
    return AddData(out, name, std::move(data), size);
  }
  // AddFile for every file of the folder (sub-folders are not entered). The number of files
  // found, whether they could be opened or not.
  virtual uint32_t AddDirectory(const char* folder);
  // Registers every entry of a pack file whose key is not known yet. The number of entries
  // walked; 0 when the pack cannot be opened or is refused.
  virtual uint32_t AddPackFile(const char* path);
  // As AddPackFile for a pack of length bytes in memory; every new entry's bytes are copied at
  // once, so the block may be released when the call returns.
  virtual uint32_t AddPackMemory(const uint8_t* block, size_t length);
  virtual bool HasResource(const ResKey& key) const;
  // The record's bytes, loading them when needed; null when there are none.
  virtual uint8_t* GetResourceData(const ResKey& key);
  // The record with its bytes loaded; null for an unknown key and when nothing can be loaded.
  virtual ResourceRecord* LoadResource(const ResKey& key);
  // Frees the bytes a record holds when it can read them again from its file, so the next
  // request loads them afresh; bytes held only in memory are kept. An unknown key does nothing.
  void ReleaseData(const ResKey& key);
  virtual void RemoveResourceByName(const char* name);
  virtual void RemoveResource(const ResKey& key);

  // The record of a key as it stands, without loading (null when unknown).
  const ResourceRecord* FindRecord(const ResKey& key) const;
  size_t Count() const { return resources_.size(); }
  // Pack files that registered entries (each held by path, not open).
  size_t PackCount() const { return packs_.size(); }

 private:
  void ReportPackFailure(std::string text);

  std::map<ResKey, ResourceRecord, ResKeyOrder> resources_;
  std::vector<std::shared_ptr<const std::string>> packs_;
  // Texts of failure reports posted to the error listener: they must outlive the post until the
  // listener has read them on a later tick, so the latest ones are kept here.
  std::deque<std::string> reports_;
};

}  // namespace engine
