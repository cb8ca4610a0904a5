#include "engine/graphics/blitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/log.h"

namespace engine {
namespace {

using blit::STYLE_INSIDE;
using blit::STYLE_INVERT;
using blit::STYLE_RECT;
using blit::STYLE_SMOOTH_ROTATE;
using blit::STYLE_SMOOTH_SCALE;

// Degrees to radians as the engine has always converted them.
constexpr double kDegToRad = 0.01745327777777778;

inline uint32_t Mix(uint32_t x, uint32_t y, uint32_t w) {
  return (x * w + y * (255 - w)) >> 8;
}

// Half diagonal of a w × h rectangle, truncated; 0 for an empty one.
int32_t HalfDiagonal(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return 0;
  const double hw = w * 0.5;
  const double hh = h * 0.5;
  return static_cast<int32_t>(std::sqrt(hw * hw + hh * hh));
}

// cos and sin of the angle in fixed point with `one` as 1.0; the four right angles exact.
void FixedCosSin(double angle, int64_t one, int64_t* c, int64_t* s) {
  if (angle == 0) {
    *c = one, *s = 0;
  } else if (angle == 90) {
    *c = 0, *s = one;
  } else if (angle == 180) {
    *c = -one, *s = 0;
  } else if (angle == 270) {
    *c = 0, *s = -one;
  } else {
    *c = static_cast<int64_t>(std::cos(angle * kDegToRad) * static_cast<double>(one));
    *s = static_cast<int64_t>(std::sin(angle * kDegToRad) * static_cast<double>(one));
  }
}

// The source the loops read: the logical part is w × h pixels; the block holds the pixels of
// the region starting at (offX, offY) of it, rows stride pixels apart. Unscaled sources hold
// the whole part; scaled ones only the region the clipped destination can reach.
struct Source {
  const uint8_t* data = nullptr;
  int64_t stride = 0;
  int bpp = 4;
  int64_t offX = 0;
  int64_t offY = 0;
  int32_t w = 0;
  int32_t h = 0;

