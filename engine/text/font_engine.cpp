/*
 * Lays out GBK text with inline tags and draws it into a 32-bit canvas. DrawText takes each line
 * twice: a measuring pass finds its tallest glyph, then LineEnd rewinds byte index, pen and font
 * state, and a drawing pass sets the glyphs on a common bottom edge. MeasureText runs the same
 * loop with one pass per line and no pixels. Tags go through ParseTag and ApplyAttribute, which
 * change the state in force. The layout lives in members, so a caller has to hold the lock while
 * it installs a state, draws and restores. FitTextToBox uses none of these members and only
 * computes a state.
 */
#include "engine/text/font_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Decimal with leading blanks and an optional sign, up to the first other byte; 0 when none.
int ReadNumber(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i++] - '0');
    if (v > INT32_MAX) v = INT32_MAX;  // a long run of digits saturates
  }
  // v stops at INT32_MAX, so the negation cannot overflow.
  return static_cast<int>(negative ? -v : v);
}

// Rounds toward zero, 17 to 16, so that half of a font size is a whole number of pixels.
int EvenDown(int v) {
  return v / 2 * 2;
}

// Copies a face name into the 32-byte field, cut to 31 bytes without leaving half a character.
void CopyFace(char (&dst)[32], const char* src) {
  size_t n = src ? strnlen(src, 31) : 0;
  size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(src[i]);
    const size_t step = b > 0x80 ? 2 : 1;
    // With 30 single bytes before a two-byte character, n is 31 and i reaches 30; the pair would
    // end at 32, so 30 bytes are copied.
    if (i + step > n) break;
    i += step;
  }
  std::memcpy(dst, src ? src : "", i);
  std::memset(dst + i, 0, sizeof dst - i);
}

// The tail rule: the end of a text too long for its box becomes "..".
void CutTail(std::string& text) {
  const size_t len = text.size();
  if (len < 4) return;
  int high = 0;
  for (size_t i = len - 4; i < len; ++i) high += static_cast<unsigned char>(text[i]) > 0x7F;
  // An odd count of high bytes in the last four means the window starts in the middle of a
  // character. Dropping three then keeps that character whole: one two-byte character and "abc"
  // becomes the character and "..". With an even count four bytes go: "abcdef" becomes "ab..".
  if (high % 2 == 1) {
    text.resize(len - 3);
  } else {
    text.resize(len - 4);
  }
  text += "..";
}

}  // namespace

FontEngine::FontEngine() {
  Init();
}

FontEngine::~FontEngine() = default;

void FontEngine::Init() {
  if (!renderer_.Ok()) {
    // Without the glyph back end the engine still lays text out; every glyph is blank.
    EngineLog("字体创建错误，m_hBitmap==NULL||m_data==NULL");
    errno = renderer_.StartError();  // the box tells the reason the back end gave
    ShowLastErrorBox("字体创建");
  }
  current_ = FontState();
  startState_ = FontState();
  lineStartState_ = FontState();
  // Makes the next SetFont reach the renderer even if it asks for exactly the zeroed state.
  fontMade_ = false;
  SetColor(0xFF7D327D);
  current_.pitch = 0;
  current_.rowSpace = 0;
}

void FontEngine::Lock() {
  lock_.Wait();
}

void FontEngine::Unlock() {
  lock_.Release();
}

void FontEngine::Recompute() {
  // Rounded up: size 15 gives 8 for a single byte and 15 for a two-byte character. With an even
  // size two single bytes are as wide as one two-byte character, which FitTextToBox relies on.
  halfAdvance_ = (current_.size + 1) / 2;
  current_.fullAdvance = current_.size;
}

void FontEngine::SetFont(int size, int weight, const char* face, int italic, int underline) {
  char wanted[32];
  CopyFace(wanted, face);
  if (fontMade_ && size == current_.size && weight == current_.weight &&
      italic == current_.italic && underline == current_.underline &&
      std::strcmp(wanted, current_.face) == 0) {
    return;
  }
  // The clamp leads to a size that DrawText refuses, so an oversized font draws nothing.
  current_.size = std::min(size, kGlyphLimit);
  current_.weight = weight;
  current_.italic = italic;
  current_.underline = underline;
  std::memcpy(current_.face, wanted, sizeof wanted);
  renderer_.Select(current_.face, current_.size, weight, italic != 0, underline != 0);
  fontMade_ = true;
  Recompute();
}

