/*
 * Turns a run-time pixel format into a compiled row routine and hands it out as a plain function
 * pointer, so the choice of format is made once and not per pixel. A blit normally reads a stretch
 * of source pixels into a buffer of 0xAARRGGBB values, applies the mode to them there, and writes
 * them out in the target's format. An unscaled copy between equal formats skips the buffer.
 * Nothing here clips or keeps state, so the caller must pass rows, counts and positions that lie
 * inside its buffers.
 */
#include "images/pixels/pixel_rows.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace torvi {
namespace {

// Each format has a Word that is stored as it is, and converts it to and from a Pixel. Narrow fields keep their top
// bits and widen with zeros, so that a round trip changes nothing.

struct Argb8888 {
  using Word = uint32_t;
  static Word Pack(Pixel p) { return p; }
  static Pixel Unpack(Word w) { return w; }
};

// Swapping red and blue undoes itself, so Unpack can reuse Pack.
struct Abgr8888 {
  using Word = uint32_t;
  static Word Pack(Pixel p) { return PackPixel(BlueOf(p), GreenOf(p), RedOf(p), AlphaOf(p)); }
  static Pixel Unpack(Word w) { return Pack(w); }
};

struct Bgra8888 {
  using Word = uint32_t;
  static Word Pack(Pixel p) { return __builtin_bswap32(p); }
  static Pixel Unpack(Word w) { return Pack(w); }
};

struct Rgb888 {
  // Three bytes have no padding, so sizeof(Word) is 3 and the index arithmetic in Load and Store
  // meets packed pixels.
  struct Word {
    uint8_t blue, green, red;
  };
  static Word Pack(Pixel p) { return {uint8_t(BlueOf(p)), uint8_t(GreenOf(p)), uint8_t(RedOf(p))}; }
  static Pixel Unpack(Word w) { return PackPixel(w.red, w.green, w.blue); }
};

struct Rgb565 {
  using Word = uint16_t;
  // 0xFF8040C0 becomes 0x8218: red 16 of 31, green 16 of 63, blue 24 of 31. Unpack gives
  // 0xFF8040C0 back, but white comes back as 0xFFF8FCF8.
  static Word Pack(Pixel p) { return (p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x001F); }
  static Pixel Unpack(Word w) { return kOpaqueBlack | (w & 0xF800) << 8 | (w & 0x07E0) << 5 | (w & 0x001F) << 3; }
};

struct Rgba4444 {
  using Word = uint16_t;
  static Word Pack(Pixel p) { return (p >> 8 & 0xF000) | (p >> 4 & 0x0F00) | (p & 0x00F0) | p >> 28; }
  // Multiplying by 17 repeats each four-bit value in both halves of its byte, so 15 becomes 255
  // and 8 becomes 0x88. No channel carries into the next, as 15 × 17 is just 255.
  static Pixel Unpack(Word w) { return 17 * PackPixel(w >> 12, w >> 8 & 15, w >> 4 & 15, w & 15); }
};

struct Abgr1555 {
  using Word = uint16_t;
  // The top bit is set on every store and ignored by Unpack, which reports the pixel as opaque.
  static Word Pack(Pixel p) { return 0x8000 | BlueOf(p) >> 3 << 10 | GreenOf(p) >> 3 << 5 | RedOf(p) >> 3; }
  static Pixel Unpack(Word w) { return PackPixel((w & 31) << 3, (w >> 5 & 31) << 3, (w >> 10 & 31) << 3); }
};

struct Index8 {
  using Word = uint8_t;
  // Keeps the low byte, so a "colour" passed to an indexed fill is really the index to store.
  static Word Pack(Pixel p) { return static_cast<Word>(p); }
  static Pixel Unpack(Word w) { return w; }
};

// Calls `visit` with an empty object whose type stands for the format. The return type is deduced,
// so the visitor must return one type for all formats; that is why the lambdas below spell theirs
// out.
template <class Visitor>
auto WithFormat(PixelFormat format, Visitor visit) {
  switch (format) {
    case PixelFormat::Argb8888: return visit(Argb8888{});
    case PixelFormat::Rgb888: return visit(Rgb888{});
    case PixelFormat::Rgba4444: return visit(Rgba4444{});
    case PixelFormat::Rgb565: return visit(Rgb565{});
    case PixelFormat::Abgr1555: return visit(Abgr1555{});
    case PixelFormat::Bgra8888: return visit(Bgra8888{});
    case PixelFormat::Abgr8888: return visit(Abgr8888{});
    case PixelFormat::Index8: break;
  }
  return visit(Index8{});
}

template <class Format>
Pixel Load(const uint8_t* row, size_t index) {
  typename Format::Word word;
  // Copying bytes lets a row start at an address that is not aligned for Word.
  std::memcpy(&word, row + index * sizeof word, sizeof word);
  return Format::Unpack(word);
}

template <class Format>
void Store(uint8_t* row, size_t index, Pixel pixel) {
  const typename Format::Word word = Format::Pack(pixel);
  std::memcpy(row + index * sizeof word, &word, sizeof word);
}

/// Moves the colour of `target` towards `source` by `weight` 256ths; the result has no alpha.
Pixel Mix(Pixel target, Pixel source, uint32_t weight) {
  // Red and blue are multiplied together, each with eight free bits above it. The two weights add
  // up to 256, so even 0xFF0000 × 256 still fits 32 bits. A weight of 256 would give exactly
  // `source`; 255 falls just short of it.
  const uint32_t red_blue = (target & 0xFF00FF) * (256 - weight) + (source & 0xFF00FF) * weight;
  const uint32_t green = (target & 0xFF00) * (256 - weight) + (source & 0xFF00) * weight;
  return (red_blue >> 8 & 0xFF00FF) | (green >> 8 & 0xFF00);
}

Pixel Blend(Pixel target, Pixel source, bool keeps_alpha) {
  const uint32_t alpha = AlphaOf(source);
  const uint32_t below = AlphaOf(target);
  if (!keeps_alpha || below == 255) return WithAlpha(Mix(target, source, alpha), below);
  if (below == 0) return source;
  // Both colours count by their alpha, and the source's share grows as the target gets more
  // transparent. With alpha 128 over 128 the weight is 128 and the new alpha is 128 + (128 × 128
  // >> 8) = 192. The sum cannot pass 255, because the added part stays below 256 - below.
  const uint32_t weight = alpha * 256 / (alpha + below < 255 ? alpha + below + 1 : 256);
  return WithAlpha(Mix(target, source, weight), below + ((256 - below) * alpha >> 8));
}

/// Moves each channel of `target` towards `color` by that channel of `coverage` times the colour's alpha.
Pixel MixChannels(Pixel target, Pixel color, Pixel coverage) {
  const uint32_t alpha = AlphaOf(color);
  const auto channel = [&](int shift) {
    const uint32_t weight = (coverage >> shift & 0xFF) * alpha / 255;
    const uint32_t below = target >> shift & 0xFF, over = color >> shift & 0xFF;
    // Adding 127 rounds to the nearest value. The result carries no alpha, so the caller has to
    // put it back.
    return (over * weight + below * (255 - weight) + 127) / 255 << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

/// Stores the first pixel, then copies what is filled onto the rest, doubling it each time: a screen's rows are long.
template <class Format>
void FillRow(uint8_t* row, int count, Pixel color) {
  if (count <= 0) return;
  Store<Format>(row, 0, color);
  const size_t bytes = static_cast<size_t>(count) * sizeof(typename Format::Word);
  // Source and destination never overlap, as at most `filled` bytes are copied. Five 4-byte pixels
  // take copies of 4, 8 and 4 bytes.
  for (size_t filled = sizeof(typename Format::Word); filled < bytes; filled *= 2)
    std::memcpy(row + filled, row, std::min(filled, bytes - filled));
}

template <class Format>
void InvertRow(uint8_t* row, int count, Pixel) {
  if constexpr (std::is_same_v<Format, Index8>) return;
  // The mask is 0x00FFFFFF, so alpha survives and a second inversion restores the row.
  for (int i = 0; i < count; ++i) Store<Format>(row, i, Load<Format>(row, i) ^ ~kOpaqueBlack);
}

template <class Source>
void ReadPixels(const BlitRow& row, size_t first, std::span<Pixel> pixels) {
  // Positions are 32.32 fixed point. Starting from `first` keeps the stretches of a scaled row
  // seamless.
  uint64_t position = row.position + first * row.step;
  if (row.step == BlitRow::kUnitStep) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = Load<Source>(row.source, (position >> 32) + i);
  } else {
    for (size_t i = 0; i < pixels.size(); ++i, position += row.step)
      pixels[i] = Load<Source>(row.source, position >> 32);
  }
}

/// Turns source pixels into what is to be copied or blended.
void ApplyMode(const BlitRow& row, bool indexed, std::span<Pixel> pixels) {
  const Pixel color = row.mode.color;
  if (row.mode.operation == BlitOperation::Colorize) {
    for (Pixel& p : pixels) p = WithAlpha(color, (indexed ? p : AlphaOf(p)) * AlphaOf(color) / 255);
    return;
  }
  if (row.mode.operation == BlitOperation::ColorizeChannels) return;  // Blended channel by channel as it is written.
  // The lookup must come before the modes below, which work on colours and not on indices.
  if (indexed && row.palette) {
    for (Pixel& p : pixels) p = row.palette[p];
  }
  if (row.mode.operation == BlitOperation::Transparent) {
    // Whole words are compared, alpha included. A match becomes 0, which WritePixels skips for its
    // zero alpha; the others are forced opaque.
    for (Pixel& p : pixels) p = p == color ? 0 : p | kOpaqueBlack;
  } else if (row.mode.operation == BlitOperation::Opacity) {
    for (Pixel& p : pixels) p = WithAlpha(p, AlphaOf(p) * AlphaOf(color) / 255);
  }
}

template <class Target>
void WritePixels(const BlitRow& row, size_t first, std::span<const Pixel> pixels) {
  uint8_t* const target = row.target + first * sizeof(typename Target::Word);
  if (row.mode.operation == BlitOperation::Copy) {
    for (size_t i = 0; i < pixels.size(); ++i) Store<Target>(target, i, pixels[i]);
    return;
  }
  if (row.mode.operation == BlitOperation::ColorizeChannels) {
    for (size_t i = 0; i < pixels.size(); ++i) {
      const Pixel coverage = pixels[i] & 0xFFFFFF;
      if (coverage == 0) continue;
      const Pixel below = Load<Target>(target, i);
      const Pixel color = row.mode.color;
      if (row.target_keeps_alpha && AlphaOf(below) != 255) {
        // The pixel has a single alpha to accumulate, so three coverages must become one: 255, 128
        // and 0 give 127.
        const uint32_t mean = (RedOf(coverage) + GreenOf(coverage) + BlueOf(coverage)) / 3;
        Store<Target>(target, i, Blend(below, WithAlpha(color, mean * AlphaOf(color) / 255), true));
      } else {
        Store<Target>(target, i, WithAlpha(MixChannels(below, color, coverage), AlphaOf(below)));
      }
    }
    return;
  }
  for (size_t i = 0; i < pixels.size(); ++i) {
    const Pixel pixel = pixels[i];
    if (AlphaOf(pixel) == 0) continue;
    // Opaque pixels are stored outright, which saves reading the target and avoids the shortfall
    // of weight 255 in Mix.
    Store<Target>(target, i,
                  AlphaOf(pixel) == 255 ? pixel : Blend(Load<Target>(target, i), pixel, row.target_keeps_alpha));
  }
}

/// Goes through 32-bit pixels a stretch at a time, so that each format needs one reader and one writer.
template <class Target, class Source>
void BlitRowOf(const BlitRow& row) {
  constexpr bool kSameFormat = std::is_same_v<Target, Source>;
  if (kSameFormat && row.mode.operation == BlitOperation::Copy && row.step == BlitRow::kUnitStep) {
    constexpr size_t kBytes = sizeof(typename Source::Word);
    std::memmove(row.target, row.source + (row.position >> 32) * kBytes, row.count * kBytes);
    return;
  }
  constexpr int kStretch = 256;
  Pixel buffer[kStretch];
  for (int first = 0; first < row.count; first += kStretch) {
    const std::span pixels(buffer, std::min(kStretch, row.count - first));
    ReadPixels<Source>(row, first, pixels);
    if constexpr (!std::is_same_v<Target, Index8>) ApplyMode(row, std::is_same_v<Source, Index8>, pixels);
    WritePixels<Target>(row, first, pixels);
  }
}

}  // namespace

FillRowFunction GetFillRowFunction(PixelFormat format) {
  return WithFormat(format, []<class Format>(Format) -> FillRowFunction { return FillRow<Format>; });
}

FillRowFunction GetInvertRowFunction(PixelFormat format) {
  return WithFormat(format, []<class Format>(Format) -> FillRowFunction { return InvertRow<Format>; });
}

BlitRowFunction GetBlitRowFunction(PixelFormat target, PixelFormat source) {
  // Index8 would keep just the blue byte of a colour, as no nearest palette entry is looked up.
  if (target == PixelFormat::Index8 && source != target) return nullptr;
  return WithFormat(target, [source]<class Target>(Target) {
    return WithFormat(source, []<class Source>(Source) -> BlitRowFunction { return BlitRowOf<Target, Source>; });
  });
}

}  // namespace torvi
