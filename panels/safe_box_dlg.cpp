/*
 * Lays out the safe box and its two transfer dialogs and moves money by chains of events: a button
 * sends a code, HandleEvent picks the step, and the step makes a blocking request or opens a
 * message box whose OK event carries the next code. The amount read from the input stays in
 * amount_ between these steps, so a confirmation or a key pad answer needs to bring back no more
 * than its code. After a successful transfer the dialog tells the main one, by object name, to
 * refresh its balance, and to hide once the success message is answered. The Create methods depend
 * on their order, because input and buttons are placed from the frame and canvas made before them.
 */
#include "panels/safe_box_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/objects/button.h"
#include "engine/objects/entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_utils.h"
#include "panels/input_bar.h"
#include "panels/input_widgets.h"
#include "panels/num_key_pad_dlg.h"
#include "panels/sys_info_box.h"
#include "platform/ini.h"

namespace {

constexpr const char* kFrameImage = "系统信息框模板";
constexpr const char* kCloseImage = "系统信息框_关闭";
constexpr const char* kButtonImage = "系统通知框_按钮";
constexpr const char* kSafeBoxButtonImage = "保险箱按钮";
constexpr const char* kAdvertImage = "保险箱广告";
constexpr const char* kFrameLineImage = "保险箱框线";
constexpr const char* kFace = "宋体";
constexpr uint32_t kCaptionColour = 0x2E23;
constexpr uint32_t kBoxLineColour = 0x96AFA5;
constexpr uint32_t kSeparatorColour = 0x64A08C;
constexpr uint32_t kCanvasKey = 0xFF00FF;
constexpr double kPartZ = 0.02;
constexpr int kCloseRight = 7, kCloseTop = 1;
constexpr int kButtonGap = 24;
constexpr int kInnerMargin = 15;
constexpr int kTransferWidth = 260, kTransferHeight = 190;
// Eight digits reach 99,999,999 at most, well inside the int32_t that holds the amount.
constexpr int kAmountDigits = 8;
constexpr int kComboWidth = 100;
constexpr size_t kIniBuffer = 1024;
constexpr int kMaxIniFields = 100;
constexpr const char* kDepositSection = "DEPOSIT";

constexpr const char* kOpeningWait = "正在打开保险箱，请稍等......";
constexpr const char* kSavingWait = "正在存银子，请您稍候......";
constexpr const char* kQueryWait = "正在查询保护密码，请稍等......";
constexpr const char* kTakingWait = "正在取银子，请您稍等......";
// The arguments must follow the order of the text: first the game name, then the amount as an int.
constexpr const char* kSaveQuestion = "确定要从【%s】划出【%d两】银子到保险箱?";
constexpr const char* kSaved = "银子已经存入保险箱！";
constexpr const char* kTaken = "银子已经成功划入 %s";
constexpr const char* kSafeBoxNote =
    "您可以在游戏开始之前取出银子划拨到某个游戏，或者从游戏中划出银子存入到保险箱中，确保安全。";
// Reply to the password query that lets a take go ahead without the key pad.
constexpr uint32_t kNoPasswordNeeded = 60000;
// Reply to a refused save after which the input is refilled with the amount left in amount_.
constexpr uint32_t kPartialSaveAllowed = 60092;

// Null stands both for no application and for no connection, so callers test the result before
// they start a request.
CGameConnect* Connect() {
  GameApp* app = GetApp();
  return app ? app->GetConnect() : nullptr;
}

// Calls come in pairs around a blocking request, 1 before it and 0 straight after it. The 0 must
// come before the result is looked at, so that no return path leaves the wait text up.
void WaitText(const char* text, int show) {
  if (GameApp* app = GetApp()) app->ShowWaitText(text, show);
}

void ShowBox(const char* text, const engine::EngineEvent* ok, int flags) {
  if (GameApp* app = GetApp())
    app->ShowMessageBox(text, ok, nullptr, kSafeBoxMessageSeconds, flags, kSafeBoxFace);
}

// Copying the bytes avoids a misaligned read from the middle of a record. The value is taken in
// the machine's own byte order, and p must have four readable bytes.
int32_t ReadWord(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

// Also sets the colour back to 0, so a different colour has to be set after this call, not before
// it.
void SetTextFont(engine::TextEntity* c, int size, int weight, int pitch) {
  c->SetFont(size, weight, kFace);
  c->SetTextColor(0, 1.0);
  c->SetSpacing(pitch, 4);
}

}  // namespace

// Parsing stops at the first byte that is not a digit: "  120 x" gives 120. A sign is no digit
// either, so "-5" gives 0.
int32_t LeadingAmount(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  int64_t v = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    v = v * 10 + (text[i] - '0');
    // Tested after each digit, so v never grows past ten times the 32-bit limit and cannot
    // overflow 64 bits. 2147483647 passes, 2147483648 returns 0.
    if (v > INT32_MAX) return 0;
  }
  return any ? static_cast<int32_t>(v) : 0;
}

