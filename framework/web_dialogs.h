// The framed web dialogs: engine panels in the top layer that show one platform page in an
// embedded web view, with a frame image stretched over the whole panel, a title at (10, 6), a
// four-state close button cut from one image, and a drag handle along the top 18 pixels only.
// CWebChargeDlg opens the charge page with the signed parameters and the player's money;
// CWebDialog shows any page under a title (the activity bar's pages).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/rect.h"
#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"

namespace engine {
class Button;
class TextEntity;
}  // namespace engine
class CChargeHtmlView;
class CWebHtmlView;

// The close button's command (its id 100001 cut to 16 bits), the click event code of the
// dialogs' close buttons.
inline constexpr uint32_t kWebDialogCloseCommand = 0x86A1;
// The top strip of a dialog that drags it.
inline constexpr int kWebDialogCaptionHeight = 18;
// Skin images under the program folder.
inline constexpr const char* kChargeSkinFolder = "skins\\reswebcharge\\";
inline constexpr const char* kChargeCloseImage = "btnChargeClose.bmp";
inline constexpr const char* kChargeFrameImage = "charge_frame.bmp";

// A decoded picture kept for a widget that shows it.
struct OwnedPicture {
  OwnedPicture() = default;
  ~OwnedPicture() { engine::FreeImageData(&image); }
  OwnedPicture(const OwnedPicture&) = delete;
  OwnedPicture& operator=(const OwnedPicture&) = delete;
  bool Loaded() const { return image.pixels != nullptr; }
  engine::ImageRef Ref() const;
  engine::ImageData image;
};

// Decodes an image file with the engine's decoders into `out`; false when it cannot be read or
// decoded (out is left empty).
bool LoadPictureFile(engine::Entity* anyObject, const std::string& path, OwnedPicture* out);

// Cuts the image file into four states of a quarter of its width each (normal, selected,
// focused, disabled, left to right) and gives them to the button as its four frames; the
// pictures stay in `images`. 1 on success; 0 (the button untouched) when the file cannot be
// loaded or is narrower than four pixels.
int LoadBitmapButtonImages(engine::Button* button, OwnedPicture* images, const std::string& path);

class CNoTemplateDialog : public engine::ControlBase {
 public:
  CNoTemplateDialog();
  ~CNoTemplateDialog() override;

  // Builds the panel (the canvas, then OnInitDialog's children), puts it in the top layer and
  // shows it. The panel must be registered; 0 when it is not or it is open already.
  virtual int Create();
  // Hides the panel and removes what Create made; the object stays and can be opened again.
  virtual void Close();
  bool IsOpen() const { return canvas_ != nullptr; }
  engine::Button* GetCloseButton() const { return closeButton_; }

  void SetTitle(std::string title) { title_ = std::move(title); }
  const std::string& GetTitle() const { return title_; }
  // The panel's place and size in view pixels.
  engine::Rect GetWindowRect() const { return rect_; }
  void MoveWindow(int x, int y, int w, int h);

  int HandleEvent(const engine::EngineEvent* ev) override;

 protected:
  // Makes the children; the base makes none.
  virtual void OnInitDialog() {}
  // Draws the frame (stretched) and the title in black at (10, 6).
  virtual void Paint();
  virtual void OnCommand(uint32_t code);
  // The size of the rectangle the dialog centres on: the main game's layout rectangle, else
  // the screen.
  void CentreArea(int* w, int* h) const;
  void LoadFrameImage();
  engine::Button* MakeCloseButton(int x, int y);
  engine::TextEntity* Canvas() const { return canvas_; }
  // Objects the dialog made besides its canvas, removed by Close.
  void Own(engine::Entity* part) { parts_.push_back(part ? part->GetId() : 0); }

 private:
  std::string title_;
  engine::Rect rect_{};
  engine::TextEntity* canvas_ = nullptr;
  std::vector<uint32_t> parts_;
  engine::Button* closeButton_ = nullptr;
  OwnedPicture frame_;
  OwnedPicture closeImages_;
  bool dragging_ = false;
};

class CWebChargeDlg : public CNoTemplateDialog {
 public:
  // 0 for an empty address; else keeps both, opens the panel and gives 1.
  int Open(const std::string& url, int initMoney);
  // The view goes with the panel: View() is null afterwards.
  void Close() override;
  // The event given to the game view (by a 10 ms wait) when the dialog closes; 0: none.
  void SetCloseEvent(uint32_t code) { closeEvent_ = code; }
  CChargeHtmlView* View() const { return view_; }
  const std::string& PageAddress() const { return address_; }

 protected:
  void OnInitDialog() override;
  void OnCommand(uint32_t code) override;

 private:
  std::string url_;
  int initMoney_ = 0;
  uint32_t closeEvent_ = 0;
  std::string address_;
  CChargeHtmlView* view_ = nullptr;
};

class CWebDialog : public CNoTemplateDialog {
 public:
  static constexpr int kDefaultPageWidth = 454;
  static constexpr int kDefaultPageHeight = 400;

  // A value of 0 or less keeps the old one.
  void SetSize(int width, int height);
  int PageWidth() const { return pageWidth_; }
  int PageHeight() const { return pageHeight_; }
  // 0 for an empty address; else keeps the texts, opens the panel and gives 1.
  int Open(const std::string& title, const std::string& url, const std::string& params);
  // The view goes with the panel: View() is null afterwards.
  void Close() override;
  CWebHtmlView* View() const { return view_; }
  const std::string& PageAddress() const { return address_; }

 protected:
  void OnInitDialog() override;

 private:
  int pageWidth_ = kDefaultPageWidth;
  int pageHeight_ = kDefaultPageHeight;
  std::string url_;
  std::string params_;
  std::string address_;
  CWebHtmlView* view_ = nullptr;
};