  const uint8_t* At(int64_t x, int64_t y) const {
    return data + ((y - offY) * stride + (x - offX)) * bpp;
  }
};

// Everything a pixel rule needs, fixed for one call.
struct Rules {
  bool full = false;  // opacity >= 1
  uint32_t a = 0;     // trunc(opacity × 255) for 0 < opacity < 1
  bool matte = false;
  uint32_t tb = 0, tg = 0, tr = 0, ta = 0;
  bool alpha = false;                 // image flag 0x08
  uint32_t colorKey = 0;              // palette pictures: the transparent index
  const uint8_t (*pal)[4] = nullptr;  // 256 entries of blue, green, red, 255
};

// Source pixel of a true-colour picture: colour and alpha straight from its bytes.
struct TrueColorFetch {
  Rules r;
  // Whether the pixel draws at all, and its channels.
  bool Get(const uint8_t* s, uint32_t* b, uint32_t* g, uint32_t* rr, uint32_t* a) const {
    const uint32_t as = s[3];
    if (r.matte ? as <= r.ta : as == 0) return false;
    *b = s[0], *g = s[1], *rr = s[2], *a = as;
    return true;
  }
};

// Source pixel of a palette picture: the colour of its index, alpha from the second byte.
struct PaletteFetch {
  Rules r;
  bool Get(const uint8_t* s, uint32_t* b, uint32_t* g, uint32_t* rr, uint32_t* a) const {
    const uint32_t index = s[0];
    if (index == r.colorKey) return false;
    const uint32_t as = r.alpha ? s[1] : 255;
    if (r.matte) {
      if (r.alpha && as < r.ta) return false;
    } else if (as == 0) {
      return false;
    }
    const uint8_t* e = r.pal[index];
    *b = e[0], *g = e[1], *rr = e[2], *a = as;
    return true;
  }
};

template <class Fetch>
struct KeyedOp {
  Rules r;
  Fetch f;
  void operator()(uint8_t* d, const uint8_t* s) const {
    uint32_t b, g, rr, as;
    if (!f.Get(s, &b, &g, &rr, &as)) return;
    if (r.full) {
      d[0] = b, d[1] = g, d[2] = rr, d[3] = f.r.pal ? 255 : s[3];
    } else if (r.matte) {
      d[0] = Mix(b, r.tb, r.a), d[1] = Mix(g, r.tg, r.a), d[2] = Mix(rr, r.tr, r.a), d[3] = 255;
    } else {
      d[0] = Mix(b, d[0], r.a), d[1] = Mix(g, d[1], r.a), d[2] = Mix(rr, d[2], r.a), d[3] = 255;
    }
  }
};

template <class Fetch>
struct AlphaOp {
  Rules r;
  Fetch f;
  void operator()(uint8_t* d, const uint8_t* s) const {
    uint32_t b, g, rr, as;
    if (!f.Get(s, &b, &g, &rr, &as)) return;
    const uint32_t a = r.full ? as : (as * r.a) >> 8;
    if (r.matte) {
      d[0] = Mix(b, r.tb, a), d[1] = Mix(g, r.tg, a), d[2] = Mix(rr, r.tr, a), d[3] = 255;
    } else if (d[3] == 0) {
      d[0] = b, d[1] = g, d[2] = rr, d[3] = a;
    } else {
      d[0] = Mix(b, d[0], a), d[1] = Mix(g, d[1], a), d[2] = Mix(rr, d[2], a);
      d[3] = std::max<uint32_t>(d[3], a);
    }
  }
};

template <class Fetch>
struct InsideOp {
  Rules r;
  Fetch f;
  void operator()(uint8_t* d, const uint8_t* s) const {
    if (d[3] != 255) return;
    uint32_t b, g, rr, as;
    if (!f.Get(s, &b, &g, &rr, &as)) return;
    const uint32_t a = r.full ? as : (as * r.a) >> 8;
    if (r.matte) {
      d[0] = Mix(b, r.tb, a), d[1] = Mix(g, r.tg, a), d[2] = Mix(rr, r.tr, a);
    } else {
      d[0] = Mix(b, d[0], a), d[1] = Mix(g, d[1], a), d[2] = Mix(rr, d[2], a);
    }
  }
};

// Inversion draws where the source pixel is not transparent; the matte colour plays no part.
struct InvertOp {
  Rules r;
  bool palette;
  void operator()(uint8_t* d, const uint8_t* s) const {
    if (palette) {
      if (s[0] == r.colorKey || (r.alpha && s[1] == 0)) return;
    } else if (s[3] == 0) {
      return;
    }
    d[0] = 255 - d[0], d[1] = 255 - d[1], d[2] = 255 - d[2], d[3] = 255;
  }
};

// Alpha blend of a true-colour pixel at full opacity without a matte colour, two channels at a
// time: each 16-bit lane holds at most 255 × 255, so the lanes never carry into each other.
// Written without branches so that whole rows vectorise.
inline uint32_t FastAlpha(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  const uint32_t da = d >> 24;
  // Blue, red, green and alpha spread into the four 16-bit lanes of a 64-bit word.
  auto spread = [](uint32_t x) {
    return static_cast<uint64_t>(x & 0x00ff00ffu) | static_cast<uint64_t>(x & 0xff00ff00u) << 24;
  };
  const uint64_t sum = (spread(s) * a + spread(d) * (255 - a)) >> 8;
  const uint32_t rb = static_cast<uint32_t>(sum) & 0x00ff00ffu;
  const uint32_t g = static_cast<uint32_t>(sum >> 24) & 0xff00u;
  const uint32_t blended = rb | g | (da > a ? da : a) << 24;
  const uint32_t drawn = da == 0 ? s : blended;
  return a == 0 ? d : drawn;
}

#if defined(__SSE2__)
// FastAlpha for a row of n pixels, four at a time.
void FastAlphaRow(uint8_t* d, const uint8_t* s, int64_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i c255 = _mm_set1_epi16(255);
  int64_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k * 4));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k * 4));
    const __m128i sZero = _mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), zero);
    const __m128i dZero = _mm_cmpeq_epi32(_mm_and_si128(dv, alphaMask), zero);
    // Each pixel's alpha in all four of its 16-bit lanes.
    const __m128i a32 = _mm_srli_epi32(sv, 24);
    const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
    const __m128i aLo = _mm_unpacklo_epi32(a16, a16);
    const __m128i aHi = _mm_unpackhi_epi32(a16, a16);
    // (S a + D (255 - a)) >> 8 per channel; every sum fits 16 bits unsigned.
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), aLo),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(c255, aLo))),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), aHi),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(c255, aHi))),
        8);
    const __m128i maxAlpha = _mm_and_si128(_mm_max_epu8(sv, dv), alphaMask);
    const __m128i blended =
        _mm_or_si128(_mm_andnot_si128(alphaMask, _mm_packus_epi16(lo, hi)), maxAlpha);
    __m128i out = _mm_or_si128(_mm_and_si128(dZero, sv), _mm_andnot_si128(dZero, blended));
    out = _mm_or_si128(_mm_and_si128(sZero, dv), _mm_andnot_si128(sZero, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k * 4), out);
  }
  for (; k < n; ++k) {
    uint32_t sv, dv;
    std::memcpy(&sv, s + k * 4, 4);
    std::memcpy(&dv, d + k * 4, 4);
    dv = FastAlpha(sv, dv);
    std::memcpy(d + k * 4, &dv, 4);
  }
}
#endif

