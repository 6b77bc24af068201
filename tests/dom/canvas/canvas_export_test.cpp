#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/engine/page_test.h"
#include "text/encodings/base64.h"
#include "vector/png_reading.h"

namespace torvi {
namespace {

class CanvasExportTest : public PageTest {};

/// The noise that the page writes, byte by byte: a 32-bit linear congruential sequence, its top byte each time.
std::vector<uint8_t> Noise(size_t count) {
  std::vector<uint8_t> bytes(count);
  uint32_t state = 12345;
  for (uint8_t& byte : bytes) {
    state = state * 69069u + 1;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

// toDataURL of a canvas of noise, alpha included, gives a valid PNG of several IDAT chunks whose pixels are those
// that getImageData reads, and those the page wrote.
TEST_F(CanvasExportTest, NoiseExportsAsThePixelsThatScriptsRead) {
  LoadHtml(
      "<canvas id=c width=512 height=512></canvas><p id=t>-</p><script>"
      "var cv = document.getElementById('c'), x = cv.getContext('2d');"
      "var image = new ImageData(512, 512), d = image.data, s = 12345;"
      "for (var i = 0; i < d.length; i++) { s = (s * 69069 + 1) % 4294967296; d[i] = Math.floor(s / 16777216) }"
      "x.putImageData(image, 0, 0); var back = x.getImageData(0, 0, 512, 512).data, same = back.length == d.length;"
      "for (var i = 0; same && i < d.length; i++) same = back[i] == d[i];"
      "document.getElementById('t').firstChild.data = same + ' ' + cv.toDataURL();</script>");
  ASSERT_TRUE(RunMessagesUntil([&] { return ToUtf8(ById("t").GetTextContent()) != "-"; }, 300'000));
  const std::string text = ToUtf8(ById("t").GetTextContent());
  const std::string prefix = "true data:image/png;base64,";
  ASSERT_EQ(text.substr(0, prefix.size()), prefix);
  NarrowString bytes;
  const std::string letters = text.substr(prefix.size());
  const Base64Result decoded = Base64Decode(letters, bytes);
  EXPECT_EQ(decoded.consumed, letters.size());
  EXPECT_FALSE(decoded.bad_input);
  const std::vector<uint8_t> png(bytes.begin(), bytes.end());
  const auto chunks = ReadChunks(png);
  EXPECT_GT(std::count_if(chunks.begin(), chunks.end(), [](const Chunk& chunk) { return chunk.type == "IDAT"; }), 3);
  const std::vector<uint8_t> rows = Inflate(chunks);
  ASSERT_EQ(rows.size(), size_t{512} * (1 + 4 * 512));
  const std::vector<uint8_t> noise = Noise(size_t{512} * 512 * 4);
  for (size_t y = 0; y < 512; ++y) {
    ASSERT_EQ(rows[y * (1 + 4 * 512)], 0) << y;  // no filter
    ASSERT_TRUE(std::equal(noise.begin() + y * 2048, noise.begin() + (y + 1) * 2048, rows.begin() + y * 2049 + 1))
        << "row " << y;
  }
  const std::string path = testing::TempDir() + "canvas_noise.png";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(std::system(("pngcheck -q " + path + " > /dev/null").c_str()), 0);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace torvi
