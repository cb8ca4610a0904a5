/*
 * Reads and builds packs whose numbers are little-endian 32-bit words. Both readers pass through
 * TakeIndex, which fills header_ and index_ once its bounds checks hold; path_ or base_ is set
 * after that and marks the reader as open. Entries are then walked with GetEntry and NextEntry,
 * which share the position current_, or fetched by number through ReadEntry and LoadEntry. The
 * file reader opens its file again for each read, while the memory reader copies from the caller's
 * block. On the writing side entries gather in a list, and Build lays them out in one pass that
 * relies on an owner of bytes coming before the records that share them.
 */
#include "engine/resources/pack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/resources/resource_names.h"
#include "platform/fs.h"

namespace engine {
namespace {

// Assembles the word byte by byte, so p needs no alignment and the result does not depend on the
// machine's byte order: 01 02 00 00 gives 0x0201, or 513.
uint32_t Rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Wr32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Pack paths are kept the engine's way: at most 259 characters, '\' separators.
std::string EnginePath(const char* path) {
  // A null path becomes an empty one, which the file reader's constructor takes as a pack that
  // stays closed.
  std::string p = path ? path : "";
  if (p.size() > 259) p.resize(259);
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const std::string& path) {
  const std::string onDisk = plat::ToLinuxPath(path);
  // The directory test is needed because fopen in "rb" mode can succeed on a directory under
  // Linux, and the failure would then show up only at the first read.
  if (onDisk.empty() || plat::IsDirectory(path)) return nullptr;
  return File(std::fopen(onDisk.c_str(), "rb"));
}

bool ReadAt(std::FILE* f, uint64_t offset, uint8_t* out, size_t size) {
  // Checked before the cast, since a larger offset would turn negative as a signed off_t.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  // A zero-size read succeeds without calling fread, so out may be null then.
  return size == 0 || std::fread(out, 1, size, f) == size;
}

}  // namespace

PackFileReader::PackFileReader(const char* path) {
  const std::string enginePath = EnginePath(path);
  if (enginePath.empty()) return;
  File f = OpenForReading(enginePath);
  if (!f) return;
  uint64_t size = 0;
  if (!plat::GetFileSize(enginePath, size)) return;
  uint8_t header[kPackHeaderSize];
  if (size < kPackHeaderSize || !ReadAt(f.get(), 0, header, kPackHeaderSize)) {
    error_ = "shorter than its header";
    EngineLog("pack %s refused: %s", enginePath.c_str(), error_.c_str());
    return;
  }
  // The index is read only when it fits the file, so its allocation is bounded by the file.
  const uint64_t indexBytes =
      static_cast<uint64_t>(Rd32(header + kPackIndexCountOffset)) * kPackIndexEntrySize;
  // The subtraction cannot wrap, as size is at least the header by now. In a pack of 1000 bytes
  // 824 remain after the header: 25 records (800 bytes) fit, 26 (832 bytes) are refused.
  if (indexBytes > size - kPackHeaderSize) {
    error_ = "index beyond the end of the pack";
    EngineLog("pack %s refused: %s", enginePath.c_str(), error_.c_str());
    return;
  }
  std::vector<uint8_t> bytes(kPackHeaderSize + indexBytes);
  std::memcpy(bytes.data(), header, kPackHeaderSize);
  if (!ReadAt(f.get(), kPackHeaderSize, bytes.data() + kPackHeaderSize, indexBytes)) {
    error_ = "short read of the index";
    EngineLog("pack %s refused: %s", enginePath.c_str(), error_.c_str());
    return;
  }
  // path_ is set only on success, and IsOpen() tests path_, so each earlier return leaves a closed
  // reader.
  if (TakeIndex(bytes.data(), bytes.size(), size)) {
    path_ = enginePath;
  } else {
    EngineLog("pack %s refused: %s", enginePath.c_str(), error_.c_str());
  }
}

PackFileReader::~PackFileReader() {
  Clear();
}

// Works on local data until the last check has passed, then commits header_, index_ and current_
// together. A refused pack therefore leaves the reader's counts and index as they were, with
// error_ giving the reason.
bool PackFileReader::TakeIndex(const uint8_t* data, size_t available, uint64_t packSize) {
  if (available < kPackHeaderSize || packSize < kPackHeaderSize) {
    error_ = "shorter than its header";
    return false;
  }
  const uint32_t entries = Rd32(data + kPackEntryCountOffset);
  const uint32_t records = Rd32(data + kPackIndexCountOffset);
  const uint64_t indexBytes = static_cast<uint64_t>(records) * kPackIndexEntrySize;
  if (indexBytes > packSize - kPackHeaderSize || kPackHeaderSize + indexBytes > available) {
    error_ = "index beyond the end of the pack";
    return false;
  }
  // The index may hold more records than there are entries, but not fewer; EntryCount() can then
  // bound an access to index_.
  if (entries > records) {
    error_ = "entry count above the index count";
    return false;
  }
  std::vector<PackIndexEntry> index(records);
  for (uint32_t i = 0; i < records; ++i) {
    const uint8_t* r = data + kPackHeaderSize + static_cast<size_t>(i) * kPackIndexEntrySize;
    PackIndexEntry& e = index[i];
    e.key = {Rd32(r), Rd32(r + 4), Rd32(r + 8)};
    e.offset = Rd32(r + 12);
    e.size = Rd32(r + 16);
    e.type = Rd32(r + 20);
    e.unused0 = Rd32(r + 24);
    e.unused1 = Rd32(r + 28);
    // The sum is made in 64 bits because it could wrap in 32: offset 0xffffffff with size 2 would
    // come out as 1 and pass. Records past the entry count are kept but not checked, which is why
    // the read methods refuse them by EntryCount(). An empty entry may sit exactly at the end of
    // the pack.
    if (i<entries&& static_cast<uint64_t>(e.offset) + e.size> packSize) {
      error_ = "entry " + std::to_string(i) + " reaches beyond the end of the pack";
      return false;
    }
  }
  std::memcpy(header_, data, kPackHeaderSize);
  index_ = std::move(index);
  current_ = 0;
  return true;
}

uint32_t PackFileReader::EntryCount() const {
  return Rd32(header_ + kPackEntryCountOffset);
}
uint32_t PackFileReader::IndexCount() const {
  return Rd32(header_ + kPackIndexCountOffset);
}

bool PackFileReader::IsOpen() const {
  return !path_.empty();
}

bool PackFileReader::ReadEntry(uint32_t index, uint8_t* buffer, uint32_t bufferSize) const {
  if (!IsOpen() || index >= EntryCount() || index >= index_.size()) return false;
  const PackIndexEntry& e = index_[index];
  // A larger buffer is accepted and its tail left untouched; a null one is accepted only for an
  // empty entry.
  if (bufferSize < e.size || (buffer == nullptr && e.size > 0)) return false;
  File f = OpenForReading(path_);
  return f && ReadAt(f.get(), e.offset, buffer, e.size);
}

std::unique_ptr<uint8_t[]> PackFileReader::LoadEntry(uint32_t index) const {
  if (!IsOpen() || index >= EntryCount() || index >= index_.size()) return nullptr;
  const uint32_t size = index_[index].size;
  // The buffer starts uninitialised because ReadEntry must fill all of it or the buffer is
  // dropped. An empty entry still gives a non-null pointer, so null means failure.
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(size);
  if (!ReadEntry(index, buffer.get(), size)) return nullptr;
  return buffer;
}

// The search starts after the current entry, so a full walk handles GetEntry() first and then
// calls this, as in a do/while loop.
bool PackFileReader::NextEntry(uint32_t type) {
  const uint32_t count = std::min<uint32_t>(EntryCount(), static_cast<uint32_t>(index_.size()));
  for (uint32_t i = current_ + 1; i < count; ++i) {
    if (type == 0 || index_[i].type == type) {
      current_ = i;
      return true;
    }
  }
  // With 3 entries and no match after entry 0, the position becomes 2. An empty pack is left
  // alone, since count - 1 would wrap to 0xffffffff.
  if (count > 0) current_ = count - 1;
  return false;
}

PackIndexEntry PackFileReader::GetEntry() const {
  if (current_ >= index_.size() || current_ >= EntryCount()) return {};
  return index_[current_];
}

// Zeroing the header brings both counts to 0, so ReadEntry and LoadEntry refuse any index
// afterwards. path_ and error_ are left as they are.
void PackFileReader::Clear() {
  index_.clear();
  index_.shrink_to_fit();
  std::memset(header_, 0, sizeof header_);
  current_ = 0;
}

PackMemoryReader::PackMemoryReader(const uint8_t* base, size_t length) {
  if (base == nullptr) return;
  // The whole block is at hand, so its length serves both as the bytes available and as the pack's
  // size.
  if (TakeIndex(base, length, length)) {
    base_ = base;
  } else {
    EngineLog("pack at %p refused: %s", static_cast<const void*>(base), error_.c_str());
  }
}

PackMemoryReader::~PackMemoryReader() = default;

bool PackMemoryReader::ReadEntry(uint32_t index, uint8_t* buffer, uint32_t bufferSize) const {
  if (!IsOpen() || index >= EntryCount() || index >= index_.size()) return false;
  const PackIndexEntry& e = index_[index];
  if (bufferSize < e.size || (buffer == nullptr && e.size > 0)) return false;
  // Needs no bounds check here: TakeIndex has already compared offset plus size with the block's
  // length.
  if (e.size > 0) std::memcpy(buffer, base_ + e.offset, e.size);
  return true;
}

std::unique_ptr<uint8_t[]> PackMemoryReader::LoadEntry(uint32_t index) const {
  if (!IsOpen() || index >= EntryCount() || index >= index_.size()) return nullptr;
  const uint32_t size = index_[index].size;
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(size);
  if (!ReadEntry(index, buffer.get(), size)) return nullptr;
  return buffer;
}

bool PackWriter::Contains(const ResKey& key) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.key == key; });
}

