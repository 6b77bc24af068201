#include <gtest/gtest.h>

#include <string>

#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "foundation/core/message_loop.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class SvgExternalReferenceTest : public PageTest {
 protected:
  /// Lets the hidden frames load what the picture names, painting between.
  void LetLoadsArrive() {
    for (int round = 0; round < 5; ++round) {
      Settle();
      WaitUntilLoaded();
    }
  }
  /// Serves a drawing as inner.svg and another as outer.svg, and shows the outer one once what it names has arrived.
  void ShowOuter(const std::string& inner, const std::string& outer) {
    AddFile("inner.svg", inner);
    LoadUrl(AddFile("outer.svg", outer));
    LetLoadsArrive();
  }
};

TEST_F(SvgExternalReferenceTest, UsesAndPaintsReachIntoAnotherDocument) {
  AddFile(
      "library.svg",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'><defs>"
      "<linearGradient id='flat'><stop offset='0' stop-color='blue'/><stop offset='1' stop-color='blue'/>"
      "</linearGradient><g id='shape'><rect width='40' height='40' fill='lime'/></g>"
      "<use id='back' xlink:href='picture.svg#local'/><use id='again' xlink:href='picture.svg#loop'/></defs></svg>");
  const std::string picture = AddFile(
      "picture.svg",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='200'>"
      "<use xlink:href='library.svg#shape' x='20' y='20'/>"
      "<rect x='20' y='100' width='100' height='40' fill='url(library.svg#flat)'/>"
      // The library names this picture back: it is found here, not loaded again inside the library.
      "<defs><rect id='local' width='10' height='10' fill='red'/><g id='loop'><use xlink:href='library.svg#again'/>"
      "</g></defs><use xlink:href='library.svg#back' x='150' y='150'/><use xlink:href='#loop'/>"
      "<use xlink:href='missing.svg#nothing'/></svg>");
  LoadUrl(picture);
  LetLoadsArrive();
  EXPECT_EQ(PixelAt({30, 30}), 0x00FF00u);
  EXPECT_EQ(PixelAt({30, 110}), 0x0000FFu);
  EXPECT_EQ(PixelAt({155, 155}), 0xFF0000u);
  // The picture's frame holds one hidden frame, for the library, and one for the missing file.
  ASSERT_TRUE(Doc().GetFrameTree().GetInlineFramesRoot());
  EXPECT_EQ(Doc().GetFrameTree().GetInlineFramesRoot()->GetChildren().size(), 2u);
}

// A drawing whose response names another location for its content resolves what it names from there, and its
// xml:base from there too; the address it was loaded from counts for nothing.
TEST_F(SvgExternalReferenceTest, ADrawingResolvesFromTheLocationItsResponseNames) {
  const auto square = [](std::string_view color) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
           "<rect width='10' height='10' fill='" +
           std::string(color) + "'/></svg>";
  };
  const LoopbackServer server([&](const LoopbackServer::Exchange& exchange) {
    const std::string svg = "Content-Type: image/svg+xml\r\n";
    if (exchange.Path() == "/doc/picture.svg")
      return exchange.Respond(
          "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
          "height='200'><image xlink:href='inner.svg' width='50' height='50'/>"
          "<g xml:base='sub/'><image xlink:href='inner.svg' x='100' width='50' height='50'/></g>"
          "<use xlink:href='shapes.svg#s' y='100'/></svg>",
          svg + "Content-Location: /lib/picture.svg\r\n");
    if (exchange.Path() == "/moved.svg") return exchange.Respond("", "Location: /lib/picture.svg\r\n", "302 Found");
    if (exchange.Path() == "/lib/picture.svg")
      return exchange.Respond(
          "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
          "height='200'><image xlink:href='inner.svg' width='50' height='50'/></svg>",
          svg);
    if (exchange.Path() == "/lib/inner.svg") return exchange.Respond(square("blue"), svg);
    if (exchange.Path() == "/lib/sub/inner.svg") return exchange.Respond(square("lime"), svg);
    if (exchange.Path() == "/lib/shapes.svg")
      return exchange.Respond(
          "<svg xmlns='http://www.w3.org/2000/svg'><rect id='s' width='50' height='50' "
          "fill='yellow'/></svg>",
          svg);
    exchange.Respond(square("red"), svg);
  });
  LoadUrl(server.Address("/doc/picture.svg"));
  LetLoadsArrive();
  EXPECT_EQ(PixelAt({25, 25}), 0x0000FFu);
  EXPECT_EQ(PixelAt({125, 25}), 0x00FF00u);
  EXPECT_EQ(PixelAt({25, 125}), 0xFFFF00u);
  // A drawing that its address sends elsewhere resolves from where it was found.
  LoadUrl(server.Address("/moved.svg"));
  LetLoadsArrive();
  EXPECT_EQ(PixelAt({25, 25}), 0x0000FFu);
}

