// HTTP GET against the local test server on 127.0.0.1: bodies whole and split, error statuses,
// broken and oversized bodies, a stalled server (time-out and cancel), a closed port, refused
// addresses and redirects, and how GBK bytes in an address are sent.
#include "platform/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/http_test_server.h"

namespace {

using plat::HttpError;
using plat::HttpGet;
using plat::HttpGetOptions;
using qdzvtest::HttpReply;
using qdzvtest::HttpTestServer;
using Mode = HttpReply::Mode;

// The small default cap lets a 65-byte body go over the limit, and the time-outs keep a hanging
// transfer from blocking the test run for long.
HttpGetOptions Quick(size_t cap = 64) {
  HttpGetOptions o;
  o.connectTimeoutMs = 2000;
  o.totalTimeoutMs = 5000;
  o.maxBodyBytes = cap;
  return o;
}

// One reply and what HttpGet must make of it. The status is expected even when error is set,
// because the server did answer; the body is then expected to be empty.
struct ReplyCase {
  const char* name;
  HttpReply reply;
  HttpError error;
  int status;
  std::string body;  // expected body when error is kNone
};

TEST(HttpGet, RepliesFromTheServer) {
  const std::string sixtyFour(64, 'x');
  const std::string sixtyFive(65, 'y');
  // The flag after the extra headers says whether the body's length is announced. A body of 64
  // bytes just fits the cap, while 65 bytes fail with or without an announced length. Without one,
  // the close of the connection ends the body, which is a success for "abc"; closing before an
  // announced length is reached is a transfer error.
  const ReplyCase cases[] = {
      {"whole", {200, "<NOTIFY>hello", "", true, Mode::kWhole, 0}, HttpError::kNone, 200,
       "<NOTIFY>hello"},
      {"first byte alone", {200, "<NOTIFY>hello", "", true, Mode::kFirstByteAlone, 0},
       HttpError::kNone, 200, "<NOTIFY>hello"},
      {"ends with the close", {200, "abc", "", false, Mode::kWhole, 0}, HttpError::kNone, 200,
       "abc"},
      {"empty body", {204, "", "", true, Mode::kWhole, 0}, HttpError::kNone, 204, ""},
      {"exactly the cap", {200, sixtyFour, "", true, Mode::kWhole, 0}, HttpError::kNone, 200,
       sixtyFour},
      {"announced over the cap", {200, sixtyFive, "", true, Mode::kWhole, 0},
       HttpError::kTooLarge, 200, ""},
      {"unannounced over the cap", {200, sixtyFive, "", false, Mode::kWhole, 0},
       HttpError::kTooLarge, 200, ""},
      {"not found", {404, "missing", "", true, Mode::kWhole, 0}, HttpError::kHttpStatus, 404, ""},
      {"server error", {500, "", "", true, Mode::kWhole, 0}, HttpError::kHttpStatus, 500, ""},
      {"closed early", {200, "0123456789", "", true, Mode::kCloseEarly, 4}, HttpError::kTransfer,
       200, ""},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case keeps its request list to this case alone.
    HttpTestServer server(c.reply);
    ASSERT_TRUE(server.ok());
    const plat::HttpResult r = HttpGet(server.Url("/notice.txt"), Quick());
    EXPECT_EQ(r.error, c.error) << plat::HttpErrorName(r.error) << ": " << r.detail;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.ok(), c.error == HttpError::kNone);
    if (!r.ok()) {
      EXPECT_FALSE(r.detail.empty());
    }
    // Exactly one request also means that a 500 or a broken transfer is not tried again. The
    // ASSERT protects the index below.
    ASSERT_EQ(server.Targets().size(), 1u);
    EXPECT_EQ(server.Targets()[0], "/notice.txt");
  }
}

TEST(HttpGet, AStalledServerTimesOut) {
  HttpTestServer server(HttpReply{200, "never", "", true, Mode::kStall, 0});
  HttpGetOptions o = Quick();
  // Well under Quick's 5000 ms, so the test ends soon. Connecting succeeds, and it is the overall
  // limit that runs out.
  o.totalTimeoutMs = 300;
  const plat::HttpResult r = HttpGet(server.Url(), o);
  EXPECT_EQ(r.error, HttpError::kTimedOut) << r.detail;
  EXPECT_TRUE(r.body.empty());
}

