#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "browsing/tabs/spatial_navigation_handler.h"
#include "document/html_element.h"
#include "forms/form_object.h"
#include "forms/form_values.h"
#include "layout/interaction/html_document.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"

namespace torvi {
namespace {

constexpr uint32_t kBlue = 0x0000ff, kWhite = 0xffffff;

/// A drawing of 300 x 200 whose foreignObject, at (10, 10) of a group moved by (50, 20) and turned by 30 degrees, holds
/// a blue block of 60 x 40, a line of text 20 high and a green link 30 high below them.
std::string Drawing(std::string_view root_attributes = "") {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200' " + std::string(root_attributes) +
         "><rect width='300' height='200' fill='white'/>"
         "<g transform='translate(50,20) rotate(30)'><foreignObject x='10' y='10' width='120' height='100'>"
         "<div xmlns='http://www.w3.org/1999/xhtml' style='margin:0'>"
         "<div id='block' style='width:60px;height:40px;background:rgb(0,0,255)'></div>"
         "<p id='line' style='margin:0;height:20px;color:rgb(255,0,0)'>Hello</p>"
         "<a id='link' href='next.html' style='display:block;height:30px;background:rgb(0,255,0)'>next</a>"
         "</div></foreignObject></g></svg>";
}

class SvgForeignObjectTest : public PageTest {
 protected:
  /// Where a point of the foreignObject's content lies in the drawing.
  static Point Drawn(double x, double y) {
    const double angle = 30 * std::acos(-1.0) / 180;
    const double ux = 10 + x, uy = 10 + y;
    return {static_cast<int>(std::lround(50 + ux * std::cos(angle) - uy * std::sin(angle))),
            static_cast<int>(std::lround(20 + ux * std::sin(angle) + uy * std::cos(angle)))};
  }

  FakeClock clock_;

  static bool Near(uint32_t got, uint32_t wanted) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((got >> shift) & 255) - static_cast<int>((wanted >> shift) & 255)) > 8)
        return false;
    return true;
  }

  /// The block is painted turned and moved with its group, and nothing of it lies where it would stand upright.
  void ExpectBlockAt(Point origin) {
    for (const auto& [x, y] : {std::pair{5.0, 5.0}, {55.0, 5.0}, {30.0, 20.0}, {5.0, 35.0}, {55.0, 35.0}}) {
      const Point drawn = Drawn(x, y);
      EXPECT_TRUE(Near(PixelAt({origin.x + drawn.x, origin.y + drawn.y}), kBlue)) << x << "," << y;
    }
    // The corner of the block as it would stand without the rotation.
    EXPECT_TRUE(Near(PixelAt({origin.x + 60 + 55, origin.y + 30 + 5}), kWhite));
    EXPECT_TRUE(Near(PixelAt({origin.x + 5, origin.y + 5}), kWhite));
  }
};

TEST_F(SvgForeignObjectTest, TheHtmlInsideIsPaintedThroughTheElementsTransform) {
  LoadUrl(AddFile("drawing.svg", Drawing()));
  ExpectBlockAt({0, 0});
  // The text is drawn in its own colour, within the turned area of the line below the block.
  int red = 0;
  for (int y = 40; y < 60; ++y)
    for (int x = 0; x < 40; ++x) {
      const Point drawn = Drawn(x, y);
      const uint32_t pixel = PixelAt(drawn);
      red += (pixel >> 16) > 0xc0 && (pixel & 0xffff) < 0x8080;
    }
  EXPECT_GT(red, 10);
}

TEST_F(SvgForeignObjectTest, ADrawingInAPageInAPictureAndInAnObjectShowsItsHtml) {
  const std::string address = AddFile("drawing.svg", Drawing());
  LoadHtml("<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin:0'>" + Drawing("style='display:block'") +
               "</body></html>",
           "xhtml");
  ExpectBlockAt({0, 0});
  LoadHtml("<body style='margin:0'><img src='" + address + "' style='display:block'>");
  ExpectBlockAt({0, 0});
  LoadHtml("<body style='margin:0'><object data='" + address +
           "' type='image/svg+xml' width='300' height='200' style='display:block'></object>");
  ExpectBlockAt({0, 0});
}

