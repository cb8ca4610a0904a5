// BodyView: a bounded, read-only view of a message body from the server (or a replay file).
// Every read names its offset and size and is checked against the bytes received: a field
// that lies (partly) outside the body reads as zero or as an empty text, never past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct BodyView {
  const uint8_t* data = nullptr;
  size_t length = 0;

  BodyView() = default;
  BodyView(const uint8_t* d, size_t n) : data(d), length(d != nullptr ? n : 0) {}

  // Whether the `size` bytes at `offset` lie inside the body.
  bool Has(size_t offset, size_t size) const {
    return offset <= length && size <= length - offset;
  }
  // Little-endian 32-bit word at a byte offset; 0 when it is not inside the body.
  int32_t Word(size_t offset) const {
    if (!Has(offset, 4)) return 0;
    const uint8_t* p = data + offset;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
  }
  uint32_t U32(size_t offset) const { return static_cast<uint32_t>(Word(offset)); }
  // The NUL-terminated text of a field of `field` bytes at `offset`: it stops at the first NUL,
  // at the field's end or at the body's end, whichever comes first, and holds whole characters.
  std::string Text(size_t offset, size_t field) const {
    if (offset >= length) return {};
    size_t n = 0;
    const size_t limit = field < length - offset ? field : length - offset;
    while (n < limit && data[offset + n] != 0) ++n;
    // A two-byte character cut by the field's or the body's end is left out.
    size_t whole = 0;
    while (whole < n) {
      const size_t step = data[offset + whole] > 0x80 ? 2 : 1;
      if (whole + step > n) break;
      whole += step;
    }
    return std::string(reinterpret_cast<const char*>(data + offset), whole);
  }
  const uint8_t* At(size_t offset) const { return offset <= length ? data + offset : nullptr; }
};

