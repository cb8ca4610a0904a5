/*
 * Carries messages between windows of different processes of one user, over Unix sockets in a
 * shared folder. Symbolic links in that folder are the directory: a class link names a window
 * link, and a window link names the socket of the endpoint that owns it. Each endpoint has a
 * service thread that accepts connections, decodes packets and runs the target window's handlers,
 * directly or through its dispatcher. Senders follow the links and connect; Post keeps its
 * connections for reuse, while SendCopyData and IsWindow open one per call and match the answer by
 * sequence number. A window must be created before a class can be registered for it.
 */
#include "platform/link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>

#include "platform/loop.h"
#include "platform/sync.h"

namespace plat::link {
namespace {

// Limit on connections one endpoint serves at a time; AcceptWaiting closes those beyond it.
constexpr size_t kMaxServers = 64;
// Bounds how long IsWindow waits for an answer from a process that accepts connections but does
// not respond.
constexpr int kPingTimeoutMs = 500;

// The name of a window's link in the folder: "w" and the window id.
std::string WindowLinkName(uint32_t id) {
  std::string name = "w";
  name.append(std::to_string(id));
  return name;
}

// The integers go out low byte first whatever the host order, so 0x1234 is written as 34 12.
// GetU16 and GetU32 read the same order.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened before the shift; otherwise a top byte of 0x80 or more would be shifted
  // into the sign bit of an int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set, so deadlines computed from it
  // hold.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  // Equality is refused too, because the terminating zero copied below needs the last byte.
  if (path.size() >= sizeof(addr.sun_path)) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool SendPacket(int fd, const Packet& p) {
  std::vector<uint8_t> bytes = p.Encode();
  ssize_t n;
  do {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
    // the process. The socket is a packet socket, so one send is one packet.
    n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(bytes.size());
}

// Receives one packet within timeoutMs (negative: until one comes or the peer closes).
std::optional<Packet> ReceivePacket(int fd, int timeoutMs) {
  pollfd pfd{fd, POLLIN, 0};
  int r;
  do {
    r = poll(&pfd, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  // An empty result stands for a time-out, a failure, a closed peer or a malformed packet alike;
  // callers cannot tell them apart.
  if (r <= 0) return std::nullopt;
  // The spare byte lets a packet one byte over the limit arrive whole, and Decode then refuses it
  // by its length. Longer ones are caught by MSG_TRUNC.
  std::vector<uint8_t> buf(Packet::kHeaderSize + Packet::kMaxPayload + 1);
  iovec iov{buf.data(), buf.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  ssize_t n;
  do {
    n = recvmsg(fd, &msg, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0 || (msg.msg_flags & MSG_TRUNC)) return std::nullopt;
  return Packet::Decode(buf.data(), static_cast<size_t>(n));
}

uint32_t RandomWindowId() {
  uint32_t v = 0;
  while (v == 0) {
    if (getrandom(&v, sizeof v, 0) != sizeof v) v = static_cast<uint32_t>(NowMs()) ^ 0x5A5A5A5Au;
    // Ids stay within 1 to 0x7FFFFFFF, the range ConnectToWindow accepts. A draw of 0x80000000
    // masks to 0 and is drawn again, since 0 means "no window" to callers.
    v &= 0x7FFFFFFFu;
  }
  return v;
}

std::string ReadLink(const std::string& path) {
  char buf[256];
  // readlink adds no terminating zero, so the string is built from the returned length. A missing
  // link and a path that is not a link both give an empty string.
  ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

bool ValidClassName(const std::string& name) {
  // The name becomes part of a file name after "class.", so a slash would point into another
  // folder.
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (unsigned char c : name)
    if (c == '/' || c < 0x20) return false;
  return true;
}

}  // namespace

std::vector<uint8_t> Packet::Encode() const {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + payload.size());
  // The field order fixes the offsets Decode reads: magic 0, version 4, type 6, target 8, then 4
  // bytes each up to the payload length at 36, with the payload from 40. A change here must be
  // made there too.
  PutU32(out, kMagic);
  PutU16(out, kVersion);
  PutU16(out, static_cast<uint16_t>(type));
  PutU32(out, target);
  PutU32(out, source);
  PutU32(out, sequence);
  PutU32(out, code);
  PutU32(out, wParam);
  PutU32(out, lParam);
  PutU32(out, kind);
  PutU32(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::optional<Packet> Packet::Decode(const uint8_t* data, size_t len) {
  // Nothing is read before the whole header is known to be present.
  if (data == nullptr || len < kHeaderSize) return std::nullopt;
  if (GetU32(data) != kMagic || GetU16(data + 4) != kVersion) return std::nullopt;
  uint16_t type = GetU16(data + 6);
  // The range check comes before the cast to PacketType, so a number from outside never becomes an
  // enum value the switch in HandlePacket has no case for.
  if (type < 1 || type > 5) return std::nullopt;
  uint32_t payloadLen = GetU32(data + 36);
  // The stated length must match exactly, so both cut-off packets and trailing bytes are refused:
  // 43 bytes in all must announce a payload of 3.
  if (payloadLen > kMaxPayload || payloadLen != len - kHeaderSize) return std::nullopt;
  Packet p;
  p.type = static_cast<PacketType>(type);
  p.target = GetU32(data + 8);
  p.source = GetU32(data + 12);
  p.sequence = GetU32(data + 16);
  p.code = GetU32(data + 20);
  p.wParam = GetU32(data + 24);
  p.lParam = GetU32(data + 28);
  p.kind = GetU32(data + 32);
  p.payload.assign(data + kHeaderSize, data + len);
  return p;
}

std::string DefaultLinkDirectory() {
  // Processes find each other's windows only if they arrive at the same folder. An empty variable
  // counts as unset, and the last choice adds the user id because the temporary folder may be
  // shared between users.
  if (const char* d = std::getenv("QDZV_LINK_DIR"); d && *d) return d;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) return std::string(r) + "/qdzv-link";
  const char* t = std::getenv("TMPDIR");
  std::string tmp = (t && *t) ? t : "/tmp";
  return tmp + "/qdzv-link-" + std::to_string(geteuid());
}

// Held by shared pointer, so a task still queued with a dispatcher keeps the handlers alive after
// DestroyWindow has removed the window from the map.
struct Endpoint::Window {
  uint32_t id = 0;
  WindowHandlers handlers;
};

// One accepted connection. Its watch lives on the service thread; a copy-data answer may come
// from a window owner's thread, so the descriptor is used and closed under the lock.
struct Endpoint::Connection {
  std::mutex mutex;
  int fd = -1;  // -1 once closed
  plat::DescriptorWatch watch;

  // Writes the packet whole without waiting; a connection that is gone or whose peer does not
  // read drops it (the sender keeps its own time-out).
  bool Send(const Packet& p) {
    std::vector<uint8_t> bytes = p.Encode();
    std::lock_guard lock(mutex);
    // Checked under the lock that Close takes, so a late answer cannot be written to a descriptor
    // number that has since been reused.
    if (fd < 0) return false;
    ssize_t n;
    do {
      // MSG_DONTWAIT keeps a peer with a full queue from blocking the service thread or a window
      // owner.
      n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(bytes.size());
  }
  // Service thread only: the watch ends before the descriptor is closed.
  void Close() {
    watch.Close();
    std::lock_guard lock(mutex);
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

Endpoint::Endpoint(std::string dir, std::string socketName, int listenFd)
    : dir_(std::move(dir)), socketName_(std::move(socketName)), listenFd_(listenFd) {
  // The thread holds the event too: Set may still touch it after the wait below has returned.
  auto ready = std::make_shared<plat::Event>(true);
  service_ = std::thread([this, ready] {
    // The queue and the thread id must exist before Set: the destructor addresses its quit message
    // with that id, and it may run as soon as the constructor has returned.
    plat::EnsureThreadQueue();
    serviceThread_ = plat::CurrentThreadId();
    ready->Set();
    Service();
  });
  ready->Wait();
}

std::unique_ptr<Endpoint> Endpoint::Open(const std::string& dir, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<Endpoint> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (dir.empty()) return fail("no link folder");
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return fail("cannot make the link folder " + dir + ": " + std::strerror(errno));
  struct stat st {};
  // lstat does not follow links, so a symbolic link in place of the folder is refused. mkdir
  // accepts an existing entry, which is why type, owner and mode are all checked afterwards.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("the link folder " + dir + " is not a folder");
  if (st.st_uid != geteuid()) return fail("the link folder " + dir + " belongs to another user");
  // Any group or other bit fails: 0700 passes, while 0750 leaves 050.
  if ((st.st_mode & 077) != 0) return fail("the link folder " + dir + " is open to other users");

  // Tells apart several endpoints of one process: p1234-0.sock, then p1234-1.sock. WindowProcess
  // reads the process id back out of this name.
  static std::atomic<int> counter{0};
  std::string name = "p";
  name.append(std::to_string(getpid())).append("-").append(std::to_string(counter++)).append(".sock");
  std::string path = dir + "/" + name;
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) return fail("the link folder path is too long");
  // A socket file left by an ended process that had the same id would make bind fail.
  unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
    // The text is built before close, which may overwrite errno.
    std::string why = std::string("cannot listen on ") + path + ": " + std::strerror(errno);
    close(fd);
    return fail(why);
  }
  // The service loop accepts whatever is waiting whenever the socket is readable.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<Endpoint>(new Endpoint(dir, name, fd));
}

Endpoint::~Endpoint() {
  // The service loop ends and closes every connection; answers still to come from window
  // owners find their connections closed.
  plat::PostToThread(serviceThread_, plat::kMsgQuit);
  // The thread must have ended before the listening socket is closed below, because its watch and
  // accept loop use that descriptor.
  if (service_.joinable()) service_.join();
  // The ids are copied out first because DestroyWindow takes windowsMutex_ itself and erases from
  // the map.
  std::vector<uint32_t> ids;
  {
    std::lock_guard lock(windowsMutex_);
    for (auto& [id, w] : windows_) ids.push_back(id);
  }
  for (uint32_t id : ids) DestroyWindow(id);
  {
    std::lock_guard lock(postMutex_);
    for (auto& [id, fd] : postConnections_) close(fd);
    postConnections_.clear();
  }
  close(listenFd_);
  unlink((dir_ + "/" + socketName_).c_str());
}

void Endpoint::Service() {
  readBuffer_.resize(Packet::kHeaderSize + Packet::kMaxPayload + 1);
  plat::DescriptorWatch listening;
  if (listening.Open(listenFd_, plat::kWatchIn, [this](uint32_t) { AcceptWaiting(); }))
    plat::RunLoop();
  listening.Close();
  // A pending answer task may still hold its connection after the map is cleared; its Send then
  // finds fd at -1 and returns false.
  for (auto& [fd, c] : connections_) c->Close();
  connections_.clear();
}

void Endpoint::AcceptWaiting() {
  for (;;) {
    // The loop takes every waiting connection and ends when accept4 would block, which relies on
    // the non-blocking flag set in Open.
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // nothing more waits (or the process is out of descriptors for now)
    }
    // Only processes of our own user may talk to our windows.
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel supplies the peer's user id, so the peer cannot choose it. Connections over the
    // limit are accepted and closed rather than left waiting, where they would keep the socket
    // readable.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid() ||
        connections_.size() >= kMaxServers) {
      close(fd);
      continue;
    }
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    std::weak_ptr<Connection> weak = c;
    // The handler holds its connection weakly: the connection owns the watch, and the handler.
    if (!c->watch.Open(fd, plat::kWatchIn, [this, weak](uint32_t) {
          if (std::shared_ptr<Connection> self = weak.lock()) ReadPackets(self);
        })) {
      close(fd);
      continue;
    }
    connections_[fd] = std::move(c);
  }
}

void Endpoint::ReadPackets(const std::shared_ptr<Connection>& c) {
  const int fd = c->fd;  // only the service thread closes it
  for (;;) {
    iovec iov{readBuffer_.data(), readBuffer_.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    ssize_t n;
    do {
      n = recvmsg(fd, &msg, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // Everything that waited has been read; the watch calls again when more arrives.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    std::optional<Packet> p;
    if (n > 0 && !(msg.msg_flags & MSG_TRUNC))
      p = Packet::Decode(readBuffer_.data(), static_cast<size_t>(n));
    if (!p) {
      // Closed, failed or malformed: the connection ends.
      c->Close();
      // The caller's shared pointer keeps the connection alive past this erase.
      connections_.erase(fd);
      return;
    }
    HandlePacket(c, *p);
  }
}

std::shared_ptr<Endpoint::Window> Endpoint::FindLocal(uint32_t id) {
  // The lock covers only the lookup. Handlers run without it, so they can create or destroy
  // windows themselves.
  std::lock_guard lock(windowsMutex_);
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second;
}

void Endpoint::HandlePacket(const std::shared_ptr<Connection>& c, const Packet& p) {
  std::shared_ptr<Window> w = FindLocal(p.target);
  switch (p.type) {
    case PacketType::kPing: {
      Packet pong;
      pong.type = PacketType::kPong;
      pong.target = p.target;
      pong.sequence = p.sequence;
      // The process may be alive while the window is gone, so the answer reports the window
      // itself.
      pong.lParam = w ? 1 : 0;
      c->Send(pong);
      return;
    }
    case PacketType::kPost: {
      // A post has no answer, so one for an unknown window, without a handler or with a code not
      // allowed is dropped silently.
      if (!w || !w->handlers.onPost || !w->handlers.allowedCodes.count(p.code)) return;
      PostedMessage m{p.code, p.wParam, p.lParam, p.source};
      // The window and message are captured by value, since a dispatcher may run the task after
      // this call has returned.
      auto task = [w, m] { w->handlers.onPost(m); };
      if (w->handlers.dispatcher)
        w->handlers.dispatcher(task);
      else
        task();
      return;
    }
    case PacketType::kSend: {
      Packet reply;
      reply.type = PacketType::kReply;
      // The two ends swap places, and the echoed sequence number lets SendCopyData recognise its
      // own answer.
      reply.target = p.source;
      reply.source = p.target;
      reply.sequence = p.sequence;
      if (!w) {
        reply.kind = kNoSuchWindow;
        c->Send(reply);
        return;
      }
      if (p.code != kCopyData || !w->handlers.onCopyData ||
          !w->handlers.allowedCodes.count(kCopyData)) {
        reply.kind = kRefused;
        c->Send(reply);
        return;
      }
      // The answer goes out when the handler returns, on whichever thread runs it; the
      // service loop meanwhile serves the other connections.
      auto payload = std::make_shared<std::vector<uint8_t>>(p.payload);
      // The data pointer is filled in only when the task runs. The bytes sit behind a shared
      // pointer, so copies of the task share one buffer and it lasts until the handler returns.
      CopyData cd{p.wParam, p.kind, nullptr, 0, p.source};
      auto task = [w, c, payload, cd, reply]() mutable {
        cd.data = payload->data();
        cd.size = payload->size();
        reply.kind = kHandled;
        reply.lParam = w->handlers.onCopyData(cd);
        c->Send(reply);
      };
      // Without a dispatcher the handler runs right here, and the service thread does nothing else
      // until it returns.
      if (!w->handlers.dispatcher) {
        task();
      } else if (!w->handlers.dispatcher(task)) {
        // The dispatcher did not take the task, so the sender is told at once instead of waiting
        // for its time-out.
        reply.kind = kBusy;
        c->Send(reply);
      }
      return;
    }
    case PacketType::kReply:
    case PacketType::kPong:
      return;  // answers belong to the connections that asked
  }
}

uint32_t Endpoint::CreateWindow(WindowHandlers handlers) {
  for (int attempt = 0; attempt < 32; ++attempt) {
    uint32_t id = RandomWindowId();
    std::string link = dir_ + "/" + WindowLinkName(id);
    // Creating the link claims the id across processes, as symlink fails if the name exists. A
    // taken id leads to another draw; any other failure gives 0. The handlers are moved only after
    // success, so a retry still has them.
    if (symlink(socketName_.c_str(), link.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return 0;
    }
    auto w = std::make_shared<Window>();
    w->id = id;
    w->handlers = std::move(handlers);
    std::lock_guard lock(windowsMutex_);
    windows_[id] = std::move(w);
    return id;
  }
  return 0;
}

void Endpoint::DestroyWindow(uint32_t id) {
  std::vector<std::string> classes;
  {
    std::lock_guard lock(windowsMutex_);
    // A second call for the same id, or an unknown id, ends here and touches no files.
    if (!windows_.erase(id)) return;
    for (auto it = classes_.begin(); it != classes_.end();) {
      if (it->second == id) {
        classes.push_back(it->first);
        it = classes_.erase(it);
      } else {
        ++it;
      }
    }
  }
  const std::string wname = WindowLinkName(id);
  for (const auto& c : classes) {
    std::string path = dir_ + "/class." + c;
    // The class link is removed only if it still names this window; another process may have
    // replaced it.
    if (ReadLink(path) == wname) unlink(path.c_str());
  }
  unlink((dir_ + "/" + wname).c_str());
}

bool Endpoint::RegisterClass(uint32_t id, const std::string& name) {
  if (!ValidClassName(name) || !FindLocal(id)) return false;
  std::string path = dir_ + "/class." + name;
  const std::string target = WindowLinkName(id);
  // The first try may meet a link left by a dead window, which is removed; the second then claims
  // the name. If another process gets there first, the call fails.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (symlink(target.c_str(), path.c_str()) == 0) {
      std::lock_guard lock(windowsMutex_);
      classes_[name] = id;
      return true;
    }
    if (errno != EEXIST) return false;
    std::string old = ReadLink(path);
    // The target "w123" gives 123. Anything that does not parse gives 0 and is treated as stale.
    uint32_t oldId = old.size() > 1 && old[0] == 'w'
                         ? static_cast<uint32_t>(std::strtoul(old.c_str() + 1, nullptr, 10))
                         : 0;
    if (oldId != 0 && IsWindow(oldId)) return false;  // a live window holds the class
    unlink(path.c_str());
  }
  return false;
}

int Endpoint::ConnectToWindow(uint32_t id, bool removeStale) {
  if (id == 0 || id > 0x7FFFFFFFu) return -1;
  std::string link = dir_ + "/" + WindowLinkName(id);
  std::string name = ReadLink(link);
  // The link must name a file in this same folder, so a target with a slash is refused. On success
  // the caller owns the returned descriptor and must close it.
  if (name.empty() || name.find('/') != std::string::npos) return -1;
  sockaddr_un addr;
  if (!MakeAddress(dir_ + "/" + name, addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // Saved because close may change errno.
    int e = errno;
    close(fd);
    // The process that owned the window is gone: whoever finds the link removes it.
    if (removeStale && (e == ECONNREFUSED || e == ENOENT)) unlink(link.c_str());
    return -1;
  }
  return fd;
}

bool Endpoint::Post(uint32_t target, uint32_t code, uint32_t wParam, uint32_t lParam,
                    uint32_t source) {
  Packet p;
  p.type = PacketType::kPost;
  p.target = target;
  p.source = source;
  p.sequence = sequence_++;
  p.code = code;
  p.wParam = wParam;
  p.lParam = lParam;
  // Held over connecting and sending, so two threads cannot open two connections for one target or
  // close one the other is using.
  std::lock_guard lock(postMutex_);
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = postConnections_.find(target);
    int fd;
    if (it == postConnections_.end()) {
      fd = ConnectToWindow(target, true);
      if (fd < 0) return false;
      postConnections_[target] = fd;
    } else {
      fd = it->second;
    }
    // True means the packet was handed to the socket, not that the window accepted it.
    if (SendPacket(fd, p)) return true;
    // The cached connection broke (the peer restarted or went away): try a fresh one once.
    close(fd);
    postConnections_.erase(target);
  }
  return false;
}

SendResult Endpoint::SendCopyData(uint32_t target, uint32_t wParam, uint32_t kind,
                                  const std::vector<uint8_t>& bytes, int timeoutMs,
                                  uint32_t source) {
  SendResult result;
  // Refused before connecting, since the receiver's Decode would reject the packet and close the
  // connection.
  if (bytes.size() > Packet::kMaxPayload) {
    result.status = kRefused;
    return result;
  }
  int fd = ConnectToWindow(target, true);
  if (fd < 0) return result;
  Packet p;
  p.type = PacketType::kSend;
  p.target = target;
  p.source = source;
  p.sequence = sequence_++;
  p.code = kCopyData;
  p.wParam = wParam;
  p.kind = kind;
  p.payload = bytes;
  // The deadline is fixed once, so skipped packets do not extend it: with 1000 ms, one that
  // arrives after 300 leaves 700. A negative time-out counts as 0 and ends as kBusy.
  int64_t deadline = NowMs() + (timeoutMs < 0 ? 0 : timeoutMs);
  if (SendPacket(fd, p)) {
    while (true) {
      int left = static_cast<int>(deadline - NowMs());
      if (left <= 0) {
        result.status = kBusy;
        break;
      }
      // A UI thread's blocked-wait hook keeps running while the reply is awaited.
      bool readable = plat::SlicedWait(static_cast<uint32_t>(left), [fd](uint32_t ms) {
        pollfd p{fd, POLLIN, 0};
        int r;
        do {
          r = poll(&p, 1, static_cast<int>(ms));
        } while (r < 0 && errno == EINTR);
        return r != 0;  // readable, hung up or failed: ReceivePacket tells which
      });
      if (!readable) {
        result.status = kBusy;
        break;
      }
      auto reply = ReceivePacket(fd, left);
      // The peer closing the connection without an answer is also reported as kBusy.
      if (!reply) {
        result.status = kBusy;
        break;
      }
      if (reply->type != PacketType::kReply || reply->sequence != p.sequence) continue;
      // In a reply, kind carries the status and lParam the handler's return value.
      result.status = reply->kind;
      result.sent = reply->kind == kHandled;
      result.result = reply->lParam;
      break;
    }
  }
  close(fd);
  return result;
}

bool Endpoint::IsWindow(uint32_t id) {
  // The answer comes from the owner's service thread, for windows of this process too. A call made
  // on that thread about one of its own windows therefore waits out the time-out and gives false.
  int fd = ConnectToWindow(id, true);
  if (fd < 0) return false;
  Packet p;
  p.type = PacketType::kPing;
  p.target = id;
  p.sequence = sequence_++;
  bool alive = false;
  if (SendPacket(fd, p)) {
    auto reply = ReceivePacket(fd, kPingTimeoutMs);
    alive = reply && reply->type == PacketType::kPong && reply->sequence == p.sequence &&
            reply->lParam == 1;
  }
  close(fd);
  return alive;
}

uint32_t Endpoint::FindWindowByClass(const std::string& name) {
  if (!ValidClassName(name)) return 0;
  std::string old = ReadLink(dir_ + "/class." + name);
  if (old.size() < 2 || old[0] != 'w') return 0;
  uint32_t id = static_cast<uint32_t>(std::strtoul(old.c_str() + 1, nullptr, 10));
  // The class link may outlive its window, so the id is returned only after a ping. A dead class
  // link stays until RegisterClass replaces it.
  return IsWindow(id) ? id : 0;
}

int Endpoint::WindowProcess(uint32_t id) {
  if (id == 0 || id > 0x7FFFFFFFu) return 0;
  // The id is read from the link text alone, without contacting the process: p1234-0.sock gives
  // 1234, even if that process has ended and left the link behind.
  std::string name = ReadLink(dir_ + "/" + WindowLinkName(id));
  // Endpoint sockets are named p<pid>-<n>.sock.
  if (name.size() < 2 || name[0] != 'p') return 0;
  char* end = nullptr;
  long pid = std::strtol(name.c_str() + 1, &end, 10);
  // Requires at least one digit followed directly by '-', and a value that fits the int returned.
  if (end == name.c_str() + 1 || *end != '-' || pid <= 0 || pid > 0x7FFFFFFF) return 0;
  return static_cast<int>(pid);
}

}  // namespace plat::link
