/*
 * Drives images from a source whose arrival the tests control, and checks when they decode, what
 * they keep in memory and what pixels they show. A test sets how many bytes have arrived, tells
 * the image or advances the clock, then looks at the image and at what the listener recorded.
 * Visibility is counted per listener, and the same listener is used to step through an animation.
 * Expected animation pixels come from the external converter.
 */
#include "images/image.h"

#include "images/bitmap.h"
#include "images/dib_section.h"
#include "images/image_data_source.h"
#include "images/image_samples.h"
#include "images/images_module.h"
#include "support/allocation_failure.h"
#include "support/foundation_test.h"

namespace torvi {
namespace {

/// A download that offers a small buffer of what has arrived.
struct TricklingSource final : ImageDataSource {
  // The size is read from file, since bytes has been moved from by then. This relies on file being
  // declared before arrived.
  explicit TricklingSource(FileBytes bytes) : file(std::move(bytes)), arrived(file.size()) {}

  // The flag says whether arrived bytes lie beyond the span. With 200 arrived and none consumed,
  // the first call gives 64 bytes and true; after a Refill and 100 consumed, it gives the last 100
  // and false. The subtraction is unsigned, so arrived must not fall below consumed.
  Data GetData() override {
    const size_t count = std::min(window, arrived - consumed);
    return {std::span(file).subspan(consumed, count), consumed + count < arrived};
  }
  void Refill() override { window *= 2; }
  void Consume(size_t count) override { consumed += count; }
  // Every byte stays in file, so decoding can start over at any time. The window keeps the size it
  // has grown to.
  void Rewind() override { consumed = 0; }
  bool IsLoaded() const override { return arrived == file.size(); }
  ContentType GetContentType() const override { return type; }
  void SetContentType(ContentType found) override { type = found; }

  FileBytes file;
  size_t arrived;
  size_t consumed = 0;
  size_t window = 64;
  // Deliberately a mere first claim: the JPEG test expects the image to correct it through
  // SetContentType.
  ContentType type = ContentType::Png;
};

struct Watcher final : ImageListener {
  void OnPortionDecoded() override { ++portions; }
  void OnError(Status status) override { error = status; }

