/*
 * Turns the pieces of a message into frames for sending, and turns received bytes back into
 * messages. WriteFrames walks a chunk list, lets BuildFrame lay out one frame per piece and hands
 * it to the sink. On the way in, Feed gathers bytes, Complete checks a frame and passes it to the
 * handler, and DispatchFrame sorts it by kind into push or reply assembly. An id of 0 marks either
 * assembly as idle. ExpectReply must run before the request goes out, because a reply that nothing
 * awaits is refused.
 */
#include "net/nbx_frame.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMinFrameLength = 57;  // header, fragment length word, one fragment byte

// zlib's crc32 takes the CRC so far and returns it extended, so pieces fed in order give the same
// value as one call over all the bytes.
uint32_t Crc32Continue(uint32_t crc, const uint8_t* data, size_t n) {
  // zlib counts in uInt; messages here are far below that, but stay exact for any size.
  while (n > 0) {
    uInt step = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    crc = static_cast<uint32_t>(crc32(crc, data, step));
    data += step;
    n -= step;
  }
  return crc;
}

}  // namespace

void WriteFrameHeader(const NbxFrameHeader& h, uint8_t out[kNbxFrameHeaderSize]) {
  const uint32_t words[13] = {h.kind,        h.serial,     h.crcFlag,       h.crc,      h.reserved4,
                              h.reserved5,   h.messageId,  h.fragmentIndex, h.lastFlag, h.reserved9,
                              h.replyWanted, h.reserved11, h.reserved12};
  for (int i = 0; i < 13; ++i) NbxStore32(out + 4 * i, words[i]);
}

NbxFrameHeader ReadFrameHeader(const uint8_t in[kNbxFrameHeaderSize]) {
  NbxFrameHeader h;
  uint32_t* words[13] = {&h.kind,        &h.serial,     &h.crcFlag,       &h.crc,      &h.reserved4,
                         &h.reserved5,   &h.messageId,  &h.fragmentIndex, &h.lastFlag, &h.reserved9,
                         &h.replyWanted, &h.reserved11, &h.reserved12};
  for (int i = 0; i < 13; ++i) *words[i] = NbxLoad32(in + 4 * i);
  return h;
}

uint32_t Crc32Compute(const void* data, size_t length) {
  if (!data || length == 0) return 0;
  return Crc32Continue(0, static_cast<const uint8_t*>(data), length);
}

// Gives the value BuildFrame gets in a single pass while both words are still 0. An n below 16
// would wrap n - 16 to a huge length.
uint32_t NbxFrameCrc(const uint8_t* frame, uint32_t n) {
  // The length word, kind and serial, then the CRC flag and CRC as 0: one 20-byte piece, so
  // that a frame takes two CRC calls.
  uint8_t head[20] = {};
  NbxStore32(head, n);
  std::memcpy(head + 4, frame, 8);
  uint32_t crc = Crc32Continue(0, head, sizeof(head));
  return Crc32Continue(crc, frame + 16, n - 16);
}

int BuildFrame(NbxFrameHeader header, const uint8_t* fragment, uint32_t length, bool crc,
               NbxBuffer& out) {
  if (length == 0 || length > static_cast<uint32_t>(kNbxMaxChunk) || !fragment) return 0;
  // The buffer may already hold earlier frames, so this frame is addressed from its own start.
  size_t start = out.GetSize();
  // Both words must be 0 while the CRC is computed, whatever the caller left in them; the header
  // is a copy, so the caller's stays unchanged.
  header.crcFlag = 0;
  header.crc = 0;
  uint8_t head[4 + kNbxFrameHeaderSize + 4];
  // N leaves out its own four bytes: a 100-byte fragment gives N = 156 and a frame of 160 bytes.
  NbxStore32(head, length + 56);
  WriteFrameHeader(header, head + 4);
  NbxStore32(head + 4 + kNbxFrameHeaderSize, length);
  if (!out.Reserve(start + sizeof(head) + length)) return 0;
  out.Append(head, sizeof(head));
  out.Append(fragment, length);
  if (crc) {
    // The pointer is taken after the appends, since growing the buffer may move it. It includes
    // the length word, so header words 2 and 3 lie at 12 and 16 here, but at 8 and 12 in
    // NbxValidateFrame. The flag is stored only after the CRC has been computed over zeros.
    uint8_t* frame = out.GetData(start);
    uint32_t value = Crc32Compute(frame, length + kNbxFrameOverhead);
    NbxStore32(frame + 12, 1);
    NbxStore32(frame + 16, value);
  }
  return 1;
}

int NbxValidateFrame(const uint8_t* frame, uint32_t n, int maxChunk) {
  if (!frame || maxChunk < 1 || maxChunk > kNbxMaxChunk) return 0;
  // This range test comes first: it keeps the loads below inside the frame and n - 56 from
  // wrapping.
  if (n < kMinFrameLength || n > static_cast<uint32_t>(maxChunk) + 56) return 0;
  if (NbxLoad32(frame + kNbxFrameHeaderSize) != n - 56) return 0;
  if (NbxLoad32(frame + 8) == 0) return 1;  // no CRC: accepted whatever word 3 holds
  return NbxFrameCrc(frame, n) == NbxLoad32(frame + 12) ? 1 : 0;
}

