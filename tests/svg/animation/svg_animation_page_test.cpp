/*
 * Plays animated SVG drawings inside a real page on a hand-driven clock and reads the result back
 * as pixels. A test registers its markup with AddFile, loads it, then alternates clock_.Advance
 * with Settle, so that a frame is handled at each small step of time, and samples points whose
 * colour tells how far the animation has come. Some tests also ask the element, the engine or the
 * document's key list directly, which tells a wrong value from a wrong painting. The sampled
 * points and times lie inside a shape or between two events, so that a step of 25 to 100 ms cannot
 * blur the answer.
 */
#include <optional>

#include "browsing/inlines/inline_loader.h"
#include "document/access_keys.h"
#include "document/logical_document.h"
#include "document/tree/inline_image_ref.h"
#include "prefs/collections/doc_prefs.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "svg/animation/svg_document_timeline.h"
#include "svg/render/svg_document_context.h"
#include "svg/svg_css_picture.h"
#include "svg/svg_engine.h"

namespace torvi {
namespace {

class SvgAnimationPageTest : public PageTest {
 protected:
  // One clock serves the whole test and runs on across several loads, so expected times count from
  // the load of the drawing and not from zero on the clock.
  FakeClock clock_;
};

/// The drawing that the element's background shows, or null.
SvgCssPicture* BackgroundDrawing(HtmlElement& element) {
  // Each link of the chain may be missing: no load record for the background, no loader yet, or a
  // picture of another kind, which the dynamic_cast turns into null. Callers therefore assert the
  // result before they use it.
  const InlineImageRef* ref = element.GetLoadRecord(ImageRecordOf(InlineKind::BackgroundImage));
  ImageLoader* loader = ref ? ref->GetLoader() : nullptr;
  return loader ? dynamic_cast<SvgCssPicture*>(loader->GetSvgPicture()) : nullptr;
}

TEST_F(SvgAnimationPageTest, ABackgroundDrawingAnimatesInItsBoxAndAStillOneHasNoTimer) {
  // A green half that moves to the right in its first second, and turns blue half way.
  AddFile("moving.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
          "<rect width='50' height='100' fill='#00ff00'>"
          "<animate attributeName='x' from='0' to='50' dur='1s' fill='freeze'/>"
          "<set attributeName='fill' to='#0000ff' begin='0.5s'/></rect></svg>");
  // This rectangle names no fill, so it is painted in SVG's initial black; the sample at (25, 150)
  // below relies on that.
  AddFile("still.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect width='50' height='100'/></svg>");
  LoadHtml(
      "<body style='margin: 0'><div id=moving style='width: 100px; height: 100px; background: url(moving.svg)'></div>"
      "<div id=still style='width: 100px; height: 100px; background: url(still.svg)'></div>");
  Settle();
  // The green half covers x 0 to 50 at the start, so x 25 is green while x 75 still shows the
  // white page.
  EXPECT_EQ(PixelAt({25, 50}), 0x00FF00u);
  EXPECT_EQ(PixelAt({75, 50}), 0xFFFFFFu);
  // Twelve steps of 100 ms reach 1.2 s, past the end of the move at 1 s and the colour change at
  // 0.5 s. The half then stands at x 50 to 100 and is blue.
  for (int frame = 0; frame < 12; ++frame) {
    clock_.Advance(100);
    Settle();
  }
  EXPECT_EQ(PixelAt({25, 50}), 0xFFFFFFu);
  EXPECT_EQ(PixelAt({75, 50}), 0x0000FFu);
  // The second box begins at y 100, below the first, so y 150 lies in the middle of the still
  // drawing.
  EXPECT_EQ(PixelAt({25, 150}), 0x000000u);

  // A drawing that does not move has no timer; one that has come to rest stops its own.
  ASSERT_TRUE(BackgroundDrawing(ById("still")));
  EXPECT_FALSE(BackgroundDrawing(ById("still"))->IsAnimating());
  ASSERT_TRUE(BackgroundDrawing(ById("moving")));
  // The set element has no duration and so stays active, yet its value no longer changes; the move
  // is frozen. Neither needs another frame.
  EXPECT_FALSE(BackgroundDrawing(ById("moving"))->IsAnimating());
}

TEST_F(SvgAnimationPageTest, ABackgroundDrawingIsSteppedOnlyWhileABoxOnScreenShowsIt) {
  // The animation repeats without end and never comes to rest by itself, so a drawing that is not
  // animating here can only be one that is not shown.
  AddFile("spinning.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
          "<rect width='50' height='100' fill='#00ff00'>"
          "<animate attributeName='x' from='0' to='50' dur='1s' repeatCount='indefinite'/></rect></svg>");
  // Three frames are enough to tell whether the drawing is stepped; no pixel is read in this test.
  const auto play = [&] {
    for (int frame = 0; frame < 3; ++frame) {
      clock_.Advance(100);
      Settle();
    }
  };
  // Far below the view, the box is never painted.
  LoadHtml(
      "<body style='margin: 0'><div id=high style='width: 100px; height: 100px; background: url(spinning.svg)'></div>"
      "<div style='height: 2000px'></div>"
      "<div id=low style='width: 100px; height: 100px; background: url(spinning.svg)'></div>");
  Settle();
  play();
  ASSERT_TRUE(BackgroundDrawing(ById("high")));
  // A box in view keeps the drawing going, even though another box with the same background lies
  // out of view.
  EXPECT_TRUE(BackgroundDrawing(ById("high"))->IsAnimating());
  // The second page has only the box 2000 px down. With the high box still there, the drawing
  // would be shown somewhere and this case would prove nothing.
  LoadHtml("<body><div id=low style='margin-top: 2000px; width: 100px; height: 100px; background: url(spinning.svg)'>");
  Settle();
  play();
  ASSERT_TRUE(BackgroundDrawing(ById("low")));
  EXPECT_FALSE(BackgroundDrawing(ById("low"))->IsAnimating());
}

// A begin of plain "click", with no id before it, listens on the element being animated, here the
// rectangle that fills the drawing.
TEST_F(SvgAnimationPageTest, AClickOnTheScreenBeginsAnAnimation) {
  LoadUrl(AddFile("clicked.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                  "<rect id='r' width='100' height='100' fill='#00ff00'>"
                  "<set attributeName='fill' to='#0000ff' begin='click'/>"
                  "<animate attributeName='width' from='100' to='50' begin='accessKey(q)' dur='1s' fill='freeze'/>"
                  "</rect></svg>"));
  WaitUntilLoaded();
  Settle();
  EXPECT_EQ(PixelAt({50, 50}), 0x00FF00u);
  // Only the click is sent. The width animation waits for its access key, so the rectangle keeps
  // its full width and the sample at x 50 stays covered.
  Click(Point{50, 50});
  for (int frame = 0; frame < 3; ++frame) {
    clock_.Advance(100);
    Settle();
  }
  const HtmlAttrEntry* fill = ById("r").FindAttr(SvgAttr::Fill);
  ASSERT_TRUE(fill);
  // The animated value is checked apart from the pixel, so a failure shows whether the value or
  // the painting is wrong. "(base)" stands in when the attribute has no animated value.
  EXPECT_EQ(ToUtf8(SvgEngine::Get().GetAnimatedPresentationText(*fill).value_or(u"(base)")), "#0000ff");
  EXPECT_EQ(PixelAt({50, 50}), 0x0000FFu);
  // The access key of a begin list is the document's too.
  const AccessKeyEntry* key = Doc().GetLogicalDocument()->profile().access_keys().Find(u'Q');
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->element);
  // The entry points to the animation element that waits for the key, not to the rectangle it
  // animates.
  EXPECT_TRUE(key->element->IsMatchingType(SvgElementType::Animate));
}

TEST_F(SvgAnimationPageTest, AnEventThatAListenerStopsBeginsNothingBeyondIt) {
  // The left half waits for a click on the group, the right half for one on the rectangle inside it.
  const auto clicked = [&](std::string_view stop) {
    LoadUrl(AddFile("stopped.svg",
                    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                    "<rect width='50' height='50' fill='#00ff00'><set attributeName='fill' to='#0000ff'"
                    " begin='g.click'/></rect>"
                    "<rect x='50' width='50' height='50' fill='#00ff00'><set attributeName='fill' to='#0000ff'"
                    " begin='r.click'/></rect>"
                    "<g id='g'><rect id='r' y='50' width='100' height='50' fill='gray'/></g><script>" +
                        std::string(stop) + "</script></svg>"));
    WaitUntilLoaded();
    Settle();
    // (50, 75) lies on the gray rectangle in the lower half, so the event's target is r and its
    // path runs through g.
    Click(Point{50, 75});
    for (int frame = 0; frame < 3; ++frame) {
      clock_.Advance(100);
      Settle();
    }
    return std::pair{PixelAt({25, 25}) == 0x0000FFu, PixelAt({75, 25}) == 0x0000FFu};
  };
  const std::string stopper = "function stop(e) { e.stopPropagation(); }";
  // Without a listener the click reaches r and then bubbles to g, so both animations begin.
  EXPECT_EQ(clicked(""), std::pair(true, true));
  // A listener on the target stops the event after r was reached but before it bubbles to g, so
  // only the right half changes.
  EXPECT_EQ(clicked(stopper + "document.getElementById('r').addEventListener('click', stop, false);"),
            std::pair(false, true));
  // Stopped on its way down, it reaches neither.
  EXPECT_EQ(clicked(stopper + "document.getElementById('g').addEventListener('click', stop, true);"),
            std::pair(false, false));
  // The group hears it and stops it there: the group was reached.
  EXPECT_EQ(clicked(stopper + "document.getElementById('g').addEventListener('click', stop, false);"),
            std::pair(true, true));
}

TEST_F(SvgAnimationPageTest, ALinkToAnAnimationBeginsItAndFollowedAgainGoesBackToThatBegin) {
  // With begin='indefinite' the bar does not start by itself; in this test only the link starts
  // it.
  LoadUrl(AddFile("linked.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100'"
                  " height='100'><a xlink:href='#grow'><rect width='100' height='50' fill='gray'/></a>"
                  "<rect id='bar' y='50' width='0' height='50' fill='#0000ff'>"
                  "<animate id='grow' attributeName='width' from='0' to='100' dur='4s' begin='indefinite'"
                  " fill='freeze'/></rect></svg>"));
  WaitUntilLoaded();
  Settle();
  // Plays in steps of 50 ms, so that frames are handled all the way and the document's time is not
  // moved in one leap.
  const auto run = [&](int milliseconds) {
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 50) {
      clock_.Advance(50);
      Settle();
    }
  };
  // The time of the drawing itself, in seconds. It is worked out from the clock's milliseconds,
  // but following the link can set it back while the clock only goes forward.
  const auto seconds = [&] {
    return SvgDocumentContext::Find(ById("bar"))->AnimationTime(static_cast<double>(clock_.TickMs())) * 0.001;
  };
  // A second passes first, so that the begin lies well away from 0. Going back to the begin and
  // going back to the start of the document then give different times.
  run(1000);
  Click(Point{50, 25});
  const double begun = seconds();
  run(2000);
  EXPECT_NEAR(seconds(), begun + 2, 0.1);
  // The bar is half grown two seconds in; following the link again takes the drawing back to when it began.
  EXPECT_EQ(PixelAt({40, 75}), 0x0000FFu);
  // The second click finds the animation already begun, so it seeks to that begin instead of
  // adding a new one.
  Click(Point{50, 25});
  // Read before Settle: the time has already gone back when the click returns. Only the picture
  // waits for the next frame.
  EXPECT_NEAR(seconds(), begun, 0.1);
  Settle();
  // Back at its begin the bar has almost no width, so x 40 is uncovered again.
  EXPECT_NE(PixelAt({40, 75}), 0x0000FFu);
}

