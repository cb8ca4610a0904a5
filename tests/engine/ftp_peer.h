// A small scripted FTP peer on 127.0.0.1 for upload tests: it accepts one login and one stored
// file in active mode, and keeps what it was sent. Every wait is bounded in time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace ftptest {

// A listening socket on 127.0.0.1 with a free port.
inline int Listen(uint16_t* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

inline bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

// Reads one command line (bounded in length and time); empty when the peer went away.
inline std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (line.size() < 1024 && Readable(fd, 5000) && recv(fd, &c, 1, 0) == 1) {
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  return line;
}

inline void Reply(int fd, const std::string& text) {
  const std::string out = text + "\r\n";
  send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

// Serves one session: login with user "u" and password "p", active mode through PORT (EPRT is
// refused), binary STOR into `stored`, the path of the STOR and of every CWD into `paths`.
struct FtpPeer {
  int listenFd = -1;
  uint16_t port = 0;
  std::string stored;
  std::vector<std::string> paths;
  std::atomic<bool> loggedIn{false};
  std::thread thread;

  bool Start() {
    listenFd = Listen(&port);
    if (listenFd < 0) return false;
    thread = std::thread([this] { Serve(); });
    return true;
  }
  ~FtpPeer() {
    if (thread.joinable()) thread.join();
    if (listenFd >= 0) close(listenFd);
  }
  void Serve() {
    if (!Readable(listenFd, 10000)) return;
    const int fd = accept(listenFd, nullptr, nullptr);
    if (fd < 0) return;
    Reply(fd, "220 ready");
    sockaddr_in data{};
    std::string user;
    for (int i = 0; i < 40; ++i) {
      const std::string line = ReadLine(fd);
      if (line.empty()) break;
      const std::string cmd = line.substr(0, line.find(' '));
      const std::string arg = line.size() > cmd.size() + 1 ? line.substr(cmd.size() + 1) : "";
      if (cmd == "USER") {
        user = arg;
        Reply(fd, "331 password");
      } else if (cmd == "PASS") {
        loggedIn = user == "u" && arg == "p";
        Reply(fd, loggedIn ? "230 in" : "530 refused");
      } else if (cmd == "PWD") {
        Reply(fd, "257 \"/\"");
      } else if (cmd == "CWD") {
        paths.push_back("CWD " + arg);
        Reply(fd, "250 ok");
      } else if (cmd == "TYPE") {
        Reply(fd, arg == "I" ? "200 binary" : "504 no");
      } else if (cmd == "PORT") {
        unsigned h1, h2, h3, h4, p1, p2;
        if (std::sscanf(arg.c_str(), "%u,%u,%u,%u,%u,%u", &h1, &h2, &h3, &h4, &p1, &p2) != 6) {
          Reply(fd, "501 bad");
          continue;
        }
        data.sin_family = AF_INET;
        data.sin_addr.s_addr = htonl((h1 << 24) | (h2 << 16) | (h3 << 8) | h4);
        data.sin_port = htons(static_cast<uint16_t>(p1 * 256 + p2));
        Reply(fd, "200 port");
      } else if (cmd == "STOR") {
        paths.push_back("STOR " + arg);
        Reply(fd, "150 go");
        const int dfd = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(dfd, reinterpret_cast<sockaddr*>(&data), sizeof data) == 0) {
          char buf[4096];
          for (int k = 0; k < 1000 && Readable(dfd, 5000); ++k) {
            const ssize_t n = recv(dfd, buf, sizeof buf, 0);
            if (n <= 0) break;
            stored.append(buf, static_cast<size_t>(n));
          }
        }
        close(dfd);
        Reply(fd, "226 stored");
      } else if (cmd == "QUIT") {
        Reply(fd, "221 bye");
        break;
      } else {
        Reply(fd, "500 unknown");  // EPRT, EPSV and the rest
      }
    }
    close(fd);
  }
};

}  // namespace ftptest
