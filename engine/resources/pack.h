// Resource packs (".qjr"): a 176-byte header, an index of 32-byte records keyed by the
// resources' ResKeys, and the resources' bytes. PackFileReader reads the header and index of a
// pack file; PackMemoryReader does the same for a pack already in memory. Both check the index
// against the pack's length before anything is handed out, so a damaged pack is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/res_key.h"

namespace engine {

inline constexpr size_t kPackHeaderSize = 176;
inline constexpr size_t kPackIndexEntrySize = 32;
inline constexpr size_t kPackEntryCountOffset = 100;
inline constexpr size_t kPackIndexCountOffset = 104;

struct PackIndexEntry {
  ResKey key;           // of the resource's name: title plus kind ending
  uint32_t offset = 0;  // of the first byte, from the start of the pack
  uint32_t size = 0;
  uint32_t type = 0;  // RSHash of the file's extension, lower case, with its dot
  uint32_t unused0 = 0;
  uint32_t unused1 = 0;

  friend bool operator==(const PackIndexEntry&, const PackIndexEntry&) = default;
};

class PackFileReader {
 public:
  // Reads the header and index of the pack at path ('/' or '\' separators) and closes the file
  // again. A pack that cannot be opened or whose index does not fit it gives a closed reader.
  explicit PackFileReader(const char* path);
  virtual ~PackFileReader();
  PackFileReader(const PackFileReader&) = delete;
  PackFileReader& operator=(const PackFileReader&) = delete;

  // Copies entry index into buffer. False for an index at or beyond the entry count, a buffer
  // smaller than the entry, or a read that does not deliver all of it.
  virtual bool ReadEntry(uint32_t index, uint8_t* buffer, uint32_t bufferSize) const;
  // A new buffer of exactly the entry's size holding its bytes; null on a closed reader, for an
  // index beyond the entry count and when the read fails.
  virtual std::unique_ptr<uint8_t[]> LoadEntry(uint32_t index) const;
  virtual bool IsOpen() const;

  void ResetIndex() { current_ = 0; }
  // Moves to the next entry of the given type (any type for 0). False when there is none; the
  // reader then stands on the last entry.
  bool NextEntry(uint32_t type);
  // The record at the current entry (all zero when the pack has no entries).
  PackIndexEntry GetEntry() const;
  uint32_t Current() const { return current_; }
  // Forgets the index; both counts become 0.
  void Clear();

  uint32_t EntryCount() const;
  uint32_t IndexCount() const;
  const std::string& Path() const { return path_; }
  // Why the pack was refused ("" when it was not).
  const std::string& Error() const { return error_; }

 protected:
  PackFileReader() = default;
  // Takes the header and index from a pack of packSize bytes whose first bytes are at data
  // (at least the header, and the index when it fits). False, with error_ set, when the index
  // or an entry reaches beyond the pack.
  bool TakeIndex(const uint8_t* data, size_t available, uint64_t packSize);

  std::vector<PackIndexEntry> index_;
  uint8_t header_[kPackHeaderSize] = {};
  std::string path_;
  std::string error_;
  uint32_t current_ = 0;
};

class PackMemoryReader : public PackFileReader {
 public:
  // base must stay valid while the reader is used; length is the pack's size in bytes.
  PackMemoryReader(const uint8_t* base, size_t length);
  ~PackMemoryReader() override;

  bool ReadEntry(uint32_t index, uint8_t* buffer, uint32_t bufferSize) const override;
  std::unique_ptr<uint8_t[]> LoadEntry(uint32_t index) const override;
  bool IsOpen() const override { return base_ != nullptr; }

 private:
  const uint8_t* base_ = nullptr;
};

// Builds pack images. Entries are laid out in the order they were added.
class PackWriter {
 public:
  // Adds a file's bytes under the name a loose file of that name gets (its title plus the kind
  // ending of its extension) with the type of its extension. False when a resource of the same
  // key was already added (the first one would shadow it) or the file name has no title.
  bool AddFile(const std::string& fileName, std::vector<uint8_t> data);
  // Adds bytes under a resource name as it stands (such as "back.imge") and a type word.
  bool AddNamed(const std::string& name, uint32_t type, std::vector<uint8_t> data);
  // Adds a record exactly as given, duplicates included.
  void AddEntry(const ResKey& key, uint32_t type, std::vector<uint8_t> data);
  // Adds a record under a resource name as it stands that points at the bytes of the entry
  // added earlier under `sharedName`: the pack holds those bytes once. False when the name's key
  // was already added or no entry has the shared name's key.
  bool AddShared(const std::string& name, uint32_t type, const std::string& sharedName);

  size_t Count() const { return entries_.size(); }
  bool Contains(const ResKey& key) const;
  // The whole pack image; empty when it would exceed 4 GB.
  std::vector<uint8_t> Build() const;
  // Writes the pack image to a file (program path form). True when written whole.
  bool Write(const std::string& path) const;

 private:
  struct Entry {
    ResKey key;
    uint32_t type;
    std::vector<uint8_t> data;
    int shares = -1;  // index of the entry whose bytes this record points at; -1: its own
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
