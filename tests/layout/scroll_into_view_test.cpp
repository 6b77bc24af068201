#include <gtest/gtest.h>

#include <string>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// Where the view of an 800 x 600 tab stands once a script has scrolled to a point and then brought an element of a
/// large page into view.
class ScrollIntoViewTest : public PageTest {
 protected:
  std::string ViewAfter(const std::string& element_style, const std::string& script) {
    LoadHtml(
        "<body style='margin: 0'><div style='width: 4000px; height: 4000px'></div>"
        "<input id=t style='position: absolute; border: 0; padding: 0; " +
        element_style + "'><script>var t = document.getElementById('t');" + script +
        "; status = pageXOffset + ',' + pageYOffset</script>");
    return ScriptStatus();
  }
};

TEST_F(ScrollIntoViewTest, TheViewMovesAsLittleAsShowsTheElement) {
  struct Case {
    const char* name;
    const char* style;
    const char* script;
    const char* view;
  };
  const Case cases[] = {
      // Focusing centres a hidden element, and leaves a visible one where it is.
      {"hidden, centred", "left: 1000px; top: 1500px; width: 100px; height: 20px", "t.focus()", "650,1210"},
      {"visible, kept", "left: 1000px; top: 1500px; width: 100px; height: 20px", "scrollTo(900, 1400); t.focus()",
       "900,1400"},
      // Of an element larger than the view, its start and 40 percent of the view are centred.
      {"larger than the view", "left: 1000px; top: 1500px; width: 1000px; height: 1000px", "t.focus()", "920,1440"},
      // Aligning to the top or the bottom also brings in an element that lies wholly left of the view, rather than
      // only one that lies right of it.
      {"top, left of the view", "left: 10px; top: 2000px; width: 50px; height: 20px",
       "scrollTo(2000, 0); t.scrollIntoView(true)", "10,2000"},
      {"bottom, right of the view", "left: 2000px; top: 2000px; width: 50px; height: 20px", "t.scrollIntoView(false)",
       "1250,1420"},
      // Of one wider than the view that passes its right edge, the right edge is brought in.
      {"top, wider than the view", "left: 1000px; top: 2000px; width: 1000px; height: 20px",
       "scrollTo(900, 0); t.scrollIntoView(true)", "1200,2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ViewAfter(c.style, c.script), c.view);
  }
}

/// A box with scroll bars, as its page's script scrolls it and its handlers see it.
class ScrollableBoxTest : public PageTest {
 protected:
  std::string Run(const std::string& script) {
    EXPECT_TRUE(Commander().OpenURL(FromUtf8("javascript:void(" + script + ")")));
    Settle();
    return ScriptStatus();
  }
};

// Scrolling moves what the box holds by as much and sends one scroll event; scrolling to where it stands sends none,
// and it stops where the content ends.
TEST_F(ScrollableBoxTest, ScrollingMovesTheContentAndTellsThePageOnce) {
  LoadHtml(
      "<body style='margin: 0'><div id=s style='overflow: scroll; width: 100px; height: 100px; border: 0'"
      " onscroll='n++'><div id=c style='width: 300px; height: 300px'></div></div><script>var n = 0</script>");
  const std::string read = "status = n + ',' + c.getBoundingClientRect().left + ',' + c.getBoundingClientRect().top";
  Run("s = document.getElementById('s'), c = document.getElementById('c')");
  Run("s.scrollLeft = 20");
  EXPECT_EQ(Run(read), "1,-20,0");
  Run("s.scrollLeft = 20");
  EXPECT_EQ(Run(read), "1,-20,0");
  // As far as the content reaches: 300 pixels, less the 87 that the box shows above its 13-pixel bar.
  Run("s.scrollTop = 1000");
  EXPECT_EQ(Run(read + " + ',' + s.scrollTop"), "2,-20,-213,213");
}

}  // namespace
}  // namespace torvi
