/*
 * Loads a page that shows one SVG document through object, another through embed and an HTML
 * document through a second object, then asks the elements from script what they hold. The script
 * collects the answers once the window has loaded and leaves them in the title, which the test
 * waits for and compares.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

class EmbeddedDocumentPageTest : public PageTest {};

TEST_F(EmbeddedDocumentPageTest, ObjectAndEmbedGiveTheSvgDocumentTheyShowAndNoOther) {
  AddFile("pic.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'><rect id='box'/></svg>");
  AddFile("inner.html", "<title>inner</title>x");
  // Each probe runs inside t(), which records either the value or the exception's code, so one
  // that throws doesn't stop the next. The title is written last, so "done" means that all four
  // have run.
  LoadHtml(R"(<title>-</title>
      <object id=o data=pic.svg type=image/svg+xml width=40 height=40></object>
      <embed id=e src=pic.svg type=image/svg+xml width=40 height=40>
      <object id=p data=inner.html width=40 height=40></object>
      <script>
        window.onload = function () {
          var r = [];
          function t(f) { try { r.push(f()); } catch (e) { r.push('threw ' + e.code); } }
          function $(id) { return document.getElementById(id); }
          t(function () { var d = $('o').getSVGDocument(); return d.getElementById('box').tagName + (d === $('o').contentDocument); });
          t(function () { return $('e').getSVGDocument().documentElement.localName; });
          t(function () { return $('p').getSVGDocument(); });
          t(function () { return $('p').contentWindow.document.title; });
          document.title = 'done ' + r.join();
        };
      </script>)");
  ASSERT_TRUE(RunMessagesUntil([&] { return Title().starts_with("done"); }, 10'000)) << Title();
  // The object showing inner.html refuses getSVGDocument() with code 9, yet its title can still be
  // read: the document did load, and only its kind is wrong.
  EXPECT_EQ(Title(), "done recttrue,svg,threw 9,inner");
}

}  // namespace
}  // namespace torvi
