/*
 * Converts between raw message bodies and plain structs, drives the replay recorder and builds
 * display texts for the table view. Incoming bodies go through BodyView, with ReadCards cutting
 * card lists to what was received; the outgoing play is written word by word with PutWord at the
 * same offsets ReadThrownPlay uses. The two feed functions keep no state of their own: the
 * recording lives in the replay panel, and the message id decides whether it starts, grows or is
 * saved. The text functions depend only on their arguments.
 */
#include "game/family/card_view_records.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/body_reader.h"
#include "net/game_ids.h"
#include "panels/replay_panel.h"

namespace cardview {
namespace {

// Writes the low byte first whatever the host's byte order: 260 becomes 4, 1, 0, 0. The unsigned
// copy makes the shifts well defined for negative values.
void PutWord(uint8_t* out, size_t offset, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  out[offset] = static_cast<uint8_t>(v);
  out[offset + 1] = static_cast<uint8_t>(v >> 8);
  out[offset + 2] = static_cast<uint8_t>(v >> 16);
  out[offset + 3] = static_cast<uint8_t>(v >> 24);
}

// Cards from `offset` on: `claimed` of them, cut to 64 and to what the body holds.
int ReadCards(const BodyView& body, size_t offset, int32_t claimed, int32_t* cards) {
  // All the slots are set first, so those past the returned count read -1 and not leftovers.
  std::fill(cards, cards + kReadingCards, -1);
  // The length test comes before the subtraction, which is unsigned and would wrap to a huge count
  // on a short body. A 76-byte body read from 64 holds 3 cards, so a claim of 5 is cut to 3.
  const size_t held = body.length > offset ? (body.length - offset) / 4 : 0;
  const int n = static_cast<int>(
      std::min<size_t>({static_cast<size_t>(std::max(claimed, 0)), held, size_t{kReadingCards}}));
  for (int i = 0; i < n; ++i) cards[i] = body.Word(offset + 4 * static_cast<size_t>(i));
  return n;
}

}  // namespace

int ReadThrownPlay(const uint8_t* data, size_t length, ThrownPlay* out) {
  if (data == nullptr || out == nullptr) return 0;
  const BodyView body(data, length);
  *out = ThrownPlay{};
  out->chair = body.Word(12);
  out->nextChair = body.Word(20);
  out->seconds = body.Word(28);
  out->play.type = body.Word(48);
  out->play.beatsMask = body.Word(52);
  out->play.strength = body.Word(56);
  // Stores the count ReadCards returns, not the claimed word 60, so cardCount matches the cards
  // that were filled in.
  out->play.cardCount = ReadCards(body, kThrowHeadBytes, body.Word(60), out->play.cards);
  return 1;
}

size_t BuildThrowRequest(const SeatHead& head, int32_t ownChair, int32_t nextChair,
                         const CardTypeRecord& reading, uint8_t* out) {
  const int n = std::clamp(reading.cardCount, 0, kReadingCards);
  const size_t length = kThrowHeadBytes + 4 * static_cast<size_t>(n);
  // Clears the body first, so words that are not written below go out as 0. The buffer needs room
  // for the full length; kThrowBodyMax covers any play.
  std::memset(out, 0, length);
  PutWord(out, 0, head.userId);
  PutWord(out, 4, head.roomId);
  PutWord(out, 8, head.tableNo);
  PutWord(out, 12, ownChair);
  PutWord(out, 20, nextChair);
  PutWord(out, 48, reading.type);
  PutWord(out, 52, reading.beatsMask);
  PutWord(out, 56, reading.strength);
  // The bounded count is sent, not the reading's own, so it agrees with the cards that follow: 5
  // cards make a body of 84 bytes.
  PutWord(out, 60, n);
  for (int i = 0; i < n; ++i) PutWord(out, kThrowHeadBytes + 4 * static_cast<size_t>(i), reading.cards[i]);
  return length;
}

int ReadPassNotice(const uint8_t* data, size_t length, PassNotice* out) {
  if (data == nullptr || out == nullptr) return 0;
  const BodyView body(data, length);
  // The words sit at other offsets than in a thrown play, where the chair is at 12 and the next
  // chair at 20.
  out->chair = body.Word(8);
  out->nextChair = body.Word(16);
  out->newRound = body.Word(20);
  out->seconds = body.Word(32);
  return 1;
}

int ReadShownHand(const uint8_t* data, size_t length, ShownHand* out) {
  if (data == nullptr || out == nullptr) return 0;
  const BodyView body(data, length);
  out->chair = body.Word(4);
  out->count = ReadCards(body, 12, body.Word(8), out->cards);
  return 1;
}

std::string FeedTableRecord(CReplayPanel& r, uint32_t id, const void* body, uint32_t length,
                            int switchValue, const std::function<void()>& beforeSave) {
  namespace ids = nbx::ids;
  // Either message begins a fresh recording and is also its first record, so the start and the
  // game block must come before AddRecord.
  if (id == ids::kPushDeal || id == ids::kPushTablePlayers) {
    r.StartRecord();
    r.WriteGameBlock();
    r.AddRecord(id, body, length);
    return {};
  }
  if (!r.IsRecording()) return {};
  if (id == ids::kPushResult) {
    r.AddRecord(id, body, length);
    // The result is recorded before the callback and the save, so it is part of the file. An empty
    // std::function would throw if called, hence the test.
    if (beforeSave) beforeSave();
    return r.SaveReplay(switchValue);
  }
  if (id == ids::kPushGameMessage || id == ids::kPushPass || id == ids::kPushThrow)
    r.AddRecord(id, body, length);
  return {};
}

std::string FeedMatchRecord(CReplayPanel& r, uint32_t id, const void* body, uint32_t length,
                            int switchValue, const std::function<void()>& beforeSave) {
  namespace ids = nbx::ids;
  // Only this message starts a match recording, and its own body is not added. A deal, which
  // restarts the table feed, is an ordinary record here.
  if (id == ids::kPushMatchTable) {
    r.StartRecord();
    r.WriteGameBlock();
  } else if (id == ids::kPushDeal || id == ids::kPushGameData || id == ids::kPushGameMessage) {
    r.AddRecord(id, body, length);
  } else if (id == ids::kPushResult) {
    r.AddRecord(id, body, length);
    if (beforeSave) beforeSave();
    return r.SaveReplay(switchValue);
  }
  return {};
}

std::string ReplaySavedLine(const std::string& path) {
  // A path without a backslash is used whole as the folder.
  const size_t cut = path.rfind('\\');
  const std::string folder = cut == std::string::npos ? path : path.substr(0, cut);
  return " <z=vq系统通知><c=255> 游戏录像已保存到<url_text=" + folder + ",录像目录><c=255>\r\n";
}

MatchBoxLayout MatchInfoLayout(const std::string& formatName, int handNumber) {
  // The name is compared byte for byte, so the literal and the incoming text must share one
  // encoding.
  if (formatName == "定局淘汰")
    return {"本轮第" + std::to_string(handNumber) + "局", {40, 60, 80}, 20};
  return {"", {30, 50, 70}, 10};
}

std::string MatchBaseScoreRow(int baseScore) {
  return "基础分  : " + std::to_string(baseScore) + "分";
}

std::string MatchFormatRow(const std::string& formatName) {
  return "赛制    : " + formatName;
}

std::string MatchFormatNoteRow(const std::string& description) {
  // 655045 is the note's colour in the engine's font markup.
  return "赛制说明: <color=655045>" + description;
}

// Both trustee texts are string literals: they last for the whole run and the caller must not free
// them.
const char* TrusteeOnText() {
  return " <m=vq系统通知> #r游戏托管已启动,单击鼠标解除!\r\n";
}

const char* TrusteeOffText() {
  return " <z=vq系统通知> #b游戏托管已解除!\r\n";
}

}  // namespace cardview
