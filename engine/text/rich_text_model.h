// RichTextModel: the item list of a rich text box without its canvases. Markup text becomes one
// RichTextItem per character or embedded object; items are laid out into bottom-aligned lines
// inside a text area, old lines are dropped beyond a line limit, and the caret, selection,
// hit tests, copying and scrolling work on content coordinates. Embedded objects and link
// carriers are made through a RichTextHost, so the model runs without entities in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/block_pool.h"

namespace engine {

// Item flags.
enum : uint32_t {
  ITEM_CHAR = 0x1,
  ITEM_DBCS = 0x2,
  ITEM_OBJECT = 0x8,
  ITEM_ITALIC = 0x10,
  ITEM_UNDERLINE = 0x20,
  ITEM_BOLD = 0x80,
  ITEM_TEXT_LINK = 0x100,
  ITEM_BUTTON = 0x200,
  ITEM_LINK_START = 0x400,
  ITEM_LINK_END = 0x800,
  ITEM_NEWLINE = 0x1000,
  ITEM_LINK = 0x2000,
  ITEM_NO_DRAW = 0x4000,
  ITEM_HIDDEN = 0x8000,
};

// Box style flags.
enum : uint32_t {
  RTB_SCROLLBARS = 0x1,
  RTB_AUTOSCROLL = 0x2,
  RTB_SELECTABLE = 0x4,
  RTB_EXTRA_PART = 0x8,
  RTB_BACK_IMAGE = 0x100,
  RTB_BACK_COLOUR = 0x200,
  RTB_LINKS = 0x400,
  RTB_URL_LOAD = 0x800,
  RTB_SINGLE_LINE = 0x2000,
  RTB_CARET = 0x4000,
  RTB_AUTO_HEIGHT = 0x8000,
  RTB_PASSWORD = 0x10000,
  RTB_RENDER_NOW = 0x20000,
  RTB_HISTORY = 0x40000,
  RTB_HIDE_ON_BLUR = 0x80000,
  RTB_SUBMIT_ON_CHANGE = 0x100000,
};

// One character or one embedded object.
struct RichTextItem {
  int32_t x;
  int32_t y;
  uint16_t width;
  uint16_t height;
  int32_t lineTop;
  int32_t spacing;
  uint32_t flags;
  uint32_t code;  // character bytes (lead byte low), or the object's id
  uint32_t colour;
  const char* face;  // a slot of the face table, or null
  RichTextItem* next;
};

// What the model needs of the engine for embedded objects and links. Every maker returns the
// new object's id, or 0 when its image does not exist.
class RichTextHost {
 public:
  virtual ~RichTextHost() = default;
  virtual uint32_t MakePicture(const std::string& image, int32_t frame, int32_t w, int32_t h) = 0;
  virtual uint32_t MakeAnimation(const std::string& image, int32_t w, int32_t h) = 0;
  virtual uint32_t MakeButton(const std::string& image, const std::string& url, int32_t w,
                              int32_t h) = 0;
  // A link carrier with an optional tip picture (empty: none).
  virtual uint32_t MakeLink(const std::string& url, const std::string& tipImage) = 0;
  // Size of an existing object; false when it is gone.
  virtual bool ObjectSize(uint32_t id, int32_t* w, int32_t* h) = 0;
  // What the object stands for when copied; empty when it is gone.
  virtual std::string ObjectPlainText(uint32_t id) = 0;
  virtual void DestroyObject(uint32_t id) = 0;
  // Opens an address that passed the box's openable check.
  virtual bool OpenUrl(const std::string& url);
  // The desktop clipboard's text (GBK); empty when it holds none.
  virtual bool SetClipboardText(const std::string& text);
  virtual std::string GetClipboardText();
  // A box whose height follows its content (RTB_AUTO_HEIGHT) is made as high as the content;
  // true when it was, and the view then need not scroll.
  virtual bool FitAreaToContent() { return false; }
};

// Where the caret is drawn, relative to the text area's top-left corner.
struct CaretPlace {
  int32_t x = 0;
  int32_t bottom = 0;
  int32_t height = 0;
};

// Where a render puts its pixels. Coordinates are those of the text area (top-left 0, 0).
class RichTextPainter {
 public:
  virtual ~RichTextPainter() = default;
  // Starts a render: when saveCache is set the area's pixels are first kept in the cache; then
  // the area is cleared and the embedded objects are taken off it.
  virtual void BeginRender(bool saveCache) = 0;
  // Draws a character item's text with its top-left corner at (x, y).
  virtual void DrawGlyph(const RichTextItem& item, int32_t x, int32_t y,
                         const std::string& text) = 0;
  // Copies a w x h block kept by the last render's cache back into the area.
  virtual void CopyFromCache(int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t w,
                             int32_t h) = 0;
  // Shows an embedded object with its top-left corner at (x, y).
  virtual void PlaceObject(uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h) = 0;
};

// What a scroll bar of the box shows; needed tells whether the content overflows the view.
struct ScrollBarState {
  bool needed = false;
  double position = 0;
  double page = 0;
  double total = 0;
};

class RichTextModel {
 public:
  static constexpr int32_t kMaxFaces = 20;
  static constexpr int32_t kFaceSize = 32;

