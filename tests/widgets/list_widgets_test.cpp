/*
 * Checks option lists at three levels: the bare list of items with its groups and choice, the list
 * box drawn from it, and the dropdown that opens such a list box over the page. The widget tests
 * put a widget on a test screen, send it taps, drags and keys, and then compare its state, its
 * pixels or the events a listener wrote down. Taking the log also empties it, so each comparison
 * covers only what happened since the last one. Apart from one test that uses the screen fixture
 * directly, the widget tests run twice, with the skin and without.
 */
#include <string>

#include "display/paint_device.h"
#include "widgets/lists/dropdown_widget.h"
#include "widgets/lists/list_item_list.h"
#include "widgets/lists/listbox_widget.h"
#include "widgets/painters/widget_info.h"
#include "widgets/widget_host.h"
#include "widgets/widget_screen.h"

namespace torvi {
namespace {

// Walks options by index, so group labels do not appear. A chosen option gets a star and each one
// ends in a space, which is why expected strings end in a space too. The cast to char keeps only
// plain ASCII text readable.
std::string Texts(const ListItemList& items) {
  std::string texts;
  for (int index = 0; index < items.Count(); ++index) {
    for (const char16_t c : items.GetItem(index)->text.GetText()) texts += static_cast<char>(c);
    if (items.IsSelected(index)) texts += '*';
    texts += ' ';
  }
  return texts;
}

TEST(ListItemListTest, GroupsAreNoOptions) {
  ListItemList items(false);
  items.InsertItem({.text = WidgetString(u"a")});
  items.BeginGroup(u"Fruit");
  items.InsertItem({.text = WidgetString(u"b")});
  items.BeginGroup(u"Red");
  items.InsertItem({.text = WidgetString(u"c")});
  items.EndGroup();
  items.EndGroup();
  items.InsertItem({.text = WidgetString(u"d")});
  // The position counts options, not rows: before option 2, which is c, means inside the group
  // Red, so x becomes row 4 and d moves on to option 4 in row 6.
  items.InsertItem({.text = WidgetString(u"x")}, 2);

  EXPECT_EQ(items.Count(), 5);
  EXPECT_EQ(Texts(items), "a b x c d ");
  // Rows: a, Fruit, b, Red, x, c, d; the ends take none.
  EXPECT_EQ(items.RowCount(), 7);
  EXPECT_EQ(items.OptionAtRow(1), -1);
  EXPECT_EQ(items.OptionAtRow(4), 2);
  EXPECT_EQ(items.RowOf(4), 6);

  // Removing a group takes its label away and leaves its options in place: 7 rows become 6, then
  // 5. Groups are counted from 0 in order, so Red has to go first here to be number 1.
  items.RemoveGroup(1);
  EXPECT_EQ(items.RowCount(), 6);
  EXPECT_EQ(Texts(items), "a b x c d ");
  items.RemoveGroup(0);
  EXPECT_EQ(items.RowCount(), 5);
  // As many entries as options: neither a label nor the end of a group is left among them.
  EXPECT_EQ(items.AllItems().size(), 5u);
}

TEST(ListItemListTest, RemovingTheChoicePassesIt) {
  ListItemList items(false);
  for (const char16_t* text : {u"a", u"b", u"c"}) items.InsertItem({.text = WidgetString(text)});
  items.SelectItem(2, true);
  // The chosen c is the last option, so the choice passes back to b, now the last one.
  items.RemoveItem(2);
  EXPECT_EQ(Texts(items), "a b* ");
  // The choice stays with the option and not with its number: b moves from 1 to 2.
  items.InsertItem({.text = WidgetString(u"z")}, 0);
  EXPECT_EQ(Texts(items), "z a b* ");
  EXPECT_EQ(items.GetSelectedIndex(), 2);
}

TEST(ListItemListTest, TypeAhead) {
  ListItemList items(false);
  for (const char16_t* text : {u"Apple", u"banana", u"Brazil", u"blue", u"cherry"})
    items.InsertItem({.text = WidgetString(text)});
  // Blue is the third option that starts with b; disabled, it must be passed over below.
  items.EditItem(3)->enabled = false;
  // Case does not matter, and the whole prefix counts: banana starts with B but not with BR.
  EXPECT_EQ(items.FindByTypeahead(u"BR"), 2);
  EXPECT_EQ(items.FindByTypeahead(u"B"), 1);
  items.SelectItem(1, true);
  // The same letter again walks on, past what cannot be chosen, and round.
  EXPECT_EQ(items.FindByTypeahead(u"BB"), 2);
  items.SelectItem(2, true);
  // From Brazil at 2 the search passes the disabled blue at 3, finds no b in cherry or Apple, and
  // comes round to banana at 1.
  EXPECT_EQ(items.FindByTypeahead(u"BBB"), 1);
  EXPECT_EQ(items.FindByTypeahead(u"Q"), -1);
}

class ListboxTest : public WidgetScreenTest, public testing::WithParamInterface<bool> {
 protected:
  ListboxTest() : WidgetScreenTest(GetParam()) {}

