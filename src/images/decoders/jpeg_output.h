#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "images/decoders/jpeg_frame.h"

namespace torvi {

/// Turns the samples of a band into rows of pixels: upsamples the components and converts their colours.
class JpegOutput {
 public:
  using RowCallback = std::function<void(std::span<const uint32_t> pixels, int line)>;

  JpegOutput(JpegFrame& frame, RowCallback send);

  /// Bands must come in order, and may start again from the first.
  void OutputBand(int band);

 private:
  using Planes = std::array<const uint8_t*, 4>;

  void OutputSmoothedBand(int first_line, int lines);
  void OutputSmoothedRow(const uint8_t* luma, const Planes& near, const Planes& far, int line);
  void OutputReplicatedRow(int row, int line);
  void Convert(const Planes& planes, int line);

  JpegFrame& frame_;
  RowCallback send_;
  bool smooths_chroma_;
  std::array<std::vector<uint8_t>, 4> upsampled_;
  std::array<std::vector<uint8_t>, 3> last_rows_;  ///< Of the previous band, whose last line needs this band's chroma.
  std::vector<uint32_t> pixels_;
};

}  // namespace torvi
