/*
 * Exercises the request channel of CGameConnect. The plain TEST cases check timeouts, reply texts,
 * key table and proxy settings on an object that mostly has no connection, while the PeerTest
 * cases talk to a scripted peer. In those, Connect() comes first, Script() then sets the answer
 * for a request id, and SendRequest hands its outcome back through text, length, reply id and
 * data. These arguments are preloaded with values such as "kept", which shows whether a call
 * overwrites them or leaves them alone.
 */
#include <gtest/gtest.h>

#include "framework/game_connect.h"
#include "net/game_ids.h"
#include "platform/ini.h"
#include "tests/framework/peer_fixture.h"

namespace {

using namespace nbx::ids;

using fwtest::Answer;
using fwtest::Bytes;
using fwtest::PeerTest;
using fwtest::Words;

TEST(GameConnectCore, TimeoutsAndErrorTexts) {
  CGameConnect c;
  struct Case {
    uint32_t id;
    int seconds;
  } cases[] = {{kReqEnterGame, 30}, {kReqMatchLogon, 30}, {kReqWelfareClaim, 30},
               {kReqWelfareClaim2, 30}, {kReqWelfareConfig, 30}, {kReqVersionCheck, 15},
               {kReqCheckHandRunning, 5}, {kReqLeaveGame, 10}, {kReqChat2, 10}};
  for (const auto& k : cases) EXPECT_EQ(c.GetRequestTimeout(k.id), k.seconds) << k.id;

  // Code 0 has no error text, and the getter then leaves the string as it was instead of clearing
  // it, so a text the caller put there survives.
  std::string text = "kept";
  c.GetErrorText(text, 0);
  EXPECT_EQ(text, "kept");
  c.GetErrorText(text, kReplyEnterFailed4);
  EXPECT_EQ(text, "进入游戏失败，请重新开始。");
  c.GetErrorText(text, kReplyLookOnNotReady);
  EXPECT_EQ(text, "游戏还没有准备好,请稍候再旁观。");

  // The two getters differ on a code without an entry: for 12345 GetFailureText gives a general
  // failure text, while GetReplyText leaves "kept" standing. For kReplyDisconnected both have a
  // text, but not the same one, so they can't replace each other.
  c.GetFailureText(text, 12345);
  EXPECT_EQ(text, "操作失败！");
  c.GetFailureText(text, kReplyServerBusy);
  EXPECT_EQ(text, "服务器繁忙！");
  text = "kept";
  c.GetReplyText(text, 12345);
  EXPECT_EQ(text, "kept");
  c.GetReplyText(text, kReplyDisconnected);
  EXPECT_EQ(text, "与服务器连接已经断开。");  // the reply table's own text for 60023
  c.GetFailureText(text, kReplyDisconnected);
  EXPECT_EQ(text, "请求失败，请您重新登录大厅进行身份验证。");
}

TEST(GameConnectCore, KeyTableFileReplacesTheBuiltInTable) {
  fwtest::ScratchFolders f;
  CGameConnect c;
  EXPECT_EQ(c.KeyTable(), nbx::DefaultGameKeyTable());
  // An empty path counts as success and keeps the built-in table, so having no key file configured
  // is not an error.
  EXPECT_TRUE(c.LoadKeyTable(""));
  std::string error;
  EXPECT_FALSE(c.LoadKeyTable(f.exe.program() + "missing.bin", &error));
  EXPECT_FALSE(error.empty());
  // A file of 100 bytes is refused and the table in use stays whole. The 512 bytes below are
  // accepted, and index 511 shows that the last of them arrived.
  f.exe.Put("short.bin", std::string(100, 'k'));
  EXPECT_FALSE(c.LoadKeyTable(f.exe.program() + "short.bin"));
  EXPECT_EQ(c.KeyTable(), nbx::DefaultGameKeyTable());
  f.exe.Put("keys.bin", std::string(512, 'k'));
  // The path goes through qdzv.ini and GetKeyTablePath rather than straight into the call, so the
  // section and key names of the setting are covered too.
  f.exe.Put("qdzv.ini", "[Server]\nKeyTable=" + f.exe.program() + "keys.bin\n");
  fwtest::TestApp app;
  ASSERT_TRUE(c.LoadKeyTable(app.GetKeyTablePath()));
  EXPECT_EQ(c.KeyTable()[511], 'k');
}

TEST(GameConnectCore, NotConnectedGives1031AtOnce) {
  CGameConnect c;
  std::string text;
  uint32_t length = 0, replyId = 0;
  std::unique_ptr<uint8_t[]> data;
  // Without a connection the call fails locally: it returns 0 and fills in the reply id and the
  // text itself.
  EXPECT_EQ(c.SendRequest(text, kReqVersionCheck, length, nullptr, replyId, data, 1), 0);
  EXPECT_EQ(replyId, kReplyNotConnected);
  EXPECT_EQ(text, "与服务器连接断开。");
  EXPECT_EQ(data, nullptr);
}

TEST(GameConnectCore, ProxySettingsAndTheirDefaults) {
  fwtest::ScratchFolders f;
  CGameConnect c;
  std::string ini = f.platform.program() + "DaziZado.ini";
  c.LoadProxySettings(ini);
  EXPECT_EQ(c.GetProxySettings().need, 0);
  EXPECT_EQ(c.GetProxySettings().port, 1080);
  EXPECT_EQ(c.GetProxySettings().sock, 3);
  EXPECT_EQ(c.GetProxyHost(), "");
  // Forty characters meet a host field of 32 bytes: 31 are kept, which leaves one byte for the
  // NUL.
  f.platform.Put("DaziZado.ini", "[PROXY]\nNeed=1\nPort=99\nSock=1\nHost=" + std::string(40, 'h') +
                                     "\nUser=u\npwd=p\n");
  c.LoadProxySettings(ini);
  EXPECT_EQ(c.GetProxySettings().need, 1);
  EXPECT_EQ(c.GetProxySettings().port, 99);
  EXPECT_EQ(c.GetProxySettings().sock, 1);
  EXPECT_EQ(c.GetProxyHost(), std::string(31, 'h'));  // the 32-byte field
  EXPECT_EQ(c.GetProxySettings().user, "u");
  EXPECT_EQ(c.GetProxySettings().password, "p");
}

TEST_F(PeerTest, ConnectSendsTheGreetingAndRepliesCarryTheirData) {
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(peer.WaitConnected(2000));
  // The peer reads the greeting after the connection is made: wait for it, bounded.
  ASSERT_TRUE(peer.WaitGreeting(2000));
  Bytes hello = peer.Greeting();
  // The literal has 20 visible characters; the explicit length of 21 takes in its NUL, which is
  // sent as part of the greeting.
  EXPECT_EQ(std::string(hello.begin(), hello.end()), std::string("Hello! Game Channel.", 21));

  // Two words make the 8 bytes that length reports afterwards. It goes in as 0 because the request
  // has no body, and comes back as the size of the answer.
  Script(kReqVersionCheck, kReplyOk, Words({14, 0}));
  std::string text = "kept";
  uint32_t length = 0, replyId = 0;
  std::unique_ptr<uint8_t[]> data;
  EXPECT_EQ(app.connect.SendRequest(text, kReqVersionCheck, length, nullptr, replyId, data, 1), 1);
  EXPECT_EQ(replyId, kReplyOk);
  EXPECT_EQ(length, 8u);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(text, "kept");  // a code without a text leaves it
  EXPECT_EQ(app.connect.StatCount(), 1u);
}

TEST_F(PeerTest, ErrorTextReplyAndUnknownCodes) {
  ASSERT_TRUE(Connect());
  Bytes abc = {'a', 'b', 'c', 0};
  // With kReplyErrorText the body is the message itself: it moves into text, the result is 0, and
  // length drops from 32 to 0 with no data.
  Script(kReqTableState, kReplyErrorText, abc);
  Script(kReqChangeTable, 777777, Words({1}));
  std::string text = "kept";
  uint32_t length = 32, replyId = 0;
  std::unique_ptr<uint8_t[]> data;
  std::vector<uint8_t> body(32, 0);
  EXPECT_EQ(app.connect.SendRequest(text, kReqTableState, length, body.data(), replyId, data, 1), 0);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(replyId, kReplyErrorText);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(data, nullptr);

  // An unknown code is not a failure: the result is 1 and the caller gets 777777 to judge for
  // itself. The length is set again because the call above left it at 0.
  text = "kept";
  length = 32;
  EXPECT_EQ(app.connect.SendRequest(text, kReqChangeTable, length, body.data(), replyId, data, 1), 1);
  EXPECT_EQ(replyId, 777777u);
  EXPECT_EQ(text, "kept");
}

TEST_F(PeerTest, NoReplyWantedReturnsAtOnceUncounted) {
  ASSERT_TRUE(Connect());
  std::string text;
  uint32_t length = 4, replyId = 99;
  std::unique_ptr<uint8_t[]> data;
  uint8_t body[4] = {1, 2, 3, 4};
  // The last argument 0 asks for no reply. The length still comes back as 0, although four bytes
  // went out, since it now describes an answer that doesn't exist.
  EXPECT_EQ(app.connect.SendRequest(text, kReqKeepAlive, length, body, replyId, data, 0), 1);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(app.connect.StatCount(), 0u);
  auto got = LastBody(kReqKeepAlive);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, Bytes({1, 2, 3, 4}));
}

