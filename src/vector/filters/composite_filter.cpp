/*
 * Blends source pixels with the target pixels under them and writes the results back over the
 * target. Apply clips the rectangles and calls Combine for each pixel, which picks one function by
 * mode_; a plain copy of colour pixels moves whole rows instead. Where both alphas are partial,
 * several of the mode functions premultiply both sides, combine them in integers and divide by the
 * result's alpha, with shortcuts for alphas of 0 or 255. MapChannels clamps and packs the channels
 * and keeps a result of alpha 0 from reaching those divisions.
 */
#include "vector/filters/composite_filter.h"

#include <algorithm>
#include <cstring>

namespace torvi {
namespace {

// Adding 1 to alpha makes the shift exact at both ends: alpha 255 returns the channel unchanged
// and alpha 0 returns 0.
int Premultiply(int channel, int alpha) { return (channel * (alpha + 1)) >> 8; }

int Clamp(int value) { return std::clamp(value, 0, 255); }

/// Within 0..255, with NaN as 0.
float ClampFloat(float value) { return value > 0 ? std::min(value, 255.0f) : 0.0f; }

/// A premultiplied channel back to a plain one under `alpha` (above 0).
int Unpremultiply(int channel, int alpha) { return Clamp(channel * 255 / alpha); }

int Channel(Pixel pixel, int shift) { return static_cast<int>((pixel >> shift) & 255); }

constexpr int kShifts[] = {16, 8, 0};

/// Builds a pixel of alpha `alpha` whose colour channels are `channel(value of source, value of target)`.
template <typename Function>
Pixel MapChannels(Pixel source, Pixel target, int alpha, Function channel) {
  // Callers divide by this alpha inside `channel`, so an alpha of 0 has to return before the first
  // call.
  if (alpha <= 0) return 0;
  // Multiply can pass 256: two alphas of 254 give 254 + 254 - 252. Unclamped, the shift would push
  // that bit out of the top and leave alpha 0.
  Pixel result = static_cast<Pixel>(Clamp(alpha)) << 24;
  for (const int shift : kShifts)
    result |= static_cast<Pixel>(Clamp(channel(Channel(source, shift), Channel(target, shift)))) << shift;
  return result;
}

// `as` comes apart from the pixel because OverWithOpacity passes a reduced alpha; the alpha inside
// `s` is not read here.
Pixel Over(Pixel s, Pixel d, int as) {
  const int ad = static_cast<int>(AlphaOf(d));
  if (as == 0) return d;
  if (ad == 0) return WithAlpha(s, static_cast<uint32_t>(as));
  if (ad == 255) return MapChannels(s, d, 255, [as](int xs, int xd) { return xd + (((xs - xd) * as) >> 8); });
  const int ao = std::min(255, ad + as - ((as * ad) >> 8));
  // The source's weight is its share of the joint alpha: two alphas of 128 give ao = 192, and 200
  // over 50 becomes 50 + 150 * 128 / 192 = 150.
  return MapChannels(s, d, ao, [as, ao](int xs, int xd) { return xd + (xs - xd) * as / ao; });
}

Pixel Multiply(Pixel s, Pixel d) {
  const int as = static_cast<int>(AlphaOf(s)), ad = static_cast<int>(AlphaOf(d));
  if (as == 255 && ad == 255) return MapChannels(s, d, 255, [](int xs, int xd) { return (xs * xd) >> 8; });
  if (as == 255)
    return MapChannels(s, d, 255, [ad](int xs, int xd) { return xs + ((xs * xd * ad / 255 - ad * xs) >> 8); });
  if (ad == 255)
    return MapChannels(s, d, 255, [as](int xs, int xd) { return xd + ((xd * xs * as / 255 - as * xd) >> 8); });
  const int ao = ad + as - ((as * ad) >> 8);
  return MapChannels(s, d, ao, [as, ad, ao](int cs, int cd) {
    const int xs = Premultiply(cs, as), xd = Premultiply(cd, ad);
    // This is s * d + s * (1 - ad) + d * (1 - as) on premultiplied values: each side shows
    // unchanged where the other does not cover it.
    return Unpremultiply(xs + xd + ((xs * xd - ad * xs - as * xd) >> 8), ao);
  });
}

Pixel Screen(Pixel s, Pixel d) {
  const int as = static_cast<int>(AlphaOf(s)), ad = static_cast<int>(AlphaOf(d));
  const int ao = ad + as - as * ad / 256;
  return MapChannels(s, d, ao, [as, ad, ao](int cs, int cd) {
    const int xs = Premultiply(cs, as), xd = Premultiply(cd, ad);
    return Unpremultiply(xs + xd - xs * xd / 256, ao);
  });
}

/// Darken with `lighten` false, lighten with it true.
Pixel DarkenOrLighten(Pixel s, Pixel d, bool lighten) {
  const int as = static_cast<int>(AlphaOf(s)), ad = static_cast<int>(AlphaOf(d));
  const auto pick = [lighten](int a, int b) { return lighten ? std::max(a, b) : std::min(a, b); };
  if (as == 0) return d;
  if (as == 255 && ad == 255) return MapChannels(s, d, 255, pick);
  if (ad == 255) return MapChannels(s, d, 255, [&](int xs, int xd) { return xd + pick(0, ((xs - xd) * as) >> 8); });
  if (as == 255) return MapChannels(s, d, 255, [&](int xs, int xd) { return xs + pick(0, ((xd - xs) * ad) >> 8); });
  const int ao = ad + as - ad * as / 256;
  return MapChannels(s, d, ao, [&](int cs, int cd) {
    // With both alphas 128, channels 200 and 100 become 100 and 50. Darken takes 50 away and
    // lighten 25, leaving 100 and 125, which ao = 192 turns into 132 and 166.
    const int xs = Premultiply(cs, as), xd = Premultiply(cd, ad);
    // The lighter result keeps the smaller share of what is taken away.
    const int taken = lighten ? std::min(ad * xs, as * xd) : std::max(ad * xs, as * xd);
    return Unpremultiply(xs + xd - (taken >> 8), ao);
  });
}

Pixel In(Pixel s, Pixel d) {
  const uint32_t as = AlphaOf(s), ad = AlphaOf(d);
  if (as == 0 || ad == 0) return 0;
  if (ad == 255) return s;
  const uint32_t ao = (as * ad) >> 8;
  return ao == 0 ? 0 : WithAlpha(s, ao);
}

Pixel Atop(Pixel s, Pixel d) {
  const int as = static_cast<int>(AlphaOf(s)), ad = static_cast<int>(AlphaOf(d));
  if (ad == 0) return 0;
  // Handled apart because the mix below weighs the source by as / 256, so even at 255 a little of
  // the target would remain.
  if (as == 255) return WithAlpha(s, static_cast<uint32_t>(ad));
  if (as == 0) return d;
  return MapChannels(s, d, ad, [as](int xs, int xd) { return xd + (((xs - xd) * as) >> 8); });
}

Pixel Out(Pixel s, Pixel d) {
  const uint32_t as = AlphaOf(s), ad = AlphaOf(d);
  if (ad == 255) return 0;
  if (ad == 0) return s;
  if (as == 0) return 0;
  const uint32_t ao = ((255 - ad) * as) >> 8;
  return ao == 0 ? 0 : WithAlpha(s, ao);
}

Pixel Xor(Pixel s, Pixel d) {
  const int as = static_cast<int>(AlphaOf(s)), ad = static_cast<int>(AlphaOf(d));
  if (as == 0) return d;
  if (ad == 0) return s;
  if (as == 255) return ad == 255 ? 0 : WithAlpha(s, static_cast<uint32_t>(255 - ad));
  if (ad == 255) return WithAlpha(d, static_cast<uint32_t>(255 - as));
  const int ao = (ad * (255 - as) + as * (255 - ad)) >> 8;
  return MapChannels(s, d, ao, [as, ad, ao](int cs, int cd) {
    const int xs = Premultiply(cs, as), xd = Premultiply(cd, ad);
    // Each side counts only by the share the other leaves uncovered, so two opaque pixels cancel
    // out.
    return Unpremultiply((xs * (255 - ad) + xd * (255 - as)) >> 8, ao);
  });
}

Pixel Lighter(Pixel s, Pixel d) {
  const int as = static_cast<int>(AlphaOf(s)), ad = static_cast<int>(AlphaOf(d));
  const auto share = [](int channel, int alpha) {
    if (alpha == 0) return 0;
    return alpha == 255 ? channel : Premultiply(channel, alpha);
  };
  const int ao = std::min(255, as + ad);
  return MapChannels(s, d, ao, [&](int cs, int cd) {
    const int xo = std::min(255, share(cs, as) + share(cd, ad));
    // Two channels of 255 at alpha 100 add 100 each, and 200 * 255 / 200 restores 255.
    return ao == 255 ? xo : xo * 255 / ao;
  });
}

}  // namespace

Pixel VectorCompositeFilter::Arithmetic(Pixel s, Pixel d) const {
  const int as = static_cast<int>(AlphaOf(s)), ad = static_cast<int>(AlphaOf(d));
  const auto combine = [this](float source, float target) {
    return k1_ * (source * target / 255) + k2_ * source + k3_ * target + 255 * k4_;
  };
  const float alpha = ClampFloat(combine(static_cast<float>(as), static_cast<float>(ad)));
  const int ao = static_cast<int>(alpha + 0.5f);
  if (ao == 0) return 0;
  return MapChannels(s, d, ao, [&](int cs, int cd) {
    // Dividing by the unrounded alpha keeps the colour: with k2 = k3 = 0.5, an opaque 200 over a
    // transparent target gives alpha 127.5, and 100 * 255 / 127.5 = 200. The return above keeps
    // that alpha from being 0.
    const float xo = combine(static_cast<float>(Premultiply(cs, as)), static_cast<float>(Premultiply(cd, ad)));
    return static_cast<int>(ClampFloat(xo * 255 / alpha) + 0.5f);
  });
}

Pixel VectorCompositeFilter::Combine(Pixel source, Pixel target) const {
  switch (mode_) {
    case CompositeMode::Multiply: return Multiply(source, target);
    case CompositeMode::Screen: return Screen(source, target);
    case CompositeMode::Darken: return DarkenOrLighten(source, target, false);
    case CompositeMode::Lighten: return DarkenOrLighten(source, target, true);
    case CompositeMode::In: return In(source, target);
    case CompositeMode::Atop: return Atop(source, target);
    case CompositeMode::Out: return Out(source, target);
    case CompositeMode::Xor: return Xor(source, target);
    case CompositeMode::OverWithOpacity: return Over(source, target, static_cast<int>(AlphaOf(source) * opacity_ >> 8));
    case CompositeMode::Arithmetic: return Arithmetic(source, target);
    case CompositeMode::Copy: return source;
    case CompositeMode::Lighter: return Lighter(source, target);
    case CompositeMode::Over:
    // An opaque source skips Over, whose weight of 255 / 256 on an opaque target would let some of
    // it show through. Values outside the enum also land here.
    default: return AlphaOf(source) == 255 ? source : Over(source, target, static_cast<int>(AlphaOf(source)));
  }
}

Status VectorCompositeFilter::Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) {
  if (!HasSource() || !pixels) return STATUS_ERROR;
  const auto placed = ClipRects(x, y, w, h, width, height, true);
  if (!placed) return STATUS_ERROR;
  stride = stride / 4 * 4;
  for (int row = 0; row < placed->height; ++row) {
    auto* out =
        reinterpret_cast<Pixel*>(pixels + static_cast<ptrdiff_t>(placed->target_y + row) * stride) + placed->target_x;
    const int source_y = placed->source_y + row;
    // memmove stays defined when the source and target rows overlap. An alpha-only source goes
    // through SourcePixel below instead.
    if (mode_ == CompositeMode::Copy && !alpha_only()) {
      std::memmove(out, SourceRow(source_y) + placed->source_x, static_cast<size_t>(placed->width) * sizeof(Pixel));
      continue;
    }
    for (int column = 0; column < placed->width; ++column)
      out[column] = Combine(SourcePixel(placed->source_x + column, source_y), out[column]);
  }
  return STATUS_OK;
}

}  // namespace torvi
