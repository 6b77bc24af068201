/*
 * Opens scalable font files through FreeType and supplies glyph indexes, advances, pixels,
 * outlines, kerning and decoration lines. Open also examines the letter x, which decides whether
 * the whole face is treated as blocky. Render has LoadOutline put an adjusted outline into the
 * face's single glyph slot, then rasterises it itself or leaves that to RenderStripes. Because
 * that slot and the current size are shared by all callers, the public methods that use them hold
 * one global lock, and the private helpers rely on it being held already. MetricsAt needs no lock,
 * as it reads only values that stay fixed after Open.
 */
#include "platform/gdi/font_face.h"

#include <freetype/freetype.h>
#include <freetype/ftadvanc.h>
#include <freetype/ftoutln.h>
#include <freetype/tttables.h>
#include <freetype/tttags.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>

namespace torvi::platform {
namespace {

// Scaled FreeType outlines are measured in 64ths of a pixel.
constexpr int kSubpixels = 64;

/// FreeType lets one thread at a time use a library and its faces.
std::mutex g_freetype_mutex;

// Each face keeps a copy of this pointer, so the library outlives the last face even when static
// objects are destroyed first.
std::shared_ptr<FT_LibraryRec_> SharedLibrary() {
  static const std::shared_ptr<FT_LibraryRec_> shared = [] {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    return std::shared_ptr<FT_LibraryRec_>(library, FT_Done_FreeType);
  }();
  return shared;
}

// The shift rounds down for negative positions too: -1 gives -1, where a division would give 0.
int FloorToPixel(FT_Pos position) { return static_cast<int>(position >> 6); }
int CeilToPixel(FT_Pos position) { return FloorToPixel(position + kSubpixels - 1); }
// Adds half a pixel and clears the low six bits: 31 becomes 0, 32 becomes 64 and -33 becomes -64.
FT_Pos SnapToPixel(FT_Pos position) { return (position + kSubpixels / 2) & -kSubpixels; }

// True when each point lies on the outline and each edge, the closing one included, is horizontal
// or vertical. `contours` holds the index of each contour's last point. An outline without
// contours does not count.
bool IsRectilinear(const FT_Outline& outline) {
  int first = 0;
  for (const int last : std::span(outline.contours, outline.n_contours)) {
    for (int i = first; i <= last; ++i) {
      const FT_Vector from = outline.points[i];
      const FT_Vector to = outline.points[i == last ? first : i + 1];
      if (FT_CURVE_TAG(outline.tags[i]) != FT_CURVE_TAG_ON || (from.x != to.x && from.y != to.y)) return false;
    }
    first = last + 1;
  }
  return outline.n_contours > 0;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::Open(const std::string& host_path, int index, FontStyle style,
                                         FontQuality quality) {
  const Smoothing smoothing = quality == FontQuality::NonAntialiased ? Smoothing::None
                              : quality == FontQuality::ClearType || quality == FontQuality::ClearTypeNatural
                                  ? Smoothing::Stripes
                                  : Smoothing::Grey;
  std::unique_ptr<FontFace> font(new FontFace(style, smoothing));  // Its destructor takes the lock too.
  const std::lock_guard lock(g_freetype_mutex);
  font->library_ = SharedLibrary();
  if (FT_New_Face(font->library_.get(), host_path.c_str(), index, &font->face_) != 0) return nullptr;
  // Later methods divide by the em size, so a face without one is refused here.
  if (!FT_IS_SCALABLE(font->face_) || font->face_->units_per_EM == 0) return nullptr;
  font->InspectLetterX();
  return font;
}

// The face is closed in the body, before the member `library_` gives up its share of the library.
// `face_` is null when Open failed to read the file.
FontFace::~FontFace() {
  const std::lock_guard lock(g_freetype_mutex);
  if (face_) FT_Done_Face(face_);
}

// Half the em square stands in for the x-height when the face has no x or cannot load it; such a
// face is not blocky.
void FontFace::InspectLetterX() {
  x_height_ = face_->units_per_EM / 2;
  const unsigned glyph = FT_Get_Char_Index(face_, 'x');
  if (glyph == 0 || FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) != 0) return;
  x_height_ = face_->glyph->metrics.horiBearingY;
  is_blocky_ = IsRectilinear(face_->glyph->outline);
}

// Rounds to the nearest pixel: 730 units of an em of 1000 at size 16 are 11.68, so 12.
int FontFace::Scale(long units, int size) const {
  return static_cast<int>(std::lround(static_cast<double>(units) * size / face_->units_per_EM));
}

FontFace::Metrics FontFace::MetricsAt(int size) const {
  // FreeType gives the descender as negative below the baseline; the sign is turned so that ascent
  // and descent add up to the height.
  return {Scale(face_->ascender, size), Scale(-face_->descender, size), Scale(x_height_, size)};
}

unsigned FontFace::GlyphIndex(char32_t character) {
  const std::lock_guard lock(g_freetype_mutex);
  return FT_Get_Char_Index(face_, character);
}

// Scales the design width, so hinting, smoothing and imitated styles do not change the advance. A
// failure gives 0.
int FontFace::Advance(unsigned glyph, int size) {
  const std::lock_guard lock(g_freetype_mutex);
  FT_Fixed units = 0;
  return FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &units) == 0 ? Scale(units, size) : 0;
}

bool FontFace::LoadOutline(unsigned glyph, int size, FontStyle style) {
  // A failed change is remembered as 0, which makes this call fail and the next one try again.
  // Size 0 fails as well.
  if (size != current_size_) current_size_ = FT_Set_Pixel_Sizes(face_, 0, size) == 0 ? size : 0;
  const FT_Int32 hinting = is_blocky_                         ? FT_LOAD_NO_HINTING
                           : smoothing_ == Smoothing::None    ? FT_LOAD_TARGET_MONO
                           : smoothing_ == Smoothing::Stripes ? FT_LOAD_TARGET_LCD
                                                              : FT_LOAD_DEFAULT;
  // An embedded bitmap would leave no outline to work on, and without the autohinter only the
  // font's own hints apply.
  if (current_size_ == 0 || FT_Load_Glyph(face_, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT | hinting) != 0)
    return false;

  FT_Outline& outline = face_->glyph->outline;
  if (is_blocky_) {
    // Points that share a coordinate still share it after snapping, so edges stay straight and
    // fall between pixels. Blocky faces return here and get no imitated bold or slant.
    for (FT_Vector& point : std::span(outline.points, outline.n_points))
      point = {SnapToPixel(point.x), SnapToPixel(point.y)};
    return true;
  }
  // Widens by a 24th of the size, in x only: 64 units, one whole pixel, at size 24, and half a
  // pixel at size 12. A face that is bold already is left alone.
  if (style.bold && !style_.bold) FT_Outline_EmboldenXY(&outline, size * kSubpixels / 24, 0);
  if (style.italic && !style_.italic) {
    // Adds 0x366A / 0x10000, about 0.213, of a point's height to its x. The baseline stays put and
    // a point 10 pixels up moves about 2.1 pixels to the right.
    constexpr FT_Matrix kSlantOf12Degrees{0x10000, 0x366A, 0, 0x10000};
    FT_Outline_Transform(&outline, &kSlantOf12Degrees);
  }
  return true;
}

FontFace::Image FontFace::Render(unsigned glyph, int size, FontStyle style, const Rect& clip) {
  const std::lock_guard lock(g_freetype_mutex);
  if (!LoadOutline(glyph, size, style)) return {};
  FT_Outline& outline = face_->glyph->outline;
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  // Rectilinear faces are snapped to whole pixels, where stripes would only fringe them with colour.
  if (smoothing_ == Smoothing::Stripes && !is_blocky_) return RenderStripes(box, clip);

  // The outline's y axis points up.
  Image image;
  // Rounds outwards so that partly covered pixels are kept, and turns y to point down. A box with
  // x from -10 to 130 and y from -70 to 600 gives left -1, right 3, top -10 and bottom 2.
  image.bounds = clip.Intersection(
      Rect::FromEdges(FloorToPixel(box.xMin), -CeilToPixel(box.yMax), CeilToPixel(box.xMax), -FloorToPixel(box.yMin)));
  if (image.bounds.IsEmpty()) return {};
  image.coverage.resize(static_cast<size_t>(image.bounds.width) * image.bounds.height);
  // FreeType draws from the bitmap's lower left corner, so the image's left and bottom edges move
  // to 0. With a bottom of 2, a lowest point at -70 moves to 58.
  FT_Outline_Translate(&outline, -image.bounds.x * kSubpixels, image.bounds.Bottom() * kSubpixels);

  FT_Bitmap bitmap{};
  bitmap.rows = image.bounds.height;
  bitmap.width = bitmap.pitch = image.bounds.width;
  bitmap.buffer = image.coverage.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  // The rasteriser draws onto the zeroes that `resize` left and cuts off what falls outside the
  // bitmap.
  if (FT_Outline_Get_Bitmap(library_.get(), &outline, &bitmap) != 0) return {};
  if (smoothing_ == Smoothing::None)
    std::ranges::for_each(image.coverage, [](uint8_t& ink) { ink = ink < 128 ? 0 : 255; });
  return image;
}

/// Renders the loaded outline at three times the width, one sample for each colour stripe, and spreads each sample
/// over its neighbours with the weights 1, 2, 3, 2, 1: a stripe lit alone would tint the edge, and the spread keeps
/// the colour of the ink while the edge still moves by a third of a pixel.
FontFace::Image FontFace::RenderStripes(const FT_BBox& box, const Rect& clip) {
  constexpr int kStripes = 3;
  constexpr int kWeights[] = {1, 2, 3, 2, 1};
  constexpr int kReach = 2;  // Samples on either side that a stripe takes from.
  constexpr int kWeightSum = 9;

  // The spread would reach into the pixels beside the ink; it stays within those that the ink touches, so that text
  // leaves what lies around its pixels as grey smoothing does.
  Image image;
  image.kind = GlyphCoverage::Stripes;
  image.bounds = clip.Intersection(
      Rect::FromEdges(FloorToPixel(box.xMin), -CeilToPixel(box.yMax), CeilToPixel(box.xMax), -FloorToPixel(box.yMin)));
  if (image.bounds.IsEmpty()) return {};

  // The samples cover a pixel more on either side than the image, so that its edge columns get their whole spread.
  const int left = image.bounds.x - 1;
  // An image 4 pixels wide has 18 samples in a row. Its first stripe is centred on sample 3 and
  // reads from 1, its last is centred on 14 and reads up to 16, so no tap leaves the row.
  const int samples_per_row = (image.bounds.width + 2) * kStripes;
  std::vector<uint8_t> samples(static_cast<size_t>(samples_per_row) * image.bounds.height);
  FT_Outline& outline = face_->glyph->outline;
  // Moved before it is widened, because the offset counts unstretched pixels; afterwards it would
  // shift the outline only a third as far.
  FT_Outline_Translate(&outline, -left * kSubpixels, image.bounds.Bottom() * kSubpixels);
  const FT_Matrix kThreeTimesWider{kStripes * 0x10000, 0, 0, 0x10000};
  FT_Outline_Transform(&outline, &kThreeTimesWider);

  FT_Bitmap bitmap{};
  bitmap.rows = image.bounds.height;
  bitmap.width = bitmap.pitch = samples_per_row;
  bitmap.buffer = samples.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  if (FT_Outline_Get_Bitmap(library_.get(), &outline, &bitmap) != 0) return {};

  const size_t bytes_per_pixel = BytesPerPixel(GlyphCoverage::Stripes);
  image.coverage.resize(bytes_per_pixel * image.bounds.width * image.bounds.height);
  for (int y = 0; y < image.bounds.height; ++y) {
    const uint8_t* row = samples.data() + static_cast<size_t>(y) * samples_per_row;
    uint8_t* out = image.coverage.data() + bytes_per_pixel * y * image.bounds.width;
    for (int x = 0; x < image.bounds.width; ++x, out += bytes_per_pixel) {
      // Red, green and blue from left to right; stored blue first.
      for (int stripe = 0; stripe < kStripes; ++stripe) {
        const int centre = (x + 1) * kStripes + stripe;
        int sum = 0;
        // A single sample of 255 gives 85 to its own stripe, 57 to each neighbour and 28 to the
        // next ones, which add up to 255 again.
        for (int tap = 0; tap < 2 * kReach + 1; ++tap) sum += kWeights[tap] * row[centre - kReach + tap];
        // Adding 4 before the division rounds to nearest, and full ink stays at 255.
        out[kStripes - 1 - stripe] = static_cast<uint8_t>((sum + kWeightSum / 2) / kWeightSum);
      }
    }
  }
  return image;
}

bool FontFace::GetOutline(unsigned glyph, GlyphOutline& outline) {
  const std::lock_guard lock(g_freetype_mutex);
  // Cleared first, so a glyph that fails to load leaves an empty outline and not the caller's old
  // one.
  outline = {};
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face_->units_per_EM == 0)
    return false;
  struct Collector {
    GlyphOutline& outline;
    float unit;
    // Appends one op and its points as x, y pairs: two floats for a move or line, four for a
    // quadratic, six for a cubic. A reader must walk both lists in step. Returning 0 tells
    // FreeType to go on.
    int Add(GlyphOutline::Op op, std::initializer_list<const FT_Vector*> points) {
      outline.ops.push_back(op);
      for (const FT_Vector* point : points) {
        outline.points.push_back(static_cast<float>(point->x) * unit);
        outline.points.push_back(static_cast<float>(point->y) * unit);
      }
      return 0;
    }
  } collector{outline, 1.0f / static_cast<float>(face_->units_per_EM)};
  // The lambdas capture nothing, so they convert to plain function pointers; the collector reaches
  // them through `user`. The two zeroes leave the coordinates unshifted and at full precision.
  static const FT_Outline_Funcs kCallbacks{
      [](const FT_Vector* to, void* user) { return static_cast<Collector*>(user)->Add(GlyphOutline::Op::Move, {to}); },
      [](const FT_Vector* to, void* user) { return static_cast<Collector*>(user)->Add(GlyphOutline::Op::Line, {to}); },
      [](const FT_Vector* control, const FT_Vector* to, void* user) {
        return static_cast<Collector*>(user)->Add(GlyphOutline::Op::Quadratic, {control, to});
      },
      [](const FT_Vector* first, const FT_Vector* second, const FT_Vector* to, void* user) {
        return static_cast<Collector*>(user)->Add(GlyphOutline::Op::Cubic, {first, second, to});
      },
      0,
      0};
  // A failure midway can leave some ops behind, so the outline counts only when the result is
  // true.
  if (FT_Outline_Decompose(&face_->glyph->outline, &kCallbacks, &collector) != 0) return false;
  outline.advance = static_cast<float>(face_->glyph->advance.x) * collector.unit;
  return true;
}

