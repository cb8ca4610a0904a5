// Drawing one 40-character chat line, Chinese and Latin mixed, through the font engine into a
// canvas: cold (the glyph cache emptied before every drawing) and warm (glyphs cached). The
// reference renders the same characters straight with FreeType, without layout or blending.
// Bar: warm under 40 microseconds.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "engine/text/font_engine.h"
#include "gfx_bench_report.h"
#include "platform/text.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
// 40 characters: 22 two-byte and 18 one-byte.
const char* const kLine = "玩家ab说：今天手气真好，Go go!! 再来一局吧x1y2z3我们继续对战ok";

engine::FontState ChatState() {
  engine::FontState s;
  s.size = 12;
  s.weight = 400;
  s.wrap = 1;
  s.opacity = 255;
  s.color = 0x00FFFFFF;
  std::strcpy(s.face, "宋体");
  return s;
}

void Draw(benchmark::State& state, bool warm) {
  engine::FontEngine e;
  e.Renderer().PinFile(kFont);
  e.SetState(ChatState());
  std::vector<uint8_t> canvas(400 * 16 * 4);
  e.DrawText(canvas.data(), 400, 16, 0, 0, kLine);
  for (auto _ : state) {
    if (!warm) e.Renderer().ClearCache();
    e.SetState(ChatState());
    e.DrawText(canvas.data(), 400, 16, 0, 0, kLine);
    benchmark::DoNotOptimize(canvas.data());
  }
}

void BM_ChatLineWarm(benchmark::State& state) {
  Draw(state, true);
}
BENCHMARK(BM_ChatLineWarm)->Name("chat_line_warm/ours")->Unit(benchmark::kMicrosecond);

void BM_ChatLineCold(benchmark::State& state) {
  Draw(state, false);
}
BENCHMARK(BM_ChatLineCold)->Name("chat_line_cold/ours")->Unit(benchmark::kMicrosecond);

// The same characters rendered one by one with FreeType at the same size.
void BM_FreeTypeOnly(benchmark::State& state) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kFont, 0, &face) != 0) {
    state.SkipWithError("no font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 12);
  std::vector<uint32_t> codes;
  const std::string utf8 = plat::GbkToUtf8(kLine);
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = b;
    size_t n = 1;
    if (b >= 0xE0) {
      cp = ((b & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
      n = 3;
    } else if (b >= 0xC0) {
      cp = ((b & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
      n = 2;
    }
    codes.push_back(cp);
    i += n;
  }
  for (auto _ : state) {
    for (uint32_t cp : codes) {
      FT_Load_Char(face, cp, FT_LOAD_RENDER);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeOnly)->Name("chat_line_cold/reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeOnly)->Name("chat_line_warm/reference")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return gfxbench::Main(argc, argv, {{"chat_line_warm", 0.040}});
}
