// NbxBuffer: the network library's growable byte buffer. The capacity is always 0 or a multiple
// of 1024 bytes; removing bytes from the front keeps the capacity.
//
// The capacity callers see is the one the buffer's rules give (the largest size asked for,
// rounded up to 1024, or what Fit set). The block behind it may be larger: appends grow it
// geometrically, so that a buffer filled piece by piece is copied O(log n) times, not once per
// kilobyte.
#pragma once

#include <cstddef>
#include <cstdint>

class NbxBuffer {
 public:
  static constexpr size_t kBlock = 1024;

  NbxBuffer() = default;
  virtual ~NbxBuffer();
  NbxBuffer(const NbxBuffer&) = delete;
  NbxBuffer& operator=(const NbxBuffer&) = delete;
  NbxBuffer(NbxBuffer&& other) noexcept;
  NbxBuffer& operator=(NbxBuffer&& other) noexcept;

  // Bytes held; 0 without a block.
  size_t GetSize() const { return static_cast<size_t>(end_ - begin_); }
  size_t GetCapacity() const { return capacity_; }
  // begin + offset (nullptr without a block).
  uint8_t* GetData(size_t offset = 0) { return begin_ ? begin_ + offset : nullptr; }
  const uint8_t* GetData(size_t offset = 0) const { return begin_ ? begin_ + offset : nullptr; }

  // Empties the buffer; a buffer with less than 1024 bytes of capacity gets a 1024-byte block.
  void Clear();
  // When n exceeds the capacity: the capacity becomes n rounded up to 1024, contents kept.
  // Returns false only when the block cannot be had (n too large).
  bool Reserve(size_t n);
  // The same, but whenever n exceeds the size (the capacity, and the block, may also shrink
  // towards n).
  bool Fit(size_t n);
  // Adds n bytes at the end / in front. Returns n, or 0 when the buffer cannot grow.
  size_t Append(const void* source, size_t n);
  size_t Prepend(const void* source, size_t n);
  // Copies the first min(n, size) bytes to destination and removes them; n larger than the
  // capacity copies nothing and gives 0. Returns the count copied.
  size_t Read(void* destination, size_t n);
  // As Read, without copying.
  size_t Consume(size_t n);

 private:
  // Moves the contents into a new block of exactly `block` bytes (a multiple of 1024).
  bool Reallocate(size_t block);
  // Makes the capacity at least n; the block grows by at least half of itself when it must.
  bool Grow(size_t n);

  uint8_t* begin_ = nullptr;
  uint8_t* end_ = nullptr;
  size_t capacity_ = 0;   // what callers see
  size_t allocated_ = 0;  // the block's real size, never below capacity_
};
