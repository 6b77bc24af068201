/*
 * Loads pages with an inline svg, lets a script exercise the SVG DOM and compares the one string
 * that the script leaves in the title. LoadSvg builds the page and runs the script as the body of
 * a function, whose return value becomes the title; the tests join their findings into that value.
 * An exception that escapes the script shows up in the title as well, so it fails the comparison
 * with its own text. Error codes are collected inside the scripts, where refusals are expected.
 * The fake clock serves the test that has to wait for a timer.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/engine/page_test.h"
#include "support/fake_clock.h"

namespace torvi {
namespace {

/// An XHTML page with an inline svg, whose script leaves its findings in the title.
class SvgElementTest : public PageTest {
 protected:
  // The script stands after the svg, so the elements exist when it runs, and it can use `root` and
  // $(id). It must return its result. The CDATA section lets it contain < and && unescaped, but
  // not the characters that close such a section; svg_content is parsed as XML and must be well
  // formed.
  void LoadSvg(std::string_view svg_content, std::string_view script) {
    // The title starts as "-", which remains if the script does not run at all. With no body
    // margin the svg begins at the page's corner, so screen boxes can be written down without an
    // offset.
    LoadHtml(std::string("<html xmlns='http://www.w3.org/1999/xhtml'><head><title>-</title></head>"
                         "<body style='margin: 0'><svg xmlns='http://www.w3.org/2000/svg' id='root' width='200' "
                         "height='200'>") +
                 std::string(svg_content) +
                 "</svg><script><![CDATA[var root = document.getElementById('root');"
                 "function $(id) { return document.getElementById(id); }"
                 "try { document.title = (function () {" +
                 std::string(script) + "})(); } catch (e) { document.title = 'threw ' + e; }]]></script></body></html>",
             "xhtml");
  }

  FakeClock clock_;
};

// A circle has a box but no timing methods, a set element the reverse, and an element that has no
// class of its own here, vkern, is a plain SVGElement with neither. The first two errors are
// writes to read-only properties, code 7; the constructor call and both moveFocus calls are not
// supported, code 9.
TEST_F(SvgElementTest, ClassesChooseTheirPrototypeAndMethodGroups) {
  LoadSvg("<circle id='c' r='2'/><set id='s' attributeName='x' to='1'/>",
          "var ns = 'http://www.w3.org/2000/svg';"
          "var c = $('c'), other = document.createElementNS(ns, 'vkern'), made = document.createElementNS(ns, 'rect');"
          "var errors = [], s = $('s'); s.id = 'timed';"
          "try { root.currentTranslate = null; } catch (e) { errors.push(e.code); }"
          "try { s.isPaused = true; } catch (e) { errors.push(e.code); }"
          "try { new SVGRectElement(); } catch (e) { errors.push(e.code); }"
          "try { root.moveFocus(root.NAV_NEXT); } catch (e) { errors.push(e.code); }"
          "try { root.moveFocus(12); } catch (e) { errors.push(e.code); }"
          "return [String(c), typeof c.getBBox, typeof c.beginElement, String(other), typeof other.getBBox,"
          "  String(made), typeof s.beginElement, typeof s.getBBox, root.NAV_UP, SVGSVGElement.NAV_UP,"
          "  c.NAV_UP, root.currentTranslate === root.currentTranslate, c.id, document.getElementById('timed').id,"
          "  c.getBBox === SVGCircleElement.prototype.getBBox, errors,"
          "  document.implementation.hasFeature('http://www.w3.org/TR/SVG11/feature#Shape', '1.1'),"
          "  document.implementation.hasFeature('http://www.w3.org/TR/SVG11/feature#Shape', '1.2')].join();");
  // join() flattens the inner array of errors and prints undefined as nothing. The gap after "4,4"
  // is therefore c.NAV_UP: the constants belong to the svg element and its constructor, not to a
  // circle.
  EXPECT_EQ(Title(),
            "[object SVGCircleElement],function,undefined,[object SVGElement],undefined,[object SVGRectElement],"
            "function,undefined,4,4,,true,c,timed,true,7,7,9,9,9,true,false");
}

// Under translate(7,3) scale(2), y 6 becomes 3 + 2 * 6 = 15 and the size 10 by 20 becomes 20 by
// 40. A quarter turn maps (x, y) to (-y, x), so the second box covers x from -20 to 0 and y from 0
// to 10. The flattened element keeps its box in user space, where its own parent's transform does
// not count.
TEST_F(SvgElementTest, BoxesAreInUserSpaceAndGoForwardToTheScreen) {
  // The scale must not be undone: the screen box of a box of 10 at 5 under scale 2 and a shift of 7 starts at 17.
  LoadSvg(
      "<g transform='translate(7,3) scale(2)'><rect id='r' x='5' y='6' width='10' height='20'/></g>"
      "<g transform='rotate(90)'><rect id='turned' width='10' height='20'/></g>"
      "<g transform='scale(0)'><rect id='flat' width='10' height='20'/></g>",
      "function box(b) { return b ? [b.x, b.y, b.width, b.height].join(' ') : 'none'; }"
      "var m = $('r').getScreenCTM();"
      "return [box($('r').getBBox()), box($('r').getScreenBBox()), box($('turned').getScreenBBox()),"
      "  box($('flat').getBBox()), box($('flat').getScreenBBox()), m.getComponent(0), m.getComponent(4),"
      "  m.getComponent(5)].join('|');");
  // A transform that flattens the element leaves it no box on the screen.
  EXPECT_EQ(Title(), "5 6 10 20|17 15 20 40|-20 0 20 10|0 0 10 20|none|2|7|3");
}

// A child of a switch is measured only when the switch draws it: one that passes before it leaves it without a box.
TEST_F(SvgElementTest, ASwitchChildThatAnEarlierOneLeavesOutHasNoBox) {
  LoadSvg(
      "<rect id='before' x='3' width='4' height='4'/>"
      "<switch><rect id='first' width='5' height='5'/><rect id='second' width='7' height='7'/></switch>",
      "function box(id) { var b = $(id).getBBox(); return b.x + ' ' + b.width; }"
      "return [box('second'), box('first'), box('before')].join('|');");
  // The undrawn child gives an empty box, not null, or reading b.x would have thrown. The
  // rectangle outside the switch is there to show that only the switch's children are affected.
  EXPECT_EQ(Title(), "0 0|0 5|3 4");
}

// The pieces of a text are measured by the glyphs that their characters became, nested pieces' included.
TEST_F(SvgElementTest, PiecesOfATextHaveTheBoxOfTheirGlyphs) {
  // The boxes in the variables are taken before the text of `one` changes and do not follow the
  // change: `one.width` still holds the old width when the new one is compared with it. Font
  // metrics differ between systems, so most checks compare boxes with each other instead of with
  // fixed numbers.
  LoadSvg(
      "<defs><text id='named'>ref</text></defs>"
      "<text id='t' transform='translate(10,0)' y='50' font-size='20'>ab<tspan id='one'>cd</tspan>"
      "<tspan id='far' x='100'>ef<tspan id='inner' font-size='40'>G</tspan></tspan>"
      "<tspan id='gone' display='none'>hid</tspan><a id='link'>ij</a><tref id='ref' xlink:href='#named' "
      "xmlns:xlink='http://www.w3.org/1999/xlink'/><tspan id='empty'/></text>",
      "function b(id) { return $(id).getBBox(); }"
      "function shown(r) { return r.width > 0 && r.height > 0; }"
      "function holds(o, i) { return o.x <= i.x && o.y <= i.y && o.x + o.width >= i.x + i.width &&"
      "  o.y + o.height >= i.y + i.height; }"
      "var t = b('t'), one = b('one'), far = b('far'), inner = b('inner'), link = b('link'), ref = b('ref'),"
      "  screen = $('far').getScreenBBox();"
      "$('one').firstChild.data = 'cdcd';"
      "var longer = b('one').width > one.width * 1.5;"
      "return [longer, shown(one), shown(link), shown(ref), one.y < 50 && one.y + one.height > 50,"
      "  far.x, screen.x, holds(far, inner) && inner.height > one.height, holds(t, one) && holds(t, far),"
      "  link.x >= far.x + far.width && ref.x >= link.x + link.width, b('gone').width, b('empty').width,"
      "  $('inner').getScreenCTM().getComponent(4)].join();");
  // The 100 is the x given for `far`, in user space; on the screen the shift of 10 is added,
  // giving 110, and the same 10 is the last value, read from the matrix. Pieces that are empty or
  // not displayed have the width 0.
  EXPECT_EQ(Title(), "true,true,true,true,true,100,110,true,true,true,0,0,10");
}

// Covers three kinds of answer: the value given, the default where the attribute is missing or out
// of range, and nothing where the trait cannot be read that way.
TEST_F(SvgElementTest, TraitsReadBaseValuesLacunaeAndStyle) {
  LoadSvg(
      "<rect id='r' x='1' width='2cm' height='-4' fill='#00ff80' style='stroke: blue'/>"
      "<stop id='s' offset='1.5'/><animateMotion id='m'/><animate id='a'/><text id='t'>Hi<tspan>!</tspan></text>",
      "var r = $('r'), color = r.getRGBColorTrait('fill'), stroke = r.getRGBColorPresentationTrait('stroke');"
      "return [root.getTrait('zoomAndPan'), $('m').getTrait('calcMode'), $('a').getTrait('calcMode'),"
      "  r.getFloatTrait('x'), r.getFloatTrait('y'), r.getFloatTrait('width'), r.getFloatTrait('height'),"
      "  $('s').getFloatTrait('offset'), r.getTrait('fill'), r.getTraitNS(null, 'x'), r.getFloatTrait('X'),"
      "  [color.red, color.green, color.blue].join(' '), [stroke.red, stroke.green, stroke.blue].join(' '),"
      "  r.getPresentationTrait('stroke'), r.getTrait('#text'), $('t').getTrait('#text'),"
      "  r.getMatrixTrait('transform').getComponent(0), r.getFloatTrait('fill')].join();");
  // The height of -4 reads as 0 and the offset of 1.5 as 1. Gaps stand for the reads without an
  // answer: a width with a unit read as a float, the name X in the wrong case, the text of a rect,
  // and a colour read as a float. The text trait of `t` includes that of its tspan, hence "Hi!".
  EXPECT_EQ(Title(), "magnify,paced,linear,1,0,,0,1,rgb(0, 255, 128),1,,0 255 128,0 0 255,rgb(0, 0, 255),,Hi!,1,");
}

// A trait reads the value as the engine holds it, in its own printed form, whatever the spelling of the attribute.
TEST_F(SvgElementTest, TraitsReadTheirValuesPrintedNotTheAttributeText) {
  LoadSvg(
      "<g id='g' transform='translate(10,20) rotate(45,10,10)'/><rect id='r' x='05' y='1e1' width='10' height='1'/>"
      "<polygon id='p' points='0,0  10,10'/>",
      "return [$('g').getTrait('transform'), $('r').getTrait('x'), $('r').getTrait('y'), $('p').getTrait('points'),"
      "  $('g').getAttribute('transform')].join('|');");
  // The last value is the attribute itself, which keeps its original spelling after the trait has
  // been read.
  EXPECT_EQ(Title(), "translate(10 20) rotate(45 10 10)|5|10|0 0 10 10|translate(10,20) rotate(45,10,10)");
}

// A presentation attribute reads as the style computes it, where a rule can override what the element gives; fill on
// an animation is the animation's own attribute.
TEST_F(SvgElementTest, PresentationAttributesReadAsTheirComputedValue) {
  LoadSvg(
      "<rect id='r' width='5' height='5' fill='red' style='fill: blue' display='block' stroke-width='-3'/>"
      "<animate id='a' attributeName='x' dur='1s'/><set id='s' attributeName='x' to='1' fill='freeze'/>",
      "var r = $('r');"
      "return [r.getTrait('fill'), r.getTrait('display'), r.getFloatTrait('stroke-width'), $('a').getTrait('fill'),"
      "  $('s').getTrait('fill')].join('|');");
  // The style's blue wins over the attribute's red, the display of block reads as inline, and the
  // negative stroke width as the initial 1. For the two animations, "remove" is the default of
  // their own fill and "freeze" the value given.
  EXPECT_EQ(Title(), "rgb(0, 0, 255)|inline|1|remove|freeze");
}

TEST_F(SvgElementTest, AnimatedPresentationTraitsReadTheirBaseValueAsTraits) {
  // The animation makes every fill blue; a trait reads the computed fill of what the document gives, inherited or
  // own, and a presentation trait what is shown now.
  const std::string blue = "<animate attributeName='fill' from='blue' to='blue' dur='10s'/>";
  // With `from` and `to` both blue, the animated colour is the same at any time within the ten
  // seconds, so the seek to 1 s need only land inside them.
  LoadSvg("<g id='g' fill='red'>" + blue + "<rect id='inner' width='5' height='5'/></g>" +
              "<rect id='bare' width='5' height='5'>" + blue + "</rect>" +
              "<rect id='own' width='5' height='5' fill='red'>" + blue + "</rect>",
          "root.setCurrentTime(1); var out = [], ids = ['g', 'inner', 'bare', 'own'];"
          "for (var i = 0; i < ids.length; ++i)"
          "  out.push(ids[i] + ' ' + $(ids[i]).getTrait('fill') + ' ' + $(ids[i]).getPresentationTrait('fill'));"
          "return out.join('|');");
  // The rect `inner` has no fill or animation of its own: it inherits red as its base value and
  // blue as what is shown. For `bare` no fill is given anywhere, so its base value is the initial
  // black.
  EXPECT_EQ(Title(),
            "g rgb(255, 0, 0) rgb(0, 0, 255)|inner rgb(255, 0, 0) rgb(0, 0, 255)|bare rgb(0, 0, 0) rgb(0, 0, 255)|"
            "own rgb(255, 0, 0) rgb(0, 0, 255)");
}

TEST_F(SvgElementTest, ANavigationTraitIntoAnotherDocumentReadsAsAuto) {
  // Covers a target in the same document, one in another document, a keyword and a missing
  // attribute, so that the "auto" for the foreign target can be set beside the one for no value at
  // all.
  LoadSvg(
      "<rect id='r' width='5' height='5' nav-right='url(#q)' nav-left='url(other.svg#q)' nav-up='self'/>"
      "<rect id='q' width='5' height='5'/>",
      "var r = $('r');"
      "return [r.getTrait('nav-right'), r.getTrait('nav-left'), r.getTrait('nav-up'), r.getTrait('nav-down'),"
      "  r.getPresentationTrait('nav-left')].join('|');");
  EXPECT_EQ(Title(), "url(#q)|auto|self|auto|auto");
}

// Out of range means back to the default, not to the nearest limit. The audio level of -1 shows
// the difference: it reads as 1, where clamping would give 0. The float trait and the presentation
// trait must agree on this.
TEST_F(SvgElementTest, PresentationNumbersOutOfTheirRangeReadAsTheirDefaults) {
  LoadSvg(
      "<rect id='r' width='5' height='5' stroke-width='-2' stroke-miterlimit='0.5' audio-level='3'/>"
      "<rect id='q' width='5' height='5' audio-level='-1'/>",
      "var r = $('r'), q = $('q'), out = [];"
      "var names = ['stroke-width', 'stroke-miterlimit', 'audio-level'];"
      "for (var i = 0; i < names.length; ++i)"
      "  out.push(names[i] + ' ' + r.getFloatPresentationTrait(names[i]) + ' ' + r.getFloatTrait(names[i]));"
      "out.push('audio-level ' + q.getFloatPresentationTrait('audio-level'));"
      "return out.join('|');");
  EXPECT_EQ(Title(), "stroke-width 1 1|stroke-miterlimit 4 4|audio-level 1 1|audio-level 1");
}

// Each write is read back through getAttribute, so the test sees the text that was stored: the
// matrix as a matrix() list and the colour in hexadecimal, with 16 as the final "10".
TEST_F(SvgElementTest, TraitWritesStoreAttributesOrRefuse) {
  LoadSvg(
      "<rect id='r' width='50%' height='5' transform='scale(2)'/><text id='t'>old</text>",
      "var r = $('r'), errors = [];"
      "r.setFloatTrait('width', 12.5);"
      "r.setMatrixTrait('transform', root.createSVGMatrixComponents(1, 0, 0, 1, 4, 5));"
      "var rgb = root.createSVGRGBColor(255, 0, 16); r.setRGBColorTrait('fill', rgb);"
      "r.setTrait('id', 'renamed');"
      "try { r.setFloatTrait('width', Infinity); } catch (e) { errors.push(e.code); }"
      "try { r.setFloatTrait('widht', 1); } catch (e) { errors.push(e.code); }"
      "try { r.setTrait('height', 'lots'); } catch (e) { errors.push(e.code); }"
      "try { r.setFloatTrait('fill', 1); } catch (e) { errors.push(e.code); }"
      "var unchanged = r.setRectTrait('fill', root.createSVGMatrixComponents(1, 0, 0, 1, 0, 0));"
      "$('t').setTrait('#text', 'new');"
      "return [r.getAttribute('width'), r.getAttribute('transform'), r.getAttribute('fill'), r.getAttribute('height'),"
      "  document.getElementById('renamed') === r, typeof unchanged, errors, $('t').textContent,"
      "  $('t').childNodes.length].join('|');");
  // Infinity is refused with code 17; the misspelt name, the height that is no number and the
  // float for a colour with 9. A refused write leaves the attribute as it was: the height is still
  // 5 and the width 12.5. Passing a matrix as a rectangle neither throws nor changes the fill.
  EXPECT_EQ(Title(), "12.5|matrix(1,0,0,1,4,5)|#ff0010|5|true|undefined|17,9,9,9|new|1");
}

TEST_F(SvgElementTest, ValueObjectsComputeAndCheckTheirArguments) {
  // The matrix methods with an m in front change the matrix they are called on and also return it,
  // so `t` can be assigned from the chained call.
  LoadSvg(
      "",
      "var out = [], m = root.createSVGMatrixComponents(1, 0, 0, 1, 0, 0);"
      "m.mRotate(90); out.push(parts(m, 4));"
      "var t = root.createSVGMatrixComponents(2, 0, 0, 2, 10, 20).mTranslate(1, 1);"
      "out.push(t.getComponent(4) + ' ' + t.getComponent(5) + ' ' + t.getComponent(4.9));"
      "var swap = root.createSVGMatrixComponents(0, 1, 1, 0, 0, 0).inverse();"
      "out.push(parts(swap, 4));"
      "function parts(m, n) { var a = []; for (var i = 0; i < n; ++i) a.push(m.getComponent(i)); return a.join(' '); }"
      "function code(f) { try { f(); return 'none'; } catch (e) { return e.code; } }"
      "out.push(code(function () { root.createSVGMatrixComponents(0, 0, 0, 0, 0, 0).inverse(); }));"
      "out.push(code(function () { m.getComponent(6); }), code(function () { m.getComponent(-1); }),"
      "  code(function () { m.getComponent(5.5); }));"
      "out.push(code(function () { m.mTranslate('1', '2'); }));"
      "out.push(code(function () { root.createSVGMatrixComponents(1, 0, 0, 1, NaN, 0); }));"
      "var c = root.createSVGRGBColor(1, 2, 3); c.red = 300; c.green = '7'; out.push(c.red + ' ' + c.green);"
      "var p = root.createSVGPath(); p.moveTo(1, 2); p.lineTo(3, 4); p.curveTo(5, 6, 7, 8, 9, 10);"
      "out.push(p.numberOfSegments, p.getSegment(2), p.getSegmentParam(2, 4),"
      "  p.MOVE_TO, code(function () { p.getSegment(3); }), code(function () { p.numberOfSegments = 1; }));"
      "var pt = root.createSVGPoint(); pt.x = 3; var r = root.createSVGRect(); r.width = 4;"
      "out.push(pt.x + ' ' + pt.y, r.width, String(pt), typeof SVGPoint.prototype, "
      "SVGException.SVG_MATRIX_NOT_INVERTABLE);"
      "return out.join('|');");
  // mTranslate(1, 1) on a scale of 2 with offsets 10 and 20 gives 2 + 10 = 12 and 2 + 20 = 22. An
  // index is cut to a whole number, so 4.9 reads component 4, but the range is checked first: 5.5
  // is refused although it would be cut to 5. A colour component wraps at 256, so 300 becomes 44.
  // Parameter 4 of the curve is the fifth of its six numbers, 9.
  EXPECT_EQ(Title(), "0 1 -1 0|12 22 12|0 1 1 0|2|1|1|1|6|9|44 7|3|67|9|77|1|7|3 0|4|[object SVGPoint]|object|2");
}

TEST_F(SvgElementTest, ScriptsSeekPauseAndBeginAnimations) {
  LoadSvg(
      "<rect id='r' width='10' height='10'>"
      "<animate id='a' attributeName='width' from='10' to='110' dur='10s' begin='indefinite' fill='freeze'/>"
      "</rect>",
      "root.setCurrentTime(2.5); return '' + root.getCurrentTime();");
  EXPECT_EQ(Title(), "2.5");
  // Each call loads the page afresh, so a script starts with the document time at zero and an
  // animation that has not begun. With begin='indefinite' it starts only when the script asks for
  // it.
  const auto run = [&](std::string_view script) {
    LoadSvg(
        "<rect id='r' width='10' height='10'>"
        "<animate id='a' attributeName='width' from='10' to='110' dur='10s' begin='indefinite' fill='freeze'/>"
        "</rect>",
        script);
    return Title();
  };
  // Not begun: the base value; begun at 1 s and seen at 3 s: a fifth of the way.
  EXPECT_EQ(
      run("var before = $('r').getFloatPresentationTrait('width');"
          "root.setCurrentTime(1); $('a').beginElement(); root.setCurrentTime(3);"
          "return before + ' ' + $('r').getFloatPresentationTrait('width') + ' ' + $('r').getFloatTrait('width');"),
      "10 30 10");
  // beginElementAt(2) at 1 s starts the animation at 3 s, so at 4 s it is one second in: 10 + 10 =
  // 20. It is ended there, and fill='freeze' holds the 20 at 9 s. Had it run on, the width would
  // be 70; without the freeze it would be back at 10.
  EXPECT_EQ(run("root.setCurrentTime(1); $('a').beginElementAt(2); root.setCurrentTime(4);"
                "var w = $('r').getFloatPresentationTrait('width'); $('a').endElementAt(0); root.setCurrentTime(9);"
                "return w + ' ' + Math.round($('r').getFloatPresentationTrait('width'));"),
            "20 20");
  // The time is read after pausing and must still be the one that was sought.
  EXPECT_EQ(run("root.setCurrentTime(2); root.pauseElement(); var paused = root.isPaused;"
                "return paused + ' ' + root.getCurrentTime();"),
            "true 2");
}

// The result is read in a timer, so zoom events that arrive only after the script has returned are
// counted too. The title says "waiting" until that timer replaces it.
TEST_F(SvgElementTest, AScriptThatZoomsTheDrawingIsHeardAsAZoom) {
  LoadSvg("",
          "var heard = [];"
          "root.addEventListener('SVGZoom', function (e) { heard.push(e.type); }, false);"
          "root.currentScale = 2; root.currentRotate = 30; root.currentScale = 0.5;"
          "setTimeout(function () { document.title = heard.join(' '); }, 0); return 'waiting';");
  // Lets the timer run. Two of the three assignments change the scale, and each of those gives one
  // event.
  clock_.Advance(10);
  // A turn is no zoom.
  EXPECT_EQ(Title(), "SVGZoom SVGZoom");
}

}  // namespace
}  // namespace torvi
