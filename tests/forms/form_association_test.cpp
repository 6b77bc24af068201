/*
 * Checks how controls and forms find each other: a form attribute comes before the surrounding
 * form, and a form in turn gathers its controls from the document, inside it or not. It also
 * checks which controls count as buttons, which take part in a submission, and where the Tab key
 * stops among radio buttons.
 */
#include <gmock/gmock.h>

#include "forms/form_controls.h"
#include "forms/form_elements.h"
#include "layout/interaction/html_document.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class FormAssociationTest : public PageTest {
 protected:
  HtmlElement* FormOf(std::string_view id) { return FindFormOfElement(&Doc(), ById(id)); }
};

TEST_F(FormAssociationTest, AControlBelongsToTheFormAroundItOrTheOneItNames) {
  LoadHtml(
      "<form id=outer><input id=inside><fieldset form=other><input id=in-fieldset></fieldset></form>"
      "<div id=d></div><form id=other></form>"
      "<input id=listed form='d other'><input id=named form=other><input id=alone>");
  EXPECT_EQ(FormOf("inside"), &ById("outer"));
  // The fieldset's form attribute speaks for the control inside it, though both sit within
  // `outer`.
  EXPECT_EQ(FormOf("in-fieldset"), &ById("other"));
  EXPECT_EQ(FormOf("named"), &ById("other"));
  EXPECT_EQ(FormOf("alone"), nullptr);
  // The first id that names an element decides, and a DIV is no form.
  EXPECT_EQ(FormOf("listed"), nullptr);
  // Being listed is a weaker test than belonging: a later id in the attribute counts here too,
  // while FormOf stops at `d`.
  EXPECT_TRUE(FormAttributeListsForm(&Doc(), ById("other"), ById("listed")));
  EXPECT_FALSE(FormAttributeListsForm(&Doc(), ById("outer"), ById("listed")));
}

TEST_F(FormAssociationTest, AFormWalksItsControlsInDocumentOrder) {
  LoadHtml(
      "<input id=a form=f><form id=f><input id=b><output id=o></output><select id=c></select></form>"
      "<textarea id=d form=f></textarea>");
  std::vector<HtmlElement*> walked;
  FormControlIterator iterator(&Doc(), ById("f"));
  while (HtmlElement* control = iterator.Next()) walked.push_back(control);
  EXPECT_THAT(walked, testing::ElementsAre(&ById("a"), &ById("b"), &ById("c"), &ById("d")));
  // The five include the output element, which the iterator passes over.
  EXPECT_EQ(FormControls(&Doc(), ById("f")).size(), 5u);
}

TEST_F(FormAssociationTest, ButtonsAndWhatASubmissionSends) {
  LoadHtml(
      "<form><input type=reset id=reset><input type=image id=image><input id=text><button id=button>b</button>"
      "<input type=submit id=submit name=s></form>");
  EXPECT_TRUE(ElementIsFormButton(ById("reset")));
  EXPECT_TRUE(ElementIsFormButton(ById("button")));
  // An image can submit, yet it is not counted among the form buttons.
  EXPECT_FALSE(ElementIsFormButton(ById("image")));
  // An unnamed image that submits still sends where it was clicked; an unnamed field never takes part.
  EXPECT_TRUE(FormIsSuccessfulControl(Doc(), ById("image"), &ById("image")));
  EXPECT_FALSE(FormIsSuccessfulControl(Doc(), ById("image"), nullptr));
  EXPECT_FALSE(FormIsSuccessfulControl(Doc(), ById("text"), nullptr));
  // A button takes part only when it submits.
  EXPECT_FALSE(FormIsSuccessfulControl(Doc(), ById("submit"), nullptr));
  EXPECT_TRUE(FormIsSuccessfulControl(Doc(), ById("submit"), &ById("submit")));
}

TEST_F(FormAssociationTest, TheTabKeyStopsAtTheCheckedRadioOfAFormsGroupOnly) {
  LoadHtml(
      "<form><input type=radio id=a name=r><input type=radio id=b name=r checked><input type=radio id=c name=r>"
      "</form><input type=radio id=x name=s><input type=radio id=y name=s checked><input id=t>");
  std::vector<std::string> stops;
  // The bound of 10 ends the walk even if the first stop never comes round again. Of the group `r`
  // only the checked `b` is a stop; `a` and `c` are skipped.
  HtmlDocument& page = *Doc().GetHtmlDocument();
  // Round the page once.
  while (stops.size() < 10 && page.NextTabElement(true) && page.GetCurrentElement()) {
    std::string id = ToUtf8(page.GetCurrentElement()->GetId());
    if (!stops.empty() && id == stops.front()) break;
    stops.push_back(std::move(id));
  }
  // Radios outside a form are each a stop.
  EXPECT_THAT(stops, testing::ElementsAre("b", "x", "y", "t"));
}

}  // namespace
}  // namespace torvi
