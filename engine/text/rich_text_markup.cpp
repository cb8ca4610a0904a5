// The rich text markup: escapes with '#', tags in '<' '>', "<>" resets; characters and objects
// become items of the pending chain, which is laid out once at the end of the text.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/text_util.h"
#include "engine/text/rich_text_model.h"

namespace engine {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Any other character counts as 0, so a malformed colour still gives a value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// The value of a key: the text after it up to the next ';' or the end of the tag.
std::string ValueAfter(const std::string& tag, size_t keyPos, size_t keyLen) {
  size_t start = keyPos + keyLen;
  size_t end = tag.find(';', start);
  return tag.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> Parts(const std::string& value) {
  std::vector<std::string> parts;
  SplitCommaList(value.c_str(), &parts);
  return parts;
}

void CopyFace(char* dst, const char* src) {
  // strncpy writes no terminator when the name fills the field, so the last byte is set by hand.
  std::strncpy(dst, src, RichTextModel::kFaceSize - 1);
  dst[RichTextModel::kFaceSize - 1] = 0;
}

}  // namespace

// Walks the markup once and turns it into pending items, then hands them to FlushItems. Font size,
// face, colour and item style are saved first: "<>" goes back to these starting values, not to
// those before the last tag, and the end of the text does the same, so tags do not leak into the
// next text.
void RichTextModel::ParseMarkup(const char* markup) {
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

  const size_t len = std::strlen(markup);
  size_t i = 0;
  auto literal = [&] {
    int used = AddChar(markup + i);
    // Moves on by at least one byte, so the loop always ends.
    i += used > 0 ? used : 1;  // a lone lead byte before the end is dropped
  };
  while (i < len) {
    const char c = markup[i];
    if (c == '#') {
      const char n = markup[i + 1];
      // The escape drops the '#' and adds the second character as text: "##" shows one '#'.
      if (n == '#' || n == '<' || n == '>' || n == '/') {
        i += 1;
        literal();
      } else if (IsDigit(n) && IsDigit(markup[i + 2])) {
        // Before two digits the '#' is plain text, so "#12" appears as written. The byte at i + 2
        // is read only after a digit at i + 1, which keeps the read within the terminator.
        literal();
      } else if (IsLetter(n)) {
        if (ParseTag(std::string(markup + i, 2))) {
          i += 2;
        } else {
          literal();
        }
      } else if (len - i >= 5 && ParseObjectTag(std::string(markup + i, 5))) {
        i += 5;
      } else {
        literal();
      }
    } else if (c == '<') {
      const char* close = std::strchr(markup + i + 1, '>');
      if (!close) {
        literal();
      } else if (close == markup + i + 1) {
        restore();
        i += 2;
      } else {
        std::string tag(markup + i + 1, close);
        // A tag that ParseTag recognises is not offered to ParseObjectTag, so "size=20;z=a" sets
        // the size and inserts no picture. If neither knows the tag, just the '<' becomes text
        // here and the rest is read as ordinary markup.
        if (ParseTag(tag) || ParseObjectTag(tag)) {
          i = static_cast<size_t>(close - markup) + 1;
        } else {
          literal();
        }
      }
    } else if (c == '\r') {
      // Dropped, so "\r\n" makes a single line break.
      i += 1;
    } else {
      literal();
    }
  }
  FlushItems();
  restore();
}

// Looks for each key anywhere in the tag, so one tag can set several attributes, and the order of
// the checks decides, not the order in the tag. Returns nonzero when something was recognised; a
// tag containing "notify" is swallowed without effect.
int RichTextModel::ParseTag(const std::string& tag) {
  if (tag.find("notify") != std::string::npos) return 1;
  int recognised = 0;
  if (tag.find("e=b") != std::string::npos) itemStyle_ |= ITEM_BOLD, recognised = 1;
  if (tag.find("e=u") != std::string::npos) itemStyle_ |= ITEM_UNDERLINE, recognised = 1;
  if (tag.find("e=i") != std::string::npos) itemStyle_ |= ITEM_ITALIC, recognised = 1;
  size_t p = tag.find("c=");
  if (p != std::string::npos) {
    colour_ = static_cast<uint32_t>(TextToInt(tag.c_str() + p + 2));
    recognised = 1;
  }
  p = tag.find("color=");
  if (p != std::string::npos) {
    int d[6] = {};
    // Digits cut off by the end of the tag stay 0. The first pair is red and lands in the low
    // byte: FF8000 becomes 0x0080FF.
    for (int k = 0; k < 6 && p + 6 + k < tag.size(); ++k) d[k] = HexDigit(tag[p + 6 + k]);
    colour_ = static_cast<uint32_t>((d[0] << 4 | d[1]) | (d[2] << 4 | d[3]) << 8 |
                                    (d[4] << 4 | d[5]) << 16);
    recognised = 1;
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
      if (n.letter == l) colour_ = n.colour, recognised = 1;
    }
  }
  p = tag.find("size=");
  if (p != std::string::npos) {
    int32_t size = TextToInt(tag.c_str() + p + 5);
    // Sizes outside 1..maxFontSize would make items without extent or beyond their fields.
    if (size > maxFontSize_) size = maxFontSize_;
    // Checked last, so the size is at least 1 whatever maxFontSize_ holds.
    if (size < 1) size = 1;
    fontSize_ = size;
    recognised = 1;
  }
  p = tag.find("face=");
  if (p != std::string::npos) {
    CopyFace(face_, ValueAfter(tag, p, 5).c_str());
    recognised = 1;
  }
  p = tag.find("url=");  // not part of "url_text=", "url_btn=" or "url_load="
  if (p != std::string::npos) {
    std::string url = ValueAfter(tag, p, 4);
    AddLinkRun(url, url, std::string());
    recognised = 1;
  }
  p = tag.find("url_text=");
  if (p != std::string::npos) {
    std::vector<std::string> parts = Parts(ValueAfter(tag, p, 9));
    // The parts are url, text and an optional tip. With fewer than two, this key does not make the
    // tag recognised.
    if (parts.size() >= 2) {
      AddLinkRun(parts[0], parts[1], parts.size() >= 3 ? parts[2] : std::string());
      recognised = 1;
    }
  }
  p = tag.find("url_load=");
  if (p != std::string::npos && (style_ & RTB_URL_LOAD)) {
    std::vector<std::string> parts = Parts(ValueAfter(tag, p, 9));
    if (parts.size() >= 2) {
      int32_t value = 0;
      if (parts.size() >= 3) {
        if (parts[2] == "TRUE") {
          value = 1;
        } else if (parts[2] != "FALSE") {
          value = TextToInt(parts[2].c_str());
        }
      }
      // This answer replaces the result of the checks above, so 0 makes the whole tag count as
      // unrecognised.
      recognised = OnUrlLoad(parts[1].c_str(), parts[0].c_str(), value,
                             parts.size() >= 4 ? parts[3].c_str() : nullptr);
    }
  }
  return recognised;
}

