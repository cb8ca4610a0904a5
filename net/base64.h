// CBase64: the RFC 4648 Base64 alphabet, used for the HTTP proxy's Basic credentials.
// Encoding pads the last group with "=" as the standard does; the text form breaks its lines
// after every 72 characters, the byte form never does. Decoding skips TAB, LF, CR and space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CBase64 {
 public:
  CBase64() = default;
  virtual ~CBase64() = default;

  // Builds the shared decode table (done once, on the first decode).
  virtual void InitDecodeTable();
  // Text (or bytes) to bytes. Returns 1 when the input is well formed: it ends at a group
  // boundary or with "=" (the bytes before the "=" are kept). A character outside the alphabet
  // gives 0 and an empty output; input that stops inside a group gives 0 with the bytes of the
  // complete groups.
  virtual int DecodeString(std::string_view text, std::vector<uint8_t>& out);
  virtual int DecodeBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
  // Bytes to text with a "\r\n" between lines of 72 characters. Returns 1.
  virtual int EncodeToString(const std::vector<uint8_t>& in, std::string& out);
  // Bytes to one unbroken run of Base64 characters. Returns 1.
  virtual int EncodeToBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);

  // One unbroken Base64 text of the given bytes.
  static std::string Encode(std::string_view bytes);
};
