/*
 * Turns chat markup into styled text, links and face objects, and prepares plain text to be put
 * into such markup. ParseMarkup walks the bytes: tags go to ParseTag, then to ParseObjectTag if
 * not taken, and the rest goes to AddChar. ParseTag changes the current style and can move
 * afterTag_ past link text it has used up. AppendPlayerText and AppendTrustedText set links, size
 * limit or the trust mark around AppendText, and AddLink reads that mark.
 */
#include "panels/chat_markup.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/text_util.h"

using engine::ITEM_BOLD;
using engine::ITEM_ITALIC;
using engine::ITEM_LINK;
using engine::ITEM_OBJECT;
using engine::ITEM_UNDERLINE;
using engine::RTB_LINKS;
using engine::RTB_URL_LOAD;

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsLead(uint8_t b) {
  return b >= 0x81 && b <= 0xFE;
}
// These are the two-byte ranges of GBK. A trail byte can equal a letter or '\', but not '#', '<',
// '>' or a decimal digit, which lie below 0x40; searching for '<' or '>' therefore cannot hit half
// a character.
bool IsTrail(uint8_t b) {
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

bool Has(const std::string& tag, const char* key) {
  return tag.find(key) != std::string::npos;
}

// The value of a key: the text after it up to the next ';' or the end of the tag.
std::string ValueAfter(const std::string& tag, size_t keyPos, size_t keyLen) {
  // For "face=Arial;s=240" with the key at 0 and a length of 5 this gives "Arial". A key at the
  // very end gives an empty value.
  const size_t start = keyPos + keyLen;
  const size_t end = tag.find(';', start);
  return tag.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> CommaParts(const std::string& value) {
  std::vector<std::string> parts;
  engine::SplitCommaList(value.c_str(), &parts);
  return parts;
}

// A size from a tag, held to 1 .. limit so that no item is made without extent or beyond what
// the box allows.
int32_t ClampSize(int64_t size, int32_t limit) {
  // The inner max keeps the upper bound from falling below 1, which std::clamp does not allow. The
  // 64-bit parameter lets a large product be clamped before it is narrowed.
  return static_cast<int32_t>(std::clamp<int64_t>(size, 1, std::max(limit, 1)));
}

}  // namespace

// "a<b#" becomes "a#<b##", and ParseMarkup reads each pair back as one plain character. Control
// bytes, line breaks among them, become spaces, so the result stays on one line.
std::string EscapeChatMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (IsLead(b)) {
      if (i + 1 < text.size() && IsTrail(static_cast<uint8_t>(text[i + 1]))) {
        out += text[i];
        out += text[i + 1];
        ++i;
      }
      continue;  // a lead byte without its trail byte would swallow the next byte
    }
    if (b == '#' || b == '<' || b == '>') {
      out += '#';
      out += static_cast<char>(b);
    } else if (b < 0x20 || b == 0x7F) {
      out += ' ';
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string CutOnCharBoundary(std::string_view text, size_t maxBytes) {
  size_t i = 0;
  while (i < text.size()) {
    // For "ab" followed by two double-byte characters, a limit of 4 keeps "ab" and one character,
    // while a limit of 3 keeps just "ab".
    const size_t step = IsLead(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return std::string(text.substr(0, i));
}

bool IsLocalChatTarget(std::string_view target) {
  // The size test comes first to keep both indexes in range. "C:\" passes; "C:/x" and "\\host" do
  // not. The drive letter itself is not looked at.
  return target.size() >= 3 && target[1] == ':' && target[2] == '\\';
}

ChatMarkup::ChatMarkup(engine::RichTextHost* host, ChatFaceSource* faces)
    : RichTextModel(host), faces_(faces) {}

void ChatMarkup::ResetStyle() {
  SetTextColor(0);
  const uint32_t styleBits = ITEM_BOLD | ITEM_ITALIC | ITEM_UNDERLINE | ITEM_LINK;
  if (GetFontSize() != 12 || (GetItemStyle() & styleBits) || std::strcmp(GetFace(), "宋体") != 0) {
    SetFontSize(12);
    // Just the four bits named above are cleared; other item style bits stay as they were.
    SetItemStyle(GetItemStyle() & ~styleBits);
    SetFace("宋体");
  }
}

void ChatMarkup::AppendPlayerText(const char* markup) {
  const uint32_t style = GetStyle();
  const int32_t limit = maxFontSize_;
  EnableLinks(false);
  // The min means that a player's text can lower the box's limit but not raise it. Limit and style
  // are put back afterwards, so the next append sees the box's own settings.
  SetMaxFontSize(std::min(limit, kPlayerSizeLimit));
  AppendText(markup);
  SetMaxFontSize(limit);
  SetStyle(style);
}

void ChatMarkup::AppendTrustedText(const char* markup) {
  trustedAppend_ = true;
  AppendText(markup);
  trustedAppend_ = false;
}

void ChatMarkup::AddLink(const std::string& target, const std::string& text,
                         const std::string& tip) {
  const bool links = (GetStyle() & RTB_LINKS) != 0;
  AddLinkRun(target, text, tip);
  // The target outlives the append, because OpenLink looks it up when the link is clicked. Once
  // kMaxTrustedTargets are stored, further folders still get their link but are not recorded, and
  // OpenLink then sends them to the web opener.
  if (links && trustedAppend_ && IsLocalChatTarget(target) &&
      trustedTargets_.size() < kMaxTrustedTargets)
    trustedTargets_.insert(target);
}

void ChatMarkup::ParseMarkup(const char* markup) {
  // The style on entry is kept for two uses: "<>" goes back to it, and so does the end of the
  // text, so tags left open do not colour the next append.
  savedSize_ = fontSize_;
  std::memcpy(savedFace_, face_, sizeof face_);
  savedColour_ = colour_;
  savedItemStyle_ = itemStyle_;
  pendingHead_ = pendingTail_ = nullptr;
  pendingCount_ = 0;
  auto restore = [this] {
    fontSize_ = savedSize_;
    std::memcpy(face_, savedFace_, sizeof face_);
    colour_ = savedColour_;
    itemStyle_ = savedItemStyle_;
  };

  markup_ = markup;
  markupLen_ = std::strlen(markup);
  const size_t len = markupLen_;
  size_t i = 0;
  auto literal = [&] {
    const int used = AddChar(markup + i);
    // Moving on by at least one byte keeps the loop from standing still when AddChar uses nothing.
    i += used > 0 ? static_cast<size_t>(used) : 1;  // a lone lead byte at the end is dropped
  };
  while (i < len) {
    const char c = markup[i];
    if (c == '#') {
      // Reading ahead stays inside the text: at its end n is the closing NUL, and the byte after n
      // is read just when n is a digit.
      const char n = markup[i + 1];
      if (n == '#' || n == '<' || n == '>' || n == '/') {
        i += 1;
        literal();
      } else if (IsDigit(n) && IsDigit(markup[i + 2])) {
        // '#' before two digits is ordinary text, so "#12" is shown as typed.
        literal();
      } else if (IsLetter(n)) {
        // '#' and a letter form a two-byte tag: "#r" switches to red, while a letter without a
        // colour leaves the '#' as text.
        afterTag_ = i + 2;
        if (ParseTag(std::string(markup + i, 2))) {
          i = afterTag_;
        } else {
          literal();
        }
      } else if (len - i >= 5 && ParseObjectTag(std::string(markup + i, 5))) {
        // Any other '#' is tried as a face code of five bytes, the '#' and a four-byte name; with
        // fewer bytes left it is plain text.
        i += 5;
      } else {
        literal();
      }
    } else if (c == '<') {
      const char* close = std::strchr(markup + i + 1, '>');
      if (!close) {
        literal();
      } else if (close == markup + i + 1) {
        // "<>" returns to the style the whole text began with, not to the one before the latest
        // tag.
        restore();
        i += 2;
      } else {
        const std::string tag(markup + i + 1, close);
        // Set before ParseTag runs, since a link tag reads its text from here and moves the
        // position behind it. For an unknown tag just the '<' is taken as text and the loop goes
        // on with the byte after it.
        afterTag_ = static_cast<size_t>(close - markup) + 1;
        if (ParseTag(tag) || ParseObjectTag(tag)) {
          i = std::max(afterTag_, static_cast<size_t>(close - markup) + 1);
        } else {
          literal();
        }
      }
    } else if (c == '\r') {
      i += 1;
    } else {
      literal();
    }
  }
  // The pointer belongs to the caller and is valid for this call alone; ParseTag tests it before
  // reading link text.
  markup_ = nullptr;
  markupLen_ = 0;
  FlushItems();
  restore();
}

int ChatMarkup::ParseTag(const std::string& tag) {
  // A tag containing "notify" is swallowed without any effect.
  if (Has(tag, "notify")) return 1;
  int handled = 0;
  const int32_t limit = maxFontSize_;
  // Keys are looked for anywhere in the tag and applied in the order of this code, not of the tag.
  // "e=b;c=255;s=240" gives bold, red and 240 * 96 / 1440 = 16 pixels, plus 1 for bold, so 17 if
  // the limit allows.
  if (Has(tag, "e=b")) itemStyle_ |= ITEM_BOLD, handled = 1;
  if (Has(tag, "e=u")) itemStyle_ |= ITEM_UNDERLINE, handled = 1;
  if (Has(tag, "e=i")) itemStyle_ |= ITEM_ITALIC, handled = 1;
  size_t p = tag.find("c=");
  if (p != std::string::npos) {
    colour_ = static_cast<uint32_t>(engine::TextToInt(tag.c_str() + p + 2));
    handled = 1;
  }
  p = tag.find("color=");
  if (p != std::string::npos) {
    // Only digits inside the tag are read; a missing one counts as 0.
    int d[6] = {};
    for (size_t k = 0; k < 6 && p + 6 + k < tag.size(); ++k) d[k] = HexDigit(tag[p + 6 + k]);
    // Red goes into the low byte: "color=FF8000" gives 0x0080FF.
    colour_ = static_cast<uint32_t>((d[0] << 4 | d[1]) | (d[2] << 4 | d[3]) << 8 |
                                    (d[4] << 4 | d[5]) << 16);
    handled = 1;
  }
  p = tag.find('#');
  if (p != std::string::npos && p + 1 < tag.size()) {
    static const struct {
      char letter;
      uint32_t colour;
    } kNamed[] = {{'w', 0xFFFFFF}, {'b', 0xFF0000}, {'k', 0},
                  {'r', 0x0000FF}, {'g', 0x00FF00}, {'y', 0x00FFFF}};
    char l = tag[p + 1];
    if (l >= 'A' && l <= 'Z') l = static_cast<char>(l - 'A' + 'a');
    for (const auto& n : kNamed) {
      if (n.letter == l) colour_ = n.colour, handled = 1;
    }
  }
  p = tag.find("s=");
  if (p != std::string::npos) {
    // Twips to pixels at 96 dots an inch.
    fontSize_ = ClampSize(int64_t{engine::TextToInt(tag.c_str() + p + 2)} * 96 / 1440, limit);
    handled = 1;
  }
  p = tag.find("size=");
  if (p != std::string::npos) {
    fontSize_ = ClampSize(engine::TextToInt(tag.c_str() + p + 5), limit);
    handled = 1;
  }
  // Held to the limit once more, because the extra pixel could pass it: with a limit of 300, bold
  // text of size 300 stays at 300.
  if (itemStyle_ & ITEM_BOLD) fontSize_ = std::min(fontSize_ + 1, std::max(limit, 1));
  p = tag.find("face=");
  if (p != std::string::npos) {
    SetFace(ValueAfter(tag, p, 5).c_str());
    handled = 1;
  }
  if (Has(tag, "e=l") || Has(tag, "url=l")) {
    // The text after the tag up to the next "<>" is both the link's text and its target.
    if ((style_ & RTB_LINKS) && markup_ && afterTag_ <= markupLen_) {
      const char* from = markup_ + afterTag_;
      const char* lt = std::strchr(from, '<');
      // In "<e=l>abc<>" the link's text and target are "abc", and afterTag_ moves from 5 to 10, so
      // this "<>" does not also reset the style. If the next '<' does not begin "<>", no link is
      // made and the text is parsed as usual.
      if (lt && lt[1] == '>') {
        const std::string text(from, lt);
        AddLink(text, text, std::string());
        afterTag_ = static_cast<size_t>(lt - markup_) + 2;
      }
    }
    handled = 1;
  }
  p = tag.find("url=");
  if (p != std::string::npos) {
    const std::string value = ValueAfter(tag, p, 4);
    AddLink(value, value, std::string());
    handled = 1;
  }
  p = tag.find("url_text=");
  if (p != std::string::npos) {
    const std::vector<std::string> parts = CommaParts(ValueAfter(tag, p, 9));
    // The parts are target, text and an optional tip. With fewer than two the tag is still used
    // up, but no link is made.
    if (parts.size() >= 2) AddLink(parts[0], parts[1], parts.size() >= 3 ? parts[2] : "");
    handled = 1;
  }
  p = tag.find("url_load=");
  if (p != std::string::npos && (style_ & RTB_URL_LOAD)) {
    const std::vector<std::string> parts = CommaParts(ValueAfter(tag, p, 9));
    if (parts.size() >= 2) {
      const int32_t flag = parts.size() >= 3 ? engine::TextToInt(parts[2].c_str()) : 0;
      // The handler's answer replaces earlier results: 0 sends the tag on to ParseObjectTag.
      handled = OnUrlLoad(parts[1].c_str(), parts[0].c_str(), flag,
                          parts.size() >= 4 ? parts[3].c_str() : nullptr);
    }
  }
  return handled;
}

int ChatMarkup::ParseObjectTag(const std::string& tag) {
  if (tag.find('#') == std::string::npos) return RichTextModel::ParseObjectTag(tag);
  // A face: the 4 bytes after the tag's first byte name it.
  if (tag.size() < 5 || !faces_ || !host_) return 0;
  // "<#0012>" arrives as "#0012" and asks for the face "0012". A result of 0 makes the caller show
  // the tag as text.
  const uint32_t id = faces_->MakeFace(tag.substr(1, 4));
  if (!id) return 0;
  int32_t w = 0, h = 0;
  host_->ObjectSize(id, &w, &h);
  engine::RichTextItem* item = NewItem();
  if (!item) {
    // With no item to hold it, the new animation would stay behind unused, so it is destroyed. The
    // tag still counts as handled and is not shown as text.
    host_->DestroyObject(id);
    return 1;
  }
  item->flags = ITEM_OBJECT;
  // The item's size fields take 16 bits; clamping keeps a negative or very large size from
  // wrapping round.
  item->width = static_cast<uint16_t>(std::clamp(w, 0, 0xFFFF));
  item->height = static_cast<uint16_t>(std::clamp(h, 0, 0xFFFF));
  item->code = id;
  item->spacing = 2 * charSpacing_;
  AppendItem(item);
  return 1;
}
