#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

class NoscriptTest : public PageTest {};

// Scripts run in the page from its start, though their environment is made only at the first script: a NOSCRIPT
// before that script is an element whose fallback is not shown.
TEST_F(NoscriptTest, AFallbackBeforeTheFirstScriptIsNotShownWhenScriptsRun) {
  // In a frame, whose scripts have no environment before its first script runs.
  AddFile("inner.html",
          "<body><p>one</p><noscript id=early dir=ltr>early fallback</noscript>"
          "<script>var seen = document.getElementById('early');</script>"
          "<noscript id=late>late fallback</noscript><p id=two>two</p>");
  LoadHtml("<iframe src=inner.html></iframe>");
  ASSERT_TRUE(HasElement("two"));
  EXPECT_TRUE(HasElement("early"));
  EXPECT_TRUE(HasElement("late"));
  EXPECT_EQ(ToUtf8(ById("two").ParentActual()->GetTextContent()).find("fallback"), std::string::npos);
}

}  // namespace
}  // namespace torvi
