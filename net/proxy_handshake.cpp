/*
 * Builds the proxy requests and judges the replies, while the caller moves the bytes. Start
 * returns the first request and sets the length of its reply; after that the caller asks Wanted,
 * reads no more than that and passes it to Feed. Feed collects a SOCKS reply until it is complete
 * and hands it to the handler for the protocol, whereas HTTP is examined byte by byte. The
 * handlers move step_ forward, leave a follow-up request in output_ when they return kSend, and
 * end through Finish or Fail, which set step_ to 0.
 */
#include "net/proxy_handshake.h"

#include <cstring>

#include "net/base64.h"

namespace {

// Network order, high byte first: port 1080 becomes 4, 56.
void PutPort(std::vector<uint8_t>& out, uint16_t port) {
  out.push_back(static_cast<uint8_t>(port >> 8));
  out.push_back(static_cast<uint8_t>(port));
}

// Also high byte first: 0x7F000001 becomes 127, 0, 0, 1.
void PutAddress(std::vector<uint8_t>& out, uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(address >> shift));
}

// The bytes are widened to unsigned before the shift; as int, a first byte of 128 or more would
// shift into the sign bit.
uint32_t GetAddress(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

constexpr char kHttpStart[] = "HTTP/";

}  // namespace

ProxyHandshake::ProxyHandshake(int type, int operation, std::string targetHost,
                               uint32_t targetAddress, uint16_t targetPort, bool authenticate,
                               std::string user, std::string password)
    : type_(type),
      operation_(operation),
      targetHost_(std::move(targetHost)),
      targetAddress_(targetAddress),
      targetPort_(targetPort),
      authenticate_(authenticate),
      user_(std::move(user)),
      password_(std::move(password)) {}

std::vector<uint8_t> ProxyHandshake::Socks4Request() const {
  std::vector<uint8_t> out;
  // Version, command, port and address take 8 bytes and the empty user id 1; the name is followed
  // by its own terminator.
  out.reserve(9 + targetHost_.size() + 1);
  out.push_back(4);
  out.push_back(static_cast<uint8_t>(operation_ == kProxyOpBind ? 2 : 1));
  PutPort(out, targetPort_);
  // Plain SOCKS4 has no field for a name, so it sends the address even when that is 0. SOCKS4A
  // falls back to the name only without an address.
  if (targetAddress_ != 0 || type_ == kProxySocks4) {
    PutAddress(out, targetAddress_);
    out.push_back(0);  // empty user id
  } else {
    // SOCKS4A: the address 0.0.0.1 tells the proxy that the name follows.
    PutAddress(out, 1);
    out.push_back(0);  // empty user id
    out.insert(out.end(), targetHost_.begin(), targetHost_.end());
    out.push_back(0);
  }
  return out;
}

// Version, number of methods, then the methods: 2 is user and password, 0 is no authentication.
// With credentials both are offered, so the proxy may pick either and OnSocks5 handles both
// answers.
std::vector<uint8_t> ProxyHandshake::Socks5Greeting() const {
  if (authenticate_) return {5, 2, 2, 0};
  return {5, 1, 0};
}

std::vector<uint8_t> ProxyHandshake::Socks5Credentials() const {
  // Each field has a one-byte length; longer texts are cut to 255 bytes.
  size_t u = std::min<size_t>(user_.size(), 255), p = std::min<size_t>(password_.size(), 255);
  std::vector<uint8_t> out;
  out.reserve(3 + u + p);
  // This is the version of the user and password exchange, not the SOCKS version. User "ab" with
  // password "xyz" gives 1, 2, a, b, 3, x, y, z.
  out.push_back(1);
  out.push_back(static_cast<uint8_t>(u));
  out.insert(out.end(), user_.begin(), user_.begin() + u);
  out.push_back(static_cast<uint8_t>(p));
  out.insert(out.end(), password_.begin(), password_.begin() + p);
  return out;
}

std::vector<uint8_t> ProxyHandshake::Socks5Request() const {
  std::vector<uint8_t> out;
  out.reserve(4 + 1 + std::min<size_t>(targetHost_.size(), 255) + 2);
  out.push_back(5);
  out.push_back(static_cast<uint8_t>(operation_ == kProxyOpBind ? 2 : 1));
  out.push_back(0);
  // A known address wins over the name. Type 1 is four address bytes; type 3 is a length byte and
  // that many characters, hence the limit of 255.
  if (targetAddress_ != 0) {
    out.push_back(1);
    PutAddress(out, targetAddress_);
  } else {
    size_t n = std::min<size_t>(targetHost_.size(), 255);
    out.push_back(3);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), targetHost_.begin(), targetHost_.begin() + n);
  }
  PutPort(out, targetPort_);
  return out;
}