std::optional<DecorationLines> FontFace::GetDecorationLines() {
  const std::lock_guard lock(g_freetype_mutex);
  const auto em = static_cast<float>(face_->units_per_EM);
  DecorationLines lines;
  // The tables of a TrueType or OpenType face place each line by a height that is taken as its middle; the face
  // record would move the underline down by half its thickness.
  if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face_, FT_SFNT_POST))) {
    lines.underline_position = static_cast<float>(post->underlinePosition) / em;
    lines.underline_thickness = static_cast<float>(post->underlineThickness) / em;
  } else {
    lines.underline_position = static_cast<float>(face_->underline_position) / em;
    lines.underline_thickness = static_cast<float>(face_->underline_thickness) / em;
  }
  // Without an underline thickness nothing is returned, even if the face describes a strikeout.
  if (!(lines.underline_thickness > 0)) return std::nullopt;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF. The strikeout then keeps the defaults
  // of DecorationLines.
  if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    lines.strikeout_position = static_cast<float>(os2->yStrikeoutPosition) / em;
    lines.strikeout_thickness = static_cast<float>(os2->yStrikeoutSize) / em;
  }
  return lines;
}

float FontFace::GetKerning(unsigned left, unsigned right) {
  const std::lock_guard lock(g_freetype_mutex);
  if (!kerning_) {
    std::vector<uint8_t> table;
    FT_ULong length = 0;
    // The first call passes no buffer and only asks for the length, the second reads the table.
    // When either fails, PairKerning is still built from an empty table, so the file is not asked
    // again for each pair.
    if (FT_Load_Sfnt_Table(face_, TTAG_GPOS, 0, nullptr, &length) == 0 && length > 0) {
      table.resize(length);
      if (FT_Load_Sfnt_Table(face_, TTAG_GPOS, 0, table.data(), &length) != 0) table.clear();
    }
    kerning_ = std::make_unique<PairKerning>(std::move(table));
  }
  long units = kerning_->Get(left, right);
  FT_Vector legacy{};
  // The older kerning is asked only when the GPOS table yields 0, so the two are never added. Both
  // count font units: -80 in an em of 1000 returns -0.08.
  if (units == 0 && FT_HAS_KERNING(face_) && FT_Get_Kerning(face_, left, right, FT_KERNING_UNSCALED, &legacy) == 0)
    units = legacy.x;
  return static_cast<float>(units) / static_cast<float>(face_->units_per_EM);
}

}  // namespace torvi::platform
