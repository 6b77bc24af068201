// WML variables (WML 1.3 §10.3), and the controls that show and set them (§11.6).

#include <algorithm>

#include "document/form_support.h"
#include "document/tree/element_range.h"
#include "document/tree/form_value.h"
#include "document/wml/input_format_mask.h"
#include "document/wml/wml_context.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/strings/url_escapes.h"

namespace torvi {
namespace {

// Keeps the variables of a context, puts their values into texts and ties them to the input and
// select controls of the current card. Texts pass through SubstituteVariables, which splits off
// each name, looks it up and converts the value. Controls work both ways: the Apply methods fill
// them from variables or defaults, and the Changed methods store what they hold. Both texts and
// the number of variables are limited in size.
constexpr size_t kMaxSubstitutedLength = 4096;
/// A deck that loops through its cards could otherwise fill the memory with variables.
constexpr size_t kMaxVariables = 4096;

// Cuts the name off the front of `text`: "x2-y" gives "x2" and leaves "-y". A digit cannot come
// first, so "2x" gives an empty name and leaves `text` as it was.
WideView TakeName(WideView& text) {
  size_t length = 0;
  while (length < text.size() &&
         (IsAsciiAlpha(text[length]) || text[length] == '_' || (length > 0 && IsAsciiDigit(text[length]))))
    ++length;
  return std::exchange(text, text.substr(length)).substr(0, length);
}

// Works on UTF-8 bytes, so one character may give several escapes: "é" becomes "%C3%A9".
WideString EscapeForUrl(WideView text) {
  constexpr std::string_view kUnreserved = "-_.!~*'()";
  WideString escaped;
  for (char byte : ToUtf8(text)) {
    if (IsAsciiAlphanumeric(CodeUnit(byte)) || kUnreserved.find(byte) != kUnreserved.npos)
      escaped += static_cast<char16_t>(byte);
    else
      AppendFormat(escaped, u"%%%02X", uint32_t{CodeUnit(byte)});
  }
  return escaped;
}

/// A conversion is known by its first letter: escape, unesc or noesc.
WideString Convert(WideView value, WideView conversion, WmlEscaping by_default) {
  if (StartsWithIgnoreCase(conversion, "u")) return UrlUnescapeTyped(value, UnescapeType::WmlVariable);
  // A conversion in the reference overrides the default, so "noesc" leaves the value plain even
  // where WmlEscaping::Url applies.
  const bool escapes = conversion.empty() ? by_default == WmlEscaping::Url : StartsWithIgnoreCase(conversion, "e");
  return escapes ? EscapeForUrl(value) : WideString(value);
}

std::vector<HtmlElement*> OptionsOf(const HtmlElement& select) {
  std::vector<HtmlElement*> options;
  for (HtmlElement& node : ActualSubtree(select))
    if (node.IsMatchingType(ElementType::Option)) options.push_back(&node);
  return options;
}

}  // namespace

// The view points into the map, so it must not be used after the variable is changed or removed.
WideView WmlContext::GetVariable(WideView name) const {
  const auto found = variables_.find(name);
  return found != variables_.end() ? found->second : WideView();
}

// An empty value removes the variable, so unset and empty are the same. At the limit new names are
// dropped, but existing ones can still be changed.
void WmlContext::SetVariable(WideView name, WideView value) {
  if (value.empty())
    variables_.erase(WideString(name));
  else if (!name.empty() && (variables_.size() < kMaxVariables || variables_.contains(name)))
    variables_.insert_or_assign(WideString(name), WideString(value));
}

// With n set to "a b", "$(n:e) $$5" gives "a%20b $5". Inserted values are not searched for further
// references, as the search moves on through the source text only.
WideString WmlContext::SubstituteVariables(WideView text, WmlEscaping escaping) const {
  WideString result;
  for (size_t dollar; result.size() < kMaxSubstitutedLength && (dollar = text.find(u'$')) != text.npos;) {
    result += text.substr(0, dollar);
    text.remove_prefix(dollar + 1);
    const size_t close = text.starts_with(u'(') ? text.find(u')') : text.npos;
    WideView reference = close != text.npos ? text.substr(1, close - 1) : text;
    const WideView name = TakeName(reference);
    // No name follows, so the dollar stands for itself. A second one is skipped, making "$$" a
    // single "$", while "$5" and an unclosed "$(n" stay as written.
    if (name.empty()) {
      result += u'$';
      if (text.starts_with(u'$')) text.remove_prefix(1);
      continue;
    }
    const WideView conversion = close != text.npos && reference.starts_with(u':') ? reference.substr(1) : WideView();
    result += Convert(GetVariable(name), conversion, escaping);
    text.remove_prefix(close != text.npos ? close + 1 : name.size());
  }
  result += text;
  // The last piece may overshoot the limit, and the loop may stop with text left over; both are
  // cut here.
  result.resize(std::min(result.size(), kMaxSubstitutedLength));
  return result;
}

void WmlContext::CollectSetvars(const HtmlElement& task) {
  // Every name and value is worked out before any is set.
  std::vector<std::pair<WideString, WideString>> assignments;
  for (const HtmlElement& child : Children(task))
    if (child.IsMatchingType(WmlElementType::Setvar))
      assignments.emplace_back(SubstituteVariables(child.GetNameAttr()),
                               SubstituteVariables(child.GetValueAttr().value_or(u"")));
  // With a at 1 and b at 2, setting a to $b and b to $a therefore swaps them.
  for (const auto& [name, value] : assignments) SetVariable(name, value);
}

void WmlContext::InputChanged(HtmlElement& control) {
  if (const FormValue* value = control.GetFormValue()) SetVariable(control.GetNameAttr(), value->GetValueText(control));
}

void WmlContext::ApplyInputVariable(HtmlElement& input) {
  const WideView name = input.GetNameAttr();
  if (!IsInCurrentCard(input) || name.empty()) return;
  // Neither the variable nor the value attribute may give the input a text that its format refuses.
  const WideString initial = SubstituteVariables(input.GetValueAttr().value_or(u""));
  // A variable that is already set wins over the value attribute, which is only a default.
  if (GetVariable(name).empty() && InputFormatMatches(input, initial)) SetVariable(name, initial);
  // A copy, as a view into the map would not survive a change to the variable while the control is
  // being set.
  const WideString text(GetVariable(name));
  if (InputFormatMatches(input, text)) IgnoreStatus(input.GetFormValue()->SetValueText(input, text));
}

void WmlContext::SelectChanged(HtmlElement& select, bool run_onpick) {
  if (!IsInCurrentCard(select)) return;
  const std::vector<HtmlElement*> options = OptionsOf(select);
  // These indexes are used on `options`, so both must count the options in the same order.
  const std::vector<int> selected = FormSupport::Get().GetSelectedIndexes(select);
  WideString indexes, values;
  for (int index : selected) {
    const WideString value = SubstituteVariables(options[index]->GetValueAttr().value_or(u""));
    indexes += Concat(indexes.empty() ? u"" : u";", ToWideString(index + 1));
    if (!value.empty()) values += Concat(values.empty() ? u"" : u";", value);
  }
  // Indexes are stored from 1, with "0" for no selection. Picking the first and third of options
  // "a", "b" and "c" stores "1;3" here and "a;c" under the name.
  SetVariable(select.GetTextAttr(WmlAttr::Iname), indexes.empty() ? u"0" : indexes);
  SetVariable(select.GetNameAttr(), values);
  // Runs after both variables are stored, so the task sees the new selection. Of several selected
  // options, the last one's task runs.
  if (DocumentParts* document = CurrentDocument(); document && run_onpick && !selected.empty())
    RunEvent(*options[selected.back()], WmlAttr::Onpick, *document);
}

void WmlContext::ApplySelectVariables(HtmlElement& select) {
  if (!IsInCurrentCard(select)) return;
  const std::vector<HtmlElement*> options = OptionsOf(select);
  std::vector<int> wanted;
  const auto add_indexes = [&](WideView list) {
    // Numbers outside the list are passed over: with three options, "0;2;7" selects only the
    // second.
    for (WideView item : Split(list, u';'))
      if (const int number = UniAtoi(item); number >= 1 && number <= std::ssize(options)) wanted.push_back(number - 1);
  };
  const auto add_values = [&](WideView list) {
    for (WideView item : Split(list, u';')) {
      // Option values are substituted before comparing, as SelectChanged does before storing them.
      // Among equal values the first option is taken.
      const auto found = std::ranges::find_if(options, [&](const HtmlElement* option) {
        return SubstituteVariables(option->GetValueAttr().value_or(u"")) == item;
      });
      if (!item.empty() && found != options.end()) wanted.push_back(static_cast<int>(found - options.begin()));
    }
  };
  // Each source is tried only if those before it selected nothing: the index variable, the default
  // indexes, the value variable, then the default values.
  add_indexes(GetVariable(select.GetTextAttr(WmlAttr::Iname)));
  if (wanted.empty()) add_indexes(SubstituteVariables(select.GetTextAttr(WmlAttr::Ivalue)));
  if (wanted.empty()) add_values(GetVariable(select.GetNameAttr()));
  if (wanted.empty()) add_values(SubstituteVariables(select.GetAttrAsText(HtmlAttr::Value).value_or(u"")));

  FormSupport::Get().SelectOnly(select, wanted);
  // Writes the resulting selection back, so that both variables agree with the control. Onpick
  // does not run, as nothing was picked.
  SelectChanged(select);
}

}  // namespace torvi
