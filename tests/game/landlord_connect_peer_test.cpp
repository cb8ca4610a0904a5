// The game requests' bodies as a server on 127.0.0.1 receives them through the real channel.
#include <gtest/gtest.h>

#include <vector>

#include "game/landlord/landlord_connect.h"
#include "net/game_ids.h"
#include "net/game_keys.h"
#include "platform/loop.h"
#include "tests/framework/test_app.h"
#include "tests/net/peer/test_peer.h"

namespace {

using namespace nbx::ids;

// Stands in for the game application and returns a real CLandlordConnect from GetConnect, so the
// test's requests cross an actual connection.
class PeerApp : public fwtest::TestApp {
 public:
  CGameConnect* GetConnect() override { return &connect; }
  CLandlordConnect connect;
};

TEST(LandlordConnectPeer, ThrowAndTableMessageArriveAsLaidOut) {
  plat::EnsureThreadQueue();
  fwtest::ScratchFolders folders;
  PeerApp app;
  app.CommandLine().userId = 42;
  app.Room().SetRoomId(300);
  app.SetTableNo(7);
  app.SetChairNo(1);
  nbxpeer::TestPeer peer(nbx::GameKey(nbx::DefaultGameKeyTable(), nbx::kGameChannelKeyEntry));
  // The peer fails the throw and accepts any other request, so the two return values checked below
  // show that each reply reaches its own caller.
  peer.OnRequest([](nbxpeer::TestPeer& p, const nbxpeer::PeerRequest& r) {
    if (r.replyWanted) p.Reply(r, r.message.Id() == kReqThrow ? kReplyFailed : kReplyOk, {});
  });
  ASSERT_TRUE(peer.Start());
  app.connect.InitCipher();
  app.connect.SetNotifyThread(plat::CurrentThreadId());
  int proxyFailed = 0;
  ASSERT_EQ(app.connect.Connect("", "127.0.0.1", peer.Port(), &proxyFailed), 1);

  // A 64-byte head and two 4-byte words make 72 bytes; the peer must receive them unchanged.
  std::vector<uint8_t> record(64 + 8, 0);
  PutWord(record, 60, 2);
  PutWord(record, 64, 51);
  PutWord(record, 68, 52);
  std::string text;
  EXPECT_EQ(app.connect.SendThrow(text, record.data(), record.size()), static_cast<int>(kReplyFailed));
  const int32_t chair = 1;
  EXPECT_EQ(app.connect.SendGameRequest(19840329, 4, &chair, 1), static_cast<int>(kReplyOk));

  ASSERT_TRUE(peer.WaitRequests(2, 5000));
  std::vector<nbxpeer::PeerRequest> got = peer.Requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message.Id(), kReqThrow);
  EXPECT_TRUE(got[0].replyWanted);
  EXPECT_EQ(got[0].message.data, nbxpeer::Bytes(record.begin(), record.end()));
  // The 4-byte payload follows a 20-byte head, 24 bytes in all: room 300, user 42, the request
  // number, a zero word, then the length 4. The table number 7 does not appear.
  std::vector<uint8_t> table(24, 0);
  PutWord(table, 0, 300);
  PutWord(table, 4, 42);
  PutWord(table, 8, 19840329);
  PutWord(table, 16, 4);
  PutWord(table, 20, 1);
  EXPECT_EQ(got[1].message.Id(), kReqGameMessage);
  EXPECT_EQ(got[1].message.data, nbxpeer::Bytes(table.begin(), table.end()));
  // Locals are destroyed in reverse order, peer before app, so the connection is closed here while
  // the peer still exists.
  app.connect.Close();
  plat::DispatchReady();
}

}  // namespace
