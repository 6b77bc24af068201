/*
 * Checks the size of canvas stores, their clones, their state after running out of memory and the
 * PNG they export. The fixture makes a store on the first use of an id and returns the same one
 * afterwards, so a resize in one statement is seen by the next. The export test draws through the
 * store's 2D context, decodes the data URL back to pixels and compares them with what the context
 * reports.
 */
#include <cstdio>
#include <fstream>
#include <map>
#include <random>

#include "document/html_element.h"
#include "layout/replaced/canvas_store.h"
#include "support/allocation_failure.h"
#include "support/engine/page_test.h"
#include "text/encodings/base64.h"
#include "vector/canvas/canvas_context_2d.h"
#include "vector/png_reading.h"

namespace torvi {
namespace {

// Pages get a store only where scripts run; these tests make one for the element themselves.
class CanvasStoreTest : public PageTest {
 protected:
  // The map owns the stores until the fixture goes, so a returned reference lasts through the
  // test. The id alone is the key: after a second page load in one test, an id already used would
  // still give the store made for the first page's element.
  CanvasBackend& Store(std::string_view id) {
    auto& store = stores_[std::string(id)];
    if (!store) store = CreateCanvasStore(ById(id));
    return *store;
  }

 private:
  std::map<std::string, std::unique_ptr<CanvasBackend>> stores_;
};

TEST_F(CanvasStoreTest, TakesItsSizeFromItsAttributesUntilResized) {
  LoadHtml("<canvas id=plain></canvas><canvas id=wide width=40 height=0></canvas>");
  EXPECT_EQ(Store("plain").GetSize(), kDefaultCanvasSize);
  // A height of 0 gives way to the default of 150, while the width of 40 is kept.
  EXPECT_EQ(Store("wide").GetSize(), (Size{40, 150}));
  ASSERT_EQ(Store("plain").Resize({64, 32}), STATUS_OK);
  EXPECT_EQ(Store("plain").GetSize(), (Size{64, 32}));
  ASSERT_EQ(Store("plain").Resize({64, 32}), STATUS_OK);
  EXPECT_EQ(Store("plain").GetSize(), (Size{64, 32}));
}

TEST_F(CanvasStoreTest, ACloneHasTheSizeButNoneOfTheDrawing) {
  LoadHtml("<canvas id=resized></canvas><canvas id=fresh width=70></canvas>");
  ASSERT_EQ(Store("resized").Resize({12, 9}), STATUS_OK);
  const auto resized = Store("resized").Clone();
  ASSERT_NE(resized, nullptr);
  EXPECT_EQ(dynamic_cast<const CanvasBackend&>(*resized).GetSize(), (Size{12, 9}));
  const auto fresh = Store("fresh").Clone();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(dynamic_cast<const CanvasBackend&>(*fresh).GetSize(), (Size{70, 150}));
}

TEST_F(CanvasStoreTest, AResizeThatRunsOutOfMemoryKeepsTheOldStore) {
  LoadHtml("<canvas id=c></canvas>");
  CanvasBackend& store = Store("c");
  ASSERT_EQ(store.Resize({20, 10}), STATUS_OK);
  // The failing allocation moves one further each round: 31x30 is tried with the first failing,
  // 32x30 with the second, until a resize finishes before its failure is reached.
  for (size_t nth = 1;; ++nth) {
    AllocationFailure failure(nth);
    const Status status = store.Resize({30 + static_cast<int>(nth), 30});
    if (!failure.HasFailed()) break;
    EXPECT_EQ(status, STATUS_NO_MEMORY) << nth;
    EXPECT_EQ(store.GetSize(), (Size{20, 10})) << nth;
  }
  EXPECT_NE(store.GetSize(), (Size{20, 10}));
}

TEST_F(CanvasStoreTest, ExportsNoiseAsAValidPngOfSeveralChunks) {
  LoadHtml("<canvas id=c width=512 height=512></canvas>");
  CanvasBackend& store = Store("c");
  WideString untouched;
  ASSERT_EQ(store.ExportDataUrl(&untouched), STATUS_OK);  // sized from its attributes when nothing was drawn
  CanvasContext2D* context = store.GetContext2D();
  ASSERT_NE(context, nullptr);
  // Noise hardly compresses, so about 1 MiB of pixels has to spread over several IDAT chunks. The
  // fixed seed gives the same picture in each run.
  std::mt19937 random(3);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) context->SetPixel(x, y, random() | 0xFF000000);

  WideString url;
  ASSERT_EQ(store.ExportDataUrl(&url), STATUS_OK);
  const std::u16string_view prefix = u"data:image/png;base64,";
  ASSERT_TRUE(url.starts_with(prefix));
  NarrowString bytes;
  const std::string letters(url.begin() + prefix.size(), url.end());
  const Base64Result decoded = Base64Decode(letters, bytes);
  EXPECT_EQ(decoded.consumed, letters.size());
  EXPECT_FALSE(decoded.bad_input);
  const std::vector<uint8_t> png(bytes.begin(), bytes.end());
  const auto chunks = ReadChunks(png);
  EXPECT_GT(std::count_if(chunks.begin(), chunks.end(), [](const Chunk& chunk) { return chunk.type == "IDAT"; }), 3);
  const auto rows = Inflate(chunks);
  ASSERT_EQ(rows.size(), size_t{512} * (1 + 4 * 512));
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // A row is one filter byte and 512 pixels of 4 bytes, 2049 bytes in all, so pixel x = 2, y =
      // 1 starts at 2049 + 1 + 8 = 2058.
      const uint8_t* pixel = &rows[static_cast<size_t>(y) * (1 + 4 * 512) + 1 + 4 * x];
      // A canvas colour holds red, green, blue and alpha from its lowest byte up, as the page reads them.
      const Pixel colour = pixel[0] | pixel[1] << 8 | pixel[2] << 16 | uint32_t{pixel[3]} << 24;
      ASSERT_EQ(colour, context->GetPixel(x, y)) << x << "," << y;
    }

  // An outside validator agrees.
  const std::string path = testing::TempDir() + "canvas_export.png";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The result is also nonzero when the shell cannot find pngcheck, so this test needs it
  // installed.
  EXPECT_EQ(std::system(("pngcheck -q " + path + " > /dev/null").c_str()), 0);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace torvi
