#include <utility>

#include "browsing/frames_document.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_string_ids.h"
#include "layout/replaced/replaced_size.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/language/language_manager.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

TEST(ReplacedSizeTest, KeepsTheShapeWithinTheLimits) {
  const auto size = [](SizeConstraint width, SizeConstraint height) {
    return ComputeReplacedSize(IntrinsicSize::Proportional({200, 100}), width, height, 0);
  };
  EXPECT_EQ(size({100}, {}), (Size{100, 50}));
  EXPECT_EQ(size({.maximum = 150}, {400}), (Size{150, 400}));
  EXPECT_EQ(size({.maximum = 100}, {.maximum = 20}), (Size{40, 20}));
  EXPECT_EQ(size({.minimum = 400}, {.minimum = 150}), (Size{400, 200}));
  EXPECT_EQ(size({.minimum = 400}, {.maximum = 50}), (Size{400, 50}));
  EXPECT_EQ(size({}, {30000}), (Size{kMaxLayoutWidth, 30000}));
  EXPECT_EQ(ComputeReplacedSize({.ratio = {4, 1}}, {}, {}, 80), (Size{80, 20}));
  EXPECT_EQ(ComputeReplacedSize({}, {}, {}, 80), kDefaultReplacedSize);
}

class ReplacedTest : public PageTest {
 protected:
  /// "black.wbmp" is 64 by 32 pixels.
  void Load(std::string_view markup) {
    AddFile("black.wbmp", std::string("\0\0\x40\x20", 4) + std::string(8 * 32, '\0'));
    AddFile("inner.html", "<body bgcolor=lime><p id=inner>inside");
    LoadHtml("<!DOCTYPE html><body style='margin: 0'>" + std::string(markup));
  }
  int Count(uint32_t color) { return CountPixels({0, 0, 800, 600}, color); }
};

TEST_F(ReplacedTest, ShowsPictures) {
  Load("<img id=t src=black.wbmp width=32 style='padding: 2px'><object data=black.wbmp>fallback</object>");
  EXPECT_EQ(RectOf("t").GetSize(), (Size{36, 20}));
  EXPECT_EQ(Count(0), 32 * 16 + 64 * 32);
}

TEST_F(ReplacedTest, TextStandsInForAMissingPicture) {
  Load("<img src=none.png alt=text width=10 height=50><img src=none.png alt=''><img>");
  EXPECT_EQ(Count(0xFFFFFF), 800 * 600);
  Load("<img id=short src=none.png alt=a><img id=long src=none.png alt='a longer text'>");
  EXPECT_GT(RectOf("long").width, 3 * RectOf("short").width);
  EXPECT_LT(Count(0xFFFFFF), 800 * 600);
}

// A missing picture given room by the page and an empty alternative text keeps its frame, with nothing inside.
TEST_F(ReplacedTest, AMissingPictureWithAnEmptyTextKeepsItsFrame) {
  Load("<img id=t src=none.png alt='' width=80 height=30>");
  const Rect rect = RectOf("t");
  EXPECT_GT(CountPixels(rect, 0xFFFFFF), 0);
  EXPECT_LT(CountPixels(rect, 0xFFFFFF), 80 * 30) << "the frame is drawn";
  EXPECT_EQ(CountPixels(rect.Inset(2, 2), 0xFFFFFF), 76 * 26) << "and no word inside it";
}

// A picture that failed and has no alternative text of its own is named by the language file's word for a picture, or
// by a word of its own when the language file has none.
TEST_F(ReplacedTest, AMissingPictureWithoutAlternativeTextIsNamedEvenWithoutALanguageText) {
  device_.WriteFile(u"bare.lng", "[Info]\nLanguage=en\n[Translation]\n", Folder::Language);
  device_.WriteFile(u"english.lng", "[Info]\nLanguage=en\n[Translation]\n", Folder::Language);
  ASSERT_EQ(FilePrefs::Get().WriteFile(FilePref::Language, ResolvePath(u"bare.lng", Folder::Language)), STATUS_OK);
  ASSERT_EQ(GetLanguageString(kStringImagePlaceholder), u"");
  Load("<img id=t src=none.png width=80 height=30>");
  EXPECT_LT(CountPixels(RectOf("t").Inset(2, 2), 0xFFFFFF), 76 * 26);
}

