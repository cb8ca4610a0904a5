/*
 * Copies messages and converts them and route blocks to and from little-endian bytes.
 * SetMessageData is the one place that allocates data, so CopyMessage and ReadMessageBody both go
 * through it and each message owns its own block.
 */
#include "net/nbx_message.h"

#include <cstring>
#include <limits>

void FreeMessageData(NbxMessage* message) {
  if (!message) return;
  message->data.reset();
  message->length = 0;
}

void CopyMessage(NbxMessage* destination, const NbxMessage& source) {
  if (!destination || destination == &source) return;
  std::memcpy(destination->header, source.header, sizeof(source.header));
  // A source without a data block is copied as empty, whatever its length field says.
  SetMessageData(destination, source.data.get(), source.data ? source.length : 0);
}

int SetMessageData(NbxMessage* message, const void* data, size_t n) {
  // The limit is that of a signed 32-bit value, because ReadMessageBody rejects a length word that
  // is negative when signed.
  if (!message || n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  if (n == 0 || !data) {
    FreeMessageData(message);
    return 1;
  }
  // The new block is filled before the old one is released, so data may point into the message's
  // own block.
  auto block = std::make_unique<uint8_t[]>(n);
  std::memcpy(block.get(), data, n);
  message->data = std::move(block);
  message->length = static_cast<uint32_t>(n);
  return 1;
}

void WriteMessageBody(const NbxMessage& message, NbxBuffer& out) {
  uint8_t head[kNbxMessageBodyHead];
  for (int i = 0; i < 6; ++i) NbxStore32(head + 4 * i, message.header[i]);
  uint32_t length = message.data ? message.length : 0;
  NbxStore32(head + 24, length);
  out.Reserve(out.GetSize() + sizeof(head) + length);
  out.Append(head, sizeof(head));
  if (length) out.Append(message.data.get(), length);
}

int ReadMessageBody(const uint8_t* body, size_t n, NbxMessage* out) {
  if (!body || !out || n < kNbxMessageBodyHead) return 0;
  int32_t length = static_cast<int32_t>(NbxLoad32(body + 24));
  // n is at least 28 here, so the subtraction cannot wrap; a 40-byte body allows up to 12 data
  // bytes. The output is untouched until this check passes.
  if (length < 0 || static_cast<size_t>(length) > n - kNbxMessageBodyHead) return 0;
  for (int i = 0; i < 6; ++i) out->header[i] = NbxLoad32(body + 4 * i);
  return SetMessageData(out, body + kNbxMessageBodyHead, static_cast<size_t>(length));
}

// Offsets must match ReadRouteBlock. A socket of -1 travels as 0xFFFFFFFF and is cast back there.
void WriteRouteBlock(const NbxRouteBlock& route, uint8_t out[kNbxRouteBlockSize]) {
  NbxStore32(out, static_cast<uint32_t>(route.socket));
  NbxStore32(out + 4, route.messageId);
  NbxStore32(out + 8, route.replyWanted);
  NbxStore32(out + 12, route.token);
  NbxStore32(out + 16, route.reserved[0]);
  NbxStore32(out + 20, route.reserved[1]);
}

NbxRouteBlock ReadRouteBlock(const uint8_t in[kNbxRouteBlockSize]) {
  NbxRouteBlock route;
  route.socket = static_cast<int32_t>(NbxLoad32(in));
  route.messageId = NbxLoad32(in + 4);
  route.replyWanted = NbxLoad32(in + 8);
  route.token = NbxLoad32(in + 12);
  route.reserved[0] = NbxLoad32(in + 16);
  route.reserved[1] = NbxLoad32(in + 20);
  return route;
}
