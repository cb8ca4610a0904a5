/*
 * Checks the byte layouts and recorder calls behind the card view's records. Words and ThrowWords
 * turn 32-bit numbers into message bodies for the readers to take apart, so a case can cut a body
 * short or overstate its card count. The feed tests send message ids to a NotingRecorder, whose
 * overrides append to one list; comparing that list whole checks the order of the calls as well as
 * their content. The last test covers the match box's text and positions.
 */
#include "game/family/card_view_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/game_ids.h"
#include "panels/replay_panel.h"

namespace {

namespace ids = nbx::ids;

std::vector<uint8_t> Words(const std::vector<int32_t>& words) {
  std::vector<uint8_t> bytes;
  // Bytes go out lowest first, so 1001 (0x3E9) becomes E9 03 00 00. The unsigned cast keeps a
  // negative word's bit pattern: -4 becomes FC FF FF FF.
  for (int32_t w : words)
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * b)));
  return bytes;
}

// A throw body: 16 head words, then the cards.
std::vector<int32_t> ThrowWords(int chair, int next, int seconds, int32_t count,
                                const std::vector<int32_t>& cards) {
  // Words not set below stay 0. The count goes in as passed, with no check against cards.size(),
  // so a caller can claim 5 cards and send 3.
  std::vector<int32_t> w(16, 0);
  w[3] = chair;
  w[5] = next;
  w[7] = seconds;
  w[12] = CT_STRAIGHT;
  w[13] = 0x40;
  w[14] = 105;
  w[15] = count;
  w.insert(w.end(), cards.begin(), cards.end());
  return w;
}

TEST(CardViewRecords, ThrownCardCountsAreBoundedByTheBody) {
  // The expected count is the least of the claim, the cards sent and 64, and never below 0: a
  // claim of 1000 with 80 cards sent gives 64.
  const struct {
    const char* what;
    int32_t claimed;
    std::vector<int32_t> cards;
    int expected;
  } cases[] = {
      {"as claimed", 3, {7, 8, 9}, 3},
      {"more claimed than sent", 5, {7, 8, 9}, 3},
      {"a negative count", -4, {7, 8, 9}, 0},
      {"more than one list", 1000, std::vector<int32_t>(80, 5), 64},
  };
  for (const auto& k : cases) {
    const std::vector<uint8_t> body = Words(ThrowWords(2, 1, 18, k.claimed, k.cards));
    cardview::ThrownPlay p;
    ASSERT_EQ(cardview::ReadThrownPlay(body.data(), body.size(), &p), 1) << k.what;
    EXPECT_EQ(p.play.cardCount, k.expected) << k.what;
    EXPECT_EQ(p.chair, 2) << k.what;
    EXPECT_EQ(p.nextChair, 1) << k.what;
    EXPECT_EQ(p.seconds, 18) << k.what;
    EXPECT_EQ(p.play.type, CT_STRAIGHT) << k.what;
    // A full list of 64 has no slot after its last card to hold the -1.
    if (k.expected < 64) {
      EXPECT_EQ(p.play.cards[k.expected], -1) << k.what;
    }
  }
  // A body cut inside its head reads the missing words as 0 and holds no card.
  const std::vector<uint8_t> all = Words(ThrowWords(2, 1, 18, 3, {7, 8, 9}));
  cardview::ThrownPlay cut;
  // 22 bytes hold words 0 to 4 whole and half of word 5. The chair in word 3 survives, while the
  // next chair reads as 0 although its low byte, 1, is present: a partial word counts as missing.
  ASSERT_EQ(cardview::ReadThrownPlay(all.data(), 22, &cut), 1);
  EXPECT_EQ(cut.chair, 2);
  EXPECT_EQ(cut.nextChair, 0);
  EXPECT_EQ(cut.play.cardCount, 0);
  EXPECT_EQ(cardview::ReadThrownPlay(nullptr, 100, &cut), 0);
}

TEST(CardViewRecords, ThePlayRequestReadsBackAsThrown) {
  CardTypeRecord reading;
  StartRecord(reading, CT_PAIR, 0x2, 9, 2);
  reading.cards[0] = 8;
  reading.cards[1] = 21;
  uint8_t out[cardview::kThrowBodyMax];
  const size_t n = cardview::BuildThrowRequest({1001, 7, 12}, 1, 0, reading, out);
  // 16 head words and 2 cards make 18 words of 4 bytes, 72 in all.
  EXPECT_EQ(n, 72u);
  const std::vector<uint8_t> head = Words({1001, 7, 12, 1, 0, 0});
  EXPECT_TRUE(std::equal(head.begin(), head.end(), out));
  // Words 6 to 11 must be written as zeros by the builder itself, because the buffer starts
  // uninitialised.
  for (size_t i = 24; i < 48; ++i) EXPECT_EQ(out[i], 0) << i;
  cardview::ThrownPlay back;
  cardview::ReadThrownPlay(out, n, &back);
  EXPECT_EQ(back.chair, 1);
  EXPECT_EQ(back.play.type, CT_PAIR);
  EXPECT_EQ(back.play.strength, 9);
  EXPECT_EQ(back.play.cardCount, 2);
  EXPECT_EQ(back.play.cards[1], 21);
}