// The balance is written on success alone; after a failure the caller's variable keeps its value.
bool OpenSafeBoxRequest(int32_t& balance) {
  CGameConnect* c = Connect();
  if (!c) return false;
  std::string error;
  uint8_t record[32] = {};
  if (!c->SafeBoxOpen(error, record)) return false;
  // Word 1 is bytes 4 to 7 of the 32-byte record.
  balance = ReadWord(record + 4);
  return true;
}

// ---- The transfer dialogs ----

CDepositDlgBase::~CDepositDlgBase() = default;

void CDepositDlgBase::DrawTitle() {
  DrawBoxTitle(GetTitleCanvas(), title_.c_str());
}

// GetLook is called here while inner_ is still null, so its inputY is not usable yet. Name and
// title do not depend on the canvas; CreateAmountInput asks for the look again once the canvas
// exists.
void CDepositDlgBase::Create(const char* gameName) {
  const Look look = GetLook();
  SetName(look.name);
  SetGameName(gameName);
  engine::ImageRef frame, client;
  GetImageRef(&frame, kFrameImage, 0);
  GetImageRef(&client, kFrameImage, 1);
  CreateWithClientImage(&frame, &client, kTransferWidth, kTransferHeight);
  title_ = look.title;
  SetTitle(look.title);
  CreateClientCanvas();
  DrawContent();
  CreateAmountInput();
  CreateButtons();
}

void CDepositDlgBase::CreateClientCanvas() {
  engine::Rect r;
  GetClientRect(&r);
  // Takes the margin off both sides: a client rectangle from 0 to 249 gives 250 - 30 = 220. The
  // lower bound of 1 keeps a tiny client area from giving a zero or negative size.
  const int w = std::max(1, r.right - r.left + 1 - 2 * kInnerMargin);
  const int h = std::max(1, r.bottom - r.top - 2 * kInnerMargin);
  inner_ = CreateText(w, h, kCanvasKey);
  // Without the canvas the drawing and the amount input are skipped, and the buttons line up on
  // the dialog's own centre instead.
  if (!inner_) return;
  inner_->SetTextColor(0, 1.0);
  engine::TextEntity* client = GetClientCanvas();
  if (client) {
    inner_->MoveTo(client->GetX(), client->GetY());
    inner_->SetZ(client->GetZ() + 0.01);
  }
  if (IsVisible()) inner_->Show();
  AddChild(inner_, engine::kLinkFollowAll);
}

void CDepositDlgBase::DrawTexts(const char* const* texts, const int (*at)[2], int n) {
  for (int i = 0; i < n; ++i) inner_->DrawText(at[i][0], at[i][1], texts[i]);
}

