/*
 * Turns snapshots of the dialog's state into a picture and presents it in a window that stays
 * hidden until the dialog is visible. Both wake-up paths end in Refresh: the hook calls it between
 * the slices of a blocked wait, and the repaint message calls it when the thread runs its loop.
 * Refresh compares the snapshot's serial with the last painted one, so a needless call draws
 * nothing. Create makes the window, font and listener, and the destructor undoes the links that
 * lead back here.
 */
#include "framework/wait_overlay.h"

#include <algorithm>

#include "platform/sync.h"

namespace {

// Bits 16 to 23 go to the first byte, which is blue in a BGRA pixel, so a colour is read as
// 0x00BBGGRR: 0x00112233 is stored as 11 22 33 FF.
void Fill(std::vector<uint8_t>& px, int width, int height, uint32_t c) {
  for (int i = 0; i < width * height; ++i) {
    px[i * 4] = static_cast<uint8_t>(c >> 16);
    px[i * 4 + 1] = static_cast<uint8_t>(c >> 8);
    px[i * 4 + 2] = static_cast<uint8_t>(c);
    px[i * 4 + 3] = 0xFF;
  }
}

}  // namespace

CWaitOverlay::CWaitOverlay(CCommWaitDlg& dialog)
    : dialog_(dialog), pixels_(static_cast<size_t>(kWidth) * kHeight * 4, 0) {}

// The hook's callback holds this object's address, so the hook has to go before the members it
// uses. The listener is cleared before its target window is removed.
CWaitOverlay::~CWaitOverlay() {
  if (shown_) ShowWaitCursor(false);
  RemoveHook();
  dialog_.SetChangeListener(nullptr);
  if (repaintWindow_ != 0) plat::RemoveWindow(repaintWindow_);
}

bool CWaitOverlay::Create(std::string* error) {
  plat::Rect work = plat::GetWorkArea();
  plat::WindowOptions o;
  o.title = "";
  // With 207 x 45 dialog units the window is 310 x 67 pixels (fractions dropped), so a 1920-wide
  // work area starting at 0 gives left = 805.
  o.bounds.left = work.left + (work.Width() - kWidth) / 2;
  o.bounds.top = work.top + (work.Height() - kHeight) / 2;
  o.bounds.right = o.bounds.left + kWidth;
  o.bounds.bottom = o.bounds.top + kHeight;
  o.visible = false;
  o.overlay = true;
  window_ = plat::Window::Create(o, error);
  if (!window_) return false;
  font_.Select("宋体", kFontPixels, 400, false, false);
  repaintWindow_ = plat::MakeWindow([this](plat::Message& m) -> intptr_t {
    if (m.code == kMsgRepaint) {
      // Cleared before the repaint, so a change that arrives while Refresh runs posts a new
      // message instead of being lost.
      pending_->store(false);
      Refresh();
      return 0;
    }
    return plat::DefaultHandler(m);
  });
  // The comm thread asks for one repaint at a time; the flag outlives this object's window.
  plat::WindowId target = repaintWindow_;
  std::shared_ptr<std::atomic<bool>> pending = pending_;
  dialog_.SetChangeListener([target, pending] {
    // Only the change that turns the flag from false to true posts. A failed post resets it, or no
    // later change would ever post again.
    if (!pending->exchange(true) && !plat::Post(target, kMsgRepaint)) pending->store(false);
  });
  return true;
}

void CWaitOverlay::InstallHook() {
  plat::BlockedWaitHook hook;
  hook.wake = &dialog_.Dirty();
  hook.sliceMs = kSliceMs;
  hook.between = [this](bool /*woken*/) {
    plat::PumpSystemEvents();  // nothing is dispatched
    Refresh();
  };
  plat::SetBlockedWaitHook(std::move(hook));
  hooked_ = true;
}

void CWaitOverlay::RemoveHook() {
  if (!hooked_) return;
  plat::ClearBlockedWaitHook();
  hooked_ = false;
}

