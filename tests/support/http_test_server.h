// A small HTTP/1.1 server on 127.0.0.1 for tests of code that downloads. It listens on a free
// port, serves one connection at a time on a thread of its own, answers each request with the
// reply its handler gives, and closes the connection after it. A reply can be sent whole, with
// its first body byte alone (so the client's first read holds one byte), stalled (nothing is
// sent until the client goes or the server stops), or cut short after some body bytes. Every
// wait is bounded; the destructor stops and joins the thread.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qdzvtest {

struct HttpReply {
  enum class Mode {
    kWhole,           // status, headers and body in one write
    kFirstByteAlone,  // the headers and the first body byte, a pause, then the rest
    kStall,           // accept the request and send nothing
    kCloseEarly,      // announce the whole body, send closeAfter bytes of it, close
  };
  int status = 200;
  std::string body;
  std::string extraHeaders;  // whole lines, each ending in "\r\n"
  bool sendLength = true;    // without Content-Length the body ends when the connection closes
  Mode mode = Mode::kWhole;
  size_t closeAfter = 0;
};

class HttpTestServer {
 public:
  using Handler = std::function<HttpReply(const std::string& target)>;

  // Every request gets the same reply.
  explicit HttpTestServer(HttpReply reply)
      : HttpTestServer([reply](const std::string&) { return reply; }) {}

  explicit HttpTestServer(Handler handler) : handler_(std::move(handler)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 8) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
      Close(listen_);
      return;
    }
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }

  ~HttpTestServer() {
    stop_ = true;
    if (wake_[1] >= 0) {
      const char c = 0;
      [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
    if (thread_.joinable()) thread_.join();
    Close(listen_);
    Close(wake_[0]);
    Close(wake_[1]);
  }

  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  bool ok() const { return port_ != 0; }
  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by path (which should start with '/').
  std::string Url(std::string_view path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  // The request targets received so far, in order ("/notice.txt?x=1").
  std::vector<std::string> Targets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
  }
  // The request heads received so far (request line and headers), in order.
  std::vector<std::string> Heads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heads_;
  }
  // Waits (at most timeoutMs) until `count` requests have been received.
  bool WaitForRequests(size_t count, int timeoutMs = 5000) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
      if (Targets().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Targets().size() >= count;
  }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  // Waits until fd is readable, the server stops, or timeoutMs pass; true when readable.
  bool WaitReadable(int fd, int timeoutMs) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, timeoutMs) <= 0) return false;
    return !stop_ && (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }

  static void SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  // The request head up to its blank line: bounded in size and in time.
  std::string ReadHead(int fd) const {
    std::string head;
    char buffer[1024];
    while (head.size() < 16 * 1024 && head.find("\r\n\r\n") == std::string::npos) {
      if (!WaitReadable(fd, 5000)) return {};
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return {};
      head.append(buffer, static_cast<size_t>(n));
    }
    return head;
  }

  void Serve(int fd) {
    const std::string head = ReadHead(fd);
    if (head.empty()) return;
    // "GET <target> HTTP/1.1"
    const size_t sp1 = head.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
    const std::string target =
        sp2 == std::string::npos ? std::string() : head.substr(sp1 + 1, sp2 - sp1 - 1);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      targets_.push_back(target);
      heads_.push_back(head);
    }
    const HttpReply reply = handler_(target);
    if (reply.mode == HttpReply::Mode::kStall) {
      // Hold the connection until the client closes it or the server stops.
      char c;
      while (!stop_) {
        if (WaitReadable(fd, 100) && ::recv(fd, &c, 1, 0) <= 0) return;
      }
      return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\n";
    if (reply.sendLength) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += reply.extraHeaders;
    out += "Connection: close\r\n\r\n";
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    switch (reply.mode) {
      case HttpReply::Mode::kWhole:
        SendAll(fd, out + reply.body);
        break;
      case HttpReply::Mode::kFirstByteAlone:
        SendAll(fd, out + reply.body.substr(0, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (reply.body.size() > 1) SendAll(fd, std::string_view(reply.body).substr(1));
        break;
      case HttpReply::Mode::kCloseEarly:
        SendAll(fd, out + reply.body.substr(0, reply.closeAfter));
        break;
      case HttpReply::Mode::kStall:
        break;
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read to the end before the socket goes (bounded).
    char buffer[256];
    while (WaitReadable(fd, 1000) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
  }

  void Run() {
    while (!stop_) {
      if (!WaitReadable(listen_, 100)) continue;
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      Serve(fd);
      Close(fd);
    }
  }

  Handler handler_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
  std::vector<std::string> heads_;
};

}  // namespace qdzvtest