void CDepositDlgBase::CreateAmountInput() {
  // The test of input_ also protects the remembered amounts: LoadAmounts appends to the list, so a
  // second run would load them twice.
  if (!inner_ || input_) return;
  // The unique_ptr is given away to Register; input_ is a plain pointer that this class does not
  // delete.
  input_ = static_cast<CComboInput*>(Register(std::make_unique<CComboInput>()));
  if (!input_) return;
  input_->SetZ(GetZ() + kPartZ);
  input_->Create(kComboWidth);
  input_->SetMaxLength(kAmountDigits);
  const Look look = GetLook();
  input_->MoveTo(inner_->GetLeft() + look.inputX, inner_->GetTop() + look.inputY);
  if (IsVisible()) input_->Show();
  inner_->AddChild(input_, engine::kLinkFollowAll);
  // The list must be loaded first, since FillAmountList copies what remembered_ holds at that
  // moment.
  LoadAmounts();
  FillAmountList();
}

void CDepositDlgBase::CreateButtons() {
  if (okButton_) return;
  const Look look = GetLook();
  auto make = [this](const char* image, uint32_t code, const char* caption) {
    return MakeDialogButton(this, image, code, caption, kCaptionColour);
  };
  engine::Rect r;
  GetClientRect(&r);
  const double centre = inner_ ? inner_->GetX() : GetX();
  // The row sits at seven eighths of the client height, less 2: with a height of 160 that is 140 -
  // 2 = 138 below the client's top.
  const double y = GetTop() + r.top + (r.bottom - r.top) * 7 / 8 - 2;
  okButton_ = make(kButtonImage, look.okCode, "确定");
  // MoveTo takes the centre of an object, hence the half width. Each button keeps 12 from the
  // middle, which leaves a gap of 24; a button 60 wide is centred 42 to the left.
  if (okButton_) okButton_->MoveTo(centre - 12 - okButton_->GetWidth() / 2.0, y);
  cancelButton_ = make(kButtonImage, look.cancelCode, "取消");
  if (cancelButton_) cancelButton_->MoveTo(centre + 12 + cancelButton_->GetWidth() / 2.0, y);
  // The corner button sends the cancel code, so both ways out run through the same Close.
  closeButton_ = make(kCloseImage, look.cancelCode, nullptr);
  if (closeButton_)
    closeButton_->MoveTo(GetRight() - kCloseRight - closeButton_->GetWidth() / 2.0,
                         GetTop() + kCloseTop + closeButton_->GetHeight() / 2.0);
}

// The object and its amount_ live on while hidden. DoSave and DoTake rely on that, as they can run
// after the dialog has closed.
void CDepositDlgBase::Close() {
  Hide();
  Refresh();
}

void CDepositDlgBase::FocusAmount() {
  if (input_) input_->Activate();
}

// No input, an empty text and a number out of range all come back as 0, which the OnOK methods
// answer with the request to enter an amount.
int32_t CDepositDlgBase::ReadAmount() const {
  return input_ ? LeadingAmount(input_->GetText()) : 0;
}

void CDepositDlgBase::Message(const char* text, const engine::EngineEvent* ok) const {
  ShowBox(text, ok, kSafeBoxMessageFlags);
}

// A direct call: the target's handler has finished when this returns. If no object has that name,
// nothing happens.
void CDepositDlgBase::SendTo(const char* name, uint32_t code) {
  if (engine::Entity* target = FindObjectByName(name)) {
    engine::EngineEvent ev;
    engine::MakeEvent(&ev, 0, code, 0, 0);
    target->HandleEvent(&ev);
  }
}

void CDepositDlgBase::LoadAmounts() {
  GameApp* app = GetApp();
  if (!app) return;
  std::string value = plat::GetIniString(kDepositSection, GetLook().iniKey, "", app->GetIniPath());
  if (value.empty()) return;
  // Keeps 1023 characters at most, so that the text and its closing zero fit in kIniBuffer.
  if (value.size() >= kIniBuffer) value.resize(kIniBuffer - 1);
  // SplitFields takes a writable char pointer, so it gets a copy with a zero at the end instead of
  // the string itself.
  std::vector<char> buffer(value.begin(), value.end());
  buffer.push_back(0);
  char* fields[kMaxIniFields] = {};
  char* rest = nullptr;
  const int n = SplitFields(buffer.data(), fields, kMaxIniFields, &rest);
  for (int i = 0; i < n; ++i) {
    const int32_t v = fields[i] ? LeadingAmount(fields[i]) : 0;
    // A field without digits reads as 0 and is dropped, so 0 never enters the list from the ini
    // file.
    if (v != 0) remembered_.push_back(v);
  }
}

