// Times the script engine on small programs of one kind of work each, and has `duk` run the same programs for
// comparison. Run it from the release preset; the machine may be busy, so each figure is the best of several runs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "support/script_shell.h"

namespace torvi {
namespace {

// A program checks its own result and throws when it is wrong, so an engine cannot look fast by
// computing something else. The name is printed in the results and, cut down to its letters,
// becomes part of the test's name.
struct Workload {
  const char* name;
  const char* source;
};

// The expected figures can be worked out by hand. In "calls" the loop adds 0 to 299999, which is
// 44999850000, and fib(24) adds 46368, giving 44999896368. Changing a loop count means changing
// the figure that the script compares with.
constexpr Workload kWorkloads[] = {
    {"calls", R"(
      function add(a, b) { return a + b; }
      function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
      var total = 0;
      for (var i = 0; i < 300000; i++) total = add(total, i);
      total += fib(24);
      if (total != 44999896368) throw new Error('calls: ' + total);)"},
    {"property access", R"(
      function Point(x, y) { this.x = x; this.y = y; }
      Point.prototype.norm = function () { return this.x * this.x + this.y * this.y; };
      var p = new Point(3, 4), o = {a: 1, b: 2, c: 3}, total = 0;
      for (var i = 0; i < 300000; i++) { o.a = o.b + o.c; o['b'] = i & 3; p.x = i & 7; total += p.norm() + o.a; }
      if (total != 11399999) throw new Error('properties: ' + total);)"},
    {"arithmetic", R"(
      var a = 0, b = 1.5, c = 0;
      for (var i = 0; i < 1000000; i++) {
        a = (a + i * 3) % 1000003; b = b * 1.0000001 + 0.5 / (i + 1); c ^= i << 3; c = c - (c >> 2);
      }
      if (a != 18 || !(b > 9.55 && b < 9.56)) throw new Error('arithmetic: ' + a + ' ' + b);)"},
    {"arrays", R"(
      var list = [], total = 0;
      for (var i = 0; i < 200000; i++) list.push(i * 2);
      for (var i = 0; i < list.length; i++) total += list[i];
      var numbers = [];
      for (var i = 0; i < 20000; i++) numbers[i] = (i * 7919) % 10007;
      numbers.sort(function (x, y) { return x - y; });
      list.reverse();
      var joined = list.slice(100, 5000).join(',');
      if (total != 39999800000 || numbers[19999] != 10006 || joined.length != 34299) throw new Error('arrays');)"},
    {"strings", R"(
      var text = 'The quick brown fox jumps over the lazy dog', count = 0;
      for (var i = 0; i < 50000; i++) {
        count += text.indexOf('lazy') + text.charCodeAt(i % 40) + text.substring(4, 9).length;
        count += text.split(' ').length + text.toUpperCase().length + (text.charAt(i % 43) + i).length;
      }
      if (count != 9567640) throw new Error('strings: ' + count);)"},
    {"regular expressions", R"(
      var address = /(\w+)@(\w+)\.com/, words = /\b[a-z]+\b/g, count = 0;
      var line = 'write to someone@example.com or other@place.com today';
      for (var i = 0; i < 20000; i++) {
        count += address.exec(line)[1].length + line.replace(words, 'x').length + line.match(words).length;
        count += line.split(/\s+/).length + (/o+t/.test(line) ? 1 : 0);
      }
      if (count != 860000) throw new Error('regular expressions: ' + count);)"},
    {"allocation", R"(
      var keep = null, made = 0;
      for (var i = 0; i < 200000; i++) {
        keep = {next: keep, value: [i, i + 1], name: 'n' + i};
        made++;
        if (i % 1000 == 0) keep = null;
      }
      if (made != 200000) throw new Error('allocation');)"},
    {"appending", R"(
      var text = '';
      for (var i = 0; i < 60000; i++) text += 'ab';
      if (text.length != 120000) throw new Error('appending');)"},
};

// The work runs five times, so it must be repeatable, and whatever it stores in captured variables
// is left from the last run. The starting value of an hour only has to be longer than a run.
double BestMilliseconds(const std::function<void()>& work) {
  std::chrono::duration<double, std::milli> best = std::chrono::hours(1);
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    // The clock's difference has a duration type of its own, so std::min could not deduce a common
    // type. Naming the type converts the difference to fractional milliseconds.
    best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
  }
  return best.count();
}

class ScriptBench : public testing::TestWithParam<Workload> {
 protected:
  /// Compiles and runs the source to its end, in one slice; the same work as `duk` does with a file.
  std::string RunOnce(std::string_view source) {
    // Declared ahead of the context, so that the program is destroyed after the context that runs
    // it.
    std::unique_ptr<EsProgram> program;
    EsSyntaxError error{};
    if (EsRuntime::CompileProgram({.source_pieces = {FromUtf8(source)}}, program, &error) != STATUS_OK)
      return "syntax error on line " + std::to_string(error.line);
    // Each run gets a new context, so no run sees the global variables of the one before. The
    // runtime comes from the shell and is shared by the runs of a test.
    EsContext context(shell_.GetEngineRuntime(), nullptr, &shell_);
    if (context.PushProgram(*program) != STATUS_OK) return "out of memory";
    EsRunResult result = EsRunResult::BudgetUsed;
    // The budget is filled up again before each call, and the loop goes on for as long as using it
    // up is the only reason that Execute returned.
    for (int budget; result == EsRunResult::BudgetUsed;)
      result = context.Execute(budget = INT32_MAX, {.want_exceptions = true});
    // An empty string stands for success; the other returns carry a message for the test's output.
    if (result == EsRunResult::Finished || result == EsRunResult::FinishedUndefined) return "";
    // A workload whose check fails ends here too, so its "calls: ..." text reaches the failure
    // message.
    if (result == EsRunResult::Exception)
      return ToUtf8(EsFormatUncaughtException(EsValueImport(context.GetResultValue())));
    return "the script did not finish";
  }