void FontEngine::SetSize(int size) {
  SetFont(size, current_.weight, current_.face, 0, 0);
}

void FontEngine::SetColor(uint32_t color) {
  current_.color = color;
  blue_ = static_cast<uint8_t>(color >> 16);
  green_ = static_cast<uint8_t>(color >> 8);
  red_ = static_cast<uint8_t>(color);
}

void FontEngine::SetState(const FontState& state) {
  FontState s = state;
  s.face[31] = 0;  // a face without its terminator is cut
  // SetFont compares its arguments with current_, so it has to run before current_ is overwritten.
  // The other way round it would find no difference and leave the old font selected in the
  // renderer.
  SetFont(s.size, s.weight, s.face, s.italic, s.underline);
  SetColor(s.color);
  current_ = s;
  // The font in force is the clamped one.
  current_.size = std::min(current_.size, kGlyphLimit);
  Recompute();
}

void FontEngine::GetState(FontState& out) const {
  out = current_;
}

void FontEngine::DrawGlyph(const char* bytes, int count, int y) {
  const int advance = count == 1 ? halfAdvance_ : current_.fullAdvance;
  const int size = current_.size;
  // A taller glyph pushes the bottom of the line down. The measuring pass thus settles lineBottom_
  // before the drawing pass places glyphs against it.
  if (size > lineHeight_) {
    lineHeight_ = size;
    lineBottom_ = lineTop_ + size;
  }
  // The measuring pass ends here, having moved the pen. A plain space has nothing to paint, but an
  // underlined one still needs its line.
  if (!drawPass_ || pixels_ == nullptr || (count == 1 && bytes[0] == ' ' && !current_.underline)) {
    penX_ += advance;
    return;
  }
  const plat::GlyphCell cell = renderer_.Glyph(bytes, count);
  if (cell.coverage != nullptr) {
    // Locals throughout: the byte stores below could otherwise alias every member.
    const int rows = std::min(size, cell.height);
    const int cols = std::min(advance, cell.width);
    const int opacity = current_.opacity;
    const int blue = blue_, green = green_, red = red_;
    const int width = width_, height = height_, penX = penX_;
    uint8_t* const pixels = pixels_;
    // Clips the columns to the canvas: with the pen at -3 the first column drawn is 3.
    const int c0 = std::max(0, -penX);
    const int c1 = std::min(cols, width - penX);
    for (int r = 0; r < rows; ++r) {
      const int ty = y + r;
      if (ty < 0 || ty >= height) continue;
      const uint8_t* src = cell.coverage + static_cast<size_t>(r) * cell.width;
      uint8_t* row = pixels + static_cast<size_t>(ty) * width * 4;
      for (int c = c0; c < c1; ++c) {
        if (src[c] == 0) continue;
        int a = src[c];
        if (opacity != 255) a = (a * opacity) >> 8;
        uint8_t* d = row + static_cast<size_t>(penX + c) * 4;
        // A pixel with alpha is blended and keeps the larger alpha: colour 200 over 100 at
        // coverage 128 gives (200 * 128 + 100 * 127) >> 8 = 149. A pixel with zero alpha takes the
        // text colour unmixed, so its stale colour does not bleed into glyph edges.
        if (d[3] != 0) {
          d[0] = static_cast<uint8_t>((blue * a + d[0] * (255 - a)) >> 8);
          d[1] = static_cast<uint8_t>((green * a + d[1] * (255 - a)) >> 8);
          d[2] = static_cast<uint8_t>((red * a + d[2] * (255 - a)) >> 8);
          d[3] = static_cast<uint8_t>(std::max<int>(d[3], a));
        } else {
          d[0] = static_cast<uint8_t>(blue);
          d[1] = static_cast<uint8_t>(green);
          d[2] = static_cast<uint8_t>(red);
          d[3] = static_cast<uint8_t>(a);
        }
      }
    }
  }
  penX_ += advance;
}