// Keyed copy of a true-colour pixel at full opacity without a matte colour.
inline uint32_t FastKeyed(uint32_t s, uint32_t d) {
  return (s >> 24) != 0 ? s : d;
}

template <uint32_t (*Fn)(uint32_t, uint32_t)>
struct FastOp {
  void operator()(uint8_t* d, const uint8_t* sp) const {
    uint32_t s, dst;
    std::memcpy(&s, sp, 4);
    std::memcpy(&dst, d, 4);
    dst = Fn(s, dst);
    std::memcpy(d, &dst, 4);
  }
};
using FastAlphaOp = FastOp<FastAlpha>;

// FastAlpha for scattered pixels (rotation), where a branch pays: the transparent pixels of a
// sprite leave the destination alone without reading it.
struct FastAlphaPixelOp {
  void operator()(uint8_t* d, const uint8_t* sp) const {
    uint32_t s;
    std::memcpy(&s, sp, 4);
    if ((s >> 24) == 0) return;
    uint32_t dst;
    std::memcpy(&dst, d, 4);
    dst = FastAlpha(s, dst);
    std::memcpy(d, &dst, 4);
  }
};
using FastKeyedOp = FastOp<FastKeyed>;

// Unrotated placement: source pixel (i, j) of the part lands on (ox + i, oy + j).
template <class Op>
void UnrotatedLoop(const BlitSurface& dst, const BlitRect& clip, Source src, int64_t ox, int64_t oy,
                   Op op) {
  const int64_t x0 = std::max<int64_t>(clip.left, ox);
  const int64_t x1 = std::min<int64_t>(clip.right, ox + src.w);
  const int64_t y0 = std::max<int64_t>(clip.top, oy);
  const int64_t y1 = std::min<int64_t>(clip.bottom, oy + src.h);
  if (x0 >= x1 || y0 >= y1) return;
  for (int64_t y = y0; y < y1; ++y) {
    uint8_t* d = dst.pixels + (y * dst.width + x0) * 4;
    const uint8_t* s = src.At(x0 - ox, y - oy);
    for (int64_t x = x0; x < x1; ++x, d += 4, s += src.bpp) op(d, s);
  }
}

// Unrotated rows of 4-byte source pixels through a branch-free pixel function.
template <uint32_t (*Fn)(uint32_t, uint32_t)>
void UnrotatedRows32(const BlitSurface& dst, const BlitRect& clip, Source src, int64_t ox,
                     int64_t oy) {
  const int64_t x0 = std::max<int64_t>(clip.left, ox);
  const int64_t x1 = std::min<int64_t>(clip.right, ox + src.w);
  const int64_t y0 = std::max<int64_t>(clip.top, oy);
  const int64_t y1 = std::min<int64_t>(clip.bottom, oy + src.h);
  if (x0 >= x1 || y0 >= y1) return;
  const int64_t n = x1 - x0;
  for (int64_t y = y0; y < y1; ++y) {
    uint8_t* __restrict d = dst.pixels + (y * dst.width + x0) * 4;
    const uint8_t* __restrict s = src.At(x0 - ox, y - oy);
#if defined(__SSE2__)
    if constexpr (Fn == FastAlpha) {
      FastAlphaRow(d, s, n);
      continue;
    }
#endif
    for (int64_t k = 0; k < n; ++k) {
      uint32_t sv, dv;
      std::memcpy(&sv, s + k * 4, 4);
      std::memcpy(&dv, d + k * 4, 4);
      dv = Fn(sv, dv);
      std::memcpy(d + k * 4, &dv, 4);
    }
  }
}

// The destination square of a rotated picture: offsets [0, 2R) from (ox, oy), cut to the clip.
struct Square {
  int64_t i0, i1, j0, j1;
  bool Empty() const { return i0 >= i1 || j0 >= j1; }
};