TEST_F(PeerTest, HandCheckTimesOutAfterFiveSeconds) {
  ASSERT_TRUE(Connect());
  Script(kReqCheckHandRunning, Answer{0, {}, 0, true});
  std::string text;
  uint32_t length = 0, replyId = 0;
  std::unique_ptr<uint8_t[]> data;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(app.connect.SendRequest(text, kReqCheckHandRunning, length, nullptr, replyId, data, 1),
            0);
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start).count();
  // The lower bound allows 100 ms of timer tolerance. The upper one lies below 10 seconds, the
  // next longer timeout checked above, so a request given that timeout would fail here.
  EXPECT_GE(waited, 4900);
  EXPECT_LT(waited, 9000);
  EXPECT_EQ(replyId, kReplyTimedOut);
  EXPECT_EQ(text, "请求处理超时。");
  EXPECT_EQ(app.connect.StatCount(), 0u);
}

TEST_F(PeerTest, ProxyNeedWithADeadProxySetsTheFlagOnlyThen) {
  fwtest::ScratchDir dir;
  // A port nobody listens on: take one from a listener and close it.
  uint16_t deadPort = 0;
  {
    nbxpeer::TestPeer probe(nbx::GameKey(nbx::DefaultGameKeyTable(), 2));
    ASSERT_TRUE(probe.Start());
    deadPort = probe.Port();
  }
  dir.Put("DaziZado.ini", "[PROXY]\nNeed=1\nSock=3\nHost=127.0.0.1\nPort=" +
                              std::to_string(deadPort) + "\n");
  app.connect.LoadProxySettings(dir.program() + "DaziZado.ini");
  int proxyFailed = 0;
  app.connect.InitCipher();
  EXPECT_EQ(app.connect.Connect("", "127.0.0.1", peer.Port(), &proxyFailed), 0);
  EXPECT_EQ(proxyFailed, 1);

  // Without a proxy the dead port still gives 0, but the flag stays 0, so a caller can tell the
  // two failures apart. It is reset first so that the 1 from above can't carry over.
  dir.Put("DaziZado.ini", "[PROXY]\nNeed=0\n");
  app.connect.LoadProxySettings(dir.program() + "DaziZado.ini");
  proxyFailed = 0;
  EXPECT_EQ(app.connect.Connect("", "127.0.0.1", deadPort, &proxyFailed), 0);
  EXPECT_EQ(proxyFailed, 0);
}