// Adds text as a run of link items, or as ordinary characters when the style has no links. The
// text goes straight to AddChar, so markup inside it is not interpreted. Colour and item style are
// put back at the end.
void RichTextModel::AddLinkRun(const std::string& url, const std::string& text,
                               const std::string& tip) {
  const uint32_t colour = colour_;
  const uint32_t itemStyle = itemStyle_;
  if (style_ & RTB_LINKS) {
    colour_ = 0xFF0000;
    itemStyle_ |= ITEM_LINK | ITEM_UNDERLINE;
    uint32_t linkId = host_ ? host_->MakeLink(url, tip) : 0;
    RichTextItem* before = pendingTail_;
    for (size_t i = 0; i < text.size();) {
      int used = AddChar(text.c_str() + i);
      i += used > 0 ? used : 1;
    }
    // The first item of the run follows the old tail, or is the head if the chain was empty. It
    // carries the link id in linkMap_; the start and end flags bound the run and fall on the same
    // item when the text is one character.
    RichTextItem* start = before ? before->next : pendingHead_;
    if (start) {
      start->flags |= ITEM_LINK_START;
      pendingTail_->flags |= ITEM_LINK_END;
      if (linkId) linkMap_[start] = linkId;
    } else if (linkId && host_) {
      host_->DestroyObject(linkId);  // a link without text has nothing to carry it
    }
  } else {
    for (size_t i = 0; i < text.size();) {
      int used = AddChar(text.c_str() + i);
      i += used > 0 ? used : 1;
    }
  }
  colour_ = colour;
  itemStyle_ = itemStyle;
}

