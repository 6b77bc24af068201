#include "document/html_element.h"
#include "images/bitmap.h"
#include "support/engine/page_test.h"
#include "svg/svg_engine.h"

namespace torvi {
namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

/// A drawing 40 by 20, red on its left half and blue on its right.
class SvgImageTest : public PageTest {
 protected:
  SvgImageTest() {
    AddFile("halves.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' viewBox='0 0 4 2'>"
            "<rect width='2' height='2' fill='red'/><rect x='2' width='2' height='2' fill='blue'/></svg>");
  }
  void Load(std::string_view markup) { LoadHtml("<body style='margin: 0'>" + std::string(markup)); }
};

TEST_F(SvgImageTest, AStandAloneDocumentIsDrawnAtItsOwnSize) {
  LoadUrl(AddFile("alone.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                  "<rect width='20' height='20' fill='red'/><rect x='20' width='20' height='20' fill='blue'/></svg>"));
  WaitUntilLoaded();
  EXPECT_EQ(PixelAt({10, 10}), kRed);
  EXPECT_EQ(PixelAt({30, 10}), kBlue);
  EXPECT_EQ(PixelAt({50, 10}), kWhite);
}

TEST_F(SvgImageTest, APictureIsScaledToItsBox) {
  Load("<img src=halves.svg style='display: block'><img src=halves.svg style='display: block; width: 80px'>");
  EXPECT_EQ(PixelAt({10, 10}), kRed);
  EXPECT_EQ(PixelAt({30, 10}), kBlue);
  EXPECT_EQ(PixelAt({45, 10}), kWhite);
  // The second picture, 80 by 40, lies below the first.
  EXPECT_EQ(PixelAt({30, 50}), kRed);
  EXPECT_EQ(PixelAt({70, 50}), kBlue);
  EXPECT_EQ(PixelAt({70, 65}), kWhite);
}

TEST_F(SvgImageTest, PicturesAreShownThroughOneBitmapThatGrowsWhenOneIsLarger) {
  Load("<img src=halves.svg style='display: block'><img src=halves.svg style='display: block; width: 80px'>");
  EXPECT_EQ(PixelAt({30, 50}), kRed);
  Bitmap* shared = SvgEngine::Get().EnsureRenderBitmap({1, 1});
  ASSERT_TRUE(shared);
  EXPECT_GE(shared->Width(), 80);
  EXPECT_GE(shared->Height(), 40);
  // Painted again, the smaller picture shows its own pixels through it, and nothing of the larger one.
  EXPECT_EQ(PixelAt({30, 10}), kBlue);
  EXPECT_EQ(PixelAt({45, 10}), kWhite);
  EXPECT_EQ(SvgEngine::Get().EnsureRenderBitmap({1, 1}), shared);
  const int wider = shared->Width() + 1;
  ASSERT_NE(SvgEngine::Get().EnsureRenderBitmap({wider, 1}), nullptr);
  EXPECT_EQ(SvgEngine::Get().EnsureRenderBitmap({1, 1})->Width(), wider);
}

TEST_F(SvgImageTest, APictureWithoutViewBoxScalesItsOwnSize) {
  AddFile("plain.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
          "<rect width='20' height='20' fill='red'/><rect x='20' width='20' height='20' fill='blue'/></svg>");
  Load("<img src=plain.svg style='width: 80px'>");
  EXPECT_EQ(PixelAt({30, 30}), kRed);
  EXPECT_EQ(PixelAt({70, 30}), kBlue);
}

TEST_F(SvgImageTest, TheAddressChoosesTheView) {
  const std::string address =
      AddFile("views.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' viewBox='0 0 4 2'>"
              "<view id='right' viewBox='2 0 2 2' preserveAspectRatio='none'/>"
              "<rect width='2' height='2' fill='red'/><rect x='2' width='2' height='2' fill='blue'/></svg>");
  LoadUrl(address + "#right");
  WaitUntilLoaded();
  EXPECT_EQ(PixelAt({10, 10}), kBlue);
  LoadUrl(address + "#svgView(viewBox(0,0,2,2);preserveAspectRatio(none))");
  WaitUntilLoaded();
  EXPECT_EQ(PixelAt({30, 10}), kRed);
}

TEST_F(SvgImageTest, ADrawingShownAsAPictureRunsNoScript) {
  AddFile("scripted.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect id='r' width='40' height='20' "
          "fill='red'/><script>document.getElementById('r').setAttribute('fill', 'blue')</script></svg>");
  Load("<img src=scripted.svg style='display: block'><object data=scripted.svg type=image/svg+xml></object>");
  EXPECT_EQ(PixelAt({10, 10}), kRed);
  EXPECT_EQ(PixelAt({10, 30}), kBlue);
}

TEST_F(SvgImageTest, AnObjectShowsTheDrawingOrElseItsFallback) {
  Load(
      "<object data=halves.svg type=image/svg+xml><p id=unseen>fallback</p></object>"
      "<div><object data=missing.svg type=image/svg+xml><b id=fallback>fallback</b></object></div>");
  EXPECT_EQ(PixelAt({10, 10}), kRed);
  EXPECT_EQ(PixelAt({30, 10}), kBlue);
  EXPECT_EQ(ById("unseen").layout_box(), nullptr);
  EXPECT_FALSE(RectOf("fallback").IsEmpty());
}

TEST_F(SvgImageTest, ABackgroundTilesTheDrawing) {
  Load(
      "<div style='width: 100px; height: 20px; background: url(halves.svg)'></div>"
      "<div style='width: 100px; height: 20px; background: url(halves.svg) no-repeat 50px 0'></div>");
  EXPECT_EQ(PixelAt({10, 10}), kRed);
  EXPECT_EQ(PixelAt({70, 10}), kBlue);
  EXPECT_EQ(PixelAt({90, 10}), kRed);
  EXPECT_EQ(PixelAt({10, 30}), kWhite);
  EXPECT_EQ(PixelAt({60, 30}), kRed);
  EXPECT_EQ(PixelAt({80, 30}), kBlue);
}

}  // namespace
}  // namespace torvi
