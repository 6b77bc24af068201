#include <random>
#include <string>
#include <vector>

#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_render_job.h"
#include "vector/render_target.h"

namespace torvi {
namespace {

constexpr int kSide = 200;
constexpr int kTop = 100;  ///< Where the svg starts in the page.

/// Markup of a page whose svg scripts change; the svg is also what a fresh page shows.
const std::string kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
    "height='200' style='display: block'>"
    "<defs><linearGradient id='g'><stop id='s1' offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
    "</linearGradient><rect id='target' width='20' height='20' fill='lime'/></defs>"
    "<rect id='a' x='10' y='10' width='60' height='60' fill='url(#g)'/>"
    "<use id='u' xlink:href='#target' x='100' y='10'/>"
    "<circle id='c' cx='140' cy='140' r='30' fill='blue'/>"
    "<rect id='d' x='20' y='150' width='20' height='20' fill='black'/>"
    "<g id='grp'><rect id='b' x='10' y='120' width='40' height='40' fill='red'/></g>"
    "<ellipse cx='170' cy='80' rx='15' ry='10' fill='orange'/></svg>";

std::string Page(const std::string& svg) {
  return "<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'><div style='height: 100px'></div><div "
         "id='box'>" +
         svg + "</div><div style='height: 2000px'></div><pre id='out'></pre></body></html>";
}

/// A change that scripts make, as a javascript: address runs it; `local` ones repaint only part of the picture.
struct ScriptChange {
  const char* script;
  bool local;
};
const ScriptChange kChanges[] = {
    {"document.getElementById('s1').setAttribute('stop-color', 'lime')", false},
    {"document.getElementById('s1').setAttribute('stop-color', 'yellow')", false},
    {"document.getElementById('u').setAttributeNS('http://www.w3.org/1999/xlink', 'xlink:href', '#d')", false},
    {"document.getElementById('u').setAttributeNS('http://www.w3.org/1999/xlink', 'xlink:href', '#target')", false},
    {"var e = document.getElementById('b') || document.getElementById('b2'); if (e) e.id = e.id == 'b' ? 'b2' : 'b'",
     false},
    {"var c = document.getElementById('c'); if (c) c.setAttribute('cx', c.getAttribute('cx') == '140' ? '110' : "
     "'140')",
     false},
    // An element that nothing can name changes only where it was and where it is.
    {"var e = document.getElementsByTagName('ellipse')[0]; e.setAttribute('cx', e.getAttribute('cx') == '170' ? "
     "'150' : '170')",
     true},
    {"document.getElementsByTagName('ellipse')[0].setAttribute('fill', 'green')", true},
    {"var d = document.getElementById('d'); if (d) d.setAttribute('y', '160')", false},
    {"var g = document.getElementById('grp'); if (g) g.parentNode.removeChild(g)", false},
    {"var c = document.getElementById('c'); if (c) c.parentNode.removeChild(c)", false},
};

constexpr Pixel kPoison = 0x12345678;

class SvgScriptChangesTest : public PageTest {
 protected:
  SvgRenderJob& Job() {
    // The svg has no id: an element with one, in a document whose use elements copy others, repaints it all.
    SvgRenderJob* job = SvgDocumentContext::Find(*ById("box").first_child())->GetRenderJob();
    if (!job) throw std::runtime_error("no render job");
    return *job;
  }
  static Pixel& At(SvgRenderJob& job, int x, int y) { return job.canvas()->target()->Row(y)[x]; }
  /// The rows of the picture that the view shows at a scroll position.
  static int FirstVisibleRow(int scroll) { return std::max(0, scroll - kTop); }

  std::vector<Pixel> Visible(SvgRenderJob& job, int scroll) {
    std::vector<Pixel> pixels;
    for (int y = FirstVisibleRow(scroll); y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) pixels.push_back(At(job, x, y));
    return pixels;
  }

  /// The svg as it stands now, loaded afresh and scrolled as the changed page is.
  std::vector<Pixel> Fresh(const std::string& svg, int scroll) {
    LoadHtml(Page(svg), "xhtml");
    Doc().GetViewPosition().ScrollTo(0, scroll);
    clock_.Advance(50);
    Settle();
    return Visible(Job(), scroll);
  }