// While the width of what holds a picture is still being found, a share of it stands for the default width, and the
// picture's proportions give the height: a float around it is that wide, and the share is then taken of that. A
// control of the same width leaves its container as narrow as its other content.
TEST_F(ReplacedTest, AShareOfAWidthNotKnownYetStandsForTheDefaultWidth) {
  Load(
      "<div id=f style='float: left'><img id=t src=black.wbmp style='width: 50%'></div>"
      "<div id=g style='float: left'><input id=i style='width: 50%; padding: 0; border: 0'>x</div>");
  EXPECT_EQ(RectOf("f").width, kDefaultReplacedSize.width);
  EXPECT_EQ(RectOf("t").GetSize(), (Size{kDefaultReplacedSize.width / 2, kDefaultReplacedSize.width / 4}));
  EXPECT_LT(RectOf("g").width, kDefaultReplacedSize.width);
}

// A drawing in an IMG is sized by the drawing, or like any missing picture while there is none to show: never by the
// size of an empty frame, which would push what follows far down.
TEST_F(ReplacedTest, ADrawingInAnImageIsSizedLikeAPicture) {
  AddFile("logo.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16'/></svg>");
  Load("<div><img id=t src=logo.svg alt=Logo style='width: 20px; height: auto'></div><p id=after>text");
  EXPECT_EQ(RectOf("t").width, 20);
  EXPECT_LE(RectOf("t").height, 30);
  EXPECT_LT(RectOf("after").y, 60);
}

// A check box and a radio button stand on the baseline of the text beside them, as a letter does: the bottom of the
// mark is the bottom of the letter, at any zoom.
TEST_F(ReplacedTest, ACheckBoxAndARadioButtonStandOnTheBaselineOfTheirLabels) {
  Load(
      "<p style='font: 20px sans-serif; margin: 10px'><input type=checkbox id=c><b id=h>H</b> "
      "<input type=radio id=r><b id=i>H</b>");
  const auto lowest_ink = [&](const Rect& rect) {
    for (int y = rect.Bottom() - 1; y >= rect.y; --y)
      for (int x = rect.x; x < rect.Right(); ++x)
        if (PixelAt({x, y}) != 0xFFFFFFu) return y;
    return -1;
  };
  for (const int percent : {100, 200}) {
    Commander().SetScale(percent);
    Settle();
    const auto on_screen = [percent](const Rect& rect) {
      return Rect::FromEdges(rect.x * percent / 100, rect.y * percent / 100, rect.Right() * percent / 100,
                             (rect.Bottom() + 10) * percent / 100);
    };
    for (const auto& [mark, letter] : {std::pair{"c", "h"}, std::pair{"r", "i"}}) {
      const int mark_bottom = lowest_ink(on_screen(RectOf(mark)));
      const int letter_bottom = lowest_ink(on_screen(RectOf(letter)));
      ASSERT_GT(letter_bottom, 0) << mark;
      EXPECT_NEAR(mark_bottom, letter_bottom, percent / 100 - 1) << mark << " at " << percent << " %";
    }
  }
}

TEST_F(ReplacedTest, AMapWithoutItsPictureBecomesLinks) {
  Load("<img id=t src=none.png usemap=#m><map name=m><area href=inner.html alt='Go inside'></map>");
  Click("t");
  WaitUntilLoaded();
  EXPECT_TRUE(HasElement("inner"));
}

TEST_F(ReplacedTest, FramesAndObjectsShowDocumentsOrTheirFallback) {
  Load("<iframe id=t src=inner.html>no frames</iframe><object data=none.bin><b id=fallback>text</b></object>");
  EXPECT_EQ(RectOf("t").GetSize(), (Size{304, 154}));
  EXPECT_EQ(PixelAt({290, 140}), 0x00FF00u);
  EXPECT_FALSE(RectOf("fallback").IsEmpty());
  Load("<object data=inner.html width=100 height=80></object>");
  EXPECT_EQ(PixelAt({95, 75}), 0x00FF00u);
}

