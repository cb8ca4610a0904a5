#include "platform/ftp.h"

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/fs.h"

namespace plat {

namespace {

// How long a connection attempt may take before the upload fails.
constexpr long kConnectTimeoutSeconds = 30;

void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The remote path as a URL path: every byte but unreserved ones and '/' percent-encoded, so that
// spaces, '#', '?' and GBK bytes reach the server as they are.
std::string EncodePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size() * 3);
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A host name must not carry anything that would change the meaning of the URL.
bool IsPlainHost(const std::string& host) {
  if (host.empty()) return false;
  for (unsigned char c : host) {
    if (c <= ' ' || c >= 0x7F || c == '/' || c == '@' || c == '?' || c == '#' || c == '\\')
      return false;
  }
  return true;
}

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<FILE*>(file));
}

}  // namespace

bool FtpUpload(const FtpUploadRequest& request) {
  if (!IsPlainHost(request.host)) return false;
  uint64_t fileSize = 0;
  if (!GetFileSize(request.localFile, fileSize)) return false;
  FILE* file = std::fopen(ToLinuxPath(request.localFile).c_str(), "rb");
  if (!file) return false;
  EnsureCurl();
  CURL* curl = curl_easy_init();
  if (!curl) {
    std::fclose(file);
    return false;
  }
  const std::string url = "ftp://" + request.host + "/" + EncodePath(request.remotePath);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
  curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");  // active mode: the server connects back
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadFromFile);
  curl_easy_setopt(curl, CURLOPT_READDATA, file);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(fileSize));
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  std::fclose(file);
  return rc == CURLE_OK;
}

}  // namespace plat