Square ClipSquare(const BlitRect& clip, int64_t ox, int64_t oy, int64_t r) {
  Square q;
  q.i0 = std::max<int64_t>(0, clip.left - ox);
  q.i1 = std::min<int64_t>(2 * r, clip.right - ox);
  q.j0 = std::max<int64_t>(0, clip.top - oy);
  q.j1 = std::min<int64_t>(2 * r, clip.bottom - oy);
  return q;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The steps k >= 0 for which a0 + k * slope lies in [lo, hi), as [first, last).
void StepRange(int64_t a0, int64_t slope, int64_t lo, int64_t hi, int64_t* first, int64_t* last) {
  if (slope == 0) {
    const bool in = a0 >= lo && a0 < hi;
    *first = 0;
    *last = in ? INT64_MAX : 0;
  } else if (slope > 0) {
    *first = -FloorDiv(a0 - lo, slope);  // ceil((lo - a0) / slope)
    *last = -FloorDiv(a0 - hi, slope);   // ceil((hi - a0) / slope)
  } else {
    *first = FloorDiv(hi - a0, slope) + 1;  // k * slope < hi - a0
    *last = FloorDiv(lo - a0, slope) + 1;   // k * slope >= lo - a0
  }
  *first = std::max<int64_t>(*first, 0);
}

// Nearest rotation in 10-bit fixed point; shifts are arithmetic (toward minus infinity). Each
// row visits only the span of destination pixels whose source lies inside the part.
template <class Op>
void RotatedLoop(const BlitSurface& dst, const BlitRect& clip, Source src, int64_t ox, int64_t oy,
                 double angle, Op op) {
  int64_t c, s;
  FixedCosSin(angle, 1024, &c, &s);
  const int64_t r = HalfDiagonal(src.w, src.h);
  const int64_t hw = (static_cast<int64_t>(src.w) + 1) / 2;
  const int64_t hh = (static_cast<int64_t>(src.h) + 1) / 2;
  const Square q = ClipSquare(clip, ox, oy, r);
  if (q.Empty()) return;
  auto inside = [&](int64_t ax, int64_t ay) {
    const int64_t sx = (ax >> 10) + hw;
    const int64_t sy = hh - (ay >> 10);
    return static_cast<uint64_t>(sx) < static_cast<uint64_t>(src.w) &&
           static_cast<uint64_t>(sy) < static_cast<uint64_t>(src.h);
  };
  for (int64_t j = q.j0; j < q.j1; ++j) {
    const int64_t v = j - r;
    // sx = ((u c - v s) >> 10) + hw and sy = hh - ((-u s - v c) >> 10), stepped along u.
    const int64_t ax0 = (q.i0 - r) * c - v * s;
    const int64_t ay0 = -(q.i0 - r) * s - v * c;
    int64_t fx, lx, fy, ly;
    StepRange(ax0, c, -hw * 1024, (src.w - hw) * 1024, &fx, &lx);
    StepRange(ay0, -s, (hh - src.h + 1) * 1024, (hh + 1) * 1024, &fy, &ly);
    const int64_t first = std::max(fx, fy);
    const int64_t last = std::min({lx, ly, q.i1 - q.i0});
    int64_t ax = ax0 + first * c;
    int64_t ay = ay0 - first * s;
    if (first >= last) continue;
    // The span is checked once more: its ends inside, the pixels beyond them outside. Should
    // that fail the whole row is drawn with a test per pixel.
    const int64_t rowEnd = q.i1 - q.i0;
    bool exact = inside(ax, ay) && inside(ax0 + (last - 1) * c, ay0 - (last - 1) * s) &&
                 (first == 0 || !inside(ax - c, ay + s)) &&
                 (last == rowEnd || !inside(ax0 + last * c, ay0 - last * s));
    int64_t from = first, to = last;
    if (!exact) {
      from = 0, to = rowEnd;
      ax = ax0, ay = ay0;
    }
    uint8_t* d = dst.pixels + ((oy + j) * dst.width + ox + q.i0 + from) * 4;
    if (exact) {
      // The source offset of (sx, sy), with the constant terms taken out of the loop.
      const int64_t pitch = src.stride * src.bpp;
      const int64_t centre = (hh - src.offY) * pitch + (hw - src.offX) * src.bpp;
      for (int64_t k = from; k < to; ++k, d += 4, ax += c, ay -= s) {
        op(d, src.data + (centre - (ay >> 10) * pitch + (ax >> 10) * src.bpp));
      }
    } else {
      for (int64_t k = from; k < to; ++k, d += 4, ax += c, ay -= s) {
        if (inside(ax, ay)) op(d, src.At((ax >> 10) + hw, hh - (ay >> 10)));
      }
    }
  }
}

// A sampled pixel of the smooth paths: blue, green, red, alpha.
struct Sample {
  uint32_t c[4];
};

// Reads one pixel of the source as a sample: true colour as stored, palette through the
// palette with the transparent index at alpha 0.
inline Sample ReadSample(const Source& src, const Rules& r, int64_t x, int64_t y) {
  const uint8_t* p = src.At(x, y);
  Sample out;
  if (r.pal == nullptr) {
    out.c[0] = p[0], out.c[1] = p[1], out.c[2] = p[2], out.c[3] = p[3];
  } else {
    const uint8_t* e = r.pal[p[0]];
    out.c[0] = e[0], out.c[1] = e[1], out.c[2] = e[2];
    out.c[3] = p[0] == r.colorKey ? 0 : (r.alpha ? p[1] : 255);
  }
  return out;
}

// Bilinear sample at (x + px/256, y + py/256); (x + 1, y + 1) must lie inside the source.
inline Sample Bilinear(const Source& src, const Rules& r, int64_t x, int64_t y, uint32_t px,
                       uint32_t py) {
  const uint32_t w11 = (px * py) >> 8;
  const uint32_t w10 = px - w11;
  const uint32_t w01 = py - w11;
  const uint32_t w00 = 256 - w10 - w01 - w11;
  const Sample p00 = ReadSample(src, r, x, y);
  const Sample p10 = ReadSample(src, r, x + 1, y);
  const Sample p01 = ReadSample(src, r, x, y + 1);
  const Sample p11 = ReadSample(src, r, x + 1, y + 1);
  Sample out;
  for (int k = 0; k < 4; ++k) {
    out.c[k] = (p00.c[k] * w00 + p10.c[k] * w10 + p01.c[k] * w01 + p11.c[k] * w11) >> 8;
  }
  return out;
}

// Smooth rotation in 16.16 fixed point: bilinear inside the part, nearest on its border.
void SmoothRotatedLoop(const BlitSurface& dst, const BlitRect& clip, Source src, Rules rules,
                       int64_t ox, int64_t oy, double angle, uint32_t opacityByte) {
  int64_t c, s;
  FixedCosSin(angle, 65536, &c, &s);
  const int64_t r = HalfDiagonal(src.w, src.h);
  const int64_t cx = (static_cast<int64_t>(src.w) + 1) * 32768;
  const int64_t cy = (static_cast<int64_t>(src.h) + 1) * 32768;
  const Square q = ClipSquare(clip, ox, oy, r);
  if (q.Empty()) return;
  for (int64_t j = q.j0; j < q.j1; ++j) {
    const int64_t v = j - r;
    uint8_t* d = dst.pixels + ((oy + j) * dst.width + ox + q.i0) * 4;
    for (int64_t i = q.i0; i < q.i1; ++i, d += 4) {
      const int64_t u = i - r;
      const int64_t fx = u * c - v * s + cx;
      const int64_t fy = u * s + v * c + cy;
      const int64_t x = fx >> 16;
      const int64_t y = fy >> 16;
      if (static_cast<uint64_t>(x) >= static_cast<uint64_t>(src.w) ||
          static_cast<uint64_t>(y) >= static_cast<uint64_t>(src.h)) {
        continue;
      }
      Sample p;
      if (x == 0 || y == 0 || x == src.w - 1 || y == src.h - 1) {
        p = ReadSample(src, rules, x, y);
      } else {
        p = Bilinear(src, rules, x, y, static_cast<uint32_t>((fx >> 8) & 255),
                     static_cast<uint32_t>((fy >> 8) & 255));
      }
      if (p.c[3] == 0) continue;
      const uint8_t px[4] = {static_cast<uint8_t>(p.c[0]), static_cast<uint8_t>(p.c[1]),
                             static_cast<uint8_t>(p.c[2]), static_cast<uint8_t>(p.c[3])};
      BlendPixel(d, px, opacityByte);
    }
  }
}

// The region [x0, x1) × [y0, y1) of a w × h scaled part that the clipped destination reads.
struct Region {
  int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Region UnrotatedRegion(const BlitRect& clip, int64_t ox, int64_t oy, int32_t w, int32_t h) {
  Region g;
  g.x0 = std::max<int64_t>(0, clip.left - ox);
  g.x1 = std::min<int64_t>(w, clip.right - ox);
  g.y0 = std::max<int64_t>(0, clip.top - oy);
  g.y1 = std::min<int64_t>(h, clip.bottom - oy);
  return g;
}

// For rotated placements: the bounding box of the source positions of the clipped square's
// corners, widened by a few pixels for the fixed-point truncation and the bilinear neighbours.
Region RotatedRegion(const BlitRect& clip, int64_t ox, int64_t oy, double angle, int32_t w,
                     int32_t h) {
  Region g;
  const int64_t r = HalfDiagonal(w, h);
  const Square q = ClipSquare(clip, ox, oy, r);
  if (q.Empty()) return g;
  int64_t ci, si;
  FixedCosSin(angle, 65536, &ci, &si);
  const double c = ci / 65536.0;
  const double s = si / 65536.0;
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (int k = 0; k < 4; ++k) {
    const double u = static_cast<double>((k & 1) ? q.i1 : q.i0) - r;
    const double v = static_cast<double>((k & 2) ? q.j1 : q.j0) - r;
    const double x = u * c - v * s + (w + 1.0) * 0.5;
    const double y = u * s + v * c + (h + 1.0) * 0.5;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  constexpr double kMargin = 3;
  g.x0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(minX - kMargin)));
  g.x1 = std::min<int64_t>(w, static_cast<int64_t>(std::ceil(maxX + kMargin)) + 1);
  g.y0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(minY - kMargin)));
  g.y1 = std::min<int64_t>(h, static_cast<int64_t>(std::ceil(maxY + kMargin)) + 1);
  return g;
}

