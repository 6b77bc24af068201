#pragma once

#include <cstdint>
#include <vector>

#include "foundation/containers/flags.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "prefs/input/keys.h"

namespace torvi {

class InputContext;

enum class Action {
  None = 0,
#define INPUT_ACTION(name, number, text) name = number,
#include "prefs/input/actions.def"
  // The input manager's own actions, which bindings cannot name.
  GetState = 149,  ///< Asks for the state of the referred action.
  GetValue = 150,
  KeyDown = 151,
  KeyUp = 152,
  KeyPress = 153,  ///< Offered to the focus before the key bindings are searched.
  FocusGained = 154,
  PointerEntered = 155,
  PreCheck = 156,  ///< Refers to the action about to run; handling it stops that action.
};

/// How an action is joined to the next one of its chain.
enum class ActionOperator {
  None = 1,
  Or = 2,     ///< "|": the next runs when this one is not handled.
  And = 4,    ///< "&": the next runs as well.
  Cycle = 8,  ///< ">": the one after the selected one runs.
  Plus = 16,  ///< "+": the next is only a parameter of this one.
};

enum class ActionState : uint8_t {
  Enabled = 1,
  Disabled = 2,
  Selected = 4,
  Unselected = 8,
  Attention = 16,
  NoAttention = 32,
};

enum class InputSource { Mouse = 0, Keyboard = 2, Unspecified = 4 };

/// The label and status text of an action.
class InputActionInfo {
 public:
  /// Keeps the first line, and at most 100 characters of it.
  void SetText(WideView label);
  void SetStatusText(WideView text) { status_text_ = text; }
  const WideString& GetText() const { return label_; }
  const WideString& GetStatusText() const { return status_text_; }

 private:
  WideString label_;
  WideString status_text_;
};

/// A user command on its way to the input contexts.
struct InputAction {
  InputAction() = default;
  explicit InputAction(Action action, int action_data = 0, WideView action_text = {})
      : id(action), data(action_data), text(action_text) {}

  static InputAction ForKey(Action action, Key key, KeyModifiers modifiers, InputSource source);
  static InputAction Wrapping(Action action, InputAction& referred);

  /// The key of a KeyDown, KeyUp or KeyPress action.
  Key GetKey() const { return static_cast<Key>(data); }

  // The answers to a GetState action, given on the referred action.
  void SetEnabledState(bool enabled);
  void SetSelectedState(bool selected);
  void SetAttentionState(bool attention);
  /// For a pair of opposite actions: `action` is the one that is selected when `on` holds.
  void SetSelectedByActionNumber(Action action, bool on) { SetSelectedState((id == action) == on); }

  Action id = Action::None;
  ActionOperator joined_by = ActionOperator::None;
  int data = 0;
  int data2 = 0;
  WideString text;
  WideString text2;
  WideString text3;
  WideString text4;
  InputActionInfo info;
  Flags<ActionState> state = ActionState::Enabled;
  Rect position;  ///< Where the pointer was, for actions from the mouse.
  KeyModifiers modifiers;
  InputSource source = InputSource::Unspecified;

  // These hold only while the action is being offered.
  InputAction* referred = nullptr;
  const InputAction* next = nullptr;
  InputContext* first_context = nullptr;
};

/// Actions joined by operators, as a key binding names them.
using InputActionChain = std::vector<InputAction>;

/// Reads a text such as `Zoom in, 10 | Scroll up`. An unknown name gives an ExternalAction with the text.
/// A data value of -2 stands for `default_data`.
InputActionChain ParseInputActions(WideView text, int default_data = 0);
WideString InputActionsToText(const InputActionChain& chain);
/// Compares numbers, data, first texts and operators.
bool AreSameActions(const InputActionChain& a, const InputActionChain& b);

/// Empty for the internal actions.
WideView InputActionGetName(Action action);

}  // namespace torvi
