/*
 * Checks how targets blend, copy and clear their pixels, and which ones the renderer accepts. A
 * renderer must be initialised before it makes targets, and its size is the limit for those it
 * draws on. SetRenderTarget takes a bare pointer, so each test's unique_ptr has to keep the target
 * alive while it is drawn on.
 */
#include "vector/render_target.h"

#include <gtest/gtest.h>

#include "images/bitmap.h"
#include "vector/vector_renderer.h"

namespace torvi {
namespace {

TEST(RenderTargetTest, BlendsPartialCoverageInIntegers) {
  // For 128 over 128, alpha is 128 + 128 - 64 = 192 and red is 255 * 128 / 192 = 170. For 254 over
  // 254 the same sum gives 256, hence the limit. Black over red moves by -127.5, which becomes
  // -128 and leaves 127.
  const struct {
    uint32_t red, alpha;
    Pixel destination, expected;
  } cases[] = {
      {255, 90, 0x00123456, PackPixel(255, 0, 0, 90)},       // Over nothing: the source itself.
      {255, 128, PackPixel(0, 0, 0), PackPixel(127, 0, 0)},  // Over an opaque pixel.
      {0, 128, PackPixel(255, 0, 0), PackPixel(127, 0, 0)},  // The shift rounds toward minus infinity.
      {255, 128, PackPixel(0, 0, 0, 128), PackPixel(170, 0, 0, 192)},
      {200, 254, PackPixel(10, 0, 0, 254), PackPixel(199, 0, 0, 255)},  // Alpha stops at 255.
  };
  for (const auto& [red, alpha, destination, expected] : cases)
    EXPECT_EQ(BlendPixel(red, 0, 0, alpha, destination), expected) << std::hex << destination;
}

TEST(RenderTargetTest, ABitmapWithoutDirectPixelsChangesWhenItsTargetGoes) {
  auto bitmap = Bitmap::Create({8, 4}, PixelFormat::Rgb565);
  VectorRenderer renderer;
  ASSERT_EQ(renderer.Init(8, 4, 4), STATUS_OK);
  std::unique_ptr<VectorRenderTarget> target;
  ASSERT_EQ(renderer.CreateTargetForBitmap(bitmap.get(), &target), STATUS_OK);
  renderer.SetRenderTarget(target.get());
  renderer.ClearRect(2, 1, 3, 2, kOpaqueWhite);
  std::vector<Pixel> row(8);
  bitmap->GetLine(row, 1);
  // The rectangle covers this pixel, but so far only in the target's own buffer.
  EXPECT_EQ(row[3], kOpaqueBlack);
  // Destroying the target writes its pixels back to the bitmap.
  target.reset();
  bitmap->GetLine(row, 1);
  EXPECT_GE(RedOf(row[3]), 0xF8u);  // White, as near as 16 bits hold it.
  EXPECT_EQ(row[1], kOpaqueBlack);

  auto large = Bitmap::Create({9, 4});
  EXPECT_EQ(renderer.CreateTargetForBitmap(large.get(), &target), STATUS_ERROR);
  EXPECT_EQ(target, nullptr);
}

TEST(RenderTargetTest, CopiesWholeOrInPartAndRefusesWhatSticksOut) {
  VectorRenderer renderer;
  ASSERT_EQ(renderer.Init(6, 5, 4), STATUS_OK);
  std::unique_ptr<VectorBufferTarget> target;
  ASSERT_EQ(renderer.CreateClearedTarget(true, 0, 0, &target), STATUS_OK);
  EXPECT_TRUE(target->GetDirtyBox().IsEmpty());
  // Every pixel holds its own coordinates, so a copy that lands in the wrong place shows.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) target->Row(y)[x] = PackPixel(x, y, 0);

  for (const PixelFormat format : {PixelFormat::Argb8888, PixelFormat::Rgb888}) {
    auto bitmap = Bitmap::Create({6, 5}, format);
    // A width and height of zero copy everything.
    ASSERT_EQ(target->CopyToBitmap(*bitmap, 0, 0, 0, 0, 0, 0), STATUS_OK);
    std::vector<Pixel> row(6);
    bitmap->GetLine(row, 4);
    EXPECT_EQ(row[5], PackPixel(5, 4, 0));

    auto wide = Bitmap::Create({9, 5}, format);
    wide->Fill(kOpaqueWhite, wide->Bounds());
    ASSERT_EQ(target->CopyToBitmap(*wide, 2, 3, 1, 2, 4, 1), STATUS_OK);
    std::vector<Pixel> wide_row(9);
    wide->GetLine(wide_row, 2);
    EXPECT_EQ(wide_row[3], kOpaqueWhite);
    EXPECT_EQ(wide_row[4], PackPixel(1, 3, 0));
    EXPECT_EQ(wide_row[5], PackPixel(2, 3, 0));
    EXPECT_EQ(wide_row[6], kOpaqueWhite);
    // Columns 8 and 9 are wanted, but the bitmap ends at 8.
    EXPECT_EQ(target->CopyToBitmap(*wide, 2, 3, 0, 0, 8, 0), STATUS_ERROR);
    // Here the source sticks out: columns 5 and 6 of a target six wide.
    EXPECT_EQ(target->CopyToBitmap(*wide, 2, 3, 5, 0, 0, 0), STATUS_ERROR);
  }

  std::unique_ptr<VectorBufferTarget> mask;
  ASSERT_EQ(renderer.CreateClearedTarget(false, 0, 0, &mask), STATUS_OK);
  auto bitmap = Bitmap::Create({6, 5});
  EXPECT_EQ(mask->CopyToBitmap(*bitmap, 0, 0, 0, 0, 0, 0), STATUS_ERROR);
}

TEST(RenderTargetTest, TheRendererRefusesALargerTargetAndCutsItsClip) {
  VectorRenderer renderer;
  ASSERT_EQ(renderer.Init(10, 10, 12), STATUS_OK);
  EXPECT_EQ(renderer.GetQuality(), 8);
  std::unique_ptr<VectorBufferTarget> target;
  ASSERT_EQ(renderer.CreateTarget(11, 10, &target), STATUS_OK);
  // Making the larger target succeeds; only its use is refused, and the renderer is left without
  // one.
  renderer.SetRenderTarget(target.get());
  EXPECT_EQ(renderer.GetRenderTarget(), nullptr);

  renderer.SetClipRect(-5, -5, 20, 20);
  const auto clip = renderer.GetClipRect();
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.top, 0);
  EXPECT_EQ(clip.right, 10);
  EXPECT_EQ(clip.bottom, 10);
}

TEST(RenderTargetTest, ClearingWritesTheClippedRectangleAndReportsTheWhole) {
  VectorRenderer renderer;
  ASSERT_EQ(renderer.Init(8, 8, 4), STATUS_OK);
  std::unique_ptr<VectorBufferTarget> target;
  ASSERT_EQ(renderer.CreateClearedTarget(true, 0, 0, &target), STATUS_OK);
  renderer.SetRenderTarget(target.get());
  renderer.SetClipRect(0, 0, 5.5f, 8);
  // Columns 4 to 13 are asked for, and the clip ends at 5.5.
  renderer.ClearRect(4, 2, 10, 1, 0x80FF0000);
  EXPECT_EQ(target->Row(2)[3], 0u);
  EXPECT_EQ(target->Row(2)[5], 0x80FF0000u);  // A partly clipped column is included.
  EXPECT_EQ(target->Row(2)[6], 0u);
  // The box is not clipped: 4 + 10 - 1 = 13, past the target's last column, 7.
  EXPECT_EQ(target->GetDirtyBox().max_x, 13);
}

}  // namespace
}  // namespace torvi