// Scales the part of src into the region g of a w × h target; the returned source addresses
// the target's logical coordinates.
Source ScaleRegion(const Source& src, const Rules& rules, bool palette, bool smooth, int32_t w,
                   int32_t h, const Region& g, std::unique_ptr<uint8_t[]>& block) {
  const int bpp = src.bpp;
  const int64_t bw = g.x1 - g.x0;
  const int64_t bh = g.y1 - g.y0;
  block = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(bw * bh * bpp));
  uint8_t* out = block.get();
  const int64_t sw = src.w;
  const int64_t sh = src.h;
  if (palette) {
    const int64_t stepX = (sw << 10) / w;
    const int64_t stepY = (sh << 10) / h;
    for (int64_t j = g.y0; j < g.y1; ++j) {
      const int64_t iy = std::min((j * stepY) >> 10, sh - 1);
      for (int64_t i = g.x0; i < g.x1; ++i) {
        const int64_t ix = std::min((i * stepX) >> 10, sw - 1);
        std::memcpy(out, src.At(ix, iy), bpp);
        out += bpp;
      }
    }
  } else if (smooth) {
    const int64_t stepX = (sw < 2 || w < 2) ? 0 : ((sw << 16) - 65536) / (w - 1);
    const int64_t stepY = (sh < 2 || h < 2) ? 0 : ((sh << 16) - 65536) / (h - 1);
    for (int64_t j = g.y0; j < g.y1; ++j) {
      const int64_t fy = j * stepY;
      const int64_t iy = std::clamp<int64_t>(fy >> 16, 0, sh - 1);
      for (int64_t i = g.x0; i < g.x1; ++i, out += 4) {
        const int64_t fx = i * stepX;
        const int64_t ix = std::clamp<int64_t>(fx >> 16, 0, sw - 1);
        if (ix == 0 || iy == 0 || ix == sw - 1 || iy == sh - 1) {
          std::memcpy(out, src.At(ix, iy), 4);
          // A position the clamp had to move lies outside the part: transparent.
          if (ix != (fx >> 16) || iy != (fy >> 16)) out[3] = 0;
        } else {
          const Sample p = Bilinear(src, rules, ix, iy, static_cast<uint32_t>((fx >> 8) & 255),
                                    static_cast<uint32_t>((fy >> 8) & 255));
          for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(p.c[k]);
        }
      }
    }
  } else {
    const int64_t stepX = w < 2 ? 0 : ((sw * 1024) - 1024) / (w - 1);
    const int64_t stepY = h < 2 ? 0 : ((sh * 1024) - 1024) / (h - 1);
    for (int64_t j = g.y0; j < g.y1; ++j) {
      const int64_t iy = std::min((512 + j * stepY) >> 10, sh - 1);
      for (int64_t i = g.x0; i < g.x1; ++i, out += 4) {
        const int64_t ix = std::min((512 + i * stepX) >> 10, sw - 1);
        std::memcpy(out, src.At(ix, iy), 4);
      }
    }
  }
  Source scaled;
  scaled.data = block.get();
  scaled.stride = bw;
  scaled.bpp = bpp;
  scaled.offX = g.x0;
  scaled.offY = g.y0;
  scaled.w = w;
  scaled.h = h;
  return scaled;
}

}  // namespace

