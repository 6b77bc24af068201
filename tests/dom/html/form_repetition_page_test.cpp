#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

using FormRepetitionPageTest = PageTest;

// A template lists the blocks that belong to it, takes the lowest index of its next block from a script, and a
// block that a script removes is gone when the call returns.
TEST_F(FormRepetitionPageTest, ScriptsListIndexAndRemoveTheBlocksOfATemplate) {
  LoadHtml(
      "<title>-</title><form><div id=b0 repeat=0></div><div id=b1 repeat=1></div>"
      "<div id=t repeat=template repeat-start=0></div><p id=other repeat=template repeat-start=0></p></form><script>"
      "function $(id) { return document.getElementById(id) }"
      "var t = $('t'), other = $('other'), blocks = t.repetitionBlocks;"
      "var found = [blocks.length, blocks(1).id, blocks == t.repetitionBlocks, String($('b0').repetitionBlocks),"
      " other.repetitionBlocks.length];"
      "try { t.repetitionBlocks = null } catch (e) { found.push(e.code) }"
      "other.repetitionIndex = 7.9;"
      "found.push(other.repetitionIndex, other.addRepetitionBlock(null).getAttribute('repeat'));"
      "other.repetitionIndex = 2; found.push(other.addRepetitionBlock(null).getAttribute('repeat'));"
      "$('b1').removeRepetitionBlock(); found.push(String($('b1')), blocks.length);"
      "document.title = found.join();</script>");
  EXPECT_EQ(Title(), "2,b1,false,null,0,7,0,7,8,null,1");
}

}  // namespace
}  // namespace torvi
