// CBlockingProxySocket against the peer's proxy front ends on 127.0.0.1: the exact request
// bytes of every protocol, every reply case, and the hand-over of the tunnel to NbxSocket.
#include "net/proxy_socket.h"

#include <gtest/gtest.h>

#include "net/base64.h"
#include "tests/net/conn_fixture.h"

namespace conntest {
namespace {

using nbxpeer::Bytes;
using nbxpeer::ProxyScript;
using nbxpeer::TestPeer;

// The two port bytes differ, so a request that carried the port in little-endian order would not
// match the expected 0x7A, 0x79.
constexpr int kTargetPort = 31353;  // 0x7A79
// SOCKS4 replies are eight bytes: a zero version, the result code (90 grants), then a port and an
// address. The refusal table alters one of the first two bytes at a time.
const Bytes kSocks4Granted = {0, 90, 0, 0, 0, 0, 0, 0};
// Version 5, status 0, a reserved byte, address type 1, then four address bytes and two port
// bytes.
const Bytes kSocks5Ok = {5, 0, 0, 1, 10, 0, 0, 1, 0x7A, 0x79};

// Joins the parts in order, so that a row can mix raw protocol bytes with text.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One exchange that must end in a tunnel. `type` selects the protocol: 1 SOCKS4, 2 SOCKS4a, 3
// SOCKS5, 4 HTTP CONNECT. Replies and requests pair up by index, one reply for each request the
// client sends.
struct Success {
  const char* name;
  int type;
  const char* target;
  const char* user;  // null: no credentials
  const char* password;
  std::vector<Bytes> replies;
  std::vector<Bytes> requests;  // what the proxy must have read, request by request
};

TEST_F(ConnTest, ProxyRequestsHaveTheirExactBytesAndTheTunnelCarriesTheConnection) {
  // Both strings must outlive `cases`, whose last row keeps only their c_str() pointers. The
  // credentials are 40 + 1 + 30 = 71 bytes, which Base64 turns into 96 characters. That row takes
  // its expected text from CBase64 itself; the row with short credentials spells the encoded text
  // out and so pins the encoding.
  const std::string longUser(40, 'u'), longPass(30, 'p');
  const std::string longB64 = CBase64::Encode(longUser + ":" + longPass);
  const Success cases[] = {
      {"socks4 address",
       1,
       "127.0.0.1",
       nullptr,
       nullptr,
       {kSocks4Granted},
       {{4, 1, 0x7A, 0x79, 127, 0, 0, 1, 0}}},
      {"socks4a address",
       2,
       "127.0.0.1",
       nullptr,
       nullptr,
       {kSocks4Granted},
       {{4, 1, 0x7A, 0x79, 127, 0, 0, 1, 0}}},
      {"socks4a name",
       2,
       "game.invalid",
       nullptr,
       nullptr,
       {kSocks4Granted},
       {Cat({{4, 1, 0x7A, 0x79, 0, 0, 0, 1, 0}, B("game.invalid"), {0}})}},
      {"socks5 address",
       3,
       "127.0.0.1",
       nullptr,
       nullptr,
       {{5, 0}, kSocks5Ok},
       {{5, 1, 0}, {5, 1, 0, 1, 127, 0, 0, 1, 0x7A, 0x79}}},
      {"socks5 name",
       3,
       "game.invalid",
       nullptr,
       nullptr,
       {{5, 0}, kSocks5Ok},
       {{5, 1, 0}, Cat({{5, 1, 0, 3, 12}, B("game.invalid"), {0x7A, 0x79}})}},
      {"socks5 credentials unused",
       3,
       "127.0.0.1",
       "user",
       "pass",
       {{5, 0}, kSocks5Ok},
       {{5, 2, 2, 0}, {5, 1, 0, 1, 127, 0, 0, 1, 0x7A, 0x79}}},
      {"socks5 credentials",
       3,
       "127.0.0.1",
       "user",
       "pass",
       {{5, 2}, {1, 0}, kSocks5Ok},
       {{5, 2, 2, 0},
        Cat({{1, 4}, B("user"), {4}, B("pass")}),
        {5, 1, 0, 1, 127, 0, 0, 1, 0x7A, 0x79}}},
      {"socks5 empty user",
       3,
       "127.0.0.1",
       "",
       "",
       {{5, 2}, {1, 0}, kSocks5Ok},
       {{5, 2, 2, 0}, {1, 0, 0}, {5, 1, 0, 1, 127, 0, 0, 1, 0x7A, 0x79}}},
      {"socks5 reply with a name",
       3,
       "127.0.0.1",
       nullptr,
       nullptr,
       {{5, 0}, Cat({{5, 0, 0, 3, 5}, B("proxy"), {0x12, 0x34}})},
       {{5, 1, 0}, {5, 1, 0, 1, 127, 0, 0, 1, 0x7A, 0x79}}},
      {"socks5 reply with ipv6",
       3,
       "127.0.0.1",
       nullptr,
       nullptr,
       {{5, 0}, Cat({{5, 0, 0, 4}, Bytes(16, 0xFE), {0x12, 0x34}})},
       {{5, 1, 0}, {5, 1, 0, 1, 127, 0, 0, 1, 0x7A, 0x79}}},
      {"http",
       4,
       "127.0.0.1",
       nullptr,
       nullptr,
       {B("HTTP/1.0 200 Connection established\r\n\r\n")},
       {B("CONNECT 127.0.0.1:31353 HTTP/1.1\r\nHost: 127.0.0.1:31353\r\n\r\n")}},
      {"http name and headers",
       4,
       "game.invalid",
       nullptr,
       nullptr,
       {B("HTTP/1.1 200 OK\r\nVia: proxy\r\n\r\n")},
       {B("CONNECT game.invalid:31353 HTTP/1.1\r\nHost: game.invalid:31353\r\n\r\n")}},
      {"http credentials",
       4,
       "127.0.0.1",
       "user",
       "pass",
       {B("HTTP/1.1 200 OK\r\n\r\n")},
       {B("CONNECT 127.0.0.1:31353 HTTP/1.1\r\nHost: 127.0.0.1:31353\r\n"
          "Authorization: Basic dXNlcjpwYXNz\r\nProxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n")}},
      {"http long credentials",
       4,
       "127.0.0.1",
       longUser.c_str(),
       longPass.c_str(),
       {B("HTTP/1.1 200 OK\r\n\r\n")},
       {B("CONNECT 127.0.0.1:31353 HTTP/1.1\r\nHost: 127.0.0.1:31353\r\nAuthorization: Basic " +
          longB64 + "\r\nProxy-Authorization: Basic " + longB64 + "\r\n\r\n")}},
  };
  for (const Success& c : cases) {
    SCOPED_TRACE(c.name);
    TestPeer peer(kKey);
    ProxyScript script;
    script.type = c.type;
    script.replies = c.replies;
    peer.SetProxy(script);
    // Echoes the request's data, which is how "through" comes back below.
    peer.OnRequest(
        [](TestPeer& p, const nbxpeer::PeerRequest& r) { p.Reply(r, 9, r.message.data); });
    ASSERT_TRUE(peer.Start());
    CBlockingProxySocket proxy;
    // The `.invalid` domain never resolves, so the rows that use it succeed only if the name goes
    // to the proxy unresolved.
    ASSERT_EQ(proxy.ConnectWithTimeout(c.target, kTargetPort, c.type, "127.0.0.1", peer.Port(),
                                       c.user, c.password, 5),
              1);
    EXPECT_EQ(proxy.GetProxyError(), kProxyErrorNone);
    // Compares the whole list, so a missing or additional request fails as well as a wrong byte.
    EXPECT_EQ(peer.ProxyRequests(), c.requests);

    // The tunnel becomes the game connection: one owner of the descriptor at a time.
    plat::Socket tunnel = proxy.DetachSocket();
    ASSERT_TRUE(tunnel.Valid());
    EXPECT_EQ(proxy.GetSocket(), -1);
    socket = MakeGameSocket();
    // Any byte of the proxy's reply left unread would now stand at the front of the game stream,
    // so the round trip below also checks that each reply was consumed exactly.
    ASSERT_EQ(socket->Attach(std::move(tunnel), 0, plat::CurrentThreadId(), 0, kGreeting,
                             kGreetingLength, 10000, nullptr, 0, 5),
              1);
    NbxMessage reply;
    ASSERT_EQ(Request(201001, B("through"), &reply), 1);
    EXPECT_EQ(DataText(reply), "through");
    EXPECT_EQ(peer.Greeting(), Bytes(kGreeting, kGreeting + kGreetingLength));
    // `socket` belongs to the fixture and would outlast this iteration's peer; it is dropped while
    // the peer still exists.
    socket.reset();
  }
}

// One exchange that must fail. `error` is the expected GetProxyError value: 2 for a refused or
// malformed final reply, 3 for a bad method reply, 4 for a method that was not offered, 5 for
// rejected credentials, 6 for credentials wanted but not given, 7 for a target that does not
// resolve.
struct Failure {
  const char* name;
  int type;
  const char* target;
  const char* user;
  std::vector<Bytes> replies;
  int error;
  // Set only by the last row, where the proxy hangs up before the blank line that would end the
  // head.
  bool closeAfter = false;
};

TEST(ProxySocket, EveryRefusalFailsAtOnceWithItsError) {
  Bytes padded = B("HTTP/1.1 200 OK\r\n");
  // Grows a 200 head past the limit without ever adding the blank line that ends it. The status is
  // good, so only the size can make the client give up.
  while (padded.size() <= kProxyHttpReplyLimit) {
    Bytes line = B("X-Padding: 0123456789abcdef0123456789abcdef\r\n");
    padded.insert(padded.end(), line.begin(), line.end());
  }
  // SOCKS4 has room for an IPv4 address only, so the unresolvable name fails before any reply is
  // needed and the row lists none.
  const Failure cases[] = {
      {"socks4 refused", 1, "127.0.0.1", nullptr, {{0, 91, 0, 0, 0, 0, 0, 0}}, 2},
      {"socks4 bad version", 1, "127.0.0.1", nullptr, {{4, 90, 0, 0, 0, 0, 0, 0}}, 2},
      {"socks4 unresolvable", 1, "game.invalid", nullptr, {}, 7},
      {"socks5 no method", 3, "127.0.0.1", nullptr, {{5, 0xFF}}, 3},
      {"socks5 version", 3, "127.0.0.1", nullptr, {{4, 0}}, 3},
      {"socks5 other method", 3, "127.0.0.1", nullptr, {{5, 1}}, 4},
      {"socks5 wants credentials", 3, "127.0.0.1", nullptr, {{5, 2}}, 6},
      {"socks5 credentials refused", 3, "127.0.0.1", "user", {{5, 2}, {1, 1}}, 5},
      {"socks5 connect refused",
       3,
       "127.0.0.1",
       nullptr,
       {{5, 0}, {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}},
       2},
      {"socks5 unknown address type", 3, "127.0.0.1", nullptr, {{5, 0}, {5, 0, 0, 9, 0}}, 2},
      {"http 407",
       4,
       "127.0.0.1",
       "user",
       {B("HTTP/1.1 407 Proxy Authentication Required\r\n")},
       2},
      {"http not http", 4, "127.0.0.1", nullptr, {B("SSH-2.0-x\r\n")}, 2},
      {"http no status", 4, "127.0.0.1", nullptr, {B("HTTP/1.1\r\n")}, 2},
      {"http endless head", 4, "127.0.0.1", nullptr, {padded}, 2},
      {"http closed early", 4, "127.0.0.1", nullptr, {B("HTTP/1.1 200 OK\r\n")}, 2, true},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    TestPeer peer(kKey);
    ProxyScript script;
    script.type = c.type;
    script.replies = c.replies;
    script.thenNbx = false;
    script.closeAfter = c.closeAfter;
    // Short replies are sent in single bytes, so the client has to assemble them over several
    // reads. The empty() test comes first because the unresolvable row has no replies[0].
    script.byteByByte = c.replies.empty() || c.replies[0].size() < 100;
    peer.SetProxy(script);
    ASSERT_TRUE(peer.Start());
    CBlockingProxySocket proxy;
    const uint64_t start = plat::NowMs();
    EXPECT_EQ(proxy.ConnectWithTimeout(c.target, kTargetPort, c.type, "127.0.0.1", peer.Port(),
                                       c.user, c.user ? "pass" : nullptr, 10),
              0);
    // Half of the 10 second timeout: a refusal that was noticed only when the time ran out would
    // fail here.
    EXPECT_LT(plat::NowMs() - start, 5000u);
    EXPECT_EQ(proxy.GetProxyError(), c.error);
    EXPECT_EQ(proxy.GetSocket(), -1);
  }
}

TEST(ProxySocket, SilentProxyRunsIntoTheOneDeadline) {
  TestPeer peer(kKey);
  ProxyScript script;
  script.type = 3;
  script.replies = {{5, 0}};  // the method reply comes, the connect reply never does
  script.thenNbx = false;
  peer.SetProxy(script);
  ASSERT_TRUE(peer.Start());
  CBlockingProxySocket proxy;
  const uint64_t start = plat::NowMs();
  EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", kTargetPort, 3, "127.0.0.1", peer.Port(), nullptr,
                                     nullptr, 1),
            0);
  const uint64_t took = plat::NowMs() - start;
  // The lower bound shows that the wait really used its one second, with 100 ms of slack for the
  // clocks; the upper one leaves room for a slow machine.
  EXPECT_GE(took, 900u);
  EXPECT_LT(took, 5000u);
}