// Depending on the mode, opens the next line or restarts the current one for drawing. Line height
// and bottom are kept on a restart, because they are the result of the measuring pass.
void FontEngine::LineEnd() {
  if (measure_) {
    lineTop_ += lineHeight_ + current_.rowSpace;
    penX_ = lineStartX_ = current_.leftMargin;
    lineHeight_ = 1;
    lineBottom_ = lineTop_ + 1;
    lineStartIndex_ = index_;
    drawPass_ = false;
    lineStartState_ = current_;
  } else if (!drawPass_) {
    drawPass_ = true;
    index_ = lineStartIndex_;
    penX_ = lineStartX_;
    // Tags read while measuring have already changed the state. It goes back to that of the line
    // start, and the drawing pass applies the same tags again.
    SetState(lineStartState_);
  } else {
    // The row space in force at the end of the line counts: top 10, height 16 and row space 4 put
    // the next line at 30.
    lineTop_ += lineHeight_ + current_.rowSpace;
    penX_ = lineStartX_ = current_.leftMargin;
    lineHeight_ = current_.size;
    lineBottom_ = lineTop_ + current_.size;
    lineStartIndex_ = index_;
    drawPass_ = false;
    lineStartState_ = current_;
  }
}

void FontEngine::DrawText(uint8_t* pixels, int width, int height, int x, int y, const char* text) {
  if (current_.size >= kGlyphLimit || text == nullptr) return;
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  penX_ = x;
  index_ = 0;
  // Closing tags return to this state, and so does a layout that stops early. A layout that
  // reaches the end of the text leaves the state of its last tags in force.
  startState_ = current_;
  lineTop_ = y;
  Recompute();
  if (current_.leftMargin > 0 && penX_ < current_.leftMargin) penX_ = current_.leftMargin;
  lineStartX_ = penX_;
  lineStartState_ = current_;
  lineHeight_ = 1;
  lineBottom_ = y + 1;
  lineStartIndex_ = 0;
  drawPass_ = false;
  const size_t len = std::strlen(text);

  auto stop = [this] { SetState(startState_); };
  while (index_ < len) {
    const auto b = static_cast<unsigned char>(text[index_]);
    int advance = 0;
    bool fits = false;
    if (b > 0x80) {
      advance = current_.fullAdvance;
      // The pitch is counted here even for the first character of a line, which does not get it.
      // At pen 80 with size 16 and pitch 1 the test is 80 + 2 + 16 = 98 against the right limit.
      fits = penX_ + 2 * current_.pitch + advance <= width_ - current_.rightMargin;
      if (fits) {
        if (penX_ != lineStartX_) penX_ += 2 * current_.pitch;
        DrawGlyph(text + index_, 2, lineBottom_ - current_.size);
        index_ += 2;  // a lead byte at the very end pairs with the terminator
      }
    } else if (b == '\n') {
      ++index_;
      LineEnd();
      continue;
    } else if (b == '<') {
      size_t close = 0;
      // The search starts two bytes on, so a tag has at least one byte of content, and it looks no
      // further than 256 bytes past the '<'. Without a recognised tag the '<' falls through and is
      // laid out as a character.
      for (size_t k = index_ + 2; k < len && k <= index_ + 256; ++k) {
        if (text[k] == '>') {
          close = k;
          break;
        }
      }
      if (close != 0 && ParseTag(text + index_ + 1, static_cast<int>(close - index_ - 1)) == 1) {
        index_ = close + 1;
        if (penX_ >= width_ - current_.rightMargin) {
          LineEnd();
        } else if (index_ >= len && !drawPass_ && !measure_) {
          // The text ends with this tag while its line is only measured. Without this call the
          // loop would end and the line would never be drawn.
          LineEnd();
        }
        continue;
      }
    }
    if (b <= 0x80) {
      advance = halfAdvance_;
      fits = penX_ + current_.pitch + advance <= width_ - current_.rightMargin;
      if (fits) {
        if (penX_ != lineStartX_) penX_ += current_.pitch;
        DrawGlyph(text + index_, 1, lineBottom_ - current_.size);
        index_ += 1;
      }
    }
    if (fits) {
      if (index_ >= len && !drawPass_ && !measure_) LineEnd();
      continue;
    }
    // The character does not fit on this line.
    if (current_.wrap == 0) return stop();
    // The next line has to fit in full: top 80, height 16, row space 4 and size 16 need 116 rows.
    if (drawPass_ && lineTop_ + lineHeight_ + current_.rowSpace + current_.size > height_) {
      return stop();
    }
    // A line that started where the next one would, at the same byte, and could not take it
    // will never take it: stop instead of opening lines without end.
    const bool newLine = measure_ || drawPass_;
    if (newLine && index_ == lineStartIndex_ && lineStartX_ == current_.leftMargin) return stop();
    LineEnd();
    // Not even an empty line has room for this character.
    if (penX_ + advance > width_) return stop();
  }
  resultBottom_ = lineBottom_;
}

