#include <gmock/gmock.h>

#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "forms/form_elements.h"
#include "forms/form_values.h"
#include "forms/repetition/repetition_templates.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using testing::ElementsAre;

class RepetitionTemplateTest : public PageTest {
 protected:
  /// The repeat attributes of the children of the element, in order.
  std::vector<std::string> Repeats(std::string_view parent_id) {
    std::vector<std::string> repeats;
    for (const HtmlElement& child : ActualChildren(ById(parent_id)))
      if (child.IsElement()) repeats.push_back(ToUtf8(child.GetTextAttr(HtmlAttr::Repeat)));
    return repeats;
  }
  HtmlElement& NthChild(std::string_view parent_id, int n) {
    for (HtmlElement& child : ActualChildren(ById(parent_id)))
      if (child.IsElement() && n-- == 0) return child;
    throw std::runtime_error("no such child");
  }
};

TEST_F(RepetitionTemplateTest, ATemplateStartsWithItsBlocksAndWritesTheirIndexes) {
  LoadHtml(
      "<div id=list><p id=row repeat=template repeat-start=2>"
      "<input name='row[row].name' value='[row]' id=inner></p></div>");
  EXPECT_THAT(Repeats("list"), ElementsAre("0", "1", "template"));
  const HtmlElement& second = NthChild("list", 1);
  EXPECT_EQ(second.GetTextAttr(HtmlAttr::RepeatTemplate), u"row");
  EXPECT_FALSE(second.HasAttr(HtmlAttr::Id));
  const HtmlElement* input = second.FirstChildActual();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetTextAttr(HtmlAttr::Name), u"row1.name");
  EXPECT_EQ(input->GetTextAttr(HtmlAttr::Value), u"1");
}

TEST_F(RepetitionTemplateTest, ACopiedControlShowsItsIndexAndAMarkedValueEndsWithIt) {
  LoadHtml(
      "<div id=list><p id=row repeat=template repeat-start=2>"
      "<input value='item [row]'><input title='\xEF\xBB\xBFline-'></p></div>");
  HtmlElement& input = *NthChild("list", 1).FirstChildActual();
  // The control took the rewritten attribute as its value, as if a script had set it.
  EXPECT_EQ(input.GetFormValue()->GetValueText(input), u"item 1");
  EXPECT_EQ(input.NextSiblingActual()->GetTextAttr(HtmlAttr::Title), u"line-1");
}

TEST_F(RepetitionTemplateTest, LimitsAndMinimums) {
  LoadHtml(
      "<div id=none><p id=t0 repeat=template repeat-max=0></p><input type=add template=t0 id=add0></div>"
      "<div id=two><p id=t2 repeat=template repeat-start=0 repeat-min=2></p></div>"
      "<div id=negative><p id=tn repeat=template repeat-start=-3></p></div>"
      "<div id=odd><p id='a[b' repeat=template><input name='[a[b]'></p></div>");
  EXPECT_THAT(Repeats("none"), ElementsAre("template", ""));
  EXPECT_TRUE(ById("add0").IsDisabled(&Doc()));
  EXPECT_THAT(Repeats("two"), ElementsAre("0", "1", "template"));
  EXPECT_THAT(Repeats("negative"), ElementsAre("0", "template"));
  // An id with a bracket is never written into the copies.
  EXPECT_EQ(NthChild("odd", 0).FirstChildActual()->GetTextAttr(HtmlAttr::Name), u"[a[b]");
}

// The template is the pattern of its blocks: only the blocks are on the page, not the template with its controls.
TEST_F(RepetitionTemplateTest, OnlyTheBlocksAreShown) {
  LoadHtml(
      "<div id=list><p id=t repeat=template style='height: 20px; margin: 0; background: red'>"
      "<input type=remove></p></div>");
  Settle();
  EXPECT_EQ(ById("t").element_box(), nullptr);
  ASSERT_NE(NthChild("list", 0).element_box(), nullptr);
  EXPECT_EQ(RectOf("list").height, 20);
}