void CDepositDlgBase::FillAmountList() {
  if (!input_) return;
  for (int32_t v : remembered_) input_->AddItem(std::to_string(v).c_str());
}

void CDepositDlgBase::RememberAmount() {
  // A repeated amount keeps its old place in the list, and the ini file is not written.
  if (std::find(remembered_.begin(), remembered_.end(), amount_) != remembered_.end()) return;
  // New amounts go to the back, so the front is the oldest. With six entries 1 to 6, adding 7
  // leaves 2 to 7.
  if (remembered_.size() >= static_cast<size_t>(kMaxRememberedAmounts))
    remembered_.erase(remembered_.begin());
  remembered_.push_back(amount_);
  if (input_) input_->AddItem(std::to_string(amount_).c_str());
  std::string value;
  // Each amount is followed by a bar, the last one too: 100 and 500 are stored as "100|500|".
  for (int32_t v : remembered_) value += std::to_string(v) + "|";
  if (GameApp* app = GetApp())
    plat::WriteIniString(kDepositSection, GetLook().iniKey, value, app->GetIniPath());
}

// ---- Save ----

CDepositDlgBase::Look CSaveDepositDlg::GetLook() const {
  // The width is 0 until the inner canvas exists. With a canvas 210 wide the input's centre lies
  // 210 / 3 - 3 = 67 below the canvas's top.
  const int w = inner_ ? inner_->GetCanvasWidth() : 0;
  return {kSaveDepositDlgName, "存入保险箱", "Save", kSaveDepositOk, kSaveDepositCancel, 80,
          w / 3 - 3};
}

void CSaveDepositDlg::DrawContent() {
  if (!inner_) return;
  ++draws_;
  inner_->Clear();
  const int w = inner_->GetCanvasWidth(), h = inner_->GetCanvasHeight();
  SetTextFont(inner_, 12, 400, 0);
  inner_->DrawText(0, h / 7, "从");
  inner_->DrawText(0, static_cast<int>(0.4 * h + 5), "划出");
  inner_->DrawText(135, static_cast<int>(0.4 * h + 5), "两存入保险箱");
  SetTextFont(inner_, 20, 800, 1);
  inner_->DrawText(25, h / 7 - 6, gameName_.c_str());
  // Set after SetTextFont, which would put the colour back to 0. The SetTextFont call after the
  // line restores the plain font and colour.
  inner_->SetTextColor(kSeparatorColour, 1.0);
  const int y = 2 * h / 3 + 15;
  inner_->DrawLine(0, y, w - 1, y);
  SetTextFont(inner_, 12, 400, 0);
  inner_->Refresh();
}

int CSaveDepositDlg::HandleEvent(const engine::EngineEvent* ev) {
  if (ev) {
    switch (ev->code) {
      // Arrives when the success message is answered; the transfer is over by then, so the main
      // dialog is hidden too.
      case kDepositDone:
        SendTo(kSafeBoxDlgName, kSafeBoxHide);
        break;
      case kSaveDepositOk:
        OnOK();
        break;
      case kSaveDepositCancel:
        Close();
        break;
      case kSaveDepositConfirmed:
        DoSave();
        break;
      default:
        break;
    }
  }
  // The base class sees the event as well, whether or not a case above handled it, and its result
  // is the one returned.
  return engine::DialogBase::HandleEvent(ev);
}

