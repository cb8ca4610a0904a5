/*
 * Runs a bar with two tabs: an HTML advert page and a score grid painted on a canvas that can be
 * wider than the bar. OnCreate makes the parts, reads the fallback settings and opens the score
 * tab; when only the advert tab is wanted it stops early, the grid parts stay null and later
 * methods test for that. Tab, scroll and timer events arrive in HandleEvent, which calls the
 * matching method. scoreShown_ records which tab is in front and decides whether the timer may
 * bring the page back. Scrolling slides the painted canvas sideways, and a redraw returns it to
 * the left end.
 */
#include "panels/advert_bar.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/object_module.h"
#include "engine/objects/scroll_bar.h"
#include "engine/objects/text_entity.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_utils.h"
#include "framework/html_ctrl.h"
#include "panels/scroll_bar_widget.h"
#include "platform/ini.h"

using namespace engine;

namespace {

constexpr uint32_t kColourKey = 0xFF00FF;
// The scroll bar rides on the canvas: it goes and hides with it and is refreshed with it.
constexpr uint32_t kBarOnCanvasLinks = 0x180021;
// The parts go with the bar.
constexpr uint32_t kPartLinks = LINK_DESTROY;
constexpr const char* kGameSetSection = "GAMESET";
constexpr int32_t kScrollSnap = 100;

int32_t ToInt(double v) { return static_cast<int32_t>(v); }

// MoveTo takes the centre of an entity, so half its size is added to the corner: a 10 by 10 entity
// with its corner at (0, 0) is moved to (5, 5).
void PlaceTopLeft(Entity* e, double l, double t) {
  if (e) e->MoveTo(l + e->GetWidth() / 2.0, t + e->GetHeight() / 2.0);
}

}  // namespace

CAdvertBar::CAdvertBar() = default;

// The parts are the engine's; each was registered with the bar and goes with it.
CAdvertBar::~CAdvertBar() = default;

// A negative setting counts as 0, so the sizes taken from it never turn the layout backwards.
int32_t CAdvertBar::Setting(uint32_t key) const { return std::max(GetInt(key), 0); }

// The grid has at least four rows, even with fewer chairs or no application; the surplus rows stay
// empty.
int32_t CAdvertBar::Rows() const {
  GameApp* app = GetApp();
  return std::max(app ? app->GetChairCount() : 0, 4);
}

bool CAdvertBar::PlayersOnly() const {
  GameApp* app = GetApp();
  return app && app->IsRandomTableRoom() && !app->IsLookOn();
}

