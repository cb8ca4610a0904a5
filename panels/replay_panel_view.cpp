// The widgets of CReplayPanel: the board with its five buttons, the seek bar, the time text,
// the button tips and the list of replay files.
#include <cstring>

#include "engine/core/event_codes.h"
#include "engine/core/files.h"
#include "engine/core/text_util.h"
#include "engine/objects/button.h"
#include "engine/objects/list_box.h"
#include "engine/objects/progress_bar.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "framework/game_utils.h"
#include "panels/replay_panel.h"
#include "platform/fs.h"

using namespace engine;
using namespace replay;

namespace {

// Both are added to the panel's own Z: buttons and bar sit at +0.01, the tip and the file list at
// +0.1, so the latter two keep a Z apart from the widgets they may overlap.
constexpr double kChildDepth = 0.01;
constexpr double kTipDepth = 0.1;
constexpr int kFileListWidth = 300;
constexpr int kFileListRowHeight = 18;

// One row per button: its skin picture, the command its click sends back to the panel, and its
// tip. Create builds the button from the row, and ShowButtonTip finds the row again through the
// button's id.
struct ButtonInfo {
  const char* image;
  uint32_t code;
  const char* tip;
};

constexpr ButtonInfo kPlayInfo{"Rep_btnPlay", kReplayCmdPlay, "播放"};
constexpr ButtonInfo kResetInfo{"Rep_btnReset", kReplayCmdReset, "停止"};
constexpr ButtonInfo kPrevInfo{"Rep_btnPreStep", kReplayCmdPrevStep, "上一步"};
constexpr ButtonInfo kNextInfo{"Rep_btnNextStep", kReplayCmdNextStep, "下一步"};
constexpr ButtonInfo kOpenInfo{"Rep_btnOpenFile", kReplayCmdOpenFile, "选择录像"};

// Takes null, because Create leaves a button's pointer null when it could not be registered.
void EnableButton(Button* b, bool on) {
  if (b) b->Enable(on);
}

}  // namespace

// Without a board nothing else is built and the widget pointers stay null, which the other methods
// check for. A skin without the board picture still gives a board of at least 1 by 1.
void CReplayPanel::Create() {
  ImageRef boardRef;
  GetImageRef(&boardRef, kBoardImage, 0);
  const int w = boardRef.width > 0 ? boardRef.width : 1;
  const int h = boardRef.height > 0 ? boardRef.height : 1;
  board_ = CreateText(w, h, 0xFF00FF);
  if (!board_) return;
  SetBody(board_, kLinkFollowAll);
  EnableDrag(true);
  AddStyle(4);

  // The click carries the row's command to this panel's HandleEvent. The two hover events carry
  // the button's id in wparam, which is how one pair of tip commands serves all five buttons.
  auto makeButton = [this](const ButtonInfo& info) -> Button* {
    auto* b = static_cast<Button*>(Register(std::make_unique<Button>()));
    if (!b) return nullptr;
    ImageRef img;
    GetImageRef(&img, info.image, 0);
    EngineEvent click;
    MakeEvent(&click, GetId(), info.code, 0, 0);
    b->Create(&img, &click, 0, 4);
    b->SetZ(GetZ() + kChildDepth);
    b->Refresh();
    AddChild(b, kLinkFollowAll);
    if (Entity* body = b->GetBody()) {
      body->SubscribeEvent(kInputHover, GetId(), kReplayCmdTipShow, b->GetId(), 0);
      body->SubscribeEvent(kInputHoverEnd, GetId(), kReplayCmdTipHide, b->GetId(), 0);
    }
    return b;
  };
  const double y = GetY();
  // Buttons from the left edge, each 15 pixels after the one before; the open-file button at
  // the right end.
  auto placeAfter = [y](Button* b, double left) {
    // MoveTo takes the centre, hence the half width. The returned right edge starts the next gap:
    // after an edge at 50, a button 20 wide gets left 65, centre 75 and returns 85. A missing
    // button returns its left, so the row goes on.
    if (b) b->MoveTo(left + b->GetWidth() / 2, y);
    return b ? b->GetRight() : left;
  };
  play_ = makeButton(kPlayInfo);
  if (play_) play_->MoveTo(GetLeft() + 30, y);
  reset_ = makeButton(kResetInfo);
  double right = placeAfter(reset_, (play_ ? play_->GetRight() : GetLeft()) + 15);
  prev_ = makeButton(kPrevInfo);
  right = placeAfter(prev_, right + 15);
  next_ = makeButton(kNextInfo);
  right = placeAfter(next_, right + 15);
  open_ = makeButton(kOpenInfo);
  if (open_) open_->MoveTo(GetRight() - 30, y);

  bar_ = static_cast<ProgressBar*>(Register(std::make_unique<ProgressBar>()));
  if (bar_) {
    ImageRef empty, full, knob;
    GetImageRef(&empty, kBarImage, 0);
    GetImageRef(&full, kBarImage, 1);
    bar_->Create(empty, full, 0.0);
    bar_->MoveTo(right + bar_->GetWidth() / 2 + 10, y);
    bar_->SetZ(GetZ() + kChildDepth);
    AddChild(bar_, kLinkFollowAll);
    // The bar takes input only once it has a knob and an owner; a skin without the knob gives
    // one of no size, and presses on the bar still seek.
    GetImageRef(&knob, kThumbImage, 0);
    bar_->SetThumb(knob, GetId());
  }
  UpdateButtons();
  UpdateTimeText();
}

