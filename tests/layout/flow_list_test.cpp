#include "layout/content/flow_list.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

/// Lines of 0, 1, 2, ... items, every item marked with its line and place, and a flow naming each line, in order or
/// from the last.
FlowLists MakeLists(uint32_t line_count, bool reversed = false) {
  FlowLists lists;
  for (uint32_t line = 0; line < line_count; ++line) {
    lists.lines.push_back({.rect = {0, static_cast<int>(line), 10, 1},
                           .baseline = static_cast<int>(line),
                           .first_item = static_cast<uint32_t>(lists.items.size()),
                           .is_phantom = line % 3 == 0});
    for (uint32_t item = 0; item < line; ++item) {
      lists.items.push_back({.x = static_cast<int>(line), .width = static_cast<int>(item)});
    }
  }
  for (uint32_t line = 0; line < line_count; ++line)
    lists.elements.push_back(FlowElement::Line(reversed ? line_count - 1 - line : line));
  return lists;
}

void ExpectHolds(const FlowList& flow, uint32_t line_count, bool reversed = false) {
  ASSERT_EQ(flow.lines().size(), line_count);
  ASSERT_EQ(flow.elements().size(), line_count);
  uint32_t next = 0;
  for (const FlowElement element : flow.elements()) {
    EXPECT_EQ(element.box(), nullptr);
    EXPECT_EQ(element.line(), reversed ? line_count - 1 - next : next);
    ++next;
  }
  EXPECT_EQ(next, line_count);
  for (uint32_t line = 0; line < line_count; ++line) {
    EXPECT_EQ(flow.lines()[line].baseline, static_cast<int>(line));
    EXPECT_EQ(flow.lines()[line].is_phantom, line % 3 == 0);
    const std::span<const LineItem> items = flow.ItemsOf(line);
    ASSERT_EQ(items.size(), line) << "line " << line;
    for (uint32_t item = 0; item < line; ++item) {
      EXPECT_EQ(items[item].x, static_cast<int>(line));
      EXPECT_EQ(items[item].width, static_cast<int>(item));
    }
  }
}

// A few lines share one block, and a flow of the lines in order is not stored; so many lines that copying them would
// cost a second copy keep their own blocks.
TEST(FlowListTest, HoldsWhatALayoutBuiltWhetherCopiedOrKeptApart) {
  for (const uint32_t line_count : {0u, 1u, 2u, 7u, 40u, 400u}) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << line_count << (reversed ? " from the last" : " in order"));
      FlowLists built = MakeLists(line_count, reversed);
      FlowList flow;
      flow.Assign(std::move(built));
      EXPECT_TRUE(built.elements.empty() && built.lines.empty() && built.items.empty());
      ExpectHolds(flow, line_count, reversed);

      // What a container does when its content moves.
      for (LineElement& line : flow.lines()) line.baseline += 5;
      for (LineItem& item : flow.items()) item.baseline = 9;
      if (line_count > 1) {
        EXPECT_EQ(flow.lines()[1].baseline, 6);
      }
      for (const LineItem& item : flow.items()) EXPECT_EQ(item.baseline, 9);

      // A new layout replaces the old one, and clearing leaves nothing.
      flow.Assign(MakeLists(3));
      ExpectHolds(flow, 3);
      flow.Clear();
      EXPECT_TRUE(flow.elements().empty() && flow.lines().empty() && flow.items().empty());
    }
  }
}

}  // namespace
}  // namespace torvi
