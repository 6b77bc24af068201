/*
 * Lights a surface whose height is a source image's alpha, and displaces source pixels by amounts
 * read from a map. Both Apply methods clip the rectangle through the base class and copy what they
 * need from the source before writing, so source and target may share memory. Lighting takes each
 * pixel from Normal, through a light vector and a spot's cone factor, to Shade, which packs the
 * colour. Displacement asks Offset for one distance along each axis and fetches from its copy.
 * SetSource must come before Apply; light positions and map lookups count from the rectangle's
 * corner, not the target's.
 */
#include "vector/filters/lighting_filter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "vector/render_target.h"

namespace torvi {
namespace {

// Degrees to radians, as the renderer converts angles everywhere.
constexpr float kRadiansPerDegree = 0.017452778f;

float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/// The unit vector along `v`; a zero vector stays zero.
Vector3 Normalised(Vector3 v) {
  const float length = std::sqrt(Dot(v, v));
  // The negated test also catches NaN, and a length that overflowed to infinity is refused too, so
  // neither spreads into the shading.
  if (!(length > 0) || !std::isfinite(length)) return {};
  return {v.x / length, v.y / length, v.z / length};
}

uint32_t RoundChannel(float value) {
  // NaN fails this comparison and becomes 0. Large values are capped before the cast, since
  // converting a float beyond the range of uint32_t is undefined; 127.5 gives 128.
  if (!(value > 0)) return 0;
  return value >= 255 ? 255 : static_cast<uint32_t>(std::min(value + 0.5f, 255.0f));
}

// Bit positions in a pixel with alpha in its top byte.
int ChannelShift(int channel) {
  switch (channel) {
    case 0: return 16;
    case 1: return 8;
    case 2: return 0;
    default: return 24;
  }
}

}  // namespace

VectorLightingFilter VectorLightingFilter::Distant(const LightingSurface& surface, Vector3 direction) {
  return VectorLightingFilter(surface, LightType::Distant, direction);
}

// For this type light_ holds a position, for a distant light a direction; type_ tells Apply which.
VectorLightingFilter VectorLightingFilter::Point(const LightingSurface& surface, Vector3 position) {
  return VectorLightingFilter(surface, LightType::Point, position);
}

VectorLightingFilter VectorLightingFilter::Spot(const LightingSurface& surface, Vector3 position, Vector3 points_at,
                                                float exponent, float cone_angle) {
  VectorLightingFilter filter(surface, LightType::Spot, position);
  filter.points_at_ = points_at;
  filter.spot_exponent_ = exponent;
  // A NaN angle compares false and so leaves the cone unlimited as well.
  filter.cone_limited_ = cone_angle < 360;
  // The angle counts from the axis to the edge, not across the cone, and the light fades over one
  // further degree: for 30 the cosines are about 0.866 and, at 31, 0.857.
  filter.cone_cosine_ = std::cos(cone_angle * kRadiansPerDegree);
  filter.cone_edge_cosine_ = std::cos((cone_angle + 1) * kRadiansPerDegree);
  return filter;
}

Vector3 VectorLightingFilter::Normal(const uint8_t* alpha, int w, int h, int x, int y) const {
  const auto at = [&](int column, int row) { return static_cast<float>(alpha[static_cast<size_t>(row) * w + column]); };
  // Missing neighbours drop out of the Sobel kernels; the factors follow from the weights and distance that remain,
  // and a rectangle one pixel across has no slope that way.
  const int left = std::max(x - 1, 0), right = std::min(x + 1, w - 1);
  const int top = std::max(y - 1, 0), bottom = std::min(y + 1, h - 1);
  float dx = 0, dy = 0, x_weights = 0, y_weights = 0;
  for (int row = top; row <= bottom; ++row) {
    const float weight = row == y ? 2.0f : 1.0f;
    dx += weight * (at(right, row) - at(left, row));
    x_weights += weight;
  }
  for (int column = left; column <= right; ++column) {
    const float weight = column == x ? 2.0f : 1.0f;
    dy += weight * (at(column, bottom) - at(column, top));
    y_weights += weight;
  }
  // An alpha rising by 10 a pixel along x gives 20 wherever it is measured: inside, 80 * 2 / (4 *
  // 2); on the left edge, 40 * 2 / (4 * 1); in a corner, 30 * 2 / (3 * 1).
  const float x_factor = right > left ? 2.0f / (x_weights * static_cast<float>(right - left)) : 0;
  const float y_factor = bottom > top ? 2.0f / (y_weights * static_cast<float>(bottom - top)) : 0;
  const float scale = surface_.surface_scale;
  // Dividing by 255 brings alpha to the range 0 to 1 before the surface scale counts; a flat area
  // yields (0, 0, 1).
  return Normalised({-scale * x_factor * dx / 255, -scale * y_factor * dy / 255, 1});
}

Pixel VectorLightingFilter::Shade(Vector3 normal, Vector3 light, float colour_scale) const {
  const float colour[] = {static_cast<float>(RedOf(surface_.colour)) * colour_scale,
                          static_cast<float>(GreenOf(surface_.colour)) * colour_scale,
                          static_cast<float>(BlueOf(surface_.colour)) * colour_scale};
  float k;
  if (!surface_.specular) {
    // A distant light keeps its given length, so (0, 0, 2) over a flat area doubles k.
    const float n_dot_l = Dot(normal, light);
    if (!(n_dot_l > 0)) return kOpaqueBlack;
    k = surface_.diffuse_constant * n_dot_l;
  } else {
    // The viewer is taken to be straight along z, so the half vector is the light plus (0, 0, 1).
    const Vector3 half = Normalised({light.x, light.y, light.z + 1});
    const float n_dot_h = Dot(normal, half);
    // Without a highlight the pixel is transparent, whereas an unlit diffuse pixel is opaque
    // black.
    if (!(n_dot_h > 0)) return 0;
    k = surface_.specular_constant * static_cast<float>(std::pow(n_dot_h, surface_.specular_exponent));
  }
  const uint32_t red = RoundChannel(colour[0] * k), green = RoundChannel(colour[1] * k),
                 blue = RoundChannel(colour[2] * k);
  if (!surface_.specular) return PackPixel(red, green, blue, 255);
  // The specular colour is the light already weighed by its alpha, the largest channel; pixels here are not
  // premultiplied, so it is divided out again.
  const uint32_t alpha = std::max({red, green, blue});
  if (alpha == 0) return 0;
  // Channels 100, 50 and 0 give alpha 100 and come out as 255, 128 and 0; the zero check above
  // keeps the divisor valid.
  const auto unweighed = [alpha](uint32_t channel) {
    return std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha);
  };
  return PackPixel(unweighed(red), unweighed(green), unweighed(blue), alpha);
}

