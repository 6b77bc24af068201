/*
 * Exercises the object that finds a widget's look in the current skin, measures it and holds its
 * state. The fixture writes a small ini file and makes it the current skin through the shared skin
 * manager; info_ is then asked for its source, metrics and fitted rectangles while changes_ counts
 * its notices. The last tests go through real widgets and compare pixels, which ties the state
 * held by a skin to what is painted.
 */
#include "widgets/skin/widget_skin_info.h"

#include <string>

#include "display/skin/skin_manager.h"
#include "images/bitmap.h"
#include "images/image_manager.h"
#include "widgets/forms/button_widget.h"
#include "widgets/lists/dropdown_widget.h"
#include "widgets/widget_screen.h"

namespace torvi {
namespace {

struct ChangeCount final : WidgetSkinInfoListener {
  void OnSkinInfoChanged(WidgetSkinInfo&) override { ++changes; }
  int changes = 0;
};

class WidgetSkinInfoTest : public WidgetScreenTest {
 protected:
  WidgetSkinInfoTest() { info_.SetListener(&changes_); }

  // The file is written by its name within the temporary folder, but the skin manager takes the
  // full host path.
  void UseSkin(const std::string& name, const std::string& ini) {
    device_.WriteFile(FromUtf8(name), ini, Folder::Temp);
    ASSERT_EQ(SkinManager::Get().SetCurrentSkin(FromUtf8(device_.HostPath(FromUtf8(name), Folder::Temp))), STATUS_OK);
  }
  static Image MakeImage(Size size) {
    return ImageManager::Get().CreateImageFromBitmap(Bitmap::Create(size, PixelFormat::Rgb565));
  }