bool PackWriter::AddFile(const std::string& fileName, std::vector<uint8_t> data) {
  if (GetFileBaseName(fileName.c_str()).empty()) return false;
  return AddNamed(ResourceNameOfFile(fileName.c_str()), ResourceTypeOfFile(fileName.c_str()),
                  std::move(data));
}

bool PackWriter::AddNamed(const std::string& name, uint32_t type, std::vector<uint8_t> data) {
  const ResKey key = MakeResKey(name.c_str());
  if (Contains(key)) return false;
  AddEntry(key, type, std::move(data));
  return true;
}

// Skips the duplicate check that AddNamed makes before calling it.
void PackWriter::AddEntry(const ResKey& key, uint32_t type, std::vector<uint8_t> data) {
  entries_.push_back(Entry{key, type, std::move(data)});
}

bool PackWriter::AddShared(const std::string& name, uint32_t type, const std::string& sharedName) {
  const ResKey key = MakeResKey(name.c_str());
  const ResKey target = MakeResKey(sharedName.c_str());
  if (Contains(key)) return false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].key != target) continue;
    // Point at the owner of the bytes, so a share of a share needs no chain.
    const int owner = entries_[i].shares >= 0 ? entries_[i].shares : static_cast<int>(i);
    // The record carries no bytes of its own, so Build adds nothing for it beyond its index
    // record. If entry 1 shares entry 0 and entry 2 names entry 1, entry 2 also stores owner 0.
    entries_.push_back(Entry{key, type, {}, owner});
    return true;
  }
  return false;
}