TEST(ProxySocket, DirectTypeAndUnreachableProxyAndQuit) {
  // Type 0 connects directly and reports the connection.
  TestPeer direct(kKey);
  // Nothing is attached to this connection, so no greeting will arrive.
  direct.ExpectGreeting(false);
  ASSERT_TRUE(direct.Start());
  CBlockingProxySocket plain;
  // The target's port is the peer's own here, and the proxy host and port are left blank.
  EXPECT_EQ(plain.ConnectWithTimeout("127.0.0.1", direct.Port(), 0, "", 0, nullptr, nullptr, 5), 1);
  EXPECT_TRUE(direct.WaitConnected(2000));

  // A proxy port nobody listens on fails as soon as the refusal comes.
  uint16_t closedPort;
  {
    TestPeer gone(kKey);
    ASSERT_TRUE(gone.Start());
    // Only the number is kept; the peer goes away at the end of the scope.
    closedPort = gone.Port();
  }
  CBlockingProxySocket refused;
  const uint64_t start = plat::NowMs();
  EXPECT_EQ(refused.ConnectWithTimeout("127.0.0.1", kTargetPort, 3, "127.0.0.1", closedPort,
                                       nullptr, nullptr, 10),
            0);
  EXPECT_LT(plat::NowMs() - start, 5000u);

  // A quit message ends the wait and is not passed on.
  TestPeer silent(kKey);
  ProxyScript script;
  script.type = 4;
  script.thenNbx = false;
  silent.SetProxy(script);
  ASSERT_TRUE(silent.Start());
  // Posted before the call, so the message is already queued when the wait for the proxy's reply
  // begins. The script holds no reply that could end the wait instead.
  plat::PostQuit(3);
  CBlockingProxySocket quitting;
  EXPECT_EQ(quitting.ConnectWithTimeout("127.0.0.1", kTargetPort, 4, "127.0.0.1", silent.Port(),
                                        nullptr, nullptr, 10),
            0);
  std::optional<int> quit;
  // Would fill `quit` if the message were still queued; an empty value shows that the connect call
  // consumed it.
  plat::DispatchReady(&quit);
  EXPECT_FALSE(quit.has_value());

  // Types end at 4, so 5 must be refused.
  CBlockingProxySocket badType;
  EXPECT_EQ(
      badType.ConnectWithTimeout("127.0.0.1", kTargetPort, 5, "127.0.0.1", 1, nullptr, nullptr, 1),
      0);
}

}  // namespace
}  // namespace conntest