void CAdvertBar::OnCreate() {
  SetName(kName);
  GameApp* app = GetApp();

  if (ObjectModule* module = GetObjectModule()) {
    view_ = module->Add(std::make_unique<CAdvertHtmlView>(), this);
    if (view_) {
      view_->CreateView(10, 10);
      view_->MakeTopLayer();
      view_->SetDomainCheck(1);
      view_->SetDomainListPath(GetDomainDatPath());
      if (app) view_->SetDomainListKey(app->GetDomainListKey());
      view_->Hide();
      AddChild(view_, kPartLinks);
    }
  }

  auto makeTab = [this](const char* picture, uint32_t code) -> Button* {
    auto* tab = static_cast<Button*>(Register(std::make_unique<Button>()));
    if (!tab) return nullptr;
    ImageRef ref;
    GetImageRef(&ref, picture, 0);
    EngineEvent click;
    tab->Create(&ref, MakeEvent(&click, GetId(), code, 0, 0), 0, 4);
    // Entering the tab with the pointer sends the same code as a click, so pointing at it is
    // enough to switch.
    tab->SubscribeEvent(kInputEnter, GetId(), code, 0, 0);
    AddChild(tab, kPartLinks);
    tab->Show();
    tab->SetLocked(false);
    return tab;
  };
  advertTab_ = makeTab("btnAdvertTab", kCmdShowAdvertTab);
  if (PlayersOnly()) {
    // The advert tab is the bar's only tab here and never switches, so the page shows now.
    if (advertTab_) advertTab_->SetLocked(true);
    if (view_) view_->Show();
    Layout();
    return;
  }
  secondTab_ = makeTab(app && app->IsDepositRoom() ? "btnDepositTab" : "btnScoreTab",
                       kCmdShowScoreTab);

  auto image = [this](uint32_t key) {
    ImageRef ref;
    const char* name = GetString(key);
    GetImageRef(&ref, name ? name : "", 0);
    return ref;
  };
  // The five scroll bar pictures use consecutive setting keys: track, thumb, grip, left arrow,
  // right arrow. Their order must stay as it is, since the keys are reached by adding 1 to 4.
  const ImageRef back = image(kSettingScrollBack);
  scrollBar_ = static_cast<CScrollBarWidget*>(Register(std::make_unique<CScrollBarWidget>()));
  if (scrollBar_) {
    scrollBar_->Create(GetId(), 100, std::max(back.height, 1), kScrollHorizontal, 0);
    scrollBar_->SetTrackImage(back);
    scrollBar_->SetThumbImage(image(kSettingScrollBack + 1));
    scrollBar_->SetGripImage(image(kSettingScrollBack + 2));
    scrollBar_->CreateLeftArrow(image(kSettingScrollBack + 3));
    scrollBar_->CreateRightArrow(image(kSettingScrollBack + 4));
  }

  canvas_ = CreateText(10, 10, kColourKey);
  if (canvas_) {
    AddChild(canvas_, kPartLinks);
    Layout();
    if (scrollBar_) canvas_->AddChild(scrollBar_, kBarOnCanvasLinks);
    canvas_->SubscribeEvent(kInputLDown, GetId(), kCmdGridPressed, 0, 0);
  }

  // The two fallback settings must be read before ShowScoreTab below, which already uses up one
  // fallback and starts the timer with them.
  if (app) {
    const std::string ini = app->GetIniPath();
    fallbackSeconds_ =
        plat::GetIniInt(kGameSetSection, "AdvertACSencond", kDefaultFallbackSeconds, ini);
    fallbacksLeft_ = plat::GetIniInt(kGameSetSection, "AdvertACMaxCount", kDefaultFallbacks, ini);
  }
  ShowScoreTab();
}

int CAdvertBar::HandleEvent(const EngineEvent* ev) {
  if (!ev) return 0;
  switch (ev->code) {
    case kCmdShowAdvertTab:
      ShowAdvertTab();
      break;
    case kCmdShowScoreTab:
      ShowScoreTab();
      break;
    // This is the bar's own timer and ends here; the other codes also go on to the base class.
    case kCmdFallback:
      OnFallbackTimer();
      return 1;
    case kCmdGridPressed:
      // Pressing the grid drops the remaining fallbacks, so later switches to the score tab start
      // no timer. A wait already running is not cancelled here.
      fallbacksLeft_ = 0;
      break;
    case kEventScrollMoved:
      OnScoreScroll(reinterpret_cast<const ScrollNumbers*>(ev->wparam));
      break;
    case kEventScrollLeftArrow:
      ScrollScoreLeft();
      break;
    case kEventScrollRightArrow:
      ScrollScoreRight();
      break;
    case kCmdRefreshAdvertScores:
      RefreshScoreTable();
      break;
    default:
      break;
  }
  return ControlBase::HandleEvent(ev);
}

// --- layout and the grid ----------------------------------------------------------------------

