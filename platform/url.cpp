#include "platform/url.h"

#include <string>

#include "platform/process.h"
#include "platform/text.h"

namespace plat {

bool IsOpenableUrl(std::string_view url) {
  std::string lower = GbkLowerAscii(url);
  size_t rest;
  if (lower.rfind("http://", 0) == 0)
    rest = 7;
  else if (lower.rfind("https://", 0) == 0)
    rest = 8;
  else
    return false;
  if (url.size() <= rest || url[rest] == '/') return false;  // no host
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
  }
  return true;
}

bool OpenUrl(std::string_view url) {
  if (!IsOpenableUrl(url)) return false;
  std::string utf8;
  if (!GbkToUtf8(url, utf8)) return false;
  auto child = StartProgram("/usr/bin/xdg-open", {utf8});
  // xdg-open hands the address to the browser and ends; its exit is reaped when the handle goes.
  return child != nullptr;
}

}  // namespace plat
