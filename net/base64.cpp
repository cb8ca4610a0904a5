/*
 * Converts between bytes and Base64 text through one encoder and one decoder, which the class
 * methods wrap with their own container types and line length. Encoding takes 3 bytes at a time
 * into 4 characters; decoding gathers 6 bits per character until 4 make 3 bytes. The only shared
 * state is the decode table, built on first use and then only read.
 */
#include "net/base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFF;
// Both markers lie above 63, so they can't be mistaken for a character's 6-bit value.
constexpr uint8_t kSkip = 0xFE;
constexpr size_t kLineChars = 72;

const std::array<uint8_t, 256>& DecodeTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t;
    t.fill(kInvalid);
    for (uint8_t c : {'\t', '\n', '\r', ' '}) t[c] = kSkip;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return t;
  }();
  return table;
}

// Appends the Base64 characters of n bytes; a line end after every `lineChars` characters
// that are followed by more text (0: no line ends).
template <typename Out>
void EncodeInto(const uint8_t* p, size_t n, size_t lineChars, Out& out) {
  size_t column = 0;
  auto put = [&](char c) {
    // The break is written only when another character follows, so text never ends with one: 54
    // bytes give exactly 72 characters and no line end, while a 55th byte adds the break and 4
    // more.
    if (lineChars && column == lineChars) {
      out.push_back('\r');
      out.push_back('\n');
      column = 0;
    }
    out.push_back(static_cast<typename Out::value_type>(c));
    ++column;
  };
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t v = uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8 | p[i + 2];
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  if (n - i == 1) {
    // The 8 bits are filled up with zeros to 12, enough for two characters: the byte 0x4D gives 19
    // and 16, so "TQ==".
    uint32_t v = uint32_t{p[i]} << 16;
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put('=');
    put('=');
  } else if (n - i == 2) {
    uint32_t v = uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8;
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put('=');
  }
}

int DecodeInto(const uint8_t* p, size_t n, std::vector<uint8_t>& out) {
  const auto& table = DecodeTable();
  out.clear();
  uint32_t group = 0;
  int have = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = p[i];
    // Whatever follows the first "=" is not looked at. With 2 characters held, group has 12 bits
    // and the shift of 4 yields one byte; with 3 it has 18 bits, and shifts of 10 and 2 yield two.
    if (c == '=') {
      // Padding ends the text: a partial group of 2 or 3 characters still gives its bytes.
      if (have >= 2) out.push_back(static_cast<uint8_t>(group >> (have * 6 - 8)));
      if (have == 3) out.push_back(static_cast<uint8_t>(group >> 2));
      return 1;
    }
    uint8_t v = table[c];
    if (v == kSkip) continue;
    if (v == kInvalid) {
      out.clear();
      return 0;
    }
    group = group << 6 | v;
    if (++have == 4) {
      out.push_back(static_cast<uint8_t>(group >> 16));
      out.push_back(static_cast<uint8_t>(group >> 8));
      out.push_back(static_cast<uint8_t>(group));
      group = 0;
      have = 0;
    }
  }
  return have == 0 ? 1 : 0;
}

}  // namespace

void CBase64::InitDecodeTable() {
  // Calling this early is optional, as each decode fetches the table itself.
  DecodeTable();
}

int CBase64::DecodeString(std::string_view text, std::vector<uint8_t>& out) {
  return DecodeInto(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
}

int CBase64::DecodeBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  return DecodeInto(in.data(), in.size(), out);
}

int CBase64::EncodeToString(const std::vector<uint8_t>& in, std::string& out) {
  out.clear();
  EncodeInto(in.data(), in.size(), kLineChars, out);
  return 1;
}

// The two vectors must differ: out is cleared before in is measured, so passing one vector as both
// would give an empty result.
int CBase64::EncodeToBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  out.clear();
  EncodeInto(in.data(), in.size(), 0, out);
  return 1;
}

std::string CBase64::Encode(std::string_view bytes) {
  std::string out;
  EncodeInto(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, out);
  return out;
}
