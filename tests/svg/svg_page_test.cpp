/*
 * Tests SVG through the whole page engine: markup goes in as a file or an XHTML page, and the
 * results are read back as screen pixels, element rectangles, the page title or text written by a
 * script. Loading and clicking take effect through the message loop, so tests let the page settle
 * or finish loading before they look at what depends on it. Where frame timing matters, a fake
 * clock stands in for real waiting and has to move on before a repaint is expected. The frame
 * delay arithmetic is also tested directly on a document context, without a page.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "svg/render/svg_document_context.h"
#include "svg/svg_engine.h"

namespace torvi {
namespace {

/// SVG in the real engine: loaded, laid out and painted on the test screen, which shows RGB565.
class SvgPageTest : public PageTest {
 protected:
  /// Each channel within what 5 or 6 bits keep of it.
  static bool Near(uint32_t got, uint32_t wanted) {
    // Compares the three low bytes and leaves the top one out, so an alpha value in a pixel makes
    // no difference. A full channel cut to 5 bits may come back as 248, which is 7 from 255 and
    // passes.
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((got >> shift) & 255) - static_cast<int>((wanted >> shift) & 255)) > 8)
        return false;
    return true;
  }
};

constexpr uint32_t kRed = 0xff0000, kBlue = 0x0000ff, kWhite = 0xffffff;

TEST_F(SvgPageTest, AStandaloneDocumentShowsItsShapesAndPictures) {
  // A 2 x 2 PNG, blue all over.
  const std::string png =
      "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAD0lEQVR4nGNgYPgPRmAKABf2A/"
      "1+6zfzAAAAAElFTkSu"
      "QmCC";
  LoadUrl(AddFile("picture.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200'"
                  " height='100'><rect width='100' height='100' fill='red'/>"
                  "<image x='100' width='100' height='100' xlink:href='" +
                      png + "'/></svg>"));
  EXPECT_TRUE(Near(PixelAt({50, 50}), kRed));
  EXPECT_TRUE(Near(PixelAt({150, 50}), kBlue));
  // The drawing is 200 wide, so x = 250 shows the bare canvas beside it.
  EXPECT_TRUE(Near(PixelAt({250, 50}), kWhite));
}

// Measuring one element for a script leaves the group around it to be measured whole when its filter needs its box.
TEST_F(SvgPageTest, AGroupsFilterCoversAllItHoldsAfterAScriptMeasuredOneOfItsShapes) {
  // A filter region defaults to the bounding box plus a tenth on each side. Taken from the
  // measured shape alone (x 10 to 30) it would end at 32 and cut off the red square; the whole
  // group's box (10 to 170) gives a region from -6 to 186.
  LoadUrl(AddFile("measured.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                  "<filter id='f'><feOffset dx='0' dy='0'/></filter><g filter='url(#f)'>"
                  "<rect id='a' x='10' y='10' width='20' height='20' fill='blue'/>"
                  "<rect x='150' y='10' width='20' height='20' fill='red'/></g>"
                  "<script>document.getElementById('a').getBBox();</script></svg>"));
  EXPECT_TRUE(Near(PixelAt({20, 20}), kBlue));
  EXPECT_TRUE(Near(PixelAt({160, 20}), kRed));
}

TEST_F(SvgPageTest, FramesComeSoonerForADrawingThatTakesLongToPaint) {
  FakeClock clock;
  LoadUrl(AddFile("slow.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect width='10' height='10'/>"
                  "</svg>"));
  WaitUntilLoaded();
  Settle();
  // The context is looked up from the root element, so the document has to be loaded by now.
  SvgDocumentContext& document = *SvgDocumentContext::Find(*Doc().GetLogicalDocument()->document_element());
  EXPECT_EQ(document.GetFrameDelay(), SvgDocumentContext::kFramePeriodMs);
  // Each paint comes 40 ms after the picture asked for it.
  for (int paint = 0; paint < 3; ++paint) {
    document.InvalidateAll();
    // The time has to pass between the request and the painting that Settle brings; moved before
    // the request, it would not count as latency.
    clock.Skip(40);
    Settle();
  }
  // The latency is longer than the frame period, and the delay then becomes 1 rather than
  // negative. Three samples of 40 also hold the median if loading added one or two shorter ones.
  EXPECT_EQ(document.GetFrameDelay(), 1);
}

TEST_F(SvgPageTest, TheFrameDelayIsThePeriodLessTheMedianLatency) {
  struct Case {
    std::vector<double> latencies;
    int delay;
  };
  // With no samples the delay is the full 35. {5, 30, 10} has the median 10 and gives 35 - 10 =
  // 25, where the mean of 15 would give 20; {50, 0, 4} gives 35 - 4 = 31, so order and outliers do
  // not matter. A median equal to the period gives 0, one beyond it 1.
  const Case cases[] = {
      {{}, 35}, {{35, 35, 35}, 0}, {{40, 40}, 1}, {{5, 30, 10}, 25}, {{50, 0, 4}, 31},
  };
  for (const Case& c : cases) {
    // Each case gets its own root and context, so no latencies carry over from the case before.
    const auto root =
        HtmlElement::Construct(nullptr, NamespaceIndex::Svg, static_cast<ElementType>(SvgElementType::Svg));
    SvgDocumentContext& document = *SvgDocumentContext::Create(*root, nullptr);
    double now = 1000;
    for (double latency : c.latencies) {
      document.NoteRepaintRequested(now);
      now += latency;
      document.NotePainted(now);
    }
    // A paint that nothing asked for is no sample.
    document.NotePainted(now + 500);
    EXPECT_EQ(document.GetFrameDelay(), c.delay) << c.latencies.size();
  }
}

TEST_F(SvgPageTest, ClickingAShapeInsideALinkFollowsIt) {
  // The link names this file relative to the drawing, so it has to exist under that name before
  // the click.
  const std::string target = AddFile("target.html", "<title>Target</title>");
  LoadUrl(AddFile("links.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200'"
                  " height='100'><a xlink:href='target.html'><rect x='100' width='100' height='100'/></a></svg>"));
  // Inside the drawing but left of the rectangle: the link answers for its shape, not for the
  // whole viewport.
  Click({50, 50});
  EXPECT_NE(Title(), "Target");
  Click({150, 50});
  WaitUntilLoaded();
  EXPECT_EQ(Title(), "Target");
}

TEST_F(SvgPageTest, AnElementsRectangleIsWhereItWasDrawnInTheDocument) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'><div style='height: 40px'></div><svg "
      "xmlns='http://www.w3.org/2000/svg' width='200' "
      "height='100' style='display: block; margin-left: 30px'><rect id='r' x='100' y='50' width='20' height='10'/>"
      "<rect id='hidden' width='5' height='5' display='none'/></svg></body></html>",
      "xhtml");
  // Expected are the page offsets plus the shape's own position: 30 + 100 = 130 across and 40 + 50
  // = 90 down.
  const std::optional<Rect> rect = SvgEngine::Get().GetElementRect(ById("r"));
  ASSERT_TRUE(rect);
  EXPECT_NEAR(rect->x, 130, 1);
  EXPECT_NEAR(rect->y, 90, 1);
  // Each edge may be off by a pixel, so a side, which has two edges, may be off by two.
  EXPECT_NEAR(rect->width, 20, 2);
  EXPECT_NEAR(rect->height, 10, 2);
  // An element that is not displayed has no rectangle at all, rather than an empty one.
  EXPECT_FALSE(SvgEngine::Get().GetElementRect(ById("hidden")));
}

// A drawing in a page that leaves out its width and height takes all of the width of what holds it, and all of its
// height where that is known; 150 pixels high where it is not, or as its view box has it.
TEST_F(SvgPageTest, ADrawingWithoutSidesFillsWhatHoldsIt) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'>"
      "<div style='width: 200px'><svg id='a' xmlns='http://www.w3.org/2000/svg'/></div>"
      "<div style='width: 200px; height: 80px'><svg id='b' xmlns='http://www.w3.org/2000/svg'/></div>"
      "<div style='width: 200px'><svg id='c' xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 1'/></div>"
      "<div style='width: 200px; height: 80px'><svg id='d' xmlns='http://www.w3.org/2000/svg' height='50%'/></div>"
      "</body></html>",
      "xhtml");
  // The unknown height of a's container gives 150, and b takes its container's 80. The 4 to 1 view
  // box of c makes 200 / 4 = 50, and d takes half of 80.
  EXPECT_EQ(RectOf("a").GetSize(), (Size{200, 150}));
  EXPECT_EQ(RectOf("b").GetSize(), (Size{200, 80}));
  EXPECT_EQ(RectOf("c").GetSize(), (Size{200, 50}));
  EXPECT_EQ(RectOf("d").GetSize(), (Size{200, 40}));
}

TEST_F(SvgPageTest, ScriptsFindTheClientRectanglesOfShapesInsideADrawing) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'><div style='height: 40px'></div><svg "
      "xmlns='http://www.w3.org/2000/svg' width='200' height='100' style='display: block; margin-left: 30px'>"
      "<rect id='r' x='100' y='50' width='20' height='10'/><rect id='hidden' width='5' height='5' display='none'/>"
      "</svg><p id='out'></p></body></html>",
      "xhtml");
  // The void keeps the script's result from replacing the page. The numbers go into the paragraph,
  // which holds the only text of the body, so they can be read from the start of the page's text.
  LoadUrl(
      "javascript:void(function(){var b = document.getElementById('r').getBoundingClientRect();"
      "var h = document.getElementById('hidden').getBoundingClientRect();"
      "document.getElementById('out').textContent = [Math.round(b.left), Math.round(b.top), Math.round(b.right - "
      "b.left),"
      "Math.round(b.bottom - b.top), document.getElementById('r').getClientRects().length, h.right - h.left]"
      ".join(' ')}())");
  // Within the pixel that rounding to the drawing's pixels adds.
  int left = 0, top = 0, width = 0, height = 0, count = 0, hidden_width = -1;
  ASSERT_EQ(std::sscanf(Text().c_str(), "%d %d %d %d %d %d", &left, &top, &width, &height, &count, &hidden_width), 6)
      << Text();
  EXPECT_NEAR(left, 130, 1);
  EXPECT_NEAR(top, 90, 1);
  EXPECT_NEAR(width, 20, 2);
  EXPECT_NEAR(height, 10, 2);
  EXPECT_EQ(count, 1);
  // To a script, an element that is not displayed has a rectangle of zero width, where the
  // engine's own call gives none.
  EXPECT_EQ(hidden_width, 0);
}

TEST_F(SvgPageTest, InlineShapesRedrawWhenAStyleRuleFromOutsideTheDrawingStartsOrStopsMatching) {
  FakeClock clock;
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><head><style>rect { fill: red } .on rect { fill: blue }"
      "</style></head><body style='margin: 0'><svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' "
      "style='display: block'><rect width='100' height='100'/></svg></body></html>",
      "xhtml");
  EXPECT_TRUE(Near(PixelAt({50, 50}), kRed));
  // The class sits on the body, outside the drawing. With it the more specific rule wins and the
  // shape turns blue; the empty name takes it away again and the plain rule's red must return.
  for (const auto& [class_name, colour] : {std::pair{"on", kBlue}, std::pair{"", kRed}}) {
    LoadUrl("javascript:void(document.body.className = '" + std::string(class_name) + "')");
    // Redrawing waits for the next frame.
    clock.Advance(50);
    Settle();
    EXPECT_TRUE(Near(PixelAt({50, 50}), colour)) << "class '" << class_name << "': " << std::hex << PixelAt({50, 50});
  }
}

// Zoomed, a part of a drawing that is painted again, around something that was over it, lands on the same pixels as
// the rest: the bars keep straight edges.
TEST_F(SvgPageTest, APartPaintedAgainWhenZoomedMatchesTheRest) {
  FakeClock clock;
  std::string bars;
  // Steps of 17 become 10.2 pixels at 60 percent, so the bars' edges fall at different fractions
  // of a pixel, and a repainted part that is slightly shifted would show.
  for (int x = 3; x < 300; x += 17) bars += "<rect x='" + std::to_string(x) + "' y='5' width='9' height='190'/>";
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'><div style='height: 7px'/>"
      "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200' style='display: block; margin-left: 5px'>"
      "<g fill='green'>" +
          bars +
          "</g></svg><div id='tip' style='position: absolute; left: 61px; top: 53px; width: 97px; height: 41px; "
          "background: yellow; visibility: hidden'/></body></html>",
      "xhtml");
  Commander().SetScale(60);
  Settle();
  // Holds the whole zoomed drawing: its right edge is at (5 + 300) * 0.6 = 183 and its bottom at
  // (7 + 200) * 0.6, about 124.
  const Rect drawing{0, 0, 200, 140};
  const auto pixels = [&] {
    std::vector<uint32_t> all;
    for (int y = drawing.y; y < drawing.Bottom(); ++y)
      for (int x = drawing.x; x < drawing.Right(); ++x) all.push_back(PixelAt({x, y}));
    return all;
  };
  // Taken after the zoom has settled, so that both pictures are at the same scale.
  const std::vector<uint32_t> before = pixels();
  // Showing the box covers some of the bars, and hiding it makes that part be painted again. Each
  // change needs its own frame, or the two could cancel out before anything is painted.
  for (const char* visibility : {"visible", "hidden"}) {
    LoadUrl(std::string("javascript:void(document.getElementById('tip').style.visibility = '") + visibility + "')");
    clock.Advance(50);
    Settle();
  }
  // Compared exactly, not with Near: both pictures went through the same screen format, so a
  // difference of one step in an edge pixel counts.
  EXPECT_EQ(pixels(), before);
}

}  // namespace
}  // namespace torvi
