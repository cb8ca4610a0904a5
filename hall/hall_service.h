// The local hall's window on the hall link: it answers the clients' messages (start-up data,
// sign answers, player details), records their leave, URL and room-switch records, and sends
// its own copy-data from a sender thread, so that no handler ever waits on a client.
//
// Handlers run on the link endpoint's service thread under one lock; outgoing sends are queued to
// the sender thread (with their delays and retries). Everything received is also kept in a
// list that tests read (FakeHall).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hall/hall_config.h"
#include "hall/journal.h"
#include "net/hall_records.h"
#include "platform/link.h"

namespace hall {

constexpr const char* kHallWindowClass = nbx::hall::kHallWindowClass;

struct ReceivedMessage {
  bool copyData = false;
  uint32_t code = 0;  // the posted code, or plat::link::kCopyData
  uint32_t wParam = 0;
  uint32_t lParam = 0;
  uint32_t kind = 0;  // copy-data kind
  uint32_t source = 0;
  std::vector<uint8_t> bytes;  // copy-data as received (still enciphered)
};

struct HallOptions {
  std::string linkDir;
  bool answerStartup = true;  // answer kMsgTableClientReady with the seat's start-up data
  bool answerSign = true;     // answer kMsgSignRequest with the sign text
  bool answerDetail = true;   // answer kMsgPlayerDetailRequest with the user's record
};

// What the hall knows of one seat while it runs.
struct SeatState {
  SeatConfig seat;
  int pid = 0;                // the client process started for the seat, 0 before
  uint32_t clientWindow = 0;  // from its kMsgTableClientReady
  bool startupSent = false;
  uint32_t leaveKind = 0;           // kLeave or kLeaveAfterBreak once the client said it leaves
  std::optional<int32_t> switchTo;  // room-list key of a requested room switch
  int32_t secret = 0;  // the seat secret of the client's launch; 0: none
};

class HallService {
 public:
  HallService(HallConfig config, HallOptions options, Journal* journal = nullptr);
  virtual ~HallService();
  HallService(const HallService&) = delete;
  HallService& operator=(const HallService&) = delete;

  // Opens the link endpoint, makes the hall window and registers its class.
  bool Start(std::string* error = nullptr);
  // The window disappears: clients polling for it see it gone.
  void Destroy();

  uint32_t Window() const { return window_; }
  plat::link::Endpoint* Link() { return endpoint_.get(); }
  const HallConfig& Config() const { return config_; }

  // The command line the hall gives the client of a seat; nullopt when it cannot be carried.
  // With roomKey, the room-list key of another room (a room switch).
  std::optional<std::string> CommandLine(size_t seat, std::string* error = nullptr,
                                         std::optional<int32_t> roomKey = std::nullopt) const;
  // Seats: their state, and the process started for one.
  std::vector<SeatState> Seats() const;
  void SetSeatPid(size_t seat, int pid);
  // The seat secret handed to the seat's client in its start-up data (and in the room configs
  // its command line carries, bit 0x40, so that the client sends its own record on entering).
  void SetSeatSecret(size_t seat, int32_t secret);
  // Takes a requested room switch of a seat (once): the room-list key to start it with next.
  std::optional<int32_t> TakeSwitch(size_t seat);

  // Queues a copy-data send to a window: enciphered with the hall key when `encipher` (the
  // payload is first zero-padded to whole blocks), after delayMs, retried once a second up to
  // `retries` more times when the window does not take it.
  void Queue(uint32_t target, uint32_t kind, std::vector<uint8_t> bytes, bool encipher,
             int delayMs = 0, int retries = 0);
  // Sends at once from the calling thread (tests); the result of the link send.
  plat::link::SendResult SendNow(uint32_t target, uint32_t kind, std::vector<uint8_t> bytes,
                                 bool encipher, int timeoutMs = 5000);
  // Posts to a client window.
  bool PostToClient(uint32_t target, uint32_t code, uint32_t w = 0, uint32_t l = 0);
  // Asks every client window the hall knows to close.
  void CloseClients();

  // What arrived, in order.
  std::vector<ReceivedMessage> Received() const;
  // Waits for a post of `code`, or for copy-data of `kind` when code is kCopyData; the first one
  // not yet returned by an earlier wait.
  std::optional<ReceivedMessage> WaitFor(uint32_t code, int timeoutMs, uint32_t kind = 0);

  // How sign requests are answered: with `text` after delayMs, or never (nullopt).
  void SetSignAnswer(std::optional<std::string> text, int delayMs);
  // Whether kMsgTableClientReady is answered with the seat's start-up data.
  void SetAnswerStartup(bool answer);

  // The hall key's bytes.
  const std::vector<uint8_t>& Key() const { return key_; }

 protected:
  // Handling of each message; the real hall and FakeHall share it.
  virtual void OnPost(const plat::link::PostedMessage& m);
  virtual uint32_t OnCopyData(const plat::link::CopyData& c);

 private:
  struct Job {
    int64_t due;
    uint32_t target;
    uint32_t kind;
    std::vector<uint8_t> bytes;
    int retries;
  };
  void SenderLoop();
  std::optional<size_t> SeatForWindow(uint32_t window, int32_t table);  // lock held
  // The match seat of a match client's window, or of the user it names (lock held).
  std::optional<size_t> MatchSeatForWindow(uint32_t window, int32_t user);
  // Windows of the running clients at a table but `except` (lock held).
  std::vector<uint32_t> ClientsAtTable(int32_t table, uint32_t except) const;
  void Record(ReceivedMessage m);

  HallConfig config_;
  HallOptions options_;
  Journal* journal_;
  Journal nullJournal_;
  std::vector<uint8_t> key_;
  std::unique_ptr<plat::link::Endpoint> endpoint_;
  uint32_t window_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable receivedCv_;
  std::vector<SeatState> seats_;
  std::vector<ReceivedMessage> received_;
  std::vector<bool> taken_;  // which received entries a WaitFor returned

  std::mutex jobsMutex_;
  std::condition_variable jobsCv_;
  std::vector<Job> jobs_;
  bool stopping_ = false;
  std::thread sender_;
};

}  // namespace hall
