/*
 * Builds the contents of the landlord table's window and answers the frame's commands.
 * CreateChildren makes the system bar first and then the view, which is kept as mainGame_ and
 * reached again through the cast in GetGameView. HandleEvent takes the close and forum commands
 * and leaves the others to CGameFrame. The overrides for the buttons, the top bar and the autoplay
 * picture call the base method first and then add to what it made, so that order has to stay.
 */
#include "game/landlord/landlord_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/event.h"
#include "engine/core/files.h"
#include "engine/core/game_core.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "framework/web_address.h"
#include "game/family/game_view_base.h"
#include "game/landlord/landlord_view.h"
#include "panels/system_bar.h"
#include "platform/ini.h"
#include "platform/loop.h"

using engine::EngineEvent;
using engine::Rect;

namespace {

// Only the height of this image is used here, as the margin between the player card and the view's
// edges.
constexpr const char* kSmallBoardImage = "PlayerBoardSmall";

// The view the frame makes: the landlord table.
std::unique_ptr<CGameViewBase> MakeGameView() {
  return std::make_unique<CLandlordView>();
}

// Strips spaces and tabs at both ends and keeps those inside. A string of blanks alone gives an
// empty one, which GetForumUrl takes as "not set".
std::string Trimmed(std::string s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

}  // namespace

const char* const CLandlordFrame::kSkinPacks[9] = {
    "skins\\frame.qjr",          "skins\\common.qjr",          kCardMasterPack,
    "skins\\聊天框资源包.qjr",   "skins\\qjface_wimbrel.qjr",  "skins\\qjfaces_wimbrel.qjr",
    "skins\\FemaleSound.qjr",    "skins\\MaleSound.qjr",       "skins\\大分辨率对应.qjr",
};

CLandlordFrame::~CLandlordFrame() = default;

// ---- Creation ----

void CLandlordFrame::LoadResourcePacks() {
  GameApp* app = GetApp();
  const bool cardMaster = app != nullptr && app->HasRoomExtFlag40000() != 0;
  // A repeated load starts a new record, so GetPackLoads describes the latest run only.
  packLoads_.clear();
  for (const char* pack : kSkinPacks) {
    // This compares addresses, not text. It works because the table entry is the same constant; a
    // literal typed again in kSkinPacks might not match and would then load without the room flag.
    if (pack == kCardMasterPack && !cardMaster) continue;
    const std::string path = engine::GetModulePath(pack);
    // The engine logs a pack it cannot read; the next one is loaded all the same.
    packLoads_.push_back({path, AddResourcePack(path.c_str())});
  }
}

void CLandlordFrame::CreateFrameButtons() {
  CGameFrame::CreateFrameButtons();
  // The base method may run again, but the forum button is made once. Its click comes back to
  // HandleEvent as kCmdFrameForum.
  if (forumButton_ == nullptr) forumButton_ = MakeFrameButton(kForumImage, kCmdFrameForum, 0);
}

void CLandlordFrame::PaintTopBar() {
  CGameFrame::PaintTopBar();
  if (topBar_ == nullptr) return;
  // The framework's painting shows the frame buttons without refreshing them, which leaves
  // them out of the drawn (and clickable) objects until something else refreshes them.
  double left = topBar_->GetRight() - 4;
  // Finds the leftmost edge among the buttons that exist. With the bar's right edge at 1000, left
  // starts at 996; buttons beginning at 970, 940 and 910 bring it down to 910.
  for (engine::Button* b : {closeButton_, fitButton_, minButton_, helpButton_, settingsButton_,
                            shopButton_}) {
    if (b == nullptr) continue;
    b->Refresh();
    if (b->GetLeft() < left) left = b->GetLeft();
  }
  if (forumButton_ == nullptr) return;
  // Left of the leftmost frame button, on the bar's middle line.
  const int w = static_cast<int>(std::lround(forumButton_->GetWidth()));
  const int start = static_cast<int>(std::lround(left)) - w;
  // MoveTo takes the centre. With left 910 and a width of 41, start is 869 and the centre 869 + 21
  // = 890; adding 1 before halving rounds odd widths up.
  forumButton_->MoveTo(start + (w + 1) / 2, topBar_->GetY());
  forumButton_->Show();
  forumButton_->Refresh();
}

void CLandlordFrame::CreateChildren() {
  SetSubSystem(new CSystemBar());
  const int width = GetSideBarWidth();
  fullSideBarWidth_ = width;
  SetSideBarWidth(width);
  // release gives up the unique_ptr's ownership, so the view belongs to the frame from here on.
  // GetGameView reads mainGame_, so the replay can be set up only after this call.
  SetMainGame(MakeGameView().release());
  // A view that made its replay player at its own creation keeps it; InitReplay runs once.
  if (CGameViewBase* view = GetGameView()) view->InitReplay();
}

// Null when there is no main game or it is not a CGameViewBase, so callers test the result.
CGameViewBase* CLandlordFrame::GetGameView() const {
  return dynamic_cast<CGameViewBase*>(mainGame_);
}

void CLandlordFrame::OnMatchWaitHook() {
  if (CGameViewBase* view = GetGameView()) view->LoadIdleKickSeconds();
}

// ---- Events ----

int CLandlordFrame::HandleEvent(const EngineEvent* ev) {
  // A null event returns 1, like a handled command, and does not reach the base class.
  if (ev == nullptr) return 1;
  switch (ev->code) {
    case kCmdFrameClose:
      ShowExitPrompt();
      return 1;
    case kCmdFrameForum:
      OpenForum();
      return 1;
    default:
      return CGameFrame::HandleEvent(ev);
  }
}

void CLandlordFrame::ShowExitPrompt() {
  GameApp* app = GetApp();
  // The prompt replaces the closing: as long as the busy flag is set for a seated player, no close
  // message is posted.
  if (app != nullptr && app->GetBusyFlag() != 0 && app->IsLookOn() == 0) {
    app->ShowMessageBox(kExitPromptText, nullptr, nullptr, kExitPromptSeconds, kExitPromptFlags,
                        kExitPromptFace);
    return;
  }
  // The main window's close handling asks its own questions from here on.
  if (GetCore() != nullptr && GetCore()->GetWindowId() != 0) {
    plat::Post(GetCore()->GetWindowId(), plat::kMsgClose);
  }
}

std::string CLandlordFrame::GetForumUrl() const {
  GameApp* app = GetApp();
  std::string host = kDefaultForumHost;
  if (app != nullptr) {
    host = Trimmed(
        plat::GetIniString(kWebSettingsSection, kForumHostKey, kDefaultForumHost, app->GetIniPath()));
    if (host.empty()) host = kDefaultForumHost;
  }
  while (!host.empty() && host.back() == '/') host.pop_back();
  // rfind at position 0 matches a prefix only. A host that brings its own scheme keeps it.
  // Trailing slashes are gone by now because kForumPath begins with one.
  const bool hasScheme = host.rfind("http://", 0) == 0 || host.rfind("https://", 0) == 0;
  return (hasScheme ? "" : "http://") + host + kForumPath;
}

void CLandlordFrame::OpenForum() {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  const std::string url = GetForumUrl();
  if (app->IsStandalone() != 0) {
    OpenUrlHere(url);
  } else {
    SendUrlToHall(url, 1);
  }
}

// ---- The player card ----

void CLandlordFrame::ShowPlayerDetail(int32_t userId, int x, int y) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  // A player of a random-table room sees nobody's card but his own.
  if (app->IsRandomTableRoom() != 0 && app->IsLookOn() == 0 && userId != app->GetUserId()) return;
  const nbx::hall::UserRecord* user = app->FindUser(userId);
  if (user == nullptr) {
    // Both ids are reset so that the hidden card no longer counts as showing the previous user.
    detailUserId_ = -1;
    detailCharacterId_ = -1;
    if (playerDetail_ != nullptr) {
      playerDetail_->Hide();
      playerDetail_->Refresh();
    }
    return;
  }
  ShowRoomPlayerDetail(*user);
  // Read after ShowRoomPlayerDetail, which may create the card; it can still be null.
  engine::TextEntity* card = playerDetail_;
  if (card == nullptr) return;