Status VectorLightingFilter::Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) {
  if (!HasSource() || !pixels) return STATUS_ERROR;
  const auto placed = ClipRects(x, y, w, h, width, height, false);
  if (!placed) return STATUS_ERROR;
  const int pw = placed->width, ph = placed->height;
  // The heights are read before any pixel is written, for a source that is the target itself.
  const size_t count = static_cast<size_t>(pw) * static_cast<size_t>(ph);
  if (count >= kMaxFilterBytes) return STATUS_NO_MEMORY;
  const std::unique_ptr<uint8_t[]> alpha(new (std::nothrow) uint8_t[count]);
  if (!alpha) return STATUS_NO_MEMORY;
  for (int row = 0; row < ph; ++row)
    for (int column = 0; column < pw; ++column)
      alpha[static_cast<size_t>(row) * pw + column] =
          static_cast<uint8_t>(AlphaOf(SourcePixel(placed->source_x + column, placed->source_y + row)));

  // Runs from the light to its target and is used for spot lights alone.
  const Vector3 spot_axis = Normalised({points_at_.x - light_.x, points_at_.y - light_.y, points_at_.z - light_.z});
  // Whole pixels only, so that rows stay aligned for the cast to Pixel.
  stride = stride / 4 * 4;
  for (int row = 0; row < ph; ++row) {
    auto* out =
        reinterpret_cast<Pixel*>(pixels + static_cast<ptrdiff_t>(placed->target_y + row) * stride) + placed->target_x;
    for (int column = 0; column < pw; ++column) {
      const Vector3 normal = Normal(alpha.get(), pw, ph, column, row);
      if (type_ == LightType::Distant) {
        out[column] = Shade(normal, light_, 1);
        continue;
      }
      const float height_here = surface_.surface_scale * alpha[static_cast<size_t>(row) * pw + column] / 255;
      const Vector3 light = Normalised(
          {light_.x - static_cast<float>(column), light_.y - static_cast<float>(row), light_.z - height_here});
      float colour_scale = 1;
      if (type_ == LightType::Spot) {
        // The light vector points from surface to lamp and the axis away from the lamp, so a lit
        // pixel has a negative product; a positive one lies behind the lamp.
        const float along = Dot(light, spot_axis);
        if (along > 0) {
          out[column] = surface_.specular ? 0 : kOpaqueBlack;
          continue;
        }
        const float m = -along;
        // Past this test m is above the edge cosine, so the fade below divides by a positive
        // difference and stays between 0 and 1.
        if (cone_limited_ && m <= cone_edge_cosine_) {
          colour_scale = 0;
        } else {
          colour_scale = static_cast<float>(std::pow(m, spot_exponent_));
          // The edge of the cone is softened only where there is a cone.
          if (cone_limited_ && m < cone_cosine_)
            colour_scale *= (m - cone_edge_cosine_) / (cone_cosine_ - cone_edge_cosine_);
        }
      }
      out[column] = Shade(normal, light, colour_scale);
    }
  }
  return STATUS_OK;
}

