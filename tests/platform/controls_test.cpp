/*
 * Drives dialogs, menus and notifications the way a user would, by pen and keys, and then checks
 * their values, the result they close with and the pixels on the screen. Show starts a modal
 * dialog through the robot and comes back while it is still open, so a test goes on tapping and
 * result_ stays empty until the dialog closes. Pointers to controls that a test takes while
 * building are good only as long as the dialog is open. Positions are read inside robot_.Do and
 * then compared with a screenshot.
 */
#include <gtest/gtest.h>

#include "platform/controls/combo_box.h"
#include "platform/controls/dialog.h"
#include "platform/controls/edit.h"
#include "platform/controls/menu.h"
#include "platform/controls/notification.h"
#include "platform/controls/tree_view.h"
#include "platform/windows/theme.h"
#include "support/device_robot.h"

namespace torvi::platform {
namespace {

// 32 by 32 opaque pixels of a single colour.
Picture SolidIcon() { return {{32, 32}, std::vector<uint32_t>(32 * 32, 0xFF7FA8F0)}; }

/// Every test runs on both screens, upright and turned.
class Controls : public testing::TestWithParam<Size> {
 protected:
  /// Runs a dialog that `build` fills; `result_` is set when it has closed.
  void Show(Dialog::Style style, std::function<void(Dialog&)> build) {
    // Captures a copy of build, since Show may return while this still runs. What build itself
    // refers to belongs to the test and must outlive the building.
    robot_.Do([=, this] {
      Dialog dialog(style, u"Title");
      build(dialog);
      result_ = dialog.RunModal();
    });
  }
  void Shoot(const std::string& name) {
    // Adds the screen size, as in "form-480x800", so that the four runs of a test do not overwrite
    // each other's pictures.
    robot_.SaveScreenshot(name + "-" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height));
  }
  /// Spells with the keys of the input panel.
  void TapKeys(std::u16string_view keys) {
    // The robot finds a key by its label, so each character must be visible on the panel's current
    // layout.
    for (const char16_t key : keys) robot_.Tap(std::u16string(1, key));
  }

