#include "engine/core/upload_task.h"

#include <cstring>
#include <string>

#include "platform/ftp.h"

namespace engine {

namespace {

// Copies text into a fixed field; false when it does not fit with its NUL.
template <size_t N>
bool CopyField(char (&field)[N], const char* text) {
  if (!text) text = "";
  const size_t len = std::strlen(text);
  if (len >= N) return false;
  std::memcpy(field, text, len + 1);
  return true;
}

// The text of a field, which never reads past its end.
template <size_t N>
std::string Field(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

int FtpUpload(const FtpUploadTask* task) {
  if (!task) return 0;
  plat::FtpUploadRequest request;
  request.localFile = Field(task->localFile);
  request.host = Field(task->host);
  request.remotePath = Field(task->remoteFolder) + Field(task->remoteName);
  request.user = Field(task->user);
  request.password = Field(task->password);
  return plat::FtpUpload(request) ? 1 : 0;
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