std::string ProxyHandshake::HttpRequest() const {
  // Here the name wins and the address is the substitute, the reverse of the SOCKS requests.
  std::string host = targetHost_;
  if (host.empty()) {
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", targetAddress_ >> 24,
                  (targetAddress_ >> 16) & 255, (targetAddress_ >> 8) & 255, targetAddress_ & 255);
    host = dotted;
  }
  const std::string where = host + ":" + std::to_string(targetPort_);
  std::string out = "CONNECT " + where + " HTTP/1.1\r\nHost: " + where + "\r\n";
  if (authenticate_) {
    // Basic credentials: one unbroken Base64 text of "user:password".
    const std::string b = CBase64::Encode(user_ + ":" + password_);
    out += "Authorization: Basic " + b + "\r\n";
    out += "Proxy-Authorization: Basic " + b + "\r\n";
  }
  out += "\r\n";
  return out;
}

// Leaves ended_ and error_ as they are, so one object serves one handshake. An unknown type
// returns an empty request and expects nothing.
std::vector<uint8_t> ProxyHandshake::Start() {
  reply_.clear();
  httpText_.clear();
  std::vector<uint8_t> request;
  switch (type_) {
    case kProxySocks4:
    case kProxySocks4A:
      request = Socks4Request();
      Expect(8);
      break;
    case kProxySocks5:
      request = Socks5Greeting();
      Expect(2);
      break;
    case kProxyHttp: {
      std::string text = HttpRequest();
      request.assign(text.begin(), text.end());
      // Nominal for HTTP, since Wanted answers 1 for that type without looking at expected_.
      Expect(1);
      break;
    }
    default:
      break;
  }
  step_ = 1;
  return request;
}

// Drops the reply already dealt with, so the indexes in the handlers count from the start of the
// next one.
void ProxyHandshake::Expect(size_t total) {
  reply_.clear();
  expected_ = total;
}

size_t ProxyHandshake::Wanted() const {
  if (ended_ || step_ == 0) return 0;
  // The length of an HTTP head is not known in advance. Reading single bytes stops exactly after
  // the blank line, so tunnel data that follows stays in the socket for the user of the
  // connection.
  if (type_ == kProxyHttp) return 1;
  return expected_ > reply_.size() ? expected_ - reply_.size() : 0;
}

// Error() should be read before another Feed: feeding an ended handshake fails again and replaces
// the code with kProxyErrorProtocol.
ProxyHandshake::Result ProxyHandshake::Fail(int error) {
  error_ = error;
  ended_ = true;
  step_ = 0;
  reply_.clear();
  httpText_.clear();
  return kFailed;
}

ProxyHandshake::Result ProxyHandshake::Finish(Result result) {
  ended_ = true;
  step_ = 0;
  reply_.clear();
  httpText_.clear();
  return result;
}

ProxyHandshake::Result ProxyHandshake::Feed(const uint8_t* data, size_t n) {
  // The length check keeps reply_ from growing past expected_, which OnSocks5 relies on when it
  // finds the port at the end.
  if (ended_ || step_ == 0 || n > Wanted()) return Fail(kProxyErrorProtocol);
  if (type_ == kProxyHttp) {
    Result r = kMore;
    for (size_t i = 0; i < n && r == kMore; ++i) r = OnHttp(data[i]);
    return r;
  }
  reply_.insert(reply_.end(), data, data + n);
  if (reply_.size() < expected_) return kMore;
  if (type_ == kProxySocks4 || type_ == kProxySocks4A) return OnSocks4();
  if (type_ == kProxySocks5) return OnSocks5();
  return Fail(kProxyErrorProtocol);
}

ProxyHandshake::Result ProxyHandshake::OnSocks4() {
  // 8 bytes: 0, 90 (granted), port, address.
  if (reply_[0] != 0 || reply_[1] != 90) return Fail(kProxyErrorProtocol);
  // A connect is done after one reply. A bind gets two: the first, in step 1, carries the
  // listening address and gives kBound; the second, in step 2, reports the peer and gives
  // kAccepted.
  if (operation_ != kProxyOpBind || step_ == 2) {
    return Finish(operation_ == kProxyOpBind ? kAccepted : kConnected);
  }
  boundPort_ = static_cast<uint16_t>(reply_[2] << 8 | reply_[3]);
  boundAddress_ = GetAddress(&reply_[4]);
  step_ = 2;
  Expect(8);
  return kBound;
}