TEST_F(SvgAnimationPageTest, AnAnimationThatBeginsAtTheTimeOfTheLastFrameTellsItsBeginOnce) {
  // The width of the second rectangle serves as a counter: each begin event adds 1 to it, so a
  // begin told twice would leave "2".
  LoadUrl(AddFile("counted.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                  "<rect id='r' width='100' height='100' fill='#00ff00'>"
                  "<animate attributeName='x' from='0' to='10' dur='10s' begin='click'"
                  " onbegin=\"var c = document.getElementById('count');"
                  " c.setAttribute('width', Number(c.getAttribute('width')) + 1)\"/></rect>"
                  "<rect id='count' width='0' height='1'/></svg>"));
  WaitUntilLoaded();
  Settle();
  // The clock has not moved since the frame before the press.
  Click(Point{50, 50});
  // This frame falls on the same time as the one before the click, and the loop then adds frames
  // at later times. The begin must be told in one of them and not again in the others.
  Settle();
  for (int frame = 0; frame < 3; ++frame) {
    clock_.Advance(100);
    Settle();
  }
  EXPECT_EQ(ToUtf8(ById("count").GetAttrAsText(SvgAttr::Width).value_or(u"")), "1");
}

TEST_F(SvgAnimationPageTest, WhatADiscardNamesIsGoneFromThePictureOnceItBegins) {
  LoadUrl(AddFile("discarded.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100'"
                  " height='100'><rect width='100' height='100' fill='#00ff00'/>"
                  "<rect id='r' width='100' height='100' fill='#ff0000'/>"
                  "<discard xlink:href='#r' begin='0.5s'/></svg>"));
  // The red rectangle covers the green one completely, so green can show only once the red one is
  // gone.
  WaitUntilLoaded();
  Settle();
  EXPECT_EQ(PixelAt({50, 50}), 0xFF0000u);
  // Eight steps reach 0.8 s, past the discard's begin at 0.5 s.
  for (int frame = 0; frame < 8; ++frame) {
    clock_.Advance(100);
    Settle();
  }
  // The element is taken out of the document, not merely left unpainted.
  EXPECT_FALSE(HasElement("r"));
  EXPECT_EQ(PixelAt({50, 50}), 0x00FF00u);
}

