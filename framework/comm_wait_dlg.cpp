/*
 * Keeps the wait dialog's state and timers in step and tells observers about changes. A change
 * edits state_ under mutex_, raises its serial, releases the lock and then calls Changed. Timer
 * messages return through OnMessage, which turns the bar or hides the dialog. Before Create there
 * is no window, so ShowText records its text but starts no timers.
 */
#include "framework/comm_wait_dlg.h"

#include <algorithm>

#include "framework/game_utils.h"
#include "framework/hall_link.h"
#include "net/nbx_util.h"
#include "platform/fs.h"
#include "platform/image_decode.h"
#include "platform/ini.h"

namespace {

// Decodes a picture file (bmp, or whatever its extension names) into BGRA.
std::shared_ptr<const WaitImage> LoadPicture(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (plat::ReadFileBytes(path, bytes, 64u << 20) != plat::FileStatus::kOk || bytes.empty())
    return nullptr;
  // The decoders are tried in this order until one accepts the bytes; the path's extension plays
  // no part.
  static const plat::ImageFormat kTry[] = {plat::ImageFormat::Bmp, plat::ImageFormat::Png,
                                           plat::ImageFormat::Jpeg, plat::ImageFormat::Gif};
  plat::DecodedImage img;
  bool ok = false;
  for (auto f : kTry)
    if ((ok = plat::DecodeImage(bytes.data(), bytes.size(), f, &img))) break;
  if (!ok || img.width <= 0 || img.height <= 0) return nullptr;
  auto out = std::make_shared<WaitImage>();
  out->width = img.width;
  out->height = img.height;
  const size_t n = static_cast<size_t>(img.width) * img.height;
  out->bgra.resize(n * 4);
  if (!img.palette) {
    std::copy(img.pixels.begin(), img.pixels.begin() + static_cast<ptrdiff_t>(n * 4),
              out->bgra.begin());
  } else {
    const int bpp = img.BytesPerPixel();
    for (size_t i = 0; i < n; ++i) {
      int index = img.pixels[i * bpp];
      uint8_t* p = &out->bgra[i * 4];
      // An index beyond the palette leaves the zeros from resize, which become opaque black.
      if (index < img.PaletteCount()) {
        p[0] = img.paletteRgb[index * 3 + 2];
        p[1] = img.paletteRgb[index * 3 + 1];
        p[2] = img.paletteRgb[index * 3];
      }
      p[3] = 0xFF;
    }
  }
  return out;
}

}  // namespace

CCommWaitDlg::~CCommWaitDlg() { Destroy(); }

bool CCommWaitDlg::Create(const std::string& skinIniPath) {
  if (window_ != 0) return true;
  window_ = plat::MakeWindow([this](plat::Message& m) { return OnMessage(m); });
  if (window_ == 0) return false;
  OnSkinPath(skinIniPath);
  return true;
}

void CCommWaitDlg::Destroy() {
  if (window_ == 0) return;
  plat::WindowId w = window_;
  // Cleared first, so a repeated call returns at once; the quit message, the end of the thread's
  // loop and the destructor each call Destroy.
  window_ = 0;
  plat::RemoveWindow(w);  // its timers stop with it
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.visible = false;
    state_.background.reset();
    state_.bar.Stop();
    ++state_.serial;
  }
  autoHideRunning_ = false;
  Changed();
}

void CCommWaitDlg::ShowText(std::string_view text, int seconds) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.text = std::string(text);
    state_.visible = true;
    state_.bar.Start(kBarIntervalMs);
    ++state_.serial;
  }
  if (window_ != 0) {
    plat::StartTimer(window_, CColorBar::kTimerId, kBarIntervalMs);
    if (seconds > 0) {
      plat::StartTimer(window_, kAutoHideTimer, static_cast<uint32_t>(seconds) * 1000u);
      autoHideRunning_ = true;
    } else if (autoHideRunning_) {
      // An untimed text must stop an earlier countdown, or that would hide the new text too soon.
      plat::StopTimer(window_, kAutoHideTimer);
      autoHideRunning_ = false;
    }
  }
  Changed();
}

void CCommWaitDlg::Hide() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Hiding a hidden dialog changes nothing, so the serial stays and the listener is not called.
    if (!state_.visible) return;
    state_.visible = false;
    state_.bar.Stop();
    ++state_.serial;
  }
  if (window_ != 0) {
    plat::StopTimer(window_, CColorBar::kTimerId);
    if (autoHideRunning_) plat::StopTimer(window_, kAutoHideTimer);
  }
  autoHideRunning_ = false;
  Changed();
}

void CCommWaitDlg::OnSkinPath(const std::string& skinIniPath) {
  skinIniPath_ = skinIniPath;
  // The ini and the picture are read before the lock is taken, so a thread in Snapshot does not
  // wait for this file work. An empty path or an unreadable picture still replaces the old picture
  // with null.
  std::shared_ptr<const WaitImage> picture;
  uint32_t peak = CColorBar::kDefaultPeak, background = CColorBar::kDefaultBackground;
  if (!skinIniPath.empty()) {
    std::string name = plat::GetIniString("BitmapResource", "CommDlgBK", "", skinIniPath);
    if (!name.empty()) {
      char folder[kNbxMaxPath] = {};
      BuildPathParts(skinIniPath.c_str(), kPathDrive | kPathDirectory, folder);
      picture = LoadPicture(std::string(folder) + name);
    }
    peak = ParseColorText(plat::GetIniString("CommColors", "WaitBarfg", "", skinIniPath), peak);
    background =
        ParseColorText(plat::GetIniString("CommColors", "WaitBarbg", "", skinIniPath), background);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.background = std::move(picture);
    state_.bar.SetColors(peak, background);
    ++state_.serial;
  }
  Changed();
}

WaitDialogState CCommWaitDlg::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The copy shares the picture's const pixels and keeps them alive after a skin change.
  return state_;
}

bool CCommWaitDlg::IsVisible() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_.visible;
}

void CCommWaitDlg::SetChangeListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  listener_ = std::move(listener);
}

void CCommWaitDlg::Changed() {
  dirty_.Set();
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Called from a copy outside the lock, so the listener may call Snapshot; mutex_ is not
    // recursive and would block it.
    listener = listener_;
  }
  if (listener) listener();
}

intptr_t CCommWaitDlg::OnMessage(plat::Message& msg) {
  // The hall's sign answers arrive through the dialog's window on the hall link.
  if (RunLinkTask(msg)) return 0;
  if (msg.code != plat::kMsgTimer) return plat::DefaultHandler(msg);
  if (msg.w == kAutoHideTimer) {
    // The timer would otherwise fire again. Clearing the flag here spares Hide a second stop.
    plat::StopTimer(window_, kAutoHideTimer);
    autoHideRunning_ = false;
    Hide();
  } else if (msg.w == CColorBar::kTimerId) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A tick still queued when the dialog was hidden must not turn the bar or report a change.
      if (!state_.visible) return 0;
      state_.bar.Rotate();
      ++state_.serial;
    }
    Changed();
  }
  return 0;
}
