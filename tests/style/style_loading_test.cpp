/*
 * Loads pages whose style sheets import each other in circles, and checks that loading ends and
 * that the rules of all three sheets reach the layout.
 */
#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

using StyleLoadingTest = PageTest;

TEST_F(StyleLoadingTest, ImportCyclesEndAndEverySheetApplies) {
  // a and b import each other, b also imports self, and self imports itself. Each sheet sizes one
  // box, so a wrong width tells which sheet was lost.
  AddFile("a.css", "@import 'b.css'; #a { width: 10px }");
  AddFile("b.css", "@import url(a.css); @import 'self.css'; #b { width: 20px }");
  AddFile("self.css", "@import 'self.css'; #c { width: 30px }");
  constexpr std::string_view kBoxes = "<div id=a></div><div id=b></div><div id=c></div>";
  // The circle is entered from a link, from a style element, and at b with self already linked, so
  // that self is reached twice.
  for (const std::string head : {"<link rel=stylesheet href=a.css>", "<style>@import 'a.css';</style>",
                                 "<link rel=stylesheet href=self.css><link rel=stylesheet href=b.css>"}) {
    LoadHtml("<!DOCTYPE html>" + head + std::string(kBoxes));
    EXPECT_EQ(RectOf("a").width, 10) << head;
    EXPECT_EQ(RectOf("b").width, 20) << head;
    EXPECT_EQ(RectOf("c").width, 30) << head;
  }
}

}  // namespace
}  // namespace torvi
