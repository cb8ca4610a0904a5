// Frames a client may get wrong, and the reply rule over the whole request catalogue: a bad
// frame closes the session, a good one in any legal form is served, and a reply goes out for
// exactly the frames that asked for one.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "net/game_ids.h"
#include "net/nbx_frame.h"
#include "net/nbx_message.h"
#include "rules_fixture.h"
#include "server_fixture.h"

using namespace nbx::ids;

namespace {

using servertest::TestClient;

// A bare server with the echoing test request 777.
using FrameFixture = servertest::EchoServerFixture;

// Frame bytes: [N][13 header words][L][fragment]; header word k at byte 4 + 4k.
void SetHeaderWord(std::vector<uint8_t>& f, size_t word, uint32_t v) {
  NbxStore32(f.data() + 4 + 4 * word, v);
}
uint32_t HeaderWord(const std::vector<uint8_t>& f, size_t word) {
  return NbxLoad32(f.data() + 4 + 4 * word);
}
// Puts a CRC over the frame as it now stands.
void Reseal(std::vector<uint8_t>& f) {
  SetHeaderWord(f, 2, 1);
  SetHeaderWord(f, 3, NbxFrameCrc(f.data() + 4, static_cast<uint32_t>(f.size() - 4)));
}

TEST_F(FrameFixture, MalformedFramesCloseTheSessionAndLegalFormsAreServed) {
  Start();
  struct Case {
    const char* what;
    TestClient::FrameEdit edit;
    bool served;  // answered (true) or the session closed (false)
  };
  const std::vector<Case> cases = {
      // The game client puts a CRC on every frame; a frame without one is refused unless
      // [Server] RequireCrc is off (below).
      {"no CRC",
       [](std::vector<uint8_t>& f, int) {
         SetHeaderWord(f, 2, 0);
         SetHeaderWord(f, 3, 0);
       },
       false},
      {"wrong CRC", [](std::vector<uint8_t>& f, int) { SetHeaderWord(f, 3, HeaderWord(f, 3) ^ 1); },
       false},
      {"message id 0",
       [](std::vector<uint8_t>& f, int) {
         SetHeaderWord(f, 6, 0);
         Reseal(f);
       },
       false},
      {"fragment index 0",
       [](std::vector<uint8_t>& f, int) {
         SetHeaderWord(f, 7, 0);
         Reseal(f);
       },
       false},
      {"kind 3",
       [](std::vector<uint8_t>& f, int) {
         SetHeaderWord(f, 0, 3);
         Reseal(f);
       },
       false},
      {"fragment length word not N - 56",
       [](std::vector<uint8_t>& f, int) {
         NbxStore32(f.data() + 4 + kNbxFrameHeaderSize, NbxLoad32(f.data()) - 57);
         Reseal(f);
       },
       false},
      // A 24-byte frame, which the client's own reader lets through: a request needs a fragment.
      {"frame length 24",
       [](std::vector<uint8_t>& f, int) {
         f.assign(28, 0);
         NbxStore32(f.data(), 24);
       },
       false},
  };
  for (const Case& k : cases) {
    TestClient c;
    ASSERT_TRUE(c.Connect(Port())) << k.what;
    auto a = c.Request(kReqVersionCheck, {}, true, 1000, kNbxFramePush, k.edit);
    if (k.served) {
      ASSERT_TRUE(a.has_value()) << k.what;
      EXPECT_EQ(a->id, kReplyOk) << k.what;
      EXPECT_FALSE(c.WaitClosed(100)) << k.what;
    } else {
      EXPECT_FALSE(a.has_value()) << k.what;
      EXPECT_TRUE(c.WaitClosed()) << k.what;
    }
  }
}

// A frame without a CRC and a message without the AES layer close the session by default, as
// the game client always sends both; each requirement may be turned off on its own.
TEST_F(FrameFixture, CrcAndAesAreRequiredUnlessTurnedOff) {
  struct Case {
    const char* what;
    bool requireCrc, requireAes;
    bool sendCrc, sendAes;
    bool served;
  };
  const Case cases[] = {
      {"both sent", true, true, true, true, true},
      {"no CRC", true, true, false, true, false},
      {"no AES layer", true, true, true, false, false},
      {"no CRC, CRC not required", false, true, false, true, true},
      {"no AES layer, AES not required", true, false, true, false, true},
      {"neither, neither required", false, false, false, false, true},
  };
  for (const Case& k : cases) {
    StopServer();
    server::ServerConfig config;
    config.requireCrc = k.requireCrc;
    config.requireAes = k.requireAes;
    Start(config);
    TestClient c;
    c.sendCrc = k.sendCrc;
    c.sendAes = k.sendAes;
    ASSERT_TRUE(c.Connect(Port())) << k.what;
    auto a = c.Request(kReqVersionCheck, {}, true, 1000);
    EXPECT_EQ(a.has_value(), k.served) << k.what;
    EXPECT_EQ(c.WaitClosed(k.served ? 100 : 3000), !k.served) << k.what;
  }
}

// Requests and pushes longer than one fragment travel as several frames; a fragment out of
// order drops the request it belongs to but not the session; a request above the message cap
// closes the session.
TEST_F(FrameFixture, LongMessagesAreJoinedAndCapped) {
  server::ServerConfig config;
  config.maxMessageBytes = 12000;
  Start(config);
  std::vector<uint8_t> body(9000);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7);

