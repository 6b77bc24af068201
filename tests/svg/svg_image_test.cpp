/*
 * Checks SVG drawings by the pixels they leave on the page: alone, as pictures, objects and
 * backgrounds, and inline. The first fixture uses a two-coloured drawing whose halves show which
 * part landed where and at what scale. Further tests look at the bitmap that SvgEngine shares
 * between pictures and at the limits on rendered size. The last fixture replaces the clock so that
 * one render is spread over several slices, then looks at the screen between them.
 */
#include "document/svg_image.h"

#include <atomic>
#include <memory>
#include <string>

#include "document/document_context.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/attribute_access.h"
#include "document/tree/tree_hooks.h"
#include "foundation/memory/allocator.h"
#include "images/bitmap.h"
#include "platform/services/device_clock.h"
#include "support/engine/page_test.h"
#include "svg/render/svg_document_context.h"
#include "svg/svg_css_picture.h"
#include "svg/svg_engine.h"

namespace torvi {
namespace {

// Colours are 24-bit values without alpha, which is why Shown masks the top byte of a surface
// pixel.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

/// A drawing 40 by 20, red on its left half and blue on its right.
class SvgImageTest : public PageTest {
 protected:
  SvgImageTest() {
    // The viewBox makes one unit 10 pixels at the drawing's own size, so the colours meet at x =
    // 20.
    AddFile("halves.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' viewBox='0 0 4 2'>"
            "<rect width='2' height='2' fill='red'/><rect x='2' width='2' height='2' fill='blue'/></svg>");
  }
  // Without the body margin, the page coordinates of the first picture are also its own.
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
  // The width of 80 brings a height of 40, so this picture spans y = 20 to 60 and its colours meet
  // at x = 40.
  EXPECT_EQ(PixelAt({70, 50}), kBlue);
  EXPECT_EQ(PixelAt({70, 65}), kWhite);
}

TEST_F(SvgImageTest, PicturesAreShownThroughOneBitmapThatGrowsWhenOneIsLarger) {
  Load("<img src=halves.svg style='display: block'><img src=halves.svg style='display: block; width: 80px'>");
  EXPECT_EQ(PixelAt({30, 50}), kRed);
  // Asking for 1 x 1 returns the bitmap already there, since a smaller request does not shrink it.
  Bitmap* shared = SvgEngine::Get().EnsureRenderBitmap({1, 1});
  ASSERT_TRUE(shared);
  EXPECT_GE(shared->Width(), 80);
  EXPECT_GE(shared->Height(), 40);
  // Painted again, the smaller picture shows its own pixels through it, and nothing of the larger one.
  EXPECT_EQ(PixelAt({30, 10}), kBlue);
  EXPECT_EQ(PixelAt({45, 10}), kWhite);
  EXPECT_EQ(SvgEngine::Get().EnsureRenderBitmap({1, 1}), shared);
  // The width is read before the call that grows the bitmap; the old pointer is not used after it.
  const int wider = shared->Width() + 1;
  ASSERT_NE(SvgEngine::Get().EnsureRenderBitmap({wider, 1}), nullptr);
  EXPECT_EQ(SvgEngine::Get().EnsureRenderBitmap({1, 1})->Width(), wider);
}

TEST_F(SvgImageTest, WhenMemoryIsShortALargerPictureIsDrawnInPiecesOfTheSharedBitmap) {
  Load("<img src=halves.svg style='display: block'>");
  // Painting the small picture first brings the shared bitmap into being at a size that the 400
  // pixel picture will not fit.
  ASSERT_EQ(PixelAt({10, 10}), kRed);
  const Bitmap* shared = SvgEngine::Get().GetRenderBitmap();
  ASSERT_TRUE(shared);
  ASSERT_LT(shared->Width(), 400);
  // Room for a page that renders the picture larger, not for a shared bitmap as large.
  constexpr size_t kRendered = 400 * 200 * 4;
  // A 400 x 200 rendering at 4 bytes a pixel is 320,000 bytes, so 960,000 bytes may be allocated
  // beyond what is live now.
  AllocatorSetLimit(AllocatorGetLiveBytes() + 3 * kRendered);
  Load("<img src=halves.svg style='display: block; width: 400px'>");
  const uint32_t left = PixelAt({100, 150});
  const uint32_t right = PixelAt({390, 190});
  // The pixels are read while the limit holds, and it is lifted before anything is compared, so
  // that a failed expectation does not report under short memory.
  AllocatorSetLimit(kUnlimitedMemory);
  EXPECT_EQ(left, kRed);
  EXPECT_EQ(right, kBlue);
  // The same address shows that the large picture was drawn without replacing the bitmap.
  EXPECT_EQ(SvgEngine::Get().GetRenderBitmap(), shared);
}

TEST_F(SvgImageTest, APictureWithoutViewBoxScalesItsOwnSize) {
  AddFile("plain.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
          "<rect width='20' height='20' fill='red'/><rect x='20' width='20' height='20' fill='blue'/></svg>");
  Load("<img src=plain.svg style='width: 80px'>");
  // At y = 30 the point lies below the drawing's own height of 20, so the scale of 2 must apply
  // downwards as well as across.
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
  // The view shows only units 2 to 4, stretched over the whole width, so blue stands where the
  // plain drawing is red.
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
  // The same file in an object does run its script, which shows that the red above comes from the
  // way it is embedded.
  EXPECT_EQ(PixelAt({10, 30}), kBlue);
}

TEST_F(SvgImageTest, AnObjectShowsTheDrawingOrElseItsFallback) {
  Load(
      "<object data=halves.svg type=image/svg+xml><p id=unseen>fallback</p></object>"
      "<div><object data=missing.svg type=image/svg+xml><b id=fallback>fallback</b></object></div>");
  EXPECT_EQ(PixelAt({10, 10}), kRed);
  EXPECT_EQ(PixelAt({30, 10}), kBlue);
  // Fallback content gets no box at all when the drawing can be shown.
  EXPECT_EQ(ById("unseen").element_box(), nullptr);
  EXPECT_FALSE(RectOf("fallback").IsEmpty());
}

TEST_F(SvgImageTest, ABackgroundTilesTheDrawing) {
  Load(
      "<div style='width: 100px; height: 20px; background: url(halves.svg)'></div>"
      "<div style='width: 100px; height: 20px; background: url(halves.svg) no-repeat 50px 0'></div>");
  EXPECT_EQ(PixelAt({10, 10}), kRed);
  // Tiles repeat every 40 pixels: x = 70 is 30 into the second tile, hence blue, and x = 90 is 10
  // into the third, hence red.
  EXPECT_EQ(PixelAt({70, 10}), kBlue);
  EXPECT_EQ(PixelAt({90, 10}), kRed);
  EXPECT_EQ(PixelAt({10, 30}), kWhite);
  // The single tile of the lower box covers x = 50 to 90 and changes colour at 70.
  EXPECT_EQ(PixelAt({60, 30}), kRed);
  EXPECT_EQ(PixelAt({80, 30}), kBlue);
}

TEST_F(SvgImageTest, ALargeBackgroundDrawingIsRenderedNoLargerThanTwiceTheWindow) {
  // Twice the window is 2000 x 1000, so the 8000 x 4000 drawing is rendered at 2000 x 1000: its blue half starts at
  // 1000. Measured by the view (800 x 600) it would start at 800; rendered whole, at 4000.
  Tab().outer_size = {1000, 500};
  AddFile("large.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='8000' height='4000' viewBox='0 0 4 2'>"
          "<rect width='2' height='2' fill='red'/><rect x='2' width='2' height='2' fill='blue'/></svg>");
  Load(
      "<div style='width: 100px; height: 20px; background: url(large.svg) no-repeat -1200px 0'></div>"
      "<div style='width: 100px; height: 20px; background: url(large.svg) no-repeat -900px 0'></div>");
  // x = 10 shows column 1210 of the rendering here and column 910 in the lower box. A boundary at
  // 800 would make both blue, one at 4000 both red.
  EXPECT_EQ(PixelAt({10, 10}), kBlue);
  EXPECT_EQ(PixelAt({10, 30}), kRed);
}

TEST(SvgLimitImageSizeTest, WithoutADocumentEachSideIsHeldTo800Or600OnItsOwn) {
  struct Case {
    Size given, limited;
  };
  // The proportions are not kept: 1000 x 500 becomes 800 x 500, because only the side over its
  // limit is cut.
  for (const Case& c : {Case{{1000, 500}, {800, 500}}, Case{{400, 1200}, {400, 600}}, Case{{4000, 100}, {800, 100}},
                        Case{{800, 600}, {800, 600}}, Case{{900, 700}, {800, 600}}}) {
    Size size = c.given;
    SvgLimitImageSize(nullptr, size.width, size.height);
    EXPECT_EQ(size, c.limited) << c.given.width << " x " << c.given.height;
  }
}

/// Each look at the clock finds it 2 ms later, so that a drawing of a few hundred shapes takes several slices.
class SteppingClock final : public platform::Clock {
 public:
  // The starting time is taken from the clock in place before this one is installed; the other way
  // round, TickMs would be called on itself before its counter is set.
  SteppingClock() : tick_ms_(platform::GetClock().TickMs()) { platform::SetClock(this); }
  ~SteppingClock() override { platform::SetClock(nullptr); }
  int64_t TickMs() const override { return tick_ms_ += 2; }

