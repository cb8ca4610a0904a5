// A rich text host whose objects are only numbers: every picture, animation, button and link is
// made, all of one size, and nothing leaves the process (a link opens at once, the clipboard
// always holds "pasted"). For the benchmarks and fuzz targets of the model, which want its own
// costs and faults without an engine behind it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/text/rich_text_model.h"

namespace engine {

class StubRichTextHost : public RichTextHost {
 public:
  explicit StubRichTextHost(int32_t side = 20, std::string plainText = "[图片]")
      : side_(side), plainText_(std::move(plainText)) {}

  uint32_t MakePicture(const std::string&, int32_t, int32_t, int32_t) override { return ++id_; }
  uint32_t MakeAnimation(const std::string&, int32_t, int32_t) override { return ++id_; }
  uint32_t MakeButton(const std::string&, const std::string&, int32_t, int32_t) override {
    return ++id_;
  }
  uint32_t MakeLink(const std::string&, const std::string&) override { return ++id_; }
  bool ObjectSize(uint32_t, int32_t* w, int32_t* h) override {
    *w = *h = side_;
    return true;
  }
  std::string ObjectPlainText(uint32_t) override { return plainText_; }
  void DestroyObject(uint32_t) override {}
  bool OpenUrl(const std::string&) override { return true; }
  bool SetClipboardText(const std::string&) override { return true; }
  std::string GetClipboardText() override { return "pasted"; }

 private:
  int32_t side_;
  std::string plainText_;
  uint32_t id_ = 0;
};

}  // namespace engine