  TestClient c;
  ASSERT_TRUE(c.Connect(Port()));
  int frames = 0;
  auto a = c.Request(777, body, true, 3000, kNbxFramePush,
                     [&](std::vector<uint8_t>&, int) { ++frames; });
  ASSERT_TRUE(a.has_value());
  EXPECT_GE(frames, 3);
  EXPECT_EQ(a->id, kReplyOk);
  auto echo = c.WaitPush();
  ASSERT_TRUE(echo.has_value());
  EXPECT_EQ(echo->id, 777u);
  EXPECT_EQ(echo->body, body);

  // The second fragment claims to be the third: the request is dropped, the session lives.
  auto gapped = c.Request(777, body, true, 300, kNbxFramePush, [](std::vector<uint8_t>& f, int i) {
    if (i == 1) {
      SetHeaderWord(f, 7, 3);
      Reseal(f);
    }
  });
  EXPECT_FALSE(gapped.has_value());
  EXPECT_FALSE(c.WaitPush(100).has_value());
  auto after = c.Request(kReqVersionCheck, {});
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->id, kReplyOk);
  EXPECT_EQ(c.StrayReplies(), 0u);

  TestClient big;
  ASSERT_TRUE(big.Connect(Port()));
  EXPECT_FALSE(big.Request(777, std::vector<uint8_t>(13000, 1), true, 1000).has_value());
  EXPECT_TRUE(big.WaitClosed());
}

// The stray-reply count sees a reply nobody waits for (here a handler that answers twice).
TEST_F(FrameFixture, AReplyNobodyWaitsForIsSeen) {
  Start();
  server_->Handle(778, [](server::Session& s, const server::Request& r) {
    s.Reply(r, server::kReplyOk);
    s.Reply(r, server::kReplyOk);
  });
  TestClient c;
  ASSERT_TRUE(c.Connect(Port()));
  ASSERT_TRUE(c.Request(778, {}).has_value());
  ASSERT_TRUE(c.Request(kReqVersionCheck, {}).has_value());
  EXPECT_EQ(c.StrayReplies(), 1u);
}

// A handler can be wrapped: the wrapper sees the request and the wrapped handler still answers
// it; an id without a handler has none to wrap.
TEST_F(FrameFixture, AHandlerCanBeWrappedByAnother) {
  auto seen = std::make_shared<std::atomic<int>>(0);
  StartServer({}, [seen](server::Server& s) {
    EXPECT_FALSE(s.HandlerOf(779));
    const server::Server::Handler first = s.HandlerOf(kReqVersionCheck);
    ASSERT_TRUE(first);
    s.Handle(kReqVersionCheck, [first, seen](server::Session& session, const server::Request& r) {
      ++*seen;
      first(session, r);
    });
  });
  TestClient c;
  ASSERT_TRUE(c.Connect(Port()));
  const auto reply = c.Request(kReqVersionCheck, {});
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->id, kReplyOk);
  EXPECT_EQ(seen->load(), 1);
}

// Every request of the catalogue, as the client sends it, before and after entering a table:
// each one flagged for an answer gets exactly one at once (the clock never moves), the same ids
// without the flag get none.
class Catalogue : public rulestest::RulesFixture {};

