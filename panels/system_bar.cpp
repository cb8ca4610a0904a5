/*
 * Builds one column of panels (operate, advert, user list or match list, activity, chat, input),
 * stacks them and routes commands to them. OnCreate picks the panels for a match or an ordinary
 * table, the height getters work out the shares, and Layout places the upper bars downwards from
 * the top and the input bar at the bottom, leaving the rest to the chat box. HandleEvent takes
 * button clicks and frame commands in one switch and passes them to a panel, to GameApp or to a
 * handler. Panels are looked up by name when needed, so a missing one is simply skipped.
 */
#include "panels/system_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/graphics/image.h"
#include "engine/objects/button.h"
#include "engine/objects/edit_box.h"
#include "engine/objects/list_box.h"
#include "engine/objects/entity.h"
#include "engine/objects/text_entity.h"
#include "engine/objects/tool_tip.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "panels/activity_bar.h"
#include "panels/advert_bar.h"
#include "panels/chat_box.h"
#include "panels/chat_markup.h"
#include "panels/game_frame.h"
#include "panels/input_bar.h"
#include "panels/jpeg_file.h"
#include "panels/system_bar_commands.h"
#include "panels/match_list_bar.h"
#include "panels/operate_bar.h"
#include "panels/user_list_bar.h"
#include "platform/clock.h"
#include "platform/fs.h"

using namespace engine;

namespace {

constexpr uint32_t kColourKey = 0xFF00FF;  // the engine's see-through colour
// Settings written by the frame: advert height terms and the chat colours.
constexpr uint32_t kSettingAdvertTop = 50007;
constexpr uint32_t kSettingAdvertBottom = 50008;
constexpr uint32_t kSettingAdvertRow = 50009;
// Added to both the advert bar's and the user list's height, so changing it moves everything below
// them and shrinks the chat box twice over.
constexpr uint32_t kSettingTitleImageHeight = 50011;

// kAdvertBarName and kUserListBarName are the framework's (frame_commands.h).
constexpr const char* kOperateBarName = COperateBar::kName;
constexpr const char* kMatchListBarName = CMatchListBar::kName;
constexpr const char* kActivityBarName = CActivityBar::kName;
constexpr const char* kSafeBoxButtonName = "系统栏划银按钮";

// AddQuickPhrases adds these to the input bar in this order.
const char* const kQuickPhrases[] = {
    "快点吧，我等到花儿也谢了!", "我是菜鸟，大侠手下留情!",       "小意思，这些赏你的。",
    "晕，打错牌啦!",            "不要走，再战三百回合!",         "呜呜呜~~~你们都欺负我!",
    "这牌打的也太给力了吧!",    "神马都是浮云，打好牌才是关键。", "真不好意思，我要离开一会。",
    "下次再玩，我要走了。",
};

}  // namespace

// Reads a little-endian 32-bit value at a byte offset, whatever the alignment: bytes 01 02 00 00
// give 513. A field that does not fit gives 0, which a caller cannot tell from a stored 0.
int32_t ChatRecord::I32(size_t offset) const {
  // The offset is compared with the size first because the subtraction is unsigned and would wrap.
  // With 10 bytes, offset 6 is the last that reads; offset 7 leaves 3 bytes and returns 0.
  if (!data || offset > size || size - offset < 4) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(data[offset]) |
                              static_cast<uint32_t>(data[offset + 1]) << 8 |
                              static_cast<uint32_t>(data[offset + 2]) << 16 |
                              static_cast<uint32_t>(data[offset + 3]) << 24);
}

// Copies a text field that may lack its terminating zero: the search stops at the record's end,
// and without a zero the rest of the record is the text. An offset at or past the end gives an
// empty string.
std::string ChatRecord::Text(size_t offset, size_t maxBytes) const {
  if (!data || offset >= size) return {};
  const char* p = reinterpret_cast<const char*>(data + offset);
  const size_t room = size - offset;
  const void* nul = std::memchr(p, 0, room);
  const size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : room;
  return CutOnCharBoundary(std::string_view(p, len), maxBytes);
}

CSystemBar::CSystemBar() = default;
CSystemBar::~CSystemBar() = default;

