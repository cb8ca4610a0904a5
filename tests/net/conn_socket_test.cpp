// NbxSocket against the scripted peer on 127.0.0.1: greeting, requests and replies, pushes,
// time-outs, the connection's end, tokens and notify targets.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <thread>

#include "tests/net/conn_fixture.h"

namespace conntest {
namespace {

using nbxpeer::Bytes;
using nbxpeer::PeerRequest;
using nbxpeer::SendOptions;
using nbxpeer::TestPeer;

// Echoes every request that wants a reply: the reply's id is the request's id + 1 and its data
// the request's data.
void EchoAll(TestPeer& peer, const PeerRequest& request) {
  // A request sent without the reply flag is left alone, because a reply that no request waits for
  // can end the connection, as the "reply nobody asked for" case below shows.
  if (request.replyWanted) peer.Reply(request, request.message.Id() + 1, request.message.data);
}

TEST_F(ConnTest, GreetingIsTheLengthWordAndTheTextWithItsZero) {
  TestPeer peer(kKey);
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  // Connect can return before the peer's side has read the greeting, so this polls for up to 300 *
  // 10 ms = 3 s. If the greeting never comes, the loop just ends and the comparison below fails.
  for (int i = 0; i < 300 && !peer.GreetingSeen(); ++i) plat::SleepMs(10);
  // The expected bytes are the 20 characters and their zero. The length word is not part of what
  // is compared.
  Bytes expected(kGreeting, kGreeting + kGreetingLength);
  EXPECT_EQ(peer.Greeting(), expected);
  // Zero is the token of a socket without a connection; Close and a failed Connect both leave it
  // at 0.
  EXPECT_NE(socket->GetToken(), 0u);
  EXPECT_TRUE(socket->IsConnected());
  // One small request and one reply at a time: no delay for coalescing.
  int noDelay = 0;
  socklen_t size = sizeof noDelay;
  ASSERT_EQ(getsockopt(socket->GetSocket(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
  EXPECT_NE(noDelay, 0);
}

// The request takes the same form in each case; only the peer's reply changes. One socket object
// serves all rounds, while the peer is new in each.
TEST_F(ConnTest, RequestsGetTheirRepliesInEveryReplyShape) {
  struct Case {
    const char* name;
    SendOptions options;
    size_t size;
  };
  // Each variant starts from the default options, which the "aes" case uses unchanged. The zlib
  // variant also turns AES off, so compression is tested both alone and under encryption.
  SendOptions plain, zlib, both, small, noCrc;
  plain.aes = false;
  zlib.aes = false;
  zlib.zlib = true;
  both.zlib = true;
  small.maxChunk = 100;
  noCrc.crc = false;
  const Case cases[] = {
      {"aes", SendOptions{}, 64},  {"plain", plain, 64},
      {"zlib", zlib, 3000},        {"aes+zlib", both, 3000},
      {"fragments", small, 1500},  {"no crc", noCrc, 64},
      {"empty", SendOptions{}, 0}, {"large", SendOptions{}, 60000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPeer peer(kKey);
    SendOptions options = c.options;
    peer.OnRequest([options](TestPeer& p, const PeerRequest& r) {
      p.Reply(r, 5000, r.message.data, options);
    });
    ASSERT_TRUE(peer.Start());
    ASSERT_TRUE(Connect(peer));
    Bytes data(c.size);
    // The bytes run 3, 10, 17 and so on, wrapping at 256: index 36 gives 255 and index 37 gives 6.
    // The pattern repeats only after 256 bytes, so 100-byte fragments joined in the wrong order
    // would not compare equal.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    NbxMessage reply;
    ASSERT_EQ(Request(200110, data, &reply), 1);
    EXPECT_EQ(reply.Id(), 5000u);
    // This must stop the test on a mismatch, since the memcmp below reads data.size() bytes from
    // the reply.
    ASSERT_EQ(reply.length, data.size());
    // With no data the pointers may be null, and memcmp must not be given null even for a length
    // of zero.
    if (!data.empty()) {
      EXPECT_EQ(std::memcmp(reply.data.get(), data.data(), data.size()), 0);
    }
    socket->Close();
  }
}

TEST_F(ConnTest, RequestFramesCarryIdsCrcAndFragments) {
  TestPeer peer(kKey);
  peer.OnRequest(EchoAll);
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  NbxMessage reply;
  ASSERT_EQ(Request(201001, B("first"), &reply), 1);
  // 10000 data bytes make an AES payload of more than two chunks of 4000.
  ASSERT_EQ(Request(201002, Bytes(10000, 0xA5), &reply), 1);
  ASSERT_TRUE(peer.WaitRequests(2, 2000));
  auto requests = peer.Requests();
  // The message id is the connection's own count, starting at 1 with the first request. It is
  // separate from the id in the message header, 201001 or 201002 here.
  EXPECT_EQ(requests[0].messageId, 1u);
  EXPECT_EQ(requests[1].messageId, 2u);
  EXPECT_EQ(requests[0].fragments, 1);
  // Two full chunks carry 8000 bytes, and the third takes the remaining 2000 with whatever the
  // message adds to its data.
  EXPECT_EQ(requests[1].fragments, 3);
  EXPECT_TRUE(requests[0].crcOnEvery);
  EXPECT_TRUE(requests[1].crcOnEvery);
  EXPECT_EQ(requests[1].message.Id(), 201002u);
  EXPECT_EQ(requests[1].message.data, Bytes(10000, 0xA5));
  EXPECT_EQ(peer.BadFrames(), 0);
}

TEST_F(ConnTest, RequestWithoutReplyReturnsOnceSent) {
  TestPeer peer(kKey);
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  NbxMessage reply;
  int timedOut = 9;
  // The peer has no request handler, so nothing answers. If the call waited for a reply in spite
  // of the flag, it would sit here for up to 60 s.
  EXPECT_EQ(Request(201020, B("ping"), &reply, 60000, false, &timedOut), 1);
  EXPECT_EQ(timedOut, 0);
  EXPECT_EQ(reply.length, 0u);
  ASSERT_TRUE(peer.WaitRequests(1, 2000));
  EXPECT_FALSE(peer.Requests()[0].replyWanted);
}

TEST_F(ConnTest, UnansweredRequestTimesOutAndLaterOnesStillWork) {
  TestPeer peer(kKey);
  peer.OnRequest([](TestPeer& p, const PeerRequest& r) {
    // Only 201130 stays unanswered. Later requests get id 7, which shows that the time-out left
    // the connection usable.
    if (r.message.Id() != 201130) p.Reply(r, 7, {});
  });
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  NbxMessage reply;
  int timedOut = 0, lost = 0;
  EXPECT_EQ(Request(201130, {}, &reply, 200, true, &timedOut, &lost), 0);
  EXPECT_EQ(timedOut, 1);
  // A time-out and a lost connection are reported apart: here the wait ran out but the connection
  // is still up.
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(Request(201001, {}, &reply), 1);
  EXPECT_EQ(reply.Id(), 7u);
}

// Whatever ends the connection during a wait ends the wait at once, long before its time-out.
TEST_F(ConnTest, WaitEndsAtOnceWhenTheConnectionEnds) {
  enum class End { kFin, kReset, kClose };
  struct Case {
    const char* name;
    End end;
    int timedOut;
    int lost;
  };
  // An end from the peer, orderly or not, counts as lost. Closing our own side is reported as a
  // time-out with lost at 0, although the 30 s are far from over.
  const Case cases[] = {
      {"fin", End::kFin, 0, 1}, {"reset", End::kReset, 0, 1}, {"close", End::kClose, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPeer peer(kKey);
    ASSERT_TRUE(peer.Start());
    ASSERT_TRUE(Connect(peer));
    // Request blocks the test thread, so the end has to come from a second one. It waits until the
    // peer has the request, then 50 ms more, so that the caller is already waiting for its reply.
    std::thread ender([&] {
      peer.WaitRequests(1, 5000);
      plat::SleepMs(50);
      if (c.end == End::kFin) peer.Fin();
      if (c.end == End::kReset) peer.Reset();
      if (c.end == End::kClose) socket->Close();
    });
    NbxMessage reply;
    int timedOut = 0, lost = 0;
    const uint64_t start = plat::NowMs();
    // This has to be EXPECT: an ASSERT would return before the join, and destroying a thread that
    // is still joinable terminates the program.
    EXPECT_EQ(Request(200110, {}, &reply, 30000, true, &timedOut, &lost), 0);
    ender.join();
    EXPECT_LT(plat::NowMs() - start, 10000u);
    EXPECT_EQ(timedOut, c.timedOut);
    EXPECT_EQ(lost, c.lost);
    uint32_t replyId = 0;
    NbxRequestFailure(timedOut, lost, &replyId);
    // NbxRequestFailure turns the two flags into a reply id: timedOut 1 with lost 0 gives
    // kNbxReplyTimedOut, and timedOut 0 with lost 1 gives kNbxReplyNotConnected.
    EXPECT_EQ(replyId, c.end == End::kClose ? kNbxReplyTimedOut : kNbxReplyNotConnected);
    EXPECT_FALSE(socket->IsConnected());
    socket->Close();
    received.clear();
  }
}

TEST_F(ConnTest, PeerEndsAndBadFramesArePostedAsLocalMessages) {
  struct Case {
    const char* name;
    uint32_t id;
    std::function<void(TestPeer&)> act;
  };
  SendOptions badCrc, longer, shorter;
  badCrc.badCrc = true;
  longer.lengthSkew = 5000;
  shorter.lengthSkew = -40;
  // Only the peer's orderly end is posted as closed. A reset, a bad checksum, a wrong length in
  // either direction and an unexpected reply are all posted as errors.
  const Case cases[] = {
      {"fin", kNbxMsgConnectionClosed, [](TestPeer& p) { p.Fin(); }},
      {"reset", kNbxMsgConnectionError, [](TestPeer& p) { p.Reset(); }},
      {"bad crc", kNbxMsgConnectionError, [=](TestPeer& p) { p.Push(300, B("x"), badCrc); }},
      {"length too large", kNbxMsgConnectionError,
       [=](TestPeer& p) { p.Push(300, B("x"), longer); }},
      {"length too small", kNbxMsgConnectionError,
       [=](TestPeer& p) { p.Push(300, B("x"), shorter); }},
      {"reply nobody asked for", kNbxMsgConnectionError,
       [](TestPeer& p) {
         // No request has been sent on this connection, so id 9 cannot match one.
         nbxpeer::PeerMessage m;
         p.SendReply(9, m);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    TestPeer peer(kKey);
    ASSERT_TRUE(peer.Start());
    ASSERT_TRUE(Connect(peer));
    // The actions work on the peer's end of the connection, which may not be accepted yet when
    // Connect returns.
    ASSERT_TRUE(peer.WaitConnected(2000));
    c.act(peer);
    ASSERT_TRUE(WaitNet(1));
    const NbxNetMessage& m = received[0];
    EXPECT_EQ(m.message->Id(), c.id);
    EXPECT_EQ(m.message->length, 0u);
    EXPECT_EQ(m.route->token, socket->GetToken());
    EXPECT_EQ(m.route->socket, socket->GetSocket());
    // The connection has ended, but Close has not been called, so the token still stands and the
    // handler can tell that the message belongs to this socket.
    EXPECT_TRUE(socket->IsCurrent(*m.route));
    socket->Close();
  }
}

TEST_F(ConnTest, PushesArriveInEveryShapeWithTheirToken) {
  SendOptions zlib, small;
  zlib.zlib = true;
  small.maxChunk = 50;
  TestPeer peer(kKey);
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(peer.WaitConnected(2000));
  Bytes large(200000);
  // The pattern repeats every 251 bytes, which does not divide common chunk sizes: byte 0 is 0 but
  // byte 4000 is 235, so a misplaced piece shows up.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i % 251);
  peer.Push(221170, B("aes"));
  peer.Push(221171, B("zlib zlib zlib zlib"), zlib);
  peer.Push(221172, B("many small fragments of one pushed message"), small);
  peer.Push(221173, large);
  // The checks below index by position, so the pushes must also arrive in the order they were
  // sent.
  ASSERT_TRUE(WaitNet(4));
  EXPECT_EQ(DataText(*received[0].message), "aes");
  EXPECT_EQ(DataText(*received[1].message), "zlib zlib zlib zlib");
  EXPECT_EQ(DataText(*received[2].message), "many small fragments of one pushed message");
  ASSERT_EQ(received[3].message->length, large.size());
  EXPECT_EQ(std::memcmp(received[3].message->data.get(), large.data(), large.size()), 0);
  for (const auto& m : received) {
    EXPECT_TRUE(socket->IsCurrent(*m.route));
    EXPECT_EQ(m.route->replyWanted, 0u);
  }
}

TEST_F(ConnTest, BrokenPushIsDroppedAndTheNextOneArrives) {
  SendOptions lose2;
  lose2.maxChunk = 40;
  // One fragment after the first is left out. In a push this costs only that message, whereas the
  // same gap in a reply ends the connection.
  lose2.dropIndex = 2;
  SendOptions small;
  small.maxChunk = 40;
  TestPeer peer(kKey);
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(peer.WaitConnected(2000));
  peer.Push(300, B("a message cut into several pieces, one of them lost"), lose2);
  peer.Push(301, B("the next message in several pieces too"), small);
  ASSERT_TRUE(WaitNet(1));
  // WaitNet returns at the first message. The extra 50 ms give a wrongly delivered remnant of push
  // 300 time to appear before the count is checked.
  plat::WaitAndDispatch(50);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message->Id(), 301u);
  EXPECT_TRUE(socket->IsConnected());
}

TEST_F(ConnTest, PushDuringAWaitIsDeliveredAfterTheRequest) {
  TestPeer peer(kKey);
  peer.OnRequest([](TestPeer& p, const PeerRequest& r) {
    // Sent ahead of the reply, the push is what the waiting caller meets first on the stream. It
    // must not be taken for the answer.
    p.Push(221170, B("pushed first"));
    p.Reply(r, 42, B("reply"));
  });
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  NbxMessage reply;
  ASSERT_EQ(Request(221080, B("cards"), &reply), 1);
  EXPECT_EQ(DataText(reply), "reply");
  // The push waits in the notify thread's queue while the request blocks it.
  ASSERT_TRUE(WaitNet(1));
  EXPECT_EQ(received[0].message->Id(), 221170u);
  EXPECT_EQ(DataText(*received[0].message), "pushed first");
}

TEST_F(ConnTest, PushesRightBehindAReplyArriveWhoeverReadsThem) {
  // The waiting caller reads the socket itself: what comes with or just after its reply must
  // still reach the notify thread, read by the caller or by the worker once it reads again.
  TestPeer peer(kKey);
  peer.OnRequest([](TestPeer& p, const PeerRequest& r) {
    p.Reply(r, 42, B("reply"));
    p.Push(221170, B("behind"));
    // The pause separates the two pushes: the first can be read together with the reply, while the
    // second may come after the caller has stopped reading.
    plat::SleepMs(5);
    p.Push(221171, B("later"));
  });
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  // Who reads which bytes depends on timing, so the exchange is repeated on the same connection.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    NbxMessage reply;
    ASSERT_EQ(Request(221080, B("cards"), &reply), 1);
    EXPECT_EQ(DataText(reply), "reply");
    ASSERT_TRUE(WaitNet(2));
    EXPECT_EQ(DataText(*received[0].message), "behind");
    EXPECT_EQ(DataText(*received[1].message), "later");
    received.clear();
  }
}

TEST_F(ConnTest, ClosedConnectionMessagesAreStale) {
  TestPeer peer(kKey);
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(peer.WaitConnected(2000));
  peer.Push(300, B("late"));
  // Let the push reach the queue, then close before it is handled.
  for (int i = 0; i < 200 && socket->TotalBytes() == 0; ++i) plat::SleepMs(5);
  // A nonzero byte count shows only that data was read, so allow a little longer for the message
  // to be posted.
  plat::SleepMs(20);
  // The token has to be saved before Close, which resets it to 0.
  const uint32_t oldToken = socket->GetToken();
  socket->Close();
  EXPECT_EQ(socket->GetToken(), 0u);
  // A message already queued survives Close and is still delivered. The receiver has to check
  // IsCurrent to recognise it as stale.
  ASSERT_TRUE(WaitNet(1));
  EXPECT_EQ(received[0].route->token, oldToken);
  EXPECT_FALSE(socket->IsCurrent(*received[0].route));

  // A new connection gets a new token; the old one's messages stay stale.
  TestPeer second(kKey);
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(Connect(second));
  EXPECT_NE(socket->GetToken(), oldToken);
  EXPECT_FALSE(socket->IsCurrent(*received[0].route));
}

TEST_F(ConnTest, WindowAndThreadEachGetTheirOwnCopy) {
  std::vector<NbxNetMessage> atWindow;
  plat::WindowId window = plat::MakeWindow([&](plat::Message& msg) -> intptr_t {
    if (msg.code == WM_NET_MESSAGE) {
      if (auto m = msg.TakePayloadValue<NbxNetMessage>()) atWindow.push_back(std::move(*m));
    }
    return 0;
  });
  TestPeer peer(kKey);
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer, window));
  ASSERT_TRUE(peer.WaitConnected(2000));
  peer.Push(300, B("both"));
  ASSERT_TRUE(WaitNet(1));
  // The thread's copy can arrive first, so keep dispatching for up to 100 * 10 ms = 1 s until the
  // window has its own.
  for (int i = 0; i < 100 && atWindow.empty(); ++i) plat::WaitAndDispatch(10);
  ASSERT_EQ(atWindow.size(), 1u);
  EXPECT_EQ(DataText(*atWindow[0].message), "both");
  EXPECT_EQ(DataText(*received[0].message), "both");
  // Both the message and its data must be separate objects, so that one receiver can change or
  // free its copy without touching the other's.
  EXPECT_NE(atWindow[0].message.get(), received[0].message.get());
  EXPECT_NE(atWindow[0].message->data.get(), received[0].message->data.get());
  // The socket goes first, so that nothing is posted to a window that has been removed.
  socket.reset();
  plat::RemoveWindow(window);
}

TEST_F(ConnTest, ServerFirstModeNeedsDataWithinTheWait) {
  {
    TestPeer peer(kKey);
    peer.ExpectGreeting(false);
    peer.SendFirst(B("welcome bytes that are not a frame"));
    peer.OnRequest(EchoAll);
    ASSERT_TRUE(peer.Start());
    socket = MakeGameSocket();
    // The 1 after the thread id selects the mode in which the server speaks first. No greeting is
    // sent, and Connect succeeds only if data arrives within the last argument, 3000 ms here.
    ASSERT_EQ(socket->Connect("127.0.0.1", peer.Port(), 5, 0, plat::CurrentThreadId(), 1, nullptr,
                              0, 3000),
              1);
    // The first bytes were dropped, not read as frames: requests work.
    NbxMessage reply;
    EXPECT_EQ(Request(100, B("x"), &reply), 1);
    EXPECT_EQ(reply.Id(), 101u);
  }
  {
    TestPeer silent(kKey);
    silent.ExpectGreeting(false);
    ASSERT_TRUE(silent.Start());
    // Close was not called after the first block, so this also reconnects a used socket. The
    // silent peer lets the 200 ms run out, and neither the old token nor a new one may remain.
    EXPECT_EQ(socket->Connect("127.0.0.1", silent.Port(), 5, 0, plat::CurrentThreadId(), 1, nullptr,
                              0, 200),
              0);
    EXPECT_EQ(socket->GetToken(), 0u);
    EXPECT_FALSE(socket->IsConnected());
  }
}

TEST_F(ConnTest, ConnectFailuresLeaveTheSocketReusable) {
  socket = MakeGameSocket();
  socket->Close();  // never created: harmless
  // A port nobody listens on: take one from a listener that is gone again.
  uint16_t port;
  {
    TestPeer gone(kKey);
    ASSERT_TRUE(gone.Start());
    // The port number is kept past the listener's lifetime, so the next connect finds nobody
    // there.
    port = gone.Port();
  }
  EXPECT_EQ(socket->Connect("127.0.0.1", port, 2, 0, plat::CurrentThreadId(), 0, kGreeting,
                            kGreetingLength, 1000),
            0);
  EXPECT_EQ(socket->GetToken(), 0u);
  NbxMessage reply;
  // On an unconnected socket the request must fail with 0 and leave the object fit for the Connect
  // below, which reuses it.
  EXPECT_EQ(Request(1, {}, &reply, 100), 0);

  TestPeer peer(kKey);
  peer.OnRequest(EchoAll);
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(Connect(peer));
  EXPECT_EQ(Request(1, B("again"), &reply), 1);
  EXPECT_EQ(DataText(reply), "again");
}

TEST(ConnReplyText, ReadsWithinTheLength) {
  NbxMessage m;
  // The length of 7 covers the inner zero and "def", but the text ends at the first zero and gives
  // "abc".
  SetMessageData(&m, "abc\0def", 7);
  EXPECT_EQ(NbxReplyText(m), "abc");
  // The 12 bytes leave out the literal's terminating zero, so only the length can stop the read.
  SetMessageData(&m, "unterminated", 12);
  EXPECT_EQ(NbxReplyText(m), "unterminated");
  NbxMessage empty;
  EXPECT_EQ(NbxReplyText(empty), "");
}

}  // namespace
}  // namespace conntest
