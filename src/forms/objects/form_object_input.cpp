/*
 * Gives an input the widget that suits its type and translates between that widget and the
 * element's attributes and form value. Create makes the widget and the object, then InstallWidget
 * joins them and calls Configure, which takes limits, maximum length and read-only state from the
 * attributes. The type is fixed when the object is built, and the casts of GetWidget() rest on it,
 * so MakeWidget, Configure and the type tests have to agree. Values pass as text in both
 * directions, even for check boxes and radio buttons.
 */
#include "forms/objects/form_object_input.h"

#include <cmath>

#include "document/html_element.h"
#include "forms/form_elements.h"
#include "forms/forms_string_ids.h"
#include "forms/objects/form_object_metrics.h"
#include "forms/objects/form_widget_listener.h"
#include "forms/validation/form_validation.h"
#include "forms/values/form_value_date_time.h"
#include "forms/values/form_value_radio_check.h"
#include "foundation/strings/ascii.h"
#include "prefs/language/language_manager.h"
#include "style/layout_properties.h"
#include "widgets/forms/button_widget.h"
#include "widgets/forms/slider_widget.h"
#include "widgets/text/edit_widget.h"
#include "widgets/text/suggestion_sources.h"
#include "widgets/values/number_stepping.h"

namespace torvi {
namespace {

using enum InputType;
using SubKind = FormValueDateTime::SubKind;

constexpr int kDefaultMaxLength = 32767;

bool IsTextField(InputType type) { return type == Text || type == Password || type == InputType::Url || type == Email; }
bool IsCalendar(InputType type) { return type == Date || type == Week || type == Month; }

/// What an input object and its widget count for in the memory of cached documents.
constexpr size_t kInputObjectCharge = 92;

// Create adds this to kInputObjectCharge, so a text field counts for 92 + 752 = 844 bytes; the
// base class subtracts the total again when the object is destroyed.
size_t WidgetCharge(InputType type) {
  switch (type) {
    case Text:
    case Password:
    case InputType::Url:
    case Email: return 752;
    case Date:
    case Week:
    case Month: return 500;
    case Time:
    case DateTime:
    case DateTimeLocal: return 508;
    case Number: return 484;
    case Range: return 532;
    default: return 620;  // Buttons, check boxes and radio buttons.
  }
}

/// The label of a button whose page gave it none.
WideString DefaultLabel(InputType type) {
  // Button types without a case get an empty label.
  switch (type) {
    case Submit: return GetLanguageString(kStringSubmitLabel);
    case Reset: return GetLanguageString(kStringResetLabel);
    case Add: return GetLanguageString(kStringAddLabel);
    case Remove: return GetLanguageString(kStringRemoveLabel);
    case MoveUp: return GetLanguageString(kStringMoveUpLabel);
    case MoveDown: return GetLanguageString(kStringMoveDownLabel);
    default: return {};
  }
}

}  // namespace

FormObject::OwnedWidget FormObjectInput::MakeWidget(InputType type) {
  using Owned = OwnedWidget;
  // Types without a case of their own, such as submit and reset, become push buttons.
  switch (type) {
    case Text:
    case Password:
    case InputType::Url:
    case Email: {
      auto edit = Owned(new EditWidget());
      auto& field = static_cast<EditWidget&>(*edit);
      field.SetPassword(type == Password);
      if (type == InputType::Url || type == Email)
        field.SetIcon(type == InputType::Url ? FieldIcon::Url : FieldIcon::Email);
      return edit;
    }
    case Checkbox: return Owned(new ButtonWidget(ButtonType::Checkbox));
    case Radio: return Owned(new ButtonWidget(ButtonType::Radio));
    case Date:
    case Week:
    case Month:
    case Time:
    case DateTime:
    case DateTimeLocal:
    case Number: return MakeTypedFieldWidget(type);
    case Range: return Owned(new SliderWidget());
    default: return Owned(new ButtonWidget(ButtonType::Push));
  }
}

std::unique_ptr<FormObjectInput> FormObjectInput::Create(DocumentParts& document, HtmlElement& element,
                                                         const LayoutProperties& style) {
  const InputType type = element.GetInputType();
  OwnedWidget widget = MakeWidget(type);
  if (!widget) return nullptr;
  auto object = std::make_unique<FormObjectInput>(document, element, type);
  // Charged through the object, which remembers the sum for its destructor.
  object->ChargeMemory(kInputObjectCharge + WidgetCharge(type));
  // A field offers its datalist's options, the history for an address, or the user's personal information; what it
  // offers reaches the page only when the user takes it. A password field offers nothing.
  if (type == Text || type == InputType::Url || type == Email) {
    // The source has to be set before the widget is moved into the object below. It holds a plain
    // pointer because the object owns the widget that keeps the source.
    static_cast<EditWidget&>(*widget).Autocompletion().SetSource([object = object.get()](WideView typed) {
      // An option that the input would refuse, such as a malformed address in an e-mail field, is not offered.
      const auto acceptable = [object](WideView value) {
        // An empty validity means that no check objected to the value.
        return FormGetValidityForValue(object->GetElement(), value).IsEmpty();
      };
      return GetSuggestions(object->GetDocument(), object->GetElement(), typed, acceptable);
    });
  }
  // This calls the virtual Configure, which needs a complete FormObjectInput, so it happens here
  // and not in a constructor.
  object->InstallWidget(std::move(widget), style);
  return object;
}

// Compares the element's present type with the one the widget was made for; false means that this
// object no longer suits the element.
bool FormObjectInput::FitsElement() const { return GetElement().GetInputType() == type_; }

WideString FormObjectInput::GetFormWidgetValue(bool) const {
  const Widget& widget = GetWidget();
  if (IsCheck()) {
    if (!widget.GetValue()) return {};
    // The fallback is for a missing value attribute only; one that is present but empty is
    // returned as it is.
    return WideString(GetElement().GetValueAttr().value_or(u"on"));
  }
  return widget.GetText();
}

void FormObjectInput::SetFormWidgetValue(WideView text) {
  Widget& widget = GetWidget();
  if (IsCheck()) {
    // Empty text or text starting with "false" in any letter case unchecks the control; anything
    // else, even "0", checks it.
    const bool checked = !text.empty() && !StartsWithIgnoreCase(text, u"false");
    widget.SetValue(checked);
    GetListener().NoteCheckedState(checked);
  } else if (InputTypeIsButton(type_) && text.empty() && !GetElement().GetValueAttr()) {
    // A button gets its default label only if the page gave no value attribute; with an empty one
    // it stays blank.
    IgnoreStatus(widget.SetText(DefaultLabel(type_)));
  } else {
    IgnoreStatus(widget.SetText(text));
  }
  Repaint();
}

// SetReadOnly in the base class asks this first, so a readonly attribute has no effect on buttons,
// check boxes and radio buttons.
bool FormObjectInput::TakesReadOnly() const {
  return IsTextField(type_) || IsCalendar(type_) || type_ == Time || type_ == DateTime || type_ == DateTimeLocal ||
         type_ == Number || type_ == Range;
}

void FormObjectInput::Configure() {
  HtmlElement& element = GetElement();
  if (IsTextField(type_)) {
    auto& edit = static_cast<EditWidget&>(GetWidget());
    const int max_length = element.GetNumberAttr(HtmlAttr::Maxlength, kDefaultMaxLength);
    // A maximum length of 0 or less is ignored and leaves the widget's limit as it was.
    if (max_length > 0) edit.SetMaxLength(max_length);
  } else if (IsCalendar(type_)) {
    ConfigureDateField();
  } else if (type_ == Time) {
    ConfigureTimeField();
  } else if (type_ == DateTime || type_ == DateTimeLocal) {
    ConfigureDateTimeField();
  } else if (type_ == Number) {
    ConfigureNumberField();
  } else if (type_ == Range) {
    // The flag is still false on the first call only, and must be read before it is set below.
    ConfigureRange(!configured_);
  }
  SetReadOnly(element.HasAttr(HtmlAttr::Readonly));
  configured_ = true;
  // The base class finishes by enabling or disabling the widget to match the element.
  FormObject::Configure();
}

void FormObjectInput::ConfigureRange(bool first_time) {
  const NumberLimits limits = ReadNumberAttributes(GetElement());
  auto& slider = static_cast<SliderWidget&>(GetWidget());
  slider.SetLimits(limits);
  // Later calls refresh the limits but must not throw away the value that the slider has by then.
  if (!first_time) return;
  // The slider starts on the first step at or above the minimum.
  const double start = limits.step > 0
                           ? limits.base + std::ceil((limits.minimum - limits.base) / limits.step) * limits.step
                           : limits.minimum;
  // With base 0, minimum 5 and step 2, the quotient 2.5 rounds up to 3 and the slider starts at 6.
  // If base and minimum are equal, it starts at the minimum, as it does without a positive step,
  // by which nothing could be divided.
  IgnoreStatus(slider.SetText(FormatNumber(start)));
}

void FormObjectInput::Click() {
  DocumentParts& document = GetDocument();
  HtmlElement& element = GetElement();
  // The test for a check box or radio button also guards the two casts that follow.
  if (element.IsDisabled(&document) || !IsCheck()) return;
  auto* value = static_cast<FormValueRadioCheck*>(element.GetFormValue());
  static_cast<ButtonWidget&>(GetWidget()).Click();
  // A click that leaves the control in its saved state, as one on a radio button already chosen
  // can, reports no change.
  if (value && value->DiffersFromSavedState(element))
    FormValueChanged(document, element, {.fire_change_event = true, .by_user = true});
}

Size FormObjectInput::GetBaseSize(const LayoutProperties&) {
  const Widget& widget = GetWidget();
  // A button is as wide as its current label, so its size depends on the text set before.
  if (InputTypeIsButton(type_)) return {TextWidthOf(widget, widget.GetText()), LineHeightOf(widget)};
  if (type_ == Range || IsCheck()) return {};
  return {FieldWidthForCharacters(widget, GetElement().GetInputSize()), LineHeightOf(widget)};
}

/// A field that the page sized in characters is as wide as that many, where a short one holds wide characters.
Size FormObjectInput::AdjustPreferredSize(Size wanted) {
  // The grid is 0 wide for all but text fields, so other inputs keep the wanted size.
  const int columns = GetWidgetGrid().width;
  if (columns <= 0) return wanted;
  const int by_average = columns * AverageCharWidthOf(GetWidget());
  // Only the share that the characters take is exchanged; the rest of the width stays. With 20
  // columns, an average width of 7 and a field width of 150, a wanted 146 becomes 146 - 140 + 150
  // = 156.
  return {wanted.width - by_average + FieldWidthForCharacters(GetWidget(), columns), wanted.height};
}

Size FormObjectInput::GetWidgetGrid() const { return {IsTextField(type_) ? GetElement().GetInputSize() : 0, 0}; }

}  // namespace torvi