  explicit RichTextModel(RichTextHost* host = nullptr);
  virtual ~RichTextModel();
  RichTextModel(const RichTextModel&) = delete;
  RichTextModel& operator=(const RichTextModel&) = delete;

  // --- setup and current style ---
  void SetStyle(uint32_t style) { style_ = style; }
  uint32_t GetStyle() const { return style_; }
  void EnableLinks(bool on);
  // Sizes the text area and lays the whole text out again.
  void SetArea(int32_t width, int32_t height);
  int32_t GetAreaWidth() const { return areaWidth_; }
  int32_t GetAreaHeight() const { return areaHeight_; }
  void SetTextColor(uint32_t colour) { colour_ = colour; }
  uint32_t GetTextColor() const { return colour_; }
  void SetFontSize(int32_t size) { fontSize_ = size; }
  int32_t GetFontSize() const { return fontSize_; }
  void SetFace(const char* face);
  const char* GetFace() const { return face_; }
  void SetItemStyle(uint32_t flags) { itemStyle_ = flags; }
  uint32_t GetItemStyle() const { return itemStyle_; }
  void SetLineGap(int32_t pixels) {
    lineGap_ = -static_cast<double>(pixels < 0 ? -pixels : pixels);
  }
  void SetCharSpacing(int32_t pixels) { charSpacing_ = pixels < 0 ? -pixels : pixels; }
  void SetMaxFontSize(int32_t n) { maxFontSize_ = n; }
  void SetBottomSpace(int32_t n) { bottomSpace_ = n; }
  void SetMaxLines(int32_t n);
  // Registers a face name; false when the table is full. Names are cut to 31 bytes.
  bool AddFont(const char* face);
  int32_t GetFaceCount() const { return faceCount_; }
  const char* FaceSlot(int32_t i) const { return faces_[i]; }

  // --- text ---
  // Adds markup text at the end, or before the caret in a caret box (replacing a selection).
  virtual void AppendText(const char* markup);
  // Adds text as it stands: no tag or escape is read (pasted text).
  void AppendPlainText(const char* text);
  virtual void ParseMarkup(const char* markup);
  virtual int ParseTag(const std::string& tag);
  virtual int ParseObjectTag(const std::string& tag);
  virtual int OnUrlLoad(const char* text, const char* url, int32_t value, const char* extra);
  // Adds the character at p to the pending chain; bytes used (0 at a lone lead byte at the end).
  int AddChar(const char* p);
  void AppendItem(RichTextItem* item);
  void FlushItems();
  // Adds a ready-made object item (an object id with its size).
  void AppendObject(uint32_t objectId);
  virtual void Clear();