// A missing frame counts as fitted, so the height rules below then use their fitted values.
bool CSystemBar::IsFrameFitted() const {
  CGameFrame* frame = FindGameFrame();
  return !frame || frame->IsFitToWorkArea() != 0;
}

// Null when the object is missing or is not a CChatBox, so callers test the result on each use
// instead of keeping a pointer.
CChatBox* CSystemBar::GetChatBox() const {
  return dynamic_cast<CChatBox*>(FindObjectByName(CChatBox::kName));
}

CInputBar* CSystemBar::GetInputBar() const {
  return dynamic_cast<CInputBar*>(FindObjectByName(CInputBar::kName));
}

// Height of the picture's frame 0, or 0 when there is no such picture, which makes a bar without
// its skin collapse in the layout. The const_cast lets the height getters stay const.
int32_t CSystemBar::ImageHeight(const char* name) const {
  ImageRef ref;
  const_cast<CSystemBar*>(this)->GetImageRef(&ref, name, 0);
  return ref.image ? ref.height : 0;
}

// --- creation ---------------------------------------------------------------------------

void CSystemBar::OnCreate() {
  SetName(kSubSystemName);
  GameApp* app = GetApp();
  // A match gets the ranking list in place of the advert and user list bars. background_ is not
  // made there either, and Layout tests it before drawing.
  if (app && app->IsMatch()) {
    CreateMatchListBar();
  } else {
    background_ = CreateText(100, 100, kColourKey);
    CreateAdvertBar();
    CreateUserListBar();
  }
  CreateActivityBar();
  CreateChatBox();
  CreateInputBar();
}

void CSystemBar::CreateAdvertBar() { Register(std::make_unique<CAdvertBar>()); }

// Not part of OnCreate. Until the operate bar exists GetOperateBarHeight returns 0 and the bars
// below start at the top edge.
void CSystemBar::CreateOperateBar() { Register(std::make_unique<COperateBar>()); }

void CSystemBar::CreateActivityBar() {
  GameApp* app = GetApp();
  // Without active buttons no bar is made; GetActivityBarHeight then gives 0 and the chat box gets
  // the space.
  if (!app || app->ActiveButtons().empty()) return;
  Register(std::make_unique<CActivityBar>());
}

void CSystemBar::CreateUserListBar() {
  auto* bar = static_cast<CUserListBar*>(Register(std::make_unique<CUserListBar>()));
  if (!bar) return;
  GameApp* app = GetApp();
  // The room type decides the column set, and the columns are added before Create is called on the
  // bar.
  if (app && app->IsDepositRoom())
    CUserListBar::AddSilverColumns(*bar);
  else
    CUserListBar::AddOrdinaryColumns(*bar);
  bar->Create();
}

void CSystemBar::CreateMatchListBar() {
  Register(std::make_unique<CMatchListBar>());
}

void CSystemBar::CreateChatBox() {
  Register(std::make_unique<CChatBox>());
}