void CSaveDepositDlg::OnOK() {
  // Fixed here for the whole transfer: DoSave sends amount_ and does not read the input again.
  amount_ = ReadAmount();
  if (amount_ <= 0) {
    Message(kEnterAmount, nullptr);
    return;
  }
  char text[256];
  // A very long game name is cut at the buffer's size rather than written past it.
  std::snprintf(text, sizeof(text), kSaveQuestion, gameName_.c_str(), amount_);
  engine::EngineEvent ok;
  // The event is addressed to this dialog's id, so the answer comes back to HandleEvent and starts
  // DoSave.
  engine::MakeEvent(&ok, GetId(), kSaveDepositConfirmed, 0, 0);
  ShowBox(text, &ok, kSafeBoxQuestionFlags);
  Close();
}

void CSaveDepositDlg::DoSave() {
  CGameConnect* c = Connect();
  if (!c) return;
  WaitText(kSavingWait, 1);
  std::string error;
  uint32_t reply = 0;
  const int ok = c->SafeBoxSave(error, amount_, reply);
  WaitText(kSavingWait, 0);
  if (ok) {
    // Runs before the success message opens. The refresh makes its own request, so the new balance
    // is normally drawn by the time the player reads the message.
    SendTo(kSafeBoxDlgName, kSafeBoxRefresh);
    RememberAmount();
    engine::EngineEvent done;
    engine::MakeEvent(&done, GetId(), kDepositDone, 0, 0);
    Message(kSaved, &done);
    return;
  }
  Message(error.c_str(), nullptr);
  // OnOK has already hidden the dialog. OpenSaveDialog shows the same object again, so the player
  // finds the allowed amount filled in there.
  if (reply == kPartialSaveAllowed && input_) {
    // The request has put the amount the server allows in place of the asked one.
    input_->Clear();
    input_->SetText(std::to_string(amount_).c_str());
  }
}

// ---- Take ----

CDepositDlgBase::Look CTakeDepositDlg::GetLook() const {
  // With a canvas 210 wide the input's centre lies 210 / 7 - 5 = 25 below the top, on the first
  // text row here rather than the second.
  const int w = inner_ ? inner_->GetCanvasWidth() : 0;
  return {kTakeDepositDlgName, "划拨到游戏", "Take", kTakeDepositOk, kTakeDepositCancel, 145,
          w / 7 - 5};
}

void CTakeDepositDlg::DrawContent() {
  if (!inner_) return;
  ++draws_;
  inner_->Clear();
  const int w = inner_->GetCanvasWidth(), h = inner_->GetCanvasHeight();
  SetTextFont(inner_, 12, 400, 0);
  inner_->DrawText(0, h / 7, "从保险箱中取出");
  inner_->DrawText(w - 26, h / 7, "两");
  inner_->DrawText(0, static_cast<int>(0.4 * h + 5), "到");
  SetTextFont(inner_, 20, 800, 1);
  // Starts 6 higher than the small text of the same row, which is drawn at 0.4 * h + 5.
  inner_->DrawText(30, static_cast<int>(0.4 * h - 1), gameName_.c_str());
  inner_->SetTextColor(kSeparatorColour, 1.0);
  const int y = 2 * h / 3 + 15;
  inner_->DrawLine(0, y, w - 1, y);
  SetTextFont(inner_, 12, 400, 0);
  inner_->Refresh();
}

int CTakeDepositDlg::HandleEvent(const engine::EngineEvent* ev) {
  if (ev) {
    switch (ev->code) {
      case kDepositDone:
        SendTo(kSafeBoxDlgName, kSafeBoxHide);
        break;
      case kTakeDepositOk:
        OnOK();
        break;
      case kTakeDepositCancel:
        Close();
        break;
      // The amount was stored by OnOK before the key pad opened, so DoTake can run at once.
      case kCmdKeyPadAnswerForTake:
        DoTake();
        break;
      default:
        break;
    }
  }
  return engine::DialogBase::HandleEvent(ev);
}

