#include "tools/skingen/canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "tools/skingen/engine_io.h"

namespace skin {

Fonts::Fonts() = default;

Fonts::~Fonts() {
  for (int i = 0; i < 4; ++i) {
    if (faces_[i]) cairo_font_face_destroy(faces_[i]);
  }
  // Cairo keeps scaled fonts of a face in its caches; clearing them releases the FreeType faces.
  cairo_debug_reset_static_data();
  for (int i = 0; i < 4; ++i) {
    if (ft_[i]) FT_Done_Face(static_cast<FT_Face>(ft_[i]));
  }
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool Fonts::Open(const FontFiles& files, std::string* error) {
  struct Want {
    const std::string* path;
    const char* family;
    const char* style;  // a word the style name must contain
  };
  const Want wants[4] = {{&files.cjk, "WenQuanYi Zen Hei", ""},
                         {&files.condensed, "DejaVu Sans", "Condensed Bold"},
                         {&files.sans, "DejaVu Sans", "Bold"},
                         {&files.serif, "DejaVu Serif", "Bold"}};
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    *error = "cannot start FreeType";
    return false;
  }
  library_ = lib;
  for (int i = 0; i < 4; ++i) {
    FT_Face face = nullptr;
    if (wants[i].path->empty() || FT_New_Face(lib, wants[i].path->c_str(), 0, &face) != 0) {
      *error = "cannot open font file '" + *wants[i].path + "'";
      return false;
    }
    ft_[i] = face;
    const std::string family = face->family_name ? face->family_name : "";
    const std::string style = face->style_name ? face->style_name : "";
    const bool condensed = style.find("Condensed") != std::string::npos;
    if (family != wants[i].family || style.find(wants[i].style) == std::string::npos ||
        (i == 2 && condensed)) {
      *error = "font file '" + *wants[i].path + "' holds '" + family + " " + style +
               "', expected '" + wants[i].family + " " + wants[i].style + "'";
      return false;
    }
    faces_[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
  }
  return true;
}

Rgba Hex(uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Rgba Mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(Rgba c, double alpha) {
  return {c.r, c.g, c.b, alpha};
}

void SetSource(cairo_t* cr, Rgba c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void SetVertical(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

namespace {

// Cairo 1.16 races when threads set, use and drop scaled fonts at the same time (a glyph cache
// can be torn down while another thread has it frozen, which aborts the process). Pictures are
// painted on several threads, so every piece of text is laid out and drawn under this lock; the
// fonts a context took are dropped before the lock is released.
std::mutex& TextLock() {
  static std::mutex lock;
  return lock;
}

void UseFont(cairo_t* cr, const Fonts& fonts, const TextStyle& style) {
  cairo_set_font_face(cr, fonts.Face(style.font));
  cairo_set_font_size(cr, style.size);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

struct InkBox {
  double x = 0, y = 0, w = 0, h = 0;  // relative to the text's origin
};

// The box of the text's outlines as they are filled. Cairo's text extents come from the glyph
// metrics, which hinted outlines can overstep by a fraction of a pixel: enough to put ink in a
// picture's outer column.
InkBox MeasureInk(cairo_t* cr, const std::string& utf8) {
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  cairo_text_path(cr, utf8.c_str());
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  cairo_new_path(cr);
  cairo_restore(cr);
  return {x1, y1, x2 - x1, y2 - y1};
}

// Straight alpha from Cairo's premultiplied native-endian ARGB32 (bytes B, G, R, A here).
void Unpremultiply(const uint8_t* src, int stride, int w, int h, uint8_t* dst) {
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = src + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; ++x, s += 4, dst += 4) {
      uint32_t v;
      std::memcpy(&v, s, 4);
      const uint32_t a = v >> 24;
      uint32_t c[3] = {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF};  // b, g, r
      if (a != 255) {
        for (uint32_t& k : c) k = a == 0 ? 0 : std::min<uint32_t>(255, (k * 255 + a / 2) / a);
      }
      // The engine turns every pixel of exactly (255, 0, 255) transparent; keep art off it.
      if (c[2] == 255 && c[1] == 0 && c[0] == 255) c[0] = 254;
      dst[0] = static_cast<uint8_t>(c[0]);
      dst[1] = static_cast<uint8_t>(c[1]);
      dst[2] = static_cast<uint8_t>(c[2]);
      dst[3] = static_cast<uint8_t>(a);
    }
  }
}

// Gives every transparent pixel next to drawn ones the alpha-weighted colour of its drawn
// neighbours, so that smooth scaling does not pull a dark fringe into the edges.
void BleedIntoTransparent(uint8_t* frame, int w, int h) {
  std::vector<uint8_t> alpha(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = frame[i * 4 + 3];
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (alpha[static_cast<size_t>(y) * w + x] != 0) continue;
      uint32_t sum[3] = {0, 0, 0}, weight = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const uint32_t a = alpha[static_cast<size_t>(ny) * w + nx];
          if (a == 0) continue;
          const uint8_t* n = frame + (static_cast<size_t>(ny) * w + nx) * 4;
          for (int c = 0; c < 3; ++c) sum[c] += n[c] * a;
          weight += a;
        }
      }
      if (weight == 0) continue;
      uint8_t* d = frame + (static_cast<size_t>(y) * w + x) * 4;
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((sum[c] + weight / 2) / weight);
      if (d[2] == 255 && d[1] == 0 && d[0] == 255) d[0] = 254;
    }
  }
}

}  // namespace

Picture RenderPicture(int w, int h, int frames, const Fonts& fonts, Rng& rng,
                      const FramePainter& paint) {
  Picture pic;
  pic.width = w;
  pic.height = h;
  pic.frames = frames;
  pic.bgra.resize(pic.FrameBytes() * frames);
  for (int i = 0; i < frames; ++i) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    Frame f{cr, w, h, i, frames, fonts, rng};
    cairo_save(cr);
    paint(f);
    cairo_restore(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    Unpremultiply(cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), w, h,
                  pic.bgra.data() + pic.FrameBytes() * i);
    BleedIntoTransparent(pic.bgra.data() + pic.FrameBytes() * i, w, h);
    cairo_surface_destroy(s);
  }
  return pic;
}

