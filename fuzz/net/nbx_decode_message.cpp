// Decodes the input as a reassembled message (route block and chunk list) and deciphers it with
// the standalone AES coder, as hall records are.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/nbx_codec.h"
#include "net/nbx_log.h"

namespace {

const uint8_t kKey[16] = {0x5e, 0x0c, 0x9a, 0x2b, 0x7d, 0x41, 0xf3, 0x86,
                          0xa9, 0xc0, 0xe2, 0x5b, 0x8d, 0x7f, 0x1a, 0x43};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Chunk faults are logged; keep the lines out of a file during long runs.
  static const bool quiet = (NbxLogInit(nullptr, kNbxLogLineEnd), true);
  (void)quiet;
  std::unique_ptr<NbxRouteBlock> route;
  std::unique_ptr<NbxMessage> message;
  if (DecodeMessage(data, size, &route, &message, kKey, 128, kNbxCodecAes, kNbxCodecZlib, 4000,
                    1 << 16)) {
    volatile uint32_t sink = message->length;
    (void)sink;
  }
  if (size <= 4096) {
    size_t n = 0;
    NbxAesCoder::Process(kKey, 128, data, size, nullptr, 0, &n, 0x102);
    std::vector<uint8_t> out(n);
    NbxAesCoder::Process(kKey, 128, data, size, out.data(), out.size(), &n, 0x102);
  }
  return 0;
}
