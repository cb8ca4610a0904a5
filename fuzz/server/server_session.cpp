// The session input of the local server, end to end: a sandbox room (one table, robots, a clock
// that moves only when the input says so) on 127.0.0.1, one client connection that has sent its
// greeting, and the input as what follows it. The input is a list of records:
//   u32 request id, u8 flags, u16 body length, body (all little-endian)
// flags bit 0 asks for a reply, bit 1 moves the clock on by 4 s first, bit 7 sends the body
// bytes as they are instead of as a framed, enciphered request (so the frame reader, the
// reassembly and the decoder see raw bytes too). The server must neither crash nor stop
// answering: after the input one more request is sent, and its reply or the server's close of
// the connection ends the run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/server/server_sandbox.h"
#include "tests/server/test_client.h"

namespace {

// One deck, the cards in order.
void AddDeck(fuzzserver::Sandbox& box) {
  std::array<int32_t, 54> deck;
  for (int i = 0; i < 54; ++i) deck[i] = i;
  box.room->SetDecks({deck});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzserver::Sandbox box;
  server::ServerConfig config;
  config.robotDelayMs = 0;
  config.dealAnimMs = 0;
  if (!box.Start(config, AddDeck)) return 0;
  servertest::TestClient client;
  if (!client.Connect(box.srv->Port())) return 0;
  size_t at = 0;
  bool raw = false;
  fuzzserver::Record record;
  for (size_t records = 0;
       records < fuzzserver::kMaxRecords && fuzzserver::NextRecord(data, size, &at, &record);
       ++records) {
    const uint32_t id = record.id;
    const uint8_t flags = record.flags;
    const std::vector<uint8_t>& body = record.body;
    if (flags & 0x2) box.clock.Advance(4000);
    if (flags & 0x80) {
      raw = true;
      if (!client.SendRaw(body.data(), body.size())) break;
      continue;
    }
    // A request that gets no reply, or a closed connection, ends the input.
    if (!client.Request(id, body, (flags & 0x1) != 0, fuzzserver::kReplyWaitMs)) break;
  }
  // The server still answers, or it closed the connection on purpose. (After raw bytes a frame
  // may still be waiting for its rest, which would swallow the check.)
  if (!raw && !client.Request(201001, {}, true, 3000) && !client.WaitClosed(100)) __builtin_trap();
  return 0;
}
