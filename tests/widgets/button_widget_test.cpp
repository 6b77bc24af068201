#include "widgets/forms/button_widget.h"

#include "display/skin/skin_manager.h"
#include "prefs/collections/core_prefs.h"
#include "widgets/text/widget_string.h"
#include "widgets/widget_screen.h"

namespace torvi {
namespace {

/// Buttons are used the same way whether the skin draws them or plain shapes do.
class ButtonTest : public WidgetScreenTest, public testing::WithParamInterface<bool> {
 protected:
  ButtonTest() : WidgetScreenTest(GetParam()) {}

  ButtonWidget& Make(ButtonType type, int y) {
    ButtonWidget& button = Add<ButtonWidget>({20, y, 120, 44}, type);
    (void)button.SetText(u"Button");
    button.SetListener(&log_);
    return button;
  }
  Point Centre(const Widget& widget) { return widget.ToScreen(widget.GetBounds()).Center(); }

  WidgetLog log_;
};

TEST_P(ButtonTest, ACheckBoxTogglesByTapAndBySpace) {
  ButtonWidget& box = Make(ButtonType::Checkbox, 20);
  const std::vector<Pixel> unchecked = Pixels();
  Tap(Centre(box));
  EXPECT_EQ(box.GetValue(), 1);
  EXPECT_NE(Pixels(), unchecked) << "a checked box looks checked";
  box.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Space));
  EXPECT_EQ(box.GetValue(), 0);
  EXPECT_NE(log_.Take().find("click"), std::string::npos);
}

TEST_P(ButtonTest, DisablingAGroupAgainReachesAButtonEnabledOnItsOwn) {
  Widget& group = Add<Widget>({20, 200, 200, 60});
  ButtonWidget& inner = group.CreateChild<ButtonWidget>(ButtonType::Push);
  group.SetEnabled(false);
  EXPECT_FALSE(inner.IsEnabled());
  inner.SetEnabled(true);
  group.SetEnabled(false);
  EXPECT_FALSE(inner.IsEnabled());
}

TEST_P(ButtonTest, APushButtonClicksByTapAndByKeysButNotWhenThePointerLeavesFirst) {
  ButtonWidget& push = Make(ButtonType::Push, 100);
  Tap(Centre(push));
  EXPECT_EQ(log_.Take(), "click ");
  Drag(Centre(push), {400, 600});
  EXPECT_EQ(log_.Take(), "");
  push.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_EQ(log_.Take(), "") << "the key holds the button down a moment first";
  EXPECT_TRUE(push.LooksPressed());
  clock_.Advance(150);
  EXPECT_EQ(log_.Take(), "click ");
  push.SetEnabled(false);
  Tap(Centre(push));
  EXPECT_EQ(log_.Take(), "");
}

// The hover look fades in and out by the time that passed, however late the steps come.
TEST_P(ButtonTest, TheHoverFadeFollowsTheClock) {
  ASSERT_EQ(CorePrefs::Get().Write(CorePref::SpecialEffects, 1), STATUS_OK);
  ButtonWidget& push = Make(ButtonType::Push, 100);
  screen_.RoutePointerMove(Centre(push));
  clock_.Skip(35);
  clock_.Advance(10);
  EXPECT_EQ(push.GetForegroundSkin().GetHoverValue(), 45);
  clock_.Advance(200);
  EXPECT_EQ(push.GetForegroundSkin().GetHoverValue(), 100);
  screen_.RoutePointerMove({400, 600});
  clock_.Skip(70);
  clock_.Advance(10);
  EXPECT_EQ(push.GetForegroundSkin().GetHoverValue(), 20);
  clock_.Advance(100);
  EXPECT_EQ(push.GetForegroundSkin().GetHoverValue(), 0);
}

// With effects, the hover look fades in from nothing, rather than showing in full for a moment first.
TEST_F(WidgetScreenTest, AHoverLookFadesInFromNothing) {
  ASSERT_EQ(CorePrefs::Get().Write(CorePref::SpecialEffects, 1), STATUS_OK);
  ButtonWidget& push = Add<ButtonWidget>({20, 100, 120, 44}, ButtonType::Push);
  (void)push.SetText(u"Button");
  const std::vector<Pixel> resting = Pixels();
  screen_.RoutePointerMove(push.ToScreen(push.GetBounds()).Center());
  EXPECT_EQ(Pixels(), resting);
  clock_.Advance(200);
  EXPECT_NE(Pixels(), resting);
}

/// Drawn as plain shapes, a radio button is sunk into the page as a field's frame is: both of its rings are dark on
/// their upper left and lit on their lower right.
class PlainWidgetScreenTest : public WidgetScreenTest {
 protected:
  PlainWidgetScreenTest() : WidgetScreenTest(false) {}
};

TEST_F(PlainWidgetScreenTest, ARadioButtonIsSunkLikeAFrame) {
  Add<ButtonWidget>({20, 20, 13, 13}, ButtonType::Radio);
  const auto brightness = [this](int y) {
    const Pixel pixel = PixelAt({26, y});
    return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF);
  };
  EXPECT_LT(brightness(20), brightness(32)) << "outer ring";
  EXPECT_LT(brightness(21), brightness(31)) << "inner ring";
}

