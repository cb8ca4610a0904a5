// NbxMessage: one request, reply or notification of the Nbx protocol, and NbxRouteBlock, the
// record that travels with a received message (socket, message id, reply flag, token).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/nbx_buffer.h"

// Ids of the messages made locally by a connection.
enum : uint32_t { kNbxMsgConnectionClosed = 1, kNbxMsgConnectionError = 2 };

struct NbxMessage {
  // Header words; word 1 is the request or notification id. Requests leave the others 0.
  uint32_t header[6] = {};
  uint32_t length = 0;              // bytes in data
  std::unique_ptr<uint8_t[]> data;  // null when length is 0

  uint32_t Id() const { return header[1]; }
};

struct NbxRouteBlock {
  int32_t socket = -1;       // the connection's socket handle
  uint32_t messageId = 0;    // frame header word 6
  uint32_t replyWanted = 0;  // frame header word 10
  uint32_t token = 0;        // connection token at reassembly
  uint32_t reserved[2] = {};
};

// Size of the route block on the wire (six little-endian words).
constexpr size_t kNbxRouteBlockSize = 24;
// Size of the plain message body without data: six header words and the length word.
constexpr size_t kNbxMessageBodyHead = 28;

// Frees the data block and leaves the message without data (the record itself stays).
void FreeMessageData(NbxMessage* message);
// Copies the header words and the length and makes a new copy of the data block.
void CopyMessage(NbxMessage* destination, const NbxMessage& source);
// Replaces the data with a copy of n bytes. Returns 1, or 0 when n does not fit the length word.
int SetMessageData(NbxMessage* message, const void* data, size_t n);

// Writes the plain message body: the six header words, the length word, the data.
void WriteMessageBody(const NbxMessage& message, NbxBuffer& out);
// Reads a plain message body. Fails on fewer than 28 bytes, a negative length word or one larger
// than the bytes that follow it. Bytes after the data are ignored.
int ReadMessageBody(const uint8_t* body, size_t n, NbxMessage* out);

void WriteRouteBlock(const NbxRouteBlock& route, uint8_t out[kNbxRouteBlockSize]);
NbxRouteBlock ReadRouteBlock(const uint8_t in[kNbxRouteBlockSize]);

// Little-endian words of the wire formats.
inline uint32_t NbxLoad32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void NbxStore32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