TEST(GameConnectProxy, Socks5TunnelCarriesTheGreetingAndRequests) {
  fwtest::ScratchFolders f;
  plat::EnsureThreadQueue();
  fwtest::ConnectedApp app;
  nbxpeer::TestPeer peer(nbx::GameKey(nbx::DefaultGameKeyTable(), nbx::kGameChannelKeyEntry));
  nbxpeer::ProxyScript proxy;
  proxy.type = 3;
  // Method "no authentication", then a granted CONNECT with an IPv4 address.
  proxy.replies = {{5, 0}, {5, 0, 0, 1, 127, 0, 0, 1, 0, 80}};
  // One listener plays both parts: it answers the two proxy steps and then serves the game channel
  // on the same connection.
  peer.SetProxy(proxy);
  peer.OnRequest([](nbxpeer::TestPeer& p, const nbxpeer::PeerRequest& r) {
    if (r.replyWanted) p.Reply(r, kReplyOk, fwtest::Words({14, 0}));
  });
  ASSERT_TRUE(peer.Start());
  f.platform.Put("DaziZado.ini", "[PROXY]\nNeed=1\nSock=3\nHost=127.0.0.1\nPort=" +
                                     std::to_string(peer.Port()) + "\n");
  app.connect.LoadProxySettings(app.GetHallIniPath());
  app.connect.InitCipher();
  int proxyFailed = 0;
  // The peer's address is known only from Host and Port in the ini, so a result of 1 means the
  // call went through the proxy.
  ASSERT_EQ(app.connect.Connect("", "game.example", 31353, &proxyFailed), 1);
  EXPECT_EQ(proxyFailed, 0);
  std::string text;
  int32_t major = 0, minor = 0;
  app.CommandLine().userId = 42;
  EXPECT_EQ(app.connect.CheckVersion(text, major, minor), 1);
  Bytes hello = peer.Greeting();
  EXPECT_EQ(hello.size(), 21u);
  app.connect.Close();
}

}  // namespace
