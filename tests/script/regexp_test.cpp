#include <gtest/gtest.h>

#include "script/es_native_regexp.h"

namespace torvi {
namespace {

/// The match and its groups between bars, with "?" for a group that took no part.
std::string Match(WideView pattern, WideView text, EsRegExpOptions options = {}) {
  EsNativeRegExp regexp;
  EsRegExpMatch match;
  if (IsError(regexp.Compile(pattern, options))) return "syntax error";
  if (IsError(regexp.Match(text, match))) return "gave up";
  std::string shown = match.empty() ? "none" : "|";
  for (const auto& capture : match)
    shown += (capture ? ToUtf8(text.substr(capture->start, capture->length)) : "?") + "|";
  return shown;
}

TEST(RegExp, Matches) {
  struct Case {
    WideView pattern;
    WideView text;
    std::string_view expected;
    EsRegExpOptions options;
  };
  const Case kCases[] = {
      {u"(a|ab)(c|bcd)(d*)", u"abcd", "|abcd|a|bcd||"},
      {u"(z)((a+)?(b+)?(c))*", u"zaacbbbcac", "|zaacbbbcac|z|ac|a|?|c|"},
      {u"(a*)*", u"b", "||?|"},
      {u"(a*)b\\1+", u"baaaac", "|b||"},
      {u"(?=(a+))a*b\\1", u"baaabac", "|aba|a|"},
      {u"(?!(a)b)a.", u"abac", "|ac|?|"},
      {u"a.{2,4}?c|x", u"abcbcbc", "|abcbc|"},
      {u"(?:(ab){2})+$", u"ababab", "|abab|ab|"},
      {u"(?P=n)(?P<n>a)(?#c)(?P=n)", u"aa", "|aa|a|"},
      {u"(a)\\2[\\65]\\012\\xg{", u"a\2A\nxg{", "|a\2A\nxg{|a|"},
      {u"[\\d-z]+[^][--/]\\b", u"1-z\n.a", "|1-z\n.|"},
      {u"[]", u"a", "none"},
      {u"[^a-z\\d]|\u0131", u"QI", "none", {.ignore_case = true}},
      {u"^b$", u"a\nb\nc", "|b|", {.multiline = true}},
      {u"a b # note", u"ab", "|ab|", {.extended = true}},
      {u"(a+)+b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaacb", "gave up"},
      // A search passes by the places where the first units cannot begin a match, as far as it can tell.
      {u"(?:ab|c){2}d", u"cacabd", "|cabd|"},
      {u"x{2,}yz", u"xyzxxxyz", "|xxxyz|"},
      {u"x*yz", u"xyyz", "|yz|"},
      {u"(?:ab)*c|de", u"abdababc", "|ababc|"},
      {u"(?=\\d)\\w+|(?!a)c", u"ab1", "|1|"},
      {u"(a)\\1b", u"aabaab", "|aab|a|"},
      {u"a.c$", u"abcac", "none"},
      {u"\u00e9t[a-c]", u"E\u00c9TB", "|\u00c9TB|", {.ignore_case = true}},
      {u"[^a]{1,2}?b", u"aab", "none"},
      {u"abcab", u"abababcab", "|abcab|"},
      {u"(?:a|bc)+d", u"xbcad", "|bcad|"},
      {u"(?:a|bc)+d", u"ad", "|ad|"},
      {u"(?:^|:)(?:\\s*\\[)+", u"x: [[y", "|: [[|"},
      {u"(?:^|:)b", u"b:b", "|b|"},
      {u"x|^a", u"ba", "none"},
      {u"x|^a", u"b\na", "|a|", {.multiline = true}},
      {u"^ab|b", u"ab", "|ab|"},
      {u"[ab]c[ab]a", u"acabcaa", "|bcaa|"},
      {u"x\u00e9", u"\u00e9x\u00c9", "|x\u00c9|", {.ignore_case = true}},
      // Where the units of the prefix are everywhere, the search reads the rest of the subject unit by unit.
      {u"agggtaaa|tttaccct",
       u"acgtgcatacgtgcatacgtgcatacgtgcatacgtgcatacgtgcatacgTTTACCCTa",
       "|TTTACCCT|",
       {.ignore_case = true}},
      {u"\u00e9[ab]{3}c", u"abababababababababababababababababababab\u00e8abacab\u00e9abac", "|\u00e9abac|"},
      {u"ab[ab]{6}c", u"ababababababababababababababababababababababababababc", "|ababababc|"},
      // A place of one unit is looked for four units at a time when the last place would skip little.
      {u"a.", u"bbbbbbbbbbba\nbbab", "|ab|"},
      {u"a.", u"bbbbbbbbba", "none"},
      {u"[ab]x\\w", u"aaaa-xxxxxxxx-bx_", "|bx_|"},
      {u"(?:\\.|;)\\w|\\*.", u"a.b;c", "|.b|"},
      // A search ends where no unit that every match holds is left; units of optional parts, other ways, lookaheads
      // and folded letters are not such units.
      {u"ab?c", u"xac", "|ac|"},
      {u"(?:xa|ya)z", u"yaxaz", "|xaz|"},
      {u"x(?!y)", u"xyxz", "|x|"},
      {u"xA", u"-xa", "|xa|", {.ignore_case = true}},
      {u"(?:ab)*c", u"ababc", "|ababc|"},
      {u"a\\w*z", u"a--az-", "|az|"},
      {u"(?:^|,)\\[", u"x]y]", "none"},
  };
  for (const auto& [pattern, text, expected, options] : kCases)
    EXPECT_EQ(Match(pattern, text, options), expected) << ToUtf8(pattern);
}

// A pattern of units, repetitions that never give back and assertions is tried at each start in one pass, and a start
// at which an unbounded first repetition ran to a place and failed lets the search pass by that place. A pattern that
// is only such a repetition, with word boundaries or none around it, is looked for as a run of its units.
TEST(RegExp, MatchesPatternsThatNeverGoBack) {
  enum Course { kBacktracks, kStraight, kRun };
  struct Case {
    WideView pattern;
    WideView text;
    std::string_view expected;
    Course course;
    EsRegExpOptions options;
  };
  const Case kCases[] = {
      {u"\\b\\w+\\b", u"  one two", "|one|", kRun},
      // Letters beyond ASCII are no word units, at either end of a run.
      {u"\\b\\w+\\b", u"\u00e9t\u00e9", "|t|", kRun},
      {u"\\b\\w+\\b", u"\u00e9\u00e8-", "none", kRun},
      {u"\\w+\\b", u"ab", "|ab|", kRun},
      // A start that fails the boundary before is followed by the next place, a run that fails after by its end.
      {u"\\b\\d+", u"a1 2", "|2|", kRun},
      {u"\\d+\\b", u"12a 34", "|34|", kRun},
      {u"\\b[-b]+", u"--b", "|b|", kRun},
      {u"\\d{2,}", u"1a23", "|23|", kRun},
      {u"\\d\\d+\\b", u"1a 234", "|234|", kStraight},
      {u"\\B\\w+", u"abc", "|bc|", kStraight},
      {u"\\b", u"", "none", kStraight},
      {u"\\B", u"", "||", kStraight},
      {u"x*", u"y", "||", kStraight},
      {u"\\b[a-c]+\\b", u"xAbC AbD AbC-d", "|AbC|", kRun, {.ignore_case = true}},
      {u"[\\u00e0-\\u00ff]+", u"x\u00c0\u00e9y", "|\u00c0\u00e9|", kRun, {.ignore_case = true}},
      {u"^\\w+$", u"a b\ncd\nef", "|cd|", kStraight, {.multiline = true}},
      {u"^\\w+$", u"a b\ncd", "none", kStraight},
      {u"\\s+$", u"a \tb\t ", "|\t |", kStraight},
      {u"a+b", u"aaac aab", "|aab|", kStraight},
      {u"x*y", u"xxz xy", "|xy|", kStraight},
      {u"(\\d+)x", u"12y34x", "|34x|34|", kStraight},
      {u"\\d{2}x", u"123x", "|23x|", kStraight},
      {u"[^a-c\\d]+", u"ab1-_z", "|-_z|", kRun},
      {u".+", u"ab\ncd", "|ab|", kRun},
      {u"[\\ud800-\\udbff][\\udc00-\\udfff]", u"a\U0001F600", "|\U0001F600|", kStraight},
      {u"[\\ud800-\\udfff]+", u"a\U0001F600b", "|\U0001F600|", kRun},
      // A repetition that may have to give back a unit to what follows is tried in the general way.
      {u"\\w+\\w", u"abc", "|abc|", kBacktracks},
      {u"\\w+\\d\\b", u"ab12 x", "|ab12|", kBacktracks},
      {u"[a-z]+(?:x|y)", u"abcy", "|abcy|", kBacktracks},
      {u"[-b]+\\b", u"b--", "|b|", kBacktracks},
  };
  for (const auto& [pattern, text, expected, course, options] : kCases) {
    EXPECT_EQ(Match(pattern, text, options), expected) << ToUtf8(pattern);
    const Ref<EsRegExpProgram> program = EsRegExpProgram::Compile(pattern, options);
    EXPECT_EQ(program->lone_run >= 0 ? kRun : program->straight ? kStraight : kBacktracks, course) << ToUtf8(pattern);
  }
}

TEST(RegExp, RefusesMalformedPatterns) {
  for (const WideView pattern : {u"a**", u"^*", u"x{3,2}", u"x{3", u"(?<a>)", u"a)", u"[a", u"[b-a]", u"[a-\\d]", u"\\",
                                 u"\\c1", u"(?P=z)", u"(?P<n>a)(?P<n>b)", u"a{2147483647}"})
    EXPECT_EQ(Match(pattern, u""), "syntax error") << ToUtf8(pattern);
  EXPECT_EQ(Match(WideString(100'000, u'('), u""), "syntax error");
}

}  // namespace
}  // namespace torvi
