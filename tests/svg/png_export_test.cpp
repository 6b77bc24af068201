/*
 * Encodes bitmaps as PNG and reads the bytes back independently of the encoder. ParsedPng walks
 * the chunks, checks their CRCs and decompresses the pixel rows with zlib. The caller passes the
 * raw size it expects, height * (width * 4 + 1), as each row has a filter byte before its RGBA
 * pixels.
 */
#include <zlib.h>

#include <random>

#include "images/bitmap.h"
#include "support/engine/engine_test.h"
#include "svg/svg_engine.h"

namespace torvi {
namespace {

// Reads four bytes, highest first, as PNG stores its numbers: 0, 0, 1, 2 gives 258. The bytes are
// widened before the shift so that a high first byte does not overflow int.
uint32_t ReadUint32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

/// The chunks in order, each checked against its CRC; the image data decompressed.
struct ParsedPng {
  std::vector<std::string> chunk_types;
  uint32_t width = 0, height = 0, header_crc = 0;
  std::vector<uint8_t> rows;

  explicit ParsedPng(const std::vector<uint8_t>& png, size_t raw_size) {
    EXPECT_EQ(std::vector(png.begin(), png.begin() + 8), (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 13, 10, 26, 10}));
    // A chunk has 12 bytes around its data: length, type and CRC. The data therefore starts 8
    // bytes in, and the loop ends when not even an empty chunk would fit.
    for (size_t at = 8; at + 12 <= png.size();) {
      const uint32_t length = ReadUint32(png, at);
      const std::string type(png.begin() + at + 4, png.begin() + at + 8);
      const uint32_t crc = ReadUint32(png, at + 8 + length);
      // The CRC covers the type and the data but not the length field.
      EXPECT_EQ(crc, crc32(0, png.data() + at + 4, length + 4)) << type;
      chunk_types.push_back(type);
      if (type == "IHDR") {
        width = ReadUint32(png, at + 8);
        height = ReadUint32(png, at + 12);
        header_crc = crc;
      } else if (type == "IDAT") {
        rows.resize(raw_size);
        // Holds the capacity going in and the number of bytes written coming out, so the
        // comparison below also catches rows that are too short.
        uLongf size = raw_size;
        EXPECT_EQ(uncompress(rows.data(), &size, png.data() + at + 8, length), Z_OK);
        EXPECT_EQ(size, raw_size);
      }
      at += 12 + length;
    }
  }
};

class PngExportTest : public EngineTest {};

TEST_F(PngExportTest, WritesOnePixelAsRgbaBehindAFilterByte) {
  const std::unique_ptr<Bitmap> bitmap = Bitmap::Create({1, 1});
  bitmap->Fill(PackPixel(255, 0, 0), bitmap->Bounds());
  std::vector<uint8_t> png;
  ASSERT_EQ(SvgEngine::EncodeBitmapAsPng(*bitmap, png), STATUS_OK);
  const ParsedPng parsed(png, 5);
  EXPECT_EQ(parsed.chunk_types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(parsed.rows, (std::vector<uint8_t>{0, 255, 0, 0, 255}));
  // The 57 bytes are 8 of signature, 25 of IHDR, 12 around the image data and 12 of IEND. The
  // length of IDAT stands at 8 + 25 = 33.
  EXPECT_EQ(png.size(), ReadUint32(png, 33) + 57);
}

TEST_F(PngExportTest, APictureThatDoesNotCompressStillFits) {
  const std::unique_ptr<Bitmap> bitmap = Bitmap::Create({97, 31});
  // The fixed seed gives the same noise on every run. Noise hardly shrinks, so the compressed data
  // can need more room than the raw rows.
  std::mt19937 random(7);
  for (int y = 0; y < bitmap->Height(); ++y)
    for (Pixel& pixel : bitmap->Row(y)) pixel = static_cast<Pixel>(random());
  std::vector<uint8_t> png;
  ASSERT_EQ(SvgEngine::EncodeBitmapAsPng(*bitmap, png), STATUS_OK);
  const ParsedPng parsed(png, 31 * (97 * 4 + 1));
  EXPECT_EQ(parsed.chunk_types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  const Pixel last = bitmap->Row(30)[96];
  EXPECT_EQ(std::vector(parsed.rows.end() - 4, parsed.rows.end()),
            (std::vector<uint8_t>{static_cast<uint8_t>(RedOf(last)), static_cast<uint8_t>(GreenOf(last)),
                                  static_cast<uint8_t>(BlueOf(last)), static_cast<uint8_t>(AlphaOf(last))}));
  // Index 389 is the filter byte of the second row.
  EXPECT_EQ(parsed.rows[97 * 4 + 1], 0);
}

TEST_F(PngExportTest, TheHeaderDependsOnlyOnTheSize) {
  const auto header_crc = [](Pixel fill) {
    const std::unique_ptr<Bitmap> bitmap = Bitmap::Create({3, 2});
    bitmap->Fill(fill, bitmap->Bounds());
    std::vector<uint8_t> png;
    EXPECT_EQ(SvgEngine::EncodeBitmapAsPng(*bitmap, png), STATUS_OK);
    return ParsedPng(png, 2 * 13).header_crc;
  };
  // The CRC stands in for the whole header: equal values for an opaque and a translucent fill show
  // that alpha does not change its fields.
  EXPECT_EQ(header_crc(kOpaqueWhite), header_crc(0x12345678));
}

}  // namespace
}  // namespace torvi
