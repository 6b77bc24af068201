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

// A listener may fill the event that it hears with its own values; an object that is no node is kept even though the
// call refuses it, and an event of another type keeps the element that it had.
TEST_F(FormRepetitionPageTest, AListenerInitialisesTheRepetitionEventItHears) {
  LoadHtml(
      "<title>-</title><div id=t repeat=template></div><script>"
      "var found = [];"
      "document.addEventListener('added', function (e) {"
      "  found.push(e.relatedNode.tagName);"
      "  e.initRepetitionEvent('moved', true, false, null);"
      "  found.push(e.type, e.bubbles, e.cancelable, e.relatedNode);"
      "  try { e.initRepetitionEvent('removed', false, true, window) } catch (x) { found.push(x.code) }"
      "  found.push(e.type, e.relatedNode == window);"
      "  e.initRepetitionEvent('click', false, false, null); found.push(e.relatedNode == window);"
      "  e.initRepetitionEventNS('urn:x', 'added', false, false, document.body); found.push(e.relatedNode.tagName);"
      "  document.title = found.join();"
      "}, false);"
      "document.getElementById('t').addRepetitionBlock(null);</script>");
  EXPECT_EQ(Title(), "DIV,moved,true,false,,6,removed,true,true,BODY");
}

}  // namespace
}  // namespace torvi