  // The ten options do not all fit in the list's height, which the tests of scrolling and of the
  // End key need.
  ListboxWidget& MakeList(bool multiple) {
    ListboxWidget& list = Add<ListboxWidget>({20, 20, 200, 100}, multiple);
    for (const char16_t* text :
         {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta", u"Eta", u"Theta", u"Iota", u"Kappa"})
      list.AddItem(text);
    list.SetListener(&log_);
    return list;
  }
  // The rectangle moves as the list scrolls, so ask for the point again after anything that may
  // have scrolled it.
  Point RowPoint(ListboxWidget& list, int index) { return list.ToScreen(list.GetOptionRect(index)).Center(); }

  WidgetLog log_;
};

// The number after each event is the option's index. A second tap still reports the press and the
// release, but no change.
TEST_P(ListboxTest, TapsSelectAndTheSelectedOneIsNoChange) {
  ListboxWidget& list = MakeList(false);
  Tap(RowPoint(list, 2));
  EXPECT_EQ(log_.Take(), "down2 up2 change2 ");
  Tap(RowPoint(list, 2));
  EXPECT_EQ(log_.Take(), "down2 up2 ");
  EXPECT_TRUE(list.IsFocused());
}

TEST_P(ListboxTest, TapsToggleInAListOfSeveral) {
  ListboxWidget& list = MakeList(true);
  Tap(RowPoint(list, 1));
  Tap(RowPoint(list, 3));
  Tap(RowPoint(list, 1));
  EXPECT_EQ(Texts(list.Items()), "Alpha Beta Gamma Delta* Epsilon Zeta Eta Theta Iota Kappa ");
  // Switching an option on reports its index, switching one off reports -1, even though Delta is
  // still chosen at the end.
  EXPECT_EQ(log_.Take(), "down1 up1 change1 down3 up3 change3 down1 up1 change-1 ");
}

TEST_P(ListboxTest, GroupLabelsCannotBeChosen) {
  ListboxWidget& list = Add<ListboxWidget>({20, 20, 200, 160}, false);
  list.SetListener(&log_);
  list.BeginGroup(u"Group");
  list.AddItem(u"first");
  list.EndGroup();
  const Rect first = list.ToScreen(list.GetOptionRect(0));
  // A label has no option index and so no rectangle to ask for. Half a row above the top of the
  // first option is the middle of the label's row.
  Tap({first.Center().x, first.y - first.height / 2});
  EXPECT_EQ(log_.Take(), "");
  Tap(first.Center());
  EXPECT_EQ(log_.Take(), "down0 up0 change0 ");
}

// A group's label is drawn in black, not in the grey of what cannot be used.
TEST_P(ListboxTest, AGroupLabelIsBlack) {
  ListboxWidget& list = Add<ListboxWidget>({20, 20, 200, 160}, false);
  list.BeginGroup(u"Group");
  list.AddItem(u"first");
  list.EndGroup();
  const Rect first = list.ToScreen(list.GetOptionRect(0));
  const std::vector<Pixel> pixels = Pixels();
  // Counts pixels whose three colour bytes are all below 0x40. A grey of 0x80 in each would not
  // count, while a single dark pixel of a letter is enough.
  int black = 0;
  // The label's row is the one straight above the first option, taken to be of the same height.
  for (int y = first.y - first.height; y < first.y; ++y) {
    for (int x = first.x; x < first.Right(); ++x) {
      const Pixel pixel = pixels[y * kScreen.width + x];
      black += (pixel & 0xFF) < 0x40 && (pixel >> 8 & 0xFF) < 0x40 && (pixel >> 16 & 0xFF) < 0x40;
    }
  }
  EXPECT_GT(black, 0);
}

TEST_P(ListboxTest, KeysInASingleList) {
  ListboxWidget& list = MakeList(false);
  list.SetFocus(FocusReason::Keyboard);
  // With nothing selected the first key selects where the focus is.
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_EQ(log_.Take(), "change0 ");
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_TRUE(Press(Key::End));
  EXPECT_EQ(log_.Take(), "change1 change9 ");
  EXPECT_TRUE(Press(Key::Up));
  EXPECT_TRUE(Press(Key::Home));
  EXPECT_EQ(log_.Take(), "change8 change0 ");
  // The last row is scrolled into sight.
  EXPECT_TRUE(Press(Key::End));
  EXPECT_EQ(list.ToScreen(list.GetOptionRect(9)).Bottom() <= list.ToScreen(list.GetContentRect()).Bottom(), true);
  // From Kappa, T goes to Theta at 7. H makes the prefix TH, which Theta still matches, so the two
  // keys report one change.
  EXPECT_TRUE(Press(Key('T')));
  EXPECT_TRUE(Press(Key('H')));
  EXPECT_EQ(log_.Take(), "change9 change7 ");
}

TEST_P(ListboxTest, KeysInAListOfSeveral) {
  ListboxWidget& list = MakeList(true);
  list.SetFocus(FocusReason::Keyboard);
  // In a list of several the arrows move only the focus, here from 0 to 1; it is Space that
  // switches the focused option.
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_EQ(log_.Take(), "");
  EXPECT_TRUE(Press(Key::Space));
  EXPECT_EQ(log_.Take(), "change1 ");
  EXPECT_TRUE(list.Items().IsSelected(1));
  EXPECT_TRUE(Press(Key::Space));
  EXPECT_FALSE(list.Items().IsSelected(1));
  // The range keys only move the focus too: choices change by a check or by the pointer.
  EXPECT_TRUE(Press(Key::Space));
  EXPECT_TRUE(Press(Key::Down, KeyModifier::Shift));
  EXPECT_TRUE(Press(Key::Down, KeyModifier::Shift));
  EXPECT_TRUE(Press(Key::End, KeyModifier::Shift));
  // Both events come from the two presses of Space before the range keys: off, then on again.
  EXPECT_EQ(log_.Take(), "change-1 change1 ");
  EXPECT_EQ(Texts(list.Items()), "Alpha Beta* Gamma Delta Epsilon Zeta Eta Theta Iota Kappa ");
  // The focus went from 1 to 2, 3 and then 9, so Space adds Kappa and leaves Beta chosen.
  EXPECT_TRUE(Press(Key::Space));
  EXPECT_EQ(Texts(list.Items()), "Alpha Beta* Gamma Delta Epsilon Zeta Eta Theta Iota Kappa* ");
}

// A key that takes a list of one choice to an option that cannot be chosen leaves nothing chosen.
TEST_P(ListboxTest, AKeyOntoADisabledOptionOfASingleListChoosesNothing) {
  ListboxWidget& list = MakeList(false);
  list.SetItemEnabled(9, false);
  list.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Home));
  EXPECT_EQ(log_.Take(), "change0 ");
  EXPECT_TRUE(Press(Key::End));
  EXPECT_EQ(log_.Take(), "change-1 ");
  // Focus and choice are kept apart: the focus rests on the disabled option with nothing chosen,
  // and the next Up starts from there and chooses 8.
  EXPECT_EQ(list.Items().GetFocused(), 9);
  EXPECT_EQ(list.Items().GetSelectedIndex(), -1);
  EXPECT_TRUE(Press(Key::Up));
  EXPECT_EQ(log_.Take(), "change8 ");
}

TEST_P(ListboxTest, DraggingScrollsWhenAskedTo) {
  ListboxWidget& list = MakeList(false);
  list.SetDragScroll(true);
  const Rect before = list.GetOptionRect(5);
  Drag(RowPoint(list, 5), RowPoint(list, 5) - Point{0, 20});
  EXPECT_EQ(list.GetOptionRect(5).y, before.y - 20);
  // Nothing at all is reported for a drag, not even the press on row 5 that began it.
  EXPECT_EQ(log_.Take(), "");
  Tap(RowPoint(list, 6));
  EXPECT_EQ(log_.Take(), "down6 up6 change6 ");
}

TEST_P(ListboxTest, AWideFocusedOptionScrollsItsText) {
  ListboxWidget& list = Add<ListboxWidget>({20, 20, 80, 100}, false);
  list.AddItem(u"A text that is much too wide for such a narrow list");
  list.SelectOption(0);
  list.SetFocus(FocusReason::Keyboard);
  // The text has to stand still up to 900 on the clock and must have moved by 1200, as the two
  // steps add up.
  const std::vector<Pixel> still = Pixels();
  clock_.Advance(900);
  EXPECT_EQ(Pixels(), still);
  clock_.Advance(300);
  EXPECT_NE(Pixels(), still);
}

TEST_P(ListboxTest, AnItemsPictureAndIndentGoBeforeItsText) {
  ListboxWidget& list = Add<ListboxWidget>({20, 20, 300, 100}, false);
  list.AddItem(u"Plain");
  list.AddItem(u"Plain");
  // Both options have the same text, so the width can grow only by what the second one is given
  // next.
  const int plain_width = list.Items().GetRowSize(list).width;
  list.SetItemIndent(1, 2);
  list.SetItemImage(1, "Url Field Icon");
  constexpr int kIndentStep = 16;
  // Without the skin there is no picture, but the indent stays.
  const int picture = skinned_ ? 14 + ListItemList::kImageGap : 0;
  EXPECT_EQ(list.Items().GetRowSize(list).width, plain_width + 2 * kIndentStep + picture);

  // The leftmost ink of each row: the text of the first, the picture (or the text) of the second.
  const std::vector<Pixel> pixels = Pixels();
  // Goes through the row column by column from the left and returns the first column with a pixel
  // unlike the background, or -1 for a blank row. The background is read near the top left corner,
  // and the top and bottom lines are left out.
  const auto first_ink = [&](int option) {
    const Rect row = list.ToScreen(list.GetOptionRect(option));
    const Pixel background = pixels[row.y * kScreen.width + row.x + 1];
    for (int x = row.x + 1; x < row.Right(); ++x) {
      for (int y = row.y + 1; y < row.Bottom() - 1; ++y)
        if (pixels[y * kScreen.width + x] != background) return x;
    }
    return -1;
  };
  const int text = first_ink(0);
  ASSERT_GT(text, 0);
  // With the skin this compares the edge of a picture with the edge of a letter, which may have
  // different blank space at their left, hence the 2 pixels of tolerance.
  EXPECT_NEAR(first_ink(1), text + 2 * kIndentStep, 2);
}

class DropdownTest : public WidgetScreenTest, public testing::WithParamInterface<bool> {
 protected:
  DropdownTest() : WidgetScreenTest(GetParam()) {
    dropdown_.SetListener(&log_);
    for (const char16_t* text : {u"Red", u"Green", u"Blue", u"Cyan", u"Magenta", u"Yellow"}) dropdown_.AddItem(text);
  }
  Point Field() { return dropdown_.ToScreen(dropdown_.GetBounds()).Center(); }
  // The list exists only while the dropdown is open, so it is fetched at each call. While closed
  // this gives the point {0, 0}, so make sure that the list is open first.
  Point ListRow(int index) {
    ListboxWidget* const list = dropdown_.GetList();
    return list ? list->ToScreen(list->GetOptionRect(index)).Center() : Point{};
  }
  std::string Shown() { return Texts(dropdown_.Items()); }

