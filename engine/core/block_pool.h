// BlockPool: a chunked first-fit allocator for the small records that the modules make many
// times per frame (event copies, draw records, timed actions, input snapshots). Blocks come out
// of large zero-filled chunks, a free is a push on the chunk's free list, and Reset returns every
// block at once. Chunks go back to the heap only when the pool is destroyed.
#pragma once

#include <cstdint>

namespace engine {

class BlockPool {
 public:
  // Bytes of overhead in front of every block's data.
  static constexpr uint32_t kBlockHeader = 8;

  BlockPool(uint32_t blockSize, uint32_t blocksPerChunk);
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // A block of n data bytes (first fit over the chunks in order; a new chunk when none has
  // room). Data of a fresh chunk is zero; a reused block keeps its old bytes. Every data address
  // is 8-byte aligned. Null when the block cannot be had (a size beyond 4 GiB with its header,
  // or no memory for a new chunk); callers check.
  void* Alloc(uint32_t n);
  // Gives a block back; a pointer that lies in none of this pool's chunks is ignored.
  void Free(void* p);
  // Gives every block back at once; chunks and the chunk size stay.
  void Reset();

  uint32_t Reserved() const { return reserved_; }
  uint32_t FreeBytes() const { return free_; }
  uint32_t ChunkSize() const { return chunkSize_; }
  uint32_t ChunkCount() const { return chunkCount_; }

  // Process-wide counters over every pool: chunk bytes, and bytes handed out (requested sizes).
  static uint64_t BytesReserved();
  static uint64_t BytesInUse();

 private:
  struct Chunk;
  Chunk* AddChunk(uint32_t size);
  void* TakeFrom(Chunk* chunk, uint32_t n);

  uint32_t reserved_ = 0;
  uint32_t free_ = 0;
  uint32_t chunkSize_ = 0;
  uint32_t chunkCount_ = 0;
  Chunk* first_ = nullptr;
};

}  // namespace engine