TEST_F(Catalogue, EveryFlaggedRequestIsAnsweredAndNoOtherIs) {
  using rulestest::Body;
  robotDelayMs_ = 5000;
  // The whole catalogue goes out twice while the manual clock stands still: far beyond any
  // budget of requests per second, which is not what this test is about.
  server::ServerConfig cfg;
  cfg.maxRequestsPerSecond = 0;
  Start(cfg);
  struct Case {
    uint32_t id;
    size_t bytes;    // the body the client sends
    int64_t before;  // the answer before entering; -1: any
    int64_t seated;  // the answer once seated; -1: any
  };
  const std::vector<Case> cases = {
      {kReqVersionCheck, 0, kReplyOk, kReplyOk},
      {kReqActiveConfig, 0, kReplyOk, kReplyOk},
      {kReqKeepAlive, 16, kReplyOk, kReplyOk},
      {kReqStart, 32, kReplyBadParameter, kReplyOk},
      {kReqStartChecked, 32, kReplyBadParameter, -1},
      {kReqCheckSilverRange, 32, kReplyBadParameter, -1},
      {kReqChangeTable, 32, kReplyBadParameter, -1},
      {kReqBid, 40, kReplyBadParameter, kReplyBadParameter},
      {kReqCallRob, 48, kReplyBadParameter, kReplyBadParameter},
      {kReqThrow, 68, kReplyBadParameter, kReplyBadParameter},
      {kReqPass, 56, kReplyBadParameter, kReplyFailed},
      {kReqGameMessage, 20, kReplyBadParameter, kReplyOk},
      {kReqCheckHandRunning, 32, kReplyOk, -1},
      {kReqWelfareConfig, 0, kReplyOk, kReplyOk},
      {kReqWelfareInfo, 432, kReplyBadParameter, kReplyUnsupported},
      {kReqSafeBoxOpen, 76, kReplyOk, kReplyOk},
      {kReqTableState, 32, kReplyBadParameter, kReplyOk},
      {kReqChat2, 128, kReplyBadParameter, kReplyOk},
      {kReqCallPlayer, 40, kReplyBadParameter, kReplyOk},
      {kReqAskCardView, 32, kReplyBadParameter, kReplyOk},
      {kReqCardViewAnswer, 40, kReplyBadParameter, kReplyOk},
      {kReqNotifyFailure, 32, kReplyOk, kReplyOk},
      {kReqRepeatedClicks, 32, kReplyOk, kReplyOk},
      {kReqQuitRequest, 32, kReplyOk, kReplyOk},
      {kReqQuitAnswer, 32, kReplyOk, kReplyOk},
      {kReqValue201180, 32, kReplyOk, kReplyOk},
      {kReqChat, 32, kReplyOk, kReplyOk},
      {kReqMatchState, 32, kReplyOk, kReplyOk},
      {kReqMatchReady, 32, kReplyOk, kReplyOk},
      {kReqMatchPlayer, 32, kReplyOk, kReplyOk},
      // A table-only room has no match: a sign-up or give-up is refused (with a notice).
      {kReqMatchSignUp, 32, kReplyUnsupported, kReplyUnsupported},
      {kReqMatchGiveUp, 32, kReplyUnsupported, kReplyUnsupported},
      {kReqLottery214102, 32, kReplyOk, kReplyOk},
      {kReqLottery214104, 32, kReplyOk, kReplyOk},
      {kReqTaskReward, 32, kReplyOk, kReplyOk},
      {kReqSilverReward, 32, kReplyUnsupported, kReplyUnsupported},
      {kReqSafeBoxTake, 112, kReplyBadParameter, -1},
      {kReqSafeBoxSave, 112, kReplyBadParameter, -1},
      {kReqSafeBoxChallenge, 76, kReplyBadParameter, -1},
      {kReqWelfareClaim, 104, kReplyBadParameter, kReplyUnsupported},
      {kReqWelfareClaim2, 136, kReplyBadParameter, kReplyUnsupported},
      {kReqSelectSection, 36, kReplyBadParameter, kReplyUnsupported},
      {kReqSections, 32, kReplyBadParameter, kReplyUnsupported},
      {kReqMatchLogon, 32, kReplyUnsupported, kReplyUnsupported},
      {kPushSections, 32, kReplyUnsupported, kReplyUnsupported},
      {123456, 32, kReplyUnsupported, kReplyUnsupported},
  };
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  auto pass = [&](bool seated) {
    for (const Case& k : cases) {
      auto a = c.Request(k.id, std::vector<uint8_t>(k.bytes, 0));
      ASSERT_TRUE(a.has_value()) << k.id << (seated ? " seated" : " before entering");
      const int64_t want = seated ? k.seated : k.before;
      if (want >= 0) {
        EXPECT_EQ(a->id, static_cast<uint32_t>(want)) << k.id;
      }
    }
    for (const Case& k : cases) c.Request(k.id, std::vector<uint8_t>(k.bytes, 0), false);
    auto version = c.Request(kReqVersionCheck, {});
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->body.size(), 8u);
    EXPECT_EQ(c.PendingReplies(), 0u);
    EXPECT_EQ(c.StrayReplies(), 0u) << (seated ? "seated" : "before entering");
  };
  pass(false);
  ASSERT_EQ(c.Request(kReqEnterGame, rulestest::EnterBody(5001, 0))->id, server::kReplyTableInfo);
  pass(true);
  ASSERT_EQ(c.Request(kReqLeaveGame, Body(96, {{0, 5001}}))->id, kReplyOk);
  EXPECT_EQ(c.StrayReplies(), 0u);
}

}  // namespace