int FontEngine::MeasureText(int width, const char* text) {
  if (current_.size >= kGlyphLimit) return 0;
  measure_ = true;
  DrawText(nullptr, width, 999999, 0, 0, text);
  measure_ = false;
  // The layout started at 0, so the bottom of the last line is the height. Tags may have changed
  // the state by now, so the caller restores it.
  return lineBottom_;
}

int FontEngine::ParseTag(const char* content, int length) {
  if (content == nullptr || length <= 0) return 0;
  char buf[257] = {};
  const int n = std::min(length, 256);
  std::memcpy(buf, content, static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(buf[i]);
    if (b > 0x80) {
      ++i;  // the second byte of a two-byte character stays as it is
    } else if (b >= 'A' && b <= 'Z') {
      buf[i] = static_cast<char>(b + 32);
    }
  }
  const size_t end = std::strlen(buf);
  auto at = [&](size_t i) { return i < end ? buf[i] : '\0'; };

  size_t p = 0;
  while (IsBlank(at(p))) ++p;
  size_t q = p;
  while (q < end && buf[q] != ':' && buf[q] != '>') ++q;
  const std::string first(buf + p, q - p);
  // Such a tag is swallowed whole: it counts as recognised but changes nothing.
  if (first == "script" || first == "//") return 1;

  bool applied = false;
  p = 0;
  while (true) {
    while (p < end && (IsBlank(buf[p]) || buf[p] == ';')) ++p;
    size_t k = p;
    while (k < end && buf[k] != '=' && buf[k] != '>' && !(buf[k] == ';' && k > p)) ++k;
    const std::string key(buf + p, k - p);
    if (k >= end) {
      // A key that ends the tag has no value, as in "bold" or "/color".
      if (ApplyAttribute(key, std::string(), true)) applied = true;
      break;
    }
    size_t v = k;
    while (v < end && (IsBlank(buf[v]) || buf[v] == '=')) ++v;
    size_t e = v;
    while (e < end && buf[e] != ';' && buf[e] != '>') ++e;
    const std::string value(buf + v, e - v);
    // An unknown key ends the tag, but attributes before it stay applied and the tag still counts
    // as recognised. In "bold;size=20" the first key stops at ';' with an empty value, which gives
    // weight 700, and the next round reads the size.
    if (!ApplyAttribute(key, value, value.empty())) break;
    applied = true;
    p = e;
    if (p < end && buf[p] == '>') break;
  }
  return applied ? 1 : 0;
}

