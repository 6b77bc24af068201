#include "support/engine/test_page.h"

namespace torvi {
namespace {

/// Text of four scripts in one paragraph, in a size at which a wrong width shows.
class MixedScriptsTest : public TestPageTest {
 protected:
  static std::vector<uint32_t> Picture(std::string_view paragraph) {
    return TestPage(std::string(kPrologue) + std::string(paragraph)).Paint();
  }

  /// The columns from the first to the last that hold ink.
  static std::pair<int, int> InkColumns(const std::vector<uint32_t>& picture) {
    int first = TestPage::kViewSize.width;
    int last = -1;
    for (size_t i = 0; i < picture.size(); ++i) {
      if ((picture[i] & 0xFFFFFF) == 0xFFFFFF) continue;
      const int x = static_cast<int>(i % TestPage::kViewSize.width);
      first = std::min(first, x);
      last = std::max(last, x);
    }
    return {first, last + 1};
  }

  static constexpr std::string_view kPrologue =
      "<!DOCTYPE html><style>body, p { margin: 0 } p { font-size: 24px; padding-left: 10px }</style>";
};

TEST_F(MixedScriptsTest, RunsAreOrderedAndArabicIsJoined) {
  // Hebrew and Arabic form one run from right to left; the Arabic letters take their joined forms.
  const std::vector<uint32_t> page = Picture("<p>Hi שלום سلام 日本語");
  EXPECT_TRUE(page == Picture("<p><bdo dir=ltr>Hi &#xFEE1;&#xFEFC;&#xFEB3; &#x5DD;&#x5D5;&#x5DC;&#x5E9; 日本語</bdo>"));
  EXPECT_FALSE(page == Picture("<p><bdo dir=ltr>Hi &#x645;&#x627;&#x644;&#x633; &#x5DD;&#x5D5;&#x5DC;&#x5E9; 日本語"));
  EXPECT_TRUE(Picture("<p dir=rtl>שלום, world!") == Picture("<p dir=rtl><bdo dir=ltr>!world ,םולש"));
}

TEST_F(MixedScriptsTest, FacesThatHaveTheCharactersDrawThem) {
  // A face without the characters would draw the same box for both.
  EXPECT_FALSE(Picture("<p>日") == Picture("<p>本"));
  EXPECT_FALSE(Picture("<p>س") == Picture("<p>ش"));
  EXPECT_FALSE(Picture("<p>ש") == Picture("<p>ד"));
}

TEST_F(MixedScriptsTest, TextTakesTheWidthItIsDrawnIn) {
  for (const std::string_view text : {"Hi there", "שלום", "سلام عليكم", "日本語の文", "Hi שלום سلام 日本語"}) {
    TestPage page(std::string(kPrologue) + "<p><span id=t>" + std::string(text) + "</span>");
    const Rect measured = page.RectOf("t");
    const auto [left, right] = InkColumns(page.Paint());
    // Glyphs may stand a little inside their advance; a width measured in another face or unshaped is far off.
    EXPECT_NEAR(left, measured.x, 5) << text;
    EXPECT_NEAR(right, measured.x + measured.width, 2) << text;
  }
}

}  // namespace
}  // namespace torvi