  int portions = 0;
  Status error = STATUS_OK;
};

// Needs an image that has a bitmap, as the result is dereferenced unchecked. Rows are packed
// without padding: at width 40, row 2 starts at index 80.
std::vector<Pixel> PixelsOf(const Image& image, ImageListener& listener) {
  const auto bitmap = image.GetBitmap(&listener);
  std::vector<Pixel> pixels(bitmap->Width() * bitmap->Height());
  for (int y = 0; y < bitmap->Height(); ++y)
    bitmap->GetLine(std::span(pixels).subspan(y * bitmap->Width(), bitmap->Width()), y);
  return pixels;
}

/// Frames with palettes of their own, and every disposal after every other.
std::string Animation() {
  std::string command = "convert-im6 -loop 0 -delay 5 -dispose none -page 40x30+0+0 -size 40x30 xc:navy -size 12x12 ";
  // Together with the base frame's "none", the list yields all nine ordered pairs of the three
  // disposals, each once. The index also serves as a colour digit, from #f00 to #f88, so it has to
  // stay below 10.
  const char* const disposals[] = {"none",     "previous", "previous",   "background", "background",
                                   "previous", "none",     "background", "none"};
  for (int i = 0; i < std::ssize(disposals); ++i) {
    const std::string n = std::to_string(i);
    command += "-dispose " + std::string(disposals[i]) + " -page +" + std::to_string(3 * i) + "+" +
               std::to_string(2 * i) + " \\( xc:none -fill '#f" + n + n + "' +antialias -draw 'circle 6,6 6,1' \\) ";
  }
  return command + "gif:-";
}

class ImageTest : public FoundationTest {
 protected:
  ImagesModule module_;
  ImageManager& manager_ = ImageManager::Get();
  Watcher watcher_;
};

TEST_F(ImageTest, DecodesOnlyWhileVisibleAndAsDataArrives) {
  TricklingSource source(Shell(kScene + "jpg:-"));
  source.arrived = 5;
  const Image image = manager_.GetImageForSource(source);
  EXPECT_EQ(image.Width(), 0);
  source.arrived = source.file.size() * 2 / 3;
  image.OnMoreData();
  clock_.Advance(1);
  EXPECT_EQ(image.GetSize(), (Size{83, 61}));
  EXPECT_EQ(source.type, ContentType::Jpeg);
  EXPECT_FALSE(image.GetBitmap());

  image.IncVisible(watcher_);
  clock_.Advance(1);
  EXPECT_GT(image.GetLastDecodedLine(), 0);
  EXPECT_LT(image.GetLastDecodedLine(), 61);
  // Lines not yet decoded count as transparent, even though a JPEG has no alpha.
  EXPECT_TRUE(image.MayBeTransparent());
  image.DecVisible(watcher_);
  // Hiding the half-decoded picture must release its pixels, so the next IncVisible has to bring
  // them back from the source.
  EXPECT_EQ(manager_.GetMemoryUsed(), 0u);

  image.IncVisible(watcher_);
  source.arrived = source.file.size();
  clock_.Advance(1);
  EXPECT_TRUE(image.ImageDecoded());
  EXPECT_FALSE(image.MayBeTransparent());
  EXPECT_GT(watcher_.portions, 2);
}

TEST_F(ImageTest, TheBudgetDropsOnlyWhatIsNeitherShownNorLocked) {
  TricklingSource source(Shell(kScene + "png:-"));
  const Image image = manager_.GetImageForSource(source);
  image.IncVisible(watcher_);
  image.OnLoadAll();
  manager_.SetCacheSize(0);
  EXPECT_TRUE(image.ImageDecoded());
  {
    // With a cache size of 0, this lock alone keeps the pixels once the image is hidden. When the
    // scope ends, the next FreeMemory may drop them, but the size stays known.
    const auto lock = image.GetBitmap();
    image.DecVisible(watcher_);
    manager_.FreeMemory();
    EXPECT_TRUE(image.ImageDecoded());
  }
  manager_.FreeMemory();
  EXPECT_FALSE(image.ImageDecoded());
  EXPECT_EQ(image.Width(), 83);
  EXPECT_EQ(manager_.GetMemoryUsed(), 0u);
}

TEST_F(ImageTest, ReportsWhatIsNoImageOnceItIsAllThere) {
  TricklingSource source({1, 2, 3});
  // Two unrecognised bytes may still be the start of something, so failure has to wait until
  // IsLoaded is true.
  source.arrived = 2;
  const Image image = manager_.GetImageForSource(source);
  image.IncVisible(watcher_);
  clock_.Advance(1);
  EXPECT_FALSE(image.IsFailed());
  source.arrived = 3;
  image.OnMoreData();
  EXPECT_EQ(watcher_.error, STATUS_ERROR);
}

TEST_F(ImageTest, AnImageMayOutliveItsSource) {
  auto source = std::make_unique<TricklingSource>(Shell(kScene + "png:-"));
  const Image image = manager_.GetImageForSource(*source);
  image.IncVisible(watcher_);
  // The source goes before the clock runs, so any decoding still due must cope without it.
  source.reset();
  clock_.Advance(1);
  EXPECT_FALSE(image.ImageDecoded());
}

TEST_F(ImageTest, AnimationsComposeLikeAnIndependentDecoder) {
  const std::vector<Pixel> expected = ReferencePixels(Animation(), "- -coalesce");
  constexpr size_t kFramePixels = 40 * 30;
  const size_t frames = expected.size() / kFramePixels;
  TricklingSource source(Shell(Animation()));
  // GIF stores the count as two bytes, low byte first, right after this marker. Two loops make the
  // animation end, which the checks on the last step depend on.
  std::ranges::search(source.file, std::string_view("NETSCAPE2.0\3\1")).end()[0] = 2;  // The loop count.
  const Image image = manager_.GetImageForSource(source);
  image.IncVisible(watcher_);
  clock_.Advance(1);
  ASSERT_TRUE(image.IsAnimated());

  std::vector<Pixel> shown(kFramePixels);
  for (size_t step = 0; step < 2 * frames; ++step) {
    // The second loop is only looked at now and then, so its frames are composed from further back.
    if (step < frames || step % 3 == 0) {
      // Only the changed rectangle is copied, so one that is too small leaves stale pixels in
      // shown and fails the comparison. With 10 frames, the second loop is looked at in steps 12,
      // 15 and 18; at step 12 the rectangle must cover all changes since step 9.
      const Rect changed = image.GetChangedRect(watcher_);
      const std::vector<Pixel> pixels = PixelsOf(image, watcher_);
      for (size_t i = 0; i < kFramePixels; ++i) {
        if (changed.Contains(Point{int(i % 40), int(i / 40)})) shown[i] = pixels[i];
      }
      EXPECT_TRUE(std::ranges::equal(shown, std::span(expected).subspan(step % frames * kFramePixels, kFramePixels)))
          << step;
    }
    const bool is_last = step + 1 == 2 * frames;
    EXPECT_EQ(image.GetFrameDuration(watcher_), is_last ? std::nullopt : std::optional(5));
    EXPECT_EQ(image.AdvanceFrame(watcher_), !is_last);
  }
}

TEST_F(ImageTest, TilesAndEffects) {
  auto bitmap = Bitmap::Create({10, 10});
  bitmap->Fill(0xFF102030, bitmap->Bounds());
  const Image image = manager_.CreateImageFromBitmap(std::move(bitmap));
  // The tile holds whole copies of the 10x10 image: 70 is seven of them, and the height stays 10
  // although only 5 was asked for.
  EXPECT_EQ(image.GetTileBitmap(nullptr, {100, 5})->GetSize(), (Size{70, 10}));
  using Kind = ImageEffect::Kind;
  // The two effects together leave the colour alone and cut alpha from 255 to 63, about a quarter.
  EXPECT_EQ(image.GetEffectBitmap({{Kind::Disabled, Kind::Blend}, 50})->Row(3)[3], 0x3F102030u);
  EXPECT_EQ(image.GetEffectBitmap({Kind::Glow, 96})->Row(3)[3], 0xFF506033u);
}

TEST_F(ImageTest, ASectionCopiesAnImageIn32BitPixels) {
  // The user interface reads a section's pixels as 32-bit ones, whatever the image keeps.
  auto bitmap = Bitmap::Create({2, 2}, PixelFormat::Rgb565);
  // Each channel is zero in the low bits that 5-6-5 drops, so it can survive exactly: 0x40 >> 3 is
  // 8, and 8 << 3 is 0x40 again.
  bitmap->Fill(0xFF4080C0, bitmap->Bounds());
  const Image image = manager_.CreateImageFromBitmap(std::move(bitmap));
  DibSection section;
  ASSERT_TRUE(section.AttachImage(image));
  EXPECT_EQ(section.Surface().Format(), PixelFormat::Argb8888);
  EXPECT_EQ(section.Surface().GetPixel({1, 1}), 0xFF4080C0u);
  EXPECT_FALSE(DibSection().AttachImage(Image()));
}

TEST_F(ImageTest, RunningOutOfMemoryLeavesNothingBehind) {
  // The converter runs outside the lambda, so its own allocations are not among those made to
  // fail.
  const FileBytes file = Shell(Animation());
  const auto decode = [&] {
    MemoryImageSource source(file);
    const Image image = manager_.GetImageForSource(source);
    image.IncVisible(watcher_);
    image.OnLoadAll();
    // The bitmap may be missing when memory runs out, so the result is not touched.
    image.GetBitmap(&watcher_);
  };
  decode();
  ExpectNoLeakWhenAllocationsFail(decode);
  EXPECT_EQ(manager_.GetMemoryUsed(), 0u);
}

}  // namespace
}  // namespace torvi
