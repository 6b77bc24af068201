#include "document/scripts/script_source.h"

#include <gtest/gtest.h>

#include "document/html_element.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using ScriptSourceTest = PageTest;

// A large external script is compiled from the text that its element keeps; only one hidden in comment marks for old
// browsers is copied, to take them out.
TEST_F(ScriptSourceTest, AnExternalScriptIsReadFromItsElementAndCopiedOnlyToTakeOutCommentMarks) {
  AddFile("plain.js", "var plain = 1;");
  AddFile("hidden.js", "<!-- old browsers\nvar hidden = 2;\n-->");
  LoadHtml(
      "<script id=plain src=plain.js></script><script id=hidden src=hidden.js></script>"
      "<script id=inline>status = [plain, hidden] + ''</script>");
  EXPECT_EQ(ScriptStatus(), "1,2");

  WideString copy;
  EXPECT_EQ(GetScriptSource(ById("plain"), copy), u"var plain = 1;");
  EXPECT_TRUE(copy.empty());
  const WideView hidden = GetScriptSource(ById("hidden"), copy);
  EXPECT_EQ(hidden, u"                 \nvar hidden = 2;");
  EXPECT_EQ(hidden.data(), copy.data());
  EXPECT_EQ(GetScriptSource(ById("inline"), copy), u"status = [plain, hidden] + ''");
}

}  // namespace
}  // namespace torvi