void CAdvertBar::Layout() {
  // The tabs stand side by side with their lower edges at `bottom`. With 4 rows of 25 and a header
  // of 21, H is 121: the canvas centre falls on a half pixel, 60.5 below the tab strip, and the
  // tabs go one pixel lower.
  const int32_t L = ToInt(GetLeft()), T0 = ToInt(GetTop()), W = ToInt(GetWidth());
  const int32_t A = Setting(kSettingTabHeight), T = Setting(kSettingHeaderHeight);
  const int32_t R = Setting(kSettingRowHeight), S = Setting(kSettingScrollHeight);
  const int32_t H = Rows() * R + T;
  const int32_t bottom = T0 + A + (H % 2 != 0 ? 1 : 0);

  int32_t x = L;
  for (Button* tab : {advertTab_, secondTab_}) {
    if (!tab) continue;
    const double w = tab->GetWidth();
    tab->MoveTo(x + w / 2.0, bottom - tab->GetHeight() / 2.0);
    tab->Refresh();
    x += ToInt(w) + 1;
  }
  if (view_) {
    // The page covers the grid's height plus the scroll bar's, as the scroll bar is hidden along
    // with the canvas when the page is in front.
    const int32_t pageW = std::max(W, 1), pageH = std::max(Rows() * R + S + T, 1);
    view_->CreateView(pageW, pageH);
    // Making the view again only reallocates its page's pixels; the page entity keeps the size
    // it was first made with (10 x 10), which would squeeze the whole page into that square.
    if (TextEntity* page = view_->Canvas()) page->Resize(pageW, pageH);
    PlaceTopLeft(view_, L, T0 + A);
    view_->Refresh();
  }
  if (canvas_) {
    canvas_->SetRect(L, T0, L + W, ToInt(GetBottom()));
    canvas_->MoveTo(L + canvas_->GetWidth() / 2.0, T0 + A + H / 2.0);
    canvas_->Refresh();
  }
  if (scrollBar_ && canvas_) {
    scrollBar_->Resize(W, scrollBar_->GetHeight());
    scrollBar_->MoveTo(GetX(), canvas_->GetBottom() + scrollBar_->GetHeight() / 2.0);
    scrollBar_->SetScrollState(scrollBar_->GetPosition(), W, canvas_->GetWidth(), -1.0);
    scrollBar_->NotifyOwner();
  }
  // The drawing comes last because it gives the canvas the grid's full width and then sets the
  // scroll numbers again to match.
  DrawScoreTable();
}

AdvertScoreGrid CAdvertBar::BuildScoreGrid() const {
  AdvertScoreGrid grid;
  GameApp* app = GetApp();
  const int32_t T = Setting(kSettingHeaderHeight), R = Setting(kSettingRowHeight);
  const int32_t C = Setting(kSettingColumnWidth);
  const int32_t rows = Rows();
  const int32_t N = app ? std::max(app->RoundCount(), 0) : 0;
  // One column is the total and the rest are hands. Before the first hand there are still two, the
  // second one empty; after kMaxHands hands the count stops growing.
  grid.columns = N < 1 ? 2 : std::min(N + 1, kMaxHands + 1);
  grid.width = std::max(grid.columns * C + kNameColumn, ToInt(GetWidth()));
  grid.height = rows * R + T;
  if (!app) return grid;
  // Hands run from newest to oldest. With kMaxHands 30 and N 32, the headers go from 32 down to 3;
  // k = 0 reads ring entry 31 % 30 = 1, and k = 29 reads entry 2.
  const int32_t hands = std::min(N, kMaxHands);
  char text[32];
  for (int32_t k = 0; k < hands; ++k) {
    std::snprintf(text, sizeof text, "第%d局", N - k);
    grid.handHeaders.emplace_back(text);
  }
  for (int32_t chair = 0; chair < rows && chair < GameApp::kMaxChairs; ++chair) {
    // Empty chairs are skipped and the rows close up, so a row's index can differ from its chair
    // number, which is kept in row.chair.
    if (!app->IsChairOccupied(chair)) continue;
    AdvertScoreGrid::Row row;
    row.chair = chair;
    row.name = app->ChairRecord(chair).Name();
    row.total = app->RoundTotals()[chair];
    // Hand n (counted from 1) sits at ring entry (n - 1) mod 30.
    for (int32_t k = 0; k < hands; ++k)
      row.scores.push_back(app->RoundScores()[chair][(N - k - 1) % kMaxHands]);
    grid.rows.push_back(std::move(row));
  }
  return grid;
}

