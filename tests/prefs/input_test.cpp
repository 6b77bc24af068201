/*
 * Feeds keys, mouse moves and focus changes to an InputManager and checks which context handles
 * which action. Contexts form a chain of parents. Bindings are searched from the focused context
 * outwards, so the result of a key press depends on the focus set before it. Each context records
 * its actions in order, and delays run on the fixture's clock, which a test advances by hand.
 */
#include "foundation/files/folder_manager.h"
#include "support/prefs_test.h"

namespace torvi {
namespace {

using testing::ElementsAre;

/// Handles the actions that it is told to, and notes them.
struct Context : InputContext {
  Context(WideView section, InputContext* parent, std::set<Action> actions)
      : name(section), handles(std::move(actions)) {
    SetParentInputContext(parent);
  }

  WideView GetInputContextName() const override { return name; }
  bool IsInputContextAvailable(FocusReason) override { return available; }

  bool OnInputAction(InputAction& action) override {
    // Returning false passes the action on to the parent context.
    if (!handles.contains(action.id)) return false;
    handled.push_back(action.id);
    if (const auto call = on_handled) call();  // A copy, since it may destroy this context.
    return true;
  }

  // A view and not a copy: the text given to the constructor must outlive the context, as the
  // literals used here do.
  WideView name;
  std::set<Action> handles;
  std::vector<Action> handled;
  std::function<void()> on_handled;
  bool available = true;
};

// Every test starts with the focus in an edit field that lies inside a page.
class Input : public PrefsTest {
 protected:
  Input() { edit_.SetFocus(FocusReason::Mouse); }

  bool Press(Key key, KeyModifiers modifiers = {}) {
    // The shortcut is looked up even when the key went down to the focused control.
    const bool went_down = manager_.OnKeyDown(key, modifiers);
    // ProcessKeyShortcut has to stand on the left. With the operands swapped, a key that went down
    // successfully would skip the lookup.
    const bool consumed = manager_.ProcessKeyShortcut(key, modifiers) || went_down;
    manager_.OnKeyUp(key, modifiers);
    return consumed;
  }

