// Styles 10,000 elements, with and without 5,000 rules that match nothing. Run it from the release preset.

#include <chrono>
#include <cstdio>

#include "style/styled_document_test.h"

namespace torvi {
namespace {

// MillisecondsToStyle builds a page, loads it through the fixture and times Restyle alone, so
// parsing stays out of the figure. The test calls it without idle rules and then with 5,000, and
// fails when the second time reaches twice the first. The elements are the same in both pages, so
// the difference is what the extra selectors cost.
class CascadeBench : public StyledDocumentTest {
 protected:
  /// The best of several runs.
  double MillisecondsToStyle(int idle_rules) {
    std::string page = "<style>.item p { color: navy } .c1 b, .c2 > p { margin: 0 } div a:hover { color: red }";
    for (int index = 0; index < idle_rules; ++index) {
      const std::string name = "idle" + std::to_string(index);
      // The five shapes take turns: rule 7 has 7 % 5 = 2 and becomes the bare type selector
      // "idle7".
      const std::string selectors[] = {"#" + name, "." + name, name, "div.item ." + name, "p#" + name + ":hover"};
      page += selectors[index % std::size(selectors)] + " { width: 1px }";
    }
    page += "</style>";
    // Each copy holds a div, p, b, i and span, so 2,000 copies make the 10,000 elements.
    for (int index = 0; index < 2000; ++index)
      page += "<div class='item c" + std::to_string(index % 20) + "'><p>a <b>b</b> <i>c</i> <span>d</span></p></div>";
    Load(page);

    std::chrono::duration<double, std::milli> best = std::chrono::hours(1);
    for (int run = 0; run < 15; ++run) {
      const auto start = std::chrono::steady_clock::now();
      Restyle();
      best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
    }
    return best.count();
  }
};

TEST_F(CascadeBench, IdleRulesCostLittle) {
  const double without = MillisecondsToStyle(0);
  const double with = MillisecondsToStyle(5000);
  std::printf("10,000 elements: %.2f ms, and %.2f ms with 5,000 idle rules\n", without, with);
  EXPECT_LT(with, 2 * without);
}

}  // namespace
}  // namespace torvi
