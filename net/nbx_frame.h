// Nbx frames on the TCP stream: [u32 N][52-byte header][u32 L][L fragment bytes], N = L + 56,
// one frame per piece of a message's chunk list, guarded by an optional CRC-32. The writer
// numbers messages and fragments; the reader cuts a byte stream into checked frames whatever
// the read boundaries; the reassembler joins fragments into messages, pushed messages and
// replies apart. None of them needs a socket.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "net/nbx_buffer.h"
#include "net/nbx_codec.h"

constexpr size_t kNbxFrameHeaderSize = 52;
// Bytes of a frame besides its fragment: the length word, the header and the fragment length.
constexpr size_t kNbxFrameOverhead = 60;

enum : uint32_t { kNbxFramePush = 1, kNbxFrameReply = 2 };

struct NbxFrameHeader {
  uint32_t kind = 0;     // 1 on what this side sends; 1 push, 2 reply when received
  uint32_t serial = 0;   // fragment serial of the peer, from 1
  uint32_t crcFlag = 0;  // 1 when crc holds the frame's CRC-32
  uint32_t crc = 0;      // over the whole frame with crcFlag and crc taken as 0
  uint32_t reserved4 = 0;
  uint32_t reserved5 = 0;
  uint32_t messageId = 0;      // from 1; a reply carries its request's id
  uint32_t fragmentIndex = 0;  // 1, 2, ... within the message
  uint32_t lastFlag = 0;       // 1 on the message's last fragment
  uint32_t reserved9 = 0;
  uint32_t replyWanted = 0;  // 1 when the sender waits for a reply
  uint32_t reserved11 = 0;
  uint32_t reserved12 = 0;
};

void WriteFrameHeader(const NbxFrameHeader& header, uint8_t out[kNbxFrameHeaderSize]);
NbxFrameHeader ReadFrameHeader(const uint8_t in[kNbxFrameHeaderSize]);

// The standard CRC-32 (zlib's crc32); 0 for no data.
uint32_t Crc32Compute(const void* data, size_t length);
// The CRC-32 of a frame: the length word N and the N bytes after it, with header words 2 and 3
// taken as 0. `frame` points after the length word and holds N >= 16 bytes.
uint32_t NbxFrameCrc(const uint8_t* frame, uint32_t n);

// Appends the frame [N][header][L][fragment] to out. With crc, header words 2 and 3 get the
// flag and the CRC. Returns 1, or 0 for an empty fragment or one above 4000 bytes.
int BuildFrame(NbxFrameHeader header, const uint8_t* fragment, uint32_t length, bool crc,
               NbxBuffer& out);

// Checks a received frame (after its length word, N bytes): N from 57 to maxChunk + 56, the
// fragment length word equal to N - 56, and the CRC when the frame carries one. Returns 1 or 0.
int NbxValidateFrame(const uint8_t* frame, uint32_t n, int maxChunk);

// The sending side of one peer: message ids and fragment serials, both counted atomically from
// 1 and kept across messages.
class NbxFrameWriter {
 public:
  // Receives one frame; true when it went out whole.
  using Sink = std::function<bool(const uint8_t* frame, size_t size)>;

  uint32_t NextMessageId() { return messageCounter_.fetch_add(1) + 1; }
  // Sends the pieces of a chunk list as frames of one message: kind 1, the given id, indexes
  // from 1, the last flag on the last piece. Fewer than 5 trailing bytes are ignored. Returns
  // the number of frames, or 0 for a malformed chunk list (a piece longer than what follows,
  // an empty piece, one above 4000 bytes) or a sink that fails.
  int WriteFrames(const uint8_t* chunks, size_t n, uint32_t messageId, bool replyWanted, bool crc,
                  const Sink& sink) {
    return WriteFrames(chunks, n, messageId, replyWanted, crc, kNbxFramePush, sink);
  }
  // The same with the frame kind given: a server answers with kind 2 frames that carry the
  // request's message id.
  int WriteFrames(const uint8_t* chunks, size_t n, uint32_t messageId, bool replyWanted, bool crc,
                  uint32_t kind, const Sink& sink);
  void Reset();

