#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

using CollectionsOnAPageTest = PageTest;

// The page's id and name table knows only what lies in the page; collections over other trees find names by walking.
TEST_F(CollectionsOnAPageTest, TreesOutsideThePageFindTheirMembersByName) {
  LoadHtml(
      "<title>-</title><form id=f><input name=a><input id=b></form><script>"
      "var shown = document.getElementById('f').elements;"
      "var f = document.createElement('form'), i = document.createElement('input'); i.name = 'first';"
      "f.appendChild(i); var div = document.createElement('div'); div.appendChild(f);"
      "var found = [shown.a.name, shown.namedItem('b').id, f.elements.first == i, f.elements.namedItem('first') == i,"
      " f.elements.length, String(f.elements.second), div.getElementsByTagName('input').first == i];"
      "i.name = 'second'; found.push(String(f.elements.first), f.elements.second == i);"
      "document.title = found.join();</script>");
  EXPECT_EQ(Title(), "a,b,true,true,1,undefined,true,undefined,true");
}

}  // namespace
}  // namespace torvi
