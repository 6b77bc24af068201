#include <string>
#include <vector>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

using ScaledTextTest = PageTest;

bool IsInk(uint32_t pixel) { return (pixel & 0xFF) < 0xE0; }

/// The columns of the screen with ink in the rows of `band`, and how many columns without any lie between the first
/// and the last.
struct InkColumns {
  int left = -1;
  int right = -1;
  int blank_inside = 0;
};

InkColumns ScanInk(const DibDisplayScreen& screen, const Rect& band) {
  InkColumns ink;
  int blank_run = 0;
  for (int x = band.x; x < band.Right(); ++x) {
    bool inked = false;
    for (int y = band.y; y < band.Bottom() && !inked; ++y) inked = IsInk(screen.Surface().GetPixel({x, y}));
    if (!inked) {
      ++blank_run;
      continue;
    }
    if (ink.left < 0)
      ink.left = x;
    else
      ink.blank_inside += blank_run;
    blank_run = 0;
    ink.right = x + 1;
  }
  return ink;
}

// A page laid out at full size and shown smaller draws its words with a font of a whole number of pixels, which can
// be a good part smaller than the zoom makes the full-size measure. Each word starts where the layout placed it and
// ends no further, and its letters, the dot after them too, stand as close as that font sets them when a page asks
// for it at 100 %.
TEST_F(ScaledTextTest, AWordZoomedOutKeepsItsLettersTogetherWithinItsPlace) {
  constexpr int kSize = 32;
  const std::string word = "MERCHANTABILITY.";
  const auto page = [&](int size) {
    return "<body style='margin: 0; font-size: " + std::to_string(size) + "px'>The <span id=w>" + word +
           "</span> holds";
  };
  for (const int percent : {31, 37, 56, 70}) {
    const int drawn_size = kSize * percent / 100;
    Commander().SetScreenScaleLayout(false);
    Commander().SetScale(100);
    LoadHtml(page(drawn_size));
    const Rect own = RectOf("w");
    const InkColumns set = ScanInk(Tab().Screen(), {own.x, 0, own.width + 1, own.Bottom() + 2});

    Commander().SetScreenScaleLayout(true);
    LoadHtml(page(kSize));
    const Rect placed = RectOf("w");
    Commander().SetScale(percent);
    Settle();
    const int left = placed.x * percent / 100;
    const Rect shown{left, 0, placed.Right() * percent / 100 + 1 - left, placed.Bottom() * percent / 100 + 2};
    const InkColumns zoomed = ScanInk(Tab().Screen(), shown);
    EXPECT_NEAR(zoomed.left, placed.x * percent / 100, 1) << percent << " %";
    EXPECT_LE(zoomed.right, placed.Right() * percent / 100 + 1) << percent << " %";
    EXPECT_LE(zoomed.blank_inside, set.blank_inside + 1)
        << percent << " %: set at " << drawn_size << " px, " << set.blank_inside << " blank columns inside";
  }
}

// An underline ends where its text does as drawn, short of the measure, rather than running on past the last letter.
TEST_F(ScaledTextTest, AnUnderlineZoomedOutEndsWithItsText) {
  Commander().SetScreenScaleLayout(true);
  const auto right_of_ink = [&](const std::string& style) {
    LoadHtml("<body style='margin: 0; font-size: 32px'>The <span id=w style='" + style +
             "'>MERCHANTABILITY.</span> holds");
    const Rect placed = RectOf("w");
    Commander().SetScale(37);
    Settle();
    const int left = placed.x * 37 / 100;
    const int right = ScanInk(Tab().Screen(), {left, 0, placed.Right() * 37 / 100 + 1 - left, placed.Bottom()}).right;
    Commander().SetScale(100);
    return right;
  };
  const int text = right_of_ink("");
  EXPECT_NEAR(right_of_ink("text-decoration: underline"), text, 1);
}

// Where the smaller font's own advances add up to more than the room its measure left, the word is drawn by the
// measure, so that it does not run on into the next one.
TEST_F(ScaledTextTest, AWordZoomedOutNeverRunsIntoTheNext) {
  Commander().SetScreenScaleLayout(true);
  std::string markup = "<body style='margin: 0; font-size: 16px'>";
  const std::vector<std::string> words = {"This", "document", "is", "free;", "you", "can", "redistribute", "it"};
  for (size_t index = 0; index < words.size(); ++index)
    markup += "<span id=w" + std::to_string(index) + ">" + words[index] + "</span> ";
  LoadHtml(markup);
  std::vector<Rect> placed;
  for (size_t index = 0; index < words.size(); ++index) placed.push_back(RectOf("w" + std::to_string(index)));
  for (const int percent : {31, 37, 50, 56, 70}) {
    Commander().SetScale(percent);
    Settle();
    for (size_t index = 0; index + 1 < words.size(); ++index) {
      const Rect& word = placed[index];
      const int next = placed[index + 1].x * percent / 100;
      const int left = word.x * percent / 100;
      const InkColumns ink = ScanInk(Tab().Screen(), {left, 0, next - left, word.Bottom() * percent / 100 + 2});
      EXPECT_LT(ink.right, next) << words[index] << " at " << percent << " %";
    }
  }
}

}  // namespace
}  // namespace torvi
