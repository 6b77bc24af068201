/*
 * Opens bubbles beside an edit field and measures them by the pixels of their red frame, while a
 * fake clock drives the flashing and the closing. BubbleWidth reads a row just under the control,
 * where the frame's upper edge runs, so it measures only a bubble that stands directly below.
 */
#include "widgets/forms/validation_bubble.h"

#include <memory>

#include "widgets/text/edit_widget.h"
#include "widgets/widget_screen.h"

namespace torvi {
namespace {

// Red, as the screen's 16 bits keep it.
constexpr Pixel kRed = 0xFFF80000;

class ValidationBubbleTest : public WidgetScreenTest {
 protected:
  /// How wide the red frame is on the row just below the control, or 0 without one.
  int BubbleWidth() {
    const std::vector<Pixel> pixels = Pixels();
    const int y = control_.GetRect().Bottom() + 1;
    int width = 0;
    for (int x = 0; x < kScreen.width; ++x) width += pixels[y * kScreen.width + x] == kRed;
    return width;
  }

  EditWidget& control_ = Add<EditWidget>({20, 20, 200, 44});
};

TEST_F(ValidationBubbleTest, ShowsBesideTheControlFlashesAndGoes) {
  ValidationBubble bubble(control_, u"Please fill in this field.");
  EXPECT_TRUE(bubble.IsOpen());
  EXPECT_GE(BubbleWidth(), 116);
  std::vector<bool> flashes;
  for (int tick = 0; tick < 5; ++tick) {
    // The looks fall at 100, 350, 600, 850 and 1100 ms: lit, dark, lit, dark, and dark again as
    // the flashing is over.
    clock_.Advance(tick == 0 ? 100 : 250);
    flashes.push_back(bubble.GetFlashColor().has_value());
  }
  EXPECT_EQ(flashes, (std::vector<bool>{true, false, true, false, false}));
  // The bubble still stands 8.1 seconds after it opened and is gone at 10.1.
  clock_.Advance(7000);
  EXPECT_TRUE(bubble.IsOpen());
  clock_.Advance(2000);
  EXPECT_FALSE(bubble.IsOpen());
  EXPECT_EQ(BubbleWidth(), 0);
}

TEST_F(ValidationBubbleTest, ALongMessageMakesItWiderFirst) {
  auto short_one = std::make_unique<ValidationBubble>(control_, u"Too short.");
  // The text starts as wide as 116 pixels, right inside a frame of 2.
  const int narrow = BubbleWidth();
  EXPECT_EQ(narrow, 116 + 4);
  // The first bubble must go before the next one opens, or both frames would paint on the measured
  // row.
  short_one.reset();
  const ValidationBubble long_one(control_,
                                  u"Please enter an e-mail address, with the name of the mailbox, an at sign and the "
                                  u"name of the domain that receives the mail, such as someone@example.com.");
  EXPECT_GT(BubbleWidth(), narrow);
  EXPECT_LE(BubbleWidth(), 300 + 4);
}

TEST_F(ValidationBubbleTest, FollowsTheControl) {
  ValidationBubble bubble(control_, u"Wrong.");
  control_.SetRect({20, 300, 200, 44});
  bubble.Reposition();
  // The measured row moves with the control, so a bubble left at the old place would count as 0.
  EXPECT_GT(BubbleWidth(), 0);
}

}  // namespace
}  // namespace torvi
