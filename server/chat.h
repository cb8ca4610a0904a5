// Chat at a table: the text a player or looker-on sends is relayed to everybody at the table as
// plain text. The chat box reads '<' as the start of a markup tag (links, pictures, colours) and
// '#' as a colour code, so a relayed line carries neither: each becomes its full-width form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/game_records.h"

namespace server {

// The longest text the server relays, in bytes of the sender's text (the client sends at most
// this much).
constexpr size_t kChatTextBytes = 61;
// Notification kPushChat: 0 sender, 8 kind (8: a user's line), 36 the text (zero-terminated).
constexpr size_t kChatTextAt = nbx::rec::chat::kTextByte;
constexpr size_t kChatPushBytes = nbx::rec::chat::kBytes;
constexpr int32_t kChatKindUser = 8;

// The relayed form of a GBK text: cut to kChatTextBytes at a character boundary, '<' and '#'
// replaced by their full-width forms, control bytes by blanks (a line break would let a text pass
// for another speaker's line), a lead byte without a valid trail byte dropped, and the line end
// that the chat box expects appended. Empty when nothing printable is left.
std::string RelayedChatText(const uint8_t* text, size_t n);

// The kPushChat body for a sender and a relayed text (cut to the slot if ever longer).
std::vector<uint8_t> ChatPushBody(int32_t sender, const std::string& relayed);

// The pace of one session's chat: a line comes too soon after the last one accepted, or beyond
// the lines allowed in the last minute; refused lines do not count.
class ChatPace {
 public:
  enum Verdict { kAccepted, kTooSoon, kTooMany };
  ChatPace(int gapMs, int perMinute) : gapMs_(gapMs), perMinute_(perMinute) {}
  Verdict Offer(int64_t nowMs);

 private:
  int gapMs_;
  int perMinute_;
  std::vector<int64_t> accepted_;  // the accepted lines of the last minute, oldest first
};

// The text the refused sender reads (a system notice line), by verdict.
const char* ChatRefusalText(ChatPace::Verdict v);
// The kPushSystemNotice body for a text (cut to the slot if ever longer).
std::vector<uint8_t> SystemNoticeBody(const std::string& text);

}  // namespace server
