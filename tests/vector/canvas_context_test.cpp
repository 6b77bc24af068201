#include <chrono>
#include <cmath>
#include <numbers>

#include "document/html_element.h"
#include "images/bitmap.h"
#include "layout/replaced/canvas_store.h"
#include "support/engine/page_test.h"
#include "vector/canvas/canvas_context_2d.h"
#include "vector/canvas/canvas_paint_data.h"

namespace torvi {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr Pixel kRed = 0xFF0000FF;  // canvas colours: red in the low byte
constexpr Pixel kGreen = 0xFF00FF00;
constexpr Pixel kBlue = 0xFFFF0000;

class CanvasContextTest : public PageTest {
 protected:
  CanvasContext2D& Context(int width = 40, int height = 40) {
    LoadHtml("<canvas id=c></canvas><canvas id=d width=7></canvas>");
    store_ = CreateCanvasStore(ById("c"));
    EXPECT_EQ(store_->Resize({width, height}), STATUS_OK);
    CanvasContext2D* context = store_->GetContext2D();
    EXPECT_NE(context, nullptr);
    return *context;
  }
  uint32_t Alpha(int x, int y) const { return store_->GetContext2D()->GetPixel(x, y) >> 24; }
  /// The painted area in pixels, partly covered ones counting in part.
  double Area() const {
    double area = 0;
    const Size size = store_->GetSize();
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) area += Alpha(x, y) / 255.0;
    return area;
  }
  int CountPainted() const {
    int painted = 0;
    const Size size = store_->GetSize();
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) painted += Alpha(x, y) != 0;
    return painted;
  }

  std::unique_ptr<CanvasBackend> store_;
};

TEST_F(CanvasContextTest, PathsNeedACurrentPoint) {
  CanvasContext2D& context = Context();
  context.SetLineWidth(4);
  context.LineTo(30, 30);
  context.QuadraticCurveTo(0, 30, 30, 0);
  context.BezierCurveTo(0, 30, 30, 0, 5, 5);
  ASSERT_EQ(context.Stroke(), STATUS_OK);
  EXPECT_EQ(CountPainted(), 0);
  context.MoveTo(5, 20);
  context.LineTo(35, 20);
  ASSERT_EQ(context.Stroke(), STATUS_OK);
  EXPECT_EQ(Alpha(20, 19), 255u);
  EXPECT_EQ(Alpha(20, 22), 0u);
  // Stroking leaves the path as it was: a fill of the open line has no area.
  ASSERT_EQ(context.Fill(), STATUS_OK);
  EXPECT_EQ(Alpha(20, 15), 0u);
}