bool FontEngine::ApplyAttribute(const std::string& key, const std::string& value, bool emptyValue) {
  FontState& c = current_;
  const FontState& s = startState_;
  if (key == "color" || key == "c") {
    // The colour being replaced becomes the one "/color" returns to. After color=255 and then
    // color=65280, "/color" gives 255 again; the other closing tags do not step back this way.
    startState_.color = c.color;
    SetColor(static_cast<uint32_t>(ReadNumber(value)));
  } else if (key == "rgb") {
    std::vector<std::string> parts(1);
    for (char ch : value) {
      if (ch == ',') {
        parts.emplace_back();
      } else {
        parts.back() += ch;
      }
    }
    if (parts.size() != 3) return false;
    startState_.color = c.color;
    // Red goes into the low byte: 255,128,0 becomes 0x000080FF.
    SetColor(static_cast<uint32_t>(ReadNumber(parts[0]) & 0xFF) |
             (static_cast<uint32_t>(ReadNumber(parts[1]) & 0xFF) << 8) |
             (static_cast<uint32_t>(ReadNumber(parts[2]) & 0xFF) << 16));
  } else if (key == "/color") {
    SetColor(s.color);
  } else if (key == "size") {
    // Size, face and weight tags switch italic and underline off, so "italic;size=20" ends upright
    // while "size=20;italic" stays italic.
    SetSize(ReadNumber(value));
  } else if (key == "/size") {
    SetSize(s.size);
  } else if (key == "fontname") {
    std::string face = c.face;
    const size_t a = value.find('"');
    const size_t b = value.rfind('"');
    if (a != std::string::npos && b != a) face = value.substr(a + 1, b - a - 1);
    SetFont(c.size, c.weight, face.c_str(), 0, 0);
  } else if (key == "/fontname") {
    SetFont(c.size, c.weight, s.face, 0, 0);
  } else if (key == "bold") {
    SetFont(c.size, emptyValue ? 700 : ReadNumber(value), c.face, 0, 0);
  } else if (key == "/bold") {
    SetFont(c.size, s.weight, c.face, 0, 0);
  } else if (key == "underline") {
    SetFont(c.size, c.weight, c.face, c.italic, 1);
  } else if (key == "/underline") {
    SetFont(c.size, c.weight, c.face, c.italic, 0);
  } else if (key == "italic") {
    SetFont(c.size, c.weight, c.face, 1, c.underline);
  } else if (key == "/italic") {
    SetFont(c.size, c.weight, c.face, 0, c.underline);
  } else if (key == "rowspace") {
    c.rowSpace = ReadNumber(value);
  } else if (key == "/rowspace") {
    c.rowSpace = s.rowSpace;
  } else if (key == "pitch") {
    c.pitch = ReadNumber(value);
  } else if (key == "/pitch") {
    c.pitch = s.pitch;
  } else if (key == "rightmargin") {
    c.rightMargin = ReadNumber(value);
  } else if (key == "/rightmargin") {
    c.rightMargin = s.rightMargin;
  } else if (key == "leftmargin") {
    c.leftMargin = ReadNumber(value);
    // The pen of the running pass does not move; the drawing pass starts from the new lineStartX_.
    if (c.leftMargin > lineStartX_) lineStartX_ = c.leftMargin;
  } else if (key == "/leftmargin") {
    c.leftMargin = s.leftMargin;
  } else if (key == "break") {
    // Puts the pen at the right limit, where DrawText ends the line as soon as the tag is done.
    penX_ = width_ - c.rightMargin;
  } else {
    return false;
  }
  return true;
}