// Step 1 reads the method choice, step 2 the credentials status, step 3 the reply to the request
// and step 4 the second reply of a bind. Step 2 is skipped when the proxy chooses no
// authentication.
ProxyHandshake::Result ProxyHandshake::OnSocks5() {
  switch (step_) {
    case 1:  // method choice: version 5 and a method other than "none acceptable"
      if (reply_[0] != 5 || reply_[1] == 0xFF) return Fail(kProxyErrorVersion);
      if (reply_[1] == 0) {
        output_ = Socks5Request();
        step_ = 3;
        Expect(5);
        return kSend;
      }
      if (reply_[1] == 2) {
        // The proxy chose a method that the greeting did not offer.
        if (!authenticate_) return Fail(kProxyErrorNoCredentials);
        output_ = Socks5Credentials();
        step_ = 2;
        Expect(2);
        return kSend;
      }
      return Fail(kProxyErrorMethod);
    case 2:  // user and password: status 0 accepts
      if (reply_[1] != 0) return Fail(kProxyErrorAuth);
      output_ = Socks5Request();
      step_ = 3;
      Expect(5);
      return kSend;
    case 3:
    case 4: {
      // Expect(5) stops here first, because a reply's length depends on its type and, for a name,
      // on the fifth byte. A name of 11 characters makes 4 + 1 + 11 + 2 = 18, so 13 more bytes are
      // read.
      if (reply_.size() == 5) {
        // Version, reply code, reserved, address type, first address byte: the whole length
        // follows from the type.
        if (reply_[0] != 5 || reply_[1] != 0) return Fail(kProxyErrorProtocol);
        size_t total;
        switch (reply_[3]) {
          case 1:
            total = 4 + 4 + 2;
            break;
          case 3:
            total = 4 + 1 + size_t{reply_[4]} + 2;
            break;
          case 4:
            total = 4 + 16 + 2;
            break;
          default:
            return Fail(kProxyErrorProtocol);
        }
        expected_ = total;
        // The shortest total is 7, for an empty name, so five bytes are not enough and this waits.
        // The bytes are kept, and the next call skips this block.
        if (reply_.size() < expected_) return kMore;
      }
      const size_t n = reply_.size();
      // The port is the last two bytes whatever the address type. A name or IPv6 address is
      // reported as 0.
      boundPort_ = static_cast<uint16_t>(reply_[n - 2] << 8 | reply_[n - 1]);
      boundAddress_ = reply_[3] == 1 ? GetAddress(&reply_[4]) : 0;
      if (operation_ != kProxyOpBind) return Finish(kConnected);
      if (step_ == 4) return Finish(kAccepted);
      step_ = 4;
      Expect(5);
      return kBound;
    }
    default:
      return Fail(kProxyErrorProtocol);
  }
}

ProxyHandshake::Result ProxyHandshake::OnHttp(uint8_t byte) {
  httpText_.push_back(static_cast<char>(byte));
  // Tested before the end of the head, so a head of exactly 8192 bytes still passes.
  if (httpText_.size() > kProxyHttpReplyLimit) return Fail(kProxyErrorProtocol);
  // Compares as much of the prefix as has arrived, so a wrong byte fails at once. The array size
  // includes the terminator, hence the minus 1.
  const size_t head = std::min(httpText_.size(), sizeof kHttpStart - 1);
  if (httpText_.compare(0, head, kHttpStart, head) != 0) return Fail(kProxyErrorProtocol);
  const size_t lineEnd = httpText_.find("\r\n");
  if (lineEnd != std::string::npos) {
    // The status line: its first space comes before the line end and is followed by a 2xx.
    const size_t space = httpText_.find(' ');
    // In "HTTP/1.1 200 OK" the space is at 8, the 2 at 9 and the line end at 15. A status line
    // that ends right after the space is refused.
    if (space == std::string::npos || space > lineEnd || space + 1 >= lineEnd ||
        httpText_[space + 1] != '2')
      return Fail(kProxyErrorProtocol);
  }
  const size_t n = httpText_.size();
  // The blank line contains a line end, so the status has already been checked when this succeeds.
  // The size test keeps n - 4 from wrapping.
  if (n >= 4 && httpText_.compare(n - 4, 4, "\r\n\r\n") == 0) return Finish(kConnected);
  return kMore;
}