TEST_F(CanvasContextTest, ArcsDrawWholeTurnsAndEqualAngles) {
  const struct {
    double start, end;
    bool anticlockwise;
    bool circle;
  } cases[] = {
      {0, 2 * kPi, false, true}, {1, 1, false, false},  // nothing clockwise
      {1, 1, true, true},                               // a whole turn the other way
      {0, 8 * kPi, false, true}, {-1e30, 1e30, false, true},
  };
  for (const auto& [start, end, anticlockwise, circle] : cases) {
    CanvasContext2D& context = Context();
    const auto began = std::chrono::steady_clock::now();
    context.Arc(20, 20, 10, start, end, anticlockwise);
    ASSERT_EQ(context.Fill(), STATUS_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
    if (!circle) {
      EXPECT_EQ(CountPainted(), 0) << start;
      continue;
    }
    // Flattened to within a quarter pixel, so a little inside the true circle.
    EXPECT_NEAR(Area(), kPi * 100 - 8, 4) << start << " " << end;
    EXPECT_EQ(Alpha(20, 11), 255u);
    EXPECT_EQ(Alpha(20, 28), 255u);
  }
}

TEST_F(CanvasContextTest, AnArcOfAHugeSweepEndsAtOnce) {
  // The sweep is reduced in one step, not by whole turns, which in single precision would never end.
  CanvasContext2D& context = Context();
  context.Arc(20, 20, 10, 1e30, -1e30, false);
  context.Arc(20, 20, 10, -1e30, 1e30, true);
  ASSERT_EQ(context.Fill(), STATUS_OK);
}

TEST_F(CanvasContextTest, ArcToRoundsACorner) {
  CanvasContext2D& context = Context();
  // A square of 30 with its top right corner rounded by 10.
  context.MoveTo(5, 5);
  context.ArcTo(35, 5, 35, 35, 10);
  context.LineTo(35, 35);
  context.LineTo(5, 35);
  context.ClosePath();
  ASSERT_EQ(context.Fill(), STATUS_OK);
  EXPECT_EQ(Alpha(33, 6), 0u);    // cut off by the arc
  EXPECT_EQ(Alpha(30, 9), 255u);  // inside the arc around (25, 15)
  EXPECT_EQ(Alpha(24, 6), 255u);
  EXPECT_EQ(Alpha(34, 16), 255u);
  EXPECT_EQ(Alpha(6, 6), 255u);
}

TEST_F(CanvasContextTest, AnglesOfManyTurnsKeepTheirFraction) {
  // Anticlockwise from 0 to 2.5 pi is the three quarters from 0 back round to pi / 2, not a quarter clockwise.
  CanvasContext2D& context = Context();
  context.Arc(20, 20, 10, 0, 2.5 * kPi, true);
  ASSERT_EQ(context.Fill(), STATUS_OK);
  EXPECT_EQ(Alpha(12, 20), 255u);
  EXPECT_EQ(Alpha(27, 27), 0u);
  // A half turn given as 4097 of them.
  CanvasContext2D& turned = Context();
  turned.Rotate(-kPi * 4097);
  ASSERT_EQ(turned.FillRect(-10, -5, 10, 5), STATUS_OK);
  EXPECT_EQ(Alpha(5, 2), 255u);
  EXPECT_NEAR(CountPainted(), 50, 2);
}

TEST_F(CanvasContextTest, TransformsApplyToCoordinatesFirst) {
  CanvasContext2D& context = Context();
  context.Translate(20, 0);
  context.Rotate(kPi / 2);
  ASSERT_EQ(context.FillRect(0, 0, 10, 5), STATUS_OK);
  EXPECT_EQ(Alpha(17, 8), 255u);
  EXPECT_EQ(Alpha(22, 8), 0u);
  EXPECT_EQ(Alpha(17, 12), 0u);
  EXPECT_NEAR(CountPainted(), 50, 10);
  context.SetTransform(1, 0, 0, 1, 0, 0);
  context.Transform(1e300, 0, 0, 1, 0, 0);  // not a float: ignored
  EXPECT_EQ(context.state().transform.a, 1);
}

TEST_F(CanvasContextTest, GlobalAlphaAndSettersKeepTheirRange) {
  CanvasContext2D& context = Context();
  context.SetGlobalAlpha(0.5);
  EXPECT_EQ(context.state().global_alpha, 127);
  context.SetGlobalAlpha(2);
  context.SetGlobalAlpha(std::nan(""));
  EXPECT_EQ(context.state().global_alpha, 127);
  context.SetFillColor(kRed);
  ASSERT_EQ(context.FillRect(0, 0, 10, 10), STATUS_OK);
  EXPECT_EQ(context.GetPixel(5, 5), 0x7E0000FFu);  // (255 * 127) >> 8
  for (const double width : {0.0, -1.0, 1e300}) context.SetLineWidth(width);
  context.SetMiterLimit(-3);
  context.SetLineCap(u"rounded");
  context.SetLineJoin(u"bevel");
  context.SetCompositeOperation(u"darker");
  EXPECT_EQ(context.state().line_width, 1);
  EXPECT_EQ(context.state().miter_limit, 10);
  EXPECT_EQ(context.GetLineCap(), u"butt");
  EXPECT_EQ(context.GetLineJoin(), u"bevel");
  EXPECT_EQ(context.GetCompositeOperation(), u"source-over");
  EXPECT_EQ(context.GetFillColor(), kRed);
}

TEST_F(CanvasContextTest, CopyLeavesOnlyWhatItDraws) {
  CanvasContext2D& context = Context();
  ASSERT_EQ(context.FillRect(0, 0, 40, 40), STATUS_OK);
  context.SetCompositeOperation(u"copy");
  context.SetFillColor(kGreen);
  ASSERT_EQ(context.FillRect(10, 10, 5, 5), STATUS_OK);
  EXPECT_EQ(context.GetPixel(12, 12), kGreen);
  EXPECT_EQ(context.GetPixel(30, 30), 0u);
  EXPECT_EQ(CountPainted(), 25);
}

TEST_F(CanvasContextTest, OperatorsCombineTheDrawingWithTheCanvas) {
  // Red covers the canvas's left half; blue is drawn over its top half. The four quarters then hold both, red
  // alone, blue alone and neither.
  constexpr Pixel kMagenta = 0xFFFF00FF;
  const struct {
    std::u16string_view name;
    Pixel both, red, blue, neither;
  } cases[] = {
      {u"source-over", kBlue, kRed, kBlue, 0},
      {u"source-atop", kBlue, kRed, 0, 0},
      {u"source-in", kBlue, 0, 0, 0},
      {u"source-out", 0, 0, kBlue, 0},
      {u"destination-atop", kRed, 0, kBlue, 0},
      {u"destination-in", kRed, 0, 0, 0},
      {u"destination-out", 0, kRed, 0, 0},
      {u"destination-over", kRed, kRed, kBlue, 0},
      {u"lighter", kMagenta, kRed, kBlue, 0},
      {u"copy", kBlue, 0, kBlue, 0},
      {u"xor", 0, kRed, kBlue, 0},
  };
  for (const auto& [name, both, red, blue, neither] : cases) {
    CanvasContext2D& context = Context();
    context.SetFillColor(kRed);
    ASSERT_EQ(context.FillRect(0, 0, 20, 40), STATUS_OK);
    context.SetCompositeOperation(name);
    EXPECT_EQ(context.GetCompositeOperation(), name);
    context.SetFillColor(kBlue);
    ASSERT_EQ(context.FillRect(0, 0, 40, 20), STATUS_OK);
    const std::string label(name.begin(), name.end());
    EXPECT_EQ(context.GetPixel(5, 5), both) << label;
    EXPECT_EQ(context.GetPixel(5, 30), red) << label;
    EXPECT_EQ(context.GetPixel(30, 5), blue) << label;
    EXPECT_EQ(context.GetPixel(30, 30), neither) << label;
  }
}

TEST_F(CanvasContextTest, OperatorsUnderAClip) {
  // The clip keeps the left quarter (x < 10). A destination operator changes only what lies in the clip; an
  // operator whose result follows a transparent drawing empties the canvas outside the clip too.
  const struct {
    std::u16string_view name;
    Pixel inside_red_only, outside_red_only;
  } cases[] = {
      {u"destination-in", 0, kRed},
      {u"destination-over", kRed, kRed},
      {u"source-in", 0, 0},
      {u"source-atop", kRed, kRed},
  };
  for (const auto& [name, inside_red_only, outside_red_only] : cases) {
    CanvasContext2D& context = Context();
    context.SetFillColor(kRed);
    ASSERT_EQ(context.FillRect(0, 0, 20, 40), STATUS_OK);
    context.Rect(0, 0, 10, 40);
    ASSERT_EQ(context.Clip(), STATUS_OK);
    context.SetCompositeOperation(name);
    context.SetFillColor(kBlue);
    ASSERT_EQ(context.FillRect(0, 0, 40, 20), STATUS_OK);
    const std::string label(name.begin(), name.end());
    EXPECT_EQ(context.GetPixel(5, 30), inside_red_only) << label;
    EXPECT_EQ(context.GetPixel(15, 30), outside_red_only) << label;
    // Where both were, outside the clip, the canvas keeps red unless the drawing's absence empties it.
    EXPECT_EQ(context.GetPixel(15, 5), name == u"source-in" ? 0u : kRed) << label;
  }
}

TEST_F(CanvasContextTest, StrokeRectOfNoWidthIsALine) {
  CanvasContext2D& context = Context();
  context.SetLineWidth(2);
  ASSERT_EQ(context.StrokeRect(10, 10, 0, 0), STATUS_OK);
  EXPECT_EQ(CountPainted(), 0);
  ASSERT_EQ(context.StrokeRect(10, 10, 0, 20), STATUS_OK);
  EXPECT_EQ(Alpha(9, 20), 255u);
  EXPECT_EQ(Alpha(10, 20), 255u);
  EXPECT_EQ(Alpha(11, 20), 0u);
  EXPECT_EQ(CountPainted(), 40);
}

TEST_F(CanvasContextTest, ClipsNestAndRestore) {
  CanvasContext2D& context = Context();
  context.Restore();  // nothing saved: nothing changes
  ASSERT_EQ(context.Save(), STATUS_OK);
  context.Rect(10, 10, 20, 20);
  ASSERT_EQ(context.Clip(), STATUS_OK);
  ASSERT_EQ(context.FillRect(0, 0, 40, 40), STATUS_OK);
  EXPECT_EQ(CountPainted(), 400);
  // Clearing with a clip clears only where the rectangle and the clip overlap.
  ASSERT_EQ(context.ClearRect(0, 0, 20, 20), STATUS_OK);
  EXPECT_EQ(CountPainted(), 300);
  EXPECT_EQ(Alpha(15, 25), 255u);
  context.Restore();
  context.SetFillColor(kBlue);
  ASSERT_EQ(context.FillRect(0, 0, 5, 5), STATUS_OK);
  EXPECT_EQ(context.GetPixel(2, 2), kBlue);
}

TEST_F(CanvasContextTest, ClearRectUnderAMirrorClearsTheMirroredArea) {
  CanvasContext2D& context = Context();
  ASSERT_EQ(context.FillRect(0, 0, 40, 40), STATUS_OK);
  context.Translate(40, 0);
  context.Scale(-1, 1);
  ASSERT_EQ(context.ClearRect(0, 0, 10, 10), STATUS_OK);
  EXPECT_EQ(Alpha(35, 5), 0u);
  EXPECT_EQ(Alpha(5, 5), 255u);
  EXPECT_EQ(CountPainted(), 1500);
  // Under a turn the rectangle is cleared as a shape.
  context.SetTransform(1, 0, 0, 1, 0, 0);
  context.Rotate(kPi / 4);
  ASSERT_EQ(context.ClearRect(10, -5, 10, 10), STATUS_OK);
  EXPECT_EQ(Alpha(10, 10), 0u);
}

TEST_F(CanvasContextTest, PixelsOutsideTheCanvasAreNone) {
  CanvasContext2D& context = Context(10, 10);
  context.SetPixel(-1, 0, kRed);
  context.SetPixel(10, 0, kRed);
  context.SetPixel(3, 4, 0x80332211);
  EXPECT_EQ(CountPainted(), 1);
  EXPECT_EQ(context.GetPixel(3, 4), 0x80332211u);
  EXPECT_EQ(context.GetPixel(-1, 0), 0u);
  EXPECT_EQ(context.GetPixel(0, 10), 0u);
  EXPECT_TRUE((context.Rect(2, 2, 4, 4), context.IsPointInPath(3, 3)));
  EXPECT_FALSE(context.IsPointInPath(7, 3));
}

TEST_F(CanvasContextTest, DrawsImagesFromTheirSourceRectangleOnly) {
  CanvasContext2D& context = Context();
  auto image = Bitmap::Create({64, 64});
  image->Fill(PackPixel(255, 0, 0), image->Bounds());
  image->Fill(PackPixel(0, 255, 0), Rect::At({20, 20}, {8, 8}));
  // Scaled up: the bilinear taps near the edges stay in what was prepared for sampling.
  ASSERT_EQ(context.DrawImage(*image, 21, 21, 6, 6, 10, 10, 12, 12), STATUS_OK);
  for (int y = 10; y < 22; ++y)
    for (int x = 10; x < 22; ++x) {
      const Pixel p = context.GetPixel(x, y);
      ASSERT_EQ(p >> 24, 255u) << x << "," << y;
      ASSERT_GT((p >> 8) & 255, 200u) << x << "," << y;
    }
  EXPECT_EQ(Alpha(9, 15), 0u);
  EXPECT_EQ(Alpha(22, 15), 0u);
}

TEST_F(CanvasContextTest, GradientsAndPatternsPaint) {
  CanvasContext2D& context = Context();
  CanvasGradientData none;
  none.SetLinear(0, 0, 40, 0);
  context.SetFillGradient(&none);
  ASSERT_EQ(context.FillRect(0, 0, 40, 40), STATUS_OK);
  EXPECT_EQ(CountPainted(), 0);  // no stops

  CanvasGradientData linear;
  linear.SetLinear(0, 0, 40, 0);
  ASSERT_EQ(linear.AddColorStop(0.5, kRed), STATUS_OK);
  ASSERT_EQ(linear.AddColorStop(0.2, kGreen), STATUS_OK);
  ASSERT_EQ(linear.AddColorStop(0.5, kBlue), STATUS_OK);
  EXPECT_EQ(linear.stop_colour(0), PackPixel(0, 255, 0));
  EXPECT_EQ(linear.stop_colour(1), PackPixel(255, 0, 0));
  EXPECT_EQ(linear.stop_colour(2), PackPixel(0, 0, 255));
  context.SetFillGradient(&linear);
  ASSERT_EQ(context.FillRect(0, 0, 40, 40), STATUS_OK);
  EXPECT_EQ(context.GetPixel(2, 5), kGreen);
  EXPECT_EQ(context.GetPixel(38, 5), kBlue);

  CanvasGradientData same;
  same.SetRadial(20, 20, 5, 20, 20, 5);
  ASSERT_EQ(same.AddColorStop(0, kRed), STATUS_OK);
  ASSERT_EQ(context.ClearRect(0, 0, 40, 40), STATUS_OK);
  context.SetFillGradient(&same);
  ASSERT_EQ(context.FillRect(0, 0, 40, 40), STATUS_OK);
  EXPECT_EQ(CountPainted(), 0);
  // The larger circle first: its stop lies on the larger circle.
  CanvasGradientData radial;
  radial.SetRadial(20, 20, 15, 20, 20, 5);
  ASSERT_EQ(radial.AddColorStop(0, kRed), STATUS_OK);
  ASSERT_EQ(radial.AddColorStop(1, kGreen), STATUS_OK);
  context.SetFillGradient(&radial);
  ASSERT_EQ(context.FillRect(0, 0, 40, 40), STATUS_OK);
  EXPECT_EQ(context.GetPixel(20, 21), kGreen);
  EXPECT_EQ(context.GetPixel(0, 0), kRed);

  auto tile = Bitmap::Create({4, 4});
  tile->Fill(PackPixel(0, 0, 255), Rect::At({0, 0}, {2, 2}));
  CanvasPatternData pattern;
  ASSERT_EQ(pattern.SetImage(*tile, SpreadMethod::Repeat, SpreadMethod::None), STATUS_OK);
  ASSERT_EQ(context.ClearRect(0, 0, 40, 40), STATUS_OK);
  context.SetFillPattern(&pattern);
  ASSERT_EQ(context.FillRect(0, 0, 40, 40), STATUS_OK);
  EXPECT_EQ(context.GetPixel(33, 1), kBlue);
  EXPECT_EQ(context.GetPixel(35, 1), 0u);
  EXPECT_EQ(context.GetPixel(1, 5), 0u);  // repeats along x only
}

TEST_F(CanvasContextTest, AContextOutlivesItsStore) {
  CanvasContext2D& context = Context();
  context.AddRef();
  ASSERT_EQ(store_->Resize({40, 40}), STATUS_OK);  // the same size: cleared, and the state reset
  store_.reset();
  EXPECT_EQ(context.GetCanvas(), nullptr);
  EXPECT_EQ(context.FillRect(0, 0, 10, 10), STATUS_OK);
  context.SetPixel(1, 1, kRed);
  EXPECT_EQ(context.GetPixel(1, 1), 0u);
  context.Release();
}

TEST_F(CanvasContextTest, ACloneReadsTheAttributesOfItsOwnElement) {
  Context();
  store_ = CreateCanvasStore(ById("c"));
  const auto clone = store_->Clone();
  auto& copy = dynamic_cast<CanvasBackend&>(*clone);
  copy.BindTo(ById("d"));
  EXPECT_EQ(copy.GetSize(), (Size{7, 150}));
}

TEST_F(CanvasContextTest, HostileCallsStayBounded) {
  CanvasContext2D& context = Context(64, 64);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  const auto began = std::chrono::steady_clock::now();
  context.MoveTo(nan, 0);
  context.LineTo(10, 10);
  context.MoveTo(0, 0);
  context.LineTo(inf, 10);
  context.LineTo(1e300, 1e300);
  context.Arc(32, 32, 1e30, 0, 1e10, false);
  context.Arc(32, 32, 1e6, 0, kPi, false);
  context.ArcTo(1e20, 0, 1e20, 1e20, 1e19);
  context.BezierCurveTo(-1e30, 1e30, 1e30, -1e30, 5, 5);
  ASSERT_EQ(context.Fill(), STATUS_OK);
  ASSERT_EQ(context.Stroke(), STATUS_OK);
  ASSERT_EQ(context.FillRect(nan, 0, 10, 10), STATUS_OK);
  ASSERT_EQ(context.FillRect(-1e30, -1e30, 2e30, 2e30), STATUS_OK);
  ASSERT_EQ(context.ClearRect(-1e30, -1e30, 2e30, 2e30), STATUS_OK);
  EXPECT_EQ(CountPainted(), 0);
  context.BeginPath();
  context.MoveTo(0, 0);
  for (int i = 0; i < 1000000; ++i) context.LineTo(i % 64, (i * 7) % 64);
  ASSERT_EQ(context.Fill(), STATUS_OK);
  ASSERT_EQ(context.Stroke(), STATUS_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(150));  // about 2 s, 35 under the sanitizers
  EXPECT_GT(CountPainted(), 0);
  // At and past the size limit the store keeps what it had.
  for (const Size size : {Size{1 << 14, 1 << 14}, Size{1 << 16, 1 << 16}, Size{INT32_MAX, 2}}) {
    EXPECT_EQ(store_->Resize(size), STATUS_NO_MEMORY);
    EXPECT_EQ(store_->GetSize(), (Size{64, 64}));
  }
}

}  // namespace
}  // namespace torvi