 private:
  std::atomic<uint32_t> messageCounter_{0};
  std::atomic<uint32_t> fragmentSerial_{0};
};

// Takes each checked frame (after its length word, N bytes) from the reader. Returns 1 when the
// frame was handled, dropped or ignored, 0 when it was an error.
class NbxFrameHandler {
 public:
  virtual ~NbxFrameHandler() = default;
  virtual int DispatchFrame(const uint8_t* frame, uint32_t n) = 0;
};

// Cuts a received byte stream into frames. Bytes may come in any split, down to one at a time;
// at most one frame (maxChunk + 60 bytes) is held. A frame length outside 57..maxChunk + 56 is
// refused as soon as its length word is complete, before anything is buffered for it: the stream
// cannot be followed after that, so the reader stays broken until Reset.
class NbxFrameReader {
 public:
  // maxChunk above 4000 (or below 1) is taken as 4000.
  explicit NbxFrameReader(NbxFrameHandler& handler, int maxChunk = kNbxMaxChunk);

  // Handles every frame that the bytes complete. Returns 1 when each of them was good, 0 when a
  // frame failed its checks or its handler (it is dropped and the next frame is read) or the
  // stream is broken.
  int Feed(const uint8_t* data, size_t n);
  bool IsBroken() const { return broken_; }
  // Bytes of an unfinished frame held, its length word included.
  size_t Pending() const { return have_; }
  void Reset();

 private:
  int Complete(const uint8_t* frame, uint32_t n);

  NbxFrameHandler& handler_;
  int maxChunk_;
  bool broken_ = false;
  size_t have_ = 0;      // bytes of the current frame seen, length word included
  uint32_t length_ = 0;  // N of the current frame, once its length word is complete
  uint8_t lengthWord_[4] = {};
  std::vector<uint8_t> frame_;  // the current frame after its length word
};

// Joins fragments into messages: a 24-byte route block, then [L][fragment] for each fragment in
// order. Pushed messages (kind 1) and the reply awaited (kind 2) are assembled apart. The reply
// expectation is set by the sending thread and read by the receiving one under one lock.
class NbxReassembler : public NbxFrameHandler {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void DeliverPush(const uint8_t* message, size_t n) = 0;
    // The expectation is already cleared when a reply is delivered.
    virtual void DeliverReply(const uint8_t* message, size_t n) = 0;
    // Route block words 0 and 3: the socket handle and its current connection token.
    virtual int32_t RouteSocket() { return -1; }
    virtual uint32_t RouteToken() { return 0; }
  };

  explicit NbxReassembler(Sink& sink, size_t maxMessage = kNbxDefaultMaxMessage);

  int DispatchFrame(const uint8_t* frame, uint32_t n) override;
  // Awaits the reply to request `id` (0: none) from fragment 1 on; drops a partial reply.
  void ExpectReply(uint32_t id);
  void GetExpectedReply(uint32_t* id, uint32_t* index);
  // Forgets the pushed message being assembled.
  void ResetPush();

 private:
  // Appends one fragment; fragment index 1 first clears the buffer and writes the route block.
  // 0 when the message would pass the cap.
  int AppendFragment(NbxBuffer& buffer, const NbxFrameHeader& header, const uint8_t* fragment,
                     uint32_t length);
  int DispatchPush(const NbxFrameHeader& header, const uint8_t* fragment, uint32_t length);
  int DispatchReply(const NbxFrameHeader& header, const uint8_t* fragment, uint32_t length);

  Sink& sink_;
  size_t maxMessage_;
  // Pushed message: touched by the receiving thread only.
  int32_t pushId_ = 0;
  int32_t pushIndex_ = 0;
  NbxBuffer push_;
  // Reply awaited: guarded by replyLock_.
  std::mutex replyLock_;
  int32_t expectedId_ = 0;
  int32_t expectedIndex_ = 0;
  NbxBuffer reply_;
};
