#include "dom/nodes/node_test.h"

namespace torvi {
namespace {

class StyleDeclarationTest : public NodeTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run(u"var e = document.appendChild(document.createElement('div')); var s = e.style; 'ok'"), "ok");
  }
};

TEST_F(StyleDeclarationTest, WritesReachTheStyleAttributeAndReadBack) {
  const ScriptCase cases[] = {
      {u"s === e.style", "true"},
      {u"s.color = 'red'; s.color + '|' + s.getPropertyValue('COLOR') + '|' + e.getAttribute('style')",
       "red|red|color: red"},
      {u"s.marginLeft = '3px'; s.length + s[1] + '[' + s[99] + ']'", "2margin-left[]"},
      {u"s.color = 'no such colour'; s.color", "red"},
      {u"s.setProperty('bogus-name', '1', ''); s.length", "2"},
      {u"s.setProperty('width', '5px', 'ImPoRtAnT'); s.getPropertyPriority('width')", "important"},
      {u"s.removeProperty('color') + '|' + s.color + '|' + s.removeProperty('color')", "red||"},
      {u"s.cssText = 'top: 1px'; e.getAttribute('style')", "top: 1px"},
      {u"s.cssText = ''; s.length", "0"},
      {u"s.expando = 4; s.expando", "4"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

TEST_F(StyleDeclarationTest, ReadOnlyFormsAndWrongUsesAreRefused) {
  EXPECT_EQ(Code(u"s.length = 3"), "7");
  EXPECT_EQ(Code(u"e.currentStyle.color = 'red'"), "7");
  EXPECT_EQ(Code(u"e.currentStyle.setProperty('color', 'red', '')"), "7");
  EXPECT_EQ(Run(u"var c = e.currentStyle; c.length + '[' + c[0] + c.cssText + ']'"), "0[]");
}

}  // namespace
}  // namespace torvi
