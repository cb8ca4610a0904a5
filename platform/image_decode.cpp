/*
 * Turns encoded picture bytes held in memory into one block of frames, either palette indexes or
 * four-byte true colour. DecodeImage drives it: it readies the library once, reads the bytes into
 * a frame list, checks sizes, composes the frames when there are several, then tries the palette
 * form and drops to true colour if that cannot hold the picture. The palette, delays and matte
 * flag come from the frames as read, while pixels come from the composed ones, so both lists must
 * live until the copy is finished. One exception record is passed through all the library calls
 * and supplies the text of most failures.
 */
#include "platform/image_decode.h"

#include <Magick++.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace plat {
namespace {

using MagickLib::ExceptionInfo;
using MagickLib::Image;
using MagickLib::ImageInfo;
using MagickLib::IndexPacket;
using MagickLib::PixelPacket;

// Runs its body once per process, even when several threads decode at the same moment. The limits
// belong to the whole library, so they also bind any other GraphicsMagick use in the process.
void StartLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Initialization goes first because the limits below are settings of the initialized library.
    Magick::InitializeMagick(nullptr);
    // The library refuses larger pictures while it reads them, before it allocates for them.
    MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, kMaxImageSide);
    MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, kMaxImageSide);
    MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource,
                                      static_cast<MagickLib::magick_int64_t>(kMaxImageFramePixels));
  });
}

// The coder of each format, named explicitly so that the bytes never pick another coder.
const char* CoderName(ImageFormat format) {
  // Each ImageFormat value needs its own case here: DecodeImage writes the returned name both as
  // the filename prefix and as the magick field.
  switch (format) {
    case ImageFormat::Gif:
      return "GIF";
    case ImageFormat::Bmp:
      return "BMP";
    case ImageFormat::Png:
      return "PNG";
    case ImageFormat::Jpeg:
      return "JPEG";
    case ImageFormat::Icon:
      return "ICO";
    case ImageFormat::Tiff:
      return "TIFF";
    case ImageFormat::Targa:
      return "TGA";
    case ImageFormat::Mng:
      return "MNG";
    case ImageFormat::Pcx:
      return "PCX";
    case ImageFormat::Wbmp:
      return "WBMP";
    case ImageFormat::Wmf:
      return "WMF";
  }
  return "";
}

// Ties the library's exception record to a scope, so every early return releases it. Helpers take
// it by reference, because a copy would release the same strings twice.
struct ExceptionScope {
  ExceptionInfo info;
  ExceptionScope() { MagickLib::GetExceptionInfo(&info); }
  ~ExceptionScope() { MagickLib::DestroyExceptionInfo(&info); }
  std::string Reason() const {
    std::string text = info.reason ? info.reason : "";
    // Joins both parts as "reason (description)"; with no reason, the description stands alone
    // without brackets.
    if (info.description)
      text += std::string(text.empty() ? "" : " (") + info.description + (text.empty() ? "" : ")");
    return text.empty() ? "the picture cannot be read" : text;
  }
};

// Owns a whole frame list and frees it at scope end; null is allowed and frees nothing. The Image
// pointers gathered in DecodeImage are borrowed from such a list and die with it.
struct ImageList {
  Image* first = nullptr;
  explicit ImageList(Image* image) : first(image) {}
  ~ImageList() {
    if (first) MagickLib::DestroyImageList(first);
  }
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;
};

// Returns false in every case, so a caller can report and leave in one statement; a null error
// just drops the text.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Scales to 8 bits whatever quantum depth the library was built with.
inline uint8_t ToByte(MagickLib::Quantum q) {
  return ScaleQuantumToChar(q);
}
// The library stores opacity, where 0 is solid, so it is inverted: opacity 0 gives alpha 255 and
// full opacity gives 0. Without matte the stored opacity carries no meaning and the pixel counts
// as solid.
inline uint8_t AlphaOf(const Image* image, const PixelPacket& p) {
  return image->matte ? static_cast<uint8_t>(255 - ToByte(p.opacity)) : 255;
}

