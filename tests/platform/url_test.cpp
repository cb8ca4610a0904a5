#include "platform/url.h"

#include <gtest/gtest.h>

namespace {

TEST(Url, OnlyHttpAndHttpsAddressesOpen) {
  struct Case {
    const char* url;
    bool openable;
  };
  const Case cases[] = {
      {"http://127.0.0.1/page", true},
      {"HTTPS://example.invalid/a?b=c&d=e", true},
      {"https://host/路径", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"ftp://host/file", false},
      {"http://", false},
      {"http:///path", false},
      {"http://host/a b", false},
      {"http://host/\"; rm -rf /", false},
      {"http://host/\nsecond", false},
      {"-http://host", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::IsOpenableUrl(c.url), c.openable) << c.url;
  EXPECT_FALSE(plat::OpenUrl("file:///etc/passwd"));
}

}  // namespace
