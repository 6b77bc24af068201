// Lays out and paints pages of growing length. Run it from the release preset.

#include <chrono>
#include <cstdio>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "images/bitmap.h"
#include "layout/layout_workplace.h"
#include "support/engine/test_page.h"

namespace torvi {
namespace {

// Each of these snippets is repeated 200 and then 2,000 times to make a page, and Measure times
// its layout and the painting of one screenful. The test then compares the two lengths: layout may
// grow about as fast as the page, painting must hardly grow, and a reflow of an unchanged page
// must lay out no boxes. Each snippet is a test parameter, so a failure names the kind of content
// that scales badly.
constexpr std::string_view kParagraph =
    "<p>Lorem ipsum <b>dolor sit</b> amet, consectetur adipiscing elit, sed do <i>eiusmod tempor</i> incididunt ut "
    "labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris.</p>";
constexpr std::string_view kFloat = "<div style='float: left; width: 70px; margin: 2px'>one float</div>";
// The end tags are left out, as HTML allows; the next cell or row closes the one before.
constexpr std::string_view kTableRow = "<tr><td>one cell<td colspan=2>two columns of text<td align=right>12.50";

/// The best of several runs.
double Milliseconds(const auto& work) {
  std::chrono::duration<double, std::milli> best = std::chrono::hours(1);
  for (int run = 0; run < 21; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
  }
  return best.count();
}

class LayoutBench : public TestPageTest, public testing::WithParamInterface<std::string_view> {
 protected:
  // What one page length gives; the test compares two of these.
  struct Times {
    double layout;
    double paint;
    /// Laid out again by a reflow with nothing to do.
    int clean_reflow_boxes;
  };

  Times Measure(int copies) {
    std::string markup = "<!DOCTYPE html><body>";
    // Rows count only inside a table, so this snippet needs one opened around all of its copies.
    if (GetParam() == kTableRow) markup += "<table border=1 style='border-collapse: collapse'>";
    for (int index = 0; index < copies; ++index) markup += GetParam();
    TestPage page(markup);
    LayoutWorkplace& workplace = *page.document().GetLayoutWorkplace();
    const double layout = Milliseconds([&] {
      // Dirtying the root before every run gives Reflow the whole page to do; without it the later
      // runs would find nothing changed, and the best time would be that of an idle reflow.
      page.document().GetDocRoot()->MarkPropsDirty(&page.document());
      page.Reflow();
    });
    // One bitmap for every run, so that the time is that of painting rather than of fresh memory.
    const std::unique_ptr<Bitmap> bitmap = Bitmap::Create(TestPage::kViewSize);
    // Painting starts halfway down, so there is content both above and below that has to be passed
    // over cheaply, and more of it on the longer page.
    const double paint = Milliseconds([&] { page.PaintInto(*bitmap, workplace.GetDocumentExtent().height / 2); });
    // Nothing has been marked dirty since the last timed reflow, so the count read next is that of
    // a reflow without work.
    page.Reflow();
    const int clean = workplace.boxes_laid_out();
    std::printf("%d copies, %zu KB: boxes and layout %.2f ms, a screenful %.2f ms, a clean reflow %d boxes\n", copies,
                markup.size() / 1024, layout, paint, clean);
    return {layout, paint, clean};
  }
};

TEST_P(LayoutBench, LayoutIsLinearPaintingConstantAndACleanReflowFree) {
  const Times small = Measure(200);
  const Times large = Measure(2000);
  // The page is ten times longer, so linear layout takes about ten times as long and quadratic
  // layout a hundred; the limit of twelve tells them apart.
  EXPECT_LT(large.layout, 12 * small.layout);
  // The screenful stays the same size, so a painter that visited every box would come near a
  // factor of ten and miss this limit.
  EXPECT_LT(large.paint, 2 * small.paint);
  EXPECT_EQ(large.clean_reflow_boxes, 0);
}

INSTANTIATE_TEST_SUITE_P(ParagraphsFloatsAndRows, LayoutBench, testing::Values(kParagraph, kFloat, kTableRow));

}  // namespace
}  // namespace torvi