void CAdvertBar::DrawScoreTable() {
  GameApp* app = GetApp();
  if (!canvas_ || !app) return;
  const int32_t T = Setting(kSettingHeaderHeight), R = Setting(kSettingRowHeight);
  const int32_t C = Setting(kSettingColumnWidth);
  const AdvertScoreGrid grid = BuildScoreGrid();
  const int32_t GW = std::max(grid.width, 1), H = std::max(grid.height, 1);
  // The left edge is taken before the resize and restored by the MoveTo below, which needs the new
  // width to work out the centre.
  const double left = canvas_->GetLeft();

  canvas_->ResizeCanvas(GW, H);
  canvas_->Resize(GW, H);
  canvas_->SetBackColor(app->GetAdvBkColor());
  canvas_->Clear();
  canvas_->MoveTo(left + GW / 2.0, canvas_->GetY());

  ImageRef title;
  GetImageRef(&title, "bitHistoryTitle", 0);
  if (title.image) canvas_->DrawImage(&title, 0, 0, GW, T, 0.0, 1.0);

  canvas_->SetTextColor(app->GetAdvGridColor(), 1.0);
  for (int32_t k = 0; k < grid.columns; ++k) {
    const int32_t x = kNameColumn + k * C;
    canvas_->DrawLine(x, 0, x, H);
  }
  const int32_t lines = Rows();
  // There is one line more than there are rows, to close the last row at the bottom.
  for (int32_t r = 0; r <= lines; ++r) canvas_->DrawLine(0, T + r * R, GW, T + r * R);

  ImageRef divider;
  GetImageRef(&divider, "jf_line", 0);
  if (divider.image) {
    // Centres the divider in the header, one pixel low, and never above the top: a header of 24
    // and a divider of 16 give y = 5.
    const int32_t y = std::max(0, (T - divider.height) / 2 + 1);
    for (int32_t k = 0; k < grid.columns; ++k)
      canvas_->DrawImage(&divider, kNameColumn + k * C, y, -1, -1, 0.0, 1.0);
  }

  canvas_->SetFont(12, 400, "宋体");
  canvas_->SetTextColor(app->GetAdvHeaderColor(), 1.0);
  canvas_->DrawText(9, 5, "用户名");
  canvas_->DrawTextCentred(kNameColumn + C / 2, T / 2 - 1,
                           app->IsDepositRoom() ? "总银子" : "总积分");
  // Column 0 holds the total, so hand k is drawn in column k + 1, here and in the rows below.
  for (size_t k = 0; k < grid.handHeaders.size(); ++k) {
    canvas_->DrawTextCentred(kNameColumn + C / 2 + static_cast<int32_t>(k + 1) * C, T / 2 - 1,
                             grid.handHeaders[k].c_str());
  }

  canvas_->SetTextColor(app->GetAdvTextColor(), 1.0);
  char text[32];
  for (size_t i = 0; i < grid.rows.size(); ++i) {
    const AdvertScoreGrid::Row& row = grid.rows[i];
    const int32_t at = static_cast<int32_t>(i);
    const int32_t y = T + R / 2 + at * R;
    canvas_->DrawText(9, T + 7 + at * R, row.name.c_str());
    std::snprintf(text, sizeof text, "%d", row.total);
    canvas_->DrawTextCentred(kNameColumn + C / 2, y, text);
    for (size_t k = 0; k < row.scores.size(); ++k) {
      std::snprintf(text, sizeof text, "%d", row.scores[k]);
      canvas_->DrawTextCentred(kNameColumn + C / 2 + static_cast<int32_t>(k + 1) * C, y, text);
    }
  }
  canvas_->Refresh();
  SetScroll(0);
}

void CAdvertBar::RefreshScoreTable() {
  DrawScoreTable();
  SetScroll(0);
}

// --- scrolling --------------------------------------------------------------------------------

int32_t CAdvertBar::GetScrollOffset() const {
  // The offset is read from where the canvas stands: with the bar's left edge at 100 and the
  // canvas's at -60, it is 160.
  return canvas_ ? ToInt(GetLeft() - canvas_->GetLeft()) : 0;
}

void CAdvertBar::OnScoreScroll(const ScrollNumbers* state) {
  if (!canvas_ || !state) return;
  const double left = GetLeft() - ToInt(state->position);
  canvas_->MoveTo(left + canvas_->GetWidth() / 2.0, canvas_->GetY());
  canvas_->Refresh();
}

// This does not move the canvas itself. It sets the scroll bar's numbers and has it notify its
// owner; the canvas moves in OnScoreScroll, on kEventScrollMoved.
void CAdvertBar::SetScroll(int32_t position) {
  if (!scrollBar_ || !canvas_) return;
  scrollBar_->SetScrollState(position, GetWidth(), canvas_->GetWidth(), -1.0);
  scrollBar_->NotifyOwner();
}