// An animated property of what a shape only refers to (a gradient's stop, a pattern's content) shows where the shape
// is drawn.
TEST_F(SvgAnimationPageTest, AnAnimatedPropertyOfAReferencedElementShowsWhereItIsUsed) {
  // The two painted rectangles have no animations of their own; what changes is the stops and the
  // pattern's content, which they reach through url(). Both stops have the same colour at any
  // time, so the sample does not depend on where it lies along the gradient.
  LoadUrl(AddFile("referred.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                  "<linearGradient id='g'><stop offset='0' stop-color='#ff0000'>"
                  "<set attributeName='stop-color' to='#00ff00' begin='0.3s'/></stop>"
                  "<stop offset='1' stop-color='#ff0000'><set attributeName='stop-color' to='#00ff00' begin='0.3s'/>"
                  "</stop></linearGradient>"
                  "<pattern id='p' width='100' height='50' patternUnits='userSpaceOnUse'>"
                  "<rect width='100' height='50' fill='#ff0000'><set attributeName='fill' to='#0000ff' begin='0.3s'/>"
                  "</rect></pattern>"
                  "<rect width='100' height='50' fill='url(#g)'/><rect y='50' width='100' height='50' fill='url(#p)'/>"
                  "</svg>"));
  WaitUntilLoaded();
  Settle();
  EXPECT_EQ(PixelAt({50, 25}), 0xFF0000u);
  EXPECT_EQ(PixelAt({50, 75}), 0xFF0000u);
  // Half a second takes all three set elements past their begin at 0.3 s.
  for (int frame = 0; frame < 5; ++frame) {
    clock_.Advance(100);
    Settle();
  }
  EXPECT_EQ(PixelAt({50, 25}), 0x00FF00u);
  EXPECT_EQ(PixelAt({50, 75}), 0x0000FFu);
}

