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

// Members named like the collection's own properties or its methods leave those in place; a lookup by name
// still finds them.
TEST_F(CollectionsOnAPageTest, MembersNamedAfterTheCollectionsPropertiesDoNotHideThem) {
  LoadHtml(
      "<title>-</title><form id=f><input name=length><input id=item><input name=namedItem><input name=x></form>"
      "<select id=s><option id=length>a</option><option id=value value=v selected>b</option></select><script>"
      "var all = document.getElementsByTagName('*'), inputs = document.getElementById('f').elements;"
      "var options = document.getElementById('s').options, count = 0;"
      "for (var i = 0; i < all.length; i++) count++;"
      "var found = [count == all.length, typeof all.length, inputs.length, typeof inputs.item, typeof inputs.namedItem,"
      " inputs.namedItem('length').name, inputs.item(1).id, inputs.x.name, typeof inputs.toString,"
      " document.forms.f.elements.length, options.length, options.value, typeof document.all.length];"
      "document.title = found.join();</script>");
  EXPECT_EQ(Title(), "true,number,4,function,function,length,item,x,function,4,2,v,number");
}

// Without a member of that name, item() and namedItem() both read the collection's own property.
TEST_F(CollectionsOnAPageTest, ANameThatNoMemberHasReadsTheCollectionsOwnProperty) {
  LoadHtml(
      "<title>-</title><img id=a><img id=b><script>"
      "var images = document.images;"
      "document.title = [images.item('length'), images.namedItem('length'), images.namedItem('zz'),"
      " images.namedItem('b').id].join();</script>");
  EXPECT_EQ(Title(), "2,2,,b");
}

}  // namespace
}  // namespace torvi