BlitRect ComputeDestRect(BlitParams& params) {
  // Computed wide and saturated, so that extreme sizes cannot overflow.
  auto narrow = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  int64_t left, top, right, bottom;
  if (params.angle == 0) {
    left = params.centerX - (static_cast<int64_t>(params.width) + 1) / 2;
    top = params.centerY - (static_cast<int64_t>(params.height) + 1) / 2;
    right = left + params.width;
    bottom = top + params.height;
  } else {
    if (params.radius <= 0) params.radius = HalfDiagonal(params.width, params.height);
    left = static_cast<int64_t>(params.centerX) - params.radius;
    top = static_cast<int64_t>(params.centerY) - params.radius;
    right = static_cast<int64_t>(params.centerX) + params.radius;
    bottom = static_cast<int64_t>(params.centerY) + params.radius;
  }
  return BlitRect{narrow(left), narrow(top), narrow(right), narrow(bottom)};
}

BlitRect ComputeClipRect(const BlitSurface& surface, const BlitParams& params) {
  const int64_t dx = static_cast<int64_t>(params.centerX) - params.worldX;
  const int64_t dy = static_cast<int64_t>(params.centerY) - params.worldY;
  BlitRect r;
  r.left = static_cast<int32_t>(std::clamp<int64_t>(params.clip.left + dx, 0, surface.width));
  r.top = static_cast<int32_t>(std::clamp<int64_t>(params.clip.top + dy, 0, surface.height));
  r.right = static_cast<int32_t>(std::clamp<int64_t>(params.clip.right + dx, 0, surface.width));
  r.bottom = static_cast<int32_t>(std::clamp<int64_t>(params.clip.bottom + dy, 0, surface.height));
  return r;
}