TEST_F(SvgAnimationPageTest, AnAccessKeyBeginsAndEndsTheAnimationsThatWaitForIt) {
  // The set element makes the rectangle blue from 0 s until its end, and with no freeze the green
  // base colour comes back afterwards.
  LoadUrl(AddFile("keyed.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                  "<rect width='100' height='100' fill='#00ff00'>"
                  "<animate attributeName='width' from='100' to='50' begin='accessKey(q)' dur='1s' fill='freeze'/>"
                  "<set attributeName='fill' to='#0000ff' begin='0s' end='accessKey(x)+0.5s'/>"
                  "</rect></svg>"));
  WaitUntilLoaded();
  Settle();
  // Blue at x 75 shows both that the set element is active and that the rectangle still has its
  // full width.
  EXPECT_EQ(PixelAt({75, 50}), 0x0000FFu);
  const auto run = [&](int milliseconds) {
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 100) {
      clock_.Advance(100);
      Settle();
    }
  };
  // In access-key mode a key goes to what waits for it; a key that nothing waits for changes nothing.
  for (const char* key : {"z", "q"}) {
    // The mode is switched on anew for each key, so that "q" does not depend on what "z" left of
    // it.
    GetTab().SetAccessKeyMode(true);
    Type(key);
  }
  // Longer than the one second of the width animation, which then stays frozen at 50: x 75 is bare
  // and x 25 still covered.
  run(1200);
  EXPECT_EQ(PixelAt({75, 50}), 0xFFFFFFu);
  EXPECT_EQ(PixelAt({25, 50}), 0x0000FFu);

  GetTab().SetAccessKeyMode(true);
  Type("x");
  // The key sets the end 0.5 s later. After 200 ms the colour must still hold; the next 500 ms
  // make 700 and take it past the end.
  run(200);
  EXPECT_EQ(PixelAt({25, 50}), 0x0000FFu) << "the end waits for its offset";
  run(500);
  EXPECT_EQ(PixelAt({25, 50}), 0x00FF00u);
}

