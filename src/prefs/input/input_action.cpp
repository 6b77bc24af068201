/*
 * Converts chains of input actions to and from their text form. ParseInputActions cuts the text at
 * operators outside quotes and hands each segment to ParseAction, which reads its fields in a
 * fixed order; InputActionsToText and WriteAction produce the same layout, so a change to one side
 * needs the matching change on the other. Both directions share the tables of names and operators.
 * An action's `joined_by` tells how it is linked to the one after it.
 */
#include "prefs/input/input_action.h"

#include <algorithm>
#include <utility>

#include "foundation/strings/string_utilities.h"
#include "prefs/files/value_tokenizer.h"

namespace torvi {
namespace {

// Written as the number in an action's text, this stands for the `default_data` of the caller.
constexpr int kUseDefaultData = -2;

// The position in this table is used as the Action value, and the macro ignores `number`, so the
// order of the list must agree with the enum. Position 0 has an empty name.
constexpr WideView kActionNames[] = {
    u"",
#define INPUT_ACTION(name, number, text) text,
#include "prefs/input/actions.def"
};

constexpr std::pair<char16_t, ActionOperator> kOperators[] = {{u'|', ActionOperator::Or},
                                                              {u'&', ActionOperator::And},
                                                              {u'>', ActionOperator::Cycle},
                                                              {u'+', ActionOperator::Plus}};

std::optional<ActionOperator> OperatorOf(char16_t sign) {
  for (const auto& [known, value] : kOperators) {
    if (known == sign) return value;
  }
  return std::nullopt;
}

void ReadStringOrInteger(ValueReader& fields, WideString& text, int& number) {
  if (fields.NextIsQuoted())
    text = fields.ReadString();
  else
    number = fields.ReadInteger().value_or(number);
}

InputAction ParseAction(WideView segment, int default_data) {
  ValueReader fields(segment);
  const WideView* name = std::ranges::find(kActionNames, fields.ReadToken());

  InputAction action;
  ReadStringOrInteger(fields, action.text, action.data);
  // Number and text may come in either order: `Name, 3, "a"` and `Name, "a", 3` both give data 3
  // and text "a". Two quoted fields fill `text` and `text2` instead.
  if (action.data != 0)
    action.text = fields.ReadString();
  else
    ReadStringOrInteger(fields, action.text2, action.data);
  if (action.data == kUseDefaultData) action.data = default_data;
  ValueReader::Text label = fields.ReadText();
  action.text3 = std::move(label.text);
  action.text4 = fields.ReadString();

  // An unknown name turns the whole segment, arguments included, into the text of an external
  // action.
  if (name == std::end(kActionNames))
    action = InputAction(Action::ExternalAction, 0, segment);
  else
    action.id = static_cast<Action>(name - kActionNames);
  // Set after the branch, because the external action replaces the whole object.
  action.data2 = label.string_id;
  return action;
}

void WriteAction(const InputAction& action, ValueWriter& fields) {
  fields.WriteToken(InputActionGetName(action.id));
  if (!action.text.empty()) fields.WriteQuoted(action.text);
  if (!action.text.empty() && !action.text2.empty())
    fields.WriteQuoted(action.text2);
  else
    fields.WriteInteger(action.data, true);
  // Keeps the label in the fourth field, where ParseAction expects it: data 3 with label "b" and
  // no text is written as `Name, 3, , "b"`.
  if (action.text.empty()) fields.WriteToken({});
  // A label that came from a language string is written as its id, so that reading looks the
  // string up again.
  action.data2 != 0 ? fields.WriteInteger(action.data2) : fields.WriteQuoted(action.text3);
  fields.WriteQuoted(action.text4);
}

void SetOneOf(Flags<ActionState>& state, bool first_holds, ActionState first, ActionState second) {
  // Both flags are written on each call, so they cannot end up set together.
  state.Set(first, first_holds);
  state.Set(second, !first_holds);
}

}  // namespace

void InputActionInfo::SetText(WideView label) {
  constexpr size_t kMaxLength = 100;
  // A label that has carriage returns ends at the first of them, even after a line feed.
  const size_t line_end = label.find(u'\r') != label.npos ? label.find(u'\r') : label.find(u'\n');
  // Without a line break `line_end` is npos, and the minimum is the length limit. A label of 120
  // characters keeps 100 and gets "...", and "ab", a line feed and "cd" become "ab...".
  const WideView kept = label.substr(0, std::min(line_end, kMaxLength));
  label_ = Concat(kept, kept.size() < label.size() ? u"..." : u"");
}

InputAction InputAction::ForKey(Action action, Key key, KeyModifiers modifiers, InputSource source) {
  InputAction made(action, static_cast<int>(key));
  made.modifiers = modifiers;
  made.source = source;
  return made;
}

InputAction InputAction::Wrapping(Action action, InputAction& referred) {
  InputAction made(action);
  made.referred = &referred;
  return made;
}

void InputAction::SetEnabledState(bool enabled) {
  SetOneOf(state, enabled, ActionState::Enabled, ActionState::Disabled);
}

void InputAction::SetSelectedState(bool selected) {
  SetOneOf(state, selected, ActionState::Selected, ActionState::Unselected);
}

void InputAction::SetAttentionState(bool attention) {
  SetOneOf(state, attention, ActionState::Attention, ActionState::NoAttention);
}

InputActionChain ParseInputActions(WideView text, int default_data) {
  InputActionChain chain;
  ActionOperator joined_by = ActionOperator::None;  // The last action repeats the operator before it.
  bool quoted = false;
  // `end` runs one past the last character, so that the final segment, which no operator closes,
  // is handled by the same code.
  for (size_t start = 0, end = 0; end <= text.size(); ++end) {
    if (end < text.size()) {
      quoted ^= text[end] == u'"';
      const std::optional<ActionOperator> found = OperatorOf(text[end]);
      // An operator sign between quotes is part of the text and does not split it.
      if (quoted || !found) continue;
      joined_by = *found;
    }
    const WideView segment = StripSpace(text.substr(start, end - start));
    // Empty segments add no action. In `A | B & C`, A gets Or, B gets And, and C, with no operator
    // after it, gets And again.
    if (!segment.empty()) chain.emplace_back(ParseAction(segment, default_data)).joined_by = joined_by;
    start = end + 1;
  }
  return chain;
}

WideString InputActionsToText(const InputActionChain& chain) {
  ValueWriter fields;
  for (const InputAction& action : chain) {
    WriteAction(action, fields);
    for (const auto& [sign, value] : kOperators) {
      // The last action's operator only repeats the one before it, so writing it would leave a
      // sign with nothing after it.
      if (value == action.joined_by && &action != &chain.back()) fields.WriteRaw({&sign, 1});
    }
  }
  return fields.Text();
}

bool AreSameActions(const InputActionChain& a, const InputActionChain& b) {
  return std::ranges::equal(a, b, [&](const InputAction& x, const InputAction& y) {
    // The operator of the last action joins nothing and is ignored. Of the rest only id, data and
    // text count, so chains that differ just in their labels are the same. For empty chains this
    // is not called, so `a.back()` always has an element.
    return x.id == y.id && x.data == y.data && x.text == y.text && (x.joined_by == y.joined_by || &x == &a.back());
  });
}

WideView InputActionGetName(Action action) {
  const auto number = static_cast<size_t>(action);
  // A negative value becomes a huge unsigned number, so one comparison covers both ends of the
  // table.
  return number < std::size(kActionNames) ? kActionNames[number] : WideView();
}

}  // namespace torvi
