/*
 * Checks that laying out a page again after changes gives the result of laying it out from
 * scratch, and that a small change causes little work. A seeded random tree acts as the model: its
 * markup is fed to a live page in pieces, then styles are changed and elements removed in both
 * model and page. After the load and after each change, the model is written out again, and a
 * fresh page built from it must match the live one.
 */
#include <random>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "layout/boxes/layout_box.h"
#include "layout/layout_workplace.h"
#include "support/engine/test_page.h"

namespace torvi {
namespace {

constexpr std::string_view kSheet =
    "<!DOCTYPE html><style>.first::first-letter { float: left; font-size: 30px } .first::first-line { color: blue }"
    ".gen::before { content: '[' } .gen::after { content: ']'; display: block }</style><body>";

// The repeated empty entries are weights: 4 of 29 picks leave a node unstyled. No entry may
// contain a single quote, because Markup() writes them into a single-quoted attribute.
constexpr std::string_view kStyles[] = {
    "",
    "",
    "",
    "",
    "float: left; width: 30%; background: yellow",
    "float: right; margin: 4px",
    "clear: both; margin-top: 9px",
    "margin: 10px -3px -4px; background: silver",
    "padding: 2%; border: 1px solid",
    "display: inline-block; vertical-align: top",
    "display: inline; border: 2px solid red",
    "display: block; text-align: justify; width: 150px",
    "display: list-item; list-style: decimal inside",
    "display: none",
    "display: run-in",
    "position: relative; left: 5px; z-index: -1",
    "position: relative; top: 3px",
    "position: absolute; right: 0; background: aqua",
    "position: absolute; opacity: .5",
    "overflow: hidden; height: 25px",
    "font-size: 22px; color: green",
    "direction: rtl; unicode-bidi: embed",
    "white-space: pre",
    "display: table; border-collapse: collapse; border: 3px solid blue; height: 70px",
    "display: inline-table; border-spacing: 2px",
    "display: table-row; background: lime",
    "display: table-cell; border: 1px solid; vertical-align: middle",
    "display: table-cell; width: 40%",
    "display: table-caption",
};

/// A random tree of elements that can be written out again after it has been changed.
class RandomPage {
 public:
  struct Node {
    int parent;
    std::string_view style;
    std::string_view class_name;
    int words;
    bool is_block;
    bool removed = false;
  };

  explicit RandomPage(unsigned seed) : random_(seed) {
    constexpr std::string_view kClasses[] = {"", "", "", "", "first", "gen"};
    for (int index = 0; index < 30; ++index) {
      // A parent's index is below its child's, so the recursion in Markup() and IsInPage() ends.
      // Node 0 can only get -1; node 10 gets -1 or one of 6 to 9.
      const int parent = Pick(3) == 0 ? -1 : index - 1 - Pick(std::min(index + 1, 4));
      // The product makes about four nodes in nine wordless (1/3 + 2/3 × 1/6), and no node has
      // more than 10 words.
      nodes_.push_back({parent, PickStyle(), kClasses[Pick(std::size(kClasses))], Pick(3) * Pick(6), Pick(2) == 0});
    }
  }

  // Gives 0 to count - 1, so count must not be zero. Each call advances the generator that the
  // tests share with the tree, so an added call shifts every later choice for that seed.
  int Pick(size_t count) { return static_cast<int>(random_() % count); }
  std::string_view PickStyle() { return kStyles[Pick(std::size(kStyles))]; }
  std::vector<Node>& nodes() { return nodes_; }
  // Removal flags only the node itself; its descendants count as gone because this walks up
  // through their parents.
  bool IsInPage(int index) const { return index < 0 || (!nodes_[index].removed && IsInPage(nodes_[index].parent)); }
  static std::string IdOf(int index) { return "n" + std::to_string(index); }

