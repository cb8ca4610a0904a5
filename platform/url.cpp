/*
 * Checks web addresses and folders and opens them by starting xdg-open as a child process. OpenUrl
 * applies the address check itself, while the test of a folder against a list of roots is a
 * separate call from OpenFolder. A true result from either opener means the child was started, not
 * that anything was shown.
 */
#include "platform/url.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/fs.h"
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
  // The strict conversion refuses an address with invalid GBK instead of opening one with '?' put
  // in.
  if (!GbkToUtf8(url, utf8)) return false;
  auto child = StartProgram("/usr/bin/xdg-open", {utf8});
  // xdg-open hands the address to the browser and ends; its exit is reaped when the handle goes.
  return child != nullptr;
}

}  // namespace plat

namespace plat {
namespace {

// The resolved Linux path of an existing entry ("" when it does not exist).
std::string Resolved(std::string_view programPath) {
  const std::string linuxPath = ToLinuxPath(programPath);
  if (linuxPath.empty()) return {};
  std::error_code ec;
  std::filesystem::path p = std::filesystem::canonical(linuxPath, ec);
  return ec ? std::string() : p.string();
}

}  // namespace

bool IsOpenableFolder(std::string_view folder, const std::vector<std::string>& roots) {
  const std::string path = Resolved(folder);
  if (path.empty() || !std::filesystem::is_directory(path)) return false;
  for (const std::string& root : roots) {
    // Both sides are canonical, so symbolic links and ".." are resolved before comparing. A root
    // that does not exist is skipped.
    const std::string base = Resolved(root);
    if (base.empty()) continue;
    if (path == base) return true;
    // The closing slash makes the match stop at a whole name: root /data/app covers /data/app/x
    // but not /data/app2. A root of "/" already ends in one.
    const std::string prefix = base.back() == '/' ? base : base + '/';
    if (path.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

bool OpenFolder(std::string_view folder) {
  const std::string path = Resolved(folder);
  if (path.empty() || path[0] != '/' || !std::filesystem::is_directory(path)) return false;
  auto child = StartProgram("/usr/bin/xdg-open", {path});
  return child != nullptr;
}

}  // namespace plat
