/*
 * Turns one band of decoded component samples at a time into pixel rows and hands each row to a
 * callback with its line number. The constructor settles which path a picture takes: YCbCr with
 * halved chroma is smoothed, and other pictures have their samples replicated. Both paths end in
 * Convert, which fills one reused pixel buffer. Where chroma is halved vertically too, the last
 * line of a band is held back until the next band brings the chroma below it.
 */
#include "images/decoders/jpeg_output.h"

#include <algorithm>

#include "images/pixel_format.h"

namespace torvi {
namespace {

uint32_t Limit(int value) { return std::clamp(value, 0, 255); }

// JFIF §7 in whole numbers, each difference truncated towards zero.
int BlueOffset(int blue_difference) { return (blue_difference - 128) * 3629 / 2048; }
int RedOffset(int red_difference) { return (red_difference - 128) * 359 / 256; }

Pixel FromYCbCr(int luma, int blue_difference, int red_difference) {
  // With both differences at the neutral 128 the sum is 277504 - 276480 = 1024, half of 2048, so
  // the shift rounds to nearest and grey gets an offset of 0.
  const int green_offset = (1463 * red_difference + 705 * blue_difference - 276480) >> 11;
  return PackPixel(Limit(luma + RedOffset(red_difference)), Limit(luma - green_offset),
                   Limit(luma + BlueOffset(blue_difference)));
}

Pixel Darken(Pixel color, uint32_t key) {
  return PackPixel(RedOf(color) * key / 256, GreenOf(color) * key / 256, BlueOf(color) * key / 256);
}

/// Doubles a row of `count` samples, weighing neighbours 3 to 1 both along it and towards the `far` row. Without a
/// `far` row each of the two weighed terms is rounded on its own.
void SmoothRow(const uint8_t* __restrict near, const uint8_t* __restrict far, size_t count, uint8_t* __restrict out) {
  // Rounding each term apart can lift a flat row: two neighbours of 2 give 2 + 1 = 3. The largest
  // sum is 191 + 64 = 255, so the cast loses nothing.
  if (!far) {
    out[0] = near[0];
    for (size_t i = 0; i + 1 < count; ++i) {
      out[2 * i + 1] = static_cast<uint8_t>(((3 * near[i] + 2) >> 2) + ((near[i + 1] + 2) >> 2));
      out[2 * i + 2] = static_cast<uint8_t>(((near[i] + 2) >> 2) + ((3 * near[i + 1] + 2) >> 2));
    }
    out[2 * count - 1] = near[count - 1];
    return;
  }
  // Four times the vertically weighed sample, which is why the ends divide by 4 and the samples
  // between by 16. Columns of 400 and 800 give 2008 >> 4 = 125 and 2808 >> 4 = 175.
  const auto column = [&](size_t i) { return 3 * near[i] + far[i]; };
  out[0] = static_cast<uint8_t>((column(0) + 2) >> 2);
  for (size_t i = 0; i + 1 < count; ++i) {
    out[2 * i + 1] = static_cast<uint8_t>((3 * column(i) + column(i + 1) + 8) >> 4);
    out[2 * i + 2] = static_cast<uint8_t>((column(i) + 3 * column(i + 1) + 8) >> 4);
  }
  out[2 * count - 1] = static_cast<uint8_t>((column(count - 1) + 2) >> 2);
}

/// True for 4:2:2 and 4:2:0.
bool HasHalvedChroma(const JpegFrame& frame) {
  if (frame.color_space != JpegColorSpace::YCbCr) return false;
  const auto is_single = [](const JpegComponent& c) { return c.horizontal == 1 && c.vertical == 1; };
  return frame.max_horizontal == 2 && frame.max_vertical <= 2 && is_single(frame.components[1]) &&
         is_single(frame.components[2]);
}

}  // namespace

JpegOutput::JpegOutput(JpegFrame& frame, RowCallback send)
    : frame_(frame), send_(std::move(send)), smooths_chroma_(HasHalvedChroma(frame)), pixels_(frame.size.width) {
  // SmoothRow writes an even number of samples, so an odd width needs one more: 3 chroma samples
  // for 5 pixels become 6.
  for (size_t i = 0; i < frame.components.size(); ++i) upsampled_[i].resize(frame.size.width + 1);
}

void JpegOutput::OutputBand(int band) {
  const int band_lines = kJpegBlockSide * frame_.max_vertical;
  const int first_line = band * band_lines;
  // The last band may be cut short: at 16 lines a band, a height of 20 leaves 4 lines for band 1.
  const int lines = std::min(band_lines, frame_.size.height - first_line);
  if (smooths_chroma_) return OutputSmoothedBand(first_line, lines);
  for (int row = 0; row < lines; ++row) OutputReplicatedRow(row, first_line + row);
}

void JpegOutput::OutputSmoothedBand(int first_line, int lines) {
  std::vector<JpegComponent>& components = frame_.components;
  const auto chroma = [&](int row) { return Planes{nullptr, components[1].Row(row), components[2].Row(row)}; };
  if (frame_.max_vertical == 1) {
    // Passing the same row as near and far makes OutputSmoothedRow smooth along the row only.
    for (int row = 0; row < lines; ++row)
      OutputSmoothedRow(components[0].Row(row), chroma(row), chroma(row), first_line + row);
    return;
  }
  const Planes above = first_line > 0 ? Planes{nullptr, last_rows_[1].data(), last_rows_[2].data()} : chroma(0);
  // Completes the line the previous band held back. Its own chroma is the saved row, and the row
  // below that is the first of this band.
  if (first_line > 0) OutputSmoothedRow(last_rows_[0].data(), above, chroma(0), first_line - 1);
  const bool is_last_band = first_line + lines == frame_.size.height;
  // A band's chroma rows are all there, the padding below a picture's foot included; only a foot that ends the band
  // has no row below it.
  const int last_chroma_row = kJpegBlockSide - 1;
  for (int row = 0; row < (is_last_band ? lines : lines - 1); ++row) {
    const int far_row = std::min(row / 2 + (row % 2 ? 1 : -1), last_chroma_row);
    OutputSmoothedRow(components[0].Row(row), chroma(row / 2), far_row < 0 ? above : chroma(far_row), first_line + row);
  }
  for (size_t i = 0; i < last_rows_.size(); ++i) {
    last_rows_[i].assign(components[i].samples.end() - components[i].Stride(), components[i].samples.end());
  }
}

void JpegOutput::OutputSmoothedRow(const uint8_t* luma, const Planes& near, const Planes& far, int line) {
  // A row with no other chroma row beside it, at the picture's top or foot, is only smoothed along.
  for (const int i : {1, 2}) {
    // The pointers are compared, not the contents, so callers signal a missing neighbour by
    // repeating the near row.
    SmoothRow(near[i], far[i] == near[i] ? nullptr : far[i], frame_.components[i].size.width, upsampled_[i].data());
  }
  Convert({luma, upsampled_[1].data(), upsampled_[2].data()}, line);
}

void JpegOutput::OutputReplicatedRow(int row, int line) {
  Planes planes{};
  for (size_t i = 0; i < frame_.components.size(); ++i) {
    JpegComponent& component = frame_.components[i];
    // Steps of 11 fraction bits, truncated as they are for every picture.
    const int step_down = component.vertical * 2048 / frame_.max_vertical;
    // A component with factor 1 of 2 steps by 1024, so pixels 4 and 5 both read sample 2. With 1
    // of 3 the step is 682, and pixel 3 still reads sample 0.
    const int step_across = component.horizontal * 2048 / frame_.max_horizontal;
    planes[i] = component.Row(row * step_down >> 11);
    if (component.horizontal == frame_.max_horizontal) continue;
    for (int x = 0; x < frame_.size.width; ++x) upsampled_[i][x] = planes[i][x * step_across >> 11];
    planes[i] = upsampled_[i].data();
  }
  Convert(planes, line);
}

void JpegOutput::Convert(const Planes& planes, int line) {
  // The colour space is chosen once per row, outside the pixel loop. The span sent refers to
  // pixels_, which the next row overwrites, so a receiver must copy what it wants to keep.
  const auto convert = [&](auto pixel_at) {
    uint32_t* __restrict const out = pixels_.data();
    for (size_t x = 0, width = pixels_.size(); x < width; ++x) out[x] = pixel_at(x);
    send_(pixels_, line);
  };
  const uint8_t *const a = planes[0], *const b = planes[1], *const c = planes[2], *const key = planes[3];
  switch (frame_.color_space) {
    case JpegColorSpace::Grey: return convert([=](size_t x) { return PackPixel(a[x], a[x], a[x]); });
    case JpegColorSpace::YCbCr: return convert([=](size_t x) { return FromYCbCr(a[x], b[x], c[x]); });
    case JpegColorSpace::Rgb: return convert([=](size_t x) { return PackPixel(a[x], b[x], c[x]); });
    // The complement flips the top byte too, but Darken packs a new pixel from the three colours
    // alone.
    case JpegColorSpace::Cmyk: return convert([=](size_t x) { return Darken(~PackPixel(a[x], b[x], c[x]), key[x]); });
    case JpegColorSpace::AdobeCmyk:
      return convert([=](size_t x) { return Darken(PackPixel(a[x], b[x], c[x]), key[x]); });
    case JpegColorSpace::Ycck: return convert([=](size_t x) { return Darken(~FromYCbCr(a[x], b[x], c[x]), key[x]); });
  }
}

}  // namespace torvi
