// RichTextBox: the widget for running text with inline markup. Its item list, layout, caret,
// selection and scrolling live in a RichTextModel; the box gives the model its canvases (the
// background as its body, the text area over it, the selection highlight and the caret), makes
// the pictures, animations, buttons and link carriers that the markup asks for as entities,
// draws the visible items through the font engine with a deferred render and a pixel cache,
// turns input events into model operations, blinks the caret on the engine clock, places the
// input method's composition window at the caret, and shows or hides its scroll bar.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/rect.h"
#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"
#include "engine/objects/link_object.h"
#include "engine/text/rich_text_model.h"

namespace engine {

class InlineObject;
class ScrollBar;
class TextEntity;

// Command codes the box answers (besides the input codes).
inline constexpr uint32_t kRichTextRender = 80000002;    // the deferred render
inline constexpr uint32_t kRichTextCopy = 80000003;      // copy the selection
inline constexpr uint32_t kRichTextPoint = 80000004;     // a point in lparam (InputState)
inline constexpr uint32_t kRichTextClear = 80000005;     // empty the box
inline constexpr uint32_t kRichTextOpenText = 80000006;  // wparam: a text-link item
inline constexpr uint32_t kRichTextAppend = 80000008;    // wparam: a heap text (new char[])

class RichTextBox : public ControlBase, public RichTextHost, public LinkTipHost {
 public:
  RichTextBox();
  ~RichTextBox() override;

  // --- entity overrides ---
  void MoveTo(double x, double y) override;
  void MoveBy(double dx, double dy) override;
  void ScaleSize(double fx, double fy) override;
  // Dragging the background moves the box, whatever the argument.
  void EnableDrag(bool on) override;
  int HandleEvent(const EngineEvent* ev) override;

  // --- creation and style ---
  // Builds the canvases, applies the style, sizes the text area and empties the box. The box
  // must be registered first.
  virtual void Create(int32_t width, int32_t height, uint32_t style, uint32_t extra);
  void SetBoxStyle(uint32_t style);
  uint32_t GetBoxStyle() const { return model_->GetStyle(); }
  uint32_t GetExtra() const { return extra_; }
  // Hook for derived boxes: called by SetBoxStyle with RTB_EXTRA_PART.
  virtual void CreateExtraPart() {}
  virtual void CreateScrollBar();
  // With links on, presses reach the box so that its links can be clicked.
  void EnableLinks(bool on);
  void EnableSelection(bool on);

  // --- geometry, background ---
  virtual void RedrawBackground();
  // Places the text area (and a shown scroll bar) for a box of w x h and lays the text out.
  virtual void ResizeContent(int32_t w, int32_t h);
  virtual void Repaint() { RequestRedraw(); }
  virtual void SetMaxLines(int32_t n);
  virtual void SetBackgroundSize(int32_t w, int32_t h);
  virtual void SetBackgroundColor(uint32_t colour);
  virtual void SetBackgroundImage(const char* name);
  virtual void DrawBackgroundImage(ImageRef image, int32_t x, int32_t y, int32_t w, int32_t h);
  // Moves the text area's centre by (x, y) from the box's centre.
  void SetMargins(int32_t x, int32_t y);
  Rect* GetTextRect(Rect* out) const;
  void SyncCanvasRect();
  void UpdateObjectClips();
  // Tells every embedded object the text area's size and takes its size again.
  void ResizeEmbeddedControls();

  // --- current style (for text added afterwards) ---
  void SetTextColor(uint32_t colour);
  uint32_t GetTextColor() const { return model_->GetTextColor(); }
  void SetFontSize(int32_t size) { model_->SetFontSize(size); }
  int32_t GetFontSize() const { return model_->GetFontSize(); }
  void SetLineGap(int32_t pixels) { model_->SetLineGap(pixels); }
  void SetCharSpacing(int32_t pixels) { model_->SetCharSpacing(pixels); }
  void SetMaxFontSize(int32_t n) { model_->SetMaxFontSize(n); }
  virtual bool AddFont(const char* face) { return model_->AddFont(face); }

