// ByteBuffer: a growable byte buffer with one cursor for reading and writing. The capacity
// starts at 32 bytes and doubles; the data is zero-filled when allocated and always keeps at
// least one spare byte behind the length.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class ByteBuffer {
 public:
  // The cursor starts at the beginning of the data.
  ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Writes n bytes at the cursor, growing first while the write would reach the capacity;
  // moves the cursor by n and adds n to the length. Returns the new length, or -1 with nothing
  // changed when the data would pass 0x3FFFFFFF bytes or the memory for growing is not there.
  int32_t Append(const void* src, uint32_t n);
  // data + offset when 0 <= offset <= length, else null.
  uint8_t* At(int32_t offset);
  uint8_t* GetData() { return data_.get(); }
  uint8_t* GetCursor() { return data_.get() + cursor_; }
  int32_t GetLength() const { return length_; }
  int32_t GetCapacity() const { return capacity_; }
  // Length 0, cursor at the start, the whole capacity zero-filled; the allocation stays.
  void Clear();
  // Cursor = data + min(pos, length) (a negative pos counts as 0); returns the cursor.
  uint8_t* Seek(int32_t pos);
  // Moves the cursor by n, kept within the allocation. Returns n.
  int32_t Skip(int32_t n);

 private:
  // Doubles the capacity; false (and nothing changed) when it cannot.
  bool Grow();

  int32_t length_ = 0;
  int32_t capacity_ = 0;
  std::unique_ptr<uint8_t[]> data_;
  int32_t cursor_ = 0;  // offset of the cursor in data_
};

}  // namespace engine
