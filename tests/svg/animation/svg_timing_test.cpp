/*
 * Steps timed elements through hand-picked clock readings and checks the interval that results and
 * the callbacks fired on the way. Timed bundles the lists, info and state that SvgTimingUpdate
 * works on, Run feeds it the readings, and Events joins the callbacks into one string. The info
 * has to be filled in before the first step, because the updates read it. Times are in
 * milliseconds, so "1s" in a list becomes 1000.
 */
#include "svg/animation/svg_timing.h"

#include <gtest/gtest.h>

#include "svg/values/svg_value_list.h"

namespace torvi {
namespace {

// Entries end in a space, so the expected strings do as well. The logged time is the one handed to
// the callback, which can lie before the clock reading that triggered it.
struct Events : SvgTimingListener {
  void OnBegin(SvgTime t) override { log += "begin@" + std::to_string(t) + " "; }
  void OnEnd(SvgTime t) override { log += "end@" + std::to_string(t) + " "; }
  void OnRepeat(int64_t k, SvgTime t) override { log += "repeat" + std::to_string(k) + "@" + std::to_string(t) + " "; }
  std::string log;
};

/// One timed element with its lists.
struct Timed {
  explicit Timed(WideView begin_text = {}, WideView end_text = {}) {
    if (!begin_text.empty()) {
      EXPECT_EQ(SvgParseTimingList(begin_text, begin), STATUS_OK);
    }
    if (!end_text.empty()) {
      EXPECT_EQ(SvgParseTimingList(end_text, end), STATUS_OK);
    }
    // The info points at this object's own lists, so a copied or moved Timed would still refer to
    // the lists of the old one.
    info.begin = &begin;
    info.end = &end;
    info.begin_at_zero = begin_text.empty();
  }
  /// Steps through the times in order, as the timeline does.
  void Run(std::initializer_list<SvgTime> times) {
    // Every call starts over with previous at 0 and the initial flag set, so a second Run would
    // not continue the first.
    SvgTime previous = 0;
    bool initial = true;
    for (SvgTime now : times) {
      IgnoreStatus(SvgTimingUpdate(state, info, previous, now, {.initial = initial}, &events));
      previous = now;
      initial = false;
    }
  }
  SvgTimingEntry& BeginEntry(size_t i) { return *begin.ItemAs<SvgTimingEntry>(i); }

