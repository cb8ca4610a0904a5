// The handshake machine alone, for what a live proxy run does not reach easily: binds with
// their two replies, replies split anywhere, and bytes beyond what a step asks for.
#include "net/proxy_handshake.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using R = ProxyHandshake::Result;

// Feeds each reply one byte at a time and collects the results that are not kMore.
std::vector<R> FeedBytewise(ProxyHandshake& h, const std::vector<Bytes>& replies,
                            std::vector<Bytes>* sent) {
  std::vector<R> results;
  for (const Bytes& reply : replies) {
    for (uint8_t b : reply) {
      R r = h.Feed(&b, 1);
      if (r == R::kSend) sent->push_back(h.TakeOutput());
      if (r != R::kMore) results.push_back(r);
    }
  }
  return results;
}

TEST(ProxyHandshake, BindsReportTheBoundAddressThenTheAcceptedPeer) {
  struct Case {
    const char* name;
    int type;
    std::vector<Bytes> replies;
    Bytes first;
    std::vector<Bytes> sent;
    std::vector<R> results;
    uint32_t boundAddress;
    uint16_t boundPort;
  };
  const Case cases[] = {
      {"socks4",
       1,
       {{0, 90, 0x1F, 0x90, 10, 0, 0, 7}, {0, 90, 0, 0, 0, 0, 0, 0}},
       {4, 2, 0, 0, 192, 168, 1, 2, 0},
       {},
       {R::kBound, R::kAccepted},
       0x0A000007,
       8080},
      {"socks4 proxy's own address",
       1,
       {{0, 90, 0x1F, 0x90, 0, 0, 0, 0}, {0, 90, 0, 0, 0, 0, 0, 0}},
       {4, 2, 0, 0, 192, 168, 1, 2, 0},
       {},
       {R::kBound, R::kAccepted},
       0,
       8080},
      {"socks5",
       3,
       {{5, 0}, {5, 0, 0, 1, 10, 0, 0, 9, 0x04, 0x00}, {5, 0, 0, 1, 192, 168, 1, 2, 0x30, 0x39}},
       {5, 1, 0},
       {{5, 2, 0, 1, 192, 168, 1, 2, 0, 0}},
       {R::kSend, R::kBound, R::kAccepted},
       0x0A000009,
       1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProxyHandshake h(c.type, kProxyOpBind, "", 0xC0A80102, 0, false, "", "");
    EXPECT_EQ(h.Start(), c.first);
    std::vector<Bytes> sent;
    std::vector<R> results;
    uint32_t address = 1;
    uint16_t port = 1;
    for (const Bytes& reply : c.replies) {
      for (uint8_t b : reply) {
        R r = h.Feed(&b, 1);
        if (r == R::kSend) sent.push_back(h.TakeOutput());
        if (r == R::kBound) {
          address = h.BoundAddress();
          port = h.BoundPort();
        }
        if (r != R::kMore) results.push_back(r);
      }
    }
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(address, c.boundAddress);
    EXPECT_EQ(port, c.boundPort);
    EXPECT_TRUE(h.Ended());
    EXPECT_EQ(h.Error(), kProxyErrorNone);
  }
}

TEST(ProxyHandshake, StepsAskOnlyForTheirOwnBytes) {
  ProxyHandshake h(kProxySocks5, kProxyOpConnect, "", 0x7F000001, 80, false, "", "");
  h.Start();
  EXPECT_EQ(h.Wanted(), 2u);
  const Bytes method = {5, 0};
  EXPECT_EQ(h.Feed(method.data(), 2), R::kSend);
  EXPECT_EQ(h.Wanted(), 5u);
  // A name reply: its length byte decides how much more the step takes.
  const Bytes head = {5, 0, 0, 3, 4};
  EXPECT_EQ(h.Feed(head.data(), head.size()), R::kMore);
  EXPECT_EQ(h.Wanted(), 4u + 2u);
  const Bytes rest = {'h', 'o', 's', 't', 0, 80, 0xEE};
  EXPECT_EQ(h.Feed(rest.data(), rest.size()), R::kFailed);  // one byte more than asked
  EXPECT_EQ(h.Error(), kProxyErrorProtocol);

  ProxyHandshake again(kProxySocks5, kProxyOpConnect, "", 0x7F000001, 80, false, "", "");
  again.Start();
  std::vector<Bytes> sent;
  auto results = FeedBytewise(again, {{5, 0}, {5, 0, 0, 3, 4, 'h', 'o', 's', 't', 0, 80}}, &sent);
  EXPECT_EQ(results, (std::vector<R>{R::kSend, R::kConnected}));
  EXPECT_EQ(again.Wanted(), 0u);
}

}  // namespace