  std::string Markup(int parent = -1) const {
    std::string markup(parent < 0 ? kSheet : "");
    for (int index = 0; index < std::ssize(nodes_); ++index) {
      const Node& node = nodes_[index];
      if (node.parent != parent || node.removed) continue;
      // Unknown element names nest freely, whereas the parser would close or move elements such as
      // p or td and the tree would differ from the model.
      markup += "<q" + std::string(node.is_block ? "b" : "i") + " id=" + IdOf(index) + " class='" +
                std::string(node.class_name) + "' style='" + StyleOf(node) + "'>";
      for (int word = 0; word < node.words; ++word) markup += word % 2 ? "ipsum " : "lorem ";
      markup += Markup(index) + (node.is_block ? "</qb>" : "</qi>");
    }
    return markup;
  }

  static std::string StyleOf(const Node& node) {
    // The block display comes first so that a display in the node's own style overrides it.
    return (node.is_block ? "display: block; " : "") + std::string(node.style);
  }

 private:
  std::mt19937 random_;
  std::vector<Node> nodes_;
};

class IncrementalTest : public TestPageTest {
 protected:
  static void ExpectSameAsFresh(TestPage& page, RandomPage& model) {
    const std::string markup = model.Markup();
    TestPage fresh(markup);
    for (int index = 0; index < std::ssize(model.nodes()); ++index) {
      const std::string id = RandomPage::IdOf(index);
      if (model.IsInPage(index)) {
        // A failed assertion leaves only this function, which is why the calling loops test
        // HasFailure().
        ASSERT_TRUE(page.RectOf(id) == fresh.RectOf(id)) << id << " in " << markup;
      }
    }
    ASSERT_TRUE(page.Paint() == fresh.Paint()) << markup;
  }
};

TEST_F(IncrementalTest, EqualsAFreshLayout) {
  for (unsigned seed = 0; seed < 25 && !HasFailure(); ++seed) {
    RandomPage model(seed);
    const std::string markup = model.Markup();
    TestPage page("", true);
    for (size_t start = 0, length; start < markup.size(); start += length) {
      length = 1 + model.Pick(300);
      // The last piece may overshoot: at 300 of 500 characters, a length of 250 is clipped to 200
      // and the flag turns false. Cuts can fall inside a tag or the sheet.
      page.Feed(std::string_view(markup).substr(start, length), start + length < markup.size());
    }
    ExpectSameAsFresh(page, model);

    for (int change = 0; change < 8 && !HasFailure(); ++change) {
      const int index = model.Pick(model.nodes().size());
      if (!model.IsInPage(index)) continue;
      RandomPage::Node& node = model.nodes()[index];
      HtmlElement& element = page.Element(RandomPage::IdOf(index));
      if (model.Pick(4) == 0) {
        node.removed = true;
        element.OptionRemoved(&page.document());
        element.RemoveAndFree(&page.document());
      } else {
        node.style = model.PickStyle();
        page.SetStyle(element, RandomPage::StyleOf(node));
      }
      page.Reflow();
      ExpectSameAsFresh(page, model);
    }
  }
}

TEST_F(IncrementalTest, LaysOutOnlyWhatChanged) {
  std::string markup = "<!DOCTYPE html><body>";
  for (int index = 0; index < 200; ++index)
    markup += "<div><p>some <b id=b" + std::to_string(index) + ">words</b></div>";
  TestPage page(markup);
  const LayoutWorkplace& workplace = *page.document().GetLayoutWorkplace();
  const int reflows = workplace.reflow_count();
  page.Reflow();
  EXPECT_EQ(workplace.boxes_laid_out(), 0);
  // An idle reflow must not even be counted.
  EXPECT_EQ(workplace.reflow_count(), reflows);

  // The blocks after this paragraph move down as its line grows, yet must not be laid out again.
  page.SetStyle(page.Element("b100"), "font-size: 40px");
  page.Reflow();
  // The paragraph and its four ancestors.
  EXPECT_EQ(workplace.boxes_laid_out(), 5);
}

}  // namespace
}  // namespace torvi