TEST_F(SvgExternalReferenceTest, AnImageShowsAnSvgDocumentButNeverOneThatShowsIt) {
  ShowOuter(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' height='10' "
      "viewBox='0 0 10 10'><rect width='10' height='10' fill='blue'/>"
      "<image xlink:href='outer.svg' width='10' height='10'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='200'>"
      "<image xlink:href='inner.svg' x='20' y='20' width='100' height='100'/>"
      "<image xlink:href='outer.svg' x='150' y='150' width='40' height='40'/></svg>");
  // The inner document fills the area by its view box; neither document draws itself again.
  EXPECT_EQ(PixelAt({25, 25}), 0x0000FFu);
  EXPECT_EQ(PixelAt({115, 115}), 0x0000FFu);
  EXPECT_EQ(PixelAt({125, 125}), 0xFFFFFFu);
  EXPECT_EQ(PixelAt({160, 160}), 0xFFFFFFu);
}

// A drawing without a view box keeps its own size, and what lies outside the image's area is cut off, unless the
// image lets its content overflow.
TEST_F(SvgExternalReferenceTest, AnImageCutsTheSvgDocumentItShowsToItsArea) {
  ShowOuter(
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect width='100' height='100' "
      "fill='blue'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='300' height='200'>"
      "<image xlink:href='inner.svg' width='50' height='50'/>"
      "<image xlink:href='inner.svg' x='150' width='50' height='50' overflow='visible'/></svg>");
  EXPECT_EQ(PixelAt({45, 45}), 0x0000FFu);
  EXPECT_EQ(PixelAt({55, 55}), 0xFFFFFFu);
  EXPECT_EQ(PixelAt({90, 10}), 0xFFFFFFu);
  EXPECT_EQ(PixelAt({240, 90}), 0x0000FFu);
}

TEST_F(SvgExternalReferenceTest, AnImagePlacesTheSvgDocumentItShowsByItsOwnPreserveAspectRatio) {
  // The drawing asks to be stretched, which the image that shows it overrides.
  ShowOuter(
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10' "
      "preserveAspectRatio='none'><rect width='5' height='10' fill='blue'/>"
      "<rect x='5' width='5' height='10' fill='red'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='200'>"
      "<image xlink:href='inner.svg' x='0' y='0' width='100' height='50' preserveAspectRatio='none'/>"
      "<image xlink:href='inner.svg' x='0' y='100' width='100' height='50'/>"
      "<image xlink:href='inner.svg' x='100' y='100' width='100' height='50' preserveAspectRatio='xMinYMin'/></svg>");
  EXPECT_EQ(PixelAt({5, 25}), 0x0000FFu);
  EXPECT_EQ(PixelAt({95, 25}), 0xFF0000u);
  // By default the drawing keeps its shape in the middle of the area.
  EXPECT_EQ(PixelAt({20, 125}), 0xFFFFFFu);
  EXPECT_EQ(PixelAt({30, 125}), 0x0000FFu);
  EXPECT_EQ(PixelAt({70, 125}), 0xFF0000u);
  EXPECT_EQ(PixelAt({80, 125}), 0xFFFFFFu);
  EXPECT_EQ(PixelAt({105, 125}), 0x0000FFu);
  EXPECT_EQ(PixelAt({145, 125}), 0xFF0000u);
  EXPECT_EQ(PixelAt({155, 125}), 0xFFFFFFu);
}

TEST_F(SvgExternalReferenceTest, AForeignObjectShowsTheSvgDocumentThatItNames) {
  ShowOuter(
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
      "<rect width='5' height='10' fill='blue'/><rect x='5' width='5' height='10' fill='red'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='200'>"
      "<foreignObject xlink:href='inner.svg' x='20' y='20' width='100' height='100'/>"
      "<foreignObject xlink:href='inner.svg' x='150' y='20' width='0' height='100'/></svg>");
  // The document fills the element's area as its own viewport: its left half blue, its right half red.
  EXPECT_EQ(PixelAt({25, 60}), 0x0000FFu);
  EXPECT_EQ(PixelAt({115, 60}), 0xFF0000u);
  EXPECT_EQ(PixelAt({125, 60}), 0xFFFFFFu);
  // Without an area it shows nothing.
  EXPECT_EQ(PixelAt({150, 60}), 0xFFFFFFu);
}

TEST_F(SvgExternalReferenceTest, WhatWaitsForItsResourcesIsDrawnOnceTheyArrive) {
  AddFile("parts.svg",
          "<svg xmlns='http://www.w3.org/2000/svg'><rect id='part' width='20' height='20' fill='lime'/></svg>");
  const auto picture = [this](const std::string& name, const std::string& part) {
    return AddFile(name,
                   "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
                   "height='200'><g externalResourcesRequired='true'><use xlink:href='" +
                       part +
                       "'/><rect x='40' width='20' height='20' fill='blue'/></g>"
                       "<rect y='100' width='20' height='20' fill='blue'/></svg>");
  };
  LoadUrl(picture("waits.svg", "parts.svg#part"));
  LetLoadsArrive();
  EXPECT_EQ(PixelAt({10, 10}), 0x00FF00u);
  EXPECT_EQ(PixelAt({50, 10}), 0x0000FFu);
  // A resource that never arrives leaves the document in error: nothing of it is drawn.
  LoadUrl(picture("broken.svg", "missing.svg#part"));
  LetLoadsArrive();
  EXPECT_EQ(PixelAt({50, 10}), 0xFFFFFFu);
  EXPECT_EQ(PixelAt({10, 110}), 0xFFFFFFu);
}