// A drawing shown smaller than its own size paints its HTML at that scale, but the words stand where the full-size
// layout placed them. A run drawn with the smaller font's rounded advances would run on into the next one; drawn with
// the advances of the zoom it would leave gaps between its letters. It ends where it was placed, or short of that by
// as much as the drawing font, a whole number of pixels, is smaller than the zoom makes the measure.
TEST_F(SvgForeignObjectTest, TextShownSmallerEndsNoFurtherThanTheLayoutPlacedIt) {
  const std::string text = "<span id='a' style='color:black'>" + std::string(150, 'l') + "</span>";
  LoadHtml("<body style='margin:0;font-size:15px'>" + text);
  const int laid_out = RectOf("a").Right();
  ASSERT_GT(laid_out, 300);
  for (const int shown : {450, 600, 700}) {
    LoadUrl(AddFile("small" + std::to_string(shown) + ".svg",
                    "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(shown) + "' height='" +
                        std::to_string(shown / 4) +
                        "' viewBox='0 0 1000 250'><rect width='1000' height='250' fill='white'/><foreignObject "
                        "width='1000' height='250'>"
                        "<div xmlns='http://www.w3.org/1999/xhtml' style='margin:0;font-size:15px'>" +
                        text + "</div></foreignObject></svg>"));
    int right = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < shown; ++x)
        if ((PixelAt({x, y}) & 0xff) < 0xe0) right = std::max(right, x + 1);
    const int placed = laid_out * shown / 1000;
    EXPECT_LE(right, placed + 1) << shown;
    // Drawn in a font of 15 px at that scale, a whole number of pixels.
    EXPECT_GE(right, laid_out * (15 * shown / 1000) / 15 - 2) << shown;
  }
}

TEST_F(SvgForeignObjectTest, AChangeToTheHtmlIsLaidOutAndPaintedAgain) {
  LoadHtml("<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin:0'>" + Drawing("style='display:block'") +
               "</body></html>",
           "xhtml");
  ExpectBlockAt({0, 0});
  const Point beyond = Drawn(85, 20);
  EXPECT_FALSE(Near(PixelAt(beyond), 0xff00ff));
  LoadUrl(
      "javascript:void(function(){var s = document.getElementById('block').style; s.width = '100px';"
      " s.background = 'rgb(255,0,255)';}())");
  clock_.Advance(50);
  Settle();
  EXPECT_TRUE(Near(PixelAt(Drawn(30, 20)), 0xff00ff));
  EXPECT_TRUE(Near(PixelAt(beyond), 0xff00ff));
}

TEST_F(SvgForeignObjectTest, AReferencedPageIsShownInTheElementsSize) {
  AddFile("page.html",
          "<body style='margin:0'><div style='width:60px;height:40px;background:rgb(0,0,255)'></div>"
          "<div style='width:100%;height:10px;background:rgb(0,255,0)'></div>");
  LoadUrl(AddFile("drawing.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='300' "
                  "height='200'><rect width='300' height='200' fill='white'/>"
                  "<g transform='translate(50,20) rotate(30)'><foreignObject x='10' y='10' width='120' height='100' "
                  "xlink:href='page.html'/></g></svg>"));
  WaitUntilLoaded();
  clock_.Advance(50);
  Settle();
  ExpectBlockAt({0, 0});
  // The page is as wide as the element: the green bar below the block ends at its right edge.
  EXPECT_TRUE(Near(PixelAt(Drawn(115, 45)), 0x00ff00));
  EXPECT_TRUE(Near(PixelAt(Drawn(125, 45)), kWhite));
}

TEST_F(SvgForeignObjectTest, AReferenceThatGivesNoDocumentShowsThePlaceholder) {
  LoadUrl(AddFile("drawing.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='300' "
                  "height='200'><foreignObject x='50' y='50' width='100' height='100' "
                  "xlink:href='javascript:void(0)'/></svg>"));
  // The red cross meets in the middle of the area.
  const uint32_t middle = PixelAt({100, 100});
  EXPECT_GT(middle >> 16, 0xc0u) << std::hex << middle;
  EXPECT_LT(middle & 0xffff, 0x6060u) << std::hex << middle;
  EXPECT_TRUE(Near(PixelAt({200, 100}), kWhite));
}

TEST_F(SvgForeignObjectTest, ATapOnALinkInsideFollowsIt) {
  AddFile("next.html", "<title>Next</title><p id=arrived>here");
  LoadUrl(AddFile("drawing.svg", Drawing()));
  EXPECT_TRUE(Near(PixelAt(Drawn(60, 75)), 0x00ff00));
  // Where the link would lie without the rotation there is only the drawing's white.
  const Point upright{50 + 10 + 110, 20 + 10 + 75};
  EXPECT_TRUE(Near(PixelAt(upright), kWhite));
  Click(upright);
  WaitUntilLoaded();
  EXPECT_FALSE(HasElement("arrived"));
  Click(Drawn(60, 75));
  WaitUntilLoaded();
  EXPECT_TRUE(HasElement("arrived"));
}