// Makes the input bar, then its side buttons in table order, each with its sounds and tip, and
// last the safe box menu and the quick phrases. Those last two steps find the input bar by name,
// so it has to be registered first.
void CSystemBar::CreateInputBar() {
  auto* input = static_cast<CInputBar*>(Register(std::make_unique<CInputBar>()));
  if (!input) return;
  struct SideButton {
    const char* image;
    uint32_t code;
    const char* name;
    const char* tip;
  };
  // A null name leaves the button unnamed. The code is what HandleEvent receives on a click, so a
  // new row here also needs a case there.
  static const SideButton kButtons[] = {
      {"btnFace", kEventSideBarFaces, CChatBox::kFaceButtonName, " 表情 "},
      {"vq清屏按钮", kEventSideBarClearChat, nullptr, "清除聊天"},
      {"vq截屏按钮", kEventSideBarScreenshot, nullptr, " 截图 "},
      {"vq投诉按钮", kEventSideBarComplaint, nullptr, " 投诉 "},
      {"vq保险箱按钮", kEventSideBarSafeBox, kSafeBoxButtonName, " 保险箱 "},
  };
  GameApp* app = GetApp();
  const bool safeBox = app && app->IsSafeBoxRoom();
  for (const SideButton& b : kButtons) {
    // Rooms without a safe box get neither this button nor, further down, its silver menu.
    if (b.code == kEventSideBarSafeBox && !safeBox) continue;
    auto* button = static_cast<Button*>(Register(std::make_unique<Button>()));
    if (!button) continue;
    EngineEvent click;
    // The click is addressed to this bar's own id, which brings it back to HandleEvent.
    MakeEvent(&click, GetId(), b.code, 0, 0);
    ImageRef ref;
    GetImageRef(&ref, b.image, 0);
    button->Create(&ref, &click, 0, STYLE_PIXEL_HIT);
    button->SetSound(kButtonSoundEnter, "SndTouchButton");
    button->SetSound(kButtonSoundPress, "SndHitButton");
    button->Show();
    if (b.name) button->SetName(b.name);
    if (auto* tip = static_cast<ToolTip*>(Register(std::make_unique<ToolTip>())))
      tip->AttachTo(button, b.tip, 120);
    input->AddSideButton(button);
  }
  if (safeBox) PrepareSafeBoxMenu();
  AddQuickPhrases();
}

void CSystemBar::AddQuickPhrases() {
  CInputBar* input = GetInputBar();
  if (!input) return;
  for (const char* phrase : kQuickPhrases) input->AddQuickPhrase(phrase);
}

// Runs once while the input bar is being built: the quick values are loaded before the menu is
// created.
void CSystemBar::PrepareSafeBoxMenu() {
  CInputBar* input = GetInputBar();
  if (!input) return;
  input->LoadQuickSilverValues();
  input->CreateSilverMenu(100, 20);
}

// Loads the quick values again at every opening and then refreshes the menu, so values changed
// since the last opening show up.
void CSystemBar::OpenSafeBoxMenu() {
  CInputBar* input = GetInputBar();
  if (!input) return;
  input->ShowSilverMenu(1);
  input->LoadQuickSilverValues();
  input->RefreshSilverMenu();
}

// --- heights and layout -----------------------------------------------------------------

int32_t CSystemBar::GetAdvertBarHeight() const {
  GameApp* app = GetApp();
  const int32_t chairs = app ? app->GetChairCount() : 3;
  return GetInt(kSettingAdvertTop) + std::max(chairs, 4) * GetInt(kSettingAdvertRow) +
         GetInt(kSettingAdvertBottom) + GetInt(kSettingTitleImageHeight) + 1;
}

int32_t CSystemBar::GetOperateBarHeight() const {
  // The picture's height counts only while the bar exists; the bar is optional.
  return FindObjectByName(kOperateBarName) ? ImageHeight("SystemOperateBar") : 0;
}

int32_t CSystemBar::GetMatchListBarHeight() const {
  return ImageHeight("SystemMatchListBar");
}

// The bar's existence depends on ActiveButtons, but its height on the number of entries in
// ActiveConfig. Six or more need the tall strip; up to five take 52 in a fitted frame and 100
// otherwise.
int32_t CSystemBar::GetActivityBarHeight() const {
  if (!FindObjectByName(kActivityBarName)) return 0;
  GameApp* app = GetApp();
  const size_t activities = app ? app->ActiveConfig().size() : 0;
  const bool fitted = IsFrameFitted();
  if (activities > 5) return fitted ? 102 : 100;
  return fitted ? 52 : 100;
}

int32_t CSystemBar::GetUserRowHeight() const {
  return ImageHeight("UserListBlock");
}

int32_t CSystemBar::GetUserListBarHeight() const {
  GameApp* app = GetApp();
  // Three rows by default, two for a player at a random table, and one more than the chairs in a
  // fitted frame. The random table test comes first, so it wins even when the frame is fitted; a
  // looker-on there follows the other rules.
  int32_t rows = 3;
  if (app && app->IsRandomTableRoom() && !app->IsLookOn()) {
    rows = 2;
  } else if (IsFrameFitted()) {
    rows = (app ? app->GetChairCount() : 3) + 1;
  }
  // For example, a header of 25, a title of 20 and four rows of 20 give 125.
  return ImageHeight("SystemUserListBar") + GetInt(kSettingTitleImageHeight) +
         rows * GetUserRowHeight();
}

