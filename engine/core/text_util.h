// Small text and path helpers shared by the engine's modules. Text is GBK: a byte with its high
// bit set starts a two-byte character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// 'A'..'Z' to 'a'..'z' in place, leaving the second byte of every two-byte character alone.
void LowerCaseInPlace(char* text);

// The extension of the path's file name with its dot, in lower case ("" when none).
std::string GetFileExtLower(const char* path);
// The file name without folder and extension, letter case kept.
std::string GetFileBaseName(const char* path);
// The file name without folder, its extension lowered.
std::string GetFileNameLowerExt(const char* path);

// Decimal reading as atoi does it (leading blanks, optional sign, digits; 0 when none); a value
// beyond the 32-bit range saturates.
int32_t TextToInt(const char* text);

// With two or more double quotes, the text strictly between the first and the last one; else
// the text unchanged.
std::string StripQuotes(const char* text);

// Appends the comma-separated parts of text to out: every comma ends a part (empty parts
// included); the rest after the last comma is appended only when not empty. Returns out's size.
int32_t SplitCommaList(const char* text, std::vector<std::string>* out);

// "mm:ss" up to one hour inclusive, "hh:mm:ss" beyond.
std::string FormatDuration(uint32_t ms);

// A text with an integer and a boolean reading.
class StringValue {
 public:
  StringValue() = default;
  explicit StringValue(std::string text, uint8_t kind = 0, uint8_t flag = 0)
      : text_(std::move(text)), kind_(kind), flag_(flag) {}

  std::string GetText() const { return text_; }
  int32_t AsInt() const { return TextToInt(text_.c_str()); }
  // 1 for exactly "TRUE", 0 for exactly "FALSE", else AsInt().
  int32_t AsBool() const;
  void SetKind(uint8_t kind, uint8_t flag) {
    kind_ = kind;
    flag_ = flag;
  }
  uint8_t Kind() const { return kind_; }
  uint8_t Flag() const { return flag_; }

  // The comma split of SplitCommaList, each part a value of kind 5, flag 0. Returns out's size.
  static int32_t SplitValueList(const char* text, std::vector<StringValue>* out);

 private:
  std::string text_;
  uint8_t kind_ = 0;
  uint8_t flag_ = 0;
};

}  // namespace engine