  std::optional<int> result_;
  // Declared after result_ and so destroyed before it, as dialogs run by the robot write to
  // result_. The page opened here lies behind whatever a test shows.
  DeviceRobot robot_{[](ScreenDisplay& display) {
    WindowManager manager(display, GetParam());
    Dialog page(Dialog::Style::Page, u"Torvi");
    page.Open();
    manager.Run();
  }};
};

INSTANTIATE_TEST_SUITE_P(, Controls, testing::Values(Size{480, 800}, Size{800, 480}, Size{240, 320}, Size{320, 240}));

TEST_P(Controls, AFormIsFilledInWithThePen) {
  ComboBox* user;
  Edit* password;
  CheckBox* remember;
  Show(Dialog::Style::Card, [&](Dialog& dialog) {
    dialog.SetIcon(SolidIcon());
    user = &dialog.AddField<ComboBox>(u"Username", ComboBox::Style::Editable);
    user->SetItems({u"anna", u"ben"});
    password = &dialog.AddField<Edit>(u"Password");
    password->SetPassword(true);
    password->SetHint(u"Required");
    remember = &dialog.Add<CheckBox>(u"Remember password");
    dialog.AddButton(kCommandOk, u"OK");
    dialog.AddButton(kCommandCancel, u"Cancel");
  });
  robot_.Tap(u"Remember password");
  Shoot("form");
  // The box is editable, so its list is opened by a tap near the right end, five pixels inside the
  // edge.
  robot_.Tap(Point{user->ScreenRect().Right() - 5, user->ScreenRect().Center().y});
  robot_.Tap(u"ben");
  // The field is still empty, so its hint is the text by which the robot finds it.
  robot_.Tap(u"Required");
  TapKeys(u"pw");
  // Switches the panel to digits for the 7; "abc" switches it back to letters.
  robot_.Tap(u"123");
  TapKeys(u"7");
  robot_.Tap(u"abc");
  Shoot("keyboard");
  // Three bullets stand for the three characters of "pw7".
  EXPECT_TRUE(robot_.Find(u"\u2022\u2022\u2022")) << "the field must stay in view over the input panel";
  EXPECT_EQ(user->Value(), u"ben");
  EXPECT_EQ(password->Text(), u"pw7");
  EXPECT_TRUE(remember->IsChecked());
  robot_.Press(VirtualKey::Return);
  EXPECT_EQ(result_, kCommandOk);
  // The panel's "123" key is gone, so the input panel has left together with the dialog.
  EXPECT_FALSE(robot_.Find(u"123"));
}

TEST_P(Controls, ABoxTurnsOnSpaceAndLeavesReturnToTheDialog) {
  CheckBox* remember;
  Show(Dialog::Style::Card, [&](Dialog& dialog) {
    remember = &dialog.Add<CheckBox>(u"Remember password");
    dialog.AddButton(kCommandOk, u"OK");
  });
  robot_.Tap(u"Remember password");
  // The tap turned the box on, so the space turns it off again.
  robot_.Press(VirtualKey::Space);
  EXPECT_FALSE(remember->IsChecked());
  robot_.Press(VirtualKey::Return);
  EXPECT_EQ(result_, kCommandOk) << "Return closes the dialog; the box is gone with it";
}

TEST_P(Controls, AFieldEditsAndUsesTheClipboard) {
  Edit* field;
  Show(Dialog::Style::Page, [&](Dialog& dialog) {
    // The emoji is a surrogate pair, so the text is four UTF-16 units long out of the six allowed.
    field = &dialog.Add<Edit>(u"ab\U0001F600");
    field->SetMaxLength(6);
    dialog.AddBeside<Button>(u"View");
    dialog.AddField<ComboBox>(u"Folder").SetItems({u"My Documents"});
    dialog.AddFilling<ListView>().SetEmptyText(u"There is nothing here.");
    dialog.AddButton(5, u"Delete", Button::Style::Critical);
    dialog.AddButton(kCommandOk, u"Save").SetEnabled(false);
  });
  // Must remove both halves of the pair at once, which leaves "ab" with the caret at the end.
  robot_.Press(VirtualKey::Backspace);
  robot_.Press(VirtualKey::Left, {.shift = true});
  // Shift and Left have selected "b", and holding the pen on the field must keep that selection,
  // as the copied text shows.
  robot_.Hold(u"ab");
  Shoot("edit");
  robot_.Tap(u"Copy");
  EXPECT_EQ(robot_.Display().ClipboardText(), u"b");
  robot_.Press(VirtualKey::Home);
  robot_.Display().SetClipboardText(u"1\r\n23456");
  // "ab" leaves room for four units. The line break is dropped and "1234" goes in, the rest is cut
  // off, and the x typed next finds no room.
  robot_.Press(VirtualKey::V, {.control = true});
  robot_.Type(u"x");
  EXPECT_EQ(field->Text(), u"1234ab");
  // Return would send the OK command, but its button is disabled, so the page stays open.
  robot_.Press(VirtualKey::Return);
  EXPECT_FALSE(result_) << "a disabled command is not sent";
  robot_.Press(VirtualKey::Escape);
  // Escape cancels even though this page has no button for it.
  EXPECT_EQ(result_, kCommandCancel);
}

TEST_P(Controls, AListScrollsWithoutActivatingAndSoftKeysSend) {
  ListView* list;
  std::vector<size_t> activated;
  Show(Dialog::Style::Page, [&](Dialog& dialog) {
    list = &dialog.AddFilling<ListView>();
    list->AddItem({.text = u"archive.zip", .detail = u"1.2 of 3 MB", .icon = SolidIcon(), .progress = 0.4f});
    list->AddItem(
        {.text = u"A title that is far too long to fit in one row of any screen at all", .detail = u"example.org"});
    // With the two items above this makes 32 rows, so the last has index 31.
    for (int i = 0; i < 30; ++i) list->AddItem({.text = u"Row", .icon = SolidIcon()});
    list->on_activate = [&](size_t row) { activated.push_back(row); };
    // Commands run from 10 for Add to 14 for Close, which makes 13 the disabled Send.
    for (int command = 10; const auto* text : {u"Add", u"Add Folder", u"Manage", u"Send", u"Close"})
      dialog.AddSoftKey({command++, text, SolidIcon()});
    dialog.EnableCommand(13, false);
  });
  // The first tap only selects the row and the second activates it, so row 1 appears once in the
  // list of activations.
  robot_.Tap(u"example.org");
  Shoot("list");
  robot_.Tap(u"example.org");
  robot_.Press(VirtualKey::End);
  // Goes to the selected row, the last one after End.
  robot_.Press(VirtualKey::Return);
  // Begins and ends on rows, yet must only scroll. It moves back by 80 pixels at most, so the
  // first row stays out of view.
  robot_.Drag({100, 100}, {100, 180});
  robot_.Tap(u"Send");
  EXPECT_EQ(activated, (std::vector<size_t>{1, 31}));
  EXPECT_FALSE(robot_.Find(u"archive.zip"));
  EXPECT_FALSE(result_);
  // Presses the last key of the bar, Close.
  robot_.Press(VirtualKey::F2);
  EXPECT_EQ(result_, 14);
}

// The first key of a bar stands at its left end and the last at its right end, those between in the middle of their
// shares; a bar of one key has it at the left. Keys too wide for the bar are narrowed, so that the last still ends
// where the bar does. F2 presses the last key, and F1, which takes the first of two or more, does nothing for a lone
// key.
TEST_P(Controls, SoftKeysStandAtTheEndsOfTheBarAndTheHardwareKeysPressTheFirstAndTheLast) {
  // kWithin asks only that the key lies inside the bar, which is checked for all keys.
  enum Where { kLeftEnd, kMiddle, kRightEnd, kWithin };
  const int width = GetParam().width;
  const struct {
    std::vector<std::u16string> keys;
    std::vector<Where> where;
  } bars[] = {
      {{u"OK"}, {kLeftEnd}},
      {{u"OK", u"Cancel"}, {kLeftEnd, kRightEnd}},
      // These words are about as wide as each other, so the middle one's share lies in the middle of the bar.
      {{u"Aa", u"Ab", u"Ac"}, {kLeftEnd, kMiddle, kRightEnd}},
      {{u"Add", u"Add Folder", u"Manage", u"Send", u"Cancel"}, {kLeftEnd, kWithin, kWithin, kWithin, kRightEnd}},
  };
  for (const auto& [keys, where] : bars) {
    SCOPED_TRACE(keys.size());
    // Clears the result of the previous bar, which would otherwise hide that F1 does nothing for a
    // lone key.
    result_.reset();
    Show(Dialog::Style::Page, [&](Dialog& dialog) {
      // Commands count up from kCommandOk, so the first key of every bar sends kCommandOk.
      for (int command = kCommandOk; const std::u16string& key : keys) dialog.AddSoftKey({command++, key});
    });
    for (size_t i = 0; i < keys.size(); ++i) {
      SCOPED_TRACE(i);
      const std::optional<Rect> key = robot_.Find(keys[i]);
      ASSERT_TRUE(key);
      EXPECT_GE(key->x, 0);
      EXPECT_LE(key->Right(), width);
      // A key is as wide as its word, not as its share of the bar.
      if (keys.size() < 4) {
        EXPECT_LT(key->width, width / static_cast<int>(keys.size()));
      }
      if (where[i] == kLeftEnd) {
        EXPECT_EQ(key->x, 0);
      } else if (where[i] == kRightEnd) {
        EXPECT_EQ(key->Right(), width);
      } else if (where[i] == kMiddle) {
        // Allows for words of slightly different widths: 12 pixels at a width of 480, 6 at 240.
        EXPECT_NEAR(key->Center().x, width / 2, width / 40);
      }
    }
    robot_.Press(VirtualKey::F1);
    EXPECT_EQ(result_, keys.size() > 1 ? std::optional(kCommandOk) : std::nullopt);
    // F1 has closed the dialog if there were two keys or more. Only the bar of one key goes on,
    // where F2 finds the same key as first and last.
    if (result_) continue;
    robot_.Press(VirtualKey::F2);
    EXPECT_EQ(result_, kCommandOk);
  }
}

// A skin gives the rows their colours: lines above and below the rows that are not selected, the selected row's fill
// from its text on, or its gradient, which a list spreads over the whole row, and its text's weight.
TEST_P(Controls, AListTakesTheColoursOfItsSkin) {
  constexpr Color kBorder = Color::Rgb(0x00FF00), kSelected = Color::Rgb(0x0000FF), kBackground = Color::Rgb(0xFFFF00);
  constexpr std::array kGradient = {Color::Rgb(0xFF0000), Color::Rgb(0x800000), Color::Rgb(0x000000)};
  for (const bool gradient : {false, true}) {
    SCOPED_TRACE(gradient ? "gradient" : "solid");
    ListView* list;
    Show(Dialog::Style::Page, [&](Dialog& dialog) {
      list = &dialog.AddFilling<ListView>();
      for (const auto* text : {u"First", u"Second"}) list->AddItem({.text = text, .icon = SolidIcon()});
      // Captures by copy, because the list calls this when it needs the colours, after the
      // function that builds the dialog has returned.
      list->row_skin = [=] {
        RowSkin skin{.text = Color::Rgb(0x111111),
                     .background = kBackground,
                     .border = kBorder,
                     .selected_text = Color::Rgb(0xEEEEEE),
                     .selected_background = kSelected};
        if (gradient) skin.selected_gradient = kGradient;
        // Set in the solid round too, where it must make no difference: the plain fill still
        // starts at the text.
        skin.gradient_fills_row = true;
        return skin;
      };
    });
    // Selects the second row, which leaves the first as the example of a row that is not selected.
    robot_.Tap(u"Second");
    robot_.WaitForText(u"Second");
    Rect first, second;
    robot_.Do([&] {
      // Row rectangles are relative to the list, so they are moved by the list's origin on the
      // screen.
      first = list->RowRect(0).Offset(list->ToScreen({0, 0}));
      second = list->RowRect(1).Offset(list->ToScreen({0, 0}));
    });
    const Surface screen = robot_.Screenshot();
    // Pixels are compared with colours reduced to 565, the form in which PixelAt returns them.
    const auto at = [&](int x, int y) { return screen.PixelAt({x, y}); };
    EXPECT_EQ(at(first.Center().x, first.y), kBorder.To565());
    EXPECT_EQ(at(first.Center().x, first.Bottom() - 1), kBorder.To565());
    // Two pixels inside the right edge is clear of the icon and the short text, so the plain
    // background shows.
    EXPECT_EQ(at(first.Right() - 2, first.Center().y), kBackground.To565());
    if (gradient) {
      // The top left corner has the first stop and the bottom right corner the last, so the
      // gradient spans the row in both directions.
      EXPECT_EQ(at(second.x + 1, second.y), kGradient[0].To565()) << "over the whole row";
      EXPECT_EQ(at(second.Right() - 2, second.Bottom() - 1), kGradient[2].To565());
    } else {
      EXPECT_EQ(at(second.Right() - 2, second.Center().y), kSelected.To565());
      EXPECT_NE(at(second.x + 1, second.Center().y), kSelected.To565()) << "only from the text on";
    }
    robot_.Press(VirtualKey::F2);
  }
}

TEST_P(Controls, ADialogTakesTheLookItIsGiven) {
  constexpr Color kBackground = Color::Rgb(0x00FF00), kFace = Color::Rgb(0x0000FF), kPressedFace = Color::Rgb(0xFF00FF);
  constexpr Color kText = Color::Rgb(0xFF0000), kInk = Color::Rgb(0xFFFF00);
  // An opaque 4 by 4 picture of one colour, which looks the same however it is spread over an
  // area.
  const auto solid = [](Color color) {
    return Picture({4, 4}, std::vector<uint32_t>(16, 0xFF000000u | color.red << 16 | color.green << 8 | color.blue));
  };
  for (const Dialog::Style style : {Dialog::Style::Page, Dialog::Style::Card}) {
    SCOPED_TRACE(style == Dialog::Style::Page ? "page" : "card");
    Label* label;
    Button* button;
    ListView* list;
    Show(style, [&](Dialog& dialog) {
      label = &dialog.Add<Label>(u"WWWWWWWW HHHHHHHH");
      list = &dialog.AddFilling<ListView>();
      list->AddItem({.text = u"Row"});
      button = &dialog.AddButton(kCommandOk, u"OK");
      dialog.SetLook({.background = solid(kBackground),
                      .button = {.normal = solid(kFace), .pressed = solid(kPressedFace), .ink = kInk},
                      .text = kText});
    });
    robot_.WaitForText(u"OK");
    Rect text, face, rows;
    robot_.Do([&] {
      text = label->ScreenRect();
      face = button->ScreenRect();
      rows = list->ScreenRect();
    });
    const Surface screen = robot_.Screenshot();
    // Counts exact matches only, so blended pixels at the edges of letters are left out. A result
    // above 0 means that the colour appears in its pure form.
    const auto count = [&](const Rect& area, Color color) {
      int found = 0;
      for (int y = area.y; y < area.Bottom(); ++y)
        for (int x = area.x; x < area.Right(); ++x) found += screen.PixelAt({x, y}) == color.To565();
      return found;
    };
    EXPECT_GT(count(text, kBackground), 0) << "behind the text";
    EXPECT_GT(count(rows, kBackground), 0) << "under the rows";
    EXPECT_GT(count(text, kText), 0);
    EXPECT_GT(count(face, kFace), 0);
    EXPECT_GT(count(face, kInk), 0);
    EXPECT_EQ(count(face, kBackground), 0) << "the face covers the button";
    // Sends OK, which closes this dialog before the next style is shown.
    robot_.Press(VirtualKey::Return);
  }
}

TEST_P(Controls, ACardIsCentredAndOneWiderThanTheScreenStandsFivePixelsInsideIt) {
  constexpr Color kBackground = Color::Rgb(0x00FF00);
  Label* label;
  Show(Dialog::Style::Card, [&](Dialog& dialog) {
    label = &dialog.Add<Label>(u"Message");
    dialog.AddButton(kCommandOk, u"OK");
    dialog.SetLook({.background = Picture({4, 4}, std::vector<uint32_t>(16, 0xFF00FF00u))});
  });
  robot_.WaitForText(u"OK");
  int row = 0;
  // The scan runs at the height of the label's middle, which surely crosses the card.
  robot_.Do([&] { row = label->ScreenRect().Center().y; });
  const Surface screen = robot_.Screenshot();
  const int width = screen.GetSize().width;
  // left becomes the first background pixel and right one past the last. The label's text in
  // between is skipped, so it does not split the card.
  int left = -1, right = -1;
  for (int x = 0; x < width; ++x) {
    if (screen.PixelAt({x, row}) != kBackground.To565()) continue;
    if (left < 0) left = x;
    right = x + 1;
  }
  // The card is wider than the shorter side of every screen.
  const bool upright = width < screen.GetSize().height;
  // On an upright screen 480 wide the card runs from 5 to 475. On a turned one only equal margins
  // are asked for, as the card's width is not known here.
  EXPECT_EQ(left, upright ? 5 : width - right);
  EXPECT_EQ(right, upright ? width - 5 : width - left);
  if (!upright) {
    // Shows that the margin comes from centring and not from the limit of five pixels.
    EXPECT_GT(left, 5);
  }
  robot_.Press(VirtualKey::Return);
}

TEST_P(Controls, ATreeOpensOneGroupAtATime) {
  std::u16string opened;
  Show(Dialog::Style::Page, [&](Dialog& dialog) {
    TreeView& tree = dialog.AddFilling<TreeView>();
    tree.SetSingleExpand(true);
    // Two groups with one child each. A child can be tapped only while its group is open.
    tree.SetNodes({{{u"Today"}, {{{u"News"}}}}, {{u"Yesterday"}, {{{u"Weather"}}}}});
    tree.on_activate = [&](const TreeNode& node) { opened = node.item.text; };
    dialog.Add<Label>(u"URL: http://example.org/", Label::Style::Caption);
    dialog.AddSoftKey({kCommandOk, u"OK"});
    dialog.AddSoftKey({kCommandCancel, u"Cancel"});
  });
  robot_.Tap(u"Today");
  // Opening this group must close "Today", which is why "News" is gone afterwards.
  robot_.Tap(u"Yesterday");
  robot_.Tap(u"Weather");
  Shoot("tree");
  EXPECT_FALSE(robot_.Find(u"News"));
  EXPECT_EQ(opened, u"Weather");
}

TEST_P(Controls, AMenuSkipsWhatIsDisabledAndCanBeDismissed) {
  const auto track = [&] {
    // The false disables this entry.
    Menu menu({{1, u"Add Tab", SolidIcon(), false}});
    menu.AddSeparator();
    menu.Add({2, u"First", SolidIcon(), true, true});
    menu.Add({3, u"Second", SolidIcon()});
    // Returns only once the menu has closed, so result_ is set by what the test does later. The
    // anchor is at the right edge, 40 pixels above the bottom.
    result_ = menu.Track(Point{GetParam().width, GetParam().height - 40});
  };
  robot_.Do(track);
  Shoot("menu");
  {
    // With no room below its anchor the menu opens upwards, and its panel ends two pixels above the anchor.
    const Surface screen = robot_.Screenshot();
    const int anchor_y = GetParam().height - 40;
    // A column that runs through the panel, which lies to the left of its anchor.
    const int x = GetParam().width - theme::Units(60);
    int bottom = anchor_y;
    while (bottom > 0 && screen.PixelAt({x, bottom - 1}) != theme::kSurface.To565()) --bottom;
    EXPECT_EQ(bottom, anchor_y - 2);
  }
  // A disabled entry neither sends its command nor closes the menu.
  robot_.Tap(u"Add Tab");
  // Passes over the disabled entry and the separator and lands on "First", command 2.
  robot_.Press(VirtualKey::Down);
  robot_.Press(VirtualKey::Return);
  EXPECT_EQ(result_, 2);
  robot_.Do(track);
  // A tap outside the menu dismisses it, and the empty result replaces the 2 from before.
  robot_.Tap(Point{2, 60});
  EXPECT_FALSE(result_);
}

// A menu longer than the room above the bar that opens it keeps above the bar, and scrolls to its last entry.
TEST_P(Controls, AMenuTooLongForTheRoomAboveItsAnchorScrollsThere) {
  const int anchor_y = GetParam().height - 40;
  robot_.Do([&] {
    Menu menu;
    for (int command = 1; command <= 40; ++command) {
      std::u16string text = u"Entry ";
      // The digits are ASCII, so widening them one by one gives the right UTF-16 text.
      for (const char digit : std::to_string(command)) text += static_cast<char16_t>(digit);
      menu.Add({command, text});
    }
    // Here the anchor is a rectangle, the bar itself: 40 pixels high at the bottom and as wide as
    // the screen.
    result_ = menu.Track(Rect{0, anchor_y, GetParam().width, 40});
  });
  Shoot("long-menu");
  const Surface screen = robot_.Screenshot();
  const int x = GetParam().width / 2;
  int bottom = anchor_y;
  while (bottom > 0 && screen.PixelAt({x, bottom - 1}) != theme::kSurface.To565()) --bottom;
  // The panel ends two pixels above the bar, as the short menu does above its point.
  EXPECT_EQ(bottom, anchor_y - 2);
  EXPECT_TRUE(robot_.Find(u"Entry 1"));
  // The last entry is out of view at first, so the tap below works only because End scrolls to it.
  EXPECT_FALSE(robot_.Find(u"Entry 40"));
  robot_.Press(VirtualKey::End);
  robot_.Tap(u"Entry 40");
  EXPECT_EQ(result_, 40);
}

TEST_P(Controls, ALongMessageScrollsAndKeepsItsButtonsWhenTurned) {
  robot_.Do([&] {
    std::u16string text;
    // Forty repetitions make the text longer than any of the screens can show at once.
    for (int i = 0; i < 40; ++i) text += u"Would you like to read a long message? ";
    result_ = ShowMessageBox(u"Question", text, MessageBoxButtons::YesNo);
  });
  const Surface before = robot_.Screenshot();
  // Drags the text up by 50 pixels. Any change from the earlier screenshot counts as scrolling.
  robot_.Drag({GetParam().width / 2, 150}, {GetParam().width / 2, 100});
  EXPECT_NE(robot_.Screenshot(), before);
  Shoot("message");
  // The box is still open, so it has to be laid out anew with its buttons in reach.
  robot_.Rotate();
  robot_.Tap(u"Yes");
  EXPECT_EQ(result_, 1);
}

TEST_P(Controls, ABubbleRunsTheChosenAction) {
  robot_.Do([&] {
    // Unlike a message box this does not wait for an answer. The chosen action sets result_, and
    // "No" has no action of its own.
    WindowManager::Get().ShowNotification(
        {u"VideoPhone", u"Dial 555?", {{u"Yes", [&] { result_ = 1; }}, {u"No"}}, 60000});
  });
  Shoot("bubble");
  robot_.Tap(u"Yes");
  EXPECT_EQ(result_, 1);
  // Choosing an action also closes the bubble.
  EXPECT_FALSE(robot_.Find(u"Dial 555?"));
}

// A text longer than the bubble's lines comes a page at a time, and the pages follow a turn of the device.
TEST_P(Controls, ALongBubbleShowsItsTextAPageAtATime) {
  std::u16string text;
  // The letters run from A to Z and start over, so neighbouring pages begin with different text.
  for (int i = 0; i < 80; ++i) text += u"Item " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u", ";
  int shown = 0;
  robot_.Do([&] { shown = WindowManager::Get().ShowNotification({u"List", text, {}, 60000, u"More"}); });
  // Finds the label, such as "More  1/3", in the screen's text and cuts it at the end of its line.
  // An empty string means that no label is shown.
  const auto page_label = [this] {
    const std::string screen = robot_.ScreenText();
    const size_t at = screen.find("More  ");
    return at == screen.npos ? std::string() : screen.substr(at, screen.find('\n', at) - at);
  };
  const std::string first = page_label();
  ASSERT_TRUE(first.starts_with("More  1/")) << robot_.ScreenText();
  // A total of one page would leave nothing to turn.
  ASSERT_FALSE(first.ends_with("/1"));
  const std::string before = robot_.ScreenText();
  // The label is also the button that turns the page. It is plain ASCII, so copying it character
  // by character into UTF-16 is enough.
  robot_.Tap(std::u16string(first.begin(), first.end()));
  EXPECT_TRUE(page_label().starts_with("More  2/")) << robot_.ScreenText();
  EXPECT_NE(robot_.ScreenText().substr(0, 40), before.substr(0, 40));
  robot_.Rotate();
  // The turned screen may break the text into another number of pages, so only the label's
  // presence is checked.
  EXPECT_FALSE(page_label().empty()) << robot_.ScreenText();
  bool turned = false;
  // The number that ShowNotification returned names the bubble. Turning its page works while it is
  // shown and reports false once it is hidden.
  robot_.Do([&] { turned = WindowManager::Get().TurnNotificationPage(shown); });
  EXPECT_TRUE(turned);
  robot_.Do([&] {
    WindowManager::Get().HideNotification(shown);
    turned = WindowManager::Get().TurnNotificationPage(shown);
  });
  EXPECT_FALSE(turned);
}

}  // namespace
}  // namespace torvi::platform