  // --- queries ---
  virtual int32_t GetAreaWidth() const { return model_->GetAreaWidth(); }
  virtual int32_t GetAreaHeight() const { return model_->GetAreaHeight(); }
  // The depth given to embedded objects when they are made.
  virtual double GetObjectZ() const;
  virtual int32_t GetItemCount() const { return model_->GetItemCount(); }
  uint32_t GetContentHeight() const { return model_->GetContentHeight(); }
  TextEntity* GetBackgroundCanvas() const { return background_; }
  TextEntity* GetTextCanvas() const { return text_; }
  TextEntity* GetSelectionCanvas() const { return selection_; }
  TextEntity* GetCaretCanvas() const { return caret_; }
  ScrollBar* GetVerticalBar() const { return verticalBar_; }
  ScrollBar* GetHorizontalBar() const { return horizontalBar_; }
  bool IsVerticalBarShown() const { return verticalBarShown_; }
  bool IsHorizontalBarShown() const { return horizontalBarShown_; }
  Entity* GetExtraPart() const { return extraPartId_ ? FindObjectById(extraPartId_) : nullptr; }
  // The item list with its layout, caret and selection. A caller that changes it directly
  // follows with RequestRedraw (or SyncModel) so that the box shows the change.
  RichTextModel& Model() { return *model_; }
  const RichTextModel& Model() const { return *model_; }

  // --- text and items ---
  // Frees the heap text (new char[]) after appending it.
  virtual void AppendTextAndFree(char* markup);
  virtual void AppendText(const char* markup);
  // Pasted or typed text that must not be read as markup.
  virtual void AppendPlainText(const char* text);
  // Adds a ready-made embedded object (registered with any creator) as one item.
  virtual void AppendObject(InlineObject* obj);
  virtual void FitAndScroll();
  // Asks for a render: at once with RTB_RENDER_NOW, otherwise 5 ms later (requests meanwhile
  // collapse into that one render).
  virtual void RequestRedraw();
  virtual void DeleteBackward();
  virtual void DeleteForward();
  virtual void DeleteItemAt(int32_t index);
  virtual void DeleteRange(RichTextItem* from, RichTextItem* to);
  virtual void DeleteItem(RichTextItem* item);
  virtual void RemoveObjectItem(uint32_t objectId, bool destroyObject);
  virtual void HideItemAt(int32_t index);
  virtual void ShowItemAt(int32_t index);
  virtual void ShowAllItems();
  void RelayoutAll();
  virtual void Clear();
  virtual void TrimLines();

  // --- input, selection, links ---
  virtual void UpdateScrollBars();
  // Opens an http or https address; anything else is refused (false).
  virtual bool OpenLink(const char* url);
  bool OpenTextLink(const RichTextItem* item);
  virtual void LineUp();
  virtual void LineDown();
  virtual void OnPointCommand(int32_t /*x*/, int32_t /*y*/) {}
  // Pointer handlers take engine coordinates.
  virtual void OnMouseMove(int32_t x, int32_t y);
  virtual void OnDragMove(int32_t x, int32_t y);
  virtual void OnLeftDown(int32_t x, int32_t y);
  virtual void OnLeftUp(int32_t x, int32_t y);
  virtual void OnKey(uint32_t key, uint32_t flags);
  virtual void OnDoubleClick(int32_t x, int32_t y);
  virtual void OnFocusLost();
  virtual void CreateCaret();
  virtual void PlaceCaret(RichTextItem* item);
  virtual void HideCaret();
  void SetCaretColor(uint32_t colour);
  void CaretLeft();
  void CaretRight();
  void CaretUp();
  void CaretDown();
  virtual void ShowHandCursor();
  virtual void HideHandCursor();
  void ClearSelection();
  void SelectAll();
  void SelectRange(RichTextItem* from, RichTextItem* to);
  bool CopySelection();
  void PasteText();
  void ScrollTo(int32_t pos);
  void ScrollToEnd();
  void RefreshScroll();
  // Engine point to content point.
  void ToContentPoint(int32_t* x, int32_t* y) const;

