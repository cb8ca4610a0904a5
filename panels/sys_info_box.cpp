/*
 * Builds message boxes sized to their text and sends the owner one answer when the box is
 * accepted, refused or timed out. Create measures the text, makes the frame around it, then adds
 * the face, the buttons and the countdown. The notice boxes override the measuring and drawing
 * steps, so their Setup methods store what those steps read before calling Create. Button presses
 * and ticks arrive in HandleEvent, and BeginAnswer lets just the first answer through before
 * FinishAnswer sends it and destroys the box.
 */
#include "panels/sys_info_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/objects/button.h"
#include "engine/objects/edit_box.h"
#include "engine/objects/entity.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "net/nbx_log.h"
#include "platform/url.h"

namespace {

constexpr const char* kFace = "宋体";
constexpr const char* kHoverSound = "SndTouchButton";
constexpr const char* kPressSound = "SndHitButton";
constexpr uint32_t kCanvasKey = 0xFF00FF;
constexpr int kTitleSize = 12;
constexpr int kTitleX = 5, kTitleY = 6;
constexpr double kPartZ = 0.02;
constexpr double kNumberZ = 0.01;
constexpr double kFaceBackZ = 0.0000001;
// The two buttons stand this far either side of the box's centre.
constexpr int kButtonGap = 10;
// The close button: right edge 7 pixels in from the box's, top 1 pixel below the box's.
constexpr int kCloseRight = 7, kCloseTop = 1;
// The notice boxes' header: the name in red, then separator lines under the first row.
constexpr const char* kSeeCardsText = "<c=255>%s<c=0> 请求看牌!";
constexpr const char* kQuitRequestText = "<c=255>%s<c=0> 请求退出!";
constexpr int kNoticeMinColumns = 12;
constexpr uint32_t kSeparatorDark = 0xBDD0B4;
constexpr uint32_t kSeparatorLight = 0xDEEED7;
// The input field of the rich notice box.
constexpr uint32_t kInputBack = 0xEAF2F2;
constexpr uint32_t kInputBorder = 0x5A5151;
constexpr int kInputPad = 6;
constexpr const char* kAcceptCaption = "接受";
constexpr const char* kAgreeCaption = "同意";
constexpr const char* kRejectCaption = "拒绝";

// A static inside the function is built on first use, so a handler can be installed at any point
// of start-up.
CSysInfoBox::UrlBuilder& Builder() {
  static CSysInfoBox::UrlBuilder builder;
  return builder;
}
CSysInfoBox::UrlOpener& Opener() {
  static CSysInfoBox::UrlOpener opener;
  return opener;
}

// An installed builder comes first, then the application's own; with neither, the link is used as
// it stands.
std::string BuildUrl(const std::string& link, int withSign) {
  if (Builder()) return Builder()(link, withSign);
  GameApp* app = GetApp();
  return app ? app->BuildWebUrl(link, withSign) : link;
}

bool OpenBrowser(const std::string& url) {
  if (Opener()) return Opener()(url);
  return plat::OpenUrl(url);
}

// Replaces the first %s by plain text substitution, not by printf, so a percent sign inside the
// name stays an ordinary character.
std::string Formatted(const char* format, const std::string& name) {
  std::string out(format);
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, name);
  return out;
}

// The header row and its two separator lines, shared by the notice boxes.
void DrawNoticeHeader(engine::TextEntity* canvas, const char* text, int fontSize) {
  canvas->SetTextColor(0, 1.0);
  canvas->SetFont(fontSize, 700, kFace);
  canvas->DrawText(0, 0, text);
  const int right = canvas->GetCanvasWidth() - 1;
  canvas->SetTextColor(kSeparatorDark, 1.0);
  // With font size 12 the lines fall at 17 and 18, under the first row and above a second one
  // starting at 24.
  canvas->DrawLine(0, fontSize + 5, right, fontSize + 5);
  canvas->SetTextColor(kSeparatorLight, 1.0);
  canvas->DrawLine(0, fontSize + 6, right, fontSize + 6);
  canvas->SetTextColor(0, 1.0);
  // Leaves the canvas in black at normal weight, which CQuitRequestBox relies on when it draws the
  // reason next.
  canvas->SetFont(fontSize, 400, kFace);
}