int32_t CSystemBar::GetInputBarHeight() const {
  return ImageHeight("SystemInputBar");
}

// What the other bars leave of the layout rectangle. It may be zero or negative in a small window,
// and Layout then hides the chat box. A bar added to the column must be subtracted here as well as
// placed in Layout, or it overlaps the chat.
int32_t CSystemBar::GetChatBoxHeight() const {
  Rect r{};
  GetLayoutRect(&r);
  const int32_t h = r.bottom - r.top;
  GameApp* app = GetApp();
  if (app && app->IsMatch()) {
    return h - GetOperateBarHeight() - GetMatchListBarHeight() - GetInputBarHeight() -
           GetActivityBarHeight();
  }
  // With a height of 700 and bars of 116, 30, 125, 60 and 52, the chat gets 700 - 383 - 2 = 315.
  // The 2 matches the extra height of the background behind the upper bars.
  return h - GetAdvertBarHeight() - GetOperateBarHeight() - GetUserListBarHeight() -
         GetInputBarHeight() - GetActivityBarHeight() - 2;
}

// Places every bar from the current rectangle, so it can be run again after any change of size or
// of the set of bars. The heights are taken first because each position is a sum of the heights
// above it.
void CSystemBar::Layout() {
  Rect r{};
  GetLayoutRect(&r);
  const int32_t L = r.left, T = r.top, W = r.right - r.left, B = r.bottom;
  GameApp* app = GetApp();
  const bool match = app && app->IsMatch();
  const int32_t O = GetOperateBarHeight();
  const int32_t A = match ? 0 : GetAdvertBarHeight();
  const int32_t M = match ? GetMatchListBarHeight() : 0;
  const int32_t U = match ? 0 : GetUserListBarHeight();
  const int32_t V = GetActivityBarHeight();
  const int32_t I = GetInputBarHeight();
  const int32_t X = GetChatBoxHeight();
  // MoveTo takes the centre, which is why the calls below pass the top edge plus half the height.
  // A bar's own Layout runs after this, once its new size is set.
  auto place = [](Entity* e, double w, double h, double cx, double cy) {
    e->Resize(w, h);
    e->MoveTo(cx, cy);
    e->Refresh();
  };

  if (Entity* bar = FindObjectByName(kOperateBarName)) {
    place(bar, W, O, L + W / 2, T + O / 2);
    if (auto* strip = dynamic_cast<COperateBar*>(bar)) strip->Layout();
  }
  if (Entity* bar = FindObjectByName(kAdvertBarName)) {
    place(bar, W - 2, A, L + W / 2, T + A / 2);
    if (auto* advert = dynamic_cast<CAdvertBar*>(bar)) advert->Layout();
  }
  if (Entity* bar = FindObjectByName(kMatchListBarName)) {
    bar->MoveTo(L + W / 2, T + O + static_cast<int32_t>(bar->GetHeight()) / 2);
    bar->Resize(W, M);
    bar->Show();
    bar->Refresh();
    if (auto* list = dynamic_cast<CMatchListBar*>(bar)) list->Layout();
  }
  if (Entity* bar = FindObjectByName(kUserListBarName)) {
    // The top edge is the sum of the operate and advert heights; the bar is two pixels narrower
    // than the column, as the advert bar is.
    place(bar, W - 2, U, L + W / 2, T + O + A + U / 2);
    bar->Show();
    if (auto* list = dynamic_cast<CUserListBar*>(bar)) list->Layout();
  }
  // The background behind the upper bars (outside matches only).
  if (background_ && W > 0 && A + U + 2 > 0) {
    // Covers the advert and user list bars as one piece, plus 2. The canvas is cleared and resized
    // on each layout because both heights can change.
    const int32_t bh = A + U + 2;
    background_->Clear();
    background_->ResizeCanvas(W, bh);
    background_->Resize(W, bh);
    ImageRef top, middle, bottom;
    GetImageRef(&top, "bit_SystemBar", 0);
    GetImageRef(&middle, "bit_SystemBar", 1);
    GetImageRef(&bottom, "bit_SystemBar", 2);
    if (top.image) background_->DrawVertical3(&top, &middle, &bottom);
    background_->SetZ(GetZ());
    background_->MoveTo(L + W / 2, T + O + bh / 2);
    background_->Show();
    background_->Refresh();
  }
  if (Entity* bar = FindObjectByName(kActivityBarName)) {
    bar->Resize(W, V);
    if (V > 0) {
      // In a match the strip the chat height leaves is directly below the match list bar.
      const int32_t top = match ? T + O + M : T + O + A + U + 1;
      bar->MoveTo(L + (W + 1) / 2, top + V / 2);
      bar->Show();
      bar->Refresh();
      if (auto* activities = dynamic_cast<CActivityBar*>(bar)) activities->Layout();
    } else {
      // Hidden when there is no height for it, so a strip shown by an earlier layout does not stay
      // on screen.
      bar->Hide();
      bar->Refresh();
    }
  }
  if (CChatBox* chat = GetChatBox()) {
    // The chat is placed upwards from the bottom edge, above the input bar. Outside a match its
    // top comes to T + O + A + U + V + 2, one pixel below the activity bar's end.
    if (X > 0) {
      chat->MoveTo(L + (W + 1) / 2, B - I - X / 2);
      chat->Resize(W, X);
      chat->Show();
      chat->Layout();
    } else {
      chat->Hide();
    }
    chat->Refresh();
  }
  if (CInputBar* input = GetInputBar()) {
    input->Resize(W + 1, I);
    input->MoveTo(L + W / 2, B - I / 2);
    input->Show();
    input->Refresh();
    input->Layout();
  }
}

