// The frame window's notice download (match clients, timer 2): one download at a time on a
// thread of its own, the body fetched whole within a cap, kept only when it begins with the
// notice marker, and shown by the side bars once the thread has handed its job back.
#include <strings.h>

#include <cstdio>
#include <memory>

#include "engine/core/event.h"
#include "engine/objects/entity.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "net/nbx_log.h"
#include "platform/fs.h"
#include "platform/http.h"

void CGameFrameWnd::JoinNoticeThread() {
  if (noticeJob_) noticeJob_->cancel = true;
  if (noticeThread_) noticeThread_->Join();
  noticeThread_.reset();
  noticeJob_.reset();
  noticeRunning_ = false;
}

void CGameFrameWnd::StartNoticeDownload() {
  GameApp* app = GetApp();
  if (!app || GetLoopWindow() == 0) return;
  // One download at a time: a tick that finds one running is skipped.
  if (noticeRunning_) return;
  JoinNoticeThread();  // the last one has handed its job back already
  auto job = std::make_shared<NoticeJob>();
  job->host = app->GetNotifyHost();
  char text[300];
  std::snprintf(text, sizeof text, "/notify/game/%d.txt", app->GetGameId());
  job->path = text;
  std::snprintf(text, sizeof text, "%s%d_%d.txt", app->GetTempDir().c_str(), app->GetNotifyFileId(),
                app->GetGameId());
  job->localFile = text;
  auto thread = std::make_unique<plat::Thread>();
  const plat::WindowId window = GetLoopWindow();
  if (!thread->Start([window, job] { RunNoticeDownload(window, job); })) return;
  noticeThread_ = std::move(thread);
  noticeJob_ = job;
  noticeRunning_ = true;
}

void CGameFrameWnd::RunNoticeDownload(plat::WindowId window, std::shared_ptr<NoticeJob> job) {
  // The path already begins with '/', so the address carries two slashes before "notify".
  const std::string url = "http://" + job->host + "/" + job->path;
  plat::HttpGetOptions options;
  options.maxBodyBytes = kNoticeBodyCap;
  options.cancel = &job->cancel;
  plat::HttpResult r = plat::HttpGet(url, options);
  if (!r.ok()) {
    NbxLogPrintf("notice download %s: %s", url.c_str(), plat::HttpErrorName(r.error));
  } else if (r.body.size() >= 8 && strncasecmp(r.body.data(), kNoticeMarker, 8) == 0) {
    job->success = plat::WriteFileBytes(job->localFile, r.body.data(), r.body.size());
  }
  // A window that is gone takes nothing: the job goes with this thread's reference.
  plat::Message m(WM_NOTICE_READY, 0, 0, plat::MakePayload<std::shared_ptr<NoticeJob>>(job));
  plat::Post(window, m);
}

void CGameFrameWnd::OnNoticeReady(plat::Message& msg) {
  auto job = msg.TakePayloadValue<std::shared_ptr<NoticeJob>>();
  if (!job || !*job) return;
  JoinNoticeThread();
  if (!(*job)->success) return;
  std::string text;
  const std::string& file = (*job)->localFile;
  if (plat::ReadFileBytes(file, text) != plat::FileStatus::kOk) return;
  plat::RemoveFile(file);
  GameApp* app = GetApp();
  engine::Entity* bars = app ? app->GetSubSystem() : nullptr;
  if (!bars) return;
  engine::EngineEvent ev;
  engine::MakeEvent(&ev, bars->GetId(), kCmdShowNotice, reinterpret_cast<uintptr_t>(text.c_str()), 0);
  bars->HandleEvent(&ev);
}
