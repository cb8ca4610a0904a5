/*
 * Makes the window through the base class and fills in the top bar's record once that has
 * succeeded; after a failed first Create, GetDialogBar still returns null.
 */
#include "game/landlord/main_frame.h"

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

bool CMainFrame::Create(const char* windowName, const plat::Rect& rect, bool visible) {
  if (!CGameFrameWnd::Create(windowName, rect, visible)) return false;
  return CreateTopBar();
}

bool CMainFrame::CreateTopBar() {
  topBar_.templateId = CDialogBar::kTemplateId;
  topBar_.controlId = CDialogBar::kControlId;
  topBar_.dockedTop = true;
  topBar_.toolTips = true;
  topBar_.flyBy = true;
  topBar_.created = true;
  return true;
}
