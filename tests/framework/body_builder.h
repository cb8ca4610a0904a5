// Builds a notification or answer body byte by byte for the tests: little-endian words,
// NUL-padded texts and whole records at their offsets.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace fwtest {

class BodyBuilder {
 public:
  explicit BodyBuilder(size_t size) : bytes_(size, 0) {}
  BodyBuilder& Word(size_t offset, int32_t value) {
    Grow(offset + 4);
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
  }
  // The text's bytes without a terminator (the body is zero-filled around it).
  BodyBuilder& Text(size_t offset, std::string_view text) {
    Grow(offset + text.size());
    std::memcpy(bytes_.data() + offset, text.data(), text.size());
    return *this;
  }
  BodyBuilder& Bytes(size_t offset, const uint8_t* data, size_t size) {
    Grow(offset + size);
    std::memcpy(bytes_.data() + offset, data, size);
    return *this;
  }
  template <typename R>
  BodyBuilder& Put(size_t offset, const R& r) {
    return Bytes(offset, r.data(), r.size());
  }
  BodyBuilder& Fill(size_t offset, size_t size, uint8_t value) {
    Grow(offset + size);
    std::memset(bytes_.data() + offset, value, size);
    return *this;
  }
  BodyBuilder& Resize(size_t size) {
    bytes_.resize(size, 0);
    return *this;
  }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void Grow(size_t n) {
    if (bytes_.size() < n) bytes_.resize(n, 0);
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace fwtest