// --- writer ---------------------------------------------------------------------------------

int NbxFrameWriter::WriteFrames(const uint8_t* chunks, size_t n, uint32_t messageId,
                                bool replyWanted, bool crc, uint32_t kind, const Sink& sink) {
  if (!chunks || !sink) return 0;
  NbxFrameHeader header;
  header.kind = kind;
  header.messageId = messageId;
  header.replyWanted = replyWanted ? 1 : 0;
  NbxBuffer frame;
  size_t position = 0;
  int index = 0;
  // The position never passes n, so the unsigned subtraction cannot wrap. A list of at most 4
  // bytes sends nothing and returns 0, as a failure does.
  while (n - position > 4) {
    uint32_t length = NbxLoad32(chunks + position);
    position += 4;
    if (length == 0 || length > static_cast<uint32_t>(kNbxMaxChunk) || length > n - position)
      return 0;
    // A serial is used up even if the sink then fails, and messages written at the same time draw
    // from the same counter, so one message's serials may have gaps.
    header.serial = fragmentSerial_.fetch_add(1) + 1;
    header.fragmentIndex = static_cast<uint32_t>(++index);
    // Mirrors the loop condition, so the flag is set exactly when no further pass follows. With
    // pieces of 4000 and 100 bytes, n is 4108: 104 bytes remain after the first, 0 after the
    // second.
    header.lastFlag = n - position - length < 5 ? 1 : 0;
    frame.Clear();
    if (!BuildFrame(header, chunks + position, length, crc, frame) ||
        !sink(frame.GetData(), frame.GetSize()))
      return 0;
    position += length;
  }
  return index;
}

void NbxFrameWriter::Reset() {
  messageCounter_.store(0);
  fragmentSerial_.store(0);
}

// --- reader ---------------------------------------------------------------------------------

NbxFrameReader::NbxFrameReader(NbxFrameHandler& handler, int maxChunk)
    : handler_(handler),
      maxChunk_(maxChunk >= 1 && maxChunk <= kNbxMaxChunk ? maxChunk : kNbxMaxChunk),
      frame_(static_cast<size_t>(maxChunk_) + 56) {}

// The next byte fed is taken as the start of a length word, so feeding must resume at a frame
// boundary.
void NbxFrameReader::Reset() {
  broken_ = false;
  have_ = 0;
  length_ = 0;
}

// The frame may lie in the caller's read or in frame_, so the handler can use the pointer only
// during the call.
int NbxFrameReader::Complete(const uint8_t* frame, uint32_t n) {
  if (!NbxValidateFrame(frame, n, maxChunk_)) return 0;
  return handler_.DispatchFrame(frame, n) ? 1 : 0;
}

int NbxFrameReader::Feed(const uint8_t* data, size_t n) {
  if (broken_ || (!data && n)) return 0;
  int status = 1;
  while (n > 0) {
    // have_ is the whole parsing state: below 4 the length word is being collected, from 4 on the
    // frame body.
    if (have_ < 4) {
      size_t take = std::min<size_t>(4 - have_, n);
      std::memcpy(lengthWord_ + have_, data, take);
      have_ += take;
      data += take;
      n -= take;
      if (have_ < 4) break;
      uint32_t length = NbxLoad32(lengthWord_);
      // The upper limit is also the size of frame_, so the copy further down cannot overrun it.
      if (length < kMinFrameLength || length > static_cast<uint32_t>(maxChunk_) + 56) {
        broken_ = true;
        have_ = 0;
        return 0;
      }
      length_ = length;
      continue;
    }
    size_t held = have_ - 4;
    // For example, a 70-byte read that starts with N = 60 uses 4 bytes for the length word and 60
    // in place; of the 6 left, 4 form the next length word and 2 go to frame_.
    if (held == 0 && n >= length_) {
      // The whole frame is in this read: handle it where it lies.
      if (!Complete(data, length_)) status = 0;
      data += length_;
      n -= length_;
      have_ = 0;
      continue;
    }
    size_t take = std::min<size_t>(length_ - held, n);
    std::memcpy(frame_.data() + held, data, take);
    have_ += take;
    data += take;
    n -= take;
    if (have_ == 4 + size_t{length_}) {
      if (!Complete(frame_.data(), length_)) status = 0;
      have_ = 0;
    }
  }
  return status;
}

// --- reassembler ----------------------------------------------------------------------------

NbxReassembler::NbxReassembler(Sink& sink, size_t maxMessage)
    : sink_(sink), maxMessage_(maxMessage) {}