TEST_F(RepetitionTemplateTest, ANewBlockFollowsTheLargestIndex) {
  LoadHtml("<div id=list><p repeat=0></p><p repeat=4></p><p id=t repeat=template repeat-start=0></p></div>");
  HtmlElement& repetition_template = ById("t");
  repetition_template.SetAttr(InternalAttr::RepetitionTemplateNextIndex, AttrValue::Number(2));
  ASSERT_TRUE(IsOk(AddRepetitionBlock(Doc(), repetition_template, nullptr, std::nullopt)));
  EXPECT_THAT(Repeats("list"), ElementsAre("0", "4", "5", "template"));
}

TEST_F(RepetitionTemplateTest, ButtonsMoveAndRemoveBlocks) {
  LoadHtml(
      "<div id=list><p id=t repeat=template repeat-start=3 repeat-min=1>"
      "<input type=move-up><input type=move-down><input type=remove></p></div>");
  const auto button = [&](int block, int which) -> HtmlElement& {
    HtmlElement* each = NthChild("list", block).FirstChildActual();
    while (which-- > 0) each = each->NextSiblingActual();
    return *each;
  };
  EXPECT_TRUE(button(0, 0).IsDisabled(&Doc()));
  EXPECT_TRUE(button(2, 1).IsDisabled(&Doc()));
  EXPECT_TRUE(IsOk(ActivateRepetitionButton(Doc(), button(0, 1))));
  EXPECT_THAT(Repeats("list"), ElementsAre("1", "0", "2", "template"));

  // Removal waits for the message loop; the minimum is kept when the last block goes.
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(IsOk(ActivateRepetitionButton(Doc(), button(0, 2))));
    EXPECT_EQ(Repeats("list").size(), static_cast<size_t>(4 - round));
    Settle();
  }
  // With no block left, the stored index is given again.
  EXPECT_THAT(Repeats("list"), ElementsAre("2", "template"));
}

TEST_F(RepetitionTemplateTest, TheRepetitionEventsNameTheBlock) {
  LoadHtml(
      "<title>-</title><div id=list><p id=t repeat=template repeat-start=2><input type=remove></p></div><script>"
      "var t = document.getElementById('t'), seen = [];"
      "function note(e) { seen.push(e.type + ' ' + e.relatedNode.getAttribute('repeat')); document.title = "
      "seen.join(); }"
      "t.addEventListener('added', note, false); t.addEventListener('moved', note, false);"
      "t.addEventListener('removed', note, false);"
      "t.addRepetitionBlock(null); document.getElementById('list').firstChild.moveRepetitionBlock(1);"
      "</script>");
  EXPECT_EQ(Title(), "added 2,moved 0");
  // With scripts about, the block goes as the button acts.
  const size_t children = Repeats("list").size();
  EXPECT_TRUE(IsOk(ActivateRepetitionButton(Doc(), *NthChild("list", 0).FirstChildActual())));
  EXPECT_EQ(Repeats("list").size(), children - 1);
  EXPECT_TRUE(RunMessagesUntil([&] { return Title() == "added 2,moved 0,removed 1"; })) << Title();
}

// A script sees the block go as soon as the button acts, as when it calls removeRepetitionBlock itself; the minimum
// is made up at once too.
TEST_F(RepetitionTemplateTest, ARemoveButtonThatAScriptClicksTakesTheBlockOutAtOnce) {
  LoadHtml(
      "<title>-</title><div id=list><p id=t repeat=template repeat-start=2 repeat-min=2><input type=remove></p></div>"
      "<script>"
      "var list = document.getElementById('list'), block = list.firstChild;"
      "block.firstChild.click();"
      "document.title = (block.parentNode ? 'attached' : 'detached') + ' ' + list.getElementsByTagName('p').length;"
      "</script>");
  EXPECT_EQ(Title(), "detached 3");
}

}  // namespace
}  // namespace torvi