  // Declared before info_, which reports to it: members are destroyed in reverse order, so the
  // listener outlives the object that points at it.
  ChangeCount changes_;
  WidgetSkinInfo info_{false};
};

// Margin and padding are given for the left edge alone, so that a given value can be told from a
// default: the other margins come out as 0 and the other paddings as 2.
constexpr char kWideSkin[] = "[Wide Skin]\nWidth=40\nHeight=20\nMargin Left=3\nPadding Left=5\nButton Text Padding=7\n";

// A chosen skin that is empty leaves every look to the standard skin, but its general values are the defaults.
TEST_F(WidgetSkinInfoTest, AnEmptySkinTakesItsLooksFromTheStandardSkinAndDrawsTheFocusRectangle) {
  EXPECT_FALSE(SkinManager::Get().DrawsFocusRect());
  const CssColor standard_border = SkinManager::Get().GetFieldsetBorderColor();
  UseSkin("empty.ini", "");
  EXPECT_TRUE(SkinManager::Get().GetSkinElement("Push Button Skin", SkinLayer::Foreground));
  EXPECT_TRUE(SkinManager::Get().DrawsFocusRect());
  EXPECT_NE(SkinManager::Get().GetFieldsetBorderColor(), standard_border);
}

TEST_F(WidgetSkinInfoTest, ALookIsFoundByItsNameOrItsSecondNameAndGivesTheElementsMetrics) {
  UseSkin("wide.ini", kWideSkin);
  // Nothing is found under the first name, so the second is tried; both tries together make one
  // change.
  info_.SetSkin("Missing Skin", "Wide Skin");
  EXPECT_EQ(info_.GetSource(), SkinSource::FallbackName);
  EXPECT_EQ(info_.GetSkinName(), "Wide Skin");
  EXPECT_EQ(info_.GetSize(), Size(40, 20));
  EXPECT_EQ(info_.GetMargin(), (WidgetEdges{3, 0, 0, 0}));
  EXPECT_EQ(info_.GetPadding(), (WidgetEdges{5, 2, 2, 2}));
  EXPECT_EQ(info_.GetButtonTextPadding(), 7);
  // The left padding is 5 and the others are 2, so the corner moves to 10 + 5 = 15 and 10 + 2 =
  // 12, and the size shrinks to 50 - 7 = 43 and 50 - 4 = 46.
  EXPECT_EQ(info_.ShrinkByPadding({10, 10, 50, 50}), Rect(15, 12, 43, 46));
  EXPECT_EQ(changes_.changes, 1);

  info_.SetSkin("Missing Skin", "Wide Skin");
  EXPECT_EQ(changes_.changes, 1) << "the same look again is no change";

  // Without a look the size and margin are empty, yet the padding is still 2. The button text
  // padding is nullopt, which is distinct from a padding of 0.
  info_.SetSkin("Missing Skin");
  EXPECT_FALSE(info_.HasLook());
  EXPECT_EQ(info_.GetSkinName(), "");
  EXPECT_EQ(info_.GetSize(), Size());
  EXPECT_EQ(info_.GetMargin(), WidgetEdges());
  EXPECT_EQ(info_.GetPadding(), (WidgetEdges{2, 2, 2, 2}));
  EXPECT_EQ(info_.GetButtonTextPadding(), std::nullopt);
}

TEST_F(WidgetSkinInfoTest, ABackgroundImageWinsOverAnImageWhichWinsOverNames) {
  UseSkin("wide.ini", kWideSkin);
  info_.SetSkin("Wide Skin");
  info_.SetImage(Image());
  EXPECT_EQ(info_.GetSource(), SkinSource::Name) << "an empty image that is not forced keeps the look";

  info_.SetImage(MakeImage({12, 8}));
  EXPECT_EQ(info_.GetSource(), SkinSource::Image);
  EXPECT_EQ(info_.GetSkinName(), "");
  EXPECT_EQ(info_.GetSize(), Size(12, 8));

  info_.SetSkin("Wide Skin");
  info_.SetBackgroundImage(MakeImage({6, 4}), {1, 2});
  EXPECT_EQ(info_.GetSource(), SkinSource::BackgroundImage);
  EXPECT_EQ(info_.GetSize(), Size(6, 4));

  WidgetSkinInfo copy(false);
  copy.CopyFrom(info_);
  EXPECT_EQ(copy.GetSource(), SkinSource::BackgroundImage);

  // Counted from here because the calls above gave notices too; clearing names and background
  // together adds one, not two.
  const int before = changes_.changes;
  info_.SetImage(Image(), true);
  EXPECT_FALSE(info_.HasLook()) << "a forced empty image clears names and background";
  EXPECT_EQ(changes_.changes, before + 1);

  info_.SetSkin("Missing Skin", "Wide Skin");
  WidgetSkinInfo named(false);
  named.CopyFrom(info_);
  EXPECT_EQ(named.GetSource(), SkinSource::Name) << "the name by which the other found its element";
  EXPECT_EQ(named.GetSkinName(), "Wide Skin");
}

TEST_F(WidgetSkinInfoTest, FitRectScalesTheNaturalSizeDownKeepingItsProportions) {
  UseSkin("wide.ini", kWideSkin);
  info_.SetSkin("Wide Skin");
  struct Case {
    Rect into;
    bool centre_x, centre_y;
    Rect fitted;
  };
  // The natural size of 40 by 20 is not enlarged. Into 20 by 20 it halves to 20 by 10, centred at
  // y = (20 - 10) / 2 = 5. In the third case the height is the tighter side, which gives 20 by 10
  // at x = 10 + (100 - 20) / 2 = 50. In the fourth it fits whole, at x = 3 + (100 - 40) / 2 = 33.
  // A negative width gives an empty rectangle.
  for (const Case& c :
       {Case{{0, 0, 20, 20}, false, true, {0, 5, 20, 10}}, Case{{0, 0, 20, 20}, false, false, {0, 0, 20, 10}},
        Case{{10, 10, 100, 10}, true, true, {50, 10, 20, 10}}, Case{{3, 4, 100, 100}, true, false, {33, 4, 40, 20}},
        Case{{0, 0, -5, 30}, false, false, {0, 0, 0, 0}}})
    EXPECT_EQ(info_.FitRect(c.into, c.centre_x, c.centre_y), c.fitted) << c.into.width << "x" << c.into.height;
}

TEST_F(WidgetSkinInfoTest, AWindowIconIsLimitedToTheDocumentIconButNeverBelowSixteen) {
  UseSkin("icon.ini", std::string(kWideSkin) + "[Window Document Icon]\nWidth=10\nHeight=30\n");
  info_.SetSkin("Wide Skin");
  info_.SetLimitToIcon(true);
  // Each side is limited by itself, so the proportions are not kept: the width is min(40, max(10,
  // 16)) = 16 and the height min(20, max(30, 16)) = 20.
  EXPECT_EQ(info_.GetSizeWithIcon(), Size(16, 20));
  EXPECT_EQ(info_.FitRect({0, 0, 100, 100}, false, false), Rect(0, 0, 16, 20));
  info_.SetLimitToIcon(false);
  EXPECT_EQ(info_.GetSizeWithIcon(), Size(40, 20));
}

TEST_F(WidgetSkinInfoTest, TheStateTakesTheMaskedBitsAndOnlyAChangeIsTold) {
  info_.SetState({SkinState::Hover, SkinState::Pressed}, {SkinState::Hover, SkinState::Pressed}, 40);
  // Pressed is in the mask but not in the new bits, so it is cleared; Hover is outside the mask
  // and stays.
  info_.SetState({}, SkinState::Pressed, 40);
  EXPECT_EQ(info_.GetState(), SkinStates(SkinState::Hover));
  EXPECT_EQ(changes_.changes, 2);
  info_.SetState(SkinState::Disabled, SkinState::Pressed, 40);
  EXPECT_EQ(changes_.changes, 2) << "bits outside the mask change nothing";
  // Hover is already set, so the step of its value from 40 to 70 is a change by itself.
  info_.SetState(SkinState::Hover, SkinState::Hover, 70);
  EXPECT_EQ(info_.GetHoverValue(), 70);
  EXPECT_EQ(changes_.changes, 3);
}

// A new skin deletes the elements of the old one, and those that the standard skin lent; holders look again.
TEST_F(WidgetSkinInfoTest, AnElementThatASkinChangeDeletedIsLookedUpAgain) {
  UseSkin("wide.ini", kWideSkin);
  info_.SetSkin("Wide Skin");
  // wide.ini has no Edit Skin section, so the standard skin lends this look. narrow.ini has one,
  // and the same object then finds it there without a new SetSkin call.
  WidgetSkinInfo standard(false);
  standard.SetSkin("Edit Skin");
  ASSERT_TRUE(standard.HasLook());
  UseSkin("narrow.ini", "[Wide Skin]\nWidth=24\nHeight=6\n[Edit Skin]\nWidth=77\nHeight=9\n");
  EXPECT_EQ(info_.GetSize(), Size(24, 6));
  EXPECT_EQ(standard.GetSize(), Size(77, 9));
}

TEST_F(WidgetSkinInfoTest, AWidgetsSkinsFollowItsStateAndRepaintIt) {
  ButtonWidget& button = Add<ButtonWidget>({20, 20, 120, 44}, ButtonType::Push);
  (void)button.SetText(u"Button");
  const Point centre = button.ToScreen(button.GetBounds()).Center();
  const std::vector<Pixel> normal = Pixels();

  screen_.RoutePointerMove(centre);
  RunDueMessages();
  EXPECT_TRUE(button.GetBorderSkin().GetState().Has(SkinState::Hover));
  EXPECT_TRUE(button.GetForegroundSkin().GetState().Has(SkinState::Hover));
  screen_.RoutePointerDown(centre, PointerButton::Left, 1);
  EXPECT_TRUE(button.GetBorderSkin().GetState().Has(SkinState::Pressed));
  const std::vector<Pixel> pressed = Pixels();
  EXPECT_NE(pressed, normal);
  screen_.RoutePointerUp(centre, PointerButton::Left);
  screen_.RoutePointerMove({400, 700});
  RunDueMessages();
  EXPECT_FALSE(button.GetBorderSkin().GetState().Has(SkinState::Pressed));
  // Whether the button keeps the focus after the click is left open; the skin only has to agree
  // with it. The focus is then released so that the pixels can match those taken at the start.
  EXPECT_EQ(button.GetBorderSkin().GetState().Has(SkinState::Focused), button.IsFocused());
  button.ReleaseFocus();
  EXPECT_EQ(Pixels(), normal);

  // The painter draws the state that the skin holds.
  button.GetBorderSkin().SetState(SkinState::Pressed, SkinState::Pressed, 0);
  EXPECT_NE(Pixels(), normal);
  button.GetBorderSkin().SetState({}, SkinState::Pressed, 0);
  EXPECT_EQ(Pixels(), normal);

  button.SetEnabled(false);
  EXPECT_TRUE(button.GetBorderSkin().GetState().Has(SkinState::Disabled));
  EXPECT_TRUE(button.GetBackgroundSkin().GetState().Has(SkinState::Disabled));
  EXPECT_NE(Pixels(), normal);
  button.SetEnabled(true);

  // A new look repaints the widget by itself.
  button.GetBorderSkin().SetSkin("Push Default Button Skin");
  EXPECT_NE(Pixels(), normal);
}

TEST_F(WidgetSkinInfoTest, AnOpenDropdownsSkinIsOpen) {
  DropdownWidget& dropdown = Add<DropdownWidget>({20, 20, 160, 30});
  dropdown.AddItem(u"One");
  dropdown.AddItem(u"Two");
  dropdown.TogglePopup();
  EXPECT_TRUE(dropdown.GetBorderSkin().GetState().Has(SkinState::Open));
  dropdown.ClosePopup();
  EXPECT_FALSE(dropdown.GetBorderSkin().GetState().Has(SkinState::Open));
}

}  // namespace
}  // namespace torvi
