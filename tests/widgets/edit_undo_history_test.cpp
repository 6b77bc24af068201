/*
 * Records edits as position, removed text, inserted text and a flag that lets typing join, then
 * walks them back with Undo and Redo to see which became one step.
 */
#include "widgets/text/edit_undo_history.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

// Empties the history as it counts, so a second call counts just what was added since.
int CountUndoable(EditUndoHistory& history) {
  int count = 0;
  for (; history.CanUndo(); ++count) history.Undo();
  return count;
}

TEST(EditUndoHistoryTest, TypingJoinsUntilItStopsOrJumps) {
  EditUndoHistory history;
  history.Add({0, u"", u"a", true});
  history.Add({1, u"", u"b", true});
  // Position 5 does not follow on from "ab", which ends at 2, so this starts a new step.
  history.Add({5, u"", u"c", true});
  history.StopMerging();
  history.Add({6, u"", u"d", true});
  EXPECT_EQ(history.Undo().inserted, u"d");
  EXPECT_EQ(history.Undo().inserted, u"c");
  EXPECT_EQ(history.Undo().inserted, u"ab");
  EXPECT_TRUE(history.CanRedo());
  EXPECT_EQ(history.Redo().inserted, u"ab");
  // A new change leaves nothing to redo.
  history.Add({2, u"b", u"", false});
  EXPECT_FALSE(history.CanRedo());
}

TEST(EditUndoHistoryTest, TheOldestChangesGoWhenTheirBudgetIsSpent) {
  EditUndoHistory history;
  // Ten characters cost 56 bytes, and 2048 bytes hold 36 of them.
  for (int i = 0; i < 100; ++i) history.Add({10 * i, u"", WideString(10, u'x'), false});
  // 36 entries cost 2016 bytes and a 37th would make 2072.
  EXPECT_EQ(CountUndoable(history), 36);
  history.Add({0, u"", u"small", false});
  history.Add({5, u"", WideString(5000, u'x'), false});
  EXPECT_EQ(CountUndoable(history), 1) << "the newest stays, however large";
}

}  // namespace
}  // namespace torvi