void BlendPixel(uint8_t* dst, const uint8_t* src, uint32_t opacityByte) {
  const uint32_t a = (src[3] * opacityByte) >> 8;
  if (dst[3] == 0) {
    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2], dst[3] = static_cast<uint8_t>(a);
  } else {
    dst[0] = Mix(src[0], dst[0], a), dst[1] = Mix(src[1], dst[1], a);
    dst[2] = Mix(src[2], dst[2], a);
    dst[3] = static_cast<uint8_t>(std::max<uint32_t>(dst[3], a));
  }
}

std::unique_ptr<uint8_t[]> ScaleImageNearest(const uint8_t* pixels, int stride, int srcX, int srcY,
                                             int srcW, int srcH, int dstW, int dstH) {
  if (pixels == nullptr || dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return nullptr;
  auto out = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(dstW) * dstH * 4);
  const uint8_t* base = pixels + (static_cast<int64_t>(srcY) * stride + srcX) * 4;
  if (dstW == srcW && dstH == srcH) {
    for (int y = 0; y < dstH; ++y) {
      std::memcpy(out.get() + static_cast<size_t>(y) * dstW * 4,
                  base + static_cast<int64_t>(y) * stride * 4, static_cast<size_t>(dstW) * 4);
    }
    return out;
  }
  const int64_t stepX = dstW < 2 ? 0 : (static_cast<int64_t>(srcW) * 1024 - 1024) / (dstW - 1);
  const int64_t stepY = dstH < 2 ? 0 : (static_cast<int64_t>(srcH) * 1024 - 1024) / (dstH - 1);
  uint8_t* o = out.get();
  for (int64_t j = 0; j < dstH; ++j) {
    const int64_t iy = std::min<int64_t>((512 + j * stepY) >> 10, srcH - 1);
    for (int64_t i = 0; i < dstW; ++i, o += 4) {
      const int64_t ix = std::min<int64_t>((512 + i * stepX) >> 10, srcW - 1);
      std::memcpy(o, base + (iy * stride + ix) * 4, 4);
    }
  }
  return out;
}