TEST(CardViewRecords, PassAndShownHandBodies) {
  // The layout differs from a throw body: the chair is word 2 rather than 3, and the seconds are
  // word 8 rather than 7.
  const std::vector<uint8_t> pass = Words({0, 0, 2, 0, 1, 1, 0, 0, 15});
  cardview::PassNotice p;
  ASSERT_EQ(cardview::ReadPassNotice(pass.data(), pass.size(), &p), 1);
  EXPECT_EQ(p.chair, 2);
  EXPECT_EQ(p.nextChair, 1);
  EXPECT_EQ(p.newRound, 1);
  EXPECT_EQ(p.seconds, 15);
  // A shown hand claiming more cards than it holds shows only those it holds.
  const std::vector<uint8_t> shown = Words({0, 2, 40, 3, 4, 5});
  // The cards start at word 3, so this body of six words holds three, whatever the claimed 40
  // says.
  cardview::ShownHand h;
  ASSERT_EQ(cardview::ReadShownHand(shown.data(), shown.size(), &h), 1);
  EXPECT_EQ(h.chair, 2);
  EXPECT_EQ(h.count, 3);
  EXPECT_EQ(h.cards[2], 5);
  EXPECT_EQ(h.cards[3], -1);
}

// A recorder that notes what the feed asks of it.
class NotingRecorder : public CReplayPanel {
 public:
  NotingRecorder() : CReplayPanel(replay::kLayoutV1) {}
  // Unlike the other overrides, this one also runs the base method, so the panel's own start state
  // is set as in real use.
  void StartRecord() override {
    CReplayPanel::StartRecord();
    calls.push_back("start");
  }
  void WriteGameBlock() override { calls.push_back("block"); }
  // Leaves no entry, so a call to it would not show in the compared lists.
  void WritePlayerRecord(int) override {}
  void AddRecord(uint32_t id, const void*, uint32_t length) override {
    calls.push_back("add " + std::to_string(id) + "/" + std::to_string(length));
  }
  // Writes no file; the fixed path lets the tests follow what the feed returns.
  std::string SaveReplay(int write) override {
    calls.push_back("save " + std::to_string(write));
    return "C:\\game\\replays\\1001\\landlord\\hand.vqrep";
  }
  std::vector<std::string> calls;
};

TEST(CardViewRecords, TableFeedRecordsFromTheHandStartAndSavesAtTheResult) {
  NotingRecorder r;
  const uint8_t body[8] = {};
  int hooks = 0;
  // The hook notes itself in the recorder's list, which fixes its place among the recorder's
  // calls.
  auto hook = [&] {
    ++hooks;
    r.calls.push_back("hook");
  };
  // A play before any hand start is not recorded.
  EXPECT_EQ(cardview::FeedTableRecord(r, ids::kPushThrow, body, 8, 1, hook), "");
  EXPECT_TRUE(r.calls.empty());
  // The deal opens the recording and is then stored itself, giving "start", "block" and "add
  // 211040/8".
  cardview::FeedTableRecord(r, ids::kPushDeal, body, 8, 1, hook);
  cardview::FeedTableRecord(r, ids::kPushThrow, body, 8, 1, hook);
  cardview::FeedTableRecord(r, ids::kPushPass, body, 4, 1, hook);
  cardview::FeedTableRecord(r, ids::kPushGameMessage, body, 6, 1, hook);
  cardview::FeedTableRecord(r, 211300, body, 8, 1, hook);  // not a play record
  // The result is added first, then the hook runs, then the replay is saved, so the hook still
  // acts before the save.
  const std::string path = cardview::FeedTableRecord(r, ids::kPushResult, body, 8, 1, hook);
  EXPECT_EQ(path, "C:\\game\\replays\\1001\\landlord\\hand.vqrep");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"start", "block", "add 211040/8", "add 221170/8",
                                               "add 223100/4", "add 229500/6", "add 211080/8",
                                               "hook", "save 1"}));
  EXPECT_EQ(hooks, 1);
  // The link holds only the folder: the path is cut before its last backslash, dropping
  // hand.vqrep.
  EXPECT_EQ(cardview::ReplaySavedLine(path),
            " <z=vq系统通知><c=255> 游戏录像已保存到<url_text=C:\\game\\replays\\1001\\landlord,"
            "录像目录><c=255>\r\n");
}

TEST(CardViewRecords, MatchFeed) {
  NotingRecorder r;
  const uint8_t body[4] = {};
  // In a match the table message opens the recording and is not added itself; the deal that
  // follows is added without a second start.
  cardview::FeedMatchRecord(r, ids::kPushMatchTable, body, 4, 2, nullptr);
  cardview::FeedMatchRecord(r, ids::kPushDeal, body, 4, 2, nullptr);
  cardview::FeedMatchRecord(r, ids::kPushGameData, body, 4, 2, nullptr);
  // Leaves no entry: the match feed skips a throw that the table feed would record.
  cardview::FeedMatchRecord(r, ids::kPushThrow, body, 4, 2, nullptr);
  EXPECT_FALSE(cardview::FeedMatchRecord(r, ids::kPushResult, body, 4, 2, nullptr).empty());
  EXPECT_EQ(r.calls, (std::vector<std::string>{"start", "block", "add 211040/4", "add 211160/4",
                                               "add 211080/4", "save 2"}));
}

TEST(CardViewRecords, MatchBoxLayoutFollowsTheFormat) {
  const cardview::MatchBoxLayout fixed = cardview::MatchInfoLayout("定局淘汰", 3);
  EXPECT_EQ(fixed.title, "本轮第3局");
  EXPECT_EQ(fixed.rowY[0], 40);
  EXPECT_EQ(fixed.secondMargin, 20);
  // One more character in the format name gives the other layout, so a matching beginning is not
  // enough.
  const cardview::MatchBoxLayout other = cardview::MatchInfoLayout("定局淘汰赛", 3);
  EXPECT_EQ(other.title, "");
  EXPECT_EQ(other.rowY[0], 30);
  EXPECT_EQ(other.rowY[2], 70);
  EXPECT_EQ(other.secondMargin, 10);
  EXPECT_EQ(cardview::MatchBaseScoreRow(0), "基础分  : 0分");
}

}  // namespace