  // --- drawing ---
  virtual void Render(bool useCache);
  bool RedrawPending() const { return redrawPending_; }
  uint32_t LastRenderTime() const { return lastRenderTime_; }
  // Shows what the model changed: a redraw it asked for, the selection, the caret.
  void SyncModel();

  // --- RichTextHost: objects the markup asks for ---
  uint32_t MakePicture(const std::string& image, int32_t frame, int32_t w, int32_t h) override;
  uint32_t MakeAnimation(const std::string& image, int32_t w, int32_t h) override;
  uint32_t MakeButton(const std::string& image, const std::string& url, int32_t w,
                      int32_t h) override;
  uint32_t MakeLink(const std::string& url, const std::string& tipImage) override;
  bool ObjectSize(uint32_t id, int32_t* w, int32_t* h) override;
  std::string ObjectPlainText(uint32_t id) override;
  void DestroyObject(uint32_t id) override;
  using EngineObject::DestroyObject;

  // With RTB_AUTO_HEIGHT the box takes the content's height, its top edge staying in place,
  // while that leaves the box lower than the screen less its own height.
  bool FitAreaToContent() override;

  // --- LinkTipHost ---
  Entity* GetLinkTipCanvas() const override;

 protected:
  // A derived box puts in its own model, made with this box as its host, before Create.
  void SetModel(std::unique_ptr<RichTextModel> model);
  // The part a derived box makes in CreateExtraPart; the box destroys it when a later style
  // lacks RTB_EXTRA_PART. Kept by id, so a part its maker removed is simply gone.
  void SetExtraPart(Entity* part) { extraPartId_ = part ? part->GetId() : 0; }
  // Whether Ctrl is held (copy and paste keys).
  virtual bool ControlHeld() const;

 private:
  class Painter;
  friend class Painter;

  // Subscribes (or drops) an input code on the box and on the text canvas, so that input over
  // the text area reaches the box as well as input over its background.
  void SubscribeInput(uint32_t code);
  void UnsubscribeInput(uint32_t code);
  void EnginePoint(const EngineEvent* ev, int32_t* x, int32_t* y) const;
  void DetachObjects();
  // Sends the container-size event for a w x h area to every embedded object and takes the
  // objects' sizes into their items.
  void TellEmbeddedArea(int32_t w, int32_t h);
  // What a shown scroll bar takes from the text area (0 without one).
  int32_t ShownBarWidth() const;
  int32_t ShownBarHeight() const;
  void PaintSelection();
  void ApplyCaret();
  void PrepareObject(Entity* obj, double z);
  void DestroyBar(ScrollBar** bar);
  // The picture named by a string setting of the core, or the given default name.
  ImageRef BarImage(int key, const char* fallback);

  std::unique_ptr<RichTextModel> model_;
  TextEntity* background_ = nullptr;
  TextEntity* text_ = nullptr;
  TextEntity* selection_ = nullptr;
  TextEntity* caret_ = nullptr;
  uint32_t extra_ = 0;
  bool redrawPending_ = false;
  bool rendering_ = false;
  bool tearingDown_ = false;
  bool fitting_ = false;
  uint32_t lastRenderTime_ = 0;
  int32_t boxWidth_ = 0;
  int32_t boxHeight_ = 0;
  std::string backgroundImage_;
  int32_t marginX_ = 0;
  int32_t marginY_ = 0;
  std::vector<uint32_t> pixelCache_;
  std::vector<uint32_t> shownObjects_;
  uint32_t hoveredLink_ = 0;
  ScrollBar* verticalBar_ = nullptr;
  ScrollBar* horizontalBar_ = nullptr;
  uint32_t extraPartId_ = 0;
  bool verticalBarShown_ = false;
  bool horizontalBarShown_ = false;
  uint32_t caretColour_ = 0;
};

}  // namespace engine
