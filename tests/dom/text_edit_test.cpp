/*
 * Checks how two script-style numbers become a span inside a text, and how such a span is cut out
 * and replaced.
 */
#include "dom/nodes/text_edit.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

TEST(TextEditTest, SpansAreCheckedAndLimitedToTheText) {
  struct Case {
    double offset, count;
    std::optional<size_t> start, length;
  };
  // In a text of 6, 2 and 100 are cut to length 4, and 6 is a valid empty end. Fractions drop, but
  // -0.5 is refused rather than becoming 0.
  const Case cases[] = {
      {2, 100, 2, 4}, {6, 1, 6, 0},      {1.9, 2.9, 1, 2}, {0, 0, 0, 0},
      {7, 0, {}, {}}, {-0.5, 1, {}, {}}, {1, -1, {}, {}},  {6, -0.5, {}, {}},
  };
  for (const Case& c : cases) {
    const std::optional<TextSpan> span = CheckTextSpan(c.offset, c.count, 6);
    ASSERT_EQ(span.has_value(), c.start.has_value()) << c.offset << " " << c.count;
    if (!span) continue;
    EXPECT_EQ(span->offset, *c.start);
    EXPECT_EQ(span->count, *c.length);
  }
}

TEST(TextEditTest, SplicesReplaceTheSpan) {
  EXPECT_EQ(SpliceText(u"abcdef", {1, 5}, u""), u"a");
  EXPECT_EQ(SpliceText(u"abcdef", {2, 2}, u"XYZ"), u"abXYZef");
  EXPECT_EQ(SpliceText(u"abc", {3, 0}, u"d"), u"abcd");
}

}  // namespace
}  // namespace torvi
