// Drives the proxy handshake machine with replies from the input, in reads no larger than what
// each step asks for, and also through the Base64 decoder.
// Input: [type 1..4][operation 1..2][credentials flag][read size][reply bytes].
#include "net/proxy_handshake.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int type = 1 + data[0] % 4;
  const int operation = 1 + data[1] % 2;
  const bool credentials = data[2] & 1;
  const size_t read = 1 + data[3] % 16;
  data += 4;
  size -= 4;

  const bool byName = size > 0 && (data[0] & 1);
  ProxyHandshake handshake(type, operation, byName ? "target.example" : "", byName ? 0 : 0x7F000001,
                           31353, credentials, "user", "password");
  handshake.Start();
  size_t at = 0;
  // Every step takes at least one byte, so the loop ends with the input.
  while (at < size && !handshake.Ended()) {
    const size_t n = std::min({read, handshake.Wanted(), size - at});
    if (n == 0) break;
    ProxyHandshake::Result r = handshake.Feed(data + at, n);
    at += n;
    if (r == ProxyHandshake::kSend) handshake.TakeOutput();
    if (r == ProxyHandshake::kFailed || r == ProxyHandshake::kConnected ||
        r == ProxyHandshake::kAccepted)
      break;
  }

  CBase64 b64;
  std::vector<uint8_t> out;
  b64.DecodeBytes(std::vector<uint8_t>(data, data + size), out);
  return 0;
}