TEST(HttpGet, TheCancelFlagEndsAStalledTransfer) {
  HttpTestServer server(HttpReply{200, "never", "", true, Mode::kStall, 0});
  // Written by the canceller thread while HttpGet reads it through a pointer, so it must be atomic
  // and outlive the call.
  std::atomic<bool> cancel{false};
  HttpGetOptions o = Quick();
  // Long enough that the flag, not the time-out, ends the transfer; otherwise the error would be
  // kTimedOut.
  o.totalTimeoutMs = 20000;
  o.cancel = &cancel;
  std::thread canceller([&] {
    // Waits until the server has seen the request, so the flag is raised during the transfer and
    // not before it starts.
    server.WaitForRequests(1);
    cancel = true;
  });
  const plat::HttpResult r = HttpGet(server.Url(), o);
  // The thread uses server and cancel by reference, and destroying a thread that was not joined
  // would end the program.
  canceller.join();
  EXPECT_EQ(r.error, HttpError::kCancelled) << r.detail;
}

TEST(HttpGet, AClosedPortIsAConnectError) {
  // Take a free port and release it: nothing listens there afterwards.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed sin_port lets bind pick a free port. getsockname then reads back which one, and
  // ntohs turns it from network order into the number for the address.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  const plat::HttpResult r =
      HttpGet("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/", Quick());
  EXPECT_EQ(r.error, HttpError::kConnect) << r.detail;
}

TEST(HttpGet, OnlyHttpAndHttpsAddressesAreTried) {
  struct Case {
    const char* url;
    bool accepted;
  };
  // The scheme is matched in any case but must start the string, and a host is required: a port or
  // an @ alone is not enough. Blanks inside are accepted because they get encoded later, while
  // control characters are refused, since a newline could start a header line of its own.
  const Case cases[] = {
      {"http://127.0.0.1/", true},
      {"HTTPS://example.test/a?b#c", true},
      {"http://host", true},
      {"http://user@host/", true},
      {"http://host/a b", true},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"http://", false},
      {"http:///path", false},
      {"http://:80/", false},
      {"http://@/", false},
      {"httpx://host/", false},
      {" http://host/", false},
      {"http://host/\nHost: other", false},
      {"http://host/\x7F", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(plat::IsHttpAddress(c.url), c.accepted);
    // Accepted addresses are only classified, as fetching them would depend on hosts outside the
    // test.
    if (!c.accepted) {
      EXPECT_EQ(HttpGet(c.url, Quick()).error, HttpError::kRefusedAddress);
    }
  }
}

TEST(HttpGet, RedirectsAreFollowedOnlyToHttp) {
  HttpTestServer server([](const std::string& target) {
    if (target == "/moved") return HttpReply{302, "", "Location: /here\r\n", true, Mode::kWhole, 0};
    if (target == "/to-ftp") {
      return HttpReply{302, "", "Location: ftp://127.0.0.1/x\r\n", true, Mode::kWhole, 0};
    }
    return HttpReply{200, "arrived", "", true, Mode::kWhole, 0};
  });
  const plat::HttpResult moved = HttpGet(server.Url("/moved"), Quick());
  EXPECT_EQ(moved.error, HttpError::kNone) << moved.detail;
  EXPECT_EQ(moved.body, "arrived");

  // Only failure is required here; which error is reported is left open.
  const plat::HttpResult toFtp = HttpGet(server.Url("/to-ftp"), Quick());
  EXPECT_NE(toFtp.error, HttpError::kNone);

  HttpGetOptions none = Quick();
  // With no redirects allowed, the 302 itself becomes the result and is reported like other error
  // statuses.
  none.maxRedirects = 0;
  const plat::HttpResult kept = HttpGet(server.Url("/moved"), none);
  EXPECT_EQ(kept.error, HttpError::kHttpStatus);
  EXPECT_EQ(kept.status, 302);
}

