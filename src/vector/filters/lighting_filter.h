#pragma once

#include "images/pixel_format.h"
#include "vector/filters/vector_filter.h"

namespace torvi {

class VectorRenderTarget;

/// How the surface under the light reflects it.
struct LightingSurface {
  bool specular = false;
  Pixel colour = 0xFFFFFFFF;
  float diffuse_constant = 1;
  float specular_constant = 1;
  float specular_exponent = 1;
  float surface_scale = 1;
};

enum class LightType : int32_t { Distant = 0, Point = 1, Spot = 2 };

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

/// Lights the surface whose height is the source's alpha, diffusely or as a highlight, with the normal from the
/// Sobel differences of filter effects.
class VectorLightingFilter final : public VectorFilter {
 public:
  /// A distant light shines along `direction`, the vector towards it, used as given.
  static VectorLightingFilter Distant(const LightingSurface& surface, Vector3 direction);
  static VectorLightingFilter Point(const LightingSurface& surface, Vector3 position);
  /// A cone angle of 360 degrees or more does not limit the cone.
  static VectorLightingFilter Spot(const LightingSurface& surface, Vector3 position, Vector3 points_at, float exponent,
                                   float cone_angle);

  [[nodiscard]] Status Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) override;

 private:
  VectorLightingFilter(const LightingSurface& surface, LightType type, Vector3 light)
      : surface_(surface), type_(type), light_(light) {}
  Vector3 Normal(const uint8_t* alpha, int w, int h, int x, int y) const;
  Pixel Shade(Vector3 normal, Vector3 light, float colour_scale) const;

  LightingSurface surface_;
  LightType type_;
  Vector3 light_;
  Vector3 points_at_;
  float spot_exponent_ = 1;
  bool cone_limited_ = false;
  float cone_cosine_ = -1, cone_edge_cosine_ = -1;
};

/// Moves each pixel of the source by the values of two channels of a map image; a scale of 0 copies.
class VectorDisplacementFilter final : public VectorFilter {
 public:
  /// Channels 0, 1 and 2 select red, green and blue, any other alpha. The map's pixels are borrowed.
  VectorDisplacementFilter(const VectorRenderTarget& map, float scale, int x_channel, int y_channel);

  [[nodiscard]] Status Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) override;

 private:
  /// The shift of one channel of the map pixel at (x, y); transparent black beyond the map.
  int64_t Offset(int x, int y, int shift) const;

  const uint8_t* map_pixels_;
  int map_width_, map_height_, map_stride_;
  float scale_;
  int x_shift_, y_shift_;
};

}  // namespace torvi
