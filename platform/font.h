// Glyphs for the font engine: one GBK character at a time as 8-bit coverage in a cell as high as
// the font size and as wide as the character's advance ((size + 1) / 2 for a one-byte and size
// for a two-byte character), origin at the top left of the cell. Faces are found through
// fontconfig and drawn with FreeType; the face names the game uses map to installed fonts
// through an alias table. Rendered glyphs are cached. Not thread-safe: one renderer per thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

inline constexpr int kMaxFontSize = 300;

struct GlyphCell {
  int width = 0;                      // the advance
  int height = 0;                     // the font size
  const uint8_t* coverage = nullptr;  // width x height bytes, rows top to bottom; may be null
                                      // when the cell is blank
};

class FontRenderer {
 public:
  FontRenderer();
  ~FontRenderer();
  FontRenderer(const FontRenderer&) = delete;
  FontRenderer& operator=(const FontRenderer&) = delete;

  // False when FreeType or fontconfig could not start (StartError tells why); glyphs are then
  // blank, or found only in a pinned file when it was fontconfig.
  bool Ok() const;
  // The errno value a failed start left; 0 after a good one.
  int StartError() const;
  // Tests: while on, renderers made from now on fail to start as FreeType does without memory.
  static void SimulateStartFailure(bool on);

  // The font the next glyphs are drawn with. face is a GBK name (empty: the default face);
  // size is clamped to 1..kMaxFontSize; weight 600 or more is bold.
  void Select(std::string_view face, int size, int weight, bool italic, bool underline);

  // One character of one or two GBK bytes in the selected font. The cell stays valid until the
  // next Select or Glyph call.
  GlyphCell Glyph(const char* bytes, int count);

  // Every face comes from this file from now on (tests pin their font): of a collection, the
  // face whose family the selected face name stands for, else its first. Empty undoes it.
  void PinFile(const std::string& path);

  // The fontconfig family a GBK face name stands for.
  static std::string FamilyFor(std::string_view gbkFace);

  size_t CachedGlyphs() const;
  void ClearCache();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
