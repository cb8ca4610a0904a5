// Window messages and copy-data records between processes of the same user: our stand-in for
// posting to another program's window and for its synchronous copy-data send. Each process
// opens an endpoint, a SOCK_SEQPACKET listener in a private link folder; windows are 32-bit ids
// (1..0x7FFFFFFF, so that a peer reading them with atoi gets them back) registered as links in
// that folder, and a window may also be found by its class name.
//
// What arrives is handed to the window's handlers through its dispatcher: by default on the
// endpoint's service thread, whose loop accepts and watches every connection (one thread per
// endpoint, none per connection); an owner with a message loop passes a dispatcher that posts
// the call to its own thread, and a copy-data answer then goes back from that thread. A window accepts from other processes only the codes on its
// allow-list.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace plat::link {

// The message code of a copy-data send.
constexpr uint32_t kCopyData = 0x004A;
// The message code of a request to close a window.
constexpr uint32_t kClose = 0x0010;

// The packet on the wire: a 40-byte little-endian header and at most kMaxPayload bytes.
enum class PacketType : uint16_t { kPost = 1, kSend = 2, kReply = 3, kPing = 4, kPong = 5 };
enum ReplyStatus : uint32_t { kHandled = 0, kNoSuchWindow = 1, kRefused = 2, kBusy = 3 };

struct Packet {
  static constexpr uint32_t kMagic = 0x4B4C4451;
  static constexpr uint16_t kVersion = 1;
  static constexpr size_t kHeaderSize = 40;
  static constexpr size_t kMaxPayload = 65536;

  PacketType type = PacketType::kPost;
  uint32_t target = 0;
  uint32_t source = 0;
  uint32_t sequence = 0;
  uint32_t code = 0;
  uint32_t wParam = 0;
  uint32_t lParam = 0;
  uint32_t kind = 0;  // copy-data kind, or the reply status
  std::vector<uint8_t> payload;

  std::vector<uint8_t> Encode() const;
  // Reads one packet of exactly `len` bytes; nullopt for a bad magic, version or type, a
  // payload length that disagrees with `len`, or a payload over kMaxPayload.
  static std::optional<Packet> Decode(const uint8_t* data, size_t len);
};

struct PostedMessage {
  uint32_t code = 0;
  uint32_t wParam = 0;
  uint32_t lParam = 0;
  uint32_t source = 0;  // the sending window, 0 when none was named
};

struct CopyData {
  uint32_t wParam = 0;
  uint32_t kind = 0;
  const uint8_t* data = nullptr;  // valid during the call only
  size_t size = 0;
  uint32_t source = 0;
};

// Runs a task on the window owner's thread; false when it cannot (the task is then dropped).
using Dispatcher = std::function<bool(std::function<void()>)>;

struct WindowHandlers {
  std::function<void(const PostedMessage&)> onPost;
  // Returns the 32-bit result the sender receives.
  std::function<uint32_t(const CopyData&)> onCopyData;
  Dispatcher dispatcher;            // empty: handlers run on the endpoint's service thread
  std::set<uint32_t> allowedCodes;  // codes other processes may post or send (kCopyData too)
};

struct SendResult {
  bool sent = false;  // the receiver handled it within the time-out
  uint32_t result = 0;
  uint32_t status = kNoSuchWindow;
};

// The link folder: $QDZV_LINK_DIR, else $XDG_RUNTIME_DIR/qdzv-link, else qdzv-link-<uid> in the
// temp folder.
std::string DefaultLinkDirectory();

class Endpoint {
 public:
  // Opens an endpoint in `dir` (made 0700 when missing). Fails, with *error set, when the
  // folder belongs to another user or others may read or enter it.
  static std::unique_ptr<Endpoint> Open(const std::string& dir, std::string* error = nullptr);
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  // A new window with a random id; 0 on failure.
  uint32_t CreateWindow(WindowHandlers handlers);
  // Removes the window and its links at once; later messages to it find no window.
  void DestroyWindow(uint32_t id);
  // Registers `id` as the window of class `name`. Fails while another live window holds the
  // class; a stale registration is replaced.
  bool RegisterClass(uint32_t id, const std::string& name);

  // Posts to a window of any endpoint in the folder; true when the packet was written.
  bool Post(uint32_t target, uint32_t code, uint32_t wParam, uint32_t lParam, uint32_t source = 0);
  // Sends copy-data and waits at most timeoutMs for the receiver's result.
  SendResult SendCopyData(uint32_t target, uint32_t wParam, uint32_t kind,
                          const std::vector<uint8_t>& bytes, int timeoutMs, uint32_t source = 0);
  // Whether a window of that id exists and answers within 500 ms.
  bool IsWindow(uint32_t id);
  // The window of a class, or 0.
  uint32_t FindWindowByClass(const std::string& name);
  // The process id of the endpoint that registered the window, 0 when no link names it. (The
  // folder is private to our user, so its links can be believed.)
  int WindowProcess(uint32_t id);

  const std::string& Directory() const { return dir_; }

 private:
  struct Window;
  struct Connection;
  Endpoint(std::string dir, std::string socketName, int listenFd);
  // The service thread: its loop watches the listening socket and every accepted connection.
  void Service();
  void AcceptWaiting();
  void ReadPackets(const std::shared_ptr<Connection>& c);
  void HandlePacket(const std::shared_ptr<Connection>& c, const Packet& p);
  std::shared_ptr<Window> FindLocal(uint32_t id);
  int ConnectToWindow(uint32_t id, bool removeStale);

  std::string dir_;
  std::string socketName_;
  int listenFd_;
  std::atomic<uint32_t> sequence_{1};

  std::mutex windowsMutex_;
  std::map<uint32_t, std::shared_ptr<Window>> windows_;
  std::map<std::string, uint32_t> classes_;

  std::mutex postMutex_;
  std::map<uint32_t, int> postConnections_;  // cached connections for posts, by target window

  // Touched by the service thread only: the accepted connections by descriptor, and the
  // buffer packets are read into.
  std::map<int, std::shared_ptr<Connection>> connections_;
  std::vector<uint8_t> readBuffer_;
  std::atomic<uint32_t> serviceThread_{0};
  std::thread service_;
};

}  // namespace plat::link
