/*
 * Keeps one record per resource key and reads the bytes behind it when they are first asked for.
 * AddFile and the pack file walk store just a path, plus a place and size for pack entries;
 * AddData and AddPackMemory store the bytes themselves. LoadResource is the single point where a
 * record with a source gets its bytes, and GetResourceData goes through it. A loose file or
 * handed-over block replaces a record of the same key, whereas a pack entry gives way to it, so
 * the order of registration decides which one is found.
 */
#include "engine/resources/resource_module.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/resources/pack.h"
#include "engine/resources/resource_names.h"
#include "platform/fs.h"

namespace engine {
namespace {

// The 65th failure report drops the oldest one, after which its text pointer must no longer be
// read.
constexpr size_t kKeptReports = 64;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const std::string& path) {
  if (path.empty() || plat::IsDirectory(path)) return nullptr;
  const std::string onDisk = plat::ToLinuxPath(path);
  if (onDisk.empty()) return nullptr;
  return File(std::fopen(onDisk.c_str(), "rb"));
}

// A buffer of size + 1 bytes whose last byte is 0.
std::unique_ptr<uint8_t[]> TerminatedBuffer(uint32_t size) {
  // The size is widened before 1 is added, so the largest 32-bit size does not wrap to an empty
  // buffer.
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size) + 1);
  buffer[size] = 0;
  return buffer;
}

}  // namespace

ResourceModule::ResourceModule() = default;
ResourceModule::~ResourceModule() = default;

bool ResourceModule::Unload() {
  // The records themselves stay, so HasResource still answers true for them; without a source,
  // LoadResource can return only bytes already held.
  for (auto& [key, record] : resources_) record.source.reset();
  packs_.clear();
  return true;
}

int32_t ResourceModule::OnMessage(uint32_t code, uintptr_t w, uintptr_t l) {
  switch (code) {
    case kMsgAddResourceFile: {
      ResKey key;
      AddFile(&key, reinterpret_cast<const char*>(w), nullptr);
      // Answers 0 whether or not the file was registered; the key is dropped, so a sender that
      // needs to know must call AddFile directly.
      return 0;
    }
    case kMsgScanResourceDir:
      return static_cast<int32_t>(AddDirectory(reinterpret_cast<const char*>(w)));
    case kMsgAddPackFile:
      return static_cast<int32_t>(AddPackFile(reinterpret_cast<const char*>(w)));
    case kMsgAddPackMemory:
      return static_cast<int32_t>(AddPackMemory(reinterpret_cast<const uint8_t*>(w), l));
    default:
      return kEngineOk;
  }
}

ResKey* ResourceModule::AddFile(ResKey* out, const char* path, const char* alias) {
  *out = ResKey{0, 0, 0};
  if (path == nullptr) return out;
  // The file must be readable now; it is opened again whenever its bytes are loaded.
  if (!OpenForReading(path)) return out;
  ResourceRecord record;
  record.key = MakeResKey(ResourceNameOfFile(path, alias).c_str());
  record.type = ResourceTypeOfFile(path);
  record.kind = KindOfType(record.type);
  record.source = std::make_shared<const std::string>(path);
  record.flags = kResourceOwnsSource | kResourceLoose;
  // The key is copied out because the record is moved into the map before the key is returned.
  const ResKey key = record.key;
  // emplace leaves an existing record in place, so the old one has to go first for the new file to
  // win. Pointers to the old record or its bytes end here.
  RemoveResource(key);
  resources_.emplace(key, std::move(record));
  *out = key;
  return out;
}

ResKey* ResourceModule::AddData(ResKey* out, const char* name, std::unique_ptr<uint8_t[]> data,
                                uint32_t size) {
  ResourceRecord record;
  const char* n = name ? name : "";
  record.key = MakeResKey(ResourceNameOfFile(n).c_str());
  record.type = ResourceTypeOfFile(n);
  record.kind = KindOfType(record.type);
  record.flags = kResourceOwnsSource | kResourceLoose;
  record.size = size;
  // No source is set, so these bytes cannot be loaded again: once a caller moves them out,
  // LoadResource returns null for this key.
  record.data = std::move(data);
  const ResKey key = record.key;
  RemoveResource(key);
  resources_.emplace(key, std::move(record));
  *out = key;
  return out;
}

uint32_t ResourceModule::AddDirectory(const char* folder) {
  std::string base = folder ? folder : "";
  // File names are appended directly to base, so it needs a separator; an empty folder is passed
  // on as it is.
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  std::vector<plat::DirEntry> entries;
  if (!plat::ListDirectory(base, "*.*", entries)) return 0;
  uint32_t count = 0;
  for (const plat::DirEntry& e : entries) {
    if (e.isDirectory) continue;
    ResKey key;
    AddFile(&key, (base + e.name).c_str(), nullptr);
    ++count;
  }
  return count;
}

void ResourceModule::ReportPackFailure(std::string text) {
  EngineLog("%s", text.c_str());
  reports_.push_back(std::move(text));
  if (reports_.size() > kKeptReports) reports_.pop_front();
  // The pointer goes to the stored copy, not to the parameter, which is gone when the call
  // returns. A deque keeps its other elements in place when one is added at the back or removed at
  // the front, so pointers posted earlier stay valid while their text is kept.
  PostEvent(kErrorListenerId, kMsgModuleFault, reinterpret_cast<uintptr_t>(reports_.back().c_str()),
            0);
}