TEST_F(SvgExternalReferenceTest, PicturesAndStyleSheetsOfOtherFilesAreDrawnAlsoInsideMarkers) {
  // A 2 x 2 GIF, blue all over.
  AddFile("blue.gif", std::string_view("\x47\x49\x46\x38\x39\x61\x02\x00\x02\x00\xf0\x00\x00\x00\x00\xff\x00\x00\x00"
                                       "\x21\xf9\x04\x00\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02"
                                       "\x02\x84\x51\x00\x3b",
                                       43));
  AddFile("green.css", "#styled { fill: lime }");
  AddFile(
      "dot.svg",
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10' fill='red'/></svg>");
  LoadUrl(AddFile(
      "page.svg",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='200'>"
      "<style>@import 'green.css';</style><marker id='m' markerWidth='20' markerHeight='20' refX='10' refY='10' "
      "markerUnits='userSpaceOnUse'><image width='20' height='20' xlink:href='dot.svg'/></marker>"
      "<image width='40' height='40' xlink:href='blue.gif'/>"
      "<rect id='styled' x='60' width='40' height='40' fill='black'/>"
      "<path d='M 20 150 L 180 150' stroke='black' marker-end='url(#m)'/></svg>"));
  LetLoadsArrive();
  EXPECT_EQ(PixelAt({20, 20}), 0x0000FFu);
  EXPECT_EQ(PixelAt({80, 20}), 0x00FF00u);
  EXPECT_EQ(PixelAt({185, 145}), 0xFF0000u);
}

TEST_F(SvgExternalReferenceTest, APictureDecodedWhileAUseDrawsItKeepsTheCopyUntilTheDrawingEnds) {
  // A 2 x 2 GIF, blue all over.
  AddFile("blue.gif", std::string_view("\x47\x49\x46\x38\x39\x61\x02\x00\x02\x00\xf0\x00\x00\x00\x00\xff\x00\x00\x00"
                                       "\x21\xf9\x04\x00\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02"
                                       "\x02\x84\x51\x00\x3b",
                                       43));
  AddFile("fonts.svg",
          "<svg xmlns='http://www.w3.org/2000/svg'><font id='f' horiz-adv-x='1000'>"
          "<font-face font-family='Boxes' units-per-em='1000' ascent='800' descent='200'/>"
          "<glyph unicode='A' d='M 0 0 L 1000 0 L 1000 800 L 0 800 Z'/></font></svg>");
  // The font's file gives the picture a hidden frame, so the picture's load, which comes while the copy of the image
  // is drawn, has every copy made again.
  LoadUrl(AddFile(
      "page.svg",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='200'>"
      "<font-face font-family='Boxes'><font-face-src><font-face-uri xlink:href='fonts.svg#f'/></font-face-src>"
      "</font-face><text x='100' y='150' font-family='Boxes' font-size='40'>A</text>"
      "<use xlink:href='#picture' x='100'/>"
      "<image id='picture' width='40' height='40' xlink:href='blue.gif'/></svg>"));
  LetLoadsArrive();
  EXPECT_EQ(PixelAt({20, 20}), 0x0000FFu);
  EXPECT_EQ(PixelAt({120, 20}), 0x0000FFu);
  EXPECT_EQ(PixelAt({120, 140}), 0x000000u);
}

// A picture that cannot be had shows as broken: a red cross over a checkerboard in its area. A drawing that cannot be
// had leaves its area empty.
TEST_F(SvgExternalReferenceTest, APictureThatCannotBeHadShowsAsBroken) {
  AddFile("page.html", "<p>not a picture");
  LoadUrl(AddFile("drawing.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='400' "
                  "height='200'><image xlink:href='missing.png' x='20' y='20' width='100' height='100'/>"
                  "<image xlink:href='page.html' x='150' y='20' width='100' height='100'/>"
                  "<image xlink:href='missing.svg' x='280' y='20' width='100' height='100'/></svg>"));
  LetLoadsArrive();
  for (const int x : {70, 200}) {
    const uint32_t middle = PixelAt({x, 70});
    EXPECT_GT(middle >> 16, 0xc0u) << x << std::hex << " " << middle;
    EXPECT_LT(middle & 0xffff, 0x6060u) << x << std::hex << " " << middle;
  }
  EXPECT_EQ(CountPixels({280, 20, 100, 100}, 0xFFFFFF), 100 * 100);
}

}  // namespace
}  // namespace torvi
