#include "engine/core/upload_task.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/fs.h"

namespace engine {

namespace {

// How long a connection attempt may take before the upload fails.
constexpr long kConnectTimeoutSeconds = 30;

void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Copies text into a fixed field; false when it does not fit with its NUL.
template <size_t N>
bool CopyField(char (&field)[N], const char* text) {
  if (!text) text = "";
  const size_t len = std::strlen(text);
  if (len >= N) return false;
  std::memcpy(field, text, len + 1);
  return true;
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
bool IsPlainHost(const char* host) {
  if (!host[0]) return false;
  for (const char* p = host; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c <= ' ' || c >= 0x7F || c == '/' || c == '@' || c == '?' || c == '#' || c == '\\')
      return false;
  }
  return true;
}

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<FILE*>(file));
}

}  // namespace

int FtpUpload(const FtpUploadTask* task) {
  if (!task || !IsPlainHost(task->host)) return 0;
  uint64_t fileSize = 0;
  if (!plat::GetFileSize(task->localFile, fileSize)) return 0;
  FILE* file = std::fopen(plat::ToLinuxPath(task->localFile).c_str(), "rb");
  if (!file) return 0;
  EnsureCurl();
  CURL* curl = curl_easy_init();
  if (!curl) {
    std::fclose(file);
    return 0;
  }
  const std::string url = std::string("ftp://") + task->host + "/" +
                          EncodePath(std::string(task->remoteFolder) + task->remoteName);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_USERNAME, task->user);
  curl_easy_setopt(curl, CURLOPT_PASSWORD, task->password);
  curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");  // active mode: the server connects back
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadFromFile);
  curl_easy_setopt(curl, CURLOPT_READDATA, file);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(fileSize));
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  std::fclose(file);
  return rc == CURLE_OK ? 1 : 0;
}

std::unique_ptr<plat::Thread> StartFtpUpload(const char* localFile, const char* host,
                                             const char* remoteFolder, const char* remoteName,
                                             const char* user, const char* password,
                                             plat::WindowId notifyWindow, uint32_t notifyMessage) {
  auto task = std::make_unique<FtpUploadTask>();
  if (!CopyField(task->localFile, localFile) || !CopyField(task->host, host) ||
      !CopyField(task->remoteFolder, remoteFolder) || !CopyField(task->remoteName, remoteName) ||
      !CopyField(task->user, user) || !CopyField(task->password, password)) {
    return nullptr;
  }
  task->notifyWindow = notifyWindow;
  task->notifyMessage = notifyMessage;
  auto thread = std::make_unique<plat::Thread>();
  // The body owns the task until it hands it to the notify window.
  auto shared = std::make_shared<FtpUploadTaskPtr>(std::move(task));
  const bool started = thread->Start([shared] {
    FtpUploadTaskPtr t = std::move(*shared);
    const int result = FtpUpload(t.get());
    t->done = 1;
    if (t->notifyWindow == 0) return;
    const plat::WindowId window = t->notifyWindow;
    const uint32_t code = t->notifyMessage;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(t.get());
    plat::Message msg(code, raw, result, plat::MakePayload<FtpUploadTaskPtr>(std::move(t)));
    plat::Post(window, msg);  // on failure msg still holds the task and frees it here
  });
  if (!started) return nullptr;
  return thread;
}

}  // namespace engine