  // A failure is recorded with EXPECT because ASSERT can only be used in a function that returns
  // void. The time is returned either way and the test goes on.
  double OurMilliseconds(std::string_view source) {
    std::string failure;
    const double best = BestMilliseconds([&] { failure = RunOnce(source); });
    EXPECT_EQ(failure, "");
    return best;
  }

  /// The best time of `duk` over the same source, or nothing when it did not run.
  static std::optional<double> DukMilliseconds(std::string_view source) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "script_bench.js";
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before `duk` reads it.
    std::ofstream(file) << source;
    int status = 0;
    // std::system goes through the command shell, so this time includes starting the shell and the
    // process as well as reading the file.
    const double best = BestMilliseconds([&] { status = std::system(("duk " + file.string()).c_str()); });
    std::filesystem::remove(file);
    // The status is not zero when the shell finds no `duk`, and also when `duk` itself exits with
    // an error. The file is already removed by then, on both ways out.
    if (status != 0) return std::nullopt;
    return best;
  }

  // GoogleTest builds a new fixture for each test, so workloads do not share a shell, while the
  // five runs within one do.
  ScriptShell shell_;
};

TEST_P(ScriptBench, IsFasterThanDuk) {
  const Workload& workload = GetParam();
  const double ours = OurMilliseconds(workload.source);
  const std::optional<double> theirs = DukMilliseconds(workload.source);
  // The skip returns from the test, so the optional holds a value in the lines below. Ours is
  // measured first, so a wrong result of our engine is reported even without `duk`.
  if (!theirs) GTEST_SKIP() << "duk did not run; ours took " << ours << " ms";
  // The ratio is ours over theirs: 50 ms against 100 ms prints 0.50x, and below 1 means that ours
  // is faster.
  std::printf("%-20s %8.1f ms; duk %8.1f ms (%.2fx)\n", workload.name, ours, *theirs, ours / *theirs);
  EXPECT_LT(ours, *theirs);
}

INSTANTIATE_TEST_SUITE_P(Workloads, ScriptBench, testing::ValuesIn(kWorkloads),
                         [](const testing::TestParamInfo<Workload>& info) {
                           // GoogleTest wants names of letters, digits and underscores that are
                           // unique in the suite. Keeping only letters turns "property access"
                           // into "propertyaccess", so two workloads must differ in more than
                           // spaces or digits.
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalpha(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

/// Each append copies nothing that came before, so eight times the appends take about eight times as long.
TEST_F(ScriptBench, AppendingInALoopIsLinear) {
  // This is a TEST_F on a parameterized fixture, so there is no workload here and GetParam must
  // not be called. The script is built for the count instead: 800000 appends of two characters
  // must give a length of 1600000.
  const auto append = [&](int count) {
    return OurMilliseconds("var text = ''; for (var i = 0; i < " + std::to_string(count) +
                           "; i++) text += 'ab'; if (text.length != " + std::to_string(2 * count) +
                           ") throw new Error('lost');");
  };
  const double small = append(100'000), large = append(800'000);
  std::printf("appending 100000 times: %.1f ms; 800000 times: %.1f ms (%.2fx)\n", small, large, large / small);
  // Linear growth gives a factor of about 8 and quadratic growth about 64. The limit of 16 leaves
  // room for a busy machine and still tells them apart: if the small run takes 5 ms, the large one
  // must stay below 80 ms, where quadratic growth would need about 320 ms.
  EXPECT_LT(large, 8 * 2 * small);
}

}  // namespace
}  // namespace torvi