void CSystemBar::OnStartupDone() {
  // Without a chat box nothing is greeted and the notice download is not started either.
  if (!GetChatBox()) return;
  GameApp* app = GetApp();
  if (!app) return;
  // The names go into a line that carries chat markup, so they are escaped first; unescaped, a '<'
  // in a room name could be read as a tag.
  const std::string room = EscapeChatMarkup(app->GetRoomName());
  const std::string area = EscapeChatMarkup(app->GetRoomAreaName());
  char number[64];
  std::string line = " 欢迎来到 <s=180,c=" + std::to_string(kWelcomeColour) + ",e=b>" + room +
                     "\r\n<> 您的位置：" + area;
  // Table numbers count from zero, so table 0 is shown as 1. A player at a random table gets no
  // number; a looker-on does.
  if (!(app->IsRandomTableRoom() && !app->IsLookOn())) {
    std::snprintf(number, sizeof number, " 第%d桌", app->GetTableNo() + 1);
    line += number;
  }
  line += "\r\n";
  app->AppendChatText(line.c_str());
  StartNoticeDownload();
}

// --- own actions ------------------------------------------------------------------------

void CSystemBar::ClearChat() {
  if (CChatBox* chat = GetChatBox()) chat->Clear();
}

void CSystemBar::ToggleFacePicker() {
  if (CChatBox* chat = GetChatBox()) chat->ToggleFacePicker();
}

void CSystemBar::ShowNoticeText(const char* text) {
  if (CChatBox* chat = GetChatBox()) chat->AppendNotice(text);
}

std::string CSystemBar::ScreenshotFolder() const {
  GameApp* app = GetApp();
  // The directory is joined without adding a separator, so it must already end in one.
  // TakeScreenshot uses the result both as the disk path and as the target of the chat link.
  return ChatFolderLink((app ? app->GetExeDir() : plat::GetExeDirectory()) + "temp\\");
}

std::string CSystemBar::ScreenshotName(int year, int month, int day, int hour, int minute,
                                       int second) const {
  GameApp* app = GetApp();
  char name[160];
  // Month with day, and the time, are packed as plain numbers without leading zeros: 5 March 2024,
  // 09:07:02 ends in "_2024305_90702". A name too long for the buffer is cut by snprintf.
  std::snprintf(name, sizeof name, "%s_%d_%d%d_%d", app ? app->GetGameName().c_str() : "",
                app ? app->GetUserId() : 0, year, month * 100 + day,
                hour * 10000 + minute * 100 + second);
  return name;
}