// A map that is not Argb leaves a null pointer, and its channels then count as 0. A scale that is
// not finite becomes 0, which keeps NaN out of Offset.
VectorDisplacementFilter::VectorDisplacementFilter(const VectorRenderTarget& map, float scale, int x_channel,
                                                   int y_channel)
    : map_pixels_(map.GetFormat() == TargetFormat::Argb ? map.GetPixels() : nullptr),
      map_width_(map.GetWidth()),
      map_height_(map.GetHeight()),
      map_stride_(map.GetStride() / 4 * 4),
      scale_(std::isfinite(scale) ? scale : 0),
      x_shift_(ChannelShift(x_channel)),
      y_shift_(ChannelShift(y_channel)) {}

int64_t VectorDisplacementFilter::Offset(int x, int y, int shift) const {
  uint32_t value = 0;
  if (map_pixels_ && x < map_width_ && y < map_height_)
    value = (reinterpret_cast<const Pixel*>(map_pixels_ + static_cast<ptrdiff_t>(y) * map_stride_)[x] >> shift) & 255;
  // Fixed point with 8 fractional bits, where 128 adds a half for rounding. With scale 20, value
  // 255 gives -2560 + 20 * 255 + 128 = 2668, a shift of 10; value 0 gives -2432, a shift of -10.
  const double offset = -std::round(double{scale_} * 128) + std::round(double{scale_} * 256 / 255) * value + 128;
  // Beyond any rectangle either way, which keeps the shift of the integer form exact where it matters.
  const double limit = double{1} * (int64_t{1} << 40);
  // Rounds down for negative offsets too, as an arithmetic shift would; the clamp comes first
  // because an oversized double cannot be cast.
  return static_cast<int64_t>(std::floor(std::clamp(offset, -limit, limit) / 256));
}

Status VectorDisplacementFilter::Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) {
  if (!HasSource() || !pixels) return STATUS_ERROR;
  const auto placed = ClipRects(x, y, w, h, width, height, false);
  if (!placed) return STATUS_ERROR;
  const std::unique_ptr<Pixel[]> source = CopySource(*placed);
  if (!source) return STATUS_NO_MEMORY;
  const int pw = placed->width, ph = placed->height;
  stride = stride / 4 * 4;
  for (int row = 0; row < ph; ++row) {
    auto* out =
        reinterpret_cast<Pixel*>(pixels + static_cast<ptrdiff_t>(placed->target_y + row) * stride) + placed->target_x;
    for (int column = 0; column < pw; ++column) {
      // Summed in 64 bits, as an offset can reach 2^32 either way.
      const int64_t sx = column + Offset(column, row, x_shift_);
      const int64_t sy = row + Offset(column, row, y_shift_);
      // Positions outside the clipped rectangle become transparent, even where the source has
      // pixels there.
      out[column] = sx >= 0 && sy >= 0 && sx < pw && sy < ph ? source[sy * pw + sx] : 0;
    }
  }
  return STATUS_OK;
}

}  // namespace torvi
