#include <gtest/gtest.h>

#include "server_fixture.h"

using namespace nbx::ids;

namespace {

using servertest::TestClient;

// A bare server with the echoing test request 777.
using ServerFixture = servertest::EchoServerFixture;

TEST_F(ServerFixture, AnswersTheStartupRequests) {
  Start();
  TestClient c;
  ASSERT_TRUE(c.Connect(Port()));
  auto version = c.Request(kReqVersionCheck, {});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->id, kReplyOk);
  ASSERT_EQ(version->body.size(), 8u);
  EXPECT_EQ(NbxLoad32(version->body.data()), 14u);
  EXPECT_EQ(NbxLoad32(version->body.data() + 4), 0u);

  auto config = c.Request(kReqActiveConfig, {});
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->body, std::vector<uint8_t>(1104, 0));

  auto welfare = c.Request(kReqWelfareConfig, {});
  ASSERT_TRUE(welfare.has_value());
  ASSERT_EQ(welfare->body.size(), 124u);
  EXPECT_EQ(static_cast<int32_t>(NbxLoad32(welfare->body.data() + 4)), -1);
  EXPECT_EQ(NbxLoad32(welfare->body.data() + 72), 2u);

  auto unknown = c.Request(kReqWelfareInfo, {1, 2, 3});
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->id, server::kReplyUnsupported);
}

TEST_F(ServerFixture, RepliesOnlyWhenTheFrameAsks) {
  Start();
  TestClient c;
  ASSERT_TRUE(c.Connect(Port()));
  // Neither an unknown id nor a keep-alive sent without the reply flag is answered: a reply the
  // client did not wait for would break its connection.
  ASSERT_TRUE(c.Request(250000, {}, false).has_value());
  ASSERT_TRUE(c.Request(kReqKeepAlive, {}, false).has_value());
  ASSERT_TRUE(c.Request(kReqVersionCheck, {}, false).has_value());
  auto next = c.Request(kReqVersionCheck, {});
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->id, kReplyOk);
  EXPECT_EQ(c.PendingReplies(), 0u);
  EXPECT_FALSE(c.WaitPush(100).has_value());
}

TEST_F(ServerFixture, PushesCarryTheirOwnIds) {
  Start();
  TestClient c;
  ASSERT_TRUE(c.Connect(Port()));
  std::vector<uint8_t> big(3000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
  for (int round = 0; round < 3; ++round) {
    auto r = c.Request(777, big);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->id, kReplyOk);
    auto p = c.WaitPush();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->id, 777u);
    EXPECT_EQ(p->body, big);
  }
}

TEST_F(ServerFixture, ProtocolFaultsCloseTheSession) {
  server::ServerConfig config;
  config.greetingSeconds = 1;
  Start(config);

  TestClient badGreeting;
  ASSERT_TRUE(badGreeting.Connect(Port(), false));
  const char wrong[] = "\x15\0\0\0Hello! Game Channel?";
  ASSERT_TRUE(badGreeting.SendRaw(wrong, 25));
  EXPECT_TRUE(badGreeting.WaitClosed());

  TestClient silent;
  ASSERT_TRUE(silent.Connect(Port(), false));
  EXPECT_TRUE(silent.WaitClosed(4000));  // no greeting within a second

  TestClient replyKind;
  ASSERT_TRUE(replyKind.Connect(Port()));
  replyKind.Request(kReqVersionCheck, {}, true, 1000, kNbxFrameReply);
  EXPECT_TRUE(replyKind.WaitClosed());

  uint8_t otherKey[16] = {1, 2, 3};
  TestClient wrongKey(otherKey);
  ASSERT_TRUE(wrongKey.Connect(Port()));
  EXPECT_FALSE(wrongKey.Request(kReqVersionCheck, {}, true, 1000).has_value());
  EXPECT_TRUE(wrongKey.WaitClosed());

  TestClient badLength;
  ASSERT_TRUE(badLength.Connect(Port()));
  const uint8_t huge[4] = {0xFF, 0xFF, 0, 0};  // a frame length far beyond any fragment
  ASSERT_TRUE(badLength.SendRaw(huge, 4));
  EXPECT_TRUE(badLength.WaitClosed());

  // The server still serves a well-behaved client.
  TestClient good;
  ASSERT_TRUE(good.Connect(Port()));
  EXPECT_TRUE(good.Request(kReqVersionCheck, {}).has_value());
}

TEST_F(ServerFixture, AnswersQueuedBeforeAFaultStillGoOut) {
  Start();
  TestClient c;
  ASSERT_TRUE(c.Connect(Port()));
  // One write: a request whose reply and push are queued, then a frame length far beyond any
  // fragment. The session closes on the bad frame, after what it owed the good request.
  const std::vector<uint8_t> body = {1, 2, 3, 4};
  std::vector<uint8_t> bytes = c.Frames(777, body);
  ASSERT_FALSE(bytes.empty());
  bytes.insert(bytes.end(), {0xFF, 0xFF, 0, 0});
  ASSERT_TRUE(c.SendRaw(bytes.data(), bytes.size()));
  EXPECT_TRUE(c.WaitClosed());
  ASSERT_TRUE(c.TakeReply().has_value());
  auto p = c.TakePush();
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->id, 777u);
  EXPECT_EQ(p->body, body);
}

TEST_F(ServerFixture, ConnectionsBeyondTheLimitAreClosed) {
  server::ServerConfig config;
  config.maxConnections = 2;
  Start(config);
  TestClient a, b, c;
  ASSERT_TRUE(a.Connect(Port()));
  ASSERT_TRUE(a.Request(kReqVersionCheck, {}).has_value());
  ASSERT_TRUE(b.Connect(Port()));
  ASSERT_TRUE(b.Request(kReqVersionCheck, {}).has_value());
  ASSERT_TRUE(c.Connect(Port()));
  EXPECT_TRUE(c.WaitClosed());
}

}  // namespace