// The list of a page's keys tells the user what each key of a drawing acts on, in the drawing's own words.
TEST_F(SvgAnimationPageTest, AnAccessKeyOfADrawingIsDescribedByWhatItAnimates) {
  LoadUrl(AddFile("described.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                  "<rect width='10' height='10'><title> The sun </title>"
                  "<set attributeName='x' to='5' begin='accessKey(s)'/>"
                  "<set attributeName='y' to='5' begin='accessKey(t)'><title>Rise</title></set></rect>"
                  "<circle id='ball' r='5'><desc>A ball</desc></circle>"
                  "<animate xlink:href='#ball' attributeName='r' to='9' begin='accessKey(b)'/>"
                  "<text y='20'>Moon <tspan>light<title>Never shown</title></tspan>"
                  "<set attributeName='x' to='5' begin='accessKey(m)'/></text>"
                  "<g><set attributeName='opacity' to='0' begin='accessKey(n)'/></g></svg>"));
  WaitUntilLoaded();
  // The entries are there once the drawing is loaded; no frame is needed for them.
  const AccessKeys& keys = Doc().GetLogicalDocument()->profile().access_keys();
  struct Case {
    char16_t key;
    const char* description;
  };
  // The cases in turn: the target's title, with the spaces round it removed; the animation's own
  // title, which goes before the target's; the target's description where there is no title; a
  // text's content without the title nested in it; and nothing where no words are found.
  for (const Case& entry :
       {Case{u'S', "The sun"}, {u'T', "Rise"}, {u'B', "A ball"}, {u'M', "Moon light"}, {u'N', ""}}) {
    const AccessKeyEntry* found = keys.Find(entry.key);
    // The cast makes the message show the letter; the keys here are all ASCII, so it loses
    // nothing.
    ASSERT_TRUE(found) << static_cast<char>(entry.key);
    EXPECT_EQ(ToUtf8(SvgEngine::DescribeAccessKeyTarget(*found->element)), entry.description)
        << static_cast<char>(entry.key);
  }
}