  // Initialized before the constructor's body, which already adds options to it, and after the
  // base class, whose screen it is added to.
  DropdownWidget& dropdown_ = Add<DropdownWidget>({20, 100, 200, 30});
  WidgetLog log_;
};

TEST_P(DropdownTest, ATapOpensTheListAndATapOnARowChooses) {
  EXPECT_EQ(dropdown_.GetValue(), 0);
  const Size field = dropdown_.GetPreferredSize();
  Tap(Field());
  ASSERT_NE(dropdown_.GetList(), nullptr);
  EXPECT_LT(field.height, 44);
  EXPECT_EQ(log_.Take(), "open click ");
  EXPECT_EQ(dropdown_.GetList()->Items().Count(), 6);
  // The rows of the open list are at least 44 high although the field is lower, so they do not
  // simply take over the field's height.
  EXPECT_GE(dropdown_.GetList()->ToScreen(dropdown_.GetList()->GetOptionRect(0)).height, 44);
  Tap(ListRow(3));
  EXPECT_EQ(dropdown_.GetList(), nullptr);
  // The change is reported before the closing, and by then the list is already gone.
  EXPECT_EQ(log_.Take(), "down3 up3 change3 closed ");
  EXPECT_EQ(dropdown_.GetValue(), 3);
  EXPECT_TRUE(dropdown_.IsFocused());
}

// An option wider than the screen leaves the list on the screen, scroll bar and all, and the chosen one, too wide for
// the list, moves along after a while to show the rest of its text.
TEST_P(DropdownTest, AnOptionWiderThanTheScreenKeepsTheListOnItAndScrollsWhenChosen) {
  std::u16string wide;
  while (wide.size() < 200) wide += u"A long option whose words run on ";
  dropdown_.AddItem(wide);
  dropdown_.SetValue(6);
  Tap(Field());
  ListboxWidget* const list = dropdown_.GetList();
  ASSERT_NE(list, nullptr);
  const Rect shown = list->ToScreen(list->GetBounds());
  EXPECT_GE(shown.x, 0);
  EXPECT_LE(shown.Right(), kScreen.width);

  // Cut to the screen, since the copying below would otherwise read past the pixels. That
  // something is left also shows that opening scrolled to the chosen option.
  const Rect row = list->ToScreen(list->GetOptionRect(6)).Intersection(Rect::At({}, kScreen));
  ASSERT_FALSE(row.IsEmpty());
  const auto row_pixels = [&] {
    const std::vector<Pixel> pixels = Pixels();
    std::vector<Pixel> cut;
    for (int y = row.y; y < row.Bottom(); ++y)
      cut.insert(cut.end(), pixels.begin() + y * kScreen.width + row.x,
                 pixels.begin() + y * kScreen.width + row.Right());
    return cut;
  };
  const std::vector<Pixel> at_first = row_pixels();
  clock_.Advance(900);
  EXPECT_TRUE(row_pixels() == at_first) << "still for a while";
  clock_.Advance(500);
  EXPECT_FALSE(row_pixels() == at_first) << "then moving";
}

TEST_P(DropdownTest, PressDragAndReleaseChoosesInOneStroke) {
  // A wobble of a few pixels is still a tap.
  Drag(Field(), Field() + Point{4, 4});
  ASSERT_NE(dropdown_.GetList(), nullptr);
  EXPECT_EQ(dropdown_.GetValue(), 0);
  dropdown_.ClosePopup();
  RunDueMessages();
  log_.Take();
  Drag(Field(), ListRow(2) + Point{0, 0});
  screen_.RoutePointerDown(Field(), PointerButton::Left, 1);
  screen_.RoutePointerMove(Field() + Point{0, 5});
  // Taken in mid-stroke, because the row has a place only once the list is open.
  const Point row = ListRow(2);
  screen_.RoutePointerMove(row);
  screen_.RoutePointerUp(row, PointerButton::Left);
  RunDueMessages();
  EXPECT_EQ(dropdown_.GetValue(), 2);
  EXPECT_EQ(dropdown_.GetList(), nullptr);
}

TEST_P(DropdownTest, KeysBrowseTheOpenListAndEnterCommits) {
  dropdown_.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_EQ(log_.Take(), "change1 ");
  EXPECT_TRUE(Press(Key::Enter));
  ASSERT_NE(dropdown_.GetList(), nullptr);
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_TRUE(Press(Key::Down));
  // The field still shows what was chosen before.
  EXPECT_EQ(dropdown_.GetValue(), 1);
  // The open list has a choice of its own, which the keys move from 1 to 3. Enter hands it to the
  // field, so only one change is reported.
  EXPECT_EQ(dropdown_.GetList()->GetValue(), 3);
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_EQ(dropdown_.GetValue(), 3);
  EXPECT_EQ(dropdown_.GetList(), nullptr);
  EXPECT_EQ(log_.Take(), "open change3 closed ");
}

TEST_P(DropdownTest, ClosingWithoutChoosingKeepsTheChoice) {
  dropdown_.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_TRUE(Press(Key::Esc));
  EXPECT_EQ(dropdown_.GetValue(), 0);
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_TRUE(Press(Key::Down));
  // The second way to leave without choosing: losing the focus closes the list just as Esc does.
  dropdown_.ReleaseFocus();
  RunDueMessages();
  EXPECT_EQ(dropdown_.GetList(), nullptr);
  EXPECT_EQ(Shown(), "Red* Green Blue Cyan Magenta Yellow ");
  EXPECT_EQ(log_.Take(), "open closed open closed ");
}

TEST_P(DropdownTest, ARowPressedAndLeftClosesTheList) {
  Tap(Field());
  ASSERT_NE(dropdown_.GetList(), nullptr);
  screen_.RoutePointerDown(ListRow(2), PointerButton::Left, 1);
  // Released far from the row that was pressed: the list closes, but the choice stays at 0.
  screen_.RoutePointerUp({400, 700}, PointerButton::Left);
  RunDueMessages();
  EXPECT_EQ(dropdown_.GetList(), nullptr);
  EXPECT_EQ(dropdown_.GetValue(), 0);
}

TEST_P(DropdownTest, AlwaysNotifyReportsTheSameChoice) {
  Tap(Field());
  Tap(ListRow(0));
  EXPECT_EQ(log_.Take(), "open click down0 up0 closed ");
  dropdown_.SetAlwaysNotify(true);
  Tap(Field());
  Tap(ListRow(0));
  EXPECT_EQ(log_.Take(), "open click down0 up0 change0 closed ");
}

TEST_P(DropdownTest, WithoutOptionsNothingOpens) {
  dropdown_.RemoveAll();
  Tap(Field());
  EXPECT_EQ(dropdown_.GetList(), nullptr);
  // The open event comes even though no list appears, so it does not prove that there is one.
  EXPECT_EQ(log_.Take(), "open click ");
  // The key counts as handled although there is nothing to choose.
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_EQ(log_.Take(), "");
}

TEST_P(DropdownTest, TheOpenListFollowsEveryChange) {
  dropdown_.BeginGroup(u"More");
  dropdown_.AddItem(u"Black");
  dropdown_.EndGroup();
  Tap(Field());
  // This pointer is used across all the edits below, so the open list has to be updated in place
  // and not replaced.
  ListboxWidget* const list = dropdown_.GetList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Items().RowCount(), 8);
  dropdown_.RemoveGroup(0);
  EXPECT_EQ(list->Items().RowCount(), 7);
  dropdown_.RemoveItem(0);
  // Red was the chosen option. With the first one gone, the choice passes to Green, which takes
  // its index 0.
  EXPECT_EQ(Texts(list->Items()), "Green* Blue Cyan Magenta Yellow Black ");
  dropdown_.SetItemText(0, u"Lime");
  EXPECT_EQ(Texts(list->Items()), "Lime* Blue Cyan Magenta Yellow Black ");
  Tap(ListRow(5));
  EXPECT_EQ(dropdown_.GetValue(), 5);
  Tap(Field());
  ASSERT_NE(dropdown_.GetList(), nullptr);
  dropdown_.RemoveAll();
  RunDueMessages();
  EXPECT_EQ(dropdown_.GetList(), nullptr);
  log_.Take();
  // A release where a row was is no choice once the options have gone.
  Tap(Field());
  EXPECT_EQ(log_.Take(), "open click ");
}

// The list takes the page's zoom, with a frame of a pixel at each side and one more pixel at a zoom that is not
// whole; it is never higher than the whole rows that fit in 300 pixels.
TEST_P(DropdownTest, TheListFollowsThePagesZoomUpToAHeightOfWholeRows) {
  struct ShownHost final : WidgetHost {
    void ShowEditMenu(DocumentTab*, const EditMenuRequest&) override {}
    void OpenFileDialog(DocumentTab*, FileDialogRequest) override {}
    void OnDropdownOpened(const Rect& screen_rect) override { shown = screen_rect; }
    void OnDropdownClosed() override {}
    Rect shown;
  } host;
  struct Case {
    int zoom;
    int options;
  };
  // The cases share one dropdown and options are only ever added, so their counts must not fall
  // from one case to the next.
  for (const Case c : {Case{33, 6}, Case{100, 6}, Case{150, 6}, Case{100, 60}}) {
    container_.Device().SetScale(c.zoom);
    for (int i = dropdown_.Items().Count(); i < c.options; ++i) dropdown_.AddItem(u"More");
    Tap(Field());
    ListboxWidget* const list = dropdown_.GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetDevice()->GetScale(), c.zoom);
    const int row = list->Items().GetRowSize(*list).height;
    const int frame = c.zoom % 100 == 0 ? 2 : 3;
    // Scaled and rounded to the nearest pixel, then held to the limit. If a row were 20 high, six
    // options at zoom 33 would give (33 * 123 + 50) / 100 = 41, and sixty at zoom 100 would give
    // 1202, cut to 300 / 20 * 20 + 2 = 302.
    EXPECT_EQ(host.shown.height, std::min((c.zoom * (c.options * row + frame) + 50) / 100, 300 / row * row + frame))
        << c.zoom;
    // Choosing a row also closes the list, so that the next case opens it afresh at its own zoom.
    Tap(ListRow(1));
    EXPECT_EQ(dropdown_.GetValue(), 1);
  }
}