uint32_t ResourceModule::AddPackFile(const char* path) {
  PackFileReader reader(path);
  if (!reader.IsOpen()) {
    char text[320];
    std::snprintf(text, sizeof text, "资源包%s加载失败!", path ? path : "");
    ReportPackFailure(text);
    return 0;
  }
  // One string is shared by all records of this pack, in the form the reader normalised it to.
  auto source = std::make_shared<const std::string>(reader.Path());
  uint32_t walked = 0;
  bool added = false;
  reader.ResetIndex();
  // Without this test the loop body would run once on an empty pack and register the all-zero
  // record that GetEntry() then returns.
  if (reader.EntryCount() > 0) {
    do {
      const PackIndexEntry e = reader.GetEntry();
      ++walked;
      // In a do/while loop, continue still evaluates the condition, so the walk moves on. Known
      // entries count as walked: a pack of 5 entries with 2 known keys returns 5 and adds 3
      // records.
      if (resources_.count(e.key)) continue;  // a known key keeps its record
      ResourceRecord record;
      record.key = e.key;
      record.type = e.type;
      record.kind = KindOfType(e.type);
      record.source = source;
      record.flags = kResourceOwnsSource | kResourcePackEntry;
      record.offset = e.offset;
      record.size = e.size;
      resources_.emplace(e.key, std::move(record));
      added = true;
    } while (reader.NextEntry(0));
  }
  // A pack that contributed no record is not listed, so registering the same pack twice leaves
  // PackCount() unchanged.
  if (added) packs_.push_back(std::move(source));
  return walked;
}

uint32_t ResourceModule::AddPackMemory(const uint8_t* block, size_t length) {
  PackMemoryReader reader(block, length);
  if (!reader.IsOpen()) {
    char text[64];
    std::snprintf(text, sizeof text, "资源包%" PRIxPTR "加载失败!",
                  reinterpret_cast<uintptr_t>(block));
    ReportPackFailure(text);
    return 0;
  }
  uint32_t walked = 0;
  reader.ResetIndex();
  if (reader.EntryCount() > 0) {
    do {
      const PackIndexEntry e = reader.GetEntry();
      ++walked;
      if (resources_.count(e.key)) continue;
      ResourceRecord record;
      record.key = e.key;
      record.type = e.type;
      record.kind = KindOfType(e.type);
      record.flags = kResourceOwnsSource | kResourcePackEntry;
      record.offset = e.offset;
      record.size = e.size;
      record.data = TerminatedBuffer(e.size);
      // The reader has checked that each entry lies within length, so the copy stays inside the
      // block.
      if (e.size > 0) std::memcpy(record.data.get(), block + e.offset, e.size);
      resources_.emplace(e.key, std::move(record));
    } while (reader.NextEntry(0));
  }
  return walked;
}

bool ResourceModule::HasResource(const ResKey& key) const {
  return resources_.count(key) != 0;
}

const ResourceRecord* ResourceModule::FindRecord(const ResKey& key) const {
  auto it = resources_.find(key);
  return it == resources_.end() ? nullptr : &it->second;
}

// The pointer belongs to the record: it ends when the record is removed or replaced, or when
// ReleaseData frees the bytes.
uint8_t* ResourceModule::GetResourceData(const ResKey& key) {
  ResourceRecord* record = LoadResource(key);
  return record ? record->data.get() : nullptr;
}

ResourceRecord* ResourceModule::LoadResource(const ResKey& key) {
  auto it = resources_.find(key);
  if (it == resources_.end()) return nullptr;
  ResourceRecord& r = it->second;
  // Bytes already held are returned without touching the file, so a change on disk goes unseen
  // until ReleaseData drops them.
  if (r.data) return &r;
  if (!r.source) return nullptr;
  File f = OpenForReading(*r.source);
  if (!f) {
    EngineLog("resource file %s cannot be opened", r.source->c_str());
    return nullptr;
  }
  // A pack entry keeps the offset and size from the index, as measuring its source would give the
  // length of the whole pack.
  if (!r.IsPackEntry()) {
    // A loose file is read whole; its length is measured now.
    uint64_t length = 0;
    if (!plat::GetFileSize(*r.source, length) || length > plat::kMaxWholeFileBytes) {
      EngineLog("resource file %s cannot be measured or is too large", r.source->c_str());
      return nullptr;
    }
    r.size = static_cast<uint32_t>(length);
    r.offset = 0;
  }
  auto buffer = TerminatedBuffer(r.size);
  if (fseeko(f.get(), static_cast<off_t>(r.offset), SEEK_SET) != 0 ||
      (r.size > 0 && std::fread(buffer.get(), 1, r.size, f.get()) != r.size)) {
    EngineLog("short read of resource %s at %u", r.source->c_str(), r.offset);
    return nullptr;
  }
  // Stored only after a complete read, so a failed one leaves data null and the next request tries
  // again.
  r.data = std::move(buffer);
  return &r;
}

void ResourceModule::ReleaseData(const ResKey& key) {
  auto it = resources_.find(key);
  // A record without a source keeps its bytes, since freeing them would lose the resource for
  // good. After Unload this holds for every record that existed then.
  if (it == resources_.end() || !it->second.source) return;
  it->second.data.reset();
}

void ResourceModule::RemoveResourceByName(const char* name) {
  RemoveResource(MakeResKey(ResourceNameOfFile(name ? name : "").c_str()));
}

void ResourceModule::RemoveResource(const ResKey& key) {
  resources_.erase(key);
}

}  // namespace engine
