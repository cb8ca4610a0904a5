// The frame's small skinned boxes: CSysInfoBox (a message with OK or OK/Cancel, a countdown
// that answers by itself, an optional face picture and an optional web link opened on OK) and
// three notice boxes built on it: CSeeCardsRequestBox (another player asks to see this
// player's cards), CRichNoticeBox (a text with an input field) and CQuitRequestBox (another
// player asks to leave the hand, answered "no" after a hidden countdown).
//
// A box never blocks. Its creator registers it (owner = creator), calls Create or the box's own
// Setup, then places and shows it. The box answers exactly once, by sending the event its
// creator gave for OK or for Cancel, and then destroys itself (hidden at once, removed by the
// engine a step later); a second answer (the close button meeting the last tick, a double
// click) sends nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/objects/dialog_base.h"

namespace engine {
class Button;
class EditBox;
class PictureEntity;
class TextEntity;
}  // namespace engine

// Box flags.
inline constexpr int kBoxTwoButtons = 0x01;      // OK and Cancel; else only OK, centred
inline constexpr int kBoxTimeoutCancels = 0x04;  // the countdown's end cancels; else it is OK
inline constexpr int kBoxFace = 0x10;            // the face picture left of the text
inline constexpr int kBoxFaceLoops = 0x20;       // the face picture's frames loop

// Codes a box sends to itself.
inline constexpr uint32_t kBoxTick = 80000001;
inline constexpr uint32_t kBoxOk = 80000002;
inline constexpr uint32_t kBoxCancel = 80000003;

inline constexpr int kBoxDefaultFontSize = 14;  // when engine setting 5 is not set
inline constexpr int kBoxFontSetting = 5;
inline constexpr int kBoxTextColumns = 17;
inline constexpr int kBoxTextRows = 4;
inline constexpr uint32_t kBoxTickPeriod = 1000;

inline constexpr const char* kBoxTemplate = "系统信息框模板";
inline constexpr const char* kNoticeTemplate = "系统通知框模板";
inline constexpr const char* kBoxOkImage = "系统信息框_确定";
inline constexpr const char* kBoxCancelImage = "系统信息框_取消";
inline constexpr const char* kBoxCloseImage = "系统信息框_关闭";
inline constexpr const char* kNoticeButtonImage = "系统通知框_按钮";
inline constexpr const char* kNoticeFaceBackImage = "系统通知框_头像背景";
inline constexpr const char* kNoticeAgreeImage = "同意";
inline constexpr const char* kNoticeRejectImage = "拒绝";

// A name or reason from another player made safe for the canvas font tags: every '<' becomes
// the full-width '＜', so the text cannot open a colour or size tag. Multi-byte GBK characters
// are never touched ('<' is never a trail byte).
std::string EscapeOutsideText(std::string_view text);
// A button of the skinned dialogs: frame 0 of `image`, a click that sends `code` to the dialog,
// the two button sounds, an optional caption in `captionColour`, drawn just above the dialog and
// moving with it. Null when the engine does not take it.
engine::Button* MakeDialogButton(engine::DialogBase* dialog, const char* image, uint32_t code,
                                 const char* caption = nullptr, uint32_t captionColour = 0);


// The boxes' title line: the title canvas cleared, then the title in "宋体" 12 at (5, 6).
void DrawBoxTitle(engine::TextEntity* canvas, const char* title);

// Takes the typed text a CRichNoticeBox put into its OK event's wparam and frees it; an empty
// string for a null wparam. Receivers of that event call it exactly once.
std::string TakeNoticeText(uintptr_t wparam);

class CSysInfoBox : public engine::DialogBase {
 public:
  // The address builder (GameApp's signed-address rule) and the browser opener the OK button
  // uses. The defaults are the application's builder and plat::OpenUrl; tests put in fakes.
  using UrlBuilder = std::function<std::string(const std::string& link, int withSign)>;
  using UrlOpener = std::function<bool(const std::string& url)>;
  static void SetUrlHandlers(UrlBuilder builder, UrlOpener opener);

  ~CSysInfoBox() override;
  int HandleEvent(const engine::EngineEvent* ev) override;
  void DrawTitle() override;
  void SetTitle(const char* text) override;
  // Moves and stacks the box's body, which carries every part.
  void MoveTo(double x, double y) override;
  void SetZ(double z) override;

  virtual void Create(const char* text, const engine::EngineEvent* okEvent,
                      const engine::EngineEvent* cancelEvent, int seconds, int flags,
                      const char* face, const char* okImage, const char* cancelImage);
  virtual void CreateButtons(const engine::EngineEvent* okEvent,
                             const engine::EngineEvent* cancelEvent, const char* okImage,
                             const char* cancelImage);
  virtual engine::Button* MakeOkButton(const char* image);
  virtual engine::Button* MakeCancelButton(const char* image);
  virtual void MakeCloseButton();
  virtual void StartCountdown(int seconds);
  virtual void DrawFace(const char* face);
  // 1 when the box has set the text area itself; 0 leaves the default rule to Create.
  virtual int MeasureText(engine::TextEntity* canvas, const char* text, int fontSize);
  virtual void DrawText(engine::TextEntity* canvas, const char* text);
  virtual int GetButtonHeight();
  virtual int GetTextHeight() { return textHeight_; }
  virtual int GetTextWidth() { return textWidth_; }
  virtual int GetTextColumns() { return kBoxTextColumns; }
  virtual int GetTextRows() { return kBoxTextRows; }
  virtual int GetFaceWidth() { return faceWidth_; }
  virtual int GetFontSize();
  virtual int GetMargin() { return GetFontSize() * 3 / 2; }
  virtual int GetLineGap() { return GetFontSize(); }
  virtual std::string GetTemplateName() { return kBoxTemplate; }
  virtual std::string GetTitle();
  virtual void OnCountdownTick();
  virtual void OnOk();
  virtual void OnCancel();
  virtual void SetLink(const char* url, int withSign);
  // Whether the box draws its close button (the notice boxes with a face have none).
  virtual bool HasCloseButton() { return true; }

