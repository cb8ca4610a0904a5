/*
 * Builds a wrapping list of clickable activity pictures and opens a web page for the one clicked.
 * OnCreate makes the dialog, the list and the icons; Layout later gives the list its real size and
 * background. An icon's click comes back to HandleEvent with the activity id in wparam and goes on
 * to OpenActivity. The dialog and icons are held by object id and looked up at each use, with 0
 * for none.
 */
#include "panels/activity_bar.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/graphics/image.h"
#include "engine/objects/entity.h"
#include "framework/game_app.h"
#include "framework/web_dialogs.h"
#include "panels/activity_icon.h"
#include "panels/activity_list.h"

using namespace engine;

namespace {
const char* const kTitles[CActivityBar::kActivityCount] = {
    "签到", "低保", "充值", "兑换", "任务", "抽奖", "排行赛",
};
}  // namespace

const char* CActivityBar::ActivityTitle(int id) {
  return id >= 0 && id < kActivityCount ? kTitles[id] : "";
}

CActivityBar::CActivityBar() = default;

// An open page is closed before its dialog object is destroyed.
CActivityBar::~CActivityBar() {
  if (CWebDialog* dialog = GetWebDialog()) {
    dialog->Close();
    DestroyObject(dialog, false);
  }
}

CWebDialog* CActivityBar::GetWebDialog() const {
  return dialogId_ ? dynamic_cast<CWebDialog*>(FindObjectById(dialogId_)) : nullptr;
}

CActivityIcon* CActivityBar::GetIcon(int id) const {
  if (id < 0 || id >= kActivityCount || !iconIds_[id]) return nullptr;
  return dynamic_cast<CActivityIcon*>(FindObjectById(iconIds_[id]));
}

void CActivityBar::OnCreate() {
  SetName(kName);
  if (Entity* dialog = Register(std::make_unique<CWebDialog>())) dialogId_ = dialog->GetId();
  list_ = static_cast<CActivityList*>(Register(std::make_unique<CActivityList>()));
  if (!list_) return;
  list_->SetTextColor(kListTextColour);
  // A provisional size; Layout sets the real one once the bar has been sized.
  list_->Create(60, 60, false);
  list_->MoveTo(0, 0);
  list_->Show();
  list_->Refresh();
  list_->SetCharSpacing(kListCharSpacing);
  list_->SetLineGap(kListLineGap);
  AddChild(list_, kLinkFollowAll);

  GameApp* app = GetApp();
  if (!app) return;
  const std::vector<std::string>& pictures = app->GetFrameButtonNames();
  for (int id : app->ActiveButtons()) {
    // An id without a picture name, or one that already has its icon, gets none.
    if (id < 0 || id >= kActivityCount || static_cast<size_t>(id) >= pictures.size()) continue;
    // A duplicate in the active list stops here, so each id keeps its first icon.
    if (iconIds_[id]) continue;
    auto* icon = static_cast<CActivityIcon*>(Register(std::make_unique<CActivityIcon>()));
    if (!icon) continue;
    ImageRef ref;
    GetImageRef(&ref, pictures[static_cast<size_t>(id)].c_str(), 0);
    icon->CreateVertical(&ref, "", true, 2);
    // The click is sent to the bar under the same event code, with the activity id as wparam.
    icon->SubscribeEvent(kInputLClick, GetId(), kInputLClick, static_cast<uintptr_t>(id), 0);
    list_->AddDraggable(icon, true);
    iconIds_[id] = icon->GetId();
  }
  list_->RefreshScroll();
}

int CActivityBar::HandleEvent(const EngineEvent* ev) {
  if (ev && ev->code == kInputLClick) {
    // Ids that do not fit an int open nothing.
    OpenActivity(ev->wparam < static_cast<uintptr_t>(kActivityCount)
                     ? static_cast<int>(ev->wparam)
                     : -1);
    return 1;
  }
  return ControlBase::HandleEvent(ev);
}

// The pieces start below the top piece: with h 300, a top 40 high and pieces of 100, they are
// drawn at 40, 140 and 240, the last one running past the bottom.
void CActivityBar::Layout() {
  if (!list_) return;
  const int32_t w = static_cast<int32_t>(GetWidth());
  const int32_t h = static_cast<int32_t>(GetHeight());
  if (w < 1 || h < 1) return;
  list_->MoveTo(GetX(), GetY());
  list_->SetBackgroundSize(w, h);
  ImageRef top;
  GetImageRef(&top, kTopPiece, 0);
  int32_t y = 0;
  if (top.image && top.height > 0) {
    list_->DrawBackgroundImage(top, 0, 0, w, top.height);
    y = top.height;
  }
  ImageRef piece;
  GetImageRef(&piece, kRepeatedPiece, 0);
  // A piece without height would never reach the bottom.
  if (piece.image && piece.height > 0) {
    for (; y < h; y += piece.height) list_->DrawBackgroundImage(piece, 0, y, w, piece.height);
  }
  // The content is two pixels smaller each way than the background, but at least 1.
  list_->ResizeContent(std::max(w - 2, 1), std::max(h - 2, 1));
  list_->Refresh();
}

int CActivityBar::OpenActivity(int id) {
  CWebDialog* dialog = GetWebDialog();
  // This comes before any test of id, so a click with an unknown id still closes the open page.
  if (dialog && dialog->IsOpen()) dialog->Close();
  GameApp* app = GetApp();
  if (!app || !dialog) return 1;
  int32_t width = 0, height = 0;
  const std::string url = app->BuildSignedParams(id, width, height);
  if (url.empty()) return 1;
  dialog->SetSize(width, height);
  dialog->Open(ActivityTitle(id), url, "");
  return 1;
}
