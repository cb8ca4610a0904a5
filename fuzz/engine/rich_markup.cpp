// Feeds chat markup from anywhere through the rich text parser and layout, with links and
// objects on, then walks the items the way selection, copying and drawing do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/objects/edit_box_model.h"
#include "engine/text/rich_text_model.h"

namespace {

// Every image exists and is 16 x 16; nothing leaves the process.
class Host : public engine::RichTextHost {
 public:
  uint32_t MakePicture(const std::string&, int32_t, int32_t, int32_t) override { return ++id_; }
  uint32_t MakeAnimation(const std::string&, int32_t, int32_t) override { return ++id_; }
  uint32_t MakeButton(const std::string&, const std::string&, int32_t, int32_t) override {
    return ++id_;
  }
  uint32_t MakeLink(const std::string&, const std::string&) override { return ++id_; }
  bool ObjectSize(uint32_t, int32_t* w, int32_t* h) override {
    *w = *h = 16;
    return true;
  }
  std::string ObjectPlainText(uint32_t) override { return "[obj]"; }
  void DestroyObject(uint32_t) override {}
  bool OpenUrl(const std::string&) override { return true; }
  bool SetClipboardText(const std::string&) override { return true; }
  std::string GetClipboardText() override { return "pasted"; }

 private:
  uint32_t id_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  Host host;
  engine::RichTextModel box(&host);
  box.SetStyle(engine::RTB_AUTOSCROLL | engine::RTB_LINKS | engine::RTB_SELECTABLE);
  box.SetArea(120, 60);
  box.SetMaxLines(4);
  box.AppendText(text.c_str());
  box.AppendText(text.c_str());
  box.SelectAll();
  (void)box.SelectionText();
  box.DoubleClickAt(10, 5);
  for (const engine::RichTextItem* it = box.FirstItem(); it; it = it->next) {
    (void)box.LinkObjectOf(it);
  }
  box.ForEachVisible([](const engine::RichTextItem&, int32_t, int32_t) {});
  box.ScrollUp();
  box.SetArea(40, 30);

  engine::EditBoxModel edit(&host);
  edit.CreateEditBox(80, 20, engine::RTB_SINGLE_LINE);
  edit.SetMaxLength(12);
  edit.TakeFocus();
  edit.AppendText(text.c_str());
  edit.HandleKey(engine::KEY_LEFT, false);
  edit.AppendText(text.c_str());
  edit.HandleKey(engine::KEY_BACK, false);
  if (edit.GetLength() > 12) __builtin_trap();
  return 0;
}
