#include "engine/core/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace engine {

namespace {
constexpr int32_t kFirstCapacity = 32;
constexpr int64_t kMaxLength = 0x3FFFFFFF;
}  // namespace

ByteBuffer::ByteBuffer() : data_(new (std::nothrow) uint8_t[kFirstCapacity]()) {
  capacity_ = data_ ? kFirstCapacity : 0;
}

bool ByteBuffer::Grow() {
  if (capacity_ > kMaxLength) return false;
  const int32_t bigger = capacity_ > 0 ? capacity_ * 2 : kFirstCapacity;
  std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[bigger]());
  if (!grown) return false;
  if (capacity_ > 0) std::memcpy(grown.get(), data_.get(), static_cast<size_t>(capacity_));
  data_ = std::move(grown);
  capacity_ = bigger;
  return true;
}

int32_t ByteBuffer::Append(const void* src, uint32_t n) {
  // The write lands at the cursor, which Skip may have moved past the length: grow while either
  // end would reach the capacity. Growing puts the cursor back at the end of the data.
  // A write that cannot fit, or memory that cannot be had, leaves the buffer as it was.
  if (static_cast<int64_t>(std::max(length_, cursor_)) + n > kMaxLength) return -1;
  while (static_cast<int64_t>(std::max(length_, cursor_)) + n >= capacity_) {
    if (!Grow()) return -1;
    cursor_ = length_;
  }
  if (n) std::memcpy(data_.get() + cursor_, src, n);
  cursor_ += static_cast<int32_t>(n);
  length_ += static_cast<int32_t>(n);
  return length_;
}

uint8_t* ByteBuffer::At(int32_t offset) {
  if (offset < 0 || offset > length_) return nullptr;
  return data_.get() + offset;
}

void ByteBuffer::Clear() {
  length_ = 0;
  cursor_ = 0;
  if (data_) std::memset(data_.get(), 0, static_cast<size_t>(capacity_));
}

uint8_t* ByteBuffer::Seek(int32_t pos) {
  cursor_ = std::clamp(pos, 0, length_);
  return GetCursor();
}

int32_t ByteBuffer::Skip(int32_t n) {
  cursor_ =
      static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(cursor_) + n, 0, capacity_));
  return n;
}

}  // namespace engine