  FakeClock clock_;
};

TEST_F(SvgScriptChangesTest, RepaintingOnlyWhatScriptsChangedGivesTheFreshPicture) {
  std::mt19937 random(11);
  std::vector<std::string> scripts;
  int local_repaints = 0;
  for (int step = 0; step < 20; ++step) {
    // Each step starts from the page with every change so far, as the user left it.
    LoadHtml(Page(kSvg), "xhtml");
    for (const std::string& script : scripts) LoadUrl("javascript:void(" + script + ")");
    const int scroll = static_cast<int>(random() % 150);
    Doc().GetViewPosition().ScrollTo(0, scroll);
    // Repaints come at the next frame.
    clock_.Advance(50);
    Settle();

    const ScriptChange& change = kChanges[random() % std::size(kChanges)];
    scripts.push_back(std::string("function(){") + change.script + "}()");
    SvgRenderJob& job = Job();
    // What is not drawn again keeps the poison, and is then given back what it showed.
    const std::vector<Pixel> before(job.canvas()->target()->Row(0),
                                    job.canvas()->target()->Row(0) + static_cast<size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) At(job, x, y) = kPoison;
    LoadUrl("javascript:void(" + scripts.back() + ")");
    clock_.Advance(50);
    Settle();
    SvgRenderJob& after = Job();
    ASSERT_EQ(&after, &job) << "the picture was made again at step " << step;
    int repainted = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        Pixel& pixel = At(job, x, y);
        if (pixel == kPoison) {
          pixel = before[static_cast<size_t>(y) * kSide + x];
        } else {
          ++repainted;
        }
      }
    if (change.local) {
      EXPECT_LT(repainted, kSide * kSide / 2) << "step " << step << " scroll " << scroll << ": " << change.script;
      ++local_repaints;
    }
    const std::vector<Pixel> incremental = Visible(job, scroll);

    // The fresh page: the markup as the scripts left it, serialized by the page itself.
    LoadUrl(
        "javascript:void(document.getElementById('out').textContent = "
        "new XMLSerializer().serializeToString(document.getElementsByTagName('svg')[0]))");
    const std::string now = ToUtf8(ById("out").GetTextContent());
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(incremental, Fresh(now, scroll)) << "after step " << step << ": " << change.script;
  }
  EXPECT_GT(local_repaints, 0);
}

// A shape that was never drawn has no place on the picture yet: the picture finds it before drawing what changed.
TEST_F(SvgScriptChangesTest, ShapesThatAScriptAddsAreDrawn) {
  LoadHtml(Page("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' style='display: block'>"
                "<rect width='200' height='200' fill='silver'/><g/></svg>"),
           "xhtml");
  clock_.Advance(50);
  Settle();
  struct Added {
    const char* parent;
    int y;
  };
  for (const Added& added :
       {Added{"document.getElementsByTagName('svg')[0]", 10}, Added{"document.getElementsByTagName('g')[0]", 150}}) {
    LoadUrl(
        "javascript:void(function(){var r = document.createElementNS('http://www.w3.org/2000/svg', 'rect');"
        "r.setAttribute('x', 150); r.setAttribute('y', " +
        std::to_string(added.y) +
        "); r.setAttribute('width', 40); r.setAttribute('height', 40); r.setAttribute('fill', 'lime');" + added.parent +
        ".appendChild(r);}())");
    clock_.Advance(50);
    Settle();
    EXPECT_EQ(PixelAt({170, kTop + added.y + 20}), 0x00FF00u) << added.parent;
  }
  EXPECT_EQ(PixelAt({100, kTop + 100}), 0xC0C0C0u);
}

// A script may nest groups far deeper than any parsed drawing: what lies within the drawing's depth is drawn, what
// lies deeper is not, and neither building nor drawing a nest of tens of thousands of levels takes long.
TEST_F(SvgScriptChangesTest, ShapesNestedBeyondTheDrawingsDepthAreNotDrawn) {
  LoadHtml(Page("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' style='display: block'>"
                "<rect width='200' height='200' fill='silver'/></svg>"),
           "xhtml");
  clock_.Advance(50);
  Settle();
  struct Nest {
    int depth;
    int x;
    bool drawn;
  };
  // The svg itself is the first level, a rect the last.
  constexpr int kDeepest = SvgDocumentContext::kMaxDepth;
  for (const Nest& nest :
       {Nest{10, 0, true}, Nest{kDeepest - 2, 50, true}, Nest{kDeepest - 1, 100, false}, Nest{30'000, 150, false}}) {
    LoadUrl(
        "javascript:void(function(){var ns = 'http://www.w3.org/2000/svg', p = "
        "document.getElementsByTagName('svg')[0];"
        "for (var i = 0; i < " +
        std::to_string(nest.depth) +
        "; ++i) { var g = document.createElementNS(ns, 'g'); p.appendChild(g); p = g; }"
        "var r = document.createElementNS(ns, 'rect'); r.setAttribute('x', " +
        std::to_string(nest.x) +
        "); r.setAttribute('width', 40); r.setAttribute('height', 40); r.setAttribute('fill', 'lime');"
        "p.appendChild(r);}())");
    clock_.Advance(50);
    Settle();
    EXPECT_EQ(PixelAt({nest.x + 20, kTop + 20}), nest.drawn ? 0x00FF00u : 0xC0C0C0u) << nest.depth << " groups";
  }
}

// Text content nested that deep is laid out as deep as the drawing is drawn, and the rest of the drawing with it.
TEST_F(SvgScriptChangesTest, TextNestedFarBeyondTheDrawingsDepthLeavesTheRestDrawn) {
  LoadHtml(Page("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' style='display: block'>"
                "<rect width='200' height='200' fill='silver'/><text id='t' x='10' y='30'>a</text></svg>"),
           "xhtml");
  clock_.Advance(50);
  Settle();
  LoadUrl(
      "javascript:void(function(){var ns = 'http://www.w3.org/2000/svg', p = document.getElementById('t');"
      "for (var i = 0; i < 100000; ++i) { var s = document.createElementNS(ns, 'tspan'); p.appendChild(s); p = s; }"
      "p.appendChild(document.createTextNode('deep'));"
      "var r = document.createElementNS(ns, 'rect'); r.setAttribute('x', 100); r.setAttribute('y', 100);"
      "r.setAttribute('width', 40); r.setAttribute('height', 40); r.setAttribute('fill', 'lime');"
      "document.getElementsByTagName('svg')[0].appendChild(r);}())");
  clock_.Advance(50);
  Settle();
  EXPECT_EQ(PixelAt({120, kTop + 120}), 0x00FF00u);
}

// A filtered group that has drawn nothing yet still covers its filter region: what a script then puts in it is
// spread over all of the region, and all of it is drawn again.
TEST_F(SvgScriptChangesTest, AShapeAddedToAnEmptyFilteredGroupIsFilteredOverItsWholeRegion) {
  LoadHtml(Page("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' style='display: block'>"
                "<filter id='f' x='0' y='0' width='200' height='200' filterUnits='userSpaceOnUse'>"
                "<feMorphology operator='dilate' radius='300'/></filter><g filter='url(#f)'/></svg>"),
           "xhtml");
  clock_.Advance(50);
  Settle();
  ASSERT_EQ(PixelAt({20, kTop + 20}), 0xFFFFFFu);
  LoadUrl(
      "javascript:void(function(){var r = document.createElementNS('http://www.w3.org/2000/svg', 'rect');"
      "r.setAttribute('x', 150); r.setAttribute('y', 150); r.setAttribute('width', 10); r.setAttribute('height', 10);"
      "r.setAttribute('fill', 'lime'); document.getElementsByTagName('g')[0].appendChild(r);}())");
  clock_.Advance(50);
  Settle();
  EXPECT_EQ(PixelAt({20, kTop + 20}), 0x00FF00u);
}

// A switch draws its first child that passes its tests: when a script makes the drawn child fail them, or hides it,
// the switch draws the next one, or nothing, in the same place.
TEST_F(SvgScriptChangesTest, ASwitchChoosesAgainWhenTheChildItDrawsChanges) {
  LoadHtml(Page("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' style='display: block'><switch>"
                "<rect id='first' width='20' height='20' fill='red'/><rect width='20' height='20' fill='blue'/>"
                "</switch></svg>"),
           "xhtml");
  const auto run = [&](const std::string& script) {
    LoadUrl("javascript:void(document.getElementById('first')." + script + ")");
    clock_.Advance(50);
    Settle();
    return PixelAt({10, kTop + 10});
  };
  EXPECT_EQ(run("id"), 0xFF0000u);
  EXPECT_EQ(run("setAttribute('requiredFeatures', 'unknown')"), 0x0000FFu);
  EXPECT_EQ(run("removeAttribute('requiredFeatures')"), 0xFF0000u);
  EXPECT_EQ(run("setAttribute('systemLanguage', 'none-such')"), 0x0000FFu);
  EXPECT_EQ(run("removeAttribute('systemLanguage')"), 0xFF0000u);
  // A child that is not displayed ends the switch: the later ones are not drawn either.
  EXPECT_EQ(run("setAttribute('display', 'none')"), 0xFFFFFFu);
}

// The view that the address names shows the drawing as the view's attributes now say, and without it the drawing
// shows itself as a whole.
TEST_F(SvgScriptChangesTest, TheNamedViewShowsTheDrawingAsItsAttributesNowSay) {
  LoadUrl(
      AddFile("view.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'><view id='v' viewBox='0 0 100 100'/>"
              "<rect width='100' height='100' fill='red'/><rect x='100' width='100' height='100' fill='blue'/></svg>") +
      "#v");
  WaitUntilLoaded();
  const auto run = [&](const std::string& script) {
    LoadUrl("javascript:void(" + script + ")");
    clock_.Advance(50);
    Settle();
  };
  run("0");
  EXPECT_EQ(PixelAt({150, 50}), 0xFF0000u);
  run("document.getElementById('v').setAttribute('viewBox', '100 0 100 100')");
  EXPECT_EQ(PixelAt({150, 50}), 0x0000FFu);
  EXPECT_EQ(PixelAt({50, 50}), 0x0000FFu);
  run("document.getElementById('v').parentNode.removeChild(document.getElementById('v'))");
  EXPECT_EQ(PixelAt({50, 50}), 0xFF0000u);
  EXPECT_EQ(PixelAt({150, 50}), 0x0000FFu);
}

// An svg that a page takes from one of its frames belongs to the page from then on: it is drawn again there when it
// changes, also after the frame that it came from has gone.
TEST_F(SvgScriptChangesTest, AnSvgTakenFromAFrameRepaintsInItsNewPage) {
  AddFile("inner.xhtml",
          "<html xmlns='http://www.w3.org/1999/xhtml'><body><svg xmlns='http://www.w3.org/2000/svg' id='s' "
          "width='100' height='100' style='display: block'><rect id='r' width='100' height='100' fill='red'/></svg>"
          "</body></html>");
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'><div id='holder'></div>"
      "<iframe id='f' src='inner.xhtml' style='position: absolute; left: 400px; top: 0'></iframe></body></html>",
      "xhtml");
  WaitUntilLoaded();
  const auto run = [&](const std::string& script) {
    LoadUrl("javascript:void(" + script + ")");
    clock_.Advance(50);
    Settle();
  };
  run("document.getElementById('holder').appendChild(document.adoptNode(frames[0].document.getElementById('s')))");
  EXPECT_EQ(PixelAt({50, 50}), 0xFF0000u);
  run("document.getElementById('r').setAttribute('fill', 'lime')");
  EXPECT_EQ(PixelAt({50, 50}), 0x00FF00u);
  run("document.body.removeChild(document.getElementById('f'))");
  run("document.getElementById('r').setAttribute('fill', 'blue')");
  EXPECT_EQ(PixelAt({50, 50}), 0x0000FFu);
}

}  // namespace
}  // namespace torvi