// A frame showing a drawing takes the drawing's proportions once it has arrived, even when the line that holds it was
// measured with the drawing's size before the frame's box was laid out again.
TEST_F(ReplacedTest, AFrameTakesTheProportionsOfTheDrawingItShows) {
  AddFile("wide.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='40'><rect width='120' height='40'/></svg>");
  Load("<iframe src=wide.svg></iframe><iframe></iframe><iframe id=t src=wide.svg style='width: 60px'></iframe>");
  EXPECT_EQ(RectOf("t").GetSize(), (Size{64, 24}));
}

TEST_F(ReplacedTest, TheNarrowModesStackAFrameAsHighAsItsDocument) {
  // Stacked frames have no scroll bars: a frame kept at the height that the page gave it would hide the rest of its
  // document for good.
  std::string tall = "<body style='margin: 0'>";
  for (int line = 0; line < 30; ++line) tall += "<p>a line of the framed page";
  AddFile("tall.html", tall);
  OpenNewTab({240, 320});
  for (const LayoutMode mode : {LayoutMode::SmallScreen, LayoutMode::SingleColumn}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GetTab().SetLayoutMode(mode);
    Load("<iframe id=t src=tall.html width=200 height=100></iframe><p id=after>after");
    Settle();
    EXPECT_GE(RectOf("t").height, 500);
    EXPECT_GE(RectOf("after").y, RectOf("t").Bottom());
  }
  GetTab().SetLayoutMode(LayoutMode::Normal);
  Load("<iframe id=t src=tall.html width=200 height=100></iframe>");
  EXPECT_EQ(RectOf("t").height, 104);
}

// A stacked frame starts from nothing and grows with what its document holds, but a document that gets shorter is
// stretched to fill its frame: the frame never shrinks, so the page below it does not jump up under the reader.
TEST_F(ReplacedTest, AStackedFrameGrowsWithItsDocumentAndNeverShrinks) {
  std::string lines;
  for (int line = 0; line < 9; ++line) lines += "<div>a further line</div>";
  AddFile("grow.html",
          "<body style='margin: 0'><div id=first>one line</div><div id=more style='display: none'>" + lines + "</div>");
  const auto show_more = [&](bool shown) {
    const std::string display = shown ? "block" : "none";
    ASSERT_TRUE(Commander().OpenURL(
        FromUtf8("javascript:void(frames[0].document.getElementById('more').style.display = '" + display + "')")));
    Settle();
  };
  OpenNewTab({240, 320});
  for (const LayoutMode mode : {LayoutMode::SmallScreen, LayoutMode::SingleColumn}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GetTab().SetLayoutMode(mode);
    Load("<iframe id=f src=grow.html width=200 height=100 style='border: 0'></iframe><p id=after>after");
    Settle();
    const int line = RectOf("first").height;
    ASSERT_GT(line, 0);
    EXPECT_EQ(RectOf("f").height, line) << "not the height that the page asked for";
    show_more(true);
    const int tall = RectOf("more").Bottom();
    EXPECT_GE(tall, 10 * line);
    EXPECT_EQ(RectOf("f").height, tall);
    show_more(false);
    EXPECT_EQ(RectOf("f").height, tall);
    EXPECT_EQ(DocOf("first").GetHtmlDocument()->GetDocumentHeight(), tall) << "the document fills its frame";
    EXPECT_GE(RectOf("after").y, RectOf("f").Bottom());
  }
  // A frame of normal layout keeps the height that the page gives it.
  GetTab().SetLayoutMode(LayoutMode::Normal);
  Load("<iframe id=f src=grow.html width=200 height=100 style='border: 0'></iframe>");
  show_more(true);
  EXPECT_EQ(RectOf("f").height, 100);
}

