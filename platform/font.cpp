#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/text.h"

namespace plat {
namespace {

// The face names the game's texts use, and the installed families that draw them. The first
// entry is the default face, which also draws what another face lacks. A one-byte character's
// cell is half the size wide, so the game's own faces go to the WenQuanYi face drawn for that
// cell ("Mono": Latin at half width, Chinese at full width); its proportional sibling would
// clip a W to the cell and leave gaps beside an i.
struct Alias {
  const char* gbkName;
  const char* family;
};
constexpr Alias kAliases[] = {
    {"", "WenQuanYi Zen Hei Mono"},     {"宋体", "WenQuanYi Zen Hei Mono"},
    {"黑体", "WenQuanYi Zen Hei Mono"}, {"幼圆", "WenQuanYi Zen Hei Sharp"},
    {"arial", "DejaVu Sans"},
};
constexpr const char* kFallbackFamily = kAliases[0].family;

// More glyphs than a screen of text needs; beyond it the cache starts again.
constexpr size_t kCacheLimit = 8192;

// The code point of one GBK character, 0 when it is not a valid one.
uint32_t CodePoint(const char* bytes, int count) {
  if (count == 1) {
    const auto b = static_cast<unsigned char>(bytes[0]);
    return b < 0x80 ? b : 0;
  }
  std::string utf8;
  if (!GbkToUtf8(std::string_view(bytes, 2), utf8) || utf8.empty()) return 0;
  const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
  if (u[0] < 0x80) return u[0];
  if ((u[0] & 0xE0) == 0xC0 && utf8.size() >= 2) return ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
  if ((u[0] & 0xF0) == 0xE0 && utf8.size() >= 3) {
    return ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
  }
  if ((u[0] & 0xF8) == 0xF0 && utf8.size() >= 4) {
    return ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
  }
  return 0;
}

struct FaceFile {
  std::string path;
  int index = 0;
};

// Bold and italic are drawn by FreeType where the face opened is not itself bold or italic. The
// face decides, not the weight and slant of fontconfig's match: a common rule
// (90-synthetic.conf) reports a regular face matched for bold as bold, and one matched for
// italic as oblique, expecting the caller to embolden and shear it.
struct Synthesis {
  bool bold = false;
  bool italic = false;
};
Synthesis SynthesisFor(FT_Face face, bool wantBold, bool wantItalic) {
  return Synthesis{wantBold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0,
                   wantItalic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0};
}

}  // namespace

struct FontRenderer::Impl {
  FT_Library library = nullptr;
  bool fcReady = false;
  int startError = 0;  // errno of a failed start
  std::string pinned;
  // Open faces by file and index.
  std::map<std::pair<std::string, int>, FT_Face> faces;
  // Faces of the pinned file by family name.
  std::map<std::string, int> pinnedIndex;
  // Resolved files by family, bold and italic.
  std::map<std::tuple<std::string, bool, bool>, FaceFile> resolved;

  // The selected font.
  std::string family;
  int size = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  uint32_t fontSerial = 0;  // one number per distinct selection, part of the cache key
  std::map<std::tuple<std::string, int, bool, bool, bool>, uint32_t> serials;

  std::unordered_map<uint64_t, std::vector<uint8_t>> cache;

  ~Impl() {
    for (auto& [key, face] : faces) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  FaceFile Resolve(const std::string& fam, bool wantBold, bool wantItalic) {
    if (!pinned.empty()) return FaceFile{pinned, PinnedIndex(fam)};
    auto key = std::make_tuple(fam, wantBold, wantItalic);
    auto it = resolved.find(key);
    if (it != resolved.end()) return it->second;
    FaceFile out;
    if (fcReady) {
      FcPattern* pat = FcPatternCreate();
      FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
      FcPatternAddInteger(pat, FC_WEIGHT, wantBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
      FcPatternAddInteger(pat, FC_SLANT, wantItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
      FcConfigSubstitute(nullptr, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(nullptr, pat, &result);
      if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
          out.path = reinterpret_cast<const char*>(file);
        }
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out.index = index;
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pat);
    }
    resolved[key] = out;
    return out;
  }

  // The face of a collection file whose family is fam; the first face when none is.
  int PinnedIndex(const std::string& fam) {
    auto it = pinnedIndex.find(fam);
    if (it != pinnedIndex.end()) return it->second;
    int found = 0;
    FT_Face probe = Open(FaceFile{pinned, 0});
    const long count = probe ? probe->num_faces : 0;
    for (int i = 0; i < count; ++i) {
      FT_Face face = Open(FaceFile{pinned, i});
      if (face && face->family_name && fam == face->family_name) {
        found = i;
        break;
      }
    }
    pinnedIndex[fam] = found;
    return found;
  }

  FT_Face Open(const FaceFile& f) {
    if (!library || f.path.empty()) return nullptr;
    auto key = std::make_pair(f.path, f.index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, f.path.c_str(), f.index, &face) != 0) face = nullptr;
    faces[key] = face;
    return face;
  }

  // Renders code point cp into cell (width x size), origin at the top.
  void Render(uint32_t cp, int width, std::vector<uint8_t>& cell) {
    cell.assign(static_cast<size_t>(width) * size, 0);
    FT_Face face = Open(Resolve(family, bold, italic));
    if (face && cp != 0 && FT_Get_Char_Index(face, cp) == 0 && pinned.empty()) {
      // Latin faces carry no Chinese: the default Chinese face draws those characters.
      FaceFile alt = Resolve(kFallbackFamily, bold, italic);
      if (FT_Face altFace = Open(alt)) face = altFace;
    }
    int baseline = size * 7 / 8;
    if (face && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0) {
      const long asc = face->ascender;
      const long desc = -static_cast<long>(face->descender);
      if (asc > 0 && asc + desc > 0) {
        baseline = static_cast<int>((asc * size + (asc + desc) / 2) / (asc + desc));
      }
      if (cp > 0x20) DrawInto(face, SynthesisFor(face, bold, italic), cp, width, baseline, cell);
    }
    if (underline) {
      const int thick = std::max(1, size / 16);
      const int top = std::min(size - thick, baseline + std::max(1, size / 12));
      for (int r = std::max(0, top); r < top + thick && r < size; ++r) {
        std::memset(&cell[static_cast<size_t>(r) * width], 255, static_cast<size_t>(width));
      }
    }
  }

  void DrawInto(FT_Face face, Synthesis fake, uint32_t cp, int width, int baseline,
                std::vector<uint8_t>& cell) {
    FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
    FT_Set_Transform(face, fake.italic ? &shear : nullptr, nullptr);
    FT_Int32 flags = FT_LOAD_DEFAULT;
    if (fake.bold || fake.italic) flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Char(face, cp, flags) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (fake.bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(32, size * 64 / 24));
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
      return;
    }
    const FT_Bitmap& bm = slot->bitmap;
    const int left = slot->bitmap_left;
    const int top = baseline - slot->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r) {
      const int y = top + static_cast<int>(r);
      if (y < 0 || y >= size) continue;
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
      for (unsigned c = 0; c < bm.width; ++c) {
        const int x = left + static_cast<int>(c);
        if (x < 0 || x >= width) continue;
        uint8_t v = 0;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
          v = (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
          v = row[c];
        }
        uint8_t& d = cell[static_cast<size_t>(y) * width + x];
        d = std::max(d, v);
      }
    }
  }
};