  int GetSeconds() const { return seconds_; }
  int GetFlags() const { return flags_; }
  bool HasAnswered() const { return answered_; }
  engine::Button* GetOkButton() const { return okButton_; }
  engine::Button* GetCancelButton() const { return cancelButton_; }
  engine::Button* GetCloseButton() const { return closeButton_; }
  engine::PictureEntity* GetFace() const { return face_; }
  engine::TextEntity* GetNumber() const { return number_; }
  engine::TextEntity* GetTextCanvas() const { return text_; }
  const std::string& GetLink() const { return link_; }
  const std::string& GetTitleText() const { return title_; }
  const engine::EngineEvent& GetOkEvent() const { return okEvent_; }
  const engine::EngineEvent& GetCancelEvent() const { return cancelEvent_; }

 protected:
  void SetTextArea(int width, int height) {
    textWidth_ = width;
    textHeight_ = height;
  }
  // Claims the box's one answer: false when it has answered already. Stops the ticks.
  bool BeginAnswer();
  // Sends ev (when it has a code) and destroys the box.
  void FinishAnswer(const engine::EngineEvent& ev);
  void SetSecondsOnly(int seconds) { seconds_ = seconds; }
  void DrawNumber();
  // A button of `image` whose click sends `code` to the box, with the hover and press sounds,
  // stacked above the box and hanging under it.
  engine::Button* MakeButton(const char* image, uint32_t code);

 private:
  int seconds_ = 0;
  engine::TextEntity* number_ = nullptr;
  engine::Button* okButton_ = nullptr;
  engine::Button* cancelButton_ = nullptr;
  engine::Button* closeButton_ = nullptr;
  engine::PictureEntity* face_ = nullptr;
  engine::TextEntity* text_ = nullptr;
  int flags_ = 0;
  int textWidth_ = 0;
  int textHeight_ = 0;
  int faceWidth_ = 0;
  engine::EngineEvent okEvent_{};
  engine::EngineEvent cancelEvent_{};
  std::string link_;
  int linkSigned_ = 0;
  std::string title_;
  bool answered_ = false;
};

// Another player asks to see this player's cards: the name in red, "请求看牌!", two separator
// lines, the face on its avatar background, and the "同意"/"拒绝" buttons.
class CSeeCardsRequestBox : public CSysInfoBox {
 public:
  std::string GetTemplateName() override { return kNoticeTemplate; }
  std::string GetTitle() override { return std::string(); }
  bool HasCloseButton() override { return false; }
  int MeasureText(engine::TextEntity* canvas, const char* text, int fontSize) override;
  void DrawText(engine::TextEntity* canvas, const char* text) override;
  void DrawFace(const char* face) override;

  virtual void Setup(const char* name, const char* face, const engine::EngineEvent* okEvent,
                     const engine::EngineEvent* cancelEvent);
  virtual engine::Button* MakeAcceptButton();
  virtual engine::Button* MakeRejectButton();

  int GetNameLength() const { return nameLength_; }

 protected:
  int nameLength_ = 0;
};

// A text with an input field under it (the forced-quit request): OK hands the typed text to the
// OK event's receiver in wparam (see TakeNoticeText).
class CRichNoticeBox : public CSysInfoBox {
 public:
  int MeasureText(engine::TextEntity* canvas, const char* text, int fontSize) override;
  void DrawText(engine::TextEntity* canvas, const char* text) override;
  void OnOk() override;

  virtual void Setup(const char* text, const engine::EngineEvent* okEvent,
                     const engine::EngineEvent* cancelEvent, int lines);
  virtual void SetMaxInputLength(int bytes);

  engine::EditBox* GetInput() const { return input_; }
  int GetInputLines() const { return lines_; }

 private:
  engine::EditBox* input_ = nullptr;
  int lines_ = 3;
};

// Another player asks to leave the hand: the name, "请求退出!", the reason, the face and the
// "同意"/"拒绝" buttons; a countdown nobody sees answers "no" when it runs out.
class CQuitRequestBox : public CSeeCardsRequestBox {
 public:
  int MeasureText(engine::TextEntity* canvas, const char* text, int fontSize) override;
  void DrawText(engine::TextEntity* canvas, const char* text) override;
  void StartCountdown(int seconds) override;

  virtual void Setup(const char* name, const char* reason, const char* face,
                     const engine::EngineEvent* okEvent, const engine::EngineEvent* cancelEvent,
                     int seconds);
  virtual engine::Button* MakeAgreeButton();

  const std::string& GetReason() const { return reason_; }

 private:
  using CSeeCardsRequestBox::Setup;
  std::string reason_;
};