// Ends in one of three ways: the key pad opens and the take waits for its answer, the take runs at
// once because no password is needed, or the error is shown and the dialog stays open with the
// typed amount.
void CTakeDepositDlg::OnOK() {
  amount_ = ReadAmount();
  if (amount_ <= 0) {
    Message(kEnterAmount, nullptr);
    return;
  }
  CGameConnect* c = Connect();
  if (!c) return;
  WaitText(kQueryWait, 1);
  std::string error;
  uint8_t record[24] = {};
  uint32_t reply = 0;
  const int ok = c->SafeBoxQueryPassword(error, record, reply);
  WaitText(kQueryWait, 0);
  if (ok) {
    // The cast gives null for a missing object as well as for one of another type. Word 1 of the
    // record goes to the key pad, and kKeyPadForTake tells it which dialog the answer is for.
    if (auto* bar = dynamic_cast<CInputBar*>(FindObjectByName(kInputBarName)))
      bar->ShowKeyPad(1, ReadWord(record + 4), kKeyPadForTake);
    Close();
    return;
  }
  if (reply == kNoPasswordNeeded) {
    DoTake();
    Close();
    return;
  }
  Message(error.c_str(), nullptr);
}

void CTakeDepositDlg::DoTake() {
  CGameConnect* c = Connect();
  if (!c) return;
  WaitText(kTakingWait, 1);
  // Stays 0 when there is no input bar to ask.
  int32_t answer = 0;
  if (auto* bar = dynamic_cast<CInputBar*>(FindObjectByName(kInputBarName)))
    answer = bar->GetKeyPadAnswer();
  std::string error;
  const int ok = c->SafeBoxTake(error, amount_, answer);
  WaitText(kTakingWait, 0);
  if (ok) {
    // Only a successful take is remembered; a refused amount never reaches the list or the ini
    // file.
    RememberAmount();
    SendTo(kSafeBoxDlgName, kSafeBoxRefresh);
    char text[256];
    std::snprintf(text, sizeof(text), kTaken, gameName_.c_str());
    engine::EngineEvent done;
    engine::MakeEvent(&done, GetId(), kDepositDone, 0, 0);
    Message(text, &done);
    return;
  }
  Message(error.c_str(), nullptr);
}

// ---- The safe box ----

CSafeBoxDlg::~CSafeBoxDlg() = default;

void CSafeBoxDlg::DrawTitle() {
  DrawBoxTitle(GetTitleCanvas(), title_.c_str());
}

void CSafeBoxDlg::Create(int32_t balance) {
  SetName(kSafeBoxDlgName);
  // A negative balance is ignored, so a new dialog then shows 0.
  SetBalance(balance);
  SetSize(kWidth, kHeight);
  engine::ImageRef frame, client;
  GetImageRef(&frame, kFrameImage, 0);
  GetImageRef(&client, kFrameImage, 1);
  CreateWithClientImage(&frame, &client, width_, height_);
  title_ = "保险箱";
  SetTitle(title_.c_str());
  CreateClientCanvas();
  DrawContent();
  CreateButtons();
}

void CSafeBoxDlg::CreateClientCanvas() {
  // The client canvas that the frame was built with is the one the content is drawn on.
}