int RichTextModel::OnUrlLoad(const char*, const char*, int32_t, const char*) {
  return 0;
}

int RichTextModel::ParseObjectTag(const std::string& tag) {
  size_t pz = tag.find("z=");
  size_t pm = tag.find("m=");
  size_t pb = tag.find("url_btn=");
  // The first of the three keys found in the tag decides.
  size_t first = std::min(pz, std::min(pm, pb));
  if (first == std::string::npos) return 0;
  if (first == pb) {
    if (!(style_ & RTB_LINKS)) return 0;
    std::vector<std::string> parts = Parts(ValueAfter(tag, pb, 8));
    if (parts.size() < 2) return 0;
    int32_t w = 0, h = 0;
    if (parts.size() == 4) w = TextToInt(parts[2].c_str()), h = TextToInt(parts[3].c_str());
    uint32_t id = host_ ? host_->MakeButton(parts[1], parts[0], w, h) : 0;
    // The tag was understood but gave no object, so it is consumed rather than shown as text. Past
    // this point host_ is not null, since an id came from it.
    if (!id) return 1;
    int32_t ow = 0, oh = 0;
    host_->ObjectSize(id, &ow, &oh);
    RichTextItem* item = NewItem();
    if (!item) {
      // No item will carry the id, so the object is destroyed here.
      host_->DestroyObject(id);
      return 1;
    }
    item->flags = ITEM_OBJECT | ITEM_BUTTON;
    // The field has 16 bits; without the clamp a width of 70000 would wrap to 4464.
    item->width = static_cast<uint16_t>(std::clamp(ow, 0, 0xFFFF));
    item->height = static_cast<uint16_t>(std::clamp(oh, 0, 0xFFFF));
    item->code = id;
    item->spacing = 0;
    AppendItem(item);
    return 1;
  }
  const bool picture = first == pz;
  std::vector<std::string> parts = Parts(ValueAfter(tag, first, 2));
  if (parts.empty()) return 0;
  // The second part keeps its place for an animation too, though only a picture uses it: a size is
  // read from parts three and four, and only when there are exactly four.
  int32_t frame = parts.size() >= 2 ? TextToInt(parts[1].c_str()) : 0;
  int32_t w = 0, h = 0;
  if (parts.size() == 4) w = TextToInt(parts[2].c_str()), h = TextToInt(parts[3].c_str());
  uint32_t id = 0;
  if (host_) {
    id = picture ? host_->MakePicture(parts[0], frame, w, h) : host_->MakeAnimation(parts[0], w, h);
  }
  if (!id) return 1;
  int32_t ow = 0, oh = 0;
  host_->ObjectSize(id, &ow, &oh);
  RichTextItem* item = NewItem();
  if (!item) {
    host_->DestroyObject(id);
    return 1;
  }
  item->flags = ITEM_OBJECT;
  item->width = static_cast<uint16_t>(std::clamp(ow, 0, 0xFFFF));
  item->height = static_cast<uint16_t>(std::clamp(oh, 0, 0xFFFF));
  item->code = id;
  // The same spacing as a two-byte character; buttons get none.
  item->spacing = 2 * charSpacing_;
  AppendItem(item);
  return 1;
}