// A field that shows an option in the option's own colours is drawn plainly, wholly, as the skin cannot colour it.
TEST_F(WidgetScreenTest, ADropdownShowingAColouredOptionIsDrawnPlainly) {
  DropdownWidget& dropdown = Add<DropdownWidget>({20, 100, 200, 30});
  ListItemList items(false);
  items.InsertItem({.text = WidgetString(u"Plain")});
  items.InsertItem({.text = WidgetString(u"Red"), .background_color = CssColor::FromRgb(0xFF0000)});
  dropdown.SetItems(std::move(items));
  dropdown.SetValue(0);
  // Only the option shown in the field decides: the coloured one is in the list here too, but not
  // chosen.
  EXPECT_FALSE(UseBuiltInPainter(dropdown));
  dropdown.SetValue(1);
  EXPECT_TRUE(UseBuiltInPainter(dropdown));
}

TEST_P(DropdownTest, SettingTheTextSelectsQuietly) {
  EXPECT_EQ(dropdown_.SetText(u"cyan"), STATUS_OK);
  EXPECT_EQ(dropdown_.GetValue(), 3);
  // A text that no option has is no error; the choice simply stays.
  EXPECT_EQ(dropdown_.SetText(u"violet"), STATUS_OK);
  EXPECT_EQ(dropdown_.GetValue(), 3);
  // Of two options of one text, the one not chosen yet is reached.
  dropdown_.AddItem(u"CYAN");
  EXPECT_EQ(dropdown_.SetText(u"Cyan"), STATUS_OK);
  EXPECT_EQ(dropdown_.GetValue(), 6);
  EXPECT_EQ(log_.Take(), "");
}

TEST_P(DropdownTest, DeletingItWhileOpenLeavesNothingBehind) {
  Tap(Field());
  ASSERT_NE(dropdown_.GetList(), nullptr);
  dropdown_.Delete();
  RunDueMessages();
  // There is nothing to compare: the test passes if this tap, after the field was deleted with its
  // list open, does no harm.
  Tap({100, 200});
}

// The value reaches the fixture's constructor: true runs a test with the skin, false without, and
// the names tell the two runs apart in the results.
INSTANTIATE_TEST_SUITE_P(Skins, ListboxTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Skinned" : "Plain"; });
INSTANTIATE_TEST_SUITE_P(Skins, DropdownTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Skinned" : "Plain"; });

}  // namespace
}  // namespace torvi