// Whether every frame uses the first frame's palette of at most 256 entries.
bool SharesOnePalette(const std::vector<Image*>& frames) {
  // The list must not be empty; DecodeImage calls this only after at least one frame was read.
  const Image* a = frames.front();
  if (a->storage_class != MagickLib::PseudoClass || !a->colormap || a->colors == 0 ||
      a->colors > 256) {
    return false;
  }
  for (const Image* f : frames) {
    // Equal colour counts are checked before the entries, which keeps the loop below inside both
    // colormaps.
    if (f->storage_class != MagickLib::PseudoClass || !f->colormap || f->colors != a->colors) {
      return false;
    }
    for (unsigned long i = 0; i < a->colors; ++i) {
      const PixelPacket& x = a->colormap[i];
      const PixelPacket& y = f->colormap[i];
      // Opacity is compared too, because the transparent index is later taken from the first frame
      // alone and must hold for all of them.
      if (x.red != y.red || x.green != y.green || x.blue != y.blue || x.opacity != y.opacity) {
        return false;
      }
    }
  }
  return true;
}

// One frame's true-colour pixels (blue, green, red, alpha) at out, width × height of them.
bool ReadTrueColor(Image* image, int width, int height, uint8_t* out, bool* anyAlpha,
                   ExceptionScope& ex) {
  // Clips a frame larger than the output, so no write passes the frame's block.
  const int w = std::min<int>(width, static_cast<int>(image->columns));
  const int h = std::min<int>(height, static_cast<int>(image->rows));
  for (int y = 0; y < h; ++y) {
    // The returned row is valid only until the next pixel request on this image, so it is copied
    // out before moving on.
    const PixelPacket* row = MagickLib::AcquireImagePixels(image, 0, y, w, 1, &ex.info);
    if (!row) return false;
    // Rows are spaced by the output width, not the clipped one: with width 10, row 2 starts at
    // byte 80.
    uint8_t* d = out + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < w; ++x, d += 4) {
      d[0] = ToByte(row[x].blue);
      d[1] = ToByte(row[x].green);
      d[2] = ToByte(row[x].red);
      d[3] = AlphaOf(image, row[x]);
      if (d[3] != 255) *anyAlpha = true;
    }
  }
  return true;
}

// The palette form of every frame: indexes and alphas, one pair per pixel. Frames that were
// composed onto the canvas lost their indexes and are mapped back through their colours; a
// colour the palette does not hold makes the mapping fail (the caller goes to true colour).
bool ReadIndexes(const std::vector<Image*>& frames, bool composed, const Image* paletteFrame,
                 int transparent, int width, int height, std::vector<uint8_t>& index,
                 std::vector<uint8_t>& alpha, ExceptionScope& ex) {
  std::map<uint64_t, uint8_t> byColour;
  if (composed) {
    // Counts down so that a later write, with a lower index, replaces an earlier one. If entries 2
    // and 7 are the same colour, 7 is stored first and 2 remains.
    for (unsigned long i = paletteFrame->colors; i-- > 0;) {
      const PixelPacket& c = paletteFrame->colormap[i];
      // The transparent entry is left out; otherwise a solid pixel of the same colour could be
      // mapped to it and vanish.
      if (static_cast<int>(i) == transparent) continue;
      // Sixteen bits per channel keep the three values apart for 8-bit and 16-bit quanta. The
      // lookup further down must pack its key in the same way.
      const uint64_t k =
          (static_cast<uint64_t>(c.red) << 32) | (static_cast<uint64_t>(c.green) << 16) | c.blue;
      byColour[k] = static_cast<uint8_t>(i);  // the lowest index of a colour wins
    }
  }
  const size_t framePixels = static_cast<size_t>(width) * height;
  index.assign(framePixels * frames.size(), 0);
  alpha.assign(framePixels * frames.size(), 0);
  for (size_t f = 0; f < frames.size(); ++f) {
    Image* image = frames[f];
    const int w = std::min<int>(width, static_cast<int>(image->columns));
    const int h = std::min<int>(height, static_cast<int>(image->rows));
    for (int y = 0; y < h; ++y) {
      const PixelPacket* row = MagickLib::AcquireImagePixels(image, 0, y, w, 1, &ex.info);
      if (!row) return false;
      // The indexes belong to the row region acquired just above, so this call has to follow it.
      const IndexPacket* ids = composed ? nullptr : MagickLib::AccessImmutableIndexes(image);
      if (!composed && !ids) return false;
      const size_t base = f * framePixels + static_cast<size_t>(y) * width;
      for (int x = 0; x < w; ++x) {
        const uint8_t a = AlphaOf(image, row[x]);
        uint32_t i;
        if (!composed) {
          i = ids[x];
          // An index beyond the palette would have no colour in the result, so the palette form is
          // given up.
          if (i >= paletteFrame->colors) return false;
        } else if (a == 0 && transparent >= 0) {
          i = static_cast<uint32_t>(transparent);
        } else if (a != 255) {
          return false;
        } else {
          const uint64_t k = (static_cast<uint64_t>(row[x].red) << 32) |
                             (static_cast<uint64_t>(row[x].green) << 16) | row[x].blue;
          auto it = byColour.find(k);
          if (it == byColour.end()) return false;
          i = it->second;
        }
        index[base + x] = static_cast<uint8_t>(i);
        alpha[base + x] = a;
      }
    }
    // Pixels outside a smaller frame show nothing.
    if (w < width || h < height) {
      // Without a transparent index there is no way to mark the uncovered area. Where there is
      // one, only the index is written, as alpha was already filled with 0.
      if (transparent < 0) return false;
      for (int y = 0; y < height; ++y) {
        for (int x = (y < h ? w : 0); x < width; ++x) {
          index[f * framePixels + static_cast<size_t>(y) * width + x] =
              static_cast<uint8_t>(transparent);
        }
      }
    }
  }
  return true;
}

}  // namespace

