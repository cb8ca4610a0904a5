// Text conversions between the program's GBK strings and the UTF-8 that Linux, SDL and the font
// engine speak, plus the GBK-aware helpers the rest of the platform layer shares. The GBK side
// is converted as GB18030, which encodes every GBK character with the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Strict conversions: false (and `out` left empty) when the input holds a byte sequence that is
// not valid in its encoding.
bool GbkToUtf8(std::string_view gbk, std::string& out);
bool Utf8ToGbk(std::string_view utf8, std::string& out);

// Lenient conversions for display: every invalid or incomplete sequence becomes one '?'.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// True when the byte starts a two-byte GBK character.
inline bool IsGbkLeadByte(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}

// ASCII letters lowered; the second byte of a two-byte character is never touched (it may lie
// in the ASCII letter range).
std::string GbkLowerAscii(std::string_view text);

// Case-insensitive equality in the same sense as GbkLowerAscii.
bool GbkEqualsNoCase(std::string_view a, std::string_view b);

}  // namespace plat