  // Declared before the contexts, so it is built first and destroyed last.
  InputManager manager_;
  Context page_{u"Browser Widget", nullptr, {Action::ScrollDown, Action::Back, Action::Forward, Action::Reload}};
  Context edit_{u"Edit Widget", &page_, {Action::Backspace, Action::SelectAll}};
};

TEST(InputActions, TextsParseAndPrint) {
  // Quotes keep the | in "a|b" from being read as an operator. The -2 prints as 5, the number
  // passed here. Text that names no known action is kept as an external action.
  const InputActionChain chain = ParseInputActions(u"Zoom in, -2 & Open link, \"a|b\" > select all", 5);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[2].joined_by, ActionOperator::Cycle);
  EXPECT_EQ(InputActionsToText(chain), u"Zoom in, 5 & Open link, \"a|b\" > External action, \"select all\"");
}

TEST(InputActions, LabelsKeepTheirFirstLineAndAHundredCharacters) {
  // A carriage return, if there is one, marks the cut, and a line feed before it stays. Otherwise
  // the cut is at the line feed. The empty last entry stands for the first hundred characters plus
  // dots.
  const std::pair<std::u16string, std::u16string_view> labels[] = {
      {u"Open", u"Open"},
      {u"a\nb\rc", u"a\nb..."},
      {u"a\nb", u"a..."},
      {std::u16string(150, u'x'), u""},
  };
  for (const auto& [label, kept] : labels) {
    InputActionInfo info;
    info.SetText(label);
    EXPECT_EQ(info.GetText(), kept.empty() ? std::u16string(100, u'x') + u"..." : kept) << ToUtf8(label);
  }
}

TEST_F(Input, EveryShippedBindingNamesKnownKeysAndActions) {
  PrefsFile file(ResolvePath(u"input.ini", Folder::UserPrefs));
  const std::vector<WideString> sections = file.GetSectionNames();
  ASSERT_FALSE(sections.empty());
  for (const WideString& section : sections) {
    const ShortcutContext& shortcuts = manager_.Bindings().GetShortcutContext(section);
    // A binding whose keys cannot be read would be missing from the context, so the counts must
    // agree.
    EXPECT_EQ(shortcuts.size(), file.GetSection(section).Entries().size());
    for (const Shortcut& shortcut : shortcuts)
      for (const InputAction& action : shortcut.actions)
        EXPECT_NE(action.id, Action::ExternalAction) << ToUtf8(action.text);
  }
}

TEST_F(Input, BindingsAreSearchedFromTheFocusOutwards) {
  EXPECT_TRUE(Press(Key::Backspace));
  EXPECT_TRUE(Press(Key{u'a'}, KeyModifier::Ctrl));
  // The edit field declines scrolling, so the page gets it.
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_FALSE(Press(Key::F12));
  EXPECT_THAT(edit_.handled, ElementsAre(Action::Backspace, Action::SelectAll));
  EXPECT_THAT(page_.handled, ElementsAre(Action::ScrollDown));
  EXPECT_EQ(manager_.GetShortcutText(ParseInputActions(u"Page left")), u"Ctrl+Page Up");
}

// The window goes back as Backspace is released on a page, Shift held or not, after the page has had the key going
// down: a shipped binding that went back as well would take the user two steps back.
TEST_F(Input, TheShippedBackspaceGoesNowhereOnAPage) {
  // The window would accept Back too, so a binding found at either level would show up in one of
  // the lists.
  Context window(u"Browser Window", nullptr, {Action::Back});
  Context page(u"Browser Widget", &window, {Action::Back});
  page.SetFocus(FocusReason::Mouse);
  EXPECT_FALSE(Press(Key::Backspace, KeyModifier::Shift));
  EXPECT_FALSE(Press(Key::Backspace));
  EXPECT_THAT(page.handled, ElementsAre());
  EXPECT_THAT(window.handled, ElementsAre());
}

// On a page the window minimises the browser on Escape, so the shipped bindings give Escape nothing to do there.
TEST_F(Input, TheShippedEscapeStopsNothingOnAPage) {
  Context window(u"Browser Window", nullptr, {Action::Stop});
  Context page(u"Browser Widget", &window, {});
  page.SetFocus(FocusReason::Mouse);
  EXPECT_FALSE(Press(Key::Esc));
  EXPECT_THAT(window.handled, ElementsAre());
}

TEST_F(Input, SequencesWaitForTheirNextKeyAndDelaysForTheirTime) {
  // Written after manager_ was built but before the first key, so the bindings must not be read
  // earlier than that. The chain needs Ctrl+K, then Ctrl+Plus.
  device_.WriteFile(u"input.ini", "[Browser Widget]\nPlatform X, ctrl + k, Ctrl+PLUS=Back & Delay, 500 & Reload\n",
                    Folder::UserPrefs);
  // Escape is consumed because it ends the waiting sequence, so the second key alone does nothing
  // afterwards.
  EXPECT_TRUE(Press(Key{u'k'}, KeyModifier::Ctrl) && Press(Key::Esc));
  EXPECT_FALSE(Press(Key{u'+'}, KeyModifier::Ctrl));
  EXPECT_TRUE(Press(Key{u'k'}, KeyModifier::Ctrl) && Press(Key{u'+'}, KeyModifier::Ctrl));
  clock_.Advance(499);
  EXPECT_THAT(page_.handled, ElementsAre(Action::Back));
  clock_.Advance(1);
  EXPECT_THAT(page_.handled, ElementsAre(Action::Back, Action::Reload));
}

TEST_F(Input, GesturesRunOnReleaseAndFlipsAtOnce) {
  // Mouse gestures go to this context, although the focus is in the edit field.
  manager_.SetMouseInputContext(&page_);
  manager_.OnKeyDown(Key::Button2, {});
  // The pointer goes up and then back down while the button is held; nothing may run before the
  // release.
  for (const int y : {-4, -10, -20, 0}) manager_.OnMouseMove({0, y});
  EXPECT_THAT(page_.handled, ElementsAre());
  manager_.OnKeyUp(Key::Button2, {});
  manager_.OnKeyDown(Key::Button1, {});
  // The second button goes down while the first is still held, and that flip runs Back without any
  // release.
  manager_.OnKeyDown(Key::Button2, {});
  EXPECT_THAT(page_.handled, ElementsAre(Action::Reload, Action::Back));
}

TEST_F(Input, FocusAvoidsWhatIsUnavailableOrGone) {
  Context panel(u"", &page_, {});
  auto button = std::make_unique<Context>(u"", &panel, std::set{Action::Stop});
  panel.available = false;
  button->SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(edit_.IsFocused());

  panel.available = true;
  // The panel hands the focus to the button, which asked for it while the panel was unavailable.
  panel.RestoreFocus(FocusReason::Keyboard);
  EXPECT_TRUE(button->IsFocused() && page_.HasFocusedDescendant());

  panel.available = false;
  // The button destroys itself while handling Stop. The chain must still go on: the panel is
  // unavailable, so the focus moves out to the page, which takes Reload.
  button->on_handled = [&] { button.reset(); };
  EXPECT_TRUE(manager_.InvokeActions(ParseInputActions(u"Stop & Reload")));
  EXPECT_TRUE(page_.IsFocused());
  EXPECT_THAT(page_.handled, ElementsAre(Action::Reload));
}

}  // namespace
}  // namespace torvi
