#include "engine/core/block_pool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace engine {

namespace {

std::atomic<uint64_t> g_bytesReserved{0};
std::atomic<uint64_t> g_bytesInUse{0};

// A block header inside a chunk's data: the block's data size and the offset of the next free
// block of the same chunk (kNone at the end of the list). Offsets instead of pointers keep the
// header at 8 bytes on every platform.
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct BlockHeader {
  uint32_t size;
  uint32_t nextFree;
};
static_assert(sizeof(BlockHeader) == BlockPool::kBlockHeader);

// Block layout is kept on 8-byte steps so that every data address stays aligned for records
// holding pointers or doubles; the counters still use the requested sizes.
inline uint32_t LayoutSize(uint32_t n) {
  return (n + 7u) & ~7u;
}

}  // namespace

struct BlockPool::Chunk {
  uint32_t size = 0;          // usable bytes of data
  uint32_t freeList = kNone;  // offset of the first free block
  Chunk* next = nullptr;
  unsigned char* data = nullptr;

  BlockHeader* At(uint32_t offset) { return reinterpret_cast<BlockHeader*>(data + offset); }
};

BlockPool::BlockPool(uint32_t blockSize, uint32_t blocksPerChunk)
    : chunkSize_((blockSize + kBlockHeader) * blocksPerChunk) {
  first_ = AddChunk(chunkSize_);
}

BlockPool::~BlockPool() {
  Chunk* c = first_;
  while (c) {
    Chunk* next = c->next;
    g_bytesReserved -= c->size;
    std::free(c->data);
    delete c;
    c = next;
  }
}

BlockPool::Chunk* BlockPool::AddChunk(uint32_t size) {
  if (size < kBlockHeader) size = kBlockHeader;
  auto* chunk = new (std::nothrow) Chunk;
  if (!chunk) return nullptr;
  chunk->size = size;
  // calloc gives zero-filled memory aligned for any scalar type.
  chunk->data = static_cast<unsigned char*>(std::calloc(size, 1));
  if (!chunk->data) {
    delete chunk;
    return nullptr;
  }
  chunk->freeList = 0;
  chunk->At(0)->size = size - kBlockHeader;
  chunk->At(0)->nextFree = kNone;
  g_bytesReserved += size;
  reserved_ += size;
  free_ += size;
  ++chunkCount_;
  if (!first_) {
    first_ = chunk;
  } else {
    Chunk* last = first_;
    while (last->next) last = last->next;
    last->next = chunk;
  }
  return chunk;
}

void* BlockPool::TakeFrom(Chunk* chunk, uint32_t n) {
  uint32_t* link = &chunk->freeList;
  while (*link != kNone) {
    const uint32_t offset = *link;
    BlockHeader* block = chunk->At(offset);
    if (block->size >= n) {
      const uint32_t used = LayoutSize(n);
      if (block->size >= used + kBlockHeader) {
        // Split: the rest becomes a free block right behind the taken data, in the taken
        // block's place in the free list.
        const uint32_t restOffset = offset + kBlockHeader + used;
        BlockHeader* rest = chunk->At(restOffset);
        rest->size = block->size - used - kBlockHeader;
        rest->nextFree = block->nextFree;
        *link = restOffset;
      } else {
        *link = block->nextFree;
      }
      block->size = n;
      block->nextFree = kNone;
      g_bytesInUse += n;
      free_ -= n;
      return chunk->data + offset + kBlockHeader;
    }
    link = &block->nextFree;
  }
  return nullptr;
}

void* BlockPool::Alloc(uint32_t n) {
  for (Chunk* c = first_; c; c = c->next) {
    if (void* p = TakeFrom(c, n)) return p;
  }
  // In 64 bits, so that a size near 4 GiB cannot wrap round to a small block.
  const uint64_t want = (static_cast<uint64_t>(n) + 7u) / 8u * 8u + kBlockHeader;
  if (want > 0xFFFFFFFFull) return nullptr;
  const uint32_t size = want > chunkSize_ ? static_cast<uint32_t>(want) : chunkSize_;
  Chunk* chunk = AddChunk(size);
  if (!chunk) return nullptr;
  if (chunkSize_ <= 0x7FFFFFFFu) chunkSize_ *= 2;
  return TakeFrom(chunk, n);
}

void BlockPool::Free(void* p) {
  if (!p) return;
  auto* bytes = static_cast<unsigned char*>(p);
  for (Chunk* c = first_; c; c = c->next) {
    if (bytes < c->data + kBlockHeader || bytes > c->data + c->size) continue;
    const uint32_t offset = static_cast<uint32_t>(bytes - c->data) - kBlockHeader;
    BlockHeader* block = c->At(offset);
    g_bytesInUse -= block->size;
    free_ += block->size;
    block->nextFree = c->freeList;
    c->freeList = offset;
    return;
  }
}

void BlockPool::Reset() {
  g_bytesInUse -= reserved_ - free_;
  for (Chunk* c = first_; c; c = c->next) {
    c->freeList = 0;
    c->At(0)->size = c->size - kBlockHeader;
    c->At(0)->nextFree = kNone;
  }
  free_ = reserved_;
}

uint64_t BlockPool::BytesReserved() {
  return g_bytesReserved.load();
}
uint64_t BlockPool::BytesInUse() {
  return g_bytesInUse.load();
}

}  // namespace engine
