// Scripts can build trees of any depth. Each insertion, each read of a collection and each node that the collector
// traces must cost the same however deep the node lies, or a deep tree takes time that grows with the square of its
// depth; and nothing may recurse once per level.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "script/es_engine.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class DeepTreePageTest : public PageTest {
 protected:
  /// Loads a page whose script reports in its title, and waits for the report: the script may outlast the load under
  /// the sanitizers.
  std::string RunPage(const std::string& body) {
    const auto start = std::chrono::steady_clock::now();
    LoadHtml("<title>-</title><body>" + body);
    while (Title() == "-" && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) RunDueMessages();
    return Title();
  }
  /// Collects what the script left and closes the page, so that a deep tree is traced and freed.
  void FreeEverything() {
    EsEngine::Get().RunCollection();
    Settle();
    CloseTab();
  }
};

TEST_F(DeepTreePageTest, ATreeFiftyThousandLevelsDeepIsBuiltMovedAndFreedInLinearTime) {
  const auto start = std::chrono::steady_clock::now();
  // In the page, then outside it and put in, with a collection of the page kept alive throughout.
  const std::string report = RunPage(
      "<script>"
      "var levels = 50000, divs = document.getElementsByTagName('div'), node = document.body;"
      "for (var i = 0; i < levels; i++) {"
      "  var d = document.createElement('div'); node.appendChild(d); node = d; if (!i) var first = d;"
      "}"
      "node.appendChild(document.createTextNode('deepest'));"
      "var found = [divs.length, divs[levels - 1] == node];"
      "document.body.removeChild(first);"
      "var outer = document.createElement('div'); node = outer;"
      "for (i = 0; i < levels; i++) { d = document.createElement('div'); node.appendChild(d); node = d; }"
      "found.push(divs.length); document.body.appendChild(outer);"
      "found.push(divs.length, divs[levels] == node);"
      "document.title = found.join();</script>");
  FreeEverything();
  EXPECT_EQ(report, "50000,true,0,50001,true");
  // Quadratic work over this depth takes minutes; linear work takes a second, and half a minute under the sanitizers.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// Wrapping puts the whole tree below each new node, so every insertion moves a subtree as deep as all that was built.
// A parsed element at the bottom leaves the parser's mark that such a move clears.
TEST_F(DeepTreePageTest, ATreeAHundredThousandLevelsDeepIsBuiltByWrappingInLinearTime) {
  const auto start = std::chrono::steady_clock::now();
  const std::string report = RunPage(
      "<p id=deepest>deepest</p><script>"
      "var levels = 100000, divs = document.getElementsByTagName('div'), deepest = document.getElementById('deepest');"
      "var node = deepest, outside = document.createElement('div');"
      "for (var i = 0; i < levels; i++) { var d = document.createElement('div'); d.appendChild(node); node = d; }"
      "var found = [divs.length, document.getElementById('deepest') == null];"
      "outside.appendChild(node); document.body.appendChild(outside);"
      "found.push(divs.length, divs[levels] == deepest.parentNode, document.getElementById('deepest') == deepest);"
      "for (var up = deepest, depth = 0; up != document.body; up = up.parentNode) depth++;"
      "found.push(depth); document.title = found.join();</script>");
  FreeEverything();
  EXPECT_EQ(report, "0,true,100001,true,true,100002");
  // Quadratic work takes minutes here even without the sanitizers.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// Reading a deep tree and taking it apart from the bottom walk each level once. Each walk may take a little longer
// than the building did, but not a hundred times as long, as it does when every step looks at all the ancestors. The
// bound is relative, so that a loaded machine or the sanitizers slow both alike.
TEST_F(DeepTreePageTest, ATreeAHundredThousandLevelsDeepIsReadAndTakenApartFromTheBottomInLinearTime) {
  const std::string report = RunPage(
      "<script>"
      "var levels = 100000, laps = [], then = new Date();"
      "function lap() { var now = new Date(); laps.push(now - then); then = now; }"
      "var node = document.body;"
      "for (var i = 0; i < levels; i++) { var d = document.createElement('div'); node.appendChild(d); node = d; }"
      "lap();"
      "for (var up = node, children = 0; up != document.body; up = up.parentNode) children += up.childNodes.length;"
      "lap();"
      "var divs = document.body.getElementsByTagName('div'), backwards = 0;"
      "for (var j = divs.length; j--;) if (divs[j].firstChild == divs[j + 1]) backwards++;"
      "lap();"
      "while (node != document.body) { var above = node.parentNode; above.removeChild(node); node = above; }"
      "lap(); document.title = [children, backwards, divs.length].join() + ' ' + laps.join(' ');</script>");
  std::istringstream title(report);
  std::string counts;
  int build = 0;
  title >> counts >> build;
  EXPECT_EQ(counts, "99999,100000,0");
  for (const char* walk :
       {"the child lists up from the bottom", "a collection backwards", "removals from the bottom"}) {
    int took = -1;
    title >> took;
    EXPECT_GE(took, 0) << walk;
    EXPECT_LT(took, 20 * build + 1000) << walk << " took " << took << " ms, the building " << build << " ms";
  }
  CloseTab();
}

}  // namespace
}  // namespace torvi
