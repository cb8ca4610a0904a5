// Feeds chat markup from anywhere through the rich text parser and layout, with links and
// objects on, then walks the items the way selection, copying and drawing do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/objects/edit_box_model.h"
#include "engine/text/rich_text_model.h"
#include "tests/engine/rich_text_stub_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  // Every image exists and is 16 x 16; nothing leaves the process.
  engine::StubRichTextHost host(16, "[obj]");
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