std::vector<uint8_t> PackWriter::Build() const {
  uint64_t total = kPackHeaderSize + static_cast<uint64_t>(entries_.size()) * kPackIndexEntrySize;
  for (const Entry& e : entries_) total += e.data.size();
  // Offsets and sizes are 32-bit words, so this limit is what makes the narrowing casts below
  // lossless. Empty can stand for failure because even a pack without entries has its 176 header
  // bytes.
  if (total > 0xffffffffu) return {};
  std::vector<uint8_t> out(static_cast<size_t>(total));
  const uint32_t count = static_cast<uint32_t>(entries_.size());
  Wr32(out.data() + kPackEntryCountOffset, count);
  Wr32(out.data() + kPackIndexCountOffset, count);
  // Example: A with 10 bytes, B sharing A, and C with 5 bytes. The data starts at 176 + 3 * 32 =
  // 272, so A and B both get offset 272 and size 10, C gets 282, and the image ends at 287.
  uint32_t offset = static_cast<uint32_t>(kPackHeaderSize + count * kPackIndexEntrySize);
  std::vector<uint32_t> offsets(count);
  for (uint32_t i = 0; i < count; ++i) {
    const Entry& e = entries_[i];
    // A shared record repeats the place and size of the bytes it points at (added before it).
    const Entry& owner = e.shares >= 0 ? entries_[static_cast<size_t>(e.shares)] : e;
    const uint32_t at = e.shares >= 0 ? offsets[static_cast<size_t>(e.shares)] : offset;
    offsets[i] = at;
    uint8_t* r = out.data() + kPackHeaderSize + static_cast<size_t>(i) * kPackIndexEntrySize;
    Wr32(r, e.key.rs);
    Wr32(r + 4, e.key.js);
    Wr32(r + 8, e.key.h31);
    Wr32(r + 12, at);
    Wr32(r + 16, static_cast<uint32_t>(owner.data.size()));
    Wr32(r + 20, e.type);
    // A shared record must not advance offset, or the next entry's bytes would no longer lie where
    // its record says.
    if (e.shares >= 0) continue;
    if (!e.data.empty()) std::memcpy(out.data() + offset, e.data.data(), e.data.size());
    offset += static_cast<uint32_t>(e.data.size());
  }
  return out;
}

bool PackWriter::Write(const std::string& path) const {
  const std::vector<uint8_t> image = Build();
  if (image.empty()) return false;
  return plat::WriteFileBytes(path, image.data(), image.size());
}

}  // namespace engine