TEST(HttpGet, EveryRedirectTargetIsAskedBeforeItIsRequested) {
  HttpTestServer server([](const std::string& target) {
    if (target == "/a") return HttpReply{302, "", "Location: /b\r\n", true, Mode::kWhole, 0};
    if (target == "/b") return HttpReply{301, "", "Location: /c\r\n", true, Mode::kWhole, 0};
    if (target == "/loop") return HttpReply{302, "", "Location: /loop\r\n", true, Mode::kWhole, 0};
    return HttpReply{200, "<p>c</p>", "Content-Type: text/html; charset=gbk\r\n", true,
                     Mode::kWhole, 0};
  });
  std::vector<std::string> asked;
  HttpGetOptions options = Quick();
  // Records each address it is asked about and turns down /c.
  options.allowRedirect = [&](const std::string& url) {
    asked.push_back(url);
    return url.find("/c") == std::string::npos;
  };
  const plat::HttpResult refused = HttpGet(server.Url("/a"), options);
  EXPECT_EQ(refused.error, HttpError::kRefusedAddress);
  // The callback gets full addresses although the Location headers are relative, and it is not
  // asked about the first address, /a.
  EXPECT_EQ(asked, (std::vector<std::string>{server.Url("/b"), server.Url("/c")}));
  EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/a", "/b"})) << "/c is never requested";

  // With no callback set, redirects are followed without asking.
  options.allowRedirect = nullptr;
  const plat::HttpResult followed = HttpGet(server.Url("/a"), options);
  EXPECT_EQ(followed.error, HttpError::kNone) << followed.detail;
  EXPECT_EQ(followed.finalUrl, server.Url("/c"));
  EXPECT_EQ(followed.contentType, "text/html; charset=gbk");

  const plat::HttpResult looped = HttpGet(server.Url("/loop"), options);
  EXPECT_EQ(looped.error, HttpError::kTransfer);
  // The list keeps growing across calls: two requests from the refused run and three from the
  // followed one make 5, and the loop adds 6. The limit of five is the default, since Quick leaves
  // maxRedirects alone.
  EXPECT_EQ(server.Targets().size(), 5u + 6u) << "the first request and five redirects";
}

TEST(HttpGet, ResolveListAndPostData) {
  HttpTestServer server(HttpReply{200, "ok", "", true, Mode::kWhole, 0});
  HttpGetOptions options = Quick();
  // The entry reads host:port:address and sends the made-up name to the local server without a DNS
  // lookup. Its port must equal the one in the address.
  options.resolve = {"made-up.test:" + std::to_string(server.port()) + ":127.0.0.1"};
  const std::string form = "a=1&b=2";
  // Only a pointer is handed over, so form has to live until HttpGet returns. Setting it turns the
  // request into a POST.
  options.postData = &form;
  const std::string url = "http://made-up.test:" + std::to_string(server.port()) + "/form";
  const plat::HttpResult r = HttpGet(url, options);
  EXPECT_EQ(r.error, HttpError::kNone) << r.detail;
  ASSERT_EQ(server.Heads().size(), 1u);
  const std::string head = server.Heads()[0];
  // rfind with position 0 tests for a prefix without searching the rest of the head.
  EXPECT_EQ(head.rfind("POST /form ", 0), 0u) << head;
  EXPECT_NE(head.find("Host: made-up.test:"), std::string::npos) << head;
  // a=1&b=2 is 7 bytes long.
  EXPECT_NE(head.find("Content-Length: 7"), std::string::npos) << head;
}

TEST(HttpGet, BlanksAndGbkBytesAreSentPercentEncoded) {
  HttpTestServer server(HttpReply{200, "ok", "", true, Mode::kWhole, 0});
  const plat::HttpResult r = HttpGet(server.Url("/a b\xD3\xCE.txt?n=\xCF\xB7"), Quick());
  EXPECT_EQ(r.error, HttpError::kNone) << r.detail;
  ASSERT_EQ(server.Targets().size(), 1u);
  // Each byte is encoded as it stands, with no conversion to UTF-8: D3 CE becomes %D3%CE. The
  // slash, question mark and equals sign keep their meaning and stay plain.
  EXPECT_EQ(server.Targets()[0], "/a%20b%D3%CE.txt?n=%CF%B7");
}

}  // namespace