  SvgValueList begin{SvgValueKind::TimingEntry, SvgListSeparator::Semicolon};
  SvgValueList end{SvgValueKind::TimingEntry, SvgListSeparator::Semicolon};
  SvgTimedElementInfo info;
  SvgTimingState state;
  Events events;
};

TEST(SvgTimingTest, ActiveDurations) {
  const struct {
    SvgTime dur;
    SvgRepeatCount count;
    SvgTime repeat_duration;
    SvgTime max;
    SvgTime end;
  } cases[] = {
      {2000, {}, SvgTimeUnresolved, SvgTimeIndefinite, 2000},
      {2000, {SvgRepeatCount::Kind::Number, 2.5f}, SvgTimeUnresolved, SvgTimeIndefinite, 5000},
      {2000, {SvgRepeatCount::Kind::Number, 3}, 4000, SvgTimeIndefinite, 4000},
      // An indefinite count stops at repeatDur; a count with repeatDur indefinite stops at the count.
      {1000, {SvgRepeatCount::Kind::Indefinite, 0}, 3000, SvgTimeIndefinite, 3000},
      {1000, {SvgRepeatCount::Kind::Number, 2}, SvgTimeIndefinite, SvgTimeIndefinite, 2000},
      {1000, {SvgRepeatCount::Kind::Indefinite, 0}, SvgTimeUnresolved, SvgTimeIndefinite, SvgTimeIndefinite},
      // max bounds an indefinite duration too.
      {SvgTimeIndefinite, {}, SvgTimeUnresolved, 5000, 5000},
      {1000, {SvgRepeatCount::Kind::Number, 1e30f}, SvgTimeUnresolved, SvgTimeIndefinite, SvgTimeIndefinite - 1},
  };
  for (const auto& c : cases) {
    Timed timed;
    timed.info.simple_duration = c.dur;
    timed.info.repeat_count = c.count;
    timed.info.repeat_duration = c.repeat_duration;
    timed.info.max = c.max;
    // The element begins at 0, so after this one step the end of the interval equals the active
    // duration. In the second row that is 2.5 * 2000 = 5000. In the last the product saturates
    // just below SvgTimeIndefinite, which keeps a finite end apart from the indefinite marker.
    timed.Run({0});
    ASSERT_TRUE(timed.state.current);
    EXPECT_EQ(timed.state.current->end, c.end) << c.dur << " " << c.count.number;
  }
}

TEST(SvgTimingTest, EventsFireOnceInOrder) {
  Timed timed;
  timed.info.simple_duration = 2000;
  timed.info.repeat_count = {SvgRepeatCount::Kind::Number, 2};
  // Two iterations of 2000 end at 4000. No reading falls on 2000, yet the repeat carries that
  // time, and the reading at 6000 must add nothing.
  timed.Run({0, 1000, 2500, 3999, 4000, 6000});
  EXPECT_EQ(timed.events.log, "begin@0 repeat1@2000 end@4000 ");
}

TEST(SvgTimingTest, IntervalsOfNoLengthDoNotStopTheClock) {
  Timed timed(u"0s; 1s; 2s");
  timed.info.simple_duration = 1000;
  timed.info.repeat_count = {SvgRepeatCount::Kind::Number, 0};
  // A single step passes all three begins, and each interval has no length.
  timed.Run({5000});
  EXPECT_FALSE(timed.state.current);
  Timed zero(u"0s; 1s");
  zero.info.simple_duration = 1000;
  zero.info.repeat_duration = 0;
  // Here the second begin is left as the current interval, running from 1000 to 1000.
  zero.Run({500, 3000});
  ASSERT_TRUE(zero.state.current);
  EXPECT_EQ(zero.state.current->begin, 1000);
  EXPECT_EQ(zero.state.current->end, 1000);
}

TEST(SvgTimingTest, EndsBeforeTheBeginLeaveNoInterval) {
  Timed timed(u"2s", u"1s");
  timed.info.simple_duration = 5000;
  timed.Run({3000});
  EXPECT_FALSE(timed.state.current);
  // Both ends lie after the begin at 0. The earlier one wins over the end at 3000 and over the
  // duration of 5000.
  Timed ended(u"0s", u"1s; 3s");
  ended.info.simple_duration = 5000;
  ended.Run({500});
  ASSERT_TRUE(ended.state.current);
  EXPECT_EQ(ended.state.current->end, 1000);
}

TEST(SvgTimingTest, SyncbaseValuesFollowTheirBaseAndLetGoWhenUnbound) {
  Timed a;
  a.info.simple_duration = 2000;
  Timed b(u"a.end+1s");
  b.info.simple_duration = 1000;
  // The parsed text only names a, so the entry has to be bound to a's state. Then a runs first:
  // its end at 2000 must be known before b can resolve its begin to 2000 + 1000.
  SvgBindTimingValue(b.BeginEntry(0), b.state, a.state);
  a.Run({0});
  b.Run({0, 3000});
  ASSERT_TRUE(b.state.current);
  EXPECT_EQ(b.state.current->begin, 3000);
  EXPECT_EQ(b.events.log, "begin@3000 ");

  SvgUnbindTimingReferences(b.state, &b.begin, &b.end);
  EXPECT_TRUE(a.state.begin_dependents.empty());
  EXPECT_EQ(b.BeginEntry(0).base, nullptr);
}

TEST(SvgTimingTest, RestartNeverIgnoresLaterBegins) {
  Timed timed(u"0s; 5s");
  timed.info.simple_duration = 1000;
  timed.info.restart = SvgRestart::Never;
  timed.Run({0, 2000, 5500});
  EXPECT_EQ(timed.events.log, "begin@0 end@1000 ");
  Timed always(u"0s; 5s");
  always.info.simple_duration = 1000;
  // The same lists and steps with the default restart let the second begin through. Its end, due
  // at 6000, lies past the last reading.
  always.Run({0, 2000, 5500});
  EXPECT_EQ(always.events.log, "begin@0 end@1000 begin@5000 ");
}

TEST(SvgTimingTest, SamplesOfAnInterval) {
  // The last value is the simple duration: 2500 is one whole iteration plus 500 / 2000. The active
  // time of 4000 is exactly two iterations, so the ended sample stays at fraction 1 of iteration 1
  // and does not wrap to the start of iteration 2.
  SvgInterval interval{0, 4000, 4000, 2000};
  const struct {
    SvgTime t;
    SvgInterval::State state;
    float fraction;
    int64_t iteration;
  } cases[] = {
      {-1, SvgInterval::State::Before, 0, 0},
      {500, SvgInterval::State::Active, 0.25f, 0},
      {2500, SvgInterval::State::Active, 0.25f, 1},
      {5000, SvgInterval::State::Ended, 1, 1},
  };
  for (const auto& c : cases) {
    const auto sample = interval.SampleAt(c.t);
    EXPECT_EQ(sample.state, c.state) << c.t;
    EXPECT_FLOAT_EQ(sample.fraction, c.fraction) << c.t;
    EXPECT_EQ(sample.iteration, c.iteration) << c.t;
  }
  // Here the end cuts iteration 1 short. The frozen sample is that of 3999, the last instant
  // inside: (3999 - 3000) / 3000.
  SvgInterval cut{0, 4000, 4000, 3000};
  const auto frozen = cut.SampleAt(9000);
  EXPECT_EQ(frozen.iteration, 1);
  EXPECT_FLOAT_EQ(frozen.fraction, 999.0f / 3000);
}

TEST(SvgTimingTest, TimesGivenByScriptsOpenAndCloseAnInterval) {
  Timed timed(u"indefinite");
  SvgTime previous = 0;
  const auto step_to = [&](SvgTime now) {
    IgnoreStatus(SvgTimingUpdate(timed.state, timed.info, previous, now, {.initial = previous == 0}, &timed.events));
    previous = now;
  };
  step_to(1000);
  EXPECT_FALSE(SvgIsActiveAt(timed.state, 1000));
  // The offset counts from the given time, so this begins at 1500. The call marks the state for a
  // rebuild, and the following steps show the new interval.
  SvgTimingBeginAt(timed.state, 1000, 500);
  EXPECT_TRUE(timed.state.needs_rebuild);
  step_to(1400);
  EXPECT_FALSE(SvgIsActiveAt(timed.state, 1400));
  step_to(1600);
  EXPECT_TRUE(SvgIsActiveAt(timed.state, 1600));
  SvgTimingEndAt(timed.state, 1600, 400);
  step_to(1900);
  EXPECT_TRUE(SvgIsActiveAt(timed.state, 1900));
  step_to(2100);
  EXPECT_FALSE(SvgIsActiveAt(timed.state, 2100));
  EXPECT_EQ(timed.events.log, "begin@1500 end@2000 ");
}

}  // namespace
}  // namespace torvi