  const Rect r = GetRootRect();
  const int w = static_cast<int>(card->GetWidth());
  const int h = static_cast<int>(card->GetHeight());
  engine::ImageRef board;
  GetImageRef(&board, kSmallBoardImage, 0);
  const int d = board.height;
  // Wanted with its top-left corner at the click, then held inside the view, in this order.
  int cx = x + w / 2;
  int cy = y + h / 2;
  // Example: bottom 768, h 200, d 30 and a click at y 700 give cy 800, which is cut to 768 - 100 -
  // 30 + 10 = 648. The later limit wins if the card does not fit: the top edge vertically, the
  // right edge horizontally.
  cy = std::min(cy, r.bottom - h / 2 - d + 10);
  cy = std::max(cy, r.top + h / 2 + d);
  cx = std::max(cx, r.left + w / 2 + d - 6);
  cx = std::min(cx, r.right - w / 2 - d + 8);

  card->MoveTo(cx, cy);
  card->SetZ(kPlayerCardZ);
  card->SetOpacity(0.0);
  card->Show();
  card->Refresh();
  // Actions left from an earlier opening are dropped before the new fade starts, or both would
  // work on the same card.
  CancelActionsOf(card->GetId());
  FadeTo(card, kPlayerCardGrowStep, 1.0, 0, nullptr);
}

// ---- Autoplay and the elimination round ----

void CLandlordFrame::ShowAutoplayAnimation(int on) {
  // Taken before the base call, which may create the picture. Only a newly made picture is moved
  // to the top layer; later calls leave its layer alone.
  const bool made = autoplayPicture_ == nullptr;
  CGameFrame::ShowAutoplayAnimation(on);
  if (made && autoplayPicture_ != nullptr) {
    autoplayPicture_->MakeTopLayer();
    autoplayPicture_->Refresh();
  }
}

void CLandlordFrame::ShowEliminationRound1() {
  if (roundText_ == nullptr) return;
  char text[48];
  std::snprintf(text, sizeof(text), "定局淘汰第%d轮", 1);
  roundText_->SetText(text);
  roundText_->Show();
  roundText_->Refresh();
}