// Returns 1 for the codes the panel handles itself and leaves the rest to ControlBase. The time
// text is redrawn after the commands that can change the position or the loaded file.
int CReplayPanel::HandleEvent(const EngineEvent* ev) {
  switch (ev->code) {
    case kReplayCmdPlay:
      TogglePlay();
      UpdateButtons();
      UpdateTimeText();
      return 1;
    case kReplayCmdReset:
      Reset();
      UpdateTimeText();
      return 1;
    case kReplayCmdPrevStep:
      OnPrevStepButton();
      UpdateTimeText();
      return 1;
    case kReplayCmdNextStep:
      OnNextStepButton();
      UpdateTimeText();
      return 1;
    case kReplayCmdOpenFile:
      ChooseReplayFile();
      UpdateTimeText();
      return 1;
    case kReplayCmdTimedStep:
      // A step that was cancelled may still be on its way.
      if (playing_) OnPlayTimer();
      UpdateButtons();
      UpdateTimeText();
      return 1;
    // Only the text follows this event; the records are not sought until kEventProgressChanged
    // arrives.
    case kEventScrollMoved:
      UpdateTimeText();
      return 1;
    case kEventProgressChanged:
      // wparam holds the address of a double, the bar's new value as a fraction of the last
      // record's time: 0.25 with a last record at 80000 ms seeks to 20000 ms. Negative values
      // become 0 before the cast, since converting them to unsigned is undefined.
      if (image_.GetLength() > 0 && ev->wparam != 0) {
        const double v = *reinterpret_cast<const double*>(ev->wparam);
        const double ms = v * GetLastRecordTime();
        SeekToTime(ms > 0 ? static_cast<uint32_t>(ms) : 0);
        UpdateButtons();
        UpdateTimeText();
      }
      return 1;
    case kReplayCmdTipShow:
      ShowButtonTip(static_cast<uint32_t>(ev->wparam));
      return 1;
    case kReplayCmdTipHide:
      if (tip_) {
        tip_->Hide();
        tip_->Refresh();
      }
      return 1;
    case kReplayCmdFilePicked:
      PickListedFile(static_cast<uint32_t>(ev->wparam));
      UpdateTimeText();
      return 1;
    default:
      return ControlBase::HandleEvent(ev);
  }
}

void CReplayPanel::SetPlayImage(const char* name) {
  if (!play_) return;
  ImageRef img;
  GetImageRef(&img, name, 0);
  play_->SetImage(&img, 0);
  play_->Refresh();
}

// recordIndex_ runs from 0 to the record count: with 5 records, step back is off at 0, step
// forward is off at 5, and both are on between. The open button is left alone, so a file can be
// chosen while no image is loaded.
void CReplayPanel::UpdateButtons() {
  const bool loaded = image_.GetLength() > 0;
  EnableButton(play_, loaded);
  EnableButton(reset_, loaded);
  EnableButton(prev_, loaded && recordIndex_ > 0);
  EnableButton(next_, loaded && static_cast<uint32_t>(recordIndex_) < GetRecordCount());
}

// The base decides from the position alone and would switch the button on again, so the ban has to
// be applied after it.
void CReplayV1::UpdateButtons() {
  CReplayPanel::UpdateButtons();
  if (StepBackForbidden() && PrevStepButton()) PrevStepButton()->Enable(false);
}

// Lifting the ban does not enable the button by itself; an image and a record to go back to are
// needed as well.
void CReplayPanel::SetStepBackEnabled(bool on) {
  stepBackForbidden_ = on ? 0 : 1;
  if (prev_) {
    prev_->Enable(on && image_.GetLength() > 0 && recordIndex_ > 0);
    prev_->Refresh();
  }
}

