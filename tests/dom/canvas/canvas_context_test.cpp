/*
 * Evaluates small canvas scripts inside a loaded page and compares the text they leave, or the
 * pixels painted, with fixed expectations. Run builds the page around a script, the page evaluates
 * it and writes the result into paragraph `t`, and Run reads that back. Pixel checks look at the
 * page left by the latest Run, so they must follow it directly.
 */
#include "support/engine/page_test.h"

namespace torvi {
namespace {

struct ScriptCase {
  std::u16string_view script;
  std::string expected;
};

/// Each case runs on a fresh page with a canvas `cv` and its context `x`; the answer is the script's value, or the
/// code of what it threw.
class CanvasContextTest : public PageTest {
 protected:
  // The script sits in an element of a type that browsers do not execute, so its quotes need no
  // escaping; it must not contain a closing script tag. The page's own script evaluates it inside
  // a try block.
  std::string Run(std::u16string_view script) {
    LoadHtml(
        "<body style='margin: 0'><script>var early;</script><canvas id=c width=40 height=20></canvas><p id=t>-</p>"
        "<script id=s type='text/x-case'>" +
        ToUtf8(script) +
        "</script><script>"
        "var cv = document.getElementById('c'), x = cv.getContext('2d');"
        "var answer; try { answer = String(eval(document.getElementById('s').text)) }"
        "catch (e) { answer = 'code ' + e.code }"
        "document.getElementById('t').firstChild.data = answer;</script>");
    Settle();
    return ToUtf8(ById("t").GetTextContent());
  }
  std::string Code(std::u16string_view script) { return Run(script); }
};

TEST_F(CanvasContextTest, NewContextShowsTheDefaultState) {
  EXPECT_EQ(Run(u"[x.fillStyle, x.strokeStyle, x.globalAlpha, x.globalCompositeOperation, x.lineWidth, x.lineCap,"
                u" x.lineJoin, x.miterLimit, x.shadowOffsetX, x.shadowOffsetY, x.shadowBlur, x.shadowColor].join()"),
            "#000000,#000000,1,source-over,1,butt,miter,10,0,0,0,rgba(0, 0, 0, 0.0)");
  EXPECT_EQ(Run(u"String(cv.getContext('2d') == x && x.canvas == cv) + cv.getContext('webgl')"), "truenull");
}

TEST_F(CanvasContextTest, WritesKeepOnlyAcceptedValues) {
  // A refused write leaves the previous value. Alpha is read back in steps of 1/255: 0.5 gives
  // 127/255, or 0.498039. The second restore() finds nothing saved and changes nothing.
  const ScriptCase cases[] = {
      {u"x.globalAlpha = 0.5; x.globalAlpha", "0.4980392156862745"},
      {u"x.globalAlpha = 0.5; x.globalAlpha = 1.5; x.globalAlpha = -0.1; x.globalAlpha", "0.4980392156862745"},
      {u"x.lineWidth = 0; x.lineWidth = -3; x.lineWidth", "1"},
      {u"x.lineWidth = '4'; x.lineWidth", "4"},
      {u"x.lineCap = 'ROUND'; x.lineCap", "butt"},
      {u"x.globalCompositeOperation = 'lighter'; x.globalCompositeOperation", "lighter"},
      {u"x.fillStyle = 'rgba(255, 0, 0, 0.5)'; x.fillStyle", "rgba(255, 0, 0, 0.498039)"},
      {u"x.fillStyle = 'transparent'; x.fillStyle", "rgba(0, 0, 0, 0.0)"},
      {u"x.fillStyle = '#FF8000'; x.fillStyle = 'no colour'; x.fillStyle = 3; x.fillStyle", "#ff8000"},
      {u"x.save(); x.strokeStyle = 'red'; x.restore(); x.restore(); x.strokeStyle", "#000000"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

TEST_F(CanvasContextTest, BadArgumentsThrow) {
  EXPECT_EQ(Code(u"x.lineWidth = 'wide'"), "code 9");
  EXPECT_EQ(Code(u"x.fillRect(0, 0, -1, 1)"), "code 1");
  EXPECT_EQ(Code(u"x.arc(0, 0, 0, 0, 1, 0)"), "code 1");
  EXPECT_EQ(Code(u"x.moveTo(NaN, 0)"), "code 9");
  EXPECT_EQ(Run(u"try { x.fillRect.call(cv, 0, 0, 1, 1); 'no' } catch (e) { 'thrown' }"), "thrown");
}

TEST_F(CanvasContextTest, DrawingReachesThePixelsAndPathsHitTest) {
  // The path is moved by the translation but the tested point is not: the rectangle covers 10 to
  // 30 on both axes, so (5, 5) lies outside.
  EXPECT_EQ(Run(u"x.beginPath(); x.translate(10, 10); x.rect(0, 0, 20, 20);"
                u"String(x.isPointInPath(15, 15)) + x.isPointInPath(5, 5)"),
            "truefalse");
  EXPECT_EQ(Run(u"x.fillStyle = 'lime'; x.fillRect(0, 0, 10, 10); 'drawn'"), "drawn");
  // With no body margin, canvas and page coordinates agree. At x = 15 the canvas is still
  // transparent and the white page shows through.
  EXPECT_EQ(PixelAt({5, 5}), 0x00FF00u);
  EXPECT_EQ(PixelAt({15, 5}), 0xFFFFFFu);
  EXPECT_EQ(Run(u"var blank = cv.toDataURL(); x.fillStyle = 'red'; x.rect(0, 0, 5, 5); x.fill();"
                u"var u = cv.toDataURL(); String(u.indexOf('data:image/png;base64,') == 0) + (u != blank)"),
            "truetrue");
}

}  // namespace
}  // namespace torvi
