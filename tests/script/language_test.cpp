#include <fstream>

#include "foundation/memory/allocator.h"
#include "script/script_test.h"
#include "support/fake_clock.h"

namespace torvi {
namespace {

WideString ReadScript(const std::string& name) {
  std::ifstream file("tests/script/language/" + name + ".js");
  EXPECT_TRUE(file) << name;
  return FromUtf8(std::string(std::istreambuf_iterator<char>(file), {}));
}

/// A file of checks, an optimisation level, and whether to collect after every single step.
class LanguageTest : public ScriptTest, public testing::WithParamInterface<std::tuple<const char*, int, bool>> {};

TEST_P(LanguageTest, PassesItsChecks) {
  const auto [name, level, step_by_step] = GetParam();
  const Pace pace{step_by_step ? 1 : 10'000, step_by_step, level};
  EXPECT_EQ(Run(ReadScript("checks") + ReadScript(name) + u";'passed'", pace), "passed");
}

INSTANTIATE_TEST_SUITE_P(Script, LanguageTest,
                         testing::Combine(testing::Values("expressions", "statements", "functions", "library",
                                                          "conversions", "operators", "control", "calls", "objects",
                                                          "texts", "numbers", "dates", "patterns", "errors"),
                                          testing::Values(0, 1), testing::Bool()));

// A read-only global that the code kept at a place of its writes and counts stays as it is there, at the top level
// and in a function, however often they run; a writable one beside it takes them.
TEST_F(ScriptTest, AReadOnlyGlobalStaysUnwrittenWhereTheCodeKeptIt) {
  shell_.GetEngineRuntime().DefineProperty(EsAtom::FromText(u"fixed"), EsValue::Int32(1), kEsConstant);
  EXPECT_EQ(Run(u"var open = 1, seen = [];"
                u"function write(n) { fixed = n; open = n; fixed++; open++; return [fixed, open]; }"
                u"for (var n = 10; n < 13; n++) { fixed = n; open = n; fixed++; open++; seen.push(fixed, open); }"
                u"for (fixed = 0; fixed < 3 && seen.length < 9; fixed++) seen.push(fixed);"
                u"seen.concat(write(20), write(30)).join()"),
            "1,11,1,12,1,13,1,1,1,1,21,1,31");
}

// The local texts carry the device's offset from UTC as hours and minutes, and the locale ones keep their fixed
// order whatever the device's regional settings.
TEST_F(ScriptTest, LocalDateTextsNameTheOffsetOfTheZone) {
  FakeClock clock;
  clock.SetTimezoneSeconds(-3600);
  EXPECT_EQ(Run(u"var d = new Date(0);"
                u"[d.toString(), d.toDateString(), d.toTimeString(), d.toLocaleString(), d.toLocaleDateString(),"
                u" d.toLocaleTimeString(), d.toUTCString()].join('|')"),
            "Thu, 01 Jan 1970 01:00:00 GMT+0100|Thu, 01 Jan 1970|01:00:00 GMT+0100|"
            "Thursday January 01, 01:00:00 GMT+0100 1970|Thursday January 01, 1970|01:00:00 GMT+0100|"
            "Thu, 01 Jan 1970 00:00:00 GMT");
  clock.SetTimezoneSeconds(150 * 60);
  EXPECT_EQ(Run(u"new Date(0).toString()"), "Wed, 31 Dec 1969 21:30:00 GMT-0230");
  clock.SetTimezoneSeconds(-330 * 60);
  EXPECT_EQ(Run(u"new Date(0).toTimeString()"), "05:30:00 GMT+0530");
}

// The getters of a date keep the fields of the last time read; dates read by turns, either side of a month's, a
// year's or the zone's edge, and dates that are not valid each give their own.
TEST_F(ScriptTest, DateGettersGiveTheFieldsOfTheirOwnTime) {
  FakeClock clock;
  clock.SetTimezoneSeconds(-3600);
  EXPECT_EQ(
      Run(u"function fields(d) {"
          u"  return [d.getFullYear(), d.getMonth(), d.getDate(), d.getDay(), d.getHours(), d.getMinutes(),"
          u"          d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), d.getUTCDay(), d.getUTCHours()].join();"
          u"}"
          u"var year = new Date(Date.UTC(1999, 11, 31, 23, 30)), leap = new Date(Date.UTC(2004, 1, 28, 23)),"
          u"    early = new Date(-1), invalid = new Date(NaN), out = [];"
          u"for (var i = 0; i < 2; i++)"
          u"  out.push(fields(year), fields(leap), fields(early), fields(invalid), early.getUTCMilliseconds(),"
          u"           invalid.getTime(), year.getTime() - leap.getTime() < 0);"
          u"out.slice(0, 7).join('|') == out.slice(7).join('|') ? out.slice(0, 7).join('|') : 'differs'"),
      "2000,0,1,6,0,30,1999,11,31,5,23|2004,1,29,0,0,0,2004,1,28,6,23|1970,0,1,4,0,59,1969,11,31,3,23|"
      "NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN|999|NaN|true");
  EXPECT_EQ(Run(u"var got = [];"
                u"for (var x = [{}, 5, 'a', Date.prototype], i = 0; i < x.length; i++)"
                u"  try { got.push(Date.prototype.getMonth.call(x[i])); } catch (e) { got.push(e.name); }"
                u"got.join()"),
            "TypeError,TypeError,TypeError,NaN");
}

// The zone is read once a slice: a script that runs on while the device moves to another zone sees the new offset
// from the next slice on, in its getters, its texts and the dates it makes from local fields.
TEST_F(ScriptTest, AZoneChangedWhileAScriptRunsIsSeenByItsLaterDates) {
  FakeClock clock;
  Load(
      u"var seen = [], d = new Date(0);"
      u"for (var i = 0; i < 100000 && seen.length < 2; i++) {"
      u"  var now = [d.getHours(), d.toTimeString(), new Date(1970, 0, 1, 5).getTime() / 36e5].join(' ');"
      u"  if (seen[seen.length - 1] !== now) seen.push(now);"
      u"}"
      u"seen.join('|')");
  int budget = 50;
  ASSERT_EQ(context_.Execute(budget), EsRunResult::BudgetUsed);
  clock.SetTimezoneSeconds(-3600);
  EXPECT_EQ(Finish({}), "0 00:00:00 GMT+0000 5|1 01:00:00 GMT+0100 4");
}

TEST_F(ScriptTest, EndlessWorkStopsWhenTheBudgetIsSpent) {
  for (const WideView source :
       {u"for (;;);", u"/(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaacb')",
        u"[2, 1].sort(function () { while (1); })", u"'aaa'.replace(/a/g, function () { while (1); })", u"a: goto a"}) {
    Load(source);
    int budget = 250;
    EXPECT_EQ(context_.Execute(budget), EsRunResult::BudgetUsed) << ToUtf8(source);
    EXPECT_EQ(budget, 0);
  }
}

TEST_F(ScriptTest, LongArgumentListsUseUpTheBudget) {
  // Each apply spreads 16,000 values, which cost 1,000 steps.
  Load(u"function f() {} var list = new Array(16000); for (var i = 0; i < 100; i++) f.apply(null, list); i");
  int slices = 0;
  for (EsRunResult result = EsRunResult::BudgetUsed; result == EsRunResult::BudgetUsed; ++slices) {
    int budget = 10'000;
    result = context_.Execute(budget);
    EXPECT_GE(budget, 0);
  }
  EXPECT_GE(slices, 10);
}

TEST_F(ScriptTest, RunawayScriptsEndWithoutHarmingTheRuntime) {
  EXPECT_EQ(Run(u"function f(n) { return n && f(n - 1) + 1; } f(9990)"), "9990");
  EXPECT_EQ(Run(u"f(10000)"), "terminated");
  EXPECT_EQ(Run(u"var o = {toString: function () { return '' + o; }}; String(o)"), "terminated");
  EXPECT_EQ(Run(u"(function () { arguments.length = 4e9; f.apply(0, arguments); })()"), "terminated");
  for (const WideView source :
       {u"(function () { for (var s = 'x';;) s += s; })()", u"(function () { for (var l;;) l = [l]; })()"}) {
    Load(source);
    const size_t limit = AllocatorGetLimit();
    AllocatorSetLimit(AllocatorGetLiveBytes() + (4 << 20));
    EXPECT_EQ(Finish({}), "out of memory");
    AllocatorSetLimit(limit);
  }
  EXPECT_EQ(Run(u"f(3)"), "3");
}

// The frames of calls and the handlers of try blocks share one limit; each count is the deepest that runs, and one
// more frame ends the script.
TEST_F(ScriptTest, CallsAndTryBlocksShareTheDepthLimit) {
  const struct {
    const char16_t* source;
    const char* result;
  } cases[] = {
      {u"function f(n) { return n && f(n - 1) + 1; } f(9998)", "9998"},
      {u"f(9999)", "terminated"},
      {u"function F(n) { this.n = n && new F(n - 1).n + 1; } new F(9998).n", "9998"},
      {u"new F(9999).n", "terminated"},
      {u"function t(n) { try { return n && t(n - 1) + 1; } catch (e) { return e; } } t(4998)", "4998"},
      {u"t(4999)", "terminated"},
      {u"f(5)", "5"},
      // A function that a built-in calls back takes a frame of its own beside its caller's.
      {u"function r(n) { return n && +'a'.replace(/a/, function () { return r(n - 1) + 1; }); } r(4999)", "4999"},
      {u"r(5000)", "terminated"},
      {u"function nest(n) { var depth = 0; function cb() { return ++depth < n ? 'a'.replace(/a/, cb) : 'x'; }"
       u"  return cb() + depth; } nest(9998)",
       "x9998"},
      {u"nest(9999)", "terminated"},
      {u"r(3) + nest(3)", "3x3"},
      // Frames of many variables and operands, made where the stack has room for all of them.
      {u"function w(n) { var a = 1, b = 2, c = 3, d = 4, e = 5, g = 6, h = 7, i = 8, j = 9, k = 10, l = 11, m = 12;"
       u"  return n && [a, b, c, d, e, g, h, i, j, k, l, m, a, b, c, d, e, g, h, i, j, k, l, m, w(n - 1)][24] + 1; }"
       u"w(3000)",
       "3000"},
      {u"function W(n) { var a = 1, b = 2, c = 3, d = 4, e = 5, g = 6, h = 7, i = 8, j = 9, k = 10, l = 11, m = 12;"
       u"  this.n = n && [a, b, c, d, e, g, h, i, j, k, l, m, a, b, c, d, e, g, h, i, j, new W(n - 1).n][21] + 1; }"
       u"new W(3000).n",
       "3000"},
  };
  for (const auto& [source, result] : cases) EXPECT_EQ(Run(source), result) << ToUtf8(source);
}

TEST_F(ScriptTest, ReportsWhatNothingCaughtInOneLine) {
  const struct {
    const char16_t* source;
    std::string report;
  } cases[] = {
      {u"throw 7", "Unhandled exception: 7"},
      {u"throw 1.5", "Unhandled exception: 1.5"},
      {u"throw 1234567.5", "Unhandled exception: 1.23457e+06"},
      {u"throw 0.1 + 0.2", "Unhandled exception: 0.3"},
      {u"throw null", "Unhandled exception: null"},
      {u"throw false", "Unhandled exception: false"},
      {u"throw 'a b'", "Unhandled exception: \"a b\""},
      {u"throw new Error('oops')", "Error:\r\nname: Error\r\nmessage: oops\r\n"},
      {u"throw {}", "Unhandled exception: [Object Object]"},
  };
  for (const auto& [source, report] : cases) EXPECT_EQ(Run(source), report) << ToUtf8(source);
  const std::string long_report = Run(u"throw new Array(3000).join('x')");
  EXPECT_EQ(long_report.size(), 1023u);
  EXPECT_TRUE(long_report.starts_with("Unhandled exception: \"xxx"));
}

TEST_F(ScriptTest, DeepNestingIsASyntaxErrorButLongChainsAreFine) {
  const auto repeated = [](WideView text) {
    WideString all;
    for (int count = 0; count < 20'000; ++count) all += text;
    return all;
  };
  for (const WideView piece : {u"(", u"[", u"{", u"!", u"a=", u"new ", u"function f(){", u"if(a)", u"a."}) {
    const WideString source = repeated(piece) + u"a";
    EXPECT_EQ(EsRuntime::CompileProgram({.source_pieces = {source}}, program_), STATUS_ERROR) << ToUtf8(piece);
  }
  EXPECT_EQ(Run(repeated(u"1+") + u"1"), "20001");
  EXPECT_EQ(Run(repeated(u"if (0) 1; else ") + u"2"), "2");
}

/// Past 65536 constants names take a longer form; no index, length or position is cut short.
TEST_F(ScriptTest, LargeProgramsLoseNothing) {
  WideString constants = u"var many = [";
  for (int index = 0; index < 70'000; ++index) constants += u"'s" + FromUtf8(std::to_string(index)) + u"',";
  constants += u"0];";
  EXPECT_EQ(Run(constants + u"var kept = 1; gone = 2; var w = {inner: 3};"
                            u"[many[69999], typeof missing, typeof kept, delete gone, typeof gone, delete nothing,"
                            u" (function () { var local; return [typeof local, delete local]; })(),"
                            u" (function () { with (w) return [typeof inner, delete inner, typeof inner]; })()]"),
            "s69999,undefined,number,true,undefined,true,undefined,false,number,true,undefined");
  EXPECT_EQ(Run(u"var key = new Array(70002).join('k'), o = {}; o[key] = 1;"
                u"for (var big = 'y'; big.length < 1 << 25; big += big); big = big.substring(1) + 'end';"
                u"[o[key], key.length, big.substring(33554431).length, big.lastIndexOf('end'), (big + big).length]"),
            "1,70001,3,33554431,67108868");
}

TEST_F(ScriptTest, SortsManyEqualElementsInLinearTime) {
  EXPECT_EQ(Run(u"var calls = 0, a = [];"
                u"for (var i = 0; i < 20000; i++) a[i] = i % 2;"
                u"a.sort(function (x, y) { calls++; return x - y; });"
                u"[a[9999], a[10000], calls < 100000]"),
            "0,1,true");
  EXPECT_EQ(Run(u"for (var i = 0, a = []; i < 20000; i++) a[i] = 'x'; a.sort().length"), "20000");
  // Values that rise and then fall defeat the middle pivot at every step; the sort still takes n log n comparisons.
  EXPECT_EQ(Run(u"var calls = 0, a = [];"
                u"for (var i = 0; i < 20000; i++) a[i] = i < 10000 ? i : 20000 - i;"
                u"a.sort(function (x, y) { calls++; return x - y; });"
                u"for (var i = 1, sorted = true; i < a.length; i++) sorted = sorted && a[i - 1] <= a[i];"
                u"[sorted, calls < 2000000]"),
            "true,true");
  // A comparator that contradicts itself still ends, and loses no element.
  EXPECT_EQ(Run(u"for (var i = 0, a = [], sum = 0; i < 1000; i++) a[i] = i;"
                u"a.sort(function () { return Math.random() - 0.5; });"
                u"for (i = 0; i < 1000; i++) sum += a[i];"
                u"[sum, a.length, a.sort(function (x, y) { return x - y; })[999]]"),
            "499500,1000,999");
}

/// The most memory that was in use at any request, while a gate watches.
class PeakMemory {
 public:
  PeakMemory() : replaced_(AllocatorSetGate(Note)) { peak_ = AllocatorGetLiveBytes(); }
  PeakMemory(const PeakMemory&) = delete;
  PeakMemory& operator=(const PeakMemory&) = delete;
  ~PeakMemory() { AllocatorSetGate(replaced_); }
  static size_t Bytes() { return peak_; }

 private:
  static bool Note(size_t size) {
    peak_ = std::max(peak_, AllocatorGetLiveBytes() + size);
    return true;
  }

  static inline size_t peak_ = 0;
  AllocationGate replaced_;
};

// Pages carry tables of tens of thousands of rows as literals. Such a table is compiled in little more room than its
// code takes, rather than held as a syntax tree of many times that size until the code has been generated.
TEST_F(ScriptTest, ALargeTableOfDataCompilesInLittleMoreRoomThanItsCode) {
  constexpr int kRows = 20'000;
  WideString source = u"var table = [";
  for (int row = 0; row < kRows; ++row)
    source += u"[" + FromUtf8(std::to_string(row)) + u", -1.5, 'v7', [true, null], {a: 1}],";
  source += u"{}]; [table.length, table[19999][0], table[5][1], table[6][3][0], table[7][4].a, table[8] !== table[9]]";
  EsEngine::Get().RunCollection();
  const size_t before = AllocatorGetLiveBytes();
  {
    const PeakMemory peak;
    Load(source);
    // Each row takes 37 instructions of 4 bytes; its syntax tree took about 1,400 bytes.
    EXPECT_LT(PeakMemory::Bytes() - before, size_t{kRows} * 800);
  }
  EXPECT_EQ(Finish({}), "20001,19999,-1.5,true,1,true");
}

TEST_F(ScriptTest, CollectsGarbageAsItRuns) {
  // Kept all, the objects would take tens of megabytes; a collection leaves what survived and what came since, which
  // is at most the heap's least growth between two collections.
  EXPECT_EQ(Run(u"for (var i = 0; i < 100000; i++) var kept = {a: [i], b: 'k' + i}; kept.b"), "k99999");
  EXPECT_LT(EsHeap::Get().BytesInUse(), 4u << 20);
}

// Tracing a wide graph takes a deep stack, and many names a large table; once they are gone, that room is given back
// rather than kept for every later page.
TEST_F(ScriptTest, GivesBackWhatALargeGraphTookOnceItIsGone) {
  EXPECT_EQ(Run(u"0"), "0");
  EsEngine::Get().RunCollection();
  const size_t before = AllocatorGetLiveBytes();
  EXPECT_EQ(Run(u"var wide = [], names = {};"
                u"for (var i = 0; i < 100000; i++) { wide[i] = {}; names['n' + i] = i; }"
                u"wide.length"),
            "100000");
  EsEngine::Get().RunCollection();
  EXPECT_EQ(Run(u"wide = names = null; 0"), "0");
  EsEngine::Get().RunCollection();
  EXPECT_LT(AllocatorGetLiveBytes(), before + (64 << 10));
}

TEST_F(ScriptTest, ARegularExpressionLiteralLivesAsLongAsItsCode) {
  EXPECT_EQ(Run(u"for (var i = 0; i < 2000; i++) eval('/a' + i + 'b/'); i"), "2000");
  EsEngine::Get().RunCollection();
  EXPECT_LT(EsHeap::Get().BytesInUse(), 512u << 10);
  // Kept by nothing but its literal, the object still is the one of every evaluation.
  const Pace collecting_at_every_step{.budget = 1, .collect_between_runs = true};
  EXPECT_EQ(Run(u"function f() { return /x/; } f().mark = 1; for (var i = 0; i < 3; i++); f().mark",
                collecting_at_every_step),
            "1");
}

}  // namespace
}  // namespace torvi