TEST_F(SvgForeignObjectTest, AFieldInsideTakesWhatIsTypedAndShowsIt) {
  LoadUrl(AddFile("form.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'>"
                  "<g transform='translate(50,20) rotate(30)'><foreignObject x='10' y='10' width='120' height='100'>"
                  "<div xmlns='http://www.w3.org/1999/xhtml' style='margin:0'>"
                  "<input id='field' style='width:100px;height:30px;margin:0'/></div></foreignObject></g></svg>"));
  // The dark pixels of the text within the turned field.
  const auto text_pixels = [&] {
    int dark = 0;
    for (int y = 8; y < 24; ++y)
      for (int x = 6; x < 96; ++x) dark += (PixelAt(Drawn(x, y)) & 0xff) < 0x60;
    return dark;
  };
  const int empty = text_pixels();
  Click(Drawn(50, 15));
  Type("abc");
  clock_.Advance(50);
  Settle();
  EXPECT_EQ(ToUtf8(ById("field").GetFormValue()->GetValueText(ById("field"))), "abc");
  EXPECT_GT(text_pixels(), empty + 20);
}

TEST_F(SvgForeignObjectTest, ATapInAFieldInsidePutsTheCaretWhereItLands) {
  LoadUrl(AddFile("form.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'>"
                  "<foreignObject x='60' y='50' width='200' height='100'>"
                  "<div xmlns='http://www.w3.org/1999/xhtml' style='margin:0'><input id='field' value='abcdefghijkl'"
                  " style='width:150px;height:30px;margin:0'/></div></foreignObject></svg>"));
  struct Case {
    int x;
    int least, most;
  };
  for (const Case& c : {Case{4, 0, 1}, Case{30, 2, 6}, Case{140, 12, 12}}) {
    Click({60 + c.x, 50 + 15});
    const int caret = ById("field").GetFormObject()->GetCaretOffset();
    EXPECT_GE(caret, c.least) << c.x;
    EXPECT_LE(caret, c.most) << c.x;
  }
}

TEST_F(SvgForeignObjectTest, AUseCopyShowsTheHtmlThroughItsTransformAndLeavesItsFieldsWithTheElement) {
  // The original stands upright at the bottom; its copy, drawn after it, is moved and turned as the group of the other
  // drawings, and a second copy of a group holding it lies at the top right.
  LoadUrl(AddFile("use.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='300' "
                  "height='200'><rect width='300' height='200' fill='white'/><g id='group'>"
                  "<foreignObject id='html' x='10' y='160' width='200' height='40'>"
                  "<div xmlns='http://www.w3.org/1999/xhtml' style='margin:0'>"
                  "<div style='width:60px;height:40px;background:rgb(0,0,255)'></div></div></foreignObject></g>"
                  "<use xlink:href='#html' y='-150' transform='translate(50,20) rotate(30)'/>"
                  "<use xlink:href='#group' x='220' y='-160'/></svg>"));
  ExpectBlockAt({0, 0});
  EXPECT_TRUE(Near(PixelAt({40, 180}), kBlue));
  EXPECT_TRUE(Near(PixelAt({270, 20}), kBlue));
  // A tap in the original field puts the caret where it lands, whatever the copies drew last.
  LoadUrl(AddFile("form.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='300' "
                  "height='200'><foreignObject id='html' x='60' y='50' width='200' height='40'>"
                  "<div xmlns='http://www.w3.org/1999/xhtml' style='margin:0'><input id='field' value='abcdefghijkl'"
                  " style='width:150px;height:30px;margin:0'/></div></foreignObject>"
                  "<use xlink:href='#html' x='-50' y='100'/></svg>"));
  for (const auto& [x, least, most] : {std::tuple{4, 0, 1}, {30, 2, 6}, {140, 12, 12}}) {
    Click({60 + x, 50 + 15});
    const int caret = ById("field").GetFormObject()->GetCaretOffset();
    EXPECT_GE(caret, least) << x;
    EXPECT_LE(caret, most) << x;
  }
}

