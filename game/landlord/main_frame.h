// CMainFrame: the landlord client's main window, the framework's frame window with one top bar
// made right after the window itself. The bar is an empty strip along the top edge holding a
// single control; nothing is drawn into it (the root frame draws the visible top bar), so here it
// is the record of what was made.
#pragma once

#include <cstdint>

#include "framework/game_frame_wnd.h"

// The top bar: made from template 141 with control id 141, docked at the top, with tool tips
// that also show in the status line.
struct CDialogBar {
  static constexpr uint32_t kTemplateId = 141;
  static constexpr uint32_t kControlId = 141;
  static constexpr int kControls = 1;

  uint32_t templateId = 0;
  uint32_t controlId = 0;
  bool dockedTop = false;
  bool toolTips = false;
  bool flyBy = false;
  bool created = false;
};

class CMainFrame : public CGameFrameWnd {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The window, then its top bar; false when either could not be made.
  bool Create(const char* windowName, const plat::Rect& rect, bool visible = true) override;
  // The top bar once made, else null.
  const CDialogBar* GetDialogBar() const { return topBar_.created ? &topBar_ : nullptr; }

 private:
  bool CreateTopBar();

  CDialogBar topBar_;
};
