// The server read by a client built on the network tests' own codec, which shares no code with
// net/: a fault common to the server and the codec it uses would pass every other test here.
// Each frame's CRC and length, the reply's message id, the pushes' own counter from 1 and the
// layers are checked as they arrive.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <deque>

#include "net/game_keys.h"
#include "rules_fixture.h"
#include "tests/net/peer/peer_codec.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using nbxpeer::Bytes;
using rulestest::Body;
using rulestest::EnterBody;
using rulestest::W;

// One whole message after decoding. A request that wants no reply yields a default Got, whose id
// is 0.
struct Got {
  uint32_t id = 0;
  Bytes body;
};

// Runs on the caller's thread and reads the socket only inside WaitFor. Take sorts what arrives
// into two queues, so a push that comes while Request waits for its reply is kept for a later
// WaitPush.
class PeerClient {
 public:
  PeerClient() {
    const nbx::GameKeyTable& t = nbx::DefaultGameKeyTable();
    std::memcpy(key_, nbx::GameKey(t, nbx::kGameChannelKeyEntry), 16);
  }

  bool Connect(uint16_t port) {
    plat::NetError e;
    socket_ = plat::Socket::OpenTcp(&e);
    if (socket_.ConnectWithTimeout({plat::kLoopback, port}, 3000) != plat::NetError::None)
      return false;
    socket_.SetNoDelay(true);
    Bytes hello;
    // The length sent counts the terminating zero: 20 characters and the zero make 21.
    const char text[] = "Hello! Game Channel.";
    nbxpeer::Put32(hello, sizeof text);
    hello.insert(hello.end(), text, text + sizeof text);
    return SendAll(hello);
  }

  // Sends a request; with replyWanted, waits for the reply to its message id.
  std::optional<Got> Request(uint32_t id, const Bytes& body, bool replyWanted = true) {
    nbxpeer::PeerMessage m;
    m.header[1] = id;
    m.data = body;
    // The message is encoded whole and cut afterwards, so a piece means nothing until all are
    // joined. Three pieces go out with index 1, 2, 3 and last set on the third, under one message
    // id but three serials.
    const auto pieces = nbxpeer::CutPieces(nbxpeer::EncodeWire(m, key_, true, false), 4000);
    const uint32_t messageId = ++messageCounter_;
    Bytes out;
    for (size_t i = 0; i < pieces.size(); ++i) {
      nbxpeer::FrameFields f;
      f.kind = 1;
      f.serial = ++serial_;
      f.messageId = messageId;
      f.index = static_cast<uint32_t>(i + 1);
      f.last = i + 1 == pieces.size() ? 1 : 0;
      f.replyWanted = replyWanted ? 1 : 0;
      const Bytes frame = nbxpeer::BuildFrame(f, pieces[i], true);
      out.insert(out.end(), frame.begin(), frame.end());
    }
    // Set before sending, so that Take can compare the reply's id. Sent ids start at 1, which
    // leaves 0 to mean that no reply is due.
    awaited_ = replyWanted ? messageId : 0;
    if (!SendAll(out)) return std::nullopt;
    if (!replyWanted) return Got{};
    // A reply with the wrong id also ends this wait; the mismatch shows up in Faults, not in the
    // result.
    if (!WaitFor([&] { return !replies_.empty(); })) return std::nullopt;
    Got g = std::move(replies_.front());
    replies_.pop_front();
    return g;
  }

  std::optional<Got> WaitPush(int timeoutMs = 3000) {
    if (!WaitFor([&] { return !pushes_.empty(); }, timeoutMs)) return std::nullopt;
    Got g = std::move(pushes_.front());
    pushes_.pop_front();
    return g;
  }

  // Everything wrong seen so far, empty when the server spoke the protocol.
  const std::vector<std::string>& Faults() const { return faults_; }
  bool crcExpected = true;

