#include <gmock/gmock.h>

#include "forms/form_controls.h"
#include "forms/form_elements.h"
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
  EXPECT_EQ(FormOf("in-fieldset"), &ById("other"));
  EXPECT_EQ(FormOf("named"), &ById("other"));
  EXPECT_EQ(FormOf("alone"), nullptr);
  // The first id that names an element decides, and a DIV is no form.
  EXPECT_EQ(FormOf("listed"), nullptr);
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
  EXPECT_EQ(FormControls(&Doc(), ById("f")).size(), 5u);
}

TEST_F(FormAssociationTest, ButtonsAndWhatASubmissionSends) {
  LoadHtml(
      "<form><input type=reset id=reset><input type=image id=image><input id=text><button id=button>b</button>"
      "<input type=submit id=submit name=s></form>");
  EXPECT_TRUE(ElementIsFormButton(ById("reset")));
  EXPECT_TRUE(ElementIsFormButton(ById("button")));
  EXPECT_FALSE(ElementIsFormButton(ById("image")));
  // An unnamed image that submits still sends where it was clicked; an unnamed field never takes part.
  EXPECT_TRUE(FormIsSuccessfulControl(Doc(), ById("image"), &ById("image")));
  EXPECT_FALSE(FormIsSuccessfulControl(Doc(), ById("image"), nullptr));
  EXPECT_FALSE(FormIsSuccessfulControl(Doc(), ById("text"), nullptr));
  // A button takes part only when it submits.
  EXPECT_FALSE(FormIsSuccessfulControl(Doc(), ById("submit"), nullptr));
  EXPECT_TRUE(FormIsSuccessfulControl(Doc(), ById("submit"), &ById("submit")));
}

}  // namespace
}  // namespace torvi
