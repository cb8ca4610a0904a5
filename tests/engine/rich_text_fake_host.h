// A host that makes numbered stand-in objects for pictures, buttons and links, records what
// the box opens and keeps a clipboard of its own.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/text/rich_text_model.h"

namespace engine {

// Ids count up from 100 and are not given out twice, and 0 stands for "no object made". The
// records are public so that a test can read them back, or add to images before it appends the
// text that names them.
class FakeRichTextHost : public RichTextHost {
 public:
  struct Object {
    std::string kind;  // "picture", "animation", "button", "link"
    // For a link this holds the tip, as a link has no image.
    std::string image;
    std::string url;
    int32_t w = 0, h = 0;
  };

  uint32_t MakePicture(const std::string& image, int32_t, int32_t w, int32_t h) override {
    return Make("picture", image, "", w, h, "[图片]");
  }
  uint32_t MakeAnimation(const std::string& image, int32_t w, int32_t h) override {
    return Make("animation", image, "", w, h, "[图片]");
  }
  uint32_t MakeButton(const std::string& image, const std::string& url, int32_t w,
                      int32_t h) override {
    return Make("button", image, url, w, h, url);
  }
  // Does not go through Make: no image is looked up, so a link is made for whatever address is
  // given, and no plain text is stored for it.
  uint32_t MakeLink(const std::string& url, const std::string& tip) override {
    uint32_t id = nextId++;
    objects[id] = Object{"link", tip, url, 0, 0};
    return id;
  }
  // For an unknown id the outputs are left unwritten, so the caller has to look at the result
  // first.
  bool ObjectSize(uint32_t id, int32_t* w, int32_t* h) override {
    auto it = objects.find(id);
    if (it == objects.end()) return false;
    *w = it->second.w;
    *h = it->second.h;
    return true;
  }
  // Entries in plain outlast their objects, so objects decides whether an id still counts. A link
  // has no entry and gives an empty string.
  std::string ObjectPlainText(uint32_t id) override {
    return objects.count(id) ? plain[id] : std::string();
  }
  // The id is recorded even when no such object exists, so a second destruction of the same id
  // shows up as a second entry.
  void DestroyObject(uint32_t id) override {
    objects.erase(id);
    destroyed.push_back(id);
  }
  bool OpenUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  bool SetClipboardText(const std::string& text) override {
    clipboard = text;
    return true;
  }
  std::string GetClipboardText() override { return clipboard; }

  // Images that exist, with their own sizes.
  std::map<std::string, std::pair<int32_t, int32_t>> images{{"face01", {24, 24}},
                                                            {"btn", {40, 20}}};
  std::map<uint32_t, Object> objects;
  std::map<uint32_t, std::string> plain;
  std::vector<uint32_t> destroyed;
  std::vector<std::string> opened;
  std::string clipboard;
  uint32_t nextId = 100;

 private:
  // An unknown image name gives 0 and uses up no id. Width and height fall back to the image's own
  // size separately: "btn" asked for as 10 by 0 becomes 10 by 20.
  uint32_t Make(const char* kind, const std::string& image, const std::string& url, int32_t w,
                int32_t h, const std::string& text) {
    auto img = images.find(image);
    if (img == images.end()) return 0;
    uint32_t id = nextId++;
    objects[id] = Object{kind, image, url, w ? w : img->second.first, h ? h : img->second.second};
    plain[id] = text;
    return id;
  }
};

// The characters of the box's items in order (objects as '@').
inline std::string ItemText(const RichTextModel& box) {
  std::string s;
  for (const RichTextItem* it = box.FirstItem(); it; it = it->next) {
    // A double-byte character adds both its bytes, so the string can be longer than the number of
    // items.
    s += (it->flags & ITEM_OBJECT) ? std::string("@") : RichTextModel::CharBytes(*it);
  }
  return s;
}

// Counts from 0. Gives nullptr when n is past the last item.
inline RichTextItem* NthItem(const RichTextModel& box, int n) {
  RichTextItem* it = box.FirstItem();
  while (it && n-- > 0) it = it->next;
  return it;
}

}  // namespace engine