namespace {
std::atomic<bool> g_failStart{false};
}  // namespace

void FontRenderer::SimulateStartFailure(bool on) {
  g_failStart = on;
}

FontRenderer::FontRenderer() : impl_(std::make_unique<Impl>()) {
  if (g_failStart) {
    // As FreeType reports a start it cannot allocate for.
    errno = ENOMEM;
  } else {
    const FT_Error error = FT_Init_FreeType(&impl_->library);
    if (error != 0) {
      impl_->library = nullptr;
      errno = error == FT_Err_Out_Of_Memory ? ENOMEM : EIO;
    } else {
      impl_->fcReady = FcInit() == FcTrue;
      if (!impl_->fcReady && errno == 0) errno = ENOENT;
    }
  }
  if (!Ok()) impl_->startError = errno;
  Select("", 12, 400, false, false);
}

FontRenderer::~FontRenderer() = default;

int FontRenderer::StartError() const {
  return impl_->startError;
}

bool FontRenderer::Ok() const {
  return impl_->library != nullptr && impl_->fcReady;
}

std::string FontRenderer::FamilyFor(std::string_view gbkFace) {
  for (const Alias& a : kAliases) {
    if (GbkEqualsNoCase(gbkFace, a.gbkName)) return a.family;
  }
  std::string utf8;
  if (!GbkToUtf8(gbkFace, utf8) || utf8.empty()) return kFallbackFamily;
  return utf8;
}

void FontRenderer::Select(std::string_view face, int size, int weight, bool italic,
                          bool underline) {
  Impl& m = *impl_;
  m.family = FamilyFor(face);
  m.size = std::clamp(size, 1, kMaxFontSize);
  m.bold = weight >= 600;
  m.italic = italic;
  m.underline = underline;
  auto key = std::make_tuple(m.family, m.size, m.bold, m.italic, m.underline);
  auto it = m.serials.find(key);
  if (it == m.serials.end()) {
    it = m.serials.emplace(key, static_cast<uint32_t>(m.serials.size() + 1)).first;
  }
  m.fontSerial = it->second;
}

GlyphCell FontRenderer::Glyph(const char* bytes, int count) {
  Impl& m = *impl_;
  GlyphCell out;
  out.height = m.size;
  out.width = count == 2 ? m.size : (m.size + 1) / 2;
  if (bytes == nullptr || (count != 1 && count != 2) || m.library == nullptr) return out;
  uint32_t code = static_cast<unsigned char>(bytes[0]);
  if (count == 2) code = (code << 8) | static_cast<unsigned char>(bytes[1]);
  const uint64_t key = (static_cast<uint64_t>(m.fontSerial) << 32) | code;
  auto it = m.cache.find(key);
  if (it == m.cache.end()) {
    if (m.cache.size() >= kCacheLimit) m.cache.clear();
    std::vector<uint8_t> cell;
    m.Render(CodePoint(bytes, count), out.width, cell);
    it = m.cache.emplace(key, std::move(cell)).first;
  }
  out.coverage = it->second.data();
  return out;
}

void FontRenderer::PinFile(const std::string& path) {
  impl_->pinned = path;
  impl_->pinnedIndex.clear();
  impl_->cache.clear();
}

size_t FontRenderer::CachedGlyphs() const {
  return impl_->cache.size();
}

void FontRenderer::ClearCache() {
  impl_->cache.clear();
}

}  // namespace plat
