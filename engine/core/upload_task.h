// A background FTP upload of one file. The worker thread uploads, marks the task done and, when
// the task names a notify window, posts it the notify message with w = the task and l = the
// result (1 success, 0 failure). The task travels as the message's payload, so the receiver
// owns it (and a failed post leaves it with the thread, which frees it).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/loop.h"
#include "platform/sync.h"

namespace engine {

struct FtpUploadTask {
  plat::WindowId notifyWindow = 0;  // 0: nobody is told
  uint32_t notifyMessage = 0;
  int32_t unused = 0;  // stays 0: the result travels in the notify message
  uint32_t done = 0;   // 1 once the upload has ended
  char host[64] = {};
  char remoteFolder[260] = {};
  char remoteName[260] = {};
  char localFile[260] = {};
  char user[32] = {};
  char password[32] = {};
};

// The payload that carries the task in the notify message; take it with
// msg.TakePayloadValue<FtpUploadTaskPtr>().
using FtpUploadTaskPtr = std::unique_ptr<FtpUploadTask>;

// Uploads task->localFile in binary mode to the host's FTP service (port 21 unless the host
// names one as "host:port"; active mode) as remoteFolder followed directly by remoteName (no
// separator is added). 1 on success; 0 when the file cannot be read, the connection or login
// fails or the transfer fails.
int FtpUpload(const FtpUploadTask* task);

// Copies the arguments into a new task and starts its worker thread. Null, with nothing
// started, when an argument (NUL included) does not fit its field or the thread cannot start.
// The thread is joined when the returned object goes away.
std::unique_ptr<plat::Thread> StartFtpUpload(const char* localFile, const char* host,
                                             const char* remoteFolder, const char* remoteName,
                                             const char* user, const char* password,
                                             plat::WindowId notifyWindow, uint32_t notifyMessage);

}  // namespace engine
