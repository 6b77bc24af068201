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

// The marks that hid a script from old browsers: the opening line is blanked, a closing line that is only the mark
// is cut off, and one that comments the mark out for the script stays.
TEST_F(ScriptSourceTest, CommentMarksAroundAnInlineScriptAreTakenOut) {
  const std::pair<const char*, WideView> kCases[] = {
      {"<!-- hide\nvar a = 1;\n-->", u"         \nvar a = 1;"},
      {"  <!--\nvar a = 1;\n//-->\n", u"      \nvar a = 1;\n//-->\n"},
      {"var a = 1; // done\n -->", u"var a = 1; // done"},
      {"var a = '-->';", u"var a = '-->';"},
      {"var a = 1; -->", u"var a = 1; -->"},
  };
  std::string page;
  for (size_t i = 0; i < std::size(kCases); ++i)
    page += "<script type=text/x-none id=s" + std::to_string(i) + ">" + kCases[i].first + "</script>";
  LoadHtml(page);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    WideString copy;
    EXPECT_EQ(GetScriptSource(ById("s" + std::to_string(i)), copy), kCases[i].second) << kCases[i].first;
  }
}

}  // namespace
}  // namespace torvi
