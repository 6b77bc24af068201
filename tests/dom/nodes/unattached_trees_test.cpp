// Trees that a script builds before it inserts them, in a document that is shown: their live lists follow them as
// those of the document do.

#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

using UnattachedTreesTest = PageTest;

TEST_F(UnattachedTreesTest, LiveListsFollowRemovalsAndReplacements) {
  LoadHtml(
      "<title>-</title><script>var e = document.createElement('div'), found = [];"
      "e.appendChild(document.createTextNode('')); e.appendChild(document.createTextNode('b'));"
      "var children = e.childNodes; found.push(children.length);"
      "e.removeChild(e.firstChild); found.push(children.length, e.childNodes.length);"
      "e.innerHTML = '<b>1</b><b>2</b>'; var bold = e.getElementsByTagName('b'); found.push(children.length, "
      "bold.length);"
      "e.removeChild(e.lastChild); found.push(bold.length);"
      "e.replaceChild(document.createElement('i'), e.firstChild); found.push(bold.length, children[0].tagName);"
      "e.textContent = 'x'; found.push(children.length);"
      "document.title = found.join();</script>");
  EXPECT_EQ(Title(), "2,1,1,2,2,1,0,I,1");
}

}  // namespace
}  // namespace torvi
