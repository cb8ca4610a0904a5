// The pace of table chat: a session that writes faster than the client's own pace, or more lines
// in a minute than the room allows, is refused with a system line, and its session stays open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rules_fixture.h"
#include "server/chat.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using rulestest::RulesFixture;
using servertest::Answer;
using servertest::TestClient;
using servertest::W;

TEST(ChatPace, KeepsTheGapAndTheLinesPerMinute) {
  struct Step {
    int64_t atMs;
    server::ChatPace::Verdict verdict;
  };
  // A gap of 1500 ms and three lines a minute.
  const Step steps[] = {
      {0, server::ChatPace::kAccepted},     {100, server::ChatPace::kTooSoon},
      {1499, server::ChatPace::kTooSoon},  // refused lines do not move the gap
      {1500, server::ChatPace::kAccepted},  {3000, server::ChatPace::kAccepted},
      {4500, server::ChatPace::kTooMany},   {59999, server::ChatPace::kTooMany},
      {60000, server::ChatPace::kAccepted},  // the first line has left the minute
      {60100, server::ChatPace::kTooSoon},
  };
  server::ChatPace pace(1500, 3);
  for (const Step& s : steps) EXPECT_EQ(pace.Offer(s.atMs), s.verdict) << "at " << s.atMs;
}

class ChatPaceRoom : public RulesFixture {
 protected:
  static std::vector<uint8_t> Line(const std::string& text) {
    std::vector<uint8_t> b(rec::chatReq::kBytes, 0);
    std::memcpy(b.data() + rec::chatReq::kTextByte, text.data(), text.size());
    return b;
  }
  // Sends a line and returns its answer; the push it caused is read into *push.
  uint32_t Say(TestClient& c, const std::string& text, Answer* push) {
    auto a = c.Request(kReqChat2, Line(text));
    EXPECT_TRUE(a.has_value());
    for (int i = 0; i < 20; ++i) {
      auto p = c.WaitPush();
      if (!p) break;
      if (p->id == kPushChat || p->id == kPushSystemNotice) {
        *push = *p;
        break;
      }
    }
    return a ? a->id : 0;
  }
};

TEST_F(ChatPaceRoom, FastAndExcessLinesAreRefusedPolitely) {
  server::ServerConfig cfg;
  cfg.chatGapMs = 1500;
  cfg.chatLinesPerMinute = 3;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, servertest::EnterBody(5001, 0))->id, kReplyTableInfo);
  struct Case {
    const char* what;
    uint64_t advanceMs;
    uint32_t reply;
    uint32_t push;
  };
  const Case cases[] = {
      {"a first line", 0, kReplyOk, kPushChat},
      {"a line at once after it", 0, kReplyFailed, kPushSystemNotice},
      {"a line after the gap", 1500, kReplyOk, kPushChat},
      {"the third line of the minute", 1500, kReplyOk, kPushChat},
      {"a fourth line in the same minute", 1500, kReplyFailed, kPushSystemNotice},
      {"a line once the minute has moved on", 60000, kReplyOk, kPushChat},
  };
  for (const Case& k : cases) {
    if (k.advanceMs > 0) Advance(k.advanceMs);
    Answer push;
    EXPECT_EQ(Say(c, "hello", &push), k.reply) << k.what;
    EXPECT_EQ(push.id, k.push) << k.what;
    if (push.id == kPushSystemNotice) {
      const char* text =
          reinterpret_cast<const char*>(push.body.data()) + rec::systemNotice::kTextByte;
      EXPECT_GT(std::strlen(text), 0u) << k.what << ": the refusal says why";
    }
  }
  // The session is still served.
  auto version = c.Request(kReqVersionCheck, {});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->id, kReplyOk);
}

}  // namespace