void CSafeBoxDlg::DrawContent() {
  engine::TextEntity* c = GetClientCanvas();
  if (!c) return;
  ++draws_;
  c->Clear();
  const int w = c->GetCanvasWidth(), h = c->GetCanvasHeight();
  engine::ImageRef advert;
  GetImageRef(&advert, kAdvertImage, 0);
  // A missing advert counts as height 0, and the lines and texts below move up to close the space.
  const int adH = std::max(0, advert.height);
  // DrawContent runs again whenever the balance changes, but the advert is a child object that
  // stays, so it is made just once.
  if (!advert_ && advert.width > 0 && adH > 0) {
    advert_ = CreateText(advert.width, adH, kCanvasKey);
    if (advert_) {
      advert_->DrawImage(&advert, 0, 0, -1, -1, 0.0, 1.0);
      advert_->MoveTo(c->GetX(), c->GetTop() + 1 + adH / 2.0);
      advert_->SetZ(c->GetZ() + 0.01);
      // A click on the advert comes back to this dialog as an event with this code.
      advert_->SubscribeEvent(engine::kInputLClick, GetId(), kSafeBoxAdvertClicked, 0, 0);
      if (IsVisible()) advert_->Show();
      AddChild(advert_, engine::kLinkFollowAll);
      advert_->Refresh();
    }
  }
  c->SetTextColor(kBoxLineColour, 1.0);
  c->DrawLine(0, 0, w - 1, 0);
  // Closes the advert's strip: with an advert 60 high the lines lie at 0 and 61, and the picture
  // fills rows 1 to 60 between them.
  c->DrawLine(0, adH + 1, w - 1, adH + 1);
  c->DrawLine(0, 0, 0, h - 1);
  c->DrawLine(w - 1, 0, w - 1, h - 1);
  const int y = adH + 15;
  engine::ImageRef frameLine;
  GetImageRef(&frameLine, kFrameLineImage, 0);
  if (frameLine.width > 0) c->DrawImage(&frameLine, 5, y + 5, -1, -1, 0.0, 1.0);
  SetTextFont(c, 12, 400, 0);
  c->DrawText(13, y, "您在保险箱存有现银：");
  const std::string amount = std::to_string(balance_) + " 两";
  SetTextFont(c, 25, 1200, 1);
  // Centres the amount by an estimate of 13 per byte, not per character. Seven bytes on a canvas
  // 340 wide start at (340 - 91) / 2, cut to 124.
  c->DrawText(static_cast<int>((w - 13 * static_cast<int>(amount.size())) * 0.5), y + 18,
              amount.c_str());
  SetTextFont(c, 12, 400, 0);
  // Places the note below the frame line picture: with y = 75 and a picture 50 high it starts at
  // 140.
  const int noteY = y + std::max(0, frameLine.height) + 30 - 15;
  c->DrawWrappedText(kSafeBoxNote, std::max(0, noteY));
  c->Refresh();
}

engine::Button* CSafeBoxDlg::MakeButton(const char* image, uint32_t code, const char* caption) {
  return MakeDialogButton(this, image, code, caption, kCaptionColour);
}

void CSafeBoxDlg::CreateButtons() {
  if (doneButton_) return;
  takeButton_ = MakeButton(kSafeBoxButtonImage, kSafeBoxOpenTake, "划拨到游戏");
  saveButton_ = MakeButton(kSafeBoxButtonImage, kSafeBoxOpenSave, "存入保险箱");
  doneButton_ = MakeButton(kButtonImage, kSafeBoxHide, "关闭");
  engine::Rect r;
  GetClientRect(&r);
  engine::ImageRef advert, frameLine;
  GetImageRef(&advert, kAdvertImage, 0);
  GetImageRef(&frameLine, kFrameLineImage, 0);
  // The height taken up by the content above the buttons. With an advert of 60 and a frame line of
  // 50 it is 170; in a client area 200 high the row is then centred at 170 + 15 = 185.
  const int y0 = std::max(0, advert.height) + std::max(0, frameLine.height) + 60;
  const int clientH = r.bottom - r.top;
  const double y = GetTop() + r.top + y0 + (clientH - y0) / 2;
  engine::Button* row[3] = {takeButton_, saveButton_, doneButton_};
  // Starts with the two gaps between three buttons. Widths of 90, 90 and 60 give 288, so the row
  // begins 144 left of the middle.
  int total = 2 * kButtonGap;
  for (engine::Button* b : row) total += b ? b->GetWidth() : 0;
  double x = GetLeft() + (r.left + r.right) / 2.0 - total / 2.0;
  for (engine::Button* b : row) {
    if (!b) continue;
    // x is the left edge of the next button, while MoveTo wants its centre.
    b->MoveTo(x + b->GetWidth() / 2.0, y);
    x += b->GetWidth() + kButtonGap;
  }
  closeButton_ = MakeButton(kCloseImage, kSafeBoxHide, nullptr);
  if (closeButton_)
    closeButton_->MoveTo(GetRight() - kCloseRight - closeButton_->GetWidth() / 2.0,
                         GetTop() + kCloseTop + closeButton_->GetHeight() / 2.0);
  // Outside a safe-box room nothing can move; the room does not change for this dialog.
  GameApp* app = GetApp();
  // Decided once, when the buttons are made; a later refresh of the balance does not look at it
  // again.
  if (!app || !app->IsSafeBoxRoom()) {
    if (takeButton_) takeButton_->Enable(false);
    if (saveButton_) saveButton_->Enable(false);
  }
}