// Returns 1 once the picture is saved, even without a chat box to report it, and 0 when the
// capture fails, in which case no line is shown.
int CSystemBar::TakeScreenshot() {
  const plat::LocalTime t = plat::LocalNow();
  const std::string folder = ScreenshotFolder();
  plat::MakeDirectoryTree(folder);
  const std::string path =
      folder + ScreenshotName(t.year, t.month, t.day, t.hour, t.minute, t.second) + ".jpg";
  // The result of making the folder is not looked at; a failed capture is what ends the action.
  if (!CaptureDesktopToJpeg(path.c_str(), 75)) return 0;
  // Our own line: its link may open the folder.
  if (CChatBox* chat = GetChatBox()) {
    chat->AppendSystemLine((std::string(" ") + kSystemMark +
                            "<c=255> 游戏截图已保存到<url_text=" + folder + ",临时目录><c=255>\r\n")
                               .c_str());
  }
  return 1;
}

void CSystemBar::OpenComplaintPage() {
  GameApp* app = GetApp();
  if (!app) return;
  SendUrlToHall(std::string("http://") + kAdviceHost +
                    "/advice.aspx?gameid=" + std::to_string(app->GetGameId()),
                1);
}

// A face is sent at once as a message only on a left click with an empty input field. A right
// click, or text already typed, inserts it into the field, so a half-written message is kept.
void CSystemBar::OnFacePicked(const char* face, uintptr_t /*point*/, int insert) {
  if (!face) return;
  CInputBar* input = GetInputBar();
  if (insert || (input && input->GetInputLength() > 0)) {
    if (input) input->InsertInputText(face);
    return;
  }
  if (GetChatBox()) SendChat(face);
}

// --- commands ---------------------------------------------------------------------------