// Counts two bytes of the name as one column and adds five columns for the rest of the row, with
// twelve as the least. At font size 12 a 6-byte name gives 144 pixels and a 20-byte name gives 15
// columns, or 180.
int NoticeWidth(int nameLength, int fontSize) {
  return std::max(kNoticeMinColumns, (nameLength + 10) / 2) * fontSize;
}

}  // namespace

engine::Button* MakeDialogButton(engine::DialogBase* dialog, const char* image, uint32_t code,
                                 const char* caption, uint32_t captionColour) {
  // Register takes over the button; callers get a plain pointer, or null if it could not be
  // registered.
  auto* b = static_cast<engine::Button*>(dialog->Register(std::make_unique<engine::Button>()));
  if (!b) return nullptr;
  engine::ImageRef ref;
  dialog->GetImageRef(&ref, image, 0);
  engine::EngineEvent click;
  // The click event is addressed to the dialog, so a press comes back to its HandleEvent with this
  // code.
  engine::MakeEvent(&click, dialog->GetId(), code, 0, 0);
  b->Create(&ref, &click, 0, engine::STYLE_PIXEL_HIT);
  b->SetSound(1, kHoverSound);
  b->SetSound(2, kPressSound);
  if (caption) b->SetCaption(caption, captionColour, 12);
  b->SetZ(dialog->GetZ() + kPartZ);
  // A button added to a dialog already on screen has to be shown here.
  if (dialog->IsVisible()) b->Show();
  dialog->AddChild(b, engine::kLinkFollowAll);
  return b;
}