// Where frames are smart, the page in an inline frame is laid out for the size that the frame was made with, whatever
// size the frame takes later; elsewhere it follows the frame.
TEST_F(ReplacedTest, ASmartInlineFrameLaysItsPageOutForTheSizeItWasMadeWith) {
  AddFile("fill.html", "<body style='margin: 0'><div id=fill style='height: 10px'></div>");
  const auto widen = [&] {
    ASSERT_TRUE(Commander().OpenURL(FromUtf8("javascript:void(document.getElementById('f').width = 300)")));
    Settle();
  };
  OpenNewTab({480, 640});
  for (const LayoutMode mode : {LayoutMode::Compact, LayoutMode::Normal}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GetTab().SetLayoutMode(mode);
    Load("<iframe id=f src=fill.html width=200 height=100 style='border: 0'></iframe>");
    Settle();
    ASSERT_EQ(RectOf("f").width, 200);
    EXPECT_EQ(RectOf("fill").width, 200);
    widen();
    EXPECT_EQ(RectOf("f").width, 300);
    EXPECT_EQ(RectOf("fill").width, mode == LayoutMode::Compact ? 200 : 300);
  }
}

// A frame whose page is still on its way takes no room in the stack yet, so that the page, once laid out, is not held
// at a height that it never needed.
TEST_F(ReplacedTest, AStackedFrameWaitingForItsPageTakesNoRoom) {
  Gate framed_page;
  LoopbackServer server([&](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/")
      return exchange.Respond("<body style='margin: 0'><iframe id=f src=/framed style='border: 0'></iframe><p>after",
                              "Content-Type: text/html\r\n");
    framed_page.Pass();
    exchange.Respond("<body style='margin: 0'><div id=line>one line</div>", "Content-Type: text/html\r\n");
  });
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(LayoutMode::SmallScreen);
  ASSERT_TRUE(Commander().OpenURL(FromUtf8(server.Address())));
  ASSERT_TRUE(RunMessagesUntil([&] { return HasElement("f") && Doc().IsParseComplete(); }));
  Settle();
  EXPECT_EQ(RectOf("f").height, 0);
  framed_page.Open();
  WaitUntilLoaded();
  EXPECT_EQ(RectOf("f").height, RectOf("line").height);
}

TEST_F(ReplacedTest, ASmallScreenShrinksPicturesInProportion) {
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(LayoutMode::SmallScreen);
  Load("<img id=t src=black.wbmp width=960 height=480>");
  EXPECT_EQ(RectOf("t").GetSize(), (Size{240, 120}));
}

// Images switched off in a shown page leave OBJECTs to what they hold; switched on, the OBJECTs show their data again.
TEST_F(ReplacedTest, ObjectsFollowTheImageSettingWhileShown) {
  AddFile("logo.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16'/></svg>");
  Load(
      "<object id=picture data=black.wbmp><b id=picture_text>picture</b></object>"
      "<object id=drawing data=logo.svg width=16 height=16><b id=drawing_text>drawing</b></object>");
  const auto shows_data = [&](std::string_view id) {
    const LayoutBox* box = ById(id).layout_box();
    return box && box->IsReplacedContent();
  };
  const auto state = [&] {
    return std::vector<bool>{shows_data("picture"), shows_data("drawing"), !ById("picture_text").layout_box(),
                             !ById("drawing_text").layout_box()};
  };
  EXPECT_EQ(state(), (std::vector<bool>{true, true, true, true}));
  GetTab().SetShowImages(ImageMode::None);
  Settle();
  EXPECT_EQ(state(), (std::vector<bool>{false, false, false, false}));
  GetTab().SetShowImages(ImageMode::All);
  Settle();
  EXPECT_EQ(state(), (std::vector<bool>{true, true, true, true}));
}

// Java is not there to run an applet, so an EMBED that names one shows nothing, as an APPLET shows only what it holds;
// an EMBED of another type keeps the place of its plug-in.
TEST_F(ReplacedTest, AnEmbeddedAppletIsShownAsAnApplet) {
  Load(
      "<embed id=java type=application/java width=100 height=50>"
      "<embed id=versioned type='Application/X-Java-Applet;version=1.6' width=100 height=50>"
      "<embed id=other type=application/x-other width=100 height=50>");
  for (const std::string_view id : {"java", "versioned"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(ById(id).layout_box()->IsReplacedContent());
    EXPECT_EQ(RectOf(id).width, 0);
  }
  EXPECT_TRUE(ById("other").layout_box()->IsReplacedContent());
  EXPECT_EQ(RectOf("other").GetSize(), (Size{100, 50}));
}

}  // namespace
}  // namespace torvi
