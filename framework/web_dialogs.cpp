/*
 * Builds two web-page dialogs, one for charging and one for any page, out of engine objects
 * instead of system windows. Open stores the title and address and calls Create, which makes the
 * canvas and then runs the derived OnInitDialog; that places the window, adds the close button and
 * page view, loads the frame and navigates. The base class keeps the ids of the added objects in
 * parts_, so that moving and closing treat them together with the canvas. Mouse presses on the
 * canvas and the button's click both come back through HandleEvent. The dialog must be attached to
 * the engine before it is opened.
 */
#include "framework/web_dialogs.h"

#include <cstdio>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/core/res_key.h"
#include "engine/graphics/paint_module.h"
#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "framework/html_ctrl.h"
#include "platform/fs.h"

namespace {

constexpr const char* kDefaultDialogTitle = "无资源模板的对话框";
constexpr const char* kChargeTitle = "充值";
constexpr size_t kMaxSkinImageBytes = 4 * 1024 * 1024;
// The font of both dialogs: 13 pixels, normal weight, the Song face.
constexpr int kDialogFontSize = 13;
constexpr const char* kDialogFontFace = "宋体";
// The frame's colour key in the default skin, and the canvas colour under a missing frame.
constexpr uint32_t kPanelColor = 0x00F0F0F0;

// Places obj with its top-left corner at (l, t): engine positions are centres.
void PlaceTopLeft(engine::Entity* obj, int l, int t, int w, int h) {
  // Dividing by 2.0 keeps the half pixel of an odd size: l = 10 with w = 21 gives a centre of
  // 20.5.
  if (obj) obj->MoveTo(l + w / 2.0, t + h / 2.0);
}

// "Close.PNG" gives ".png", and a path without a dot gives "". Lower case matters because the
// result is hashed to name the picture type, and the hash would otherwise depend on the spelling.
std::string LowerExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace

// Refers to the pixels without copying them, so this picture must outlive the use of the result.
// The cast is needed because ImageRef holds a non-const pointer.
engine::ImageRef OwnedPicture::Ref() const {
  engine::ImageRef ref;
  ref.image = const_cast<engine::ImageData*>(&image);
  ref.width = image.width;
  ref.height = image.height;
  return ref;
}

// Any engine object will do, as it is only the way to the paint module that decodes. A missing
// module or unreadable file returns false with *out untouched, while a failed decoding leaves *out
// empty.
bool LoadPictureFile(engine::Entity* anyObject, const std::string& path, OwnedPicture* out) {
  auto* object = dynamic_cast<engine::EngineObject*>(anyObject);
  auto* paint = object ? dynamic_cast<engine::PaintModule*>(object->GetPaintModule()) : nullptr;
  std::vector<uint8_t> bytes;
  if (!paint || plat::ReadFileBytes(path, bytes, kMaxSkinImageBytes) != plat::FileStatus::kOk) {
    return false;
  }
  // The old pixels are released and the fields reset before decoding, so the decoder starts from
  // an empty picture and nothing is leaked when a picture is loaded again.
  engine::FreeImageData(&out->image);
  out->image = engine::ImageData();
  const auto type = static_cast<uint32_t>(engine::RSHash(LowerExtension(path).c_str()));
  if (paint->DecodeImage(bytes.data(), static_cast<uint32_t>(bytes.size()), type, &out->image)) {
    return true;
  }
  engine::FreeImageData(&out->image);
  out->image = engine::ImageData();
  return false;
}

int LoadBitmapButtonImages(engine::Button* button, OwnedPicture* images, const std::string& path) {
  if (!button || !images) return 0;
  OwnedPicture loaded;
  // Fewer than 4 columns would give frames of width 0, and a picture that already has several
  // frames is not a strip of button states. On either refusal the former images stay.
  if (!LoadPictureFile(button, path, &loaded) || loaded.image.width < 4 ||
      loaded.image.frameCount > 1) {
    return 0;
  }
  // The four states side by side become a picture of four frame columns.
  engine::FreeImageData(&images->image);
  images->image = std::move(loaded.image);
  // The pixels now belong to images. Resetting loaded keeps it from holding the same data as a
  // second owner.
  loaded.image = engine::ImageData();
  // An 80-pixel strip becomes four frames of 20, and callers read this frame width as the button's
  // width.
  images->image.width = static_cast<uint16_t>(images->image.width / 4);
  images->image.frameCount = 4;
  images->image.frameColumns = 4;
  const engine::ImageRef ref = images->Ref();
  button->SetImage(&ref, 1);
  return 1;
}

// ---------------------------------------------------------------------------------------------

CNoTemplateDialog::CNoTemplateDialog() : title_(kDefaultDialogTitle) {}

CNoTemplateDialog::~CNoTemplateDialog() = default;

void CNoTemplateDialog::MoveWindow(int x, int y, int w, int h) {
  // Before Create there is no canvas, so the rectangle is only remembered and Create uses it.
  rect_ = {x, y, x + w, y + h};
  if (!canvas_) return;
  if (canvas_->GetCanvasWidth() != w || canvas_->GetCanvasHeight() != h) {
    canvas_->ResizeCanvas(w, h);
    canvas_->Resize(w, h);
    Paint();
  }
  // The shift is measured from the canvas centre and applied to canvas and parts alike, so the
  // parts keep their places on the panel. A centre at 100 and a new x = 60 with w = 100 give dx =
  // 10.
  const double dx = x + w / 2.0 - canvas_->GetX();
  const double dy = y + h / 2.0 - canvas_->GetY();
  canvas_->MoveBy(dx, dy);
  for (uint32_t id : parts_) {
    // Parts are looked up by id on each move, so one that no longer exists is skipped.
    if (engine::Entity* part = FindObjectById(id)) part->MoveBy(dx, dy);
  }
}

int CNoTemplateDialog::Create() {
  if (!IsAttached() || canvas_) return 0;
  // An unset rectangle still gives a 1 x 1 canvas, which the MoveWindow call in OnInitDialog then
  // brings to its real size.
  const int w = std::max(rect_.right - rect_.left, 1);
  const int h = std::max(rect_.bottom - rect_.top, 1);
  canvas_ = CreateText(w, h, kPanelColor);
  if (!canvas_) return 0;
  SetBody(canvas_, engine::kLinkFollowAll);
  PlaceTopLeft(canvas_, rect_.left, rect_.top, w, h);
  for (uint32_t code : {engine::kInputLDown, engine::kInputLDrag, engine::kInputLUp}) {
    // The canvas receives the mouse, so its events are sent on to this dialog under the same codes
    // for HandleEvent.
    canvas_->SubscribeEvent(code, GetId(), code, 0, 0);
  }
  MakeTopLayer();
  OnInitDialog();
  // MoveWindow may have painted already, but before the frame was loaded, so the finished panel is
  // painted once more before it is shown.
  Paint();
  Show();
  return 1;
}

// Does nothing when the dialog is not open, so it may be called twice. The pointers are cleared
// and the body unlinked before the canvas is destroyed, so that none of them refers to a destroyed
// object.
void CNoTemplateDialog::Close() {
  if (!canvas_) return;
  Hide();
  for (uint32_t id : parts_) {
    if (engine::Entity* part = FindObjectById(id)) DestroyObject(part, false);
  }
  parts_.clear();
  closeButton_ = nullptr;
  engine::TextEntity* canvas = canvas_;
  canvas_ = nullptr;
  SetBody(nullptr, 0);
  DestroyObject(canvas, false);
  dragging_ = false;
}

void CNoTemplateDialog::CentreArea(int* w, int* h) const {
  *w = GetScreenWidth();
  *h = GetScreenHeight();
  GameApp* app = GetApp();
  // The layout size of the main game is preferred. The screen size stays when there is no
  // application, no game with a layout, or an empty rectangle.
  if (auto* game = dynamic_cast<engine::LayoutObject*>(app ? app->GetMainGame() : nullptr)) {
    engine::Rect r;
    game->GetLayoutRect(&r);
    if (!r.IsEmpty()) {
      *w = r.right - r.left;
      *h = r.bottom - r.top;
    }
  }
}

void CNoTemplateDialog::LoadFrameImage() {
  LoadPictureFile(this, GetApp() ? GetApp()->GetExeDir() + kChargeSkinFolder + kChargeFrameImage
                                 : std::string(),
                  &frame_);
}

engine::Button* CNoTemplateDialog::MakeCloseButton(int x, int y) {
  auto* button = GetObjectModule()->Add(std::make_unique<engine::Button>(), this);
  engine::EngineEvent click;
  // The click is addressed to this dialog with the close command, which HandleEvent passes to
  // OnCommand.
  engine::MakeEvent(&click, GetId(), kWebDialogCloseCommand, 0, 0);
  button->Create(nullptr, &click, 0, 0);
  int w = 20, h = 20;
  const std::string path =
      GetApp() ? GetApp()->GetExeDir() + kChargeSkinFolder + kChargeCloseImage : std::string();
  if (LoadBitmapButtonImages(button, &closeImages_, path)) {
    // LoadBitmapButtonImages has already divided the width by four, so this is the size of one
    // state. Without the picture the button keeps 20 x 20.
    w = closeImages_.image.width;
    h = closeImages_.image.height;
  }
  button->MakeTopLayer();
  // x and y count from the window's corner, so MoveWindow has to come before this method is
  // called.
  PlaceTopLeft(button, rect_.left + x, rect_.top + y, w, h);
  Own(button);
  closeButton_ = button;
  return button;
}

void CNoTemplateDialog::Paint() {
  if (!canvas_) return;
  canvas_->SetBackColor(kPanelColor);
  canvas_->Clear();
  // Drawn over the cleared panel colour, which remains the whole background when no frame could be
  // loaded. The title comes last so that the frame does not cover it.
  if (frame_.Loaded()) {
    const engine::ImageRef ref = frame_.Ref();
    canvas_->DrawImage(&ref, 0, 0, 0, 0, 0.0, 1.0);
  }
  canvas_->SetFont(kDialogFontSize, 400, kDialogFontFace);
  canvas_->SetTextColor(0x000000, 1.0);
  canvas_->DrawText(10, 6, title_.c_str());
  canvas_->Refresh();
}

void CNoTemplateDialog::OnCommand(uint32_t code) {
  if (code == kWebDialogCloseCommand) Close();
}

int CNoTemplateDialog::HandleEvent(const engine::EngineEvent* ev) {
  if (!ev) return 1;
  // For the mouse codes lparam holds the address of the input state; the close command never reads
  // it.
  const auto* input = reinterpret_cast<const engine::InputState*>(ev->lparam);
  switch (ev->code) {
    case kWebDialogCloseCommand:
      OnCommand(ev->code);
      return 1;
    case engine::kInputLDown:
      // Only the top strip drags; presses elsewhere on the panel itself are swallowed.
      dragging_ = input && input->pointerY - rect_.top < kWebDialogCaptionHeight &&
                  input->pointerY >= rect_.top;
      return 1;
    case engine::kInputLDrag:
      if (dragging_ && input) {
        // The size is passed unchanged, so a drag takes only the shifting path of MoveWindow and
        // does not repaint the canvas.
        MoveWindow(rect_.left + input->dx, rect_.top + input->dy, rect_.right - rect_.left,
                   rect_.bottom - rect_.top);
      }
      return 1;
    case engine::kInputLUp:
      dragging_ = false;
      return 1;
    default:
      return ControlBase::HandleEvent(ev);
  }
}

// ---------------------------------------------------------------------------------------------

int CWebChargeDlg::Open(const std::string& url, int initMoney) {
  if (url.empty()) return 0;
  // Stored before Create, because Create runs OnInitDialog, which reads them, before it returns.
  url_ = url;
  initMoney_ = initMoney;
  SetTitle(kChargeTitle);
  return Create();
}

void CWebChargeDlg::Close() {
  // The pointer is dropped before the base class destroys the dialog's objects.
  view_ = nullptr;
  CNoTemplateDialog::Close();
}

void CWebChargeDlg::OnInitDialog() {
  int W = 0, H = 0;
  CentreArea(&W, &H);
  // 227 is half the view's width of 454. On an 800 x 600 area the window lands at 173, 100, and
  // the view at offset 4, 22 leaves 4 pixels free at the left, right and bottom.
  MoveWindow(W / 2 - 227, H / 2 - 200, 462, 416);
  MakeCloseButton(428, -1);
  view_ = GetObjectModule()->Add(std::make_unique<CChargeHtmlView>(), this);
  view_->CreateView(458 - 4, 412 - 22);
  view_->MakeTopLayer();
  const engine::Rect r = GetWindowRect();
  PlaceTopLeft(view_, r.left + 4, r.top + 22, 458 - 4, 412 - 22);
  Own(view_);
  LoadFrameImage();
  GameApp* app = GetApp();
  // Built at each opening, so the time and digest in the address are those of this opening.
  // Without an application the plain address is shown.
  address_ = app ? app->BuildChargeUrl(url_, initMoney_) : url_;
  view_->Navigate(address_.c_str());
}

void CWebChargeDlg::OnCommand(uint32_t code) {
  // The main game is told of the close only when a closeEvent_ was set, and the event is handed
  // over before the base class closes the dialog.
  if (code == kWebDialogCloseCommand && closeEvent_ != 0) {
    GameApp* app = GetApp();
    if (engine::Entity* game = app ? app->GetMainGame() : nullptr) {
      engine::EngineEvent ev;
      Wait(10, engine::MakeEvent(&ev, game->GetId(), closeEvent_, 0, 0));
    }
  }
  view_ = nullptr;
  CNoTemplateDialog::OnCommand(code);
}

// ---------------------------------------------------------------------------------------------

void CWebDialog::SetSize(int width, int height) {
  // Zero or a negative value keeps the former size. The new size is read by OnInitDialog, so it
  // counts from the next opening.
  if (width > 0) pageWidth_ = width;
  if (height > 0) pageHeight_ = height;
}

int CWebDialog::Open(const std::string& title, const std::string& url, const std::string& params) {
  if (url.empty()) return 0;
  SetTitle(title);
  url_ = url;
  params_ = params;
  return Create();
}

void CWebDialog::Close() {
  view_ = nullptr;
  CNoTemplateDialog::Close();
}

void CWebDialog::OnInitDialog() {
  int W = 0, H = 0;
  CentreArea(&W, &H);
  // A page of 600 x 400 on an 800 x 600 area gives a 608 x 416 window at 100, 100. The view is 10
  // lower than the page height and starts at 4, 22, which leaves 4 pixels at the right and bottom
  // for any page size.
  MoveWindow(W / 2 - pageWidth_ / 2, H / 2 - pageHeight_ / 2, pageWidth_ + 8, pageHeight_ + 16);
  MakeCloseButton(pageWidth_ - 26, -1);
  view_ = GetObjectModule()->Add(std::make_unique<CWebHtmlView>(), this);
  view_->CreateView(pageWidth_, pageHeight_ - 10);
  view_->MakeTopLayer();
  const engine::Rect r = GetWindowRect();
  PlaceTopLeft(view_, r.left + 4, r.top + 22, pageWidth_, pageHeight_ - 10);
  Own(view_);
  LoadFrameImage();
  // The "?" is added only when there are parameters, so an address that brings its own query has
  // to come with params empty. Nothing is signed here.
  address_ = params_.empty() ? url_ : url_ + "?" + params_;
  view_->Navigate(address_.c_str());
}
