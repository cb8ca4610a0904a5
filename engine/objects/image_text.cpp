/*
 * Draws text from pictures of characters. GlyphLayout maps one- and two-byte characters to image
 * records, measures a text and places its glyphs; ImageText paints the result on a canvas it holds
 * as its body and aligns that canvas to its own position. NumberText turns a number and an
 * optional suffix into such a text and can count towards a target through a timed action. Create
 * has to come before SetText, which does nothing without a canvas, and glyphs have to be added
 * before the text that uses them is set.
 */
#include "engine/objects/image_text.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/game_core.h"
#include "engine/objects/text_entity.h"
#include "engine/objects/timed_action.h"

namespace engine {

namespace {

bool IsLead(char c) {
  return static_cast<unsigned char>(c) > 0x80;
}

// Bytes of the character at p: 2 for a lead byte followed by a byte, else 1.
int CharBytes(const char* p) {
  // A lead byte just before the terminator counts as one byte, so stepping by this length never
  // passes the end of the text.
  return IsLead(p[0]) && p[1] != '\0' ? 2 : 1;
}

}  // namespace

// Bytes 0xB0 0xA1 give 176 * 256 + 161 = 45217. Lead bytes start at 0x81, so a two-byte key cannot
// equal a one-byte key.
uint32_t GlyphKey(const char* character) {
  if (!character || !character[0]) return 0;
  const auto b0 = static_cast<unsigned char>(character[0]);
  if (CharBytes(character) == 1) return b0;
  return b0 * 256u + static_cast<unsigned char>(character[1]);
}

void GlyphLayout::Configure(int32_t glyphWidth, int32_t glyphHeight, uint32_t flags) {
  width_ = glyphWidth;
  height_ = glyphHeight;
  flags_ = flags;
}

void GlyphLayout::AddGlyph(const char* character, const GlyphRecord& record) {
  if (!character) return;
  glyphs_[GlyphKey(character)] = record;
}

void GlyphLayout::AddStrip(const char* characters, const ImageRef& strip, int32_t frameCount) {
  if (!characters || !strip.image) return;
  const bool proportional = (flags_ & kGlyphProportional) != 0;
  int32_t g = 0;
  // Frames are paired with characters, not bytes, and pairing stops when either runs out.
  for (const char* p = characters; *p && g < frameCount; ++g) {
    const int n = CharBytes(p);
    GlyphRecord r = strip;
    r.frame = g;
    if (n == 1 && !proportional) r.width = strip.width / 2;
    char ch[3] = {p[0], n == 2 ? p[1] : '\0', '\0'};
    AddGlyph(ch, r);
    p += n;
  }
}

const GlyphRecord* GlyphLayout::Find(uint32_t key) const {
  auto it = glyphs_.find(key);
  return it == glyphs_.end() ? nullptr : &it->second;
}

// No spacing follows the last character. With fixed cells 20 wide and spacing 4, a one-byte and
// then a two-byte character measure 10 + 2 + 20 = 32.
int32_t GlyphLayout::MeasureWidth(const char* text) const {
  if (!text) return 0;
  const bool proportional = (flags_ & kGlyphProportional) != 0;
  int32_t w = 0;
  for (const char* p = text; *p;) {
    const int n = CharBytes(p);
    const bool last = p[n] == '\0';
    if (proportional) {
      const GlyphRecord* g = Find(GlyphKey(p));
      w += g ? g->width : (n == 2 ? width_ : width_ / 2);
      if (!last) w += spacing_;
    } else if (n == 2) {
      w += width_ + (last ? 0 : spacing_);
    } else {
      w += width_ / 2 + (last ? 0 : spacing_ / 2);
    }
    p += n;
  }
  return w;
}

std::vector<PlacedGlyph> GlyphLayout::Place(double x, double y, const char* text,
                                            uint32_t drawFlags) const {
  std::vector<PlacedGlyph> out;
  if (!text) return out;
  const int64_t len = static_cast<int64_t>(std::strlen(text));
  if (!(drawFlags & kGlyphDrawFromStart)) {
    // The length is in bytes and each byte takes half a cell, so run / 2 is the full width of a
    // fixed-cell text. For "1234" with width 20 and spacing 4, run is 96: centring shifts by 24,
    // and otherwise the text moves left by its whole 48.
    const int64_t run = static_cast<int64_t>(width_ + spacing_) * len;
    x -= static_cast<double>((drawFlags & kGlyphDrawCentred) ? run / 4 : run / 2);
  }
  const bool proportional = (flags_ & kGlyphProportional) != 0;
  for (const char* p = text; *p;) {
    const int n = CharBytes(p);
    const GlyphRecord* g = Find(GlyphKey(p));
    if (proportional) {
      if (g) {
        out.push_back({g, static_cast<int32_t>(x),
                       static_cast<int32_t>(y + height_ / 2 - g->height / 2), g->width, g->height});
        x += spacing_ + g->width;
      } else if (n == 2) {
        x += width_ + spacing_;
      } else {
        x += spacing_ / 2 + width_ / 2;
      }
    } else if (n == 2) {
      if (g) out.push_back({g, static_cast<int32_t>(x), static_cast<int32_t>(y), width_, height_});
      x += spacing_ + width_;
    } else {
      if (g)
        out.push_back({g, static_cast<int32_t>(x), static_cast<int32_t>(y), width_ / 2, height_});
      x += spacing_ / 2 + width_ / 2;
    }
    p += n;
  }
  return out;
}

// Returns the canvas centre: at widget x 100, a canvas 40 wide goes to 120 when left aligned, so
// that its left edge is at 100. The left flag wins if both are set.
double GlyphLayout::AlignedX(double widgetX, double canvasWidth) const {
  if (flags_ & kGlyphLeftAligned) return widgetX + canvasWidth / 2;
  if (flags_ & kGlyphRightAligned) return widgetX - canvasWidth / 2;
  return widgetX;
}

// The sign of step is ignored and 0 counts as 1. From 95 to 100 by 3 the results are 98, then 100
// with done set, never past the target. The 64-bit values keep the gap and the absolute step from
// overflowing.
CountStepResult CountStep(int32_t number, int32_t target, int32_t step) {
  int64_t s = std::llabs(static_cast<int64_t>(step));
  if (s == 0) s = 1;
  const int64_t gap = static_cast<int64_t>(target) - number;
  if (std::llabs(gap) <= s) return {target, true};
  return {static_cast<int32_t>(gap > 0 ? number + s : number - s), false};
}

void ImageText::Create(int32_t glyphWidth, int32_t glyphHeight, uint32_t flags) {
  layout_.Configure(glyphWidth, glyphHeight, flags);
  canvas_ = CreateText(glyphWidth, glyphHeight, 0xff00ff);
  if (canvas_) SetBody(canvas_, kLinkFollowAll);
}

void ImageText::AddGlyph(const char* character, const GlyphRecord* record) {
  if (record) layout_.AddGlyph(character, *record);
}

void ImageText::AddGlyphs(const char* characters, const char* imageName) {
  ImageRef ref;
  if (!GetImageRef(&ref, imageName, 0) || !ref.image) return;
  layout_.AddStrip(characters, ref, ref.image->frameCount);
}

void ImageText::SetText(const char* text) {
  if (!canvas_) return;
  const int32_t w = layout_.MeasureWidth(text);
  canvas_->ResizeCanvas(w, layout_.GlyphHeight());
  canvas_->Resize(w, layout_.GlyphHeight());
  canvas_->Clear();
  DrawGlyphs(canvas_, 0.0, 0.0, text, kGlyphDrawFromStart);
  // Has to follow the resize, because the aligned centre depends on the new canvas width.
  Align();
}

void ImageText::DrawGlyphs(TextEntity* target, double x, double y, const char* text,
                           uint32_t drawFlags) {
  if (!target) return;
  for (const PlacedGlyph& g : layout_.Place(x, y, text, drawFlags))
    target->DrawImage(g.glyph, g.x, g.y, g.width, g.height, 0.0, 1.0);
}

void ImageText::Align() {
  if (!canvas_) return;
  // The widget's own position, not its body's.
  canvas_->MoveTo(layout_.AlignedX(State().x, canvas_->GetWidth()), State().y);
  canvas_->Refresh();
}

void ImageText::MoveBy(double dx, double dy) {
  ControlBase::MoveBy(dx, dy);
  // Align places the canvas from the widget's new position, so a shift the canvas already got from
  // the base move is not added twice.
  Align();
}

void NumberText::CreateDigits(const char* imageName, uint32_t flags) {
  ImageRef ref;
  GetImageRef(&ref, imageName, 0);
  // One-byte characters fill half a cell, so a digit image 12 wide needs a cell of 24 to keep its
  // width.
  Create(2 * ref.width, ref.height, flags);
  for (int i = 0; i < 10; ++i) {
    ImageRef digit;
    GetImageRef(&digit, imageName, i);
    const char text[2] = {static_cast<char>('0' + i), '\0'};
    AddGlyph(text, &digit);
  }
}

void NumberText::SetNumber(int32_t n) {
  number_ = n;
  Redraw();
}

void NumberText::AddNumber(int32_t d) {
  number_ = static_cast<int32_t>(static_cast<int64_t>(number_) + d);
  Redraw();
}

// Does not redraw; the suffix appears the next time the number is drawn.
void NumberText::SetSuffix(const char* text) {
  suffix_ = text ? text : "";
  layout_.SetFlags(layout_.Flags() | kGlyphShowSuffix);
}

void NumberText::ClearSuffix() {
  layout_.SetFlags(layout_.Flags() & ~kGlyphShowSuffix);
  Redraw();
}

void NumberText::Redraw() {
  std::string text = std::to_string(number_);
  if (layout_.Flags() & kGlyphShowSuffix) text += suffix_;
  SetText(text.c_str());
}

namespace {

struct CountParams {
  int32_t target;
  int32_t step;
};

}  // namespace

// The target and step are stored in the action's own parameter block and done is copied, so the
// caller's event need not outlive the call. An interval of 0 takes the minimum action time.
void NumberText::CountTo(int32_t target, int32_t step, uint32_t interval, const EngineEvent* done) {
  ObjectModule* objects = GetObjectModule();
  TimedActionRunner* runner = TimedActionRunner::For(objects);
  if (!runner || !GetCore()) return;
  TimedAction* a = runner->NewAction();
  a->object = this;
  a->objectId = GetId();
  a->interval = interval == 0 ? GetMinActionTime() : interval;
  a->step = &NumberText::CountStepAction;
  if (done) a->completion = *done;
  auto* p = new (a->parameters) CountParams();
  p->target = target;
  p->step = step;
  GetCore()->PostEvent(kObjectModuleId, kMsgAddAction, reinterpret_cast<uintptr_t>(a), 0);
}

// Cancels by entity id alone, so it does not single out the counting action.
void NumberText::StopCounting() {
  CancelActionsOf(GetId());
}

int NumberText::CountStepAction(Entity* object, uint8_t* params, GameCore*, uint32_t) {
  auto* self = static_cast<NumberText*>(object);
  const auto* p = std::launder(reinterpret_cast<const CountParams*>(params));
  // Starts from the current number at each step, so a SetNumber during the count changes where it
  // goes on from.
  const CountStepResult r = CountStep(self->number_, p->target, p->step);
  self->SetNumber(r.number);
  return r.done ? 1 : 0;
}

}  // namespace engine