 private:
  // Mutable because TickMs is const, and atomic so that calls from several threads each get a time
  // of their own.
  mutable std::atomic<int64_t> tick_ms_;
};

/// A drawing 200 by 200 of 400 squares, which take their colour from the root; the first is at the top left.
class SlicedSvgTest : public PageTest {
 protected:
  static std::string Drawing() {
    std::string squares;
    // i runs along rows of 20: the last square, 399, lies at (190, 190), so (195, 195) tests the
    // end of the drawing and (5, 5) its beginning.
    for (int i = 0; i < 400; ++i)
      squares += "<rect" + std::string(i == 0 ? " id='first'" : "") + " x='" + std::to_string(i % 20 * 10) + "' y='" +
                 std::to_string(i / 20 * 10) + "' width='10' height='10'/>";
    return "<svg xmlns='http://www.w3.org/2000/svg' id='svg' width='200' height='200' fill='red' "
           "style='display: block'>" +
           squares + "</svg>";
  }
  void LoadInline() {
    LoadHtml("<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'>" + Drawing() + "</body></html>",
             "xhtml");
    Finish();
  }
  static bool Slicing() { return SvgEngine::Get().IsRenderingInSlices(); }
  /// Lets the slices run to the end and paints what they drew.
  void Finish() {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(RunMessagesUntil([] { return !Slicing(); }));
    Settle();
  }
  /// What the view shows now, without running anything or painting.
  uint32_t Shown(Point point) { return Tab().Screen().Surface().GetPixel(point) & 0xFFFFFF; }
  /// Changes the root's colour as a script would, and paints once.
  void Recolour(std::u16string_view colour) {
    DomSetAttribute(ById("svg"), DocumentContext(Doc().GetLogicalDocument()), u"fill", NamespaceIndex::None, colour);
    // The root must already have its drawing context, as the result of Find is used unchecked.
    SvgDocumentContext::Find(ById("svg"))->image()->Repaint();
    Tab().Screen().Update();
  }