void CWaitOverlay::Refresh() {
  WaitDialogState s = dialog_.Snapshot();
  // The window and cursor are touched only when visibility flips. Without a window shown_ stays
  // false, yet the picture is still rendered and counted below.
  if (window_ && s.visible != shown_) {
    window_->Show(s.visible);
    shown_ = s.visible;
    ShowWaitCursor(s.visible);
  }
  if (!s.visible || (painted_ && s.serial == paintedSerial_)) return;
  Render(s);
  paintedSerial_ = s.serial;
  painted_ = true;
  ++repaints_;
  if (window_) {
    plat::Rect all{0, 0, kWidth, kHeight};
    window_->Present(pixels_.data(), kWidth, kHeight, kWidth * 4, &all, 1);
  }
}

void CWaitOverlay::ShowWaitCursor(bool wait) {
  if (!cursorWindow_) return;
  if (wait) {
    if (!waitCursor_) waitCursor_ = plat::Cursor::System(plat::CursorShape::Wait);
    // The cursor is made at the first wait and kept in waitCursor_, as the window is given only a
    // raw pointer.
    cursorWindow_->SetCursor(waitCursor_.get());
  } else if (cursorWindow_->CurrentCursorShape() == plat::CursorShape::Wait) {
    // Back to the arrow; the engine sets its own cursor again at the next pointer move.
    cursorWindow_->SetCursor(nullptr);
  }
}

void CWaitOverlay::Render(const WaitDialogState& s) {
  // The background picture stretched over the client area, or the button face.
  if (s.background && s.background->width > 0 && s.background->height > 0) {
    const WaitImage& img = *s.background;
    for (int y = 0; y < kHeight; ++y) {
      // Nearest-pixel scaling: a 620-wide picture on 310 columns takes column 310 for x = 155. The
      // division rounds down, so the last row and column stay inside the picture.
      const int sy = y * img.height / kHeight;
      for (int x = 0; x < kWidth; ++x) {
        const int sx = x * img.width / kWidth;
        const uint8_t* src = &img.bgra[(static_cast<size_t>(sy) * img.width + sx) * 4];
        uint8_t* dst = &pixels_[(static_cast<size_t>(y) * kWidth + x) * 4];
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 0xFF;
      }
    }
  } else {
    Fill(pixels_, kWidth, kHeight, CCommWaitDlg::kButtonFaceColor);
  }
  const int tl = PxX(CCommWaitDlg::kTextX), tt = PxY(CCommWaitDlg::kTextY);
  DrawText(s.text, tl, tt, tl + PxX(CCommWaitDlg::kTextW), tt + PxY(CCommWaitDlg::kTextH));
  const int bl = PxX(CCommWaitDlg::kBarX), bt = PxY(CCommWaitDlg::kBarY);
  // The bar writes straight into pixels_, so its size is cut to what is left right of and below
  // its corner.
  const int bw = std::min(PxX(CCommWaitDlg::kBarW), kWidth - bl);
  const int bh = std::min(PxY(CCommWaitDlg::kBarH), kHeight - bt);
  s.bar.Draw(&pixels_[(static_cast<size_t>(bt) * kWidth + bl) * 4], kWidth * 4, bw, bh);
}

void CWaitOverlay::DrawText(const std::string& text, int left, int top, int right, int bottom) {
  // The static draws transparently: glyph coverage blends the text colour onto the background.
  int x = left;
  for (size_t i = 0; i < text.size();) {
    // A byte above 0x80 takes the next one with it as a two-byte character; as the last byte of
    // the text it is drawn alone.
    const int n = (static_cast<uint8_t>(text[i]) > 0x80 && i + 1 < text.size()) ? 2 : 1;
    plat::GlyphCell g = font_.Glyph(text.data() + i, n);
    i += static_cast<size_t>(n);
    // There is no wrapping: the first glyph that would cross the right edge ends the text.
    if (x + g.width > right) break;
    if (g.coverage != nullptr) {
      for (int gy = 0; gy < g.height && top + gy < bottom; ++gy) {
        for (int gx = 0; gx < g.width; ++gx) {
          const int a = g.coverage[gy * g.width + gx];
          if (a == 0) continue;
          uint8_t* p = &pixels_[(static_cast<size_t>(top + gy) * kWidth + x + gx) * 4];
          const uint32_t c = kTextColor;
          const int rgb[3] = {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                              static_cast<int>(c & 0xFF)};
          // Coverage 255 gives the pure text colour. Coverage 128 of black over 240 gives 240 *
          // 127 / 255 = 119.
          for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>((rgb[ch] * a + p[ch] * (255 - a)) / 255);
        }
      }
    }
    x += g.width;
  }
}