  // --- layout ---
  RichTextItem* CutAt(RichTextItem* item);
  void AppendChain(RichTextItem* chain);
  void RelayoutAll();
  void Recount();
  void TrimLines();
  RichTextItem* NextVisible(RichTextItem* item);
  RichTextItem* ItemAtY(int32_t y) const;
  RichTextItem* LastOnLine(RichTextItem* item) const;
  RichTextItem* PreviousItem(RichTextItem* item) const;
  RichTextItem* ItemAtIndex(int32_t index) const;
  void FitAndScroll();
  // Where an insertion goes: the end in a box without a caret, the selection's place in a caret
  // box (deleted first). True when a selection was replaced.
  bool BeginInsertion();

  // --- items ---
  void DeleteRange(RichTextItem* from, RichTextItem* to);
  void DeleteItem(RichTextItem* item) { DeleteRange(item, item ? item->next : nullptr); }
  void DeleteItemAt(int32_t index) { DeleteItem(ItemAtIndex(index)); }
  void DeleteBackward();
  void DeleteForward();
  void RemoveObjectItem(uint32_t objectId, bool destroyObject);
  void HideItemAt(int32_t index);
  void ShowItemAt(int32_t index);
  void ShowAllItems();

  // --- hit tests (content coordinates) ---
  RichTextItem* ItemAt(int32_t x, int32_t y) const;
  RichTextItem* CaretItemAt(int32_t x, int32_t y) const;
  RichTextItem* SelectionItemAt(int32_t x, int32_t y) const;
  // The link carrier of the run that holds the item; 0 when none.
  uint32_t LinkObjectOf(const RichTextItem* item) const;

  // --- caret and selection ---
  void PlaceCaret(RichTextItem* item);
  void HideCaret() { caretShown_ = false; }
  bool CaretShown() const { return caretShown_; }
  const CaretPlace& GetCaretPlace() const { return caretPlace_; }
  RichTextItem* GetCaretItem() const { return caretItem_; }
  void CaretLeft();
  void CaretRight();
  void CaretUp();
  void CaretDown();
  void SelectRange(RichTextItem* from, RichTextItem* to);
  void ClearSelection();
  void SelectAll();
  void SelectWord(int32_t x, int32_t y);
  bool HasSelection() const { return selectionStart_ != nullptr; }
  RichTextItem* SelectionStart() const { return selectionStart_; }
  RichTextItem* SelectionEnd() const { return selectionEnd_; }
  // Mouse selection on content points: press, drag, release, double click.
  void BeginMouseSelection(int32_t x, int32_t y);
  void DragMouseSelection(int32_t x, int32_t y);
  void EndMouseSelection() { selecting_ = false; }
  void DoubleClickAt(int32_t x, int32_t y);
  bool Selecting() const { return selecting_; }
  // The selected text as it is copied; empty in a password box or during a mouse selection.
  std::string SelectionText() const;
  // Copies the selection to the clipboard; false when nothing was placed there.
  bool CopySelection();
  // Inserts the clipboard's text as plain text.
  void PasteText();

  // --- links ---
  // Opens an http or https address through the host; any other text is refused (false).
  virtual bool OpenLink(const char* url);
  bool OpenTextLink(const RichTextItem* item);

  // --- scrolling ---
  void ScrollTo(int32_t pos);
  void ScrollUp();
  void ScrollDown();
  void ScrollToEnd();
  void RefreshScroll();
  int32_t ScrollX() const { return scrollX_; }
  int32_t ScrollY() const { return scrollY_; }

  // --- drawing ---
  // Walks the items inside the view in drawing order; x and y are relative to the text area.
  void ForEachVisible(const std::function<void(const RichTextItem&, int32_t, int32_t)>& fn) const;
  // The text drawn for a character item ("*" per byte in a password box).
  std::string DisplayText(const RichTextItem& item) const;
  // A redraw was asked for since the last TakeRedraw.
  bool TakeRedraw();
  // Draws the items inside the view. With useCache, characters that were inside the last
  // render's view and stay inside this one are copied from the cache instead of drawn (never in
  // a caret box, nor after a sideways scroll).
  void Render(RichTextPainter& painter, bool useCache);
  ScrollBarState VerticalBarState() const;
  ScrollBarState HorizontalBarState() const;