// The notice texts carry colour tags such as <c=255>, so a plain < in a name could start a tag of
// its own. It becomes the full-width form: a<b turns into a＜b. The result can be longer than the
// input in bytes, and copying stops at the first terminator.
std::string EscapeOutsideText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\0') break;
    if (c == '<') {
      out += "＜";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A null title clears the canvas and leaves it empty.
void DrawBoxTitle(engine::TextEntity* canvas, const char* title) {
  if (!canvas) return;
  canvas->Clear();
  canvas->SetFont(kTitleSize, 400, kFace);
  canvas->DrawText(kTitleX, kTitleY, title ? title : "");
  canvas->Refresh();
}

// Takes ownership of the text: it must come from new char[], as CRichNoticeBox::OnOk makes it, and
// may be taken only once, because it is freed here. A null pointer gives an empty string.
std::string TakeNoticeText(uintptr_t wparam) {
  char* text = reinterpret_cast<char*>(wparam);
  if (!text) return std::string();
  std::string out(text);
  delete[] text;
  return out;
}

// ---- CSysInfoBox ----

void CSysInfoBox::SetUrlHandlers(UrlBuilder builder, UrlOpener opener) {
  Builder() = std::move(builder);
  Opener() = std::move(opener);
}

CSysInfoBox::~CSysInfoBox() = default;

void CSysInfoBox::MoveTo(double x, double y) {
  engine::Entity* body = GetBodyOrSelf();
  // When the box is its own body the base method is called by name; calling MoveTo through the
  // pointer would come straight back here without end.
  if (body == this) {
    engine::DialogBase::MoveTo(x, y);
  } else {
    body->MoveTo(x, y);
  }
}

void CSysInfoBox::SetZ(double z) {
  engine::Entity* body = GetBodyOrSelf();
  // The same split as in MoveTo, for the same reason.
  if (body == this) {
    engine::DialogBase::SetZ(z);
  } else {
    body->SetZ(z);
  }
}

int CSysInfoBox::GetFontSize() {
  const int f = GetInt(kBoxFontSetting);
  return f > 0 ? f : kBoxDefaultFontSize;
}

// Measures the standard OK picture; the layout uses this height even when Create is given another
// picture.
int CSysInfoBox::GetButtonHeight() {
  engine::ImageRef ref;
  GetImageRef(&ref, kBoxOkImage, 0);
  return ref.height;
}

std::string CSysInfoBox::GetTitle() {
  GameApp* app = GetApp();
  return app ? app->GetGameDisplayName() : std::string();
}

void CSysInfoBox::SetTitle(const char* text) {
  // Kept as a copy because DrawTitle draws from it later, when the caller's text may be gone.
  title_ = text ? text : "";
  engine::DialogBase::SetTitle(text);
}

void CSysInfoBox::DrawTitle() {
  DrawBoxTitle(GetTitleCanvas(), title_.c_str());
}

// The steps depend on each other: the box size needs the text size, the client area needs the
// frame, and the buttons are placed by the text height. If the text canvas cannot be made, it
// stops there with no frame or buttons.
void CSysInfoBox::Create(const char* text, const engine::EngineEvent* okEvent,
                         const engine::EngineEvent* cancelEvent, int seconds, int flags,
                         const char* face, const char* okImage, const char* cancelImage) {
  if (!text) text = "";
  flags_ = flags;
  const int f = GetFontSize();
  const int m = GetMargin();
  const int gap = GetLineGap();

  // Found before the frame is made, because the box has to be wide enough for the face. DrawFace
  // creates the picture later.
  faceWidth_ = 0;
  if ((flags_ & kBoxFace) && face) {
    engine::ImageRef ref;
    GetImageRef(&ref, face, 0);
    faceWidth_ = std::max(ref.width, 0);
  }

  // The size is a placeholder: the canvas has to exist with its font and spacing set before the
  // text can be measured on it.
  text_ = CreateText(10, 10, kCanvasKey);
  if (!text_) return;
  text_->SetTextColor(0, 1.0);
  text_->SetFont(f, 400, kFace);
  text_->SetSpacing(0, f / 3);
  // A result of 1 means that an override has already set the text area; otherwise it is the
  // standard number of columns wide and at least the standard number of rows high.
  if (MeasureText(text_, text, f) != 1) {
    textWidth_ = GetTextColumns() * f;
    textHeight_ = std::max(text_->MeasureText(text, textWidth_), GetTextRows() * f);
  }
  textWidth_ = std::max(textWidth_, 1);
  textHeight_ = std::max(textHeight_, 1);
  text_->ResizeCanvas(textWidth_, textHeight_);
  text_->Resize(textWidth_, textHeight_);

  // A face halves the margin to its left. With text 240 wide and a margin of 20 the box is 280
  // wide; with a face of 48 it is 240 + 10 + 48 + 20 = 318.
  const int boxWidth = textWidth_ + ((flags_ & kBoxFace) ? m / 2 : m) + GetFaceWidth() + m;
  // With a button 24 high, a gap of 10, text 72 high and font size 12 this gives 24 + 20 + 72 + 12
  // = 128.
  const int boxHeight = GetButtonHeight() + 2 * gap + textHeight_ + f;
  const std::string templ = GetTemplateName();
  engine::ImageRef frame, client;
  GetImageRef(&frame, templ.c_str(), 0);
  GetImageRef(&client, templ.c_str(), 1);
  CreateWithClientImage(&frame, &client, boxWidth, boxHeight);
  SetTitle(GetTitle().c_str());

  engine::Rect area;
  GetClientRect(&area);
  // MoveTo takes the centre, so half the text size is added to the corner.
  text_->MoveTo(GetLeft() + area.left + GetFaceWidth() + m + textWidth_ / 2.0,
                GetTop() + area.top + gap + textHeight_ / 2.0);
  SetClientObject(text_);

  DrawText(text_, text);
  text_->Refresh();
  DrawFace(face);
  CreateButtons(okEvent, cancelEvent, okImage, cancelImage);
  StartCountdown(seconds);
}

// Returning 0 leaves the measuring to Create. An override that returns 1 must call SetTextArea
// first.
int CSysInfoBox::MeasureText(engine::TextEntity*, const char*, int) {
  return 0;
}

void CSysInfoBox::DrawText(engine::TextEntity* canvas, const char* text) {
  if (!canvas || !text) return;
  // Centres short text vertically: 24 pixels of text in an area of 72 start at 24. Text taller
  // than the area starts at the top.
  const int laidOut = canvas->MeasureText(text, textWidth_);
  canvas->DrawText(0, std::max(0, (textHeight_ - laidOut) / 2), text);
}

void CSysInfoBox::DrawFace(const char* face) {
  // faceWidth_ was set by Create; without it the box has no room for a picture.
  if (!(flags_ & kBoxFace) || !face || faceWidth_ <= 0) return;
  engine::ImageRef ref;
  GetImageRef(&ref, face, 0);
  if (ref.width <= 0 || ref.height <= 0) return;
  face_ = CreatePicture(&ref);
  if (!face_) return;
  engine::Rect area;
  GetClientRect(&area);
  // The half margin matches the one Create counted into the box width.
  face_->MoveTo(GetLeft() + area.left + GetMargin() / 2 + faceWidth_ / 2.0,
                GetTop() + area.top + GetLineGap() + ref.height / 2.0);
  face_->SetZ(GetZ() + kPartZ);
  if (IsVisible()) face_->Show();
  AddChild(face_, engine::kLinkFollowAll);
  if (flags_ & kBoxFaceLoops) PlayFrames(face_, 0, -1, 0, 0, nullptr);
  face_->Refresh();
}

engine::Button* CSysInfoBox::MakeButton(const char* image, uint32_t code) {
  return MakeDialogButton(this, image, code);
}

engine::Button* CSysInfoBox::MakeOkButton(const char* image) {
  return MakeButton(image ? image : kBoxOkImage, kBoxOk);
}

engine::Button* CSysInfoBox::MakeCancelButton(const char* image) {
  return MakeButton(image ? image : kBoxCancelImage, kBoxCancel);
}

void CSysInfoBox::MakeCloseButton() {
  // Closing counts as a refusal when the box offers a choice; with a single button it is the same
  // as OK.
  closeButton_ = MakeButton(kBoxCloseImage, (flags_ & kBoxTwoButtons) ? kBoxCancel : kBoxOk);
  if (!closeButton_) return;
  closeButton_->MoveTo(GetRight() - kCloseRight - closeButton_->GetWidth() / 2,
                       GetTop() + closeButton_->GetHeight() / 2 + kCloseTop);
}

void CSysInfoBox::CreateButtons(const engine::EngineEvent* okEvent,
                                const engine::EngineEvent* cancelEvent, const char* okImage,
                                const char* cancelImage) {
  engine::Rect area;
  GetClientRect(&area);
  // Measured from the top of the client area: text 72 high, font size 12 and a button 24 high put
  // the centre at 72 + 24 + 12 = 108.
  const double y = GetTop() + area.top + textHeight_ + 2 * GetFontSize() + GetButtonHeight() / 2.0;
  const double centre = GetX();
  okButton_ = MakeOkButton(okImage);
  if (okButton_) {
    const double half = okButton_->GetWidth() / 2;
    // A lone OK button is centred; in a pair each button keeps kButtonGap from the centre.
    okButton_->MoveTo((flags_ & kBoxTwoButtons) ? centre - kButtonGap - half : centre, y);
  }
  // The event is copied, so the caller's record need not outlive this call.
  if (okEvent) okEvent_ = *okEvent;
  if (flags_ & kBoxTwoButtons) {
    cancelButton_ = MakeCancelButton(cancelImage);
    if (cancelButton_)
      cancelButton_->MoveTo(centre + kButtonGap + cancelButton_->GetWidth() / 2, y);
    if (cancelEvent) cancelEvent_ = *cancelEvent;
  }
  if (HasCloseButton()) MakeCloseButton();
}

void CSysInfoBox::StartCountdown(int seconds) {
  seconds_ = seconds;
  // Zero or less means that the box waits without a time limit.
  if (seconds_ <= 0) return;
  engine::TextEntity* client = GetClientCanvas();
  const int f = GetFontSize();
  number_ = CreateText(1, f, kCanvasKey);
  if (number_) {
    DrawNumber();
    if (client) {
      number_->SetZ(client->GetZ() + kNumberZ);
      number_->MoveTo(client->GetRight() - number_->GetWidth(),
                      client->GetBottom() + GetButtonHeight() / 2.0 + f);
    }
    if (IsVisible()) number_->Show();
    AddChild(number_, engine::kLinkFollowAll);
  }
  engine::EngineEvent tick;
  engine::MakeEvent(&tick, GetId(), kBoxTick, 0, 0);
  // The box times out when the count drops below zero, one tick after it shows 0: starting from 10
  // that is the eleventh tick. The 13 asked for leave two to spare, and BeginAnswer cancels what
  // remains.
  RepeatEvent(kBoxTickPeriod, seconds_ + 3, &tick);
}

void CSysInfoBox::DrawNumber() {
  if (!number_) return;
  const int f = GetFontSize();
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", seconds_);
  // The canvas fits the number's characters; its centre stays where it was.
  const int w = std::max(1, static_cast<int>(std::strlen(digits)) * f / 2);
  if (number_->GetCanvasWidth() != w) {
    number_->ResizeCanvas(w, f);
    number_->Resize(w, f);
  }
  number_->Clear();
  number_->SetTextColor(0, 1.0);
  number_->SetFont(f, 400, kFace);
  number_->DrawTextCentred(w / 2, f / 2, digits);
  number_->Refresh();
}

void CSysInfoBox::OnCountdownTick() {
  // A tick that still arrives after the answer must not start a second one.
  if (answered_) return;
  --seconds_;
  DrawNumber();
  if (seconds_ < 0) {
    // The flag decides which answer silence stands for.
    if (flags_ & kBoxTimeoutCancels) {
      OnCancel();
    } else {
      OnOk();
    }
  }
}

// Admits one answer per box. The first caller gets true and the box's pending actions, the ticks
// among them, are cancelled; later callers get false and must stop.
bool CSysInfoBox::BeginAnswer() {
  if (answered_) return false;
  answered_ = true;
  CancelActionsOf(GetId());
  return true;
}

void CSysInfoBox::FinishAnswer(const engine::EngineEvent& ev) {
  // Code 0 means that no event was asked for. Sending comes before the destruction because ev may
  // refer to a member of this box.
  if (ev.code != 0) SendEvent(&ev);
  DestroyObject(this, true);
}

// Opens the link, if there is one, and then answers. A refused link is logged and does not hold
// back the answer.
void CSysInfoBox::OnOk() {
  if (answered_) return;
  if (!link_.empty()) {
    const std::string url = BuildUrl(link_, linkSigned_);
    // The check is made on the finished address, since the builder may have changed the link.
    if (plat::IsOpenableUrl(url)) {
      OpenBrowser(url);
    } else {
      NbxLogPrintf("info box: link refused (not an http or https address)");
    }
  }
  if (!BeginAnswer()) return;
  FinishAnswer(okEvent_);
}

void CSysInfoBox::OnCancel() {
  if (!BeginAnswer()) return;
  FinishAnswer(cancelEvent_);
}

void CSysInfoBox::SetLink(const char* url, int withSign) {
  // Null clears the link, and OK then only answers.
  link_ = url ? url : "";
  linkSigned_ = withSign;
}

int CSysInfoBox::HandleEvent(const engine::EngineEvent* ev) {
  if (ev) {
    switch (ev->code) {
      case kBoxTick:
        OnCountdownTick();
        break;
      case kBoxOk:
        OnOk();
        break;
      case kBoxCancel:
        OnCancel();
        break;
      default:
        break;
    }
  }
  return engine::DialogBase::HandleEvent(ev);
}

// ---- CSeeCardsRequestBox ----

void CSeeCardsRequestBox::Setup(const char* name, const char* face,
                                const engine::EngineEvent* okEvent,
                                const engine::EngineEvent* cancelEvent) {
  const std::string shown = EscapeOutsideText(name ? name : "");
  // Set before Create, which calls MeasureText and needs it. It is the escaped length in bytes,
  // the text that is really drawn.
  nameLength_ = static_cast<int>(shown.size());
  const std::string text = Formatted(kSeeCardsText, shown);
  Create(text.c_str(), okEvent, cancelEvent, 0, kBoxTwoButtons | kBoxTimeoutCancels | kBoxFace,
         face, kNoticeAgreeImage, kNoticeRejectImage);
}

int CSeeCardsRequestBox::MeasureText(engine::TextEntity*, const char*, int fontSize) {
  // Two rows hold the name line and the separators: at font size 12 the area is 24 high and the
  // lower separator lies at 18.
  SetTextArea(NoticeWidth(nameLength_, fontSize), 2 * fontSize);
  return 1;
}

void CSeeCardsRequestBox::DrawText(engine::TextEntity* canvas, const char* text) {
  if (!canvas || !text) return;
  DrawNoticeHeader(canvas, text, GetFontSize());
}

void CSeeCardsRequestBox::DrawFace(const char* face) {
  CSysInfoBox::DrawFace(face);
  // The backing takes its place from the face, so without a face there is none.
  engine::PictureEntity* picture = GetFace();
  if (!picture) return;
  engine::ImageRef ref;
  GetImageRef(&ref, kNoticeFaceBackImage, 0);
  if (ref.width <= 0 || ref.height <= 0) return;
  engine::PictureEntity* back = CreatePicture(&ref);
  if (!back) return;
  back->MoveTo(picture->GetX(), picture->GetY());
  // Just far enough behind the face to be covered by it without sinking behind other parts.
  back->SetZ(picture->GetZ() - kFaceBackZ);
  if (picture->IsVisible()) back->Show();
  // Attached to the face, not to the box, so that it follows the face.
  picture->AddChild(back, engine::kLinkFollowAll);
  back->Refresh();
}

// Sends the same code as the standard OK button and so ends in OnOk; only the picture and caption
// differ.
engine::Button* CSeeCardsRequestBox::MakeAcceptButton() {
  engine::Button* b = MakeButton(kNoticeButtonImage, kBoxOk);
  if (b) b->SetCaption(kAcceptCaption, 0, GetFontSize());
  return b;
}

engine::Button* CSeeCardsRequestBox::MakeRejectButton() {
  engine::Button* b = MakeButton(kNoticeButtonImage, kBoxCancel);
  if (b) b->SetCaption(kRejectCaption, 0, GetFontSize());
  return b;
}

// ---- CRichNoticeBox ----

void CRichNoticeBox::Setup(const char* text, const engine::EngineEvent* okEvent,
                           const engine::EngineEvent* cancelEvent, int lines) {
  // Stored before Create because MeasureText reserves room for the input from it; fewer than one
  // line counts as one.
  lines_ = std::max(lines, 1);
  Create(text, okEvent, cancelEvent, 0, kBoxTwoButtons | kBoxTimeoutCancels, nullptr, nullptr,
         nullptr);
}

int CRichNoticeBox::MeasureText(engine::TextEntity* canvas, const char* text, int fontSize) {
  const int width = GetTextColumns() * fontSize;
  const int laidOut = canvas && text ? canvas->MeasureText(text, width) : 0;
  // The text and the input share one area: text 48 high, three lines at font size 12 and the
  // padding give 48 + 36 + 6 = 90.
  SetTextArea(width, std::max(laidOut, GetTextRows() * fontSize) + lines_ * fontSize + kInputPad);
  return 1;
}

void CRichNoticeBox::DrawText(engine::TextEntity* canvas, const char* text) {
  if (!canvas) return;
  if (text) canvas->DrawText(0, 0, text);
  // The input is made on the first draw, when Create has already placed the canvas. A later draw
  // keeps it and what was typed in it.
  if (input_) return;
  const int f = GetFontSize();
  input_ = static_cast<engine::EditBox*>(Register(std::make_unique<engine::EditBox>()));
  if (!input_) return;
  input_->CreateEditBox(GetTextWidth() + kInputPad, lines_ * f + kInputPad, 0);
  input_->SetBackgroundSize(GetTextWidth(), lines_ * f);
  input_->ResizeContent(GetTextWidth(), lines_ * f);
  input_->SetBackgroundColor(kInputBack);
  input_->SetFontSize(f);
  input_->SetTextColor(0);
  if (engine::TextEntity* back = input_->GetBackgroundCanvas()) {
    back->DrawBorder(kInputBorder, 1);
    back->Refresh();
  }
  // Aligned with the bottom of the canvas, in the space that MeasureText added below the text.
  input_->MoveTo(canvas->GetX(), canvas->GetBottom() - input_->GetHeight() / 2);
  input_->SetZ(canvas->GetZ());
  if (IsVisible()) input_->Show();
  AddChild(input_, engine::kLinkFollowAll);
  input_->Refresh();
}

void CRichNoticeBox::SetMaxInputLength(int bytes) {
  // Has an effect only once Setup has created the input; earlier calls and limits of zero or less
  // are ignored.
  if (input_ && bytes > 0) input_->SetMaxLength(bytes);
}

void CRichNoticeBox::OnOk() {
  // Claimed before the text is copied, so a second press cannot allocate another copy. Unlike the
  // base method, this one does not open a link.
  if (!BeginAnswer()) return;
  // A copy is changed, so the stored event keeps its own wparam.
  engine::EngineEvent ev = GetOkEvent();
  if (ev.code != 0) {
    // The receiver takes the copy with TakeNoticeText; an empty reason is a lone terminator.
    const std::string typed = input_ ? input_->GetText() : std::string();
    // One byte more for the terminator: "busy" takes 5. Nothing is allocated when there is no
    // event to carry it.
    char* copy = new char[typed.size() + 1];
    std::memcpy(copy, typed.c_str(), typed.size() + 1);
    ev.wparam = reinterpret_cast<uintptr_t>(copy);
  }
  FinishAnswer(ev);
}

// ---- CQuitRequestBox ----

void CQuitRequestBox::Setup(const char* name, const char* reason, const char* face,
                            const engine::EngineEvent* okEvent,
                            const engine::EngineEvent* cancelEvent, int seconds) {
  const std::string shown = EscapeOutsideText(name ? name : "");
  // The length and the reason must both be set before Create, whose measuring step reads them.
  nameLength_ = static_cast<int>(shown.size());
  reason_ = EscapeOutsideText(reason ? reason : "");
  const std::string text = Formatted(kQuitRequestText, shown);
  Create(text.c_str(), okEvent, cancelEvent, seconds,
         kBoxTwoButtons | kBoxTimeoutCancels | kBoxFace, face, kNoticeAgreeImage,
         kNoticeRejectImage);
}

int CQuitRequestBox::MeasureText(engine::TextEntity* canvas, const char*, int fontSize) {
  const int width = NoticeWidth(nameLength_, fontSize);
  const int reasonHeight = canvas ? canvas->MeasureText(reason_.c_str(), width) : 0;
  // Two rows for the header plus the reason as wrapped to this width: a reason 36 high at font
  // size 12 gives 60.
  SetTextArea(width, reasonHeight + 2 * fontSize);
  return 1;
}

void CQuitRequestBox::DrawText(engine::TextEntity* canvas, const char* text) {
  if (!canvas || !text) return;
  const int f = GetFontSize();
  DrawNoticeHeader(canvas, text, f);
  // Starts below the two header rows that MeasureText counted.
  canvas->DrawText(0, 2 * f, reason_.c_str());
}

void CQuitRequestBox::StartCountdown(int seconds) {
  // The countdown runs without a number on the box.
  SetSecondsOnly(seconds);
  if (seconds <= 0) return;
  engine::EngineEvent tick;
  engine::MakeEvent(&tick, GetId(), kBoxTick, 0, 0);
  RepeatEvent(kBoxTickPeriod, seconds + 3, &tick);
}

// Sends the OK code, so agreeing takes the same path as the standard button.
engine::Button* CQuitRequestBox::MakeAgreeButton() {
  engine::Button* b = MakeButton(kNoticeButtonImage, kBoxOk);
  if (b) b->SetCaption(kAgreeCaption, 0, GetFontSize());
  return b;
}