// An arrow's rows of one, three, five... pixels stand a pixel left of the middle of its button; one that points up
// begins a pixel above the middle, one that points down ends on it.
TEST_F(PlainWidgetScreenTest, AnArrowStandsAPixelBeforeTheMiddle) {
  const auto arrow = [this](ArrowDirection direction) {
    ButtonWidget& button = Add<ButtonWidget>({20, 20, 8, 8}, ButtonType::Push);
    button.SetArrow(direction);
    const std::vector<Pixel> pixels = Pixels();
    button.SetVisible(false);
    std::string rows;
    for (int y = 20; y < 28; ++y) {
      for (int x = 20; x < 28; ++x) rows += (pixels[y * kScreen.width + x] & 0xFFFFFF) == 0 ? '#' : '.';
      rows += '\n';
    }
    return rows;
  };
  EXPECT_EQ(arrow(ArrowDirection::Up),
            "........\n........\n...#....\n..###...\n........\n........\n........\n........\n");
  EXPECT_EQ(arrow(ArrowDirection::Down),
            "........\n........\n........\n..###...\n...#....\n........\n........\n........\n");
  EXPECT_EQ(arrow(ArrowDirection::Left),
            "........\n........\n...#....\n..##....\n...#....\n........\n........\n........\n");
}

// A check box beside its text shows its focus around the text, not around the mark.
TEST_F(WidgetScreenTest, ACheckBoxWithATextShowsItsFocusAroundTheText) {
  // A skin that asks for focus rectangles, and takes its marks from the standard one.
  device_.WriteFile(u"focus.ini", "[Generic]\nDraw Focusrect=1\n", Folder::Temp);
  ASSERT_EQ(SkinManager::Get().SetCurrentSkin(FromUtf8(device_.HostPath(u"focus.ini", Folder::Temp))), STATUS_OK);
  ButtonWidget& box = Add<ButtonWidget>({20, 100, 160, 30}, ButtonType::Checkbox);
  (void)box.SetText(u"Remember");
  const std::vector<Pixel> unfocused = Pixels();
  // As when the keys have moved the focus.
  container_.Root().SetViewModeFlag(true);
  box.SetFocus(FocusReason::Keyboard);
  const std::vector<Pixel> focused = Pixels();
  ASSERT_TRUE(box.GetTextFocusArea());
  const Rect area = box.ToScreen(*box.GetTextFocusArea());
  int changed_on_edge = 0;
  for (int x = area.x; x < area.Right(); ++x) {
    const size_t at = static_cast<size_t>(area.y) * kScreen.width + x;
    changed_on_edge += focused[at] != unfocused[at];
  }
  EXPECT_GT(changed_on_edge, area.width / 4);
}

// A skinned push button shows its focus just inside its padding, where its text lies.
TEST_F(WidgetScreenTest, ASkinnedPushButtonShowsItsFocusInsideItsPadding) {
  ButtonWidget& button = Add<ButtonWidget>({20, 20, 160, 50}, ButtonType::Push);
  (void)button.SetText(u"Go");
  button.SetPadding({10, 8, 10, 8});
  container_.Root().SetViewModeFlag(true);
  button.SetFocus(FocusReason::Keyboard);
  // The same focused button with and without focus rectangles differs only by the rectangle.
  std::vector<Pixel> shown[2];
  for (const int draw : {0, 1}) {
    device_.WriteFile(u"focus.ini", "[Generic]\nDraw Focusrect=" + std::to_string(draw) + "\n", Folder::Temp);
    ASSERT_EQ(SkinManager::Get().SetCurrentSkin(FromUtf8(device_.HostPath(u"focus.ini", Folder::Temp))), STATUS_OK);
    button.InvalidateAll();
    shown[draw] = Pixels();
  }
  const auto changed_on_row = [&](int y, int from, int to) {
    int changed = 0;
    for (int x = from; x < to; ++x) {
      const size_t at = static_cast<size_t>(y) * kScreen.width + x;
      changed += shown[0][at] != shown[1][at];
    }
    return changed;
  };
  const Rect area = button.ToScreen(button.GetPadding().Inside(button.GetBounds())).Inset(1);
  EXPECT_GT(changed_on_row(area.y, area.x, area.Right()), area.width / 4);
  EXPECT_EQ(changed_on_row(area.y - 1, area.x, area.Right()), 0);
  EXPECT_EQ(changed_on_row(button.ToScreen(button.GetBounds()).y + 3, area.x, area.Right()), 0);
}