TEST_F(SvgAnimationPageTest, AnimationsBeginOnTheRepeatAndEndEventsOfAnother) {
  // Animation a repeats at 0.3 s and ends at 0.6 s. Its own rectangle has no fill, so it never
  // covers the two halves that are sampled.
  LoadUrl(AddFile("chained.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                  "<rect width='10' height='10' fill='none'>"
                  "<animate id='a' attributeName='x' from='0' to='5' dur='0.3s' repeatCount='2'/></rect>"
                  "<rect width='50' height='100' fill='#00ff00'>"
                  "<set attributeName='fill' to='#0000ff' begin='a.repeatEvent'/></rect>"
                  "<rect x='50' width='50' height='100' fill='#00ff00'>"
                  "<set attributeName='fill' to='#0000ff' begin='a.endEvent'/></rect></svg>"));
  WaitUntilLoaded();
  Settle();
  int elapsed = 0;
  // Takes a time counted from the load, not a length: elapsed is kept between calls, so
  // run_to(450) after run_to(150) plays 300 ms.
  const auto run_to = [&](int milliseconds) {
    for (; elapsed < milliseconds; elapsed += 25) {
      clock_.Advance(25);
      Settle();
    }
  };
  const auto pixels = [&] { return std::pair{PixelAt({25, 50}), PixelAt({75, 50})}; };
  // The three samples lie before the repeat, between repeat and end, and after the end, each 150
  // ms from the nearest event.
  run_to(150);
  EXPECT_EQ(pixels(), std::pair(0x00FF00u, 0x00FF00u));
  run_to(450);
  EXPECT_EQ(pixels(), std::pair(0x0000FFu, 0x00FF00u));
  run_to(750);
  EXPECT_EQ(pixels(), std::pair(0x0000FFu, 0x0000FFu));
}

TEST_F(SvgAnimationPageTest, WithAnimationsSwitchedOffADrawingStaysAtItsStart) {
  // Holds the preference at 0 for as long as it lives and writes 1 when it goes, so the setting
  // does not leak into other tests even if this one is left early.
  struct SwitchedOff {
    SwitchedOff() { EXPECT_EQ(DocPrefs::Get().Write(DocPref::ShowAnimation, 0), STATUS_OK); }
    ~SwitchedOff() { IgnoreStatus(DocPrefs::Get().Write(DocPref::ShowAnimation, 1)); }
  };
  // A fill that changes at 0.2 s, played for half a second.
  const auto play = [&](const char* name) {
    LoadUrl(AddFile(name,
                    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                    "<rect width='100' height='100' fill='#00ff00'>"
                    "<set attributeName='fill' to='#0000ff' begin='0.2s'/></rect></svg>"));
    WaitUntilLoaded();
    for (int frame = 0; frame < 5; ++frame) {
      clock_.Advance(100);
      Settle();
    }
  };
  // Built in place because a temporary would write 1 in its destructor and switch animations on
  // again before the first drawing is played. The optional also lets the switch end in the middle
  // of the test.
  std::optional<SwitchedOff> switched_off(std::in_place);
  play("still.svg");
  EXPECT_EQ(PixelAt({50, 50}), 0x00FF00u);
  // Switched on again, a drawing moves.
  switched_off.reset();
  play("moving.svg");
  EXPECT_EQ(PixelAt({50, 50}), 0x0000FFu);
}

/// A drawing whose 20 x 20 square moves from x 0 to x 100 in its first second, and stays there.
constexpr const char* kMovingSquare =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100' preserveAspectRatio='xMaxYMax'>"
    "<rect y='40' width='20' height='20' fill='#0000ff'>"
    "<animate attributeName='x' from='0' to='100' dur='1s' fill='freeze'/></rect></svg>";

TEST_F(SvgAnimationPageTest, AnAnimationElementRunsItsDrawingFromTheBeginOfItsInterval) {
  AddFile("moving.svg", kMovingSquare);
  // Both elements begin at 1 s. The upper one ends at 3 s without a freeze and vanishes; the lower
  // one ends at 1.6 s and keeps the picture of its last moment.
  LoadUrl(AddFile("host.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
                  "height='200'><animation xlink:href='moving.svg' width='200' height='100' begin='1s' dur='2s'/>"
                  "<animation xlink:href='moving.svg' y='100' width='200' height='100' begin='1s' dur='0.6s' "
                  "fill='freeze'/></svg>"));
  int elapsed = 0;
  const auto run_to = [&](int milliseconds) {
    for (; elapsed < milliseconds; elapsed += 50) {
      clock_.Advance(50);
      Settle();
      // The host refers to a second file, so loading is waited for at each step as well.
      WaitUntilLoaded();
    }
  };
  struct Seen {
    int at;
    // A negative x in blue means that no blue is expected at that time, and the check is skipped.
    Point blue, white;
  };
  // Before its begin an element shows nothing; then its drawing starts at 0; a frozen one stays at its end, and one
  // that ended shows nothing again.
  const Seen table[] = {
      {500, {-1, -1}, {10, 50}},    {500, {-1, -1}, {10, 150}},    {1500, {60, 50}, {10, 50}},
      {1500, {60, 150}, {10, 150}}, {2500, {110, 50}, {60, 50}},   {2500, {70, 150}, {110, 150}},
      {3500, {-1, -1}, {110, 50}},  {3500, {70, 150}, {110, 150}},
  };
  // The rows are in order of time because run_to only goes forward; rows of the same time share a
  // frame. At 1500 ms the square is 0.5 s into its move and covers x 50 to 70. At 2500 ms the
  // upper one has come to rest at 100 to 120, while the lower one stands at 60 to 80, where 0.6 s
  // had taken it.
  for (const Seen& seen : table) {
    run_to(seen.at);
    if (seen.blue.x >= 0) {
      EXPECT_EQ(PixelAt(seen.blue), 0x0000FFu) << "at " << seen.at << " ms";
    }
    EXPECT_EQ(PixelAt(seen.white), 0xFFFFFFu) << "at " << seen.at << " ms";
  }
}

