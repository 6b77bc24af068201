/*
 * Checks how numbers are read from text, written back and moved by steps over a grid. StepValue
 * changes its first argument in place, so some checks start from what the call before left there.
 * Limits are written as minimum, maximum, a point of the grid and the step.
 */
#include "widgets/values/number_stepping.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

TEST(NumberSteppingTest, NumberTexts) {
  // Leading zeros aside, 300 is the highest exponent taken: 1e301 is refused although a double
  // could hold it.
  for (const char16_t* good : {u"1e-5", u"-0.5", u"12", u"1.25e3", u"0e300", u"1e0300"})
    EXPECT_TRUE(ParseNumberText(good)) << ToUtf8(good);
  for (const char16_t* bad : {u"1e301", u"1.", u"+5", u".5", u"1E3", u"", u"-", u"1e", u"1 ", u"0x10"})
    EXPECT_FALSE(ParseNumberText(bad)) << ToUtf8(bad);
  EXPECT_EQ(*ParseNumberText(u"0.3"), 0.3);

  // 0.7 + 0.1 is 0.7999999999999999 and is written as 0.8; digits without such a long run of nines
  // or zeros stay, as the sixteen of the last case do.
  for (const auto& [value, text] : {std::pair{0.1 + 0.2, u"0.3"},
                                    {1.1 - 1e-16 * 3, u"1.1"},
                                    {0.7 + 0.1, u"0.8"},
                                    {-(0.1 + 0.2), u"-0.3"},
                                    {9.999999999999998, u"10"},
                                    {1e21, u"1e+21"},
                                    {123456.789, u"123456.789"},
                                    {0.10203040506070809, u"0.1020304050607081"}})
    EXPECT_EQ(ToUtf8(FormatNumber(value)), ToUtf8(text)) << value;
}

TEST(NumberSteppingTest, Steps) {
  double value = 0.2;
  ASSERT_EQ(StepValue(value, {0, 1, 0, 0.1}, 1, StepMode::Lenient), STATUS_OK);
  // Plain addition would give 0.30000000000000004, which this exact comparison refuses.
  EXPECT_EQ(value, 0.3);

  value = 5;
  EXPECT_EQ(StepValue(value, {0, 10, 0, 1}, 0, StepMode::Lenient), STATUS_NOT_SUPPORTED);
  value = 1e20;
  EXPECT_EQ(StepValue(value, {}, 1, StepMode::Lenient), STATUS_NOT_SUPPORTED);

  // Off the grid, a step goes to the grid in its direction.
  value = 3;
  ASSERT_EQ(StepValue(value, {0, 100, 0, 5}, 1, StepMode::Lenient), STATUS_OK);
  EXPECT_EQ(value, 5);
  value = 3;
  ASSERT_EQ(StepValue(value, {0, 100, 0, 5}, -1, StepMode::Lenient), STATUS_OK);
  EXPECT_EQ(value, 0);
  value = 3;
  EXPECT_EQ(StepValue(value, {0, 100, 0, 5}, 1, StepMode::Strict), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(value, 3);

  value = 100;
  EXPECT_EQ(StepValue(value, {0, 100, 0, 5}, 1, StepMode::Lenient), STATUS_BAD_ARGUMENT);
  // Wrapping goes round by the step's length.
  ASSERT_EQ(StepValue(value, {0, 100, 0, 5}, 1, StepMode::Wrap), STATUS_OK);
  // 0 and 100 count as one point here, so a step up from 100 gives 5 and one down from 0 gives 95.
  EXPECT_EQ(value, 5);
  value = 0;
  ASSERT_EQ(StepValue(value, {0, 100, 0, 5}, -1, StepMode::Wrap), STATUS_OK);
  EXPECT_EQ(value, 95);
}

}  // namespace
}  // namespace torvi
