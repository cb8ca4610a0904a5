// The client's end of the hall link: one endpoint in the link folder with two windows on it,
// the main window (the hall's start-up data and updates, and its close request) and the comm
// thread's wait dialog (the sign answers, which must arrive while the UI thread waits for
// them). Each window hands what arrives to its own thread's loop window as a task, so the
// handlers run where the window's owner lives.
//
// A sign request is a block the client keeps for the whole run, named to the hall by an opaque
// 32-bit token; an answer is accepted only for a listed token whose user id it repeats, so a
// late answer (after the waiter gave up) still lands in a live block and a foreign one is
// dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/link.h"
#include "platform/loop.h"
#include "platform/sync.h"

// A task the hall link posts to the loop window that owns a link window.
constexpr uint32_t WM_LINK_TASK = 0x85BF;

// Posts `task` to a loop window as WM_LINK_TASK; false when the window is gone (the task is
// dropped unrun).
bool PostLinkTask(plat::WindowId window, std::function<void()> task);
// Runs the task of a WM_LINK_TASK message; false for any other message.
bool RunLinkTask(plat::Message& msg);

struct HallSignRequest {
  int32_t userId = 0;
  uint32_t token = 0;
  plat::Event answered{true};  // manual reset, set once the text is written
  std::string text;            // written before `answered` is set
};

class HallLink {
 public:
  // How long the client waits for a copy-data send to be taken and for a sign answer.
  static constexpr int kSendTimeoutMs = 5000;
  static constexpr uint32_t kSignWaitMs = 6000;

  // Opens an endpoint in linkDir; null (with *error) when it cannot.
  static std::unique_ptr<HallLink> Open(const std::string& linkDir, std::vector<uint8_t> key,
                                        std::string* error = nullptr);
  ~HallLink();
  HallLink(const HallLink&) = delete;
  HallLink& operator=(const HallLink&) = delete;

  plat::link::Endpoint& Endpoint() { return *endpoint_; }
  const std::vector<uint8_t>& Key() const { return key_; }

  // A link window whose copy-data and posts (of the allowed codes) run as tasks on the thread
  // of `owner`; 0 on failure.
  uint32_t CreateWindow(plat::WindowId owner, std::set<uint32_t> allowedCodes,
                        std::function<uint32_t(const plat::link::CopyData&)> onCopyData,
                        std::function<void(const plat::link::PostedMessage&)> onPost = nullptr);
  void DestroyWindow(uint32_t id);

  // The wait dialog's link window, which takes the sign answers on the comm thread.
  bool CreateSignWindow(plat::WindowId dialogWindow);
  uint32_t SignWindow() const { return signWindow_; }

  // A new listed sign request of the user.
  std::shared_ptr<HallSignRequest> NewSignRequest(int32_t userId);
  size_t SignRequestCount() const;
  // A sign answer as received (still enciphered): 1 when it was stored into its block.
  uint32_t TakeSignAnswer(const uint8_t* data, size_t size);

 private:
  HallLink(std::unique_ptr<plat::link::Endpoint> endpoint, std::vector<uint8_t> key);

  std::unique_ptr<plat::link::Endpoint> endpoint_;
  std::vector<uint8_t> key_;
  uint32_t signWindow_ = 0;
  std::vector<uint32_t> windows_;

  mutable std::mutex signMutex_;
  std::vector<std::shared_ptr<HallSignRequest>> signRequests_;
  uint32_t nextToken_;
};