TEST_F(SvgAnimationPageTest, AScriptBeginsAnAnimationElement) {
  AddFile("moving.svg", kMovingSquare);
  // The script stands after the animation element, so the element is already in the document when
  // the script looks for it.
  LoadUrl(AddFile("begun.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
                  "height='100'><animation id='a' xlink:href='moving.svg' width='200' height='100' begin='indefinite'"
                  " dur='2s'/><script>document.getElementById('a').beginElement();</script></svg>"));
  for (int elapsed = 0; elapsed < 500; elapsed += 50) {
    clock_.Advance(50);
    Settle();
    WaitUntilLoaded();
  }
  // Half a second into its interval, as its drawing stands then.
  EXPECT_EQ(PixelAt({60, 50}), 0x0000FFu);
}

TEST_F(SvgAnimationPageTest, ADrawingShownAtAGivenTimeIsAtItsOwnTimeAndPlacedByTheElement) {
  AddFile("moving.svg", kMovingSquare);
  // The forced time replaces the clock, which is never advanced in this test. It is a global
  // setting and has to be taken back before the test ends.
  SvgSetForcedAnimationTime(1500);
  LoadUrl(AddFile("placed.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
                  "height='200'><animation xlink:href='moving.svg' width='100' height='200' begin='1s' "
                  "preserveAspectRatio='xMinYMin'/></svg>"));
  // Several rounds, since the outer drawing must load before the one it refers to can load and be
  // painted.
  for (int round = 0; round < 5; ++round) {
    Settle();
    WaitUntilLoaded();
  }
  // Half a second into its interval the square stands at x 50 of 200, the drawing scaled to half at the top.
  const uint32_t at_half = PixelAt({30, 25});
  // Where the square would be if its drawing still stood at time 0.
  const uint32_t at_start = PixelAt({5, 25});
  // Taken back before the checks, so that no outcome of them can leave the forced time set.
  SvgSetForcedAnimationTime(std::nullopt);
  EXPECT_EQ(at_half, 0x0000FFu);
  EXPECT_EQ(at_start, 0xFFFFFFu);
}

TEST_F(SvgAnimationPageTest, AnAnimationThatTheLoadHandlerAddsToAStillDrawingRuns) {
  // The drawing has no animation when it is first drawn; the one added then must still run.
  LoadUrl(AddFile("added.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' onload='add()'>"
                  "<rect id='r' width='100' height='100' fill='#00ff00'/><script>function add() {"
                  " var a = document.createElementNS('http://www.w3.org/2000/svg', 'set');"
                  " a.setAttribute('attributeName', 'fill'); a.setAttribute('to', '#0000ff');"
                  " a.setAttribute('begin', '0.2s'); document.getElementById('r').appendChild(a); }</script></svg>"));
  WaitUntilLoaded();
  Settle();
  // The added element begins only at 0.2 s, so the first picture is still green.
  EXPECT_EQ(PixelAt({50, 50}), 0x00FF00u);
  for (int frame = 0; frame < 5; ++frame) {
    clock_.Advance(100);
    Settle();
  }
  EXPECT_EQ(PixelAt({50, 50}), 0x0000FFu);
}

}  // namespace
}  // namespace torvi
