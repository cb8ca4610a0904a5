/*
 * Turns a sender's raw bytes into the line relayed to a table, builds the push records around such
 * text and limits how often a session may speak. ChatPace::Offer judges a line by its time,
 * ChatRefusalText words a refusal and SystemNoticeBody packs a notice text; RelayedChatText
 * rewrites a chat text and ChatPushBody packs the result. Only ChatPace keeps state between calls.
 */
#include "server/chat.h"

#include <algorithm>
#include <cstring>

#include "net/nbx_message.h"

namespace server {
namespace {

bool IsLead(uint8_t b) {
  return b >= 0x81 && b <= 0xFE;
}
bool IsTrail(uint8_t b) {
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

}  // namespace

std::string RelayedChatText(const uint8_t* text, size_t n) {
  std::string out;
  if (text == nullptr) return out;
  n = std::min(n, kChatTextBytes);
  bool printable = false;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = text[i];
    if (b == 0) break;
    if (IsLead(b)) {
      // A character cut by the length bound, or a lead byte with no valid trail, is dropped.
      if (i + 1 < n && IsTrail(text[i + 1])) {
        out.push_back(static_cast<char>(b));
        out.push_back(static_cast<char>(text[i + 1]));
        printable = true;
        ++i;
      }
      // Only the lead byte is skipped: after 0x81 0x3C the '<' is examined next and widened as
      // usual.
      continue;
    }
    if (b == '<') {
      out += "＜";
      printable = true;
    } else if (b == '#') {
      out += "＃";
      printable = true;
    } else if (b < 0x20 || b == 0x7F) {
      out.push_back(' ');
    } else {
      out.push_back(static_cast<char>(b));
      if (b != ' ') printable = true;
    }
  }
  if (!printable) return {};
  out += "\r\n";
  return out;
}

std::vector<uint8_t> ChatPushBody(int32_t sender, const std::string& relayed) {
  std::vector<uint8_t> b(kChatPushBytes, 0);
  NbxStore32(b.data(), static_cast<uint32_t>(sender));
  NbxStore32(b.data() + 4 * nbx::rec::chat::kKind, static_cast<uint32_t>(kChatKindUser));
  // The last byte of the slot stays zero, so even a cut text is terminated.
  const size_t n = std::min(relayed.size(), kChatPushBytes - kChatTextAt - 1);
  std::memcpy(b.data() + kChatTextAt, relayed.data(), n);
  return b;
}

ChatPace::Verdict ChatPace::Offer(int64_t nowMs) {
  constexpr int64_t kMinuteMs = 60000;
  // A line stops counting after exactly 60000 ms: one accepted at 5000 is gone at 65000.
  while (!accepted_.empty() && nowMs - accepted_.front() >= kMinuteMs)
    accepted_.erase(accepted_.begin());
  if (!accepted_.empty() && nowMs - accepted_.back() < gapMs_) return kTooSoon;
  if (static_cast<int>(accepted_.size()) >= perMinute_) return kTooMany;
  accepted_.push_back(nowMs);
  return kAccepted;
}

// Any verdict but kTooMany gets the too-fast wording, so ask only after a refusal.
const char* ChatRefusalText(ChatPace::Verdict v) {
  return v == ChatPace::kTooMany ? "您发言过于频繁，请稍后再说。" : "您发言太快了，请慢一点。";
}

std::vector<uint8_t> SystemNoticeBody(const std::string& text) {
  namespace r = nbx::rec::systemNotice;
  std::vector<uint8_t> b(r::kBytes, 0);
  const size_t n = std::min(text.size(), r::kBytes - r::kTextByte - 1);
  std::memcpy(b.data() + r::kTextByte, text.data(), n);
  return b;
}

}  // namespace server
