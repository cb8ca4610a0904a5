#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace plat {
namespace {

// One conversion descriptor per direction and thread: iconv descriptors keep shift state and
// must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; invalid sequences fail the call unless `lenient`, in which case each one
  // becomes '?' and the walk skips one input byte.
  bool Run(std::string_view in, std::string& out, bool lenient) {
    out.clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      if (!lenient) {
        out.clear();
        return false;
      }
      out.push_back('?');
      if (errno == EINVAL) break;  // incomplete sequence at the end
      ++src;
      --srcLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any pending shift sequence (none for these encodings, but it is cheap).
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& GbkToUtf8Converter() {
  thread_local Converter c("UTF-8", "GB18030");
  return c;
}
Converter& Utf8ToGbkConverter() {
  thread_local Converter c("GB18030", "UTF-8");
  return c;
}

}  // namespace

bool GbkToUtf8(std::string_view gbk, std::string& out) {
  return GbkToUtf8Converter().Run(gbk, out, false);
}
bool Utf8ToGbk(std::string_view utf8, std::string& out) {
  return Utf8ToGbkConverter().Run(utf8, out, false);
}
std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  GbkToUtf8Converter().Run(gbk, out, true);
  return out;
}
std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  Utf8ToGbkConverter().Run(utf8, out, true);
  return out;
}

std::string GbkLowerAscii(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsGbkLeadByte(c)) {
      ++i;  // keep the trail byte as it is
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

bool GbkEqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && GbkLowerAscii(a) == GbkLowerAscii(b);
}

}  // namespace plat
