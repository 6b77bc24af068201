// Sample images, made and read by the standard converters, and a way to run a decoder over them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "images/decoders/image_decoder_factory.h"
#include "images/pixel_format.h"

namespace torvi {

using FileBytes = std::vector<uint8_t>;

/// A picture with smooth and with sharp parts, whose sides fit no block size.
inline const std::string kScene =
    "convert-im6 -seed 7 -size 83x61 plasma: -fill red -draw 'circle 30,30 30,12' -depth 8 ";

inline FileBytes Shell(const std::string& command) {
  FileBytes bytes;
  // On a busy machine the converter's threads spend seconds waiting for each other.
  FILE* const pipe = popen(("export OMP_NUM_THREADS=1 MAGICK_THREAD_LIMIT=1; " + command).c_str(), "r");
  for (int byte; (byte = fgetc(pipe)) != EOF;) bytes.push_back(static_cast<uint8_t>(byte));
  EXPECT_EQ(pclose(pipe), 0) << command;
  return bytes;
}

/// Transparent pixels have no colour worth comparing.
inline Pixel Visible(Pixel pixel) { return AlphaOf(pixel) ? pixel : 0; }

/// The pixels of all the frames that `command` writes, as an independent decoder sees them.
inline std::vector<Pixel> ReferencePixels(const std::string& command, const std::string& input = "-") {
  const FileBytes rgba = Shell(command + " | convert-im6 " + input + " -depth 8 rgba:-");
  std::vector<Pixel> pixels;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    pixels.push_back(Visible(PackPixel(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3])));
  return pixels;
}

/// What a decoder delivered of a picture's last frame.
struct Decoded final : ImageDecoderListener {
  /// Damaged headers claim sizes that would only make a test slow.
  static void RefuseIfLarge(Size claimed) {
    if (int64_t{claimed.width} * claimed.height > 100'000) RaiseOutOfMemory();
  }
  bool OnInitMainFrame(Size claimed) override {
    RefuseIfLarge(claimed);
    main_size = claimed;
    return true;
  }
  void OnNewFrame(const ImageFrameData& frame) override {
    size = frame.rect.GetSize();
    RefuseIfLarge(size);
    pixels.assign(size.width * size.height, 0);
    palette.assign(frame.palette.begin(), frame.palette.end());
  }
  void OnLineReady(std::span<const uint32_t> row, int line) override {
    for (size_t x = 0; x < row.size(); ++x) pixels.at(line * size.width + x) = Visible(row[x]);
  }
  void OnIndexedLineReady(std::span<const uint8_t> row, int line, int) override {
    for (size_t x = 0; x < row.size(); ++x) pixels.at(line * size.width + x) = Visible(palette.at(row[x]));
  }
  void OnDecodingFinished() override { ++times_finished; }

  Status status = STATUS_OK;
  Size main_size;
  Size size;
  std::vector<Pixel> pixels;
  std::vector<Pixel> palette;
  int times_finished = 0;
};

/// Lets `chunk` more bytes arrive before each call.
inline Decoded Decode(ContentType type, std::span<const uint8_t> file, size_t chunk = SIZE_MAX) {
  Decoded decoded;
  const auto decoder = FindFactory(type)->CreateImageDecoder(decoded);
  for (size_t consumed = 0, arrived = 0; arrived < file.size() && IsOk(decoded.status);) {
    arrived += std::min(chunk, file.size() - arrived);
    const FileBytes piece(file.begin() + consumed, file.begin() + arrived);
    const DecodeResult result = decoder->DecodeData(piece, arrived < file.size());
    decoded.status = result.status;
    consumed = arrived - result.unconsumed;
  }
  return decoded;
}

}  // namespace torvi