void CAdvertBar::ScrollScoreLeft() {
  int32_t position = GetScrollOffset() - Setting(kSettingColumnWidth);
  // Offsets below kScrollSnap go to the left end. With columns of 60 and enough width, stepping
  // right goes 0, 100, 160, and stepping left goes back 160, 100, 0.
  if (position < kScrollSnap) position = 0;
  SetScroll(position);
}

void CAdvertBar::ScrollScoreRight() {
  if (!canvas_) return;
  int32_t position = GetScrollOffset() + Setting(kSettingColumnWidth);
  if (position >= 1 && position < kScrollSnap) position = kScrollSnap;
  // The limit is applied after the snap, so a grid only 80 pixels wider than the bar stops at 80,
  // not 100.
  const int32_t max = std::max(ToInt(canvas_->GetWidth() - GetWidth()), 0);
  if (position > max) position = max;
  SetScroll(position);
}

// --- tabs and the fallback --------------------------------------------------------------------

void CAdvertBar::ShowAdvertTab() {
  if (PlayersOnly()) return;
  if (advertTab_) {
    advertTab_->Show();
    advertTab_->SetLocked(true);
  }
  if (secondTab_) {
    secondTab_->Show();
    secondTab_->SetLocked(false);
  }
  if (view_) {
    view_->Show();
    view_->Refresh();
  }
  if (canvas_) canvas_->Hide();
  scoreShown_ = 0;
}

void CAdvertBar::ArmFallback() {
  EngineEvent ev;
  Wait(static_cast<uint32_t>(std::max(fallbackSeconds_, 0)) * 1000u,
       MakeEvent(&ev, GetId(), kCmdFallback, 0, 0));
}

void CAdvertBar::ShowScoreTab() {
  if (advertTab_) {
    advertTab_->Show();
    advertTab_->SetLocked(false);
  }
  if (secondTab_) {
    secondTab_->Show();
    secondTab_->SetLocked(true);
  }
  HidePage();
  if (canvas_) canvas_->Show();
  scoreShown_ = 1;
  // A fallback is counted when its timer starts, not when it fires. With two left, the first two
  // calls start a timer and the third leaves the table in front for good.
  if (fallbacksLeft_ > 0) {
    --fallbacksLeft_;
    ArmFallback();
  }
}

void CAdvertBar::OnFallbackTimer() {
  // The page was brought to the front while the timer ran, so there is nothing to do.
  if (scoreShown_ != 1) return;
  InputState input;
  GetInputState(&input);
  const bool over = input.pointerX >= GetLeft() && input.pointerX < GetRight() &&
                    input.pointerY >= GetTop() && input.pointerY < GetBottom();
  // While the pointer is over the bar, the full wait starts again without using up another
  // fallback.
  if (over)
    ArmFallback();
  else
    ShowAdvertTab();
}

// --- the page ---------------------------------------------------------------------------------

std::string CAdvertBar::AdvertAddress() const {
  GameApp* app = GetApp();
  if (!app) return {};
  std::string url = app->IsStandalone() ? "http://" + app->GetShopHost() + "/" : app->GetAdvertUrl();
  // A longer address would be cut mid-query; it is not opened at all.
  if (url.size() >= kAdvertUrlBuffer) return {};
  return url;
}

// An empty address leaves the view on whatever it shows now.
void CAdvertBar::LoadAdvertPage() {
  const std::string url = AdvertAddress();
  if (view_ && !url.empty()) view_->Navigate(url.c_str());
}

void CAdvertBar::Navigate(const std::string& url) {
  if (view_) view_->Navigate(url.c_str());
}

void CAdvertBar::ClickPageText(const std::string& text) {
  if (view_) view_->ClickLinkByText(text);
}

void CAdvertBar::ReloadPage() {
  if (view_) view_->RefreshPage(3);
}

int CAdvertBar::IsPageShown() const {
  return advertTab_ && advertTab_->IsVisible() && scoreShown_ == 0 ? 1 : 0;
}

// scoreShown_ is left alone, so a caller can hide the page for a while and RestorePage can still
// tell whether it belongs in front.
void CAdvertBar::HidePage() {
  if (!view_) return;
  view_->Hide();
  view_->Refresh();
}

void CAdvertBar::RestorePage() {
  if (!view_ || !IsPageShown()) return;
  view_->Show();
  view_->Refresh();
}