TEST_F(SvgForeignObjectTest, ScriptsReadTheRectanglesOfTheHtmlWhereTheDrawingShowsIt) {
  LoadHtml("<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin:0'>" + Drawing("style='display:block'") +
               "</body></html>",
           "xhtml");
  LoadUrl(
      "javascript:void(function(){var b = document.getElementById('block'), r = b.getBoundingClientRect();"
      " window.status = [r.left, r.top, r.right, r.bottom, b.offsetLeft, b.offsetTop].join(' ');}())");
  Settle();
  // The turned block is covered by the rectangle round its four corners.
  const Point corners[] = {Drawn(0, 0), Drawn(60, 0), Drawn(0, 40), Drawn(60, 40)};
  int left = 1000, top = 1000, right = -1000, bottom = -1000;
  for (const Point& corner : corners) {
    left = std::min(left, corner.x), top = std::min(top, corner.y);
    right = std::max(right, corner.x), bottom = std::max(bottom, corner.y);
  }
  int got[6] = {};
  ASSERT_EQ(
      std::sscanf(ScriptStatus().c_str(), "%d %d %d %d %d %d", &got[0], &got[1], &got[2], &got[3], &got[4], &got[5]), 6)
      << ScriptStatus();
  const int wanted[6] = {left, top, right, bottom, left, top};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], wanted[i], 1) << i << ": " << ScriptStatus();
}

TEST_F(SvgForeignObjectTest, UnderARotationATapInAFieldPutsTheCaretWhereItLands) {
  // A field 150 wide, turned by 60 degrees about the corner of its foreignObject at (100, 20).
  LoadUrl(AddFile("form.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='250'>"
                  "<foreignObject x='100' y='20' width='200' height='40' transform='rotate(60 100 20)'>"
                  "<div xmlns='http://www.w3.org/1999/xhtml' style='margin:0'><input id='field' value='abcdefghijkl'"
                  " style='width:150px;height:30px;margin:0'/></div></foreignObject></svg>"));
  const double angle = 60 * std::acos(-1.0) / 180;
  for (const auto& [x, least, most] : {std::tuple{4, 0, 1}, {30, 2, 6}, {140, 12, 12}}) {
    const Point tap{static_cast<int>(std::lround(100 + x * std::cos(angle) - 15 * std::sin(angle))),
                    static_cast<int>(std::lround(20 + x * std::sin(angle) + 15 * std::cos(angle)))};
    Click(tap);
    const int caret = ById("field").GetFormObject()->GetCaretOffset();
    EXPECT_GE(caret, least) << x;
    EXPECT_LE(caret, most) << x;
  }
}

TEST_F(SvgForeignObjectTest, TheKeysWalkIntoTheHtmlInsideAndFollowItsLinks) {
  AddFile("next.html", "<title>Next</title><p id=arrived>here");
  LoadUrl(AddFile("keys.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='300' "
                  "height='260'><a id='top' xlink:href='#top'><rect x='20' y='5' width='40' height='20'/></a>"
                  "<g transform='translate(50,40) rotate(10)'><foreignObject x='0' y='0' width='150' height='100'>"
                  "<div xmlns='http://www.w3.org/1999/xhtml' style='margin:0'>"
                  "<a id='inner' href='next.html' style='display:block;height:20px'>next</a>"
                  "<input id='field' style='display:block;width:100px;height:20px;margin:10px 0 0'/></div>"
                  "</foreignObject></g>"
                  "<a id='bottom' xlink:href='#bottom'><rect x='20' y='220' width='40' height='20'/></a></svg>"));
  HtmlDocument& page = *Doc().GetHtmlDocument();
  SpatialNavigationHandler& navigation = *GetTab().GetSpatialNavigationHandler();
  const auto highlighted = [&] {
    const HtmlElement* element = page.GetHighlightedElement();
    return element ? ToUtf8(element->GetId()) : std::string("-");
  };
  for (const char* id : {"top", "inner", "field", "bottom"}) {
    ASSERT_TRUE(navigation.Navigate({NavigationDirection::Down})) << id;
    EXPECT_EQ(highlighted(), id);
  }
  for (const char* id : {"field", "inner", "top"}) {
    ASSERT_TRUE(navigation.Navigate({NavigationDirection::Up})) << id;
    EXPECT_EQ(highlighted(), id);
  }
  // The command that steps through the links stops on the one inside as well.
  ASSERT_TRUE(page.NextFocusableElement(FocusCycle::Links, true));
  EXPECT_EQ(highlighted(), "inner");
  ASSERT_TRUE(page.ActivateElement(&ById("inner")));
  WaitUntilLoaded();
  EXPECT_TRUE(HasElement("arrived"));
}

}  // namespace
}  // namespace torvi
