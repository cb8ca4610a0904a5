// Shared pieces of the connection tests: the key both sides use, the game greeting, and a
// fixture whose test thread collects the WM_NET_MESSAGE posts of a connection.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/nbx_socket.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "tests/net/peer/test_peer.h"

namespace conntest {

inline const uint8_t kKey[16] = {0x3c, 0x91, 0x07, 0xe2, 0x5a, 0x44, 0xb8, 0x1f,
                                 0x60, 0xd3, 0x29, 0x8e, 0x75, 0x0b, 0xca, 0x16};
inline const char kGreeting[] = "Hello! Game Channel.";
constexpr int kGreetingLength = 21;  // with its terminating zero

inline nbxpeer::Bytes B(const std::string& s) {
  return nbxpeer::Bytes(s.begin(), s.end());
}

// A socket set up like the game connection: CRC on every frame, 4000-byte chunks, AES.
inline std::unique_ptr<NbxSocket> MakeGameSocket() {
  return std::make_unique<NbxSocket>(kKey, 128, kNbxCodecAes, 0, 1, 4000);
}

class ConnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::EnsureThreadQueue();
    plat::SetThreadHandler([this](plat::Message& msg) {
      if (msg.code != WM_NET_MESSAGE) return;
      if (auto m = msg.TakePayloadValue<NbxNetMessage>()) received.push_back(std::move(*m));
    });
  }
  void TearDown() override {
    socket.reset();
    plat::DispatchReady();
    plat::SetThreadHandler(nullptr);
  }

  bool Connect(nbxpeer::TestPeer& peer, plat::WindowId window = 0) {
    if (!socket) socket = MakeGameSocket();
    return socket->Connect("127.0.0.1", peer.Port(), 5, window, plat::CurrentThreadId(), 0,
                           kGreeting, kGreetingLength, 10000) == 1;
  }

  // Sends request `id` with the data; returns SendRequest's result.
  int Request(uint32_t id, const nbxpeer::Bytes& data, NbxMessage* reply, uint32_t waitMs = 3000,
              bool wantReply = true, int* timedOut = nullptr, int* lost = nullptr) {
    NbxRouteBlock route;
    route.socket = socket->GetSocket();
    route.replyWanted = wantReply ? 1 : 0;
    NbxMessage message;
    message.header[1] = id;
    SetMessageData(&message, data.data(), data.size());
    int t = 0, l = 0;
    int r = socket->SendRequest(route, message, reply, &t, waitMs, 0, 0, 1, nullptr, 0, &l);
    if (timedOut) *timedOut = t;
    if (lost) *lost = l;
    return r;
  }

  // Dispatches the test thread's queue until `n` messages came or about `ms` passed.
  bool WaitNet(size_t n, int ms = 3000) {
    for (int waited = 0; received.size() < n && waited < ms; waited += 10)
      plat::WaitAndDispatch(10);
    return received.size() >= n;
  }

  std::unique_ptr<NbxSocket> socket;
  std::vector<NbxNetMessage> received;
};

inline std::string DataText(const NbxMessage& m) {
  return m.data ? std::string(reinterpret_cast<const char*>(m.data.get()), m.length) : "";
}

}  // namespace conntest