// After the route block the result has the same [L][fragment] layout as the writer's chunk list.
// On 0 the buffer keeps what it had, and both callers clear it.
int NbxReassembler::AppendFragment(NbxBuffer& buffer, const NbxFrameHeader& header,
                                   const uint8_t* fragment, uint32_t length) {
  if (header.fragmentIndex == 1) {
    buffer.Clear();
    NbxRouteBlock route;
    route.socket = sink_.RouteSocket();
    route.messageId = header.messageId;
    route.replyWanted = header.replyWanted;
    route.token = sink_.RouteToken();
    uint8_t block[kNbxRouteBlockSize];
    WriteRouteBlock(route, block);
    buffer.Append(block, sizeof(block));
  }
  // The cap also counts the route block and length words: a first fragment of 4000 bytes needs
  // 4028.
  size_t needed = buffer.GetSize() + 4 + length;
  if (needed > maxMessage_) return 0;
  uint8_t word[4];
  NbxStore32(word, length);
  buffer.Append(word, 4);
  buffer.Append(fragment, length);
  return 1;
}

void NbxReassembler::ResetPush() {
  pushId_ = 0;
  pushIndex_ = 0;
  push_.Clear();
}

void NbxReassembler::ExpectReply(uint32_t id) {
  std::lock_guard lock(replyLock_);
  reply_.Clear();
  expectedId_ = static_cast<int32_t>(id);
  expectedIndex_ = 0;
}

// Both values are read under one hold of the lock, so they belong to the same request.
void NbxReassembler::GetExpectedReply(uint32_t* id, uint32_t* index) {
  std::lock_guard lock(replyLock_);
  if (id) *id = static_cast<uint32_t>(expectedId_);
  if (index) *index = static_cast<uint32_t>(expectedIndex_);
}

int NbxReassembler::DispatchFrame(const uint8_t* frame, uint32_t n) {
  if (!frame || n < kMinFrameLength || NbxLoad32(frame + kNbxFrameHeaderSize) != n - 56) return 0;
  NbxFrameHeader header = ReadFrameHeader(frame);
  const uint8_t* fragment = frame + kNbxFrameHeaderSize + 4;
  uint32_t length = n - 56;
  // The signed view refuses 0, which means idle here, and values from 0x80000000 up, which would
  // break the order comparisons.
  if (static_cast<int32_t>(header.messageId) <= 0 ||
      static_cast<int32_t>(header.fragmentIndex) <= 0)
    return 0;
  if (header.kind == kNbxFramePush) return DispatchPush(header, fragment, length);
  if (header.kind == kNbxFrameReply) return DispatchReply(header, fragment, length);
  return 0;
}

int NbxReassembler::DispatchPush(const NbxFrameHeader& header, const uint8_t* fragment,
                                 uint32_t length) {
  int32_t id = static_cast<int32_t>(header.messageId);
  int32_t index = static_cast<int32_t>(header.fragmentIndex);
  if (pushId_ == 0) {
    // Later fragments of a message whose start was missed or dropped are skipped here until a
    // fragment 1 arrives.
    if (index != 1) return 1;  // not the start of a message
    pushId_ = id;
  } else if (id != pushId_ || index != pushIndex_ + 1) {
    ResetPush();  // out of sequence: the partial message goes with this fragment
    return 1;
  }
  pushIndex_ = index;
  if (!AppendFragment(push_, header, fragment, length)) {
    ResetPush();
    return 0;
  }
  if (header.lastFlag) {
    // The sink must finish with the bytes during the call, because the buffer is cleared right
    // after it.
    sink_.DeliverPush(push_.GetData(), push_.GetSize());
    ResetPush();
  }
  return 1;
}

int NbxReassembler::DispatchReply(const NbxFrameHeader& header, const uint8_t* fragment,
                                  uint32_t length) {
  int32_t id = static_cast<int32_t>(header.messageId);
  int32_t index = static_cast<int32_t>(header.fragmentIndex);
  NbxBuffer complete;
  {
    // Check and append under one hold of the lock, so that a request that sets a new
    // expectation meanwhile never gets fragments of the old reply.
    std::lock_guard lock(replyLock_);
    if (expectedId_ == 0) return 0;  // no request waits
    if (id < expectedId_) return 1;  // a late reply to an older request
    // With expectedIndex_ at 2, index 3 continues the reply, 2 is a repeat and 4 is a gap. A gap
    // or a newer id gives up the whole expectation.
    if (id > expectedId_ || index > expectedIndex_ + 1) {
      reply_.Clear();
      expectedId_ = 0;
      expectedIndex_ = 0;
      return 0;
    }
    if (index < expectedIndex_ + 1) return 1;  // a repeated fragment
    expectedIndex_ = index;
    if (!AppendFragment(reply_, header, fragment, length)) {
      reply_.Clear();
      expectedId_ = 0;
      expectedIndex_ = 0;
      return 0;
    }
    if (!header.lastFlag) return 1;
    // The reply is moved out so that delivery runs without the lock; the sink can then call
    // ExpectReply without deadlock.
    complete = std::move(reply_);
    expectedId_ = 0;
    expectedIndex_ = 0;
  }
  sink_.DeliverReply(complete.GetData(), complete.GetSize());
  return 1;
}