TextPoint FontEngine::FitTextToBox(int W, int H, std::string& text, FontState& state, int hMargin,
                                   int vMargin, int fixedSize) {
  TextPoint at;
  int len = static_cast<int>(text.size());
  if (len == 0) return at;
  bool shortened = false;
  int hm = 0;
  int vm = 0;
  while (true) {
    if (hMargin) hm = hMargin;
    if (vMargin) vm = vMargin;
    // A byte is half a size wide, so the text takes size * len / 2. Without a given margin half a
    // size is reserved on each side, hence len + 2: width 100 and 4 bytes allow 200 / 6 = 33.
    const int s1 = hMargin ? 2 * (W - 2 * hm) / len : 2 * W / (len + 2);
    const int s2 = vMargin ? H - 2 * vm : static_cast<int>(H * 0.6666666666666666);
    const int size = std::min(s1, s2);
    if (!hMargin) hm = size / 2;
    if (!vMargin) vm = size / 4;
    state.size = EvenDown(fixedSize ? fixedSize : size);
    const int minSize = std::max(12, std::min(W, H) / 5);
    if (fixedSize) {
      while (W - 2 * hm - state.size * len / 2 < 0) {
        if (len <= 2) {
          text.clear();
          return at;
        }
        // CutTail leaves three bytes as they are and turns four into bare dots, so short texts are
        // reduced to their first character instead. This also keeps the loop finite.
        if (len <= 4) {
          text.resize(static_cast<unsigned char>(text[0]) > 0x7F ? 2 : 1);
        } else {
          CutTail(text);
        }
        len = static_cast<int>(text.size());
        shortened = true;
      }
    }
    int nDouble = 0;
    int nSingle = 0;
    for (int i = 0; i < len;) {
      if (static_cast<unsigned char>(text[static_cast<size_t>(i)]) > 0x7F) {
        ++nDouble;
        i += 2;
      } else {
        ++nSingle;
        i += 1;
      }
    }
    const bool hasDouble = nDouble > 0;
    const bool hasSingle = nSingle > 0;
    // DrawText puts no pitch before the first character of a line, so it is taken out of the
    // count. The others count one pitch, or two for a two-byte character.
    if (static_cast<unsigned char>(text[0]) > 0x7F) {
      --nDouble;
    } else {
      --nSingle;
    }
    const int units = nSingle + 2 * nDouble;
    const int textWidth = state.size * len / 2;
    // Spreads the free width evenly over the gaps and both sides, with hm as the least margin.
    // Four single bytes of size 20 in width 100 leave 60: m is 60 / 5 = 12, the pitch (100 - 24 -
    // 40) / 3 = 12 and x 12.
    const int m = std::max(hm, (W - textWidth) / (units + 2));
    at.y = (H - state.size) / 2;
    if ((len > 2 || (len == 2 && hasSingle)) && units > 0) {
      state.pitch = (W - 2 * m - textWidth) / units;
    } else {
      state.pitch = 0;
    }
    state.rowSpace = 0;
    at.x = (W - units * state.pitch - textWidth) / 2;
    state.leftMargin = at.x;
    // An even number of two-byte characters can stand in two equal rows. That layout is taken when
    // its size is no smaller than that of the single row.
    if (len % 4 == 0 && hasDouble && !hasSingle && !shortened && !fixedSize) {
      const int s1r = hMargin ? 4 * (W - 2 * hm) / len : 2 * W / (len / 2 + 2);
      const int s2r = vMargin ? (H - 2 * vm) / 2 : H / 3;
      const int sizeR = std::min(s1r, s2r);
      if (!hMargin) hm = sizeR / 2;
      if (!vMargin) vm = sizeR / 2;
      if (sizeR >= state.size) {
        state.size = EvenDown(sizeR);
        const int rowUnits = (2 * nDouble - 2) / 2;
        const int rowWidth = state.size * len / 4;
        const int mr = std::max(hm, (W - rowWidth) / (rowUnits + 2));
        at.y = std::max(vMargin, (H - 2 * state.size) / 3);
        state.pitch = (len <= 4 || rowUnits <= 0) ? 0 : (W - 2 * mr - rowWidth) / rowUnits;
        at.x = (W - rowUnits * state.pitch - rowWidth) / 2;
        state.leftMargin = at.x;
        // Leaves the same space below as above: H 60 and size 20 give y 6 and row space 8, and 6 +
        // 20 + 8 + 20 ends 6 above the bottom.
        state.rowSpace = H - 2 * (state.size + at.y);
      }
    }
    // With a fixed size another round would change nothing.
    if (fixedSize || state.size >= minSize || len <= 4) break;
    CutTail(text);
    shortened = true;
    len = static_cast<int>(text.size());
    if (len == 0) break;
  }
  return at;
}

}  // namespace engine