  // --- state ---
  RichTextItem* FirstItem() const { return firstItem_; }
  RichTextItem* LastItem() const { return lastItem_; }
  int32_t GetItemCount() const { return itemCount_; }
  int32_t GetLineCount() const { return lineCount_; }
  int32_t OriginY() const { return originY_; }
  uint32_t GetContentHeight() const { return contentHeight_; }
  uint32_t GetContentWidth() const { return contentWidth_; }
  int32_t LayoutX() const { return layoutX_; }
  int32_t LayoutY() const { return layoutY_; }
  // Line gap under an item's line, in pixels.
  int32_t GapOf(const RichTextItem& item) const;
  static std::string CharBytes(const RichTextItem& item);

 protected:
  void RequestRedraw() { redrawPending_ = true; }
  void FreeItem(RichTextItem* item);
  RichTextItem* FreeRange(RichTextItem* from, RichTextItem* to);
  // A zeroed item from the pool; null without memory (callers check).
  RichTextItem* NewItem();
  const char* FaceSlotFor(const char* face);
  void AddLinkRun(const std::string& url, const std::string& text, const std::string& tip);
  int32_t LineAdvance(int32_t top, int32_t height) const;
  void LayoutItems(int32_t x, int32_t y, RichTextItem* first);
  void LayoutSingleLine(int32_t x, int32_t y, RichTextItem* first);
  void RemoveFirstLine();
  void UpdateSelection();
  void Forget(RichTextItem* item);
  static int32_t CountChain(const RichTextItem* chain) {
    int32_t n = 0;
    for (; chain; chain = chain->next) ++n;
    return n;
  }

  RichTextHost* host_;
  uint32_t style_ = RTB_BACK_COLOUR | RTB_AUTOSCROLL;
  int32_t maxLines_ = 1000;
  int32_t lineCount_ = 0;
  int32_t itemCount_ = 0;
  int32_t maxFontSize_ = 1000;
  int32_t bottomSpace_ = 0;
  double lineGap_ = 0.2;
  int32_t charSpacing_ = 0;
  std::map<const RichTextItem*, uint32_t> linkMap_;
  RichTextItem* pendingHead_ = nullptr;
  RichTextItem* pendingTail_ = nullptr;
  int32_t pendingCount_ = 0;
  int32_t insertedCount_ = 0;  // items put in by the running append
  bool redrawPending_ = false;
  int32_t areaWidth_ = 0;
  int32_t areaHeight_ = 0;
  int32_t originY_ = 0;
  int32_t scrollX_ = 0;
  int32_t scrollY_ = 0;
  uint32_t contentHeight_ = 0;
  uint32_t contentWidth_ = 0;
  std::unique_ptr<BlockPool> itemPool_;
  int32_t fontSize_ = 14;
  char face_[kFaceSize] = {};
  uint32_t colour_ = 0x010101;
  uint32_t itemStyle_ = 0;
  int32_t layoutX_ = 0;
  int32_t layoutY_ = 0;
  int32_t lineHeight_ = 0;
  RichTextItem* lineFirst_ = nullptr;  // first item of the unfinished last line
  RichTextItem* firstItem_ = nullptr;
  RichTextItem* lastItem_ = nullptr;
  RichTextItem* caretItem_ = nullptr;
  bool caretShown_ = false;
  CaretPlace caretPlace_;
  RichTextItem* selectionStart_ = nullptr;
  RichTextItem* selectionEnd_ = nullptr;
  int32_t anchorX_ = 0, anchorY_ = 0, pointX_ = 0, pointY_ = 0;
  bool selecting_ = false;
  char faces_[kMaxFaces][kFaceSize] = {};
  int32_t faceCount_ = 0;
  // The last render, for reusing its pixels.
  int32_t lastRenderScrollY_ = 0xF000000;
  int32_t lastRenderScrollX_ = 0;
  int32_t lastDrawnX_ = 0;  // x and line top of the last item the last render looked at
  int32_t lastDrawnY_ = -1;
  // Saved style of the markup parse that is running.
  int32_t savedSize_ = 0;
  char savedFace_[kFaceSize] = {};
  uint32_t savedColour_ = 0;
  uint32_t savedItemStyle_ = 0;
};

}  // namespace engine
