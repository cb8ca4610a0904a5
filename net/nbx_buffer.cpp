/*
 * Holds bytes in one heap block, with begin_ and end_ marking the contents and capacity_ kept at
 * or below allocated_. Append and Prepend make room through Grow, which calls Reallocate when the
 * block itself is too small; Read and Consume shift the remaining bytes down to begin_. A pointer
 * from GetData may therefore be stale after a call that changes the buffer.
 */
#include "net/nbx_buffer.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Largest block the buffer will ask for; keeps the rounding below from overflowing.
constexpr size_t kMaxCapacity = size_t{1} << 40;

// 0 stays 0, 1 gives 1024 and 1025 gives 2048.
size_t RoundUpToBlock(size_t n) {
  return (n + NbxBuffer::kBlock - 1) / NbxBuffer::kBlock * NbxBuffer::kBlock;
}

}  // namespace

NbxBuffer::~NbxBuffer() {
  delete[] begin_;
}

NbxBuffer::NbxBuffer(NbxBuffer&& other) noexcept
    : begin_(std::exchange(other.begin_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      allocated_(std::exchange(other.allocated_, 0)) {}

NbxBuffer& NbxBuffer::operator=(NbxBuffer&& other) noexcept {
  if (this != &other) {
    delete[] begin_;
    begin_ = std::exchange(other.begin_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    allocated_ = std::exchange(other.allocated_, 0);
  }
  return *this;
}

bool NbxBuffer::Reallocate(size_t block) {
  uint8_t* fresh = new (std::nothrow) uint8_t[block];
  // The old block is released only after the copy, so a failed allocation leaves the contents and
  // pointers as they were.
  if (!fresh) return false;
  size_t size = GetSize();
  if (size) std::memcpy(fresh, begin_, size);
  delete[] begin_;
  begin_ = fresh;
  end_ = fresh + size;
  allocated_ = block;
  return true;
}

bool NbxBuffer::Grow(size_t n) {
  if (n <= capacity_) return true;
  if (n > kMaxCapacity) return false;
  size_t capacity = RoundUpToBlock(n);
  // With a 2048-byte block, a request for 2049 sets capacity_ to 3072 but takes a 4096-byte block,
  // so the next kilobyte needs no copy.
  if (capacity > allocated_) {
    // Doubling keeps a buffer filled piece by piece linear in its final size; when the doubled
    // block cannot be had, the exact one may still be.
    size_t doubled = allocated_ <= kMaxCapacity / 2 ? 2 * allocated_ : kMaxCapacity;
    if (doubled <= capacity || !Reallocate(doubled)) {
      if (!Reallocate(capacity)) return false;
    }
  }
  capacity_ = capacity;
  return true;
}

void NbxBuffer::Clear() {
  end_ = begin_;
  if (capacity_ < kBlock) Grow(kBlock);
}

bool NbxBuffer::Reserve(size_t n) {
  return Grow(n);
}

bool NbxBuffer::Fit(size_t n) {
  if (n <= GetSize()) return true;
  if (n > kMaxCapacity) return false;
  // An explicit size: the block is made to fit it exactly, smaller or larger.
  size_t capacity = RoundUpToBlock(n);
  // n is above the size here, so even a smaller block holds the contents.
  if (capacity != allocated_ && !Reallocate(capacity)) return false;
  capacity_ = capacity;
  return true;
}

size_t NbxBuffer::Append(const void* source, size_t n) {
  if (n == 0) return 0;
  size_t size = GetSize();
  if (n > kMaxCapacity - size || !Grow(size + n)) return 0;
  std::memcpy(end_, source, n);
  end_ += n;
  return n;
}

size_t NbxBuffer::Prepend(const void* source, size_t n) {
  if (n == 0) return 0;
  size_t size = GetSize();
  if (n > kMaxCapacity - size || !Grow(size + n)) return 0;
  // memmove, since the old and new places overlap when n is less than size.
  if (size) std::memmove(begin_ + n, begin_, size);
  std::memcpy(begin_, source, n);
  end_ += n;
  return n;
}

size_t NbxBuffer::Read(void* destination, size_t n) {
  // The limit is the capacity, not the size: with 100 bytes held in 1024, n of 1024 reads 100 but
  // 1025 gives 0.
  if (n > capacity_) return 0;
  size_t count = n < GetSize() ? n : GetSize();
  if (count && destination) std::memcpy(destination, begin_, count);
  return Consume(count);
}

size_t NbxBuffer::Consume(size_t n) {
  if (n > capacity_) return 0;
  size_t size = GetSize();
  size_t count = n < size ? n : size;
  if (count == 0) return 0;
  std::memmove(begin_, begin_ + count, size - count);
  end_ -= count;
  return count;
}
