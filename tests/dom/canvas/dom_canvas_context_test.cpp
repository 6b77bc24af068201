#include "support/engine/page_test.h"
#include "support/engine/script_case.h"

namespace torvi {
namespace {

/// Each case runs on a fresh page with a canvas `cv` and its context `x`; the answer is the script's value, or the
/// code of what it threw.
class CanvasContextTest : public PageTest {
 protected:
  /// `markup` comes before the canvas.
  std::string Run(std::u16string_view script, const std::string& markup = {}, bool await_answer = true) {
    LoadHtml("<body style='margin: 0'>" + markup +
             "<script>var early;</script><canvas id=c width=40 height=20></canvas><p id=t>-</p>"
             "<script id=s type='text/x-case'>" +
             ToUtf8(script) +
             "</script><script>"
             "var cv = document.getElementById('c'), x = cv.getContext('2d');"
             "var answer; try { answer = String(eval(document.getElementById('s').text)) }"
             "catch (e) { answer = 'code ' + e.code }"
             "document.getElementById('t').firstChild.data = answer;</script>");
    // Long scripts run in slices: the answer is awaited, except for scripts that are meant to give none.
    if (await_answer) RunMessagesUntil([&] { return ToUtf8(ById("t").GetTextContent()) != "-"; }, 120'000);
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
  EXPECT_EQ(Run(u"x.beginPath(); x.translate(10, 10); x.rect(0, 0, 20, 20);"
                u"String(x.isPointInPath(15, 15)) + x.isPointInPath(5, 5)"),
            "truefalse");
  EXPECT_EQ(Run(u"x.fillStyle = 'lime'; x.fillRect(0, 0, 10, 10); 'drawn'"), "drawn");
  EXPECT_EQ(PixelAt({5, 5}), 0x00FF00u);
  EXPECT_EQ(PixelAt({15, 5}), 0xFFFFFFu);
  EXPECT_EQ(Run(u"var blank = cv.toDataURL(); x.fillStyle = 'red'; x.rect(0, 0, 5, 5); x.fill();"
                u"var u = cv.toDataURL(); String(u.indexOf('data:image/png;base64,') == 0) + (u != blank)"),
            "truetrue");
}

// A 10 by 10 PNG, red in its left half and blue in its right.
constexpr char kHalvesPng[] =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAoAAAAKCAYAAACNMs+9AAAAF0lEQVR42mP4z8DwHx1jEfrPMKqQvgoBLyfHOQdoTY4A"
    "AAAASUVORK5CYII=";

/// The pixel (x, y) of `cv` as "r,g,b,a".
constexpr std::u16string_view kPixelFunction =
    u"function px(x, y) { var i = cv.getContext('2d').getImageData(x, y, 1, 1).data;"
    u" return [i[0], i[1], i[2], i[3]].join(); }";

std::u16string WithPixels(std::u16string_view script) {
  return std::u16string(kPixelFunction) + std::u16string(script);
}

TEST_F(CanvasContextTest, ImageDataHoldsPlainBytes) {
  const ScriptCase cases[] = {
      {u"var d = new ImageData(2, 2).data; d.length + ':' + Array.prototype.join.call(d, '')", "16:0000000000000000"},
      {u"typeof ImageData(0, 2)", "undefined"},
      {u"var d = new ImageData(1, 1).data; d[0] = 300; d[1] = -5; d[2] = 12.9; d[3] = '7'; d.length = 4;"
       u"[d[0], d[1], d[2], d[3], d.length, d[4]].join()",
       "255,0,12,7,4,"},
      {u"var i = x.getImageData(0, 0, 1.5, 1); i.width + 'x' + i.height", "1x1"},
      {u"x.getImageData(0, 0, 0.9, 5)", "code 1"},
      {u"x.fillStyle = 'red'; x.fillRect(0, 0, 10, 10); var d = x.getImageData(-1, -1, 3, 3).data;"
       u"d.length + ':' + Array.prototype.slice.call(d, 0, 12).join('') + ':' + [d[16], d[17], d[18], d[19]].join()",
       "36:000000000000:255,0,0,255"},
      // The pixels are replaced as they stand: no alpha, no clip, no blending.
      {u"x.globalAlpha = 0.5; x.rect(30, 0, 5, 5); x.clip(); var i = new ImageData(1, 1);"
       u"i.data[0] = 10; i.data[1] = 20; i.data[2] = 30; i.data[3] = 40; x.putImageData(i, 2, 3);"
       u"px(2, 3) + '/' + px(3, 3)",
       "10,20,30,40/0,0,0,0"},
      // Setting the size, even to the one it has, clears the pixels and the drawing state.
      {u"x.fillStyle = 'red'; x.fillRect(0, 0, 5, 5); cv.width = cv.width; px(1, 1) + ' ' + x.fillStyle",
       "0,0,0,0 #000000"},
      {u"x.putImageData(new ImageData(50, 50), -45, -45); x.putImageData(new ImageData(1, 1), 1e10, 0); 'kept'",
       "kept"},
      // Other objects are read as pixel data by a script of their own, while this one waits.
      {u"x.putImageData({}, 0, 0)", "code 17"},
      {u"x.putImageData({width: 1, height: 1, data: [255, 0, 0]}, 0, 0)", "code 17"},
      {u"x.putImageData({width: 1, height: 1, data: [255, 0, 0, 255]}, 3, 4); px(3, 4)", "255,0,0,255"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(WithPixels(c.script)), c.expected) << ToUtf8(c.script);
}

TEST_F(CanvasContextTest, GradientsFillAlongTheirGeometry) {
  const ScriptCase cases[] = {
      {u"x.createLinearGradient(0, 0, 1, 1).addColorStop(1.5, 'red')", "code 1"},
      {u"x.createLinearGradient(0, 0, 1, 1).addColorStop(1.5, 'no colour')", "code 12"},
      {u"x.createRadialGradient(0, 0, -1, 0, 0, 1)", "code 1"},
      {u"var g = x.createLinearGradient(0, 0, 40, 0); x.fillStyle = g; var same = x.fillStyle === g; x.save();"
       u"x.fillStyle = 'red'; x.restore(); same + ',' + (x.fillStyle === g) + ',' + g",
       "true,true,[object CanvasGradient]"},
      // Across and along: a vertical gradient is the same colour all along each row.
      {u"var g = x.createLinearGradient(0, 0, 0, 20); g.addColorStop(0, '#000'); g.addColorStop(1, '#fff');"
       u"x.fillStyle = g; x.fillRect(0, 0, 40, 20); px(0, 4) + '/' + px(39, 4) + '/' + px(20, 15)",
       "56,56,56,255/56,56,56,255/197,197,197,255"},
      // A first radius larger than the second mirrors the stops.
      {u"function draw(r0, r1, a, b) { var g = x.createRadialGradient(20, 10, r0, 20, 10, r1);"
       u" g.addColorStop(0, a); g.addColorStop(1, b); x.fillStyle = g; x.fillRect(0, 0, 40, 20);"
       u" return Array.prototype.join.call(x.getImageData(0, 0, 40, 20).data) }"
       u"String(draw(15, 3, 'red', 'blue') == draw(3, 15, 'blue', 'red'))",
       "true"},
      {u"var g = x.createLinearGradient(0, 0, 40, 0); x.fillStyle = g; g.addColorStop(0, 'lime');"
       u"x.fillRect(0, 0, 40, 20); px(30, 5)",
       "0,255,0,255"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(WithPixels(c.script)), c.expected) << ToUtf8(c.script);
}

TEST_F(CanvasContextTest, ImagesAndCanvasesDrawAndMakePatterns) {
  const std::string image = std::string("<img id=i src='") + kHalvesPng + "'>";
  const ScriptCase cases[] = {
      {u"var i = document.getElementById('i'); x.drawImage(i, 0, 0); px(2, 2) + '/' + px(7, 7) + '/' + px(12, 2)",
       "255,0,0,255/0,0,255,255/0,0,0,0"},
      {u"x.drawImage(document.getElementById('i'), 0, 0, 20, 10); px(8, 5) + '/' + px(12, 5)",
       "255,0,0,255/0,0,255,255"},
      {u"x.drawImage(document.getElementById('i'), 5, 0, 5, 10, 0, 0, 10, 10); px(1, 1)", "0,0,255,255"},
      {u"x.drawImage(document.getElementById('i'), 5, 0, 6, 10, 0, 0, 6, 10)", "code 1"},
      {u"typeof x.drawImage(document.getElementById('i'), 0, 0, 1)", "undefined"},
      {u"x.drawImage(document.getElementById('t'), 0, 0)", "code 17"},
      {u"x.drawImage(5, 0, 0)", "code 17"},
      // Something other than an object first is a mismatch before the count of arguments is looked at.
      {u"x.drawImage(5, 0)", "code 17"},
      {u"x.createPattern(null)", "code 17"},
      // No argument is converted: a number written as text is refused, and a pattern needs its repetition.
      {u"try { x.drawImage(document.getElementById('i'), '0', 0); 'drawn' } catch (e) { e.code }", "6"},
      {u"try { x.createPattern(document.getElementById('i')); 'made' } catch (e) { e.code }", "6"},
      {u"x.createPattern(document.getElementById('i'), 'Repeat')", "code 12"},
      {u"var p = x.createPattern(document.getElementById('i'), null); x.fillStyle = p;"
       u"x.fillRect(0, 0, 40, 20); (x.fillStyle === p) + ':' + px(12, 2) + '/' + px(17, 12)",
       "true:255,0,0,255/0,0,255,255"},
      {u"var p = x.createPattern(document.getElementById('i'), 'no-repeat'); x.fillStyle = p;"
       u"x.fillRect(0, 0, 40, 20); px(2, 2) + '/' + px(12, 2)",
       "255,0,0,255/0,0,0,0"},
      // A pattern of a canvas keeps the pixels of the moment it was made; drawing a canvas shows its latest.
      {u"var c2 = document.createElement('canvas'); c2.width = 4; c2.height = 4; var y = c2.getContext('2d');"
       u"y.fillStyle = 'lime'; y.fillRect(0, 0, 4, 4); var p = x.createPattern(c2, 'repeat');"
       u"y.fillStyle = 'red'; y.fillRect(0, 0, 4, 4); x.fillStyle = p; x.fillRect(0, 0, 10, 10);"
       u"x.drawImage(c2, 20, 0); px(5, 5) + '/' + px(21, 1)",
       "0,255,0,255/255,0,0,255"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(WithPixels(c.script), image), c.expected) << ToUtf8(c.script);
  // An SVG file shown as a picture is drawn at its own size.
  AddFile("square.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
          "fill='lime'/></svg>");
  EXPECT_EQ(Run(WithPixels(u"x.drawImage(document.getElementById('v'), 0, 0); px(9, 9) + '/' + px(10, 10)"),
                "<img id=v src=square.svg>"),
            "0,255,0,255/0,0,0,0");
  // An image of the page's own (data:) origin leaves the canvas readable.
  EXPECT_EQ(Run(u"x.drawImage(document.getElementById('i'), 0, 0); cv.toDataURL().slice(0, 15)", image),
            "data:image/png;");
}

TEST_F(CanvasContextTest, SvgDrawingsAreRenderedAtTheSizeTheyAreDrawnAt) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body><svg id='s' xmlns='http://www.w3.org/2000/svg' width='10' "
      "height='10' viewBox='0 0 1 1'><rect width='1' height='1' fill='lime'/></svg><canvas id='c' width='40' "
      "height='20'></canvas><p id='t'>-</p><script><![CDATA[ window.onload = function () {"
      "var x = document.getElementById('c').getContext('2d'), s = document.getElementById('s');"
      "function px(a, b) { var d = x.getImageData(a, b, 1, 1).data; return [d[0], d[1], d[2], d[3]].join() }"
      "x.drawImage(s, 0, 0); var r = [px(9, 9), px(10, 10)]; x.drawImage(s, 20, 0, 20, 20); r.push(px(39, 19));"
      "x.fillStyle = x.createPattern(s, 'no-repeat'); x.translate(0, 10); x.fillRect(0, 0, 20, 10);"
      "r.push(px(9, 19), px(11, 19));"
      // A shape inside the drawing has no drawing of its own: nothing is drawn, and nothing thrown.
      "var shape = s.firstChild; r.push(String(x.drawImage(shape, 0, 0)), String(x.createPattern(shape, 'repeat')));"
      "document.getElementById('t').firstChild.data = r.join(' ') } ]]></script>"
      "</body></html>",
      "xhtml");
  Settle();
  EXPECT_EQ(ToUtf8(ById("t").GetTextContent()),
            "0,255,0,255 0,0,0,0 0,255,0,255 0,255,0,255 0,0,0,0 undefined undefined");
}

TEST_F(CanvasContextTest, GameContextSharesThePixels) {
  const ScriptCase cases[] = {
      {u"var g = cv.getContext('torvi-2dgame'); x.fillStyle = '#f00'; x.fillRect(0, 0, 10, 10);"
       u"[g === cv.getContext('torvi-2dgame'), g.canvas === cv, g.getPixel(5, 5), g.getPixel(-1, 0)].join()",
       "true,true,#ff0000,rgba(0, 0, 0, 0.0)"},
      {u"var g = cv.getContext('torvi-2dgame'); g.setPixel(2.9, 3.9, 'lime'); g.setPixel(4, 4, 'nothing');"
       u"px(2, 3) + '/' + px(4, 4)",
       "0,255,0,255/0,0,0,0"},
      // Whole pixels: (0.9, 0.9) is tested as (0, 0).
      {u"var g = cv.getContext('torvi-2dgame'); x.rect(-0.6, -0.6, 1, 1);"
       u"[g.checkCollision(0.9, 0.9), x.isPointInPath(0.9, 0.9), g.checkCollision(1, 0)].join()",
       "true,false,false"},
      {u"var g = cv.getContext('torvi-2dgame'); try { g.getPixel.call(x, 0, 0); 'no' } catch (e) { 'thrown' }",
       "thrown"},
      {u"var g = cv.getContext('torvi-2dgame'); try { x.fillRect.call(g, 0, 0, 1, 1); 'no' } catch (e) { 'thrown' }",
       "thrown"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(WithPixels(c.script)), c.expected) << ToUtf8(c.script);
}

// Numbers far beyond any canvas, sizes past the limits and degenerate geometry: each call ends at once with a
// plain answer, and the canvas stays usable.
TEST_F(CanvasContextTest, HostileCallsEndCleanly) {
  // Each case ends by drawing one pixel, to show that the canvas still works.
  const std::u16string_view after =
      u"function after() { x.setTransform(1, 0, 0, 1, 0, 0); x.globalCompositeOperation = 'copy';"
      u" x.fillStyle = 'lime'; x.fillRect(0, 0, 1, 1); return px(0, 0) }";
  const ScriptCase cases[] = {
      {u"x.getImageData(2e9, -2e9, 2, 2).data.length + ':' + after()", "16:0,255,0,255"},
      {u"x.putImageData(new ImageData(3, 3), 2e9, -2e9); x.putImageData(new ImageData(3, 3), -2147483648, 0); after()",
       "0,255,0,255"},
      {u"var g = x.createLinearGradient(-1e38, 0, 1e38, 1e38); g.addColorStop(0, 'red'); x.fillStyle = g;"
       u"x.fillRect(0, 0, 40, 20); g = x.createRadialGradient(0, 0, 1e38, 3e38, 1e38, 3e38); g.addColorStop(1, 'red');"
       u"x.fillStyle = g; x.fillRect(0, 0, 40, 20); g = x.createRadialGradient(0, 0, 0, 0, 0, 0);"
       u"g.addColorStop(1, 'red'); x.fillStyle = g; x.fillRect(0, 0, 40, 20); after()",
       "0,255,0,255"},
      {u"var g = x.createLinearGradient(0, 0, 40, 0); for (var i = 0; i < 5000; i++)"
       u" g.addColorStop((i * 7919 % 1000) / 1000, 'rgb(' + (i % 256) + ', 0, 0)'); x.fillStyle = g;"
       u"x.fillRect(0, 0, 40, 20); after()",
       "0,255,0,255"},
      {u"var c2 = document.createElement('canvas'); c2.width = 2; c2.height = 2; c2.getContext('2d').fillRect(0, 0, 2, "
       u"2);"
       u"x.drawImage(c2, 0, 0, 1e30, 1e30); x.drawImage(c2, 0, 0, 1e-30, 1e-30, 0, 0, 40, 20); x.drawImage(c2, 1e30, "
       u"-1e30);"
       u"x.drawImage(c2, 0, 0, 2, 2, 0, 0, 0, 0); x.fillStyle = x.createPattern(c2, 'repeat');"
       u"x.setTransform(1e-30, 0, 0, 1e-30, 0, 0); x.fillRect(0, 0, 1e32, 1e32); x.setTransform(1e30, 0, 0, 1e30, 0, "
       u"0);"
       u"x.fillRect(0, 0, 1, 1); x.setTransform(0, 0, 0, 0, 0, 0); x.drawImage(c2, 0, 0); x.fillRect(0, 0, 1, 1); "
       u"after()",
       "0,255,0,255"},
      {u"x.beginPath(); x.arc(0, 0, 1e30, 0, 1e300, false); x.arc(0, 0, 1e-30, 1e300, -1e300, true);"
       u"x.arcTo(1e38, 1e38, -1e38, 1e38, 1e38); x.lineWidth = 1e38; x.stroke(); x.fill(); x.lineWidth = 1; x.save();"
       u"x.rect(-1e38, -1e38, 3e38, 3e38); x.clip(); x.clearRect(-1e38, -1e38, 3e38, 3e38); x.restore(); after()",
       "0,255,0,255"},
      {u"x.beginPath(); x.moveTo(0, 0); for (var i = 0; i < 1000000; i++) x.lineTo(i % 40, i * 7 % 20);"
       u"x.fill(); x.stroke(); x.isPointInPath(5, 5); after()",
       "0,255,0,255"},
      // The store keeps its size when a new one cannot be had, and the canvas says so: what it reads back is what
      // can be drawn on, to its far corner.
      {u"cv.width = 1e9; cv.width + 'x' + cv.height + ':' + x.getImageData(0, 0, 1, 1).data.length + ':' + after()",
       "40x20:4:0,255,0,255"},
      {u"cv.width = 65536; cv.height = 65536; var w = cv.width, h = cv.height; x.fillStyle = 'blue';"
       u"x.fillRect(0, 0, w, h); w + 'x' + h + ':' + (cv.getContext('2d') === x) + ':' + px(w - 1, h - 1) + ':' +"
       u"after()",
       "65536x20:true:0,0,255,255:0,255,0,255"},
  };
  for (const ScriptCase& c : cases)
    EXPECT_EQ(Run(WithPixels(std::u16string(after) + std::u16string(c.script))), c.expected) << ToUtf8(c.script);
  // Pixel data whose byte count passes 32 bits cannot be had: the script stops as out of memory, and that is all.
  EXPECT_EQ(Run(u"x.getImageData(0, 0, 65536, 65536)", {}, false), "-");
  EXPECT_EQ(Run(u"new ImageData(100000, 100000)", {}, false), "-");
  EXPECT_EQ(Run(WithPixels(std::u16string(after) + u"after()")), "0,255,0,255");
}

/// Scripts that run once the page has been shown: what they draw appears only where the canvas asks for a repaint.
class CanvasUpdateTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    LoadHtml(
        "<body style='margin: 0'><canvas id=c width=40 height=20></canvas><script>"
        "var cv = document.getElementById('c'), x = cv.getContext('2d'), g = cv.getContext('torvi-2dgame');"
        "</script>");
    Settle();
  }
  uint32_t After(std::u16string_view script) {
    EXPECT_TRUE(IsOk(Doc().GetScripts().RunScriptText(script)));
    Settle();
    return PixelAt({5, 5});
  }
};

TEST_F(CanvasUpdateTest, DrawingAndPutImageDataAreShown) {
  EXPECT_EQ(After(u"x.fillStyle = 'lime'; x.fillRect(0, 0, 10, 10)"), 0x00FF00u);
  EXPECT_EQ(After(u"var i = new ImageData(10, 10); for (var k = 0; k < 400; k += 4) { i.data[k] = 255; "
                  u"i.data[k + 3] = 255 } x.putImageData(i, 0, 0)"),
            0xFF0000u);
  EXPECT_EQ(After(u"g.setPixel(5, 5, 'blue')"), 0xFF0000u);
  EXPECT_EQ(After(u"g.updateCanvas()"), 0x0000FFu);
}

TEST_F(CanvasUpdateTest, LockedUpdatesWaitForUpdateCanvas) {
  EXPECT_EQ(After(u"g.lockCanvasUpdates(true); x.fillStyle = 'lime'; x.fillRect(0, 0, 10, 10)"), 0xFFFFFFu);
  EXPECT_EQ(After(u"g.updateCanvas()"), 0x00FF00u);
  EXPECT_EQ(After(u"x.fillStyle = 'red'; x.fillRect(0, 0, 10, 10)"), 0x00FF00u);
  EXPECT_EQ(After(u"g.lockCanvasUpdates(false); x.fillRect(0, 0, 1, 1)"), 0xFF0000u);
}

TEST_F(CanvasContextTest, CanvasBeforeTheFirstScriptDraws) {
  LoadHtml(
      "<body style='margin: 0'><canvas id=c width=40 height=20></canvas><script>"
      "var x = document.getElementById('c').getContext('2d'); x.fillStyle = 'lime'; x.fillRect(0, 0, 10, 10);"
      "</script>");
  Settle();
  EXPECT_EQ(PixelAt({5, 5}), 0x00FF00u);
}

}  // namespace
}  // namespace torvi