// Text and picture share one canvas, so the whole board is cleared and redrawn each time. The time
// shown comes from the bar's value, not currentTime_: 0.5 of 60000 ms shows 30000 ms. With no
// image the board stays without a time.
void CReplayPanel::UpdateTimeText() {
  if (!board_) return;
  board_->Clear();
  ImageRef boardRef;
  GetImageRef(&boardRef, kBoardImage, 0);
  board_->DrawImage(&boardRef, 0, 0, -1, -1, 0.0, 1.0);
  if (image_.GetLength() > 0 && bar_) {
    const uint32_t total = GetLastRecordTime();
    const double now = bar_->GetValue() * total;
    const std::string text =
        FormatDuration(now > 0 ? static_cast<uint32_t>(now) : 0) + "/" + FormatDuration(total);
    board_->SetFont(10, 400, "宋体");
    board_->SetTextColor(0xFFFFFF, 1.0);
    // Board coordinates, so the panel's left is subtracted. Allowing 5 pixels a character roughly
    // right-aligns the text with the bar: 11 characters start 55 pixels before its right edge.
    const int x = static_cast<int>(bar_->GetRight() - GetLeft()) - 5 * static_cast<int>(text.size());
    const int y = static_cast<int>(bar_->GetBottom() - GetTop());
    board_->DrawText(x, y, text.c_str());
  }
  board_->Refresh();
}

void CReplayPanel::ShowButtonTip(uint32_t buttonId) {
  const char* text = nullptr;
  const std::pair<Button*, const ButtonInfo*> buttons[] = {
      {play_, &kPlayInfo}, {reset_, &kResetInfo}, {prev_, &kPrevInfo},
      {next_, &kNextInfo}, {open_, &kOpenInfo}};
  Button* button = nullptr;
  for (const auto& [b, info] : buttons) {
    if (b && b->GetId() == buttonId) {
      button = b;
      text = info->tip;
    }
  }
  // An id that matches no button leaves the tip as it was.
  if (!text) return;
  if (!tip_) {
    tip_ = CreateText(10, 10, 0xFFFFFF);
    if (!tip_) return;
    tip_->SetZ(GetZ() + kTipDepth);
    tip_->SetFont(12, 400, "宋体");
  }
  // strlen counts bytes, not characters. Each byte gets 6 pixels, plus a margin of 3 on both
  // sides, so 6 bytes make a tip 42 wide.
  const int len = static_cast<int>(std::strlen(text));
  tip_->Clear();
  tip_->Resize(len * 6 + 6, 18);
  tip_->ResizeCanvas(len * 6 + 6, 18);
  tip_->DrawText(3, 3, text);
  tip_->Show();
  tip_->MoveTo(button->GetRight(), GetTop() - tip_->GetHeight() / 2 + 10);
  tip_->Refresh();
}

void CReplayPanel::ChooseReplayFile() {
  // The program's own "replays\" folder and the user's replay folder, where SaveReplay writes.
  std::vector<std::string> folders{GetModulePath("replays\\")};
  if (GameApp* app = GetApp()) {
    std::string root = GetPlatformDir();
    if (root.empty()) root = GetModuleDir();
    folders.push_back(root + "replays\\" + std::to_string(app->GetUserId()) + "\\" +
                      SafePathComponent(app->GetGameDisplayName()) + "\\");
  }
  listedFiles_.clear();
  std::vector<std::string> names;
  for (const std::string& folder : folders) {
    std::vector<plat::DirEntry> entries;
    // A folder that cannot be listed is skipped, and the other one still counts.
    if (!plat::ListDirectory(folder, std::string("*") + kReplayExtension, entries)) continue;
    for (const plat::DirEntry& e : entries) {
      if (e.isDirectory) continue;
      // Both vectors grow together, so row i of the list is listedFiles_[i]. A name found in both
      // folders gives two rows with different paths.
      listedFiles_.push_back(folder + e.name);
      names.push_back(e.name);
    }
  }
  // PickListedFile only hides the list, so the previous one is destroyed here, before the check
  // for no files; otherwise an old list could outlive its paths.
  if (fileList_) {
    DestroyObject(fileList_, false);
    fileList_ = nullptr;
  }
  if (names.empty()) return;
  fileList_ = static_cast<ListBox*>(Register(std::make_unique<ListBox>()));
  if (!fileList_) return;
  fileList_->Create(kFileListWidth, kFileListRowHeight, 12, 0xFFFFFF);
  fileList_->SetZ(GetZ() + kTipDepth);
  fileList_->MoveTo(GetX(), GetTop());
  for (size_t i = 0; i < names.size(); ++i) {
    EngineEvent pick;
    MakeEvent(&pick, GetId(), kReplayCmdFilePicked, i, 0);
    fileList_->AddItem(names[i].c_str(), &pick, 0, 0);
  }
  // The list stands above the board, its bottom at the board's top.
  fileList_->MoveTo(GetX(), GetTop() - fileList_->GetHeight() / 2);
  fileList_->Show();
  fileList_->Refresh();
  SetFocusObject(fileList_->GetId());
}

void CReplayPanel::PickListedFile(uint32_t index) {
  if (index >= listedFiles_.size()) return;
  // A copy, so the path stays valid even if listedFiles_ is rebuilt while the file is being
  // opened.
  const std::string path = listedFiles_[index];
  if (fileList_) {
    fileList_->Hide();
    fileList_->Refresh();
  }
  OpenReplayFile(path);
}