 private:
  // A send may take only part of the bytes, so the rest is offered again. Each try counts towards
  // the 200, and after one that sends nothing the socket gets up to 10 ms to become writable.
  bool SendAll(const Bytes& b) {
    size_t done = 0;
    for (int tries = 0; tries < 200 && done < b.size(); ++tries) {
      plat::NetError e;
      const ptrdiff_t n = socket_.Send(b.data() + done, b.size() - done, &e);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        pollfd f{socket_.Fd(), POLLOUT, 0};
        poll(&f, 1, 10);
      }
    }
    return done == b.size();
  }

  // Tests the condition before reading, so a message already queued is returned without touching
  // the socket. False means time ran out, the server closed or the read failed.
  template <typename Done>
  bool WaitFor(Done done, int timeoutMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      pollfd f{socket_.Fd(), POLLIN, 0};
      // A timeout or an interrupted poll goes back to the top, where the deadline decides.
      if (poll(&f, 1, static_cast<int>(left)) <= 0) continue;
      uint8_t buf[8192];
      plat::NetError e;
      const ptrdiff_t n = socket_.Receive(buf, sizeof buf, &e);
      if (n == 0 || (n < 0 && e != plat::NetError::WouldBlock)) return false;
      if (n > 0) parser_.Feed(buf, static_cast<size_t>(n));
      // One read can hold several frames or end inside one, so every complete frame is taken
      // before the next read.
      nbxpeer::ParsedFrame frame;
      while (parser_.Next(frame)) Take(frame);
    }
    return true;
  }

  // Faults are collected instead of asserted, so one bad frame does not hide what follows.
  void Take(const nbxpeer::ParsedFrame& frame) {
    const nbxpeer::FrameFields& f = frame.fields;
    if (!frame.crcGood) faults_.push_back("bad CRC");
    if (!frame.lengthGood) faults_.push_back("fragment length disagrees with N");
    if ((f.crcFlag == 1) != crcExpected) faults_.push_back("CRC flag " + std::to_string(f.crcFlag));
    if (f.replyWanted != 0) faults_.push_back("a server frame asks for a reply");
    if (f.kind != 1 && f.kind != 2) faults_.push_back("kind " + std::to_string(f.kind));
    // Replies and pushes are assembled apart, so fragments of one may arrive between fragments of
    // the other.
    Assembly& a = f.kind == 2 ? reply_ : push_;
    if (f.index == 1) {
      // The index starts at 0 so that the first fragment passes the same "previous plus one" check
      // below as later ones.
      a = Assembly{f.messageId, 0, {}};
      if (f.kind == 2 && f.messageId != awaited_)
        faults_.push_back("reply with id " + std::to_string(f.messageId) + " while " +
                          std::to_string(awaited_) + " waits");
      if (f.kind == 1 && f.messageId != lastPushId_ + 1)
        faults_.push_back("push id " + std::to_string(f.messageId) + " after " +
                          std::to_string(lastPushId_));
      // Follows the id that arrived, even a wrong one, so a gap is reported once: 1, 2, 4, 5 gives
      // a single fault, at 4.
      if (f.kind == 1) lastPushId_ = f.messageId;
    }
    if (f.messageId != a.id || f.index != a.index + 1) {
      faults_.push_back("fragment out of order");
      return;
    }
    a.index = f.index;
    a.bytes.insert(a.bytes.end(), frame.fragment.begin(), frame.fragment.end());
    if (!f.last) return;
    nbxpeer::PeerMessage m;
    if (!nbxpeer::DecodeWire(a.bytes.data(), a.bytes.size(), key_, m)) {
      faults_.push_back("message does not decode");
      return;
    }
    if (f.kind == 2) {
      // A second reply to the same request will now be a fault.
      awaited_ = 0;
      replies_.push_back({m.Id(), m.data});
    } else {
      pushes_.push_back({m.Id(), m.data});
    }
  }

  struct Assembly {
    uint32_t id = 0;
    // Index of the last fragment accepted, 0 before the first.
    uint32_t index = 0;
    Bytes bytes;
  };
  uint8_t key_[16];
  plat::Socket socket_;
  nbxpeer::FrameParser parser_;
  Assembly reply_, push_;
  // The first two count messages and frames sent; both are raised before use, so they start at 1
  // on the wire.
  uint32_t messageCounter_ = 0, serial_ = 0, awaited_ = 0, lastPushId_ = 0;
  std::deque<Got> replies_, pushes_;
  std::vector<std::string> faults_;
};

class PeerRead : public rulestest::RulesFixture {};

// Enter, the robots' records and ready marks, the own start, the deal and the table view, with
// the server's sending options of the settings file: CRC and AES layer on, or both off.
TEST_F(PeerRead, TheStartOfAHandReadsTheSameWithAnIndependentCodec) {
  robotDelayMs_ = 5000;
  FixRandom(0);  // the deck in order: chair 1 holds 1, 4, 7, ...
  // Only the server's sending options differ between the passes; the client encodes its requests
  // alike in both. Each pass has a new client, so pushes must count from 1 again.
  for (bool layered : {true, false}) {
    SCOPED_TRACE(layered ? "CRC and AES" : "plain");
    server::ServerConfig cfg;
    cfg.sendCrc = layered;
    cfg.encryptOut = layered;
    Start(cfg);
    PeerClient c;
    c.crcExpected = layered;
    ASSERT_TRUE(c.Connect(server_->Port()));
    auto version = c.Request(kReqVersionCheck, {});
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->id, kReplyOk);
    EXPECT_EQ(version->body, Body(8, {{0, 14}}));
    auto info = c.Request(kReqEnterGame, EnterBody(5001, 1));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->id, server::kReplyTableInfo);
    EXPECT_EQ(info->body.size(), 1096u);
    for (uint32_t id : {kPushPlayerEnter, kPushPlayerEnter, kPushReady, kPushReady}) {
      auto p = c.WaitPush();
      ASSERT_TRUE(p.has_value());
      EXPECT_EQ(p->id, id);
    }
    // No reply is asked for; the effect is read from the pushes, first the ready mark of chair 1.
    c.Request(kReqStart, Body(32, {}), false);
    auto ready = c.WaitPush();
    ASSERT_TRUE(ready.has_value());
    EXPECT_EQ(ready->id, kPushReady);
    EXPECT_EQ(W(ready->body, rec::seat::kChair), 1);
    auto deal = c.WaitPush();
    ASSERT_TRUE(deal.has_value());
    ASSERT_EQ(deal->id, kPushDeal);
    ASSERT_EQ(deal->body.size(), 192u);
    // With the deck in order the 17 cards are 1, 4, 7 up to 49, all leaving 1 when divided by 3. A
    // card dealt to another chair would leave 0 or 2.
    for (int i = 0; i < 17; ++i)
      EXPECT_EQ(W(deal->body, rec::deal::kCards + i) % 3, 1) << "own cards only";
    auto view = c.Request(kReqTableState, Body(32, {}));
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->body.size(), 3412u);
    // Checked last, so it covers every frame read in this pass, including pushes that were queued
    // but never taken.
    EXPECT_TRUE(c.Faults().empty()) << testing::PrintToString(c.Faults());
  }
}

}  // namespace