// A skinned push button with a picture centres it in the room its padding leaves.
TEST_F(WidgetScreenTest, ASkinnedPushButtonCentresItsPictureInsideItsPadding) {
  ButtonWidget& button = Add<ButtonWidget>({20, 20, 160, 50}, ButtonType::Push);
  button.SetPadding({0, 0, 100, 0});
  device_.WriteFile(u"picture.ini", "[Picture Skin]\nWidth=12\nHeight=8\nColor=#000000\n", Folder::Temp);
  ASSERT_EQ(SkinManager::Get().SetCurrentSkin(FromUtf8(device_.HostPath(u"picture.ini", Folder::Temp))), STATUS_OK);
  button.GetForegroundSkin().SetSkin("Picture Skin");
  const std::vector<Pixel> pixels = Pixels();
  const auto dark = [&](Point point) {
    const Pixel pixel = pixels[point.y * kScreen.width + point.x];
    return RedOf(pixel) < 0x40 && GreenOf(pixel) < 0x40 && BlueOf(pixel) < 0x40;
  };
  const Rect screen = button.ToScreen(button.GetBounds());
  EXPECT_TRUE(dark({screen.x + 30, screen.y + 25})) << "the middle of the room left of the padding";
  EXPECT_FALSE(dark({screen.x + 80, screen.y + 25})) << "the middle of the whole button";
}

// A button too low for its text and padding takes the lack from the top and the bottom in proportion to them.
TEST_F(WidgetScreenTest, ALowButtonShrinksItsVerticalPaddingInProportion) {
  const auto first_text_row = [this](const ButtonWidget& button) {
    const Rect area = button.ToScreen(button.GetBounds());
    const std::vector<Pixel> pixels = Pixels();
    for (int y = area.y + 1; y < area.Bottom() - 1; ++y) {
      for (int x = area.x + 8; x < area.Right() - 8; ++x) {
        const Pixel pixel = pixels[y * kScreen.width + x];
        if (RedOf(pixel) < 0x70 && GreenOf(pixel) < 0x70 && BlueOf(pixel) < 0x70) return y - area.y;
      }
    }
    return -1;
  };
  std::vector<ButtonWidget*> buttons;
  for (const WidgetEdges padding : {WidgetEdges{0, 6, 0, 2}, WidgetEdges{0, 2, 0, 6}}) {
    ButtonWidget& button =
        Add<ButtonWidget>({20, 20 + 60 * static_cast<int>(buttons.size()), 160, 18}, ButtonType::Push);
    (void)button.SetText(u"Tall");
    button.SetPadding(padding);
    buttons.push_back(&button);
  }
  const int lower = first_text_row(*buttons[0]);
  ASSERT_GE(lower, 0);
  EXPECT_GT(lower, first_text_row(*buttons[1]));
}

// Centred text puts its middle on the rectangle's middle, each rounded down; text too wide is not aligned.
TEST_F(WidgetScreenTest, CentredTextSharesTheMiddle) {
  Widget& widget = Add<Widget>({20, 20, 100, 30});
  for (const char16_t* text : {u"i", u"ab", u"abc", u"Wide"}) {
    const WidgetString string(text);
    const int width = string.GetSize(widget).width;
    for (int room = width + 1; room <= width + 4; ++room) {
      EXPECT_EQ(string.GetTextStart(widget, {0, 0, room, 20}, WidgetAlignment::Center), room / 2 - width / 2)
          << room << " " << width;
      EXPECT_EQ(string.GetTextStart(widget, {0, 0, room, 20}, WidgetAlignment::Right), room - width);
    }
    EXPECT_EQ(string.GetTextStart(widget, {5, 0, width - 1, 20}, WidgetAlignment::Center), 5);
  }
}

// A skin can draw a button's text bold in some states; the weight follows the state as it changes.
TEST_F(WidgetScreenTest, ASkinnedButtonTakesTheSkinsBoldTextForItsState) {
  // The focused button of a group is its default one, drawn with the other element.
  device_.WriteFile(u"bold.ini",
                    "[Push Button Skin]\n[Push Button Skin.focused]\nText Bold=1\n"
                    "[Push Default Button Skin]\n[Push Default Button Skin.focused]\nText Bold=1\n",
                    Folder::Temp);
  ASSERT_EQ(SkinManager::Get().SetCurrentSkin(FromUtf8(device_.HostPath(u"bold.ini", Folder::Temp))), STATUS_OK);
  ButtonWidget& button = Add<ButtonWidget>({20, 20, 120, 44}, ButtonType::Push);
  (void)button.SetText(u"Button");
  ButtonWidget& other = Add<ButtonWidget>({20, 100, 120, 44}, ButtonType::Push);
  (void)Pixels();
  EXPECT_EQ(button.GetTextStyle().font.weight, FontAttributes::kNormalWeight);
  const Size normal = button.GetPreferredSize();
  button.SetFocus(FocusReason::Keyboard);
  (void)Pixels();
  EXPECT_EQ(button.GetTextStyle().font.weight, FontAttributes::kBoldWeight);
  EXPECT_GT(button.GetPreferredSize().width, normal.width) << "bold text is measured again";
  other.SetFocus(FocusReason::Keyboard);
  (void)Pixels();
  EXPECT_EQ(button.GetTextStyle().font.weight, FontAttributes::kNormalWeight);
}

INSTANTIATE_TEST_SUITE_P(Skins, ButtonTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Skinned" : "Plain"; });

}  // namespace
}  // namespace torvi