  // As a member it is installed after the PageTest base is built and removed before that base is
  // destroyed.
  SteppingClock clock_;
};

TEST_F(SlicedSvgTest, ALongRenderGoesOnInSlicesAndTheViewKeepsTheLastPictureUntilItEnds) {
  LoadInline();
  EXPECT_EQ(PixelAt({195, 195}), kRed);
  Recolour(u"blue");
  EXPECT_TRUE(Slicing()) << "one paint drew the whole drawing";
  // Even the first square stays red, so finished slices are not shown before the whole is done.
  EXPECT_EQ(Shown({5, 5}), kRed);
  EXPECT_EQ(Shown({195, 195}), kRed);
  Finish();
  EXPECT_FALSE(Slicing());
  EXPECT_EQ(Shown({5, 5}), kBlue);
  EXPECT_EQ(Shown({195, 195}), kBlue);
}

TEST_F(SlicedSvgTest, AChangeBetweenSlicesStopsTheRunAndTheNextPaintDrawsItWhole) {
  LoadInline();
  Recolour(u"blue");
  ASSERT_TRUE(Slicing());
  // The first square was drawn by the first slice; it goes away before the last.
  HtmlElement& first = ById("first");
  // The parent is taken before Unlink, while the element still has one, because the hook needs it.
  HtmlElement& svg = *first.parent();
  first.Unlink();
  // Once unlinked, the element is owned here and stays alive for the hook, which receives a
  // reference to it.
  const std::unique_ptr<HtmlElement> removed(&first);
  RemovedHook(DocumentContext(Doc().GetLogicalDocument()), first, svg);
  EXPECT_FALSE(Slicing());
  Tab().Screen().Update();
  EXPECT_FALSE(Slicing()) << "the drawing after the change was cut into slices again";
  EXPECT_EQ(Shown({195, 195}), kBlue);
  EXPECT_EQ(Shown({5, 5}), kWhite);
  EXPECT_EQ(Shown({15, 5}), kBlue);
  // Letting any remaining messages run shows that no leftover slice brings the removed square
  // back.
  Finish();
  EXPECT_EQ(Shown({5, 5}), kWhite);
}

TEST_F(SlicedSvgTest, APictureOfAnotherDocumentIsShownWhenItsLastSliceEnds) {
  AddFile("squares.svg", Drawing());
  LoadHtml("<body style='margin: 0'><img src=squares.svg style='display: block'>");
  Finish();
  EXPECT_EQ(Shown({5, 5}), kRed);
  EXPECT_EQ(Shown({195, 195}), kRed);
}

}  // namespace
}  // namespace torvi
