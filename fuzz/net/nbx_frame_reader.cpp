// Feeds bytes to the frame reader and the reassembler, in reads of a size taken from the input,
// and decodes every message they complete.
// Input: [read size][u32 expected reply id][stream bytes].
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/nbx_codec.h"
#include "net/nbx_frame.h"
#include "net/nbx_log.h"

namespace {

const uint8_t kKey[16] = {0x5e, 0x0c, 0x9a, 0x2b, 0x7d, 0x41, 0xf3, 0x86,
                          0xa9, 0xc0, 0xe2, 0x5b, 0x8d, 0x7f, 0x1a, 0x43};

class DecodingSink : public NbxReassembler::Sink {
 public:
  void DeliverPush(const uint8_t* m, size_t n) override { Decode(m, n); }
  void DeliverReply(const uint8_t* m, size_t n) override { Decode(m, n); }

 private:
  static void Decode(const uint8_t* m, size_t n) {
    std::unique_ptr<NbxRouteBlock> route;
    std::unique_ptr<NbxMessage> message;
    if (DecodeMessage(m, n, &route, &message, kKey, 128, kNbxCodecAes, kNbxCodecZlib, 4000,
                      1 << 16)) {
      volatile uint32_t sink = message->length + route->messageId;
      (void)sink;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Chunk faults are logged; keep the lines out of a file during long runs.
  static const bool quiet = (NbxLogInit(nullptr, kNbxLogLineEnd), true);
  (void)quiet;
  if (size < 5) return 0;
  size_t step = data[0] ? data[0] : 1;
  uint32_t expected = NbxLoad32(data + 1);
  data += 5;
  size -= 5;
  DecodingSink sink;
  NbxReassembler assembler(sink, 1 << 16);
  NbxFrameReader reader(assembler, 4000);
  assembler.ExpectReply(expected);
  for (size_t at = 0; at < size; at += step) {
    size_t n = size - at < step ? size - at : step;
    reader.Feed(data + at, n);
  }
  return 0;
}