// Writes *out only on success, so a failed call leaves the caller's picture as it was.
bool DecodeImage(const uint8_t* data, size_t size, ImageFormat format, DecodedImage* out,
                 std::string* error) {
  if (!out) return Fail(error, "no place for the picture");
  if (!data || size == 0) return Fail(error, "no picture data");
  StartLibrary();

  ImageInfo* info = MagickLib::CloneImageInfo(nullptr);
  if (!info) return Fail(error, "out of memory");
  // "FMT:" fixes the coder; the bytes are not sniffed for another format.
  std::snprintf(info->filename, sizeof info->filename, "%s:", CoderName(format));
  std::snprintf(info->magick, sizeof info->magick, "%s", CoderName(format));
  info->subimage = 0;
  // An icon file may hold several pictures, and one is enough; other formats are read up to the
  // frame cap.
  info->subrange = format == ImageFormat::Icon ? 1 : kMaxImageFrames;
  ExceptionScope ex;
  ImageList list(MagickLib::BlobToImage(info, data, size, &ex.info));
  // Released right after the read, before any check can return.
  MagickLib::DestroyImageInfo(info);
  if (!list.first) return Fail(error, ex.Reason());

  std::vector<Image*> frames;
  for (Image* f = list.first; f && frames.size() < kMaxImageFrames; f = f->next) {
    frames.push_back(f);
  }
  if (format == ImageFormat::Icon) frames.resize(1);
  const Image* first = frames.front();
  // Several frames are composed on the picture's canvas; a single one is the picture.
  const bool animated = frames.size() > 1;
  uint64_t width = first->columns;
  uint64_t height = first->rows;
  // Frames of an animation may cover only part of the canvas, so the page size is used when both
  // its sides are given, and the first frame's own size otherwise.
  if (animated && first->page.width > 0 && first->page.height > 0) {
    width = first->page.width;
    height = first->page.height;
  }
  if (width == 0 || height == 0) return Fail(error, "the picture is empty");
  // The sides are tested first, which keeps the product small. Both limits matter: 16384 × 16384
  // passes the side test but is 268,435,456 pixels, over the cap of 67,108,864.
  if (width > static_cast<uint64_t>(kMaxImageSide) ||
      height > static_cast<uint64_t>(kMaxImageSide) || width * height > kMaxImageFramePixels) {
    return Fail(error, "the picture is too large");
  }
  // Counts four bytes per pixel even for palette pictures, since the final form is not known yet.
  // At 1000 × 1000, 67 frames take 268,000,000 bytes and pass; 68 take 272,000,000 and are
  // refused.
  if (width * height * 4 * frames.size() > kMaxDecodedImageBytes) {
    return Fail(error, "the picture's frames are too large");
  }

  ImageList composed(nullptr);
  std::vector<Image*> drawn = frames;
  if (animated) {
    composed.first = MagickLib::CoalesceImages(list.first, &ex.info);
    if (!composed.first) return Fail(error, ex.Reason());
    drawn.clear();
    for (Image* f = composed.first; f && drawn.size() < frames.size(); f = f->next) {
      drawn.push_back(f);
    }
    // Delays and frame count come from the frames as read, so the composed list must match them
    // one to one.
    if (drawn.size() != frames.size()) return Fail(error, "the frames cannot be composed");
  }

  DecodedImage result;
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  result.frameCount = static_cast<int>(frames.size());
  for (const Image* f : frames) result.delays.push_back(static_cast<uint32_t>(f->delay));
  const size_t framePixels = static_cast<size_t>(width * height);

  // Asks about the frames as read, because composing loses the indexes.
  if (SharesOnePalette(frames)) {
    int transparent = -1;
    for (unsigned long i = 0; i < first->colors; ++i) {
      // Only a fully transparent entry qualifies, and the first one found is used; partly clear
      // entries are left to the alpha plane.
      if (first->colormap[i].opacity == TransparentOpacity) {
        transparent = static_cast<int>(i);
        break;
      }
    }
    std::vector<uint8_t> index, alpha;
    // A false result here is not a failure of the decode: nothing has been put into the result's
    // palette fields yet, and control goes on to true colour.
    if (ReadIndexes(drawn, animated, first, transparent, result.width, result.height, index, alpha,
                    ex)) {
      // An alpha plane is kept only when the transparent index alone cannot say what it says.
      bool needAlpha = false;
      for (size_t i = 0; i < index.size() && !needAlpha; ++i) {
        // A hidden pixel may read opaque only when the picture has no alpha at all.
        const bool hidden = static_cast<int>(index[i]) == transparent;
        // With transparent index 3 in a matte picture, index 3 at alpha 0 and index 5 at 255 need
        // no plane, but index 5 at 128 does. Composed frames cannot need one, since ReadIndexes
        // accepts only clear or solid pixels there.
        needAlpha = hidden ? (first->matte && alpha[i] != 0) : alpha[i] != 255;
      }
      result.palette = true;
      result.alpha = needAlpha;
      result.transparentIndex = transparent;
      result.paletteRgb.resize(first->colors * 3);
      for (unsigned long i = 0; i < first->colors; ++i) {
        result.paletteRgb[i * 3] = ToByte(first->colormap[i].red);
        result.paletteRgb[i * 3 + 1] = ToByte(first->colormap[i].green);
        result.paletteRgb[i * 3 + 2] = ToByte(first->colormap[i].blue);
      }
      if (needAlpha) {
        result.pixels.resize(index.size() * 2);
        for (size_t i = 0; i < index.size(); ++i) {
          result.pixels[i * 2] = index[i];
          result.pixels[i * 2 + 1] = alpha[i];
        }
      } else {
        result.pixels = std::move(index);
      }
      *out = std::move(result);
      return true;
    }
  }

  result.pixels.assign(framePixels * 4 * frames.size(), 0);
  bool anyAlpha = false;
  for (size_t f = 0; f < drawn.size(); ++f) {
    if (!ReadTrueColor(drawn[f], result.width, result.height,
                       result.pixels.data() + f * framePixels * 4, &anyAlpha, ex)) {
      return Fail(error, ex.Reason());
    }
  }
  // The first frame's matte flag alone is not enough, because a later or composed frame can bring
  // in transparency that the first one lacks.
  result.alpha = first->matte || anyAlpha;
  *out = std::move(result);
  return true;
}

}  // namespace plat