int CSafeBoxDlg::HandleEvent(const engine::EngineEvent* ev) {
  if (ev) {
    switch (ev->code) {
      case kSafeBoxAdvertClicked:
        if (GameApp* app = GetApp()) {
          const std::string url = app->GetPayUrl();
          // Without a pay address the click has no effect.
          if (!url.empty()) SendUrlToHall(url, 1);
        }
        break;
      case kSafeBoxOpenTake:
        OpenTakeDialog();
        break;
      case kSafeBoxOpenSave:
        OpenSaveDialog();
        break;
      // Sent by the two closing buttons here and by the transfer dialogs after their success
      // message.
      case kSafeBoxHide:
        Hide();
        Refresh();
        break;
      case kSafeBoxRefresh:
        RefreshBalance();
        break;
      default:
        break;
    }
  }
  return engine::DialogBase::HandleEvent(ev);
}

void CSafeBoxDlg::OpenSaveDialog() {
  // Built on first use and then kept, so later openings find the last typed amount and the
  // remembered list still there. The game name is taken at this first opening.
  if (!save_) {
    save_ = static_cast<CSaveDepositDlg*>(Register(std::make_unique<CSaveDepositDlg>()));
    if (!save_) return;
    save_->SetZ(kSaveDepositZ);
    GameApp* app = GetApp();
    save_->Create(app ? app->GetGameDisplayName().c_str() : "");
    save_->EnableDrag(true);
  }
  // Centred at each opening, which undoes any earlier drag.
  save_->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
  save_->Show();
  save_->FocusAmount();
  save_->Refresh();
}

void CSafeBoxDlg::OpenTakeDialog() {
  // Follows the same pattern as the save dialog, with its own object and its own depth.
  if (!take_) {
    take_ = static_cast<CTakeDepositDlg*>(Register(std::make_unique<CTakeDepositDlg>()));
    if (!take_) return;
    take_->SetZ(kTakeDepositZ);
    GameApp* app = GetApp();
    take_->Create(app ? app->GetGameDisplayName().c_str() : "");
    take_->EnableDrag(true);
  }
  take_->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
  take_->Show();
  take_->FocusAmount();
  take_->Refresh();
}

void CSafeBoxDlg::RefreshBalance() {
  int32_t balance = 0;
  if (!OpenSafeBoxRequest(balance)) {
    // The last known balance stays on display when the request fails.
    ShowBox(kSafeBoxOpenFailed, nullptr, kSafeBoxMessageFlags);
    return;
  }
  if (balance != balance_) {
    SetBalance(balance);
    DrawContent();
  }
}

void CSafeBoxDlg::RecentreTransferDialogs() {
  for (engine::DialogBase* d : {static_cast<engine::DialogBase*>(save_),
                                static_cast<engine::DialogBase*>(take_)}) {
    // Hidden dialogs can be skipped, because opening one centres it anyway.
    if (!d || !d->IsVisible()) continue;
    d->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
    d->Refresh();
  }
}

// Hands a platform page to the hall, which opens it signed for the player.
void CSafeBoxDlg::SendUrlToHall(const std::string& address, int kind) {
  if (GameApp* app = GetApp()) app->SendUrlToHall(address.c_str(), kind);
}