int CSystemBar::HandleEvent(const EngineEvent* ev) {
  // Only a view of the event's block, with lparam as its size; a null pointer gives size 0. For
  // codes whose wparam is a number or a bare pointer the record means nothing and must not be
  // read.
  const ChatRecord record{reinterpret_cast<const uint8_t*>(ev->wparam),
                          ev->wparam ? static_cast<size_t>(ev->lparam) : 0};
  auto* text = reinterpret_cast<const char*>(ev->wparam);
  switch (ev->code) {
    case kEventSideBarClearChat:
      ClearChat();
      break;
    case kEventSideBarFaces:
      ToggleFacePicker();
      break;
    case kEventSideBarScreenshot:
      TakeScreenshot();
      break;
    case kEventSideBarComplaint:
      OpenComplaintPage();
      break;
    case kEventSideBarSafeBox:
      OpenSafeBoxMenu();
      break;
    case kEventSideBarMatchList:
      // Here wparam is a player number, not a pointer. Without a GameApp or a connection the
      // request is dropped.
      if (GameApp* app = GetApp()) {
        if (CGameConnect* connect = app->GetConnect())
          connect->RequestMatchPlayer(static_cast<int32_t>(ev->wparam));
      }
      break;
    case kCmdPlayerEnter:
      OnPlayerEnter(reinterpret_cast<const void*>(ev->wparam));
      break;
    case kCmdLookerEnter:
      OnLookerEnter(reinterpret_cast<const void*>(ev->wparam));
      break;
    case kCmdPlayerLeave:
      OnPlayerLeave(reinterpret_cast<void*>(ev->wparam));
      break;
    case kCmdLookerLeave:
      OnLookerLeave(reinterpret_cast<const void*>(ev->wparam));
      break;
    case kCmdRandomTableAssigned:
      OnRandomTableAssigned();
      break;
    case kCmdTableChanged:
      OnTableChanged();
      break;
    case kCmdDepositNotice:
      OnDepositNotice(record);
      break;
    // The match list's rows, clock and sign-up count.
    case kCmdMatchRankingSorted:
    case kCmdMatchListStartClock:
    case kCmdMatchListStopClock:
    case kCmdSignUpCount:
      // Four codes share one lookup of the match list. Outside a match there is no such bar, the
      // cast gives null and the command has no effect.
      if (auto* list = dynamic_cast<CMatchListBar*>(FindObjectByName(kMatchListBarName))) {
        if (ev->code == kCmdMatchRankingSorted)
          list->RebuildRanking();
        else if (ev->code == kCmdMatchListStartClock)
          list->StartClock();
        else if (ev->code == kCmdMatchListStopClock)
          list->StopClock();
        else
          list->ShowSignUpCount(static_cast<int32_t>(ev->wparam));
      }
      break;
    case kCmdMatchHook:
      OnMatchHook();
      break;
    case kCmdAppendChatText:
      if (CChatBox* chat = GetChatBox()) chat->Append(text);
      break;
    case kCmdTableChatMessage:
      OnTableChatMessage(record);
      break;
    case kCmdChatMessage:
      OnChatMessage(record);
      break;
    case kCmdAdvertText:
      // The advert bar's page address: the block is the receiver's, and nobody else takes it.
      if (auto* advert = dynamic_cast<CAdvertBar*>(FindObjectByName(kAdvertBarName));
          advert && ev->wparam)
        advert->Navigate(reinterpret_cast<const char*>(ev->wparam));
      // Freed whether or not an advert bar took the address, so the sender must allocate it with
      // new[] and not touch it afterwards. A null pointer is harmless to delete[].
      delete[] reinterpret_cast<char*>(ev->wparam);
      break;
    case kCmdCharmNotice:
      OnCharmNotice(record);
      break;
    case kCmdFrameEvent80000062:
      OnEvent80000062(record);
      break;
    case kCmdLotteryStatus:
      OnLotteryStatus(record);
      break;
    case kCmdLotteryChances:
      OnLotteryChances(record);
      break;
    case kCmdLotteryResult:
      OnLotteryResult(record);
      break;
    case kCmdLotteryBroadcast:
      OnLotteryBroadcast(record);
      break;
    case kCmdSystemNotice:
      OnSystemNotice(record);
      break;
    case kCmdTaskRewardFailed:
      OnTaskRewardFailed(record);
      break;
    case kCmdNoticeText:
      ShowNoticeText(text);
      break;
    case kCmdFaceLeftClick:
      // A left click passes 0 for insert and a right click passes 1; the lparam handed on is
      // ignored by OnFacePicked.
      OnFacePicked(text, ev->lparam, 0);
      break;
    case kCmdFaceRightClick:
      OnFacePicked(text, ev->lparam, 1);
      break;
    case kCmdSendButton:
      if (CInputBar* input = GetInputBar()) input->SubmitInput();
      break;
    case kCmdInputSubmitted:
      // The typed text belongs to this case, so it is sent before being freed. The quick phrase
      // and face cases do not free theirs.
      SendChat(text);
      delete[] reinterpret_cast<char*>(ev->wparam);
      break;
    case kCmdQuickPhraseButton:
      if (CInputBar* input = GetInputBar()) input->ToggleQuickPhraseList();
      break;
    case kCmdQuickPhraseChosen:
      SendChat(text);
      // The list that sent it, if it is still the input bar's.
      if (CInputBar* input = GetInputBar()) {
        Entity* list = input->GetQuickPhraseList();
        // The sender's address in lparam is compared but never followed, so a list that has since
        // been replaced or removed is left alone.
        if (list && reinterpret_cast<uintptr_t>(list) == ev->lparam) {
          list->Hide();
          list->Refresh();
        }
      }
      break;
    case kCmdClearChat:
      if (CChatBox* chat = GetChatBox()) chat->Clear();
      break;
    case kCmdChargeNotice:
      OnChargeNotice(record);
      break;
    default:
      // Every other code, the side bar's unused button code among them, is swallowed.
      break;
  }
  // Reports 1 for every code, including those that no case matched.
  return 1;
}

// Hands a platform page to the hall, which opens it signed for the player.
void CSystemBar::SendUrlToHall(const std::string& address, int kind) {
  // Without a GameApp the address is dropped and the caller is not told.
  if (GameApp* app = GetApp()) app->SendUrlToHall(address.c_str(), kind);
}