// Makes one item from the character at p with the current attributes. Returns the bytes used, or 0
// at the terminator and for a lead byte without its trail byte.
int RichTextModel::AddChar(const char* p) {
  const uint8_t b = static_cast<uint8_t>(p[0]);
  if (b == 0) return 0;
  const uint16_t size = static_cast<uint16_t>(std::clamp(fontSize_, 0, 0xFFFF));
  RichTextItem tmp{};
  int used;
  if (b <= 0x80) {
    tmp.height = size;
    tmp.width = static_cast<uint16_t>(size / 2);
    tmp.code = b;
    tmp.flags = itemStyle_ | ITEM_CHAR | (b == '\n' ? uint32_t{ITEM_NEWLINE} : 0u);
    tmp.spacing = charSpacing_;
    used = 1;
  } else {
    const uint8_t t = static_cast<uint8_t>(p[1]);
    if (t == 0) return 0;  // a lead byte without its trail byte is dropped
    tmp.height = tmp.width = size;
    // The lead byte is the low one: B0 A1 becomes 0xA1B0.
    tmp.code = b | static_cast<uint32_t>(t) << 8;
    tmp.flags = itemStyle_ | ITEM_DBCS;
    tmp.spacing = 2 * charSpacing_;
    used = 2;
  }
  tmp.colour = colour_;
  // The item points into the faces_ table rather than holding a copy, so a slot in use must keep
  // its name.
  tmp.face = FaceSlotFor(face_);
  RichTextItem* item = NewItem();
  if (!item) return used;  // without memory the character is dropped
  *item = tmp;
  AppendItem(item);
  return used;
}

const char* RichTextModel::FaceSlotFor(const char* face) {
  for (int32_t i = 0; i < faceCount_; ++i) {
    if (std::strcmp(faces_[i], face) == 0) return faces_[i];
  }
  // An unknown face takes a slot of its own, so the faces of items already made stay as they
  // are; a full table gives null, drawn in the first face.
  if (faceCount_ >= kMaxFaces) return nullptr;
  CopyFace(faces_[faceCount_], face);
  return faces_[faceCount_++];
}

bool RichTextModel::AddFont(const char* face) {
  if (faceCount_ >= kMaxFaces) return false;
  // Does not look for duplicates; FaceSlotFor finds the first slot with a matching name.
  CopyFace(faces_[faceCount_++], face);
  return true;
}

void RichTextModel::SetFace(const char* face) {
  CopyFace(face_, face);
}

void RichTextModel::AppendItem(RichTextItem* item) {
  // The item may hold a copied or stale link, and the chain has to end here.
  item->next = nullptr;
  if (!pendingHead_) {
    pendingHead_ = pendingTail_ = item;
  } else {
    pendingTail_->next = item;
    pendingTail_ = item;
  }
  ++pendingCount_;
}

void RichTextModel::FlushItems() {
  if (!pendingHead_) return;
  RichTextItem* chain = pendingHead_;
  pendingHead_ = pendingTail_ = nullptr;
  pendingCount_ = 0;
  // Counted before the chain is joined to the list, so just the new items are added.
  insertedCount_ += CountChain(chain);
  RichTextItem* caret = caretItem_;
  // The caret's tail is cut off so the new chain can go in front of it. If the cut fails, the
  // caret is given up and the text goes to the end.
  if (caret && firstItem_ && (caret == firstItem_ || CutAt(caret))) {
    if (caret == firstItem_) CutAt(caret);
    // The new text goes before the caret item, which stays after it.
    AppendChain(chain);
    AppendChain(caret);
    // The caret stays on the same item, so the next text lands after this one and still before the
    // caret.
    caretItem_ = caret;
    Recount();
  } else {
    caretItem_ = nullptr;
    AppendChain(chain);
  }
  TrimLines();
}

}  // namespace engine
