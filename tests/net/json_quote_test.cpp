// The journals' one JSON quoting: what each kind of byte becomes.
#include <gtest/gtest.h>

#include <string>

#include "net/json_quote.h"

namespace {

TEST(JsonQuote, EscapesEveryByteThatIsNotPlainAscii) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain text 123", R"("plain text 123")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nfeed\rtab\t", R"("line\nfeed\rtab\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", R"("\u007f")"},
      // Two GBK characters: each byte on its own, so a line never carries invalid UTF-8.
      {"\xB0\xA1\xD3\xCE", R"("\u00b0\u00a1\u00d3\u00ce")"},
  };
  for (const Case& c : cases) EXPECT_EQ(nbx::JsonQuote(c.in), c.out) << c.out;
}

}  // namespace