void MeasureText(Frame& f, std::string_view gbk, const TextStyle& style, double* w, double* h) {
  const std::string utf8 = GbkToUtf8(gbk);
  std::lock_guard<std::mutex> hold(TextLock());
  cairo_save(f.cr);
  UseFont(f.cr, f.fonts, style);
  const InkBox e = MeasureInk(f.cr, utf8);
  cairo_restore(f.cr);
  *w = e.w;
  *h = e.h;
}

void DrawText(Frame& f, std::string_view gbk, double x, double y, double maxWidth,
              const TextStyle& style) {
  const std::string utf8 = GbkToUtf8(gbk);
  std::lock_guard<std::mutex> hold(TextLock());
  cairo_t* cr = f.cr;
  cairo_save(cr);
  UseFont(cr, f.fonts, style);
  const InkBox e = MeasureInk(cr, utf8);
  const double extra = 2 * style.outline + style.bold;
  double sx = 1;
  if (maxWidth > 0 && e.w + extra > maxWidth && e.w > 0) {
    sx = std::max(0.3, (maxWidth - extra) / e.w);
  }
  cairo_translate(cr, x, y);
  cairo_scale(cr, sx, 1);
  const double ox = style.left ? -e.x + extra / 2 / sx : -(e.x + e.w / 2);
  const double oy = -(e.y + e.h / 2);
  cairo_move_to(cr, ox, oy);
  cairo_text_path(cr, utf8.c_str());
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (style.shadow.a > 0) {
    cairo_save(cr);
    cairo_translate(cr, style.shadowDx / sx, style.shadowDy);
    cairo_append_path(cr, path);
    SetSource(cr, style.shadow);
    if (style.outline > 0) {
      cairo_set_line_width(cr, 2 * style.outline);
      cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
  }
  if (style.outline > 0) {
    cairo_append_path(cr, path);
    SetSource(cr, style.outlineColor);
    cairo_set_line_width(cr, 2 * style.outline + style.bold);
    cairo_stroke(cr);
  }
  cairo_append_path(cr, path);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, oy + e.y, 0, oy + e.y + e.h);
  cairo_pattern_add_color_stop_rgba(p, 0, style.top.r, style.top.g, style.top.b, style.top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, style.bottom.r, style.bottom.g, style.bottom.b,
                                    style.bottom.a);
  cairo_set_source(cr, p);
  if (style.bold > 0) {
    cairo_set_line_width(cr, style.bold);
    cairo_stroke_preserve(cr);
  }
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_path_destroy(path);
  cairo_restore(cr);
}

}  // namespace skin