void BlitImage(const BlitSurface& surface, BlitParams& params, const ImageData& image, int srcX,
               int srcY, int srcW, int srcH, double opacity, uint32_t matteColor) {
  if (surface.pixels == nullptr || surface.width <= 0 || surface.height <= 0) return;
  if (!image.pixels) return;

  // 1. The frames form one vertical strip; the part is cut to it. A part that starts outside
  // the picture would read before its first pixel and is not drawn.
  const int32_t stripH =
      image.frameCount > 1 ? static_cast<uint16_t>(image.height * image.frameCount) : image.height;
  if (srcX < 0 || srcY < 0) return;
  srcW = std::min(srcW, image.width - srcX);
  srcH = std::min(srcH, stripH - srcY);
  if (srcW <= 0 || srcH <= 0) return;

  // 2. Palette or true colour.
  const bool palette = image.IsPaletteImage();
  const bool alpha = image.HasAlpha();
  const int bpp = image.BytesPerPixel();
  if (static_cast<uint64_t>(srcY + srcH) * image.width * bpp > image.byteSize) return;
  uint8_t pal[256][4] = {};
  Rules rules;
  if (palette) {
    if (!image.palette) {
      EngineLog("256color pic without rgbquad!");
      return;
    }
    // Indexes beyond the palette's entries read as black.
    const int entries = std::min<int>(image.paletteCount, 256);
    for (int i = 0; i < entries; ++i) {
      pal[i][0] = image.palette[3 * i + 2];
      pal[i][1] = image.palette[3 * i + 1];
      pal[i][2] = image.palette[3 * i];
    }
    for (auto& e : pal) e[3] = 255;
    rules.pal = pal;
  }
  rules.alpha = alpha;
  rules.colorKey = image.colorKey;
  rules.full = opacity >= 1;
  rules.a = opacity > 0 && opacity < 1 ? static_cast<uint32_t>(opacity * 255) : 0;
  rules.matte = matteColor != kNoColor;
  rules.tb = (matteColor >> 16) & 255;
  rules.tg = (matteColor >> 8) & 255;
  rules.tr = matteColor & 255;
  rules.ta = matteColor >> 24;

  // 3. Destination origin.
  const bool unrotated = params.angle == 0;
  const BlitRect dest = ComputeDestRect(params);
  const int64_t ox = dest.left;
  const int64_t oy = dest.top;

  // 5. Clip rectangle on the destination.
  BlitRect clip{0, 0, surface.width, surface.height};
  if (params.style & STYLE_RECT) clip = ComputeClipRect(surface, params);
  if (clip.IsEmpty()) return;

  Source src;
  src.data = image.pixels.get() + (static_cast<int64_t>(srcY) * image.width + srcX) * bpp;
  src.stride = image.width;
  src.bpp = bpp;
  src.w = srcW;
  src.h = srcH;

  // 4. Scaling: the part is first scaled to the drawn size. Only the region that the clipped
  // destination can read is computed, so a huge drawn size costs no more than the surface.
  std::unique_ptr<uint8_t[]> scaled;
  if (params.width != srcW || params.height != srcH) {
    if (params.width <= 0 || params.height <= 0) return;
    const bool geometryRotated =
        !unrotated || ((params.style & STYLE_INVERT) && (image.flags & kImageTransparent));
    const Region g = geometryRotated
                         ? RotatedRegion(clip, ox, oy, params.angle, params.width, params.height)
                         : UnrotatedRegion(clip, ox, oy, params.width, params.height);
    if (g.Empty()) return;
    src = ScaleRegion(src, rules, palette, !palette && (params.style & STYLE_SMOOTH_SCALE),
                      params.width, params.height, g, scaled);
  }

  // 6. The loop.
  const bool smoothRotate = (params.style & STYLE_SMOOTH_ROTATE) != 0;
  const uint32_t opacityByte = static_cast<uint32_t>(
      std::clamp(static_cast<int64_t>(opacity * 255), int64_t{0}, int64_t{255}));
  if ((params.style & STYLE_INVERT) && (image.flags & kImageTransparent)) {
    if (!palette && opacity <= 0) return;
    RotatedLoop(surface, clip, src, ox, oy, params.angle, InvertOp{rules, palette});
    return;
  }
  if (!unrotated && smoothRotate) {
    SmoothRotatedLoop(surface, clip, src, rules, ox, oy, params.angle, opacityByte);
    return;
  }
  if (opacity <= 0) return;  // every other rule draws nothing without opacity
  auto run = [&](auto fetch) {
    using Fetch = decltype(fetch);
    constexpr bool kTrueColor = std::is_same_v<Fetch, TrueColorFetch>;
    const bool plain = kTrueColor && rules.full && !rules.matte;
    if (alpha) {
      if (plain && !(params.style & STYLE_INSIDE)) {
        if (unrotated) {
          UnrotatedRows32<FastAlpha>(surface, clip, src, ox, oy);
        } else {
          RotatedLoop(surface, clip, src, ox, oy, params.angle, FastAlphaPixelOp{});
        }
      } else if (unrotated && (params.style & STYLE_INSIDE)) {
        UnrotatedLoop(surface, clip, src, ox, oy, InsideOp<Fetch>{rules, fetch});
      } else if (unrotated) {
        UnrotatedLoop(surface, clip, src, ox, oy, AlphaOp<Fetch>{rules, fetch});
      } else {
        RotatedLoop(surface, clip, src, ox, oy, params.angle, AlphaOp<Fetch>{rules, fetch});
      }
    } else if (plain) {
      if (unrotated) {
        UnrotatedRows32<FastKeyed>(surface, clip, src, ox, oy);
      } else {
        RotatedLoop(surface, clip, src, ox, oy, params.angle, FastKeyedOp{});
      }
    } else if (unrotated) {
      UnrotatedLoop(surface, clip, src, ox, oy, KeyedOp<Fetch>{rules, fetch});
    } else {
      RotatedLoop(surface, clip, src, ox, oy, params.angle, KeyedOp<Fetch>{rules, fetch});
    }
  };
  if (palette) {
    run(PaletteFetch{rules});
    return;
  }
  if (!alpha && unrotated && opacity >= 1 && !(image.flags & kImageTransparent)) {
    // Plain copy: whole rows, all four bytes.
    const int64_t x0 = std::max<int64_t>(clip.left, ox);
    const int64_t x1 = std::min<int64_t>(clip.right, ox + src.w);
    const int64_t y0 = std::max<int64_t>(clip.top, oy);
    const int64_t y1 = std::min<int64_t>(clip.bottom, oy + src.h);
    for (int64_t y = y0; y < y1 && x0 < x1; ++y) {
      std::memcpy(surface.pixels + (y * surface.width + x0) * 4, src.At(x0 - ox, y - oy),
                  static_cast<size_t>(x1 - x0) * 4);
    }
    return;
  }
  run(TrueColorFetch{rules});
}

}  // namespace engine
