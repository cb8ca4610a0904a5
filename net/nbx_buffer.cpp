#include "net/nbx_buffer.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Largest block the buffer will ask for; keeps the rounding below from overflowing.
constexpr size_t kMaxCapacity = size_t{1} << 40;

}  // namespace

NbxBuffer::~NbxBuffer() {
  delete[] begin_;
}

NbxBuffer::NbxBuffer(NbxBuffer&& other) noexcept
    : begin_(std::exchange(other.begin_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)) {}

NbxBuffer& NbxBuffer::operator=(NbxBuffer&& other) noexcept {
  if (this != &other) {
    delete[] begin_;
    begin_ = std::exchange(other.begin_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

bool NbxBuffer::Reallocate(size_t n) {
  if (n > kMaxCapacity) return false;
  size_t capacity = (n + kBlock - 1) / kBlock * kBlock;
  uint8_t* block = new (std::nothrow) uint8_t[capacity];
  if (!block) return false;
  size_t size = GetSize();
  if (size) std::memcpy(block, begin_, size);
  delete[] begin_;
  begin_ = block;
  end_ = block + size;
  capacity_ = capacity;
  return true;
}

void NbxBuffer::Clear() {
  if (capacity_ < kBlock) {
    end_ = begin_;
    Reallocate(kBlock);
  }
  end_ = begin_;
}

bool NbxBuffer::Reserve(size_t n) {
  return n <= capacity_ || Reallocate(n);
}

bool NbxBuffer::Fit(size_t n) {
  return n <= GetSize() || Reallocate(n);
}

size_t NbxBuffer::Append(const void* source, size_t n) {
  if (n == 0) return 0;
  size_t size = GetSize();
  if (n > kMaxCapacity - size || !Reserve(size + n)) return 0;
  std::memcpy(end_, source, n);
  end_ += n;
  return n;
}

size_t NbxBuffer::Prepend(const void* source, size_t n) {
  if (n == 0) return 0;
  size_t size = GetSize();
  if (n > kMaxCapacity - size || !Reserve(size + n)) return 0;
  if (size) std::memmove(begin_ + n, begin_, size);
  std::memcpy(begin_, source, n);
  end_ += n;
  return n;
}

size_t NbxBuffer::Read(void* destination, size_t n) {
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
