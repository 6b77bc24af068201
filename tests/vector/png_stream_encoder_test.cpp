/*
 * Drives the PNG encoder one step at a time and checks its output by reading it back with
 * ReadChunks and Inflate. Encode plays the caller: it moves to the next row when asked, calls
 * again when told to and stops on any other result. The encoder's state hangs on the input between
 * steps, so one input serves a whole image and its encoder is freed at the end.
 */
#include "vector/export/png_stream_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "png_reading.h"

namespace torvi {
namespace {

struct Encoded {
  PngStep last = PngStep::Error;
  std::vector<uint8_t> bytes;
  std::vector<size_t> blocks;  ///< The length of every output block.
};

/// Feeds the image row by row, as a caller must.
Encoded Encode(const std::vector<Pixel>& image, int width, int height, bool with_alpha, int level = 8) {
  PngEncoderInput input;
  input.Init();
  input.width = width;
  input.height = height;
  input.with_alpha = with_alpha;
  input.level = level;
  input.row_pixels = image.data();
  Encoded encoded;
  // The limit ends the test if the encoder never finishes; last is then not Finished.
  for (int steps = 0; steps < 1000000; ++steps) {
    PngOutput output;
    encoded.last = PngStreamEncoder::Step(input, &output);
    // The bytes are taken whatever the result, so the output of the final step is kept too.
    if (output.length) {
      encoded.bytes.insert(encoded.bytes.end(), output.data, output.data + output.length);
      encoded.blocks.push_back(output.length);
    }
    if (encoded.last == PngStep::NextRow) {
      ++input.row_index;
      input.row_pixels = image.data() + static_cast<size_t>(input.row_index) * width;
    } else if (encoded.last != PngStep::CallAgain) {
      break;
    }
  }
  PngStreamEncoder::Free(input.encoder);
  EXPECT_EQ(input.encoder, nullptr);
  return encoded;
}

TEST(PngStreamEncoderTest, OnePixelMakesTheFourParts) {
  const Encoded png = Encode({0x80102030}, 1, 1, true);
  ASSERT_EQ(png.last, PngStep::Finished);
  const auto chunks = ReadChunks(png.bytes);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  // Width and height as big-endian words, then bit depth 8, colour type 6 for RGB with alpha, and
  // three zeros for compression, filter and interlace.
  EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}));
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  EXPECT_TRUE(chunks[2].data.empty());
  // The leading 0 is the row's filter byte. The pixel holds alpha in its top byte, while PNG wants
  // it last.
  EXPECT_EQ(Inflate(chunks), (std::vector<uint8_t>{0, 0x10, 0x20, 0x30, 0x80}));
  // The signature's 8 bytes and the IHDR chunk's 12 + 13 leave in one block.
  EXPECT_EQ(png.blocks.front(), 33u);
}

TEST(PngStreamEncoderTest, RgbRowsHaveThreeBytesAPixel) {
  const std::vector<Pixel> image = {0xFF010203, 0x00040506, 0x7F070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
  const auto chunks = ReadChunks(Encode(image, 3, 2, false).bytes);
  EXPECT_EQ(chunks[0].data[9], 2);
  EXPECT_EQ(Inflate(chunks),
            (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST(PngStreamEncoderTest, LevelsOutsideTheRangeAreClamped) {
  std::mt19937 random(7);
  std::vector<Pixel> image(64 * 64);
  // The mask leaves 16 values to each colour channel, so the noise compresses and level 9 differs
  // from level 0.
  for (auto& pixel : image) pixel = random() & 0xFF0F0F0F;
  EXPECT_EQ(Encode(image, 64, 64, true, 12).bytes, Encode(image, 64, 64, true, 9).bytes);
  EXPECT_EQ(Encode(image, 64, 64, true, -3).bytes, Encode(image, 64, 64, true, 0).bytes);
  EXPECT_NE(Encode(image, 64, 64, true, 0).bytes, Encode(image, 64, 64, true, 9).bytes);
}

TEST(PngStreamEncoderTest, RowsOutOfOrderAndEmptyImagesAreErrors) {
  std::vector<Pixel> row(4);
  PngEncoderInput input;
  input.Init();
  input.width = 4;
  input.height = 8;
  input.row_pixels = row.data();
  PngOutput output;
  EXPECT_EQ(PngStreamEncoder::Step(input, &output), PngStep::CallAgain);
  EXPECT_EQ(PngStreamEncoder::Step(input, &output), PngStep::NextRow);
  input.row_index = 2;  // row 1 is expected
  EXPECT_EQ(PngStreamEncoder::Step(input, &output), PngStep::Error);
  // The first call leaves the pointer null, so the second checks that freeing null is allowed.
  PngStreamEncoder::Free(input.encoder);
  PngStreamEncoder::Free(input.encoder);

  // Neither image has pixels, so the encoder must refuse by the size alone.
  EXPECT_EQ(Encode({}, 0, 5, true).last, PngStep::Error);
  // A row wider than any allocation may be is refused before anything is allocated for it.
  EXPECT_EQ(Encode({}, INT32_MAX, 1, true).last, PngStep::OutOfMemory);
}

TEST(PngStreamEncoderTest, NoiseSpreadsOverFullChunks) {
  constexpr int kSide = 256;
  std::mt19937 random(1);
  std::vector<Pixel> image(kSide * kSide);
  for (auto& pixel : image) pixel = random();
  const Encoded png = Encode(image, kSide, kSide, true);
  ASSERT_EQ(png.last, PngStep::Finished);
  const auto chunks = ReadChunks(png.bytes);
  ASSERT_GT(chunks.size(), 4u);
  // Skips IHDR, IEND and the last IDAT, which holds the remainder.
  for (size_t i = 1; i + 2 < chunks.size(); ++i) EXPECT_EQ(chunks[i].data.size(), PngStreamEncoder::kIdatBytes);
  // The first block is the header, and the last two may be short.
  for (size_t i = 1; i + 1 < png.blocks.size() - 1; ++i) EXPECT_EQ(png.blocks[i], PngStreamEncoder::kChunkBytes);
  const auto rows = Inflate(chunks);
  ASSERT_EQ(rows.size(), size_t{kSide} * (1 + 4 * kSide));
  for (int y = 0; y < kSide; ++y) {
    const uint8_t* row = &rows[static_cast<size_t>(y) * (1 + 4 * kSide)];
    ASSERT_EQ(row[0], 0);
    for (int x = 0; x < kSide; ++x) {
      const Pixel pixel = image[static_cast<size_t>(y) * kSide + x];
      const uint8_t* bytes = row + 1 + 4 * x;
      ASSERT_EQ(PackPixel(bytes[0], bytes[1], bytes[2], bytes[3]), pixel) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace torvi
