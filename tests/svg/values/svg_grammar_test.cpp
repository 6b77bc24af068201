/*
 * Checks the text grammars of SVG values without a document, from the tokenizer up to lengths,
 * colours, paints, transforms, times and lists. Tables pair a text with its expected result, and a
 * loop feeds each row to a parser, which returns a status and fills a reference or list that the
 * caller passes in. Status and output are separate answers: several grammars fail and still leave
 * what they read before the error, so tests check both. Print turns values back into text to show
 * which details of the writing survive.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "svg/values/svg_parse.h"
#include "svg/values/svg_timing_entry.h"
#include "svg/values/svg_tokenizer.h"

namespace torvi {
namespace {

std::string Print(const SvgValue& value) {
  WideString text;
  // A failed print is recorded without ending the test, since ASSERT macros cannot be used in a
  // function that returns a value.
  EXPECT_TRUE(IsOk(value.PrintWithInherit(text)));
  return ToUtf8(text);
}

// An exponent counts only if digits follow it. "1e" is therefore 1 with "e" left over, and "5em"
// is 5 with its unit intact, while "-2E+3x" takes the exponent and gives -2000. A second point
// ends the number, so "+.5.5" leaves ".5". Leading white space and digits outside ASCII are
// refused.
TEST(SvgTokenizerTest, NumbersStopWhereTheGrammarEnds) {
  struct Case {
    WideView text;
    bool is_number;
    double value;
    // What the cursor has not consumed. In rows without a number it equals the whole text, so a
    // failed read must not move the cursor.
    WideView rest;
  } cases[] = {
      {u"1e", true, 1, u"e"},           {u"1.e2", true, 100, u""},      {u".5", true, 0.5, u""},
      {u"5em", true, 5, u"em"},         {u"-2E+3x", true, -2000, u"x"}, {u".", false, 0, u"."},
      {u"-", false, 0, u"-"},           {u"+.5.5", true, 0.5, u".5"},   {u" 1", false, 0, u" 1"},
      {u"\u0661", false, 0, u"\u0661"},
  };
  for (const Case& c : cases) {
    SvgTokenizer t(c.text);
    double value = 0;
    EXPECT_EQ(t.ParseNumber(value), c.is_number) << ToUtf8(c.text);
    if (c.is_number) {
      EXPECT_EQ(value, c.value) << ToUtf8(c.text);
    }
    EXPECT_EQ(t.Rest(), c.rest) << ToUtf8(c.text);
  }
}

TEST(SvgTokenizerTest, TokensHonourQuotesSeparatorsAndTheEnd) {
  SvgTokenizer t(u" 'a b' ,c d");
  // The leading space is skipped, and the quotes protect the space in "a b". They are left out of
  // the token's text, but the token records which quote it was.
  auto token = t.ScanToken(SvgTokenOptions::SpaceOrComma());
  ASSERT_TRUE(token);
  EXPECT_EQ(t.TokenText(*token), u"a b");
  EXPECT_EQ(token->quote, U'\'');
  // The space and the comma together make one separator, so no empty token comes between "a b" and
  // "c".
  token = t.ScanToken(SvgTokenOptions::SpaceOrComma());
  ASSERT_TRUE(token);
  EXPECT_EQ(t.TokenText(*token), u"c");

  // A closing quote directly followed by a letter is no token, and the cursor goes back.
  SvgTokenizer glued(u"'a'b");
  EXPECT_FALSE(glued.ScanToken(SvgTokenOptions::SpaceOrComma()));
  EXPECT_EQ(glued.position(), 0u);

  // Inner white space counts when a later character follows it.
  SvgTokenizer inner(u"Times New  Roman , serif");
  token = inner.ScanToken(SvgTokenOptions::Comma());
  ASSERT_TRUE(token);
  EXPECT_EQ(inner.TokenText(*token), u"Times New  Roman");
}

// White space directly inside the parentheses makes the function invalid, but within quotes it
// belongs to the reference. An empty reference and a missing closing parenthesis fail too.
TEST(SvgTokenizerTest, UrlFunctionsNeedTheirParenthesesTight) {
  const struct {
    WideView text;
    // No reference means that the text must be refused.
    std::optional<WideView> reference;
  } cases[] = {{u"url(#a)", u"#a"},         {u"url('#b c')", u"#b c"}, {u"url( #a)", std::nullopt},
               {u"url(#a )", std::nullopt}, {u"url()", std::nullopt},  {u"url(#a", std::nullopt}};
  for (const auto& c : cases) {
    SvgTokenizer t(c.text);
    const auto token = t.ParseUrlFunction();
    ASSERT_EQ(token.has_value(), c.reference.has_value()) << ToUtf8(c.text);
    if (token) {
      EXPECT_EQ(t.TokenText(*token), *c.reference);
    }
    if (!token) {
      // After a refusal the cursor is back at the start, so a caller can try another grammar on
      // the same text.
      EXPECT_EQ(t.position(), 0u);
    }
  }
}

// White space is allowed around a length but not between number and unit. "1e1em" reads its first
// e as an exponent and its second as the start of the unit, giving 10 em. A number too large for a
// float, such as 1e400, is clamped to FLT_MAX and is no error.
TEST(SvgGrammarTest, Lengths) {
  const struct {
    WideView text;
    Status status;
    float value;
    SvgLengthUnit unit;
  } cases[] = {
      {u"10px", STATUS_OK, 10, SvgLengthUnit::Px},
      {u" 2.5cm ", STATUS_OK, 2.5f, SvgLengthUnit::Cm},
      {u"50%", STATUS_OK, 50, SvgLengthUnit::Percent},
      {u"1e1em", STATUS_OK, 10, SvgLengthUnit::Em},
      {u"3", STATUS_OK, 3, SvgLengthUnit::Number},
      {u"-4in", STATUS_OK, -4, SvgLengthUnit::In},
      {u"10 px", SVG_STATUS_SYNTAX_ERROR, 10, SvgLengthUnit::Number},
      {u"1e400", STATUS_OK, FLT_MAX, SvgLengthUnit::Number},
  };
  for (const auto& c : cases) {
    Ref<SvgLengthValue> length;
    EXPECT_EQ(SvgParseLength(c.text, length), c.status) << ToUtf8(c.text);
    // This holds for the failing row as well: "10 px" reports an error but still yields 10 without
    // a unit. Only a text with no number, like "px" below, leaves the reference empty.
    ASSERT_TRUE(length) << ToUtf8(c.text);
    EXPECT_EQ(length->length.value, c.value) << ToUtf8(c.text);
    EXPECT_EQ(length->length.unit, c.unit) << ToUtf8(c.text);
  }
  Ref<SvgLengthValue> none;
  EXPECT_EQ(SvgParseLength(u"px", none), SVG_STATUS_SYNTAX_ERROR);
  EXPECT_FALSE(none);
}

// Channels are clamped and then cut, not rounded: 50% of 255 is 127.5 and gives 127, 1.9 gives 1,
// 300 gives 255 and -5 gives 0. Short hex runs are filled with zeros, so "#12345" reads as 123450
// and "fade" as fade00, and of eight digits the first six count.
TEST(SvgGrammarTest, Colours) {
  const struct {
    WideView text;
    // Empty where the text is no colour.
    std::optional<ColorValue> rgb;
  } cases[] = {
      {u"rgb(100%, 50%, 0%)", RgbColorValue(255, 127, 0)},
      {u"rgb(300,-5,1.9)", RgbColorValue(255, 0, 1)},
      {u"rgb( 1 , 2 , 3 )", RgbColorValue(1, 2, 3)},
      {u"#f00", RgbColorValue(255, 0, 0)},
      {u"#0080FF", RgbColorValue(0, 128, 255)},
      {u"red", RgbColorValue(255, 0, 0)},
      // Other hex runs and words that no table names are read as HTML attributes read colours.
      {u"#12345", RgbColorValue(0x12, 0x34, 0x50)},
      {u"#12345678", RgbColorValue(0x12, 0x34, 0x56)},
      {u"abc", RgbColorValue(0xAA, 0xBB, 0xCC)},
      {u"fade", RgbColorValue(0xFA, 0xDE, 0)},
      {u"#12", std::nullopt},
      {u"#ggg", std::nullopt},
      {u"nosuchcolour", std::nullopt},
      {u"inherit", std::nullopt},
      {u"rgb(1,2,3", std::nullopt},
      {u"red blue", std::nullopt},
  };
  for (const auto& c : cases) {
    Ref<SvgColorValue> color;
    const Status status = SvgParseColor(c.text, false, color);
    EXPECT_EQ(IsOk(status), c.rgb.has_value()) << ToUtf8(c.text);
    // Guards the dereference, so that a row that fails to parse is reported above without crashing
    // the loop.
    if (c.rgb && color) {
      EXPECT_EQ(color->spec.GetRgb(), *c.rgb) << ToUtf8(c.text);
    }
  }
  Ref<SvgColorValue> color;
  ASSERT_TRUE(IsOk(SvgParseColor(u"currentColor", false, color)));
  EXPECT_EQ(color->spec.type, SvgColorType::CurrentColor);
  // The second argument decides whether "none" is a colour, so the same text fails here and
  // succeeds on the next call.
  EXPECT_EQ(SvgParseColor(u"none", false, color), SVG_STATUS_SYNTAX_ERROR);
  ASSERT_TRUE(IsOk(SvgParseColor(u"none", true, color)));
  EXPECT_EQ(color->spec.type, SvgColorType::None);
}

// The parsed value remembers the name it was written with. Clone copies the colour but not the
// name, so the copy prints as hex.
TEST(SvgGrammarTest, ANamedColourPrintsByNameUntilCloned) {
  Ref<SvgColorValue> color;
  ASSERT_TRUE(IsOk(SvgParseColor(u"red", false, color)));
  EXPECT_EQ(Print(*color), "red");
  EXPECT_EQ(Print(*color->Clone()), "#ff0000");
}

// A paint prints its fallback right after the closing parenthesis, with no space. The second parse
// shows that the grammar accepts this form and finds the same type.
TEST(SvgGrammarTest, PaintsAndTheirFallbacksReadBackAsPrinted) {
  const struct {
    WideView text;
    SvgPaintType type;
    std::string printed;
  } cases[] = {
      {u"none", SvgPaintType::None, "none"},
      {u"currentColor", SvgPaintType::CurrentColor, "currentColor"},
      {u"#00ff00", SvgPaintType::Rgb, "#00ff00"},
      {u"url(#g)", SvgPaintType::Uri, "url(#g)"},
      {u"url(#g) none", SvgPaintType::UriNone, "url(#g)none"},
      {u"url(#g) #010203", SvgPaintType::UriColor, "url(#g)#010203"},
      {u"url(#g) currentColor", SvgPaintType::UriCurrentColor, "url(#g)currentColor"},
  };
  for (const auto& c : cases) {
    Ref<SvgPaintValue> paint;
    ASSERT_EQ(SvgParsePaint(c.text, paint), STATUS_OK) << ToUtf8(c.text);
    EXPECT_EQ(paint->paint.type, c.type) << ToUtf8(c.text);
    const std::string printed = Print(*paint);
    EXPECT_EQ(printed, c.printed);
    Ref<SvgPaintValue> again;
    ASSERT_EQ(SvgParsePaint(FromUtf8(printed), again), STATUS_OK) << printed;
    EXPECT_EQ(again->paint.type, c.type) << printed;
  }
  Ref<SvgPaintValue> paint;
  // An unknown fallback spoils the whole paint instead of leaving the bare reference.
  EXPECT_EQ(SvgParsePaint(u"url(#g) bogus", paint), SVG_STATUS_SYNTAX_ERROR);
  // Unlike lengths, paints do not accept a space in front of a colour name.
  EXPECT_EQ(SvgParsePaint(u" red", paint), SVG_STATUS_SYNTAX_ERROR);
}

// The last transform in the text acts on the point first. With "translate(10 0),scale(2)", (1,0)
// is scaled to (2,0) and then moved to (12,0). A rotation with a centre must leave that centre in
// place, and "none" gives the identity.
TEST(SvgGrammarTest, TransformListsFoldFirstItemOutermost) {
  const struct {
    WideView text;
    SvgPoint from, to;
  } cases[] = {
      {u"translate(10,20) scale(2)", {1, 1}, {12, 22}},
      {u"translate(10 0),scale(2)", {1, 0}, {12, 0}},
      {u"rotate(90)", {1, 0}, {0, 1}},
      {u"rotate(45, 10, 10)", {10, 10}, {10, 10}},
      {u"scale(2)", {1, 3}, {2, 6}},
      {u"translate(5)", {0, 0}, {5, 0}},
      {u"matrix(1 0 0 1 3 4)", {0, 0}, {3, 4}},
      {u"skewX(45)", {0, 1}, {1, 1}},
      {u" none ", {7, 7}, {7, 7}},
  };
  for (const auto& c : cases) {
    SvgValueList list(SvgValueKind::Transform);
    ASSERT_EQ(SvgParseTransformList(c.text, list), STATUS_OK) << ToUtf8(c.text);
    const SvgPoint p = list.FoldTransforms().TransformPoint(c.from);
    // The sines and tangents behind rotate and skewX are inexact, so the points are compared with
    // a tolerance.
    EXPECT_NEAR(p.x, c.to.x, 1e-4) << ToUtf8(c.text);
    EXPECT_NEAR(p.y, c.to.y, 1e-4) << ToUtf8(c.text);
  }
}

// Each item keeps its function and the number of arguments given: "translate(5)" does not turn
// into two arguments or a matrix. Only the separators change, as commas become single spaces.
TEST(SvgGrammarTest, TransformItemsPrintWhatWasWritten) {
  const struct {
    WideView text;
    std::string printed;
  } cases[] = {{u"scale(2)", "scale(2)"},
               {u"translate(5)", "translate(5)"},
               {u"skewX(30)", "skewX(30)"},
               {u"rotate(45 1 2)", "rotate(45 1 2)"},
               {u"translate(1,2) matrix(1,2,3,4,5,6)", "translate(1 2) matrix(1 2 3 4 5 6)"},
               {u"ref(svg, 3, 4)", "ref(svg 3 4)"},
               {u"ref(svg)", "ref(svg)"}};
  for (const auto& c : cases) {
    SvgValueList list(SvgValueKind::Transform);
    ASSERT_EQ(SvgParseTransformList(c.text, list), STATUS_OK) << ToUtf8(c.text);
    EXPECT_EQ(Print(list), c.printed);
  }
}

// A matrix needs six numbers, rotate one or three, skewY exactly one and translate at least one.
// An unknown function name fails in the same way.
TEST(SvgGrammarTest, WrongArgumentCountsKeepTheItemsBefore) {
  for (WideView text : {u"matrix(1 2 3 4 5)", u"rotate(1 2)", u"translate()", u"skewY(1 2)", u"scale(1) bogus(2)"}) {
    SvgValueList list(SvgValueKind::Transform);
    EXPECT_EQ(SvgParseTransformList(text, list), SVG_STATUS_SYNTAX_ERROR) << ToUtf8(text);
  }
  SvgValueList list(SvgValueKind::Transform);
  EXPECT_EQ(SvgParseTransformList(u"scale(3) rotate(1 2)", list), SVG_STATUS_SYNTAX_ERROR);
  // The scale before the faulty rotate stays in the list, so a caller that ignores the status
  // would still see a partial transform.
  EXPECT_EQ(list.Count(), 1u);
}

// Times are in milliseconds. "02:30:03" is 7200 + 1800 + 3 seconds, so 9003000, and the fraction
// in "50:00.10" adds 100. A bare number means seconds. Seconds of 60 in a clock form, a missing
// digit before the point and a space before the unit are refused.
TEST(SvgGrammarTest, ClockValues) {
  const struct {
    WideView text;
    std::optional<SvgTime> time;
  } cases[] = {
      {u"02:30:03", 9003000},
      {u"50:00.10", 3000100},
      {u"10:60", std::nullopt},
      {u"1.5s", 1500},
      {u"2h", 7200000},
      {u"30", 30000},
      {u"5min", 300000},
      {u"250ms", 250},
      {u".5s", std::nullopt},
      {u" 3s ", 3000},
      {u"3 s", std::nullopt},
      {u"1:02:03.5", 3723500},
      {u"99999999999999999999h", SvgTimeIndefinite - 1},
  };
  for (const auto& c : cases) {
    SvgTime time = -1;
    const Status status = SvgParseClockValueText(c.text, time);
    EXPECT_EQ(IsOk(status), c.time.has_value()) << ToUtf8(c.text);
    if (c.time) {
      EXPECT_EQ(time, *c.time) << ToUtf8(c.text);
    }
  }
}

TEST(SvgGrammarTest, TimingLists) {
  const struct {
    WideView text;
    SvgTimingType type;
    SvgTime offset;
    std::u16string id;
    std::u16string event;
  } cases[] = {
      {u"indefinite", SvgTimingType::Indefinite, 0, u"", u""},
      {u"-2.5s", SvgTimingType::Offset, -2500, u"", u""},
      {u"click + 2s", SvgTimingType::Event, 2000, u"", u"click"},
      {u"click 2s", SvgTimingType::Event, 2000, u"", u"click"},
      {u"foo.begin-1s", SvgTimingType::Syncbase, -1000, u"foo", u""},
      {u"foo.end", SvgTimingType::Syncbase, 0, u"foo", u""},
      {u"foo.beginEvent", SvgTimingType::Event, 0, u"foo", u"beginEvent"},
      {u"a\\.b.click", SvgTimingType::Event, 0, u"a.b", u"click"},
      {u"x.repeat(2)+1s", SvgTimingType::Repeat, 1000, u"x", u""},
      {u"activate", SvgTimingType::Event, 0, u"", u"activate"},
  };
  for (const auto& c : cases) {
    SvgValueList list(SvgValueKind::TimingEntry, SvgListSeparator::Semicolon);
    ASSERT_EQ(SvgParseTimingList(c.text, list), STATUS_OK) << ToUtf8(c.text);
    // The offset must be attached to its event or syncbase and not become an entry of its own.
    ASSERT_EQ(list.Count(), 1u);
    const auto& entry = *list.ItemAs<SvgTimingEntry>(0);
    EXPECT_EQ(entry.type, c.type) << ToUtf8(c.text);
    EXPECT_EQ(entry.offset, c.offset) << ToUtf8(c.text);
    EXPECT_EQ(entry.element_id, c.id) << ToUtf8(c.text);
    EXPECT_EQ(entry.event_name, c.event) << ToUtf8(c.text);
  }
}

// Parsing stops at the first item that fails and keeps those before it. In the wallclock row the
// list holds only the 1s, and the valid 2s after the failure is not added. A trailing semicolon
// adds no item. The U+ form works with four hex digits and fails with two.
TEST(SvgGrammarTest, AccessKeysAndFailingItems) {
  const struct {
    WideView text;
    Status status;
    size_t count;
    // Zero marks the rows where no key is compared.
    char16_t key;
  } cases[] = {
      {u"accessKey(a)", STATUS_OK, 1, u'a'},
      {u"accessKey(U+0041)+1s", STATUS_OK, 1, u'A'},
      {u"accessKey(U+41)", SVG_STATUS_SYNTAX_ERROR, 0, 0},
      {u"1s; wallclock(2000-01-01T00:00Z); 2s", SVG_STATUS_SYNTAX_ERROR, 1, 0},
      {u"1s;nosuchevent", SVG_STATUS_SYNTAX_ERROR, 1, 0},
      {u"0s;2s;", STATUS_OK, 2, 0},
  };
  for (const auto& c : cases) {
    SvgValueList list(SvgValueKind::TimingEntry, SvgListSeparator::Semicolon);
    EXPECT_EQ(SvgParseTimingList(c.text, list), c.status) << ToUtf8(c.text);
    ASSERT_EQ(list.Count(), c.count) << ToUtf8(c.text);
    if (c.key) {
      EXPECT_EQ(list.ItemAs<SvgTimingEntry>(0)->access_key, c.key);
    }
  }
}

// Offsets are rewritten on printing: 1s comes back as 1000ms, 1001ms as 1.001s. An entry without
// an offset prints none, and the spaces after the semicolons are dropped.
TEST(SvgGrammarTest, TimingEntriesPrint) {
  SvgValueList list(SvgValueKind::TimingEntry, SvgListSeparator::Semicolon);
  ASSERT_EQ(SvgParseTimingList(u"x.repeat(2)+1s; 1001ms; -500ms; y.end; indefinite", list), STATUS_OK);
  EXPECT_EQ(Print(list), "x.repeat(2)+1000ms;1.001s;-500ms;y.end;indefinite");
}

TEST(SvgGrammarTest, ViewBoxesAndAspectRatios) {
  Ref<SvgRectValue> box;
  ASSERT_EQ(SvgParseViewBox(u"0 0 100 50", box), STATUS_OK);
  EXPECT_EQ(box->rect, (SvgRect{0, 0, 100, 50}));
  ASSERT_EQ(SvgParseViewBox(u"1,2,3,4", box), STATUS_OK);
  EXPECT_EQ(box->rect, (SvgRect{1, 2, 3, 4}));
  // Exactly four numbers are needed, and nothing may follow them, not even a letter glued to the
  // last.
  for (WideView bad : {u"1 2 3", u"1 2 3 4 5", u"1 2 3 4x"}) {
    Ref<SvgRectValue> none;
    EXPECT_EQ(SvgParseViewBox(bad, none), SVG_STATUS_SYNTAX_ERROR) << ToUtf8(bad);
  }

  Ref<SvgAspectRatioValue> aspect;
  ASSERT_EQ(SvgParseAspectRatio(u"defer xMinYMax slice", aspect), STATUS_OK);
  EXPECT_EQ(aspect->align, SvgAlign::XMinYMax);
  EXPECT_EQ(aspect->meet_or_slice, SvgMeetOrSlice::Slice);
  EXPECT_TRUE(aspect->defer);
  EXPECT_EQ(Print(*aspect), "defer xMinYMax slice");
  ASSERT_EQ(SvgParseAspectRatio(u"xMidYMid meet", aspect), STATUS_OK);
  // Meet is the default, so it is left out when printing, while slice has to be written.
  EXPECT_EQ(Print(*aspect), "xMidYMid");
  // An alignment is required; slice cannot stand alone.
  EXPECT_EQ(SvgParseAspectRatio(u"slice", aspect), SVG_STATUS_SYNTAX_ERROR);
}

TEST(SvgGrammarTest, ListsOfNumbersPointsSplinesAndLengths) {
  SvgValueList points(SvgValueKind::Point, SvgListSeparator::Semicolon);
  ASSERT_EQ(SvgParsePointList(u"1,2 3 4", points), STATUS_OK);
  // The input separates points by spaces or commas; the semicolon comes from the list and appears
  // only on printing.
  EXPECT_EQ(Print(points), "1 2;3 4");
  SvgValueList odd(SvgValueKind::Point);
  EXPECT_EQ(SvgParsePointList(u"1,2 3", odd), SVG_STATUS_SYNTAX_ERROR);
  // The unpaired 3 is an error, but the complete point before it is kept.
  EXPECT_EQ(odd.Count(), 1u);

  SvgValueList splines(SvgValueKind::KeySpline, SvgListSeparator::Semicolon);
  ASSERT_EQ(SvgParseKeySplines(u"0 0 1 1; .5,0,.5,1", splines), STATUS_OK);
  EXPECT_EQ(splines.Count(), 2u);
  SvgValueList short_spline(SvgValueKind::KeySpline);
  EXPECT_EQ(SvgParseKeySplines(u"0 0 1", short_spline), SVG_STATUS_SYNTAX_ERROR);

  SvgValueList lengths(SvgValueKind::Length);
  // A length list ends quietly at the first text that is no length: the x is no error, and the 7
  // behind it is lost.
  ASSERT_EQ(SvgParseLengthList(u"5, 10% 2em x 7", lengths), STATUS_OK);
  EXPECT_EQ(Print(lengths), "5 10% 2em");

  SvgValueList numbers(SvgValueKind::Number, SvgListSeparator::Semicolon);
  // The separator is given twice, once to the list for printing and once to the parser for
  // reading.
  ASSERT_EQ(SvgParseNumberList(u"0; .25;1", ';', numbers), STATUS_OK);
  EXPECT_EQ(Print(numbers), "0;0.25;1");
}

TEST(SvgGrammarTest, SmallKeywordGrammars) {
  Ref<SvgRotateValue> rotate;
  ASSERT_EQ(SvgParseRotate(u"auto-reverse", rotate), STATUS_OK);
  EXPECT_EQ(rotate->mode, SvgRotateMode::AutoReverse);
  ASSERT_EQ(SvgParseRotate(u"30deg", rotate), STATUS_OK);
  EXPECT_EQ(Print(*rotate), "30 deg");

  Ref<SvgFontSizeValue> size;
  ASSERT_EQ(SvgParseFontSize(u"medium", size), STATUS_OK);
  EXPECT_EQ(size->size.absolute, SvgAbsoluteFontSize::Medium);
  // The size still held medium from the parse before. A failed parse replaces it with an unset
  // size, so no stale value is left behind.
  EXPECT_EQ(SvgParseFontSize(u"-3px", size), SVG_STATUS_SYNTAX_ERROR);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->size.mode, SvgFontSizeMode::Unset);

  Ref<SvgRectValue> clip;
  ASSERT_EQ(SvgParseClip(u"rect(1, auto, 3, 4)", clip), STATUS_OK);
  // The arguments fill the rect in the order written, and auto counts as 0.
  EXPECT_EQ(clip->rect, (SvgRect{1, 0, 3, 4}));

  Ref<SvgCountValue> count;
  ASSERT_EQ(SvgParseRepeatCount(u"indefinite", count), STATUS_OK);
  // An indefinite count is expressed by having no number. The keyword is case-sensitive, as the
  // next call shows.
  EXPECT_FALSE(count->has_number);
  EXPECT_EQ(SvgParseRepeatCount(u"Indefinite", count), SVG_STATUS_SYNTAX_ERROR);

  Ref<SvgTimeValue> time;
  // "default" is a word of the sync tolerance mode alone and is stored as SvgTimeIndefinite; in
  // plain mode it is an error.
  ASSERT_EQ(SvgParseTime(u"default", SvgTimeMode::SyncTolerance, time), STATUS_OK);
  EXPECT_EQ(time->time, SvgTimeIndefinite);
  EXPECT_EQ(SvgParseTime(u"default", SvgTimeMode::Plain, time), SVG_STATUS_SYNTAX_ERROR);

  Ref<SvgNavTargetValue> target;
  ASSERT_EQ(SvgParseNavTarget(u"url(#next)", target), STATUS_OK);
  EXPECT_EQ(Print(*target), "url(#next)");
}

}  // namespace
}  // namespace torvi
