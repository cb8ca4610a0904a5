// NbxSocket against a peer that misbehaves: late, repeated, gapped and foreign replies, and a
// peer that stops reading.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/net/conn_fixture.h"

namespace conntest {
namespace {

using nbxpeer::Bytes;
using nbxpeer::PeerRequest;
using nbxpeer::SendOptions;
using nbxpeer::TestPeer;

// The first request goes unanswered and times out; its reply comes later, around the second
// request's own reply. The second request must get its own reply, and the connection must
// stay sound.
TEST_F(ConnTest, LateReplyNeitherAnswersTheNextRequestNorBreaksTheConnection) {
  enum class Order { kBeforeNextReply, kAfterNextReply };
  for (Order order : {Order::kBeforeNextReply, Order::kAfterNextReply}) {
    SCOPED_TRACE(order == Order::kBeforeNextReply ? "before" : "after");
    received.clear();
    TestPeer peer(kKey);
    std::vector<PeerRequest> held;
    peer.OnRequest([&](TestPeer& p, const PeerRequest& r) {
      if (held.empty()) {
        held.push_back(r);  // no answer for now
        return;
      }
      if (r.message.Id() == 3) {
        p.Reply(r, 3, B("third"));
        return;
      }
      if (order == Order::kBeforeNextReply) p.Reply(held[0], 1, B("late"));
      p.Reply(r, 2, B("mine"));
      if (order == Order::kAfterNextReply) p.Reply(held[0], 1, B("late"));
    });
    ASSERT_TRUE(peer.Start());
    ASSERT_TRUE(Connect(peer));
    NbxMessage reply;
    int timedOut = 0;
    EXPECT_EQ(Request(1, {}, &reply, 150, true, &timedOut), 0);
    EXPECT_EQ(timedOut, 1);
    ASSERT_EQ(Request(2, {}, &reply), 1);
    EXPECT_EQ(DataText(reply), "mine");
    ASSERT_EQ(Request(3, {}, &reply), 1);
    EXPECT_EQ(DataText(reply), "third");
    plat::WaitAndDispatch(30);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(socket->IsConnected());
    socket->Close();
  }
}

TEST_F(ConnTest, LateReplyBetweenRequestsIsDropped) {
  TestPeer peer(kKey);
  std::vector<PeerRequest> held;
  std::atomic<bool> heldOne{false};
  peer.OnRequest([&](TestPeer& p, const PeerRequest& r) {
    if (!heldOne) {
      held.push_back(r);
      heldOne = true;
      return;
    }
    p.Reply(r, 2, B("second"));
  });
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  NbxMessage reply;
  EXPECT_EQ(Request(1, {}, &reply, 100), 0);
  ASSERT_TRUE(heldOne);
  peer.Reply(held[0], 1, B("late"));
  plat::SleepMs(50);
  ASSERT_EQ(Request(2, {}, &reply), 1);
  EXPECT_EQ(DataText(reply), "second");
  plat::WaitAndDispatch(20);
  EXPECT_TRUE(received.empty());
}

TEST_F(ConnTest, FaultyRepliesFailTheRequestOrAreIgnored) {
  struct Case {
    const char* name;
    SendOptions options;
    uint32_t idShift;  // added to the request's message id (0: its own)
    int result;
    int timedOut;
    int lost;
    bool errorPosted;
  };
  SendOptions repeated, gapped, plain;
  repeated.maxChunk = gapped.maxChunk = 40;
  repeated.repeatIndex = 2;
  gapped.dropIndex = 2;
  const Case cases[] = {
      {"repeated fragment", repeated, 0, 1, 0, 0, false},
      {"gap", gapped, 0, 0, 0, 1, true},
      {"newer id", plain, 5, 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    TestPeer peer(kKey);
    peer.OnRequest([&](TestPeer& p, const PeerRequest& r) {
      nbxpeer::PeerMessage m;
      m.header[1] = 77;
      m.data = B("a reply long enough for a few fragments of forty bytes");
      p.SendReply(r.messageId + c.idShift, m, c.options);
    });
    ASSERT_TRUE(peer.Start());
    ASSERT_TRUE(Connect(peer));
    NbxMessage reply;
    int timedOut = 0, lost = 0;
    const uint64_t start = plat::NowMs();
    EXPECT_EQ(Request(10, {}, &reply, 5000, true, &timedOut, &lost), c.result);
    EXPECT_LT(plat::NowMs() - start, 4000u);
    EXPECT_EQ(timedOut, c.timedOut);
    EXPECT_EQ(lost, c.lost);
    if (c.result == 1) {
      EXPECT_EQ(reply.Id(), 77u);
    }
    WaitNet(1, c.errorPosted ? 2000 : 30);
    ASSERT_EQ(received.size(), c.errorPosted ? 1u : 0u);
    if (c.errorPosted) {
      EXPECT_EQ(received[0].message->Id(), kNbxMsgConnectionError);
    }
    socket->Close();
  }
}

TEST_F(ConnTest, ReplyWithAnOlderIdIsIgnored) {
  TestPeer peer(kKey);
  peer.OnRequest([](TestPeer& p, const PeerRequest& r) {
    nbxpeer::PeerMessage m;
    m.header[1] = 5;
    if (r.messageId == 1) {
      p.SendReply(1, m);
    } else {
      p.SendReply(r.messageId - 1, m);  // claims to answer the request before
    }
  });
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  NbxMessage reply;
  ASSERT_EQ(Request(1, {}, &reply), 1);
  int timedOut = 0, lost = 0;
  EXPECT_EQ(Request(2, {}, &reply, 200, true, &timedOut, &lost), 0);
  EXPECT_EQ(timedOut, 1);
  EXPECT_EQ(lost, 0);
  EXPECT_TRUE(socket->IsConnected());
}

// A peer that stops reading: the request cannot go out whole, and the half-sent frame ends the
// connection instead of leaving the stream out of step.
TEST_F(ConnTest, FrameSentInPartBreaksTheConnection) {
  TestPeer peer(kKey);
  peer.SetReceiveBuffer(4096);
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(peer.WaitConnected(2000));
  peer.StopReading();
  // Messages that want no reply, until the socket's buffers are full (at most 64 MB).
  NbxMessage reply;
  int timedOut = 0, lost = 0, sent = 0;
  const Bytes block(1 << 20, 0x5C);
  while (sent < 64 && Request(214000, block, &reply, 0, false, &timedOut, &lost) == 1) ++sent;
  EXPECT_LT(sent, 64);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(timedOut, 0);
  EXPECT_FALSE(socket->IsConnected());
  ASSERT_TRUE(WaitNet(1));
  EXPECT_EQ(received[0].message->Id(), kNbxMsgConnectionError);
  // Nothing more goes out on the broken stream.
  EXPECT_EQ(Request(1, {}, &reply, 100, true, &timedOut, &lost), 0);
  EXPECT_EQ(lost, 1);
}

}  // namespace
}  // namespace conntest
