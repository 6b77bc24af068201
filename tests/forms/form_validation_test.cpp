#include "forms/validation/form_validation.h"

#include <gmock/gmock.h>

#include "forms/validation/validation_patterns.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

struct PatternCase {
  WideView pattern;
  WideView value;
  bool matches;
};

TEST(FormPatternTest, APatternMustCoverTheWholeValue) {
  const PatternCase cases[] = {
      {u"[0-9]+", u"123", true},
      {u"[0-9]+", u"a123", false},
      {u"[0-9]+", u"123a", false},
      // The first alternative matches a prefix only; the whole value is still accepted.
      {u"a|ab", u"ab", true},
      {u"a|ab", u"abc", false},
      // A pattern that closes the wrapping group cannot match a part of the value.
      {u"a)|(?:b", u"xb", false},
      {u"a)|(?:b", u"a", true},
      // A pattern that does not compile rejects nothing.
      {u"(", u"anything", true},
      {u"", u"", true},
  };
  for (const PatternCase& c : cases)
    EXPECT_EQ(FormPatternMatchesWhole(c.pattern, c.value), c.matches) << ToUtf8(c.pattern) << " " << ToUtf8(c.value);
}

TEST(FormPatternTest, ABacktrackingPatternCannotHangTheEngine) {
  // Exponential in the length for a naive matcher; the step bound gives up and accepts.
  const WideString value = WideString(40, u'a') + u"!";
  EXPECT_TRUE(FormPatternMatchesWhole(u"(a+)+b", value));
}

TEST(FormPatternTest, EmailAddresses) {
  const std::pair<WideView, bool> cases[] = {
      {u"someone@example.com", true},
      {u"first.last+tag@example.co.uk", true},
      {u"someone@example.com.", true},
      {u"someone@example..com", false},
      {u"someone@", false},
      {u"@example.com", false},
      {u"two@at@example.com", false},
      {u"sp ace@example.com", false},
  };
  for (const auto& [value, valid] : cases)
    EXPECT_EQ(FormPatternMatchesWhole(kEmailPattern, value), valid) << ToUtf8(value);
}

TEST(FormPatternTest, AbsoluteAddresses) {
  const std::pair<WideView, bool> cases[] = {
      {u"http://example.com/", true},
      {u"http://example.com:8080/path?q=1#top", true},
      {u"https://[::0001]:443/", true},
      {u"http://192.168.0.1/", true},
      {u"http://ex\u00E4mple.com/\u00E9t\u00E9", true},
      {u"mailto:someone@example.com", true},
      {u"example.com", false},
      {u"http://exa<mple.com/", false},
      {u"http://example.com/a>b", false},
      {u"http://exa\\mple.com/", false},
  };
  for (const auto& [value, valid] : cases)
    EXPECT_EQ(FormPatternMatchesWhole(kAbsoluteIriPattern, value), valid) << ToUtf8(value);
}

/// Controls in a page, checked by their attributes.
class FormStepTest : public PageTest {
 protected:
  bool OnStep(const std::string& attributes, double value, double base, StepRules rules) {
    LoadHtml("<input id=i " + attributes + ">");
    return FormCheckStep(ById("i"), value, base, rules);
  }
};

TEST_F(FormStepTest, StepsLieOnAGridFromTheBase) {
  EXPECT_TRUE(OnStep("step=0.5", 2.5, 1, {.default_step = 1}));
  EXPECT_FALSE(OnStep("step=0.5", 2.25, 1, {.default_step = 1}));
  EXPECT_TRUE(OnStep("step=any", 2.25, 1, {.default_step = 1}));
  // Whole steps only: 1.5 falls back to the default step.
  EXPECT_TRUE(OnStep("step=1.5", 2, 0, {.default_step = 1, .whole_steps = true, .positive_step = true}));
  // Times without a step go by minutes.
  EXPECT_FALSE(OnStep("", 36'030, 0, {.default_step = 60, .positive_step = true}));
  EXPECT_TRUE(OnStep("", 36'060, 0, {.default_step = 60, .positive_step = true}));
  // A negative step where steps must be positive is the default.
  EXPECT_TRUE(OnStep("step=-5", 3, 0, {.default_step = 1, .positive_step = true}));
  // Date and time values count milliseconds, but their step attribute seconds.
  EXPECT_TRUE(OnStep("step=30", 90'000, 0, {.default_step = 60'000, .positive_step = true}));
  EXPECT_FALSE(OnStep("step=30", 15'000, 0, {.default_step = 60'000, .positive_step = true}));
}

}  // namespace
}  // namespace torvi
