// FORM and the form controls: their values, states, owners and validity as scripts see them, and the form methods.

#include <cmath>
#include <typeinfo>

#include "document/document_events.h"
#include "document/document_parts.h"
#include "document/html_element.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/dom_plugins.h"
#include "dom/events/dom_event.h"
#include "dom/events/event_thread.h"
#include "dom/html/dom_html_element.h"
#include "dom/jsplugins/js_plugin_object.h"
#include "dom/nodes/collection_filters.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/node_values.h"
#include "dom/range/dom_text_range.h"
#include "forms/document_forms.h"
#include "forms/dom_form_controls.h"
#include "forms/form_elements.h"
#include "forms/form_values.h"
#include "forms/validation/form_validation.h"
#include "script/heap/es_heap.h"
#include "widgets/values/date_values.h"

namespace torvi {
namespace {

/// The private slots of the form objects.

using T = ElementType;

/// The attributes that every HTML element reflects as text, which GetName reads through GetByAtom's first case.
bool IsCommonReflectedText(DomAtom atom) {
  // GetterFor and ReadCommonReflectedText both test with this list, so an atom added here takes
  // the short path in both. It must then also map to an HTML attribute.
  return atom == DomAtom::Id || atom == DomAtom::ClassName || atom == DomAtom::Title || atom == DomAtom::Lang ||
         atom == DomAtom::Dir;
}

/// What GetName gives for those attributes of an element that nothing answers for first: an element of the plain
/// class, neither a FORM, whose controls answer to their names, nor an OBJECT or EMBED, whose plug-in answers first.
std::optional<WideView> ReadCommonReflectedText(EsHostObject& host, EsAtom& name) {
  // The exact typeid test turns away derived classes, which may answer differently, and must come
  // before the cast. A name that an internal value may hold is refused too, since that value could
  // have to answer in place of the attribute.
  if (typeid(host) != typeid(DomHTMLElement) || DomMayNameInternalValue(&name)) return std::nullopt;
  auto& element = static_cast<DomHTMLElement&>(host);
  const HtmlElement* tree = element.GetTreeElement();
  const auto atom = static_cast<DomAtom>(name.host_number);
  // nullopt says only that this short path does not apply. A FORM or OBJECT is refused even for
  // "id", because a control named "id" or the plug-in would answer first in GetName.
  if (!tree || tree->IsAnyOf(T::Object, T::Embed) || tree->IsMatchingType(T::Form) || !IsCommonReflectedText(atom))
    return std::nullopt;
  return DomHTMLElement::ReflectedTextAsWritten(*tree, DomAtomGetHtmlAttribute(atom).value_or(HtmlAttr{}));
}

bool IsType(const HtmlElement& element, std::initializer_list<ElementType> types) {
  for (const ElementType type : types)
    if (element.IsMatchingType(type)) return true;
  return false;
}

/// The LABEL elements that name a control: those whose "for" is its id, and those without "for" around it.
class DomLabelsFilter final : public DomCollectionFilter {
 public:
  // The filter holds a plain reference and keeps nothing alive. DomLabelsCollection marks the
  // control for it.
  explicit DomLabelsFilter(const DomNode& control) : control_(control) {}

  FilterVerdict Visit(const HtmlElement& element, LogicalDocument*) const override {
    const HtmlElement* control = control_.GetTreeElement();
    if (!control || !element.IsMatchingType(ElementType::Label)) return {};
    // A "for" attribute decides alone, even on a label that surrounds the control: a LABEL for "a"
    // around an INPUT with id "b" is left out. A control without an id is matched by no "for", so
    // an empty "for" does not match an empty id.
    if (const std::optional<WideView> target = element.FindTextAttr(HtmlAttr::For))
      return {.include = !control->GetId().empty() && *target == control->GetId()};
    return {.include = element.IsAncestorOf(control)};
  }
  // The copy refers to the same control, so it too depends on that control staying alive.
  std::unique_ptr<DomCollectionFilter> Clone() const override { return std::make_unique<DomLabelsFilter>(control_); }
  FilterClass GetClass() const override { return FilterClass::Label; }

 private:
  const DomNode& control_;
};

/// control.labels, over the control's document. It keeps the control alive, which its filter asks about.
class DomLabelsCollection final : public DomHTMLCollection {
 public:
  // The constructor is private, hence new inside the unique_ptr. The root is set after binding has
  // succeeded, so a collection that could not be bound is never given one.
  static Status Make(DomRuntime& runtime, DomNode& control, DomNode* document, DomHTMLCollection*& collection) {
    RETURN_IF_ERROR(Bind(std::unique_ptr<DomHTMLCollection>(new DomLabelsCollection(control)), runtime,
                         DomPrototype::HtmlCollection, collection));
    collection->SetRoot(document, false);
    return STATUS_OK;
  }

  // The base class marks its own objects first. A script may keep only the labels collection, and
  // without this mark the control that the filter asks about could be collected under it.
  void GCTrace(EsHeap& heap) override {
    DomHTMLCollection::GCTrace(heap);
    heap.Mark(control_.GetEngineObject());
  }

 private:
  explicit DomLabelsCollection(DomNode& control)
      : DomHTMLCollection(std::make_unique<DomLabelsFilter>(control), kHtmlCollection), control_(control) {}

  DomNode& control_;
};

/// The elements that have the properties of every form control.
bool IsFormControl(const HtmlElement& element) {
  // GetFormProperty and PutFormProperty stop here for other elements. FORM and DATALIST are not in
  // the list, so both methods must deal with them before this test.
  return IsType(element, {T::Input, T::Select, T::Textarea, T::Button, T::Label, T::Output, T::Fieldset, T::Legend,
                          T::Isindex, T::Option});
}

// Says where an input's value lives. For the types listed, value is the attribute; for the rest it
// is the text held by the control, read by DomGetValue and written by DomSetValue. Reading value,
// writing it and valueAsNumber all depend on this one answer.
bool HasTextValue(const HtmlElement& input) {
  return !ElementIsInput(input, {InputType::Checkbox, InputType::Radio, InputType::Submit, InputType::Reset,
                                 InputType::Hidden, InputType::Image, InputType::Button, InputType::PushButton,
                                 InputType::Add, InputType::Remove, InputType::MoveUp, InputType::MoveDown});
}

/// The number that a value reads as: trailing white space is allowed, anything else after the number is not.
double ParseNumberValue(WideView text) {
  // strtod skips leading white space by itself but stops at what trails, so the end is trimmed
  // here. "12.5 " gives 12.5, and text that is empty after trimming gives NaN.
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\n' ||
                           text.back() == u'\r' || text.back() == u'\f'))
    text.remove_suffix(1);
  if (text.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::string narrow;
  for (const char16_t c : text) {
    // Characters beyond ASCII are refused before the cast, which would otherwise cut them down to
    // some unrelated byte.
    if (c > 0x7f) return std::numeric_limits<double>::quiet_NaN();
    narrow += static_cast<char>(c);
  }
  char* end = nullptr;
  const double number = std::strtod(narrow.c_str(), &end);
  // The number must use up the whole text. For "12px" strtod stops at "p", two characters in out
  // of four, so the result is NaN and not 12.
  return end == narrow.c_str() + narrow.size() ? number : std::numeric_limits<double>::quiet_NaN();
}

// Keep this list in step with the cases of DatedMilliseconds. A type that is listed only here
// would read valueAsNumber as NaN for any text.
bool IsDatedInput(InputType type) {
  return type == InputType::Date || type == InputType::Week || type == InputType::Time || type == InputType::Month ||
         type == InputType::DateTime || type == InputType::DateTimeLocal;
}

/// The milliseconds since 1970 that the value of a date or time input stands for, with no time-zone shift: a week
/// counts from its Monday, a month from its first day, a time from 1970-01-01. None when the text does not parse.
std::optional<double> DatedMilliseconds(InputType type, WideView text) {
  constexpr double kDayMs = 86'400'000;
  const auto day_ms = [](DateValue date) { return DaysSince1970(date) * kDayMs; };
  const auto time_ms = [](const TimeValue& time) {
    // Seconds that are left out count as 0. The fraction is kept as digits and scaled to
    // milliseconds: ".25" is 25 with two digits, so 25 * 10^(3 - 2) gives 250.
    return static_cast<double>(time.hour) * kHourMs + static_cast<double>(time.minute) * kMinuteMs +
           static_cast<double>(time.second.value_or(0)) * kSecondMs +
           time.fraction * std::pow(10.0, 3 - time.fraction_digits);
  };
  switch (type) {
    case InputType::Date:
      // The number of whole days is multiplied by the length of a day, so 1970-01-02 gives 1 *
      // 86400000 and dates before 1970 are negative. Text that does not parse leaves the switch
      // and ends at nullopt.
      if (const auto date = ParseDateValue(text)) return day_ms(*date);
      break;
    case InputType::Week:
      if (const auto week = ParseWeekValue(text)) return day_ms(WeekFirstDay(*week));
      break;
    case InputType::Month:
      if (const auto month = ParseMonthValue(text)) return day_ms(FirstDayOfMonth(*month));
      break;
    case InputType::Time:
      if (const auto time = ParseTimeValue(text)) return time_ms(*time);
      break;
    case InputType::DateTime:
    case InputType::DateTimeLocal:
      // Both types share one parser, and the flag tells it which of the two it reads. The date and
      // time parts are then added up.
      if (const auto both = ParseDateTimeValue(text, type == InputType::DateTime))
        return day_ms(both->date) + time_ms(both->time);
      break;
    default: break;
  }
  return std::nullopt;
}

}  // namespace

/// The forms of a control: those that its "form" attribute names by id, or the FORM around it. Computed at every read.
class DomFormsList final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::FormsList;

  // The list refers to its control and copies nothing from it, so a list that a script has kept
  // shows later changes of the "form" attribute.
  explicit DomFormsList(DomHTMLElement& control) : control_(control) {}

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void Initialize(EsHostRuntime&) override {
    static constexpr DomMethod kItem = DomBind<&DomFormsList::item, "n-", "n", DomOrigin::Unchecked>("item");
    DomAddFunction(*this, kItem.routine, kItem.name, kItem.signature);
  }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override {
    if (atom != DomAtom::Length) return DomObject::GetByAtom(atom, value, access);
    const HtmlElement* control = control_.GetTreeElement();
    if (!control || !control->FindTextAttr(HtmlAttr::Form)) return FoundNumber(value, 1);
    return FoundNumber(value, static_cast<double>(Named(*control).size()));
  }
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) override {
    // The lookup runs even when only existence is asked, as the number of forms is not stored
    // anywhere. The node for a script is made or found only once a value is wanted.
    HtmlElement* form = At(index);
    if (!form) return EsGetResult::NotFound;
    if (!value) return EsGetResult::Found;
    DomNode* node = nullptr;
    if (RanOutOfMemory(control_.NodeForElement(*form, node))) return EsGetResult::NoMemory;
    return node ? FoundObject(value, node->GetEngineObject()) : EsGetResult::NotFound;
  }
  // Keeps the control alive for as long as a script holds the list, since every read goes through
  // control_.
  void GCTrace(EsHeap& heap) override {
    if (EsObject* owner = control_.GetEngineObject()) heap.Mark(owner);
  }

  DomResult<EsExportedValue> item(const DomCall& call, double index) {
    EsExportedValue form;
    // An index outside the range of uint32_t gives an empty value instead of an exception. A
    // fraction is cut off, so 1.5 asks for entry 1. An index past the last form gives the same
    // empty value, because only NoMemory is treated as a failure.
    if (index < 0 || index > 4294967295.0) return form;
    if (GetIndex(static_cast<uint32_t>(index), &form, {*call.EngineCaller(), call.ThisEngineObject()}) ==
        EsGetResult::NoMemory)
      return DomFailure::NoMemory();
    return form;
  }

 private:
  /// The elements that the tokens of the "form" attribute find, in the attribute's order.
  std::vector<HtmlElement*> Named(const HtmlElement& control) const {
    std::vector<HtmlElement*> found;
    DomDocument* document = control_.GetOwnerDocument();
    WideView ids = control.FindTextAttr(HtmlAttr::Form).value_or(u"");
    // Each pass skips white space, cuts one id off the front and looks it up. The id has at least
    // one character, so the view shrinks and the loop ends. Ids that find nothing leave no gap:
    // for "f1 x f2" with no element "x", index 1 is f2. An id written twice appears twice.
    while (document && !ids.empty()) {
      const size_t start = ids.find_first_not_of(u" \t\n\f\r");
      if (start == WideView::npos) break;
      ids.remove_prefix(start);
      const WideView id = ids.substr(0, ids.find_first_of(u" \t\n\f\r"));
      ids.remove_prefix(id.size());
      if (HtmlElement* element = document->FindElementById(id)) found.push_back(element);
    }
    return found;
  }
  HtmlElement* At(uint32_t index) const {
    HtmlElement* control = control_.GetTreeElement();
    if (!control) return nullptr;
    // Without a "form" attribute there is at most one form, the FORM around the control, at index
    // 0. Once the attribute is present, even if empty, only the ids in it count.
    if (!control->FindTextAttr(HtmlAttr::Form)) return index == 0 ? control->FindAncestor(T::Form) : nullptr;
    const std::vector<HtmlElement*> named = Named(*control);
    return index < named.size() ? named[index] : nullptr;
  }

  DomHTMLElement& control_;
};

/// The validity of one control, computed again at every read.
class DomValidityState final : public DomObject {
 public:
  explicit DomValidityState(DomHTMLElement& control) : control_(control) {}

  // One set of flags serves all the properties: a named flag reads whether it is set, and valid
  // reads true when none is. Without a tree element the set is empty, so valid is true and every
  // flag false.
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override {
    const std::optional<Validity> flag = FlagOf(atom);
    if (!flag && atom != DomAtom::Valid) return DomObject::GetByAtom(atom, value, access);
    const HtmlElement* element = control_.GetTreeElement();
    const ValidityFlags flags =
        element ? FormGetValidity(DomEnvironment::DocumentPartsOf(control_), *element) : ValidityFlags();
    return FoundBool(value, flag ? flags.Has(*flag) : flags.IsEmpty());
  }
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override {
    // The flags are computed at each read and a write cannot change them. A value kept as an ordinary property
    // would be found before the object is asked, so nothing is kept.
    if (FlagOf(atom) || atom == DomAtom::Valid) return EsPutResult::Done;
    return DomObject::PutByAtom(atom, value, access);
  }
  // The state reads through control_ on each access, so it must keep the control from being
  // collected.
  void GCTrace(EsHeap& heap) override {
    if (EsObject* owner = control_.GetEngineObject()) heap.Mark(owner);
  }

 private:
  // Used by both reads and writes, so a flag added here becomes readable and has its writes
  // dropped in one step. Valid is not listed because no single flag stands for it; both callers
  // test for it beside this.
  static std::optional<Validity> FlagOf(DomAtom atom) {
    switch (atom) {
      case DomAtom::ValueMissing: return Validity::ValueMissing;
      case DomAtom::TypeMismatch: return Validity::TypeMismatch;
      case DomAtom::PatternMismatch: return Validity::PatternMismatch;
      case DomAtom::TooLong: return Validity::TooLong;
      case DomAtom::RangeUnderflow: return Validity::RangeUnderflow;
      case DomAtom::RangeOverflow: return Validity::RangeOverflow;
      case DomAtom::StepMismatch: return Validity::StepMismatch;
      case DomAtom::CustomError: return Validity::CustomError;
      default: return std::nullopt;
    }
  }

  DomHTMLElement& control_;
};

// The order decides who answers. FORM and DATALIST come before the IsFormControl test that would
// turn them away. Then the selection properties and those common to all controls may answer, and
// nullopt from either passes the atom on to the code for the element's own type.
EsGetResult DomHTMLElement::GetFormProperty(DomAtom atom, EsExportedValue* value, const EsHostAccess&) {
  HtmlElement* element = GetTreeElement();
  if (!element) return EsGetResult::NotFound;
  if (element->IsMatchingType(T::Form)) return GetFormOfItsOwn(atom, value);
  if (element->IsMatchingType(T::Datalist) && atom == DomAtom::Options) return GetSelectCollection(false, value);
  if (!IsFormControl(*element)) return EsGetResult::NotFound;
  if (std::optional<EsGetResult> found = DomControlGetSelection(*element, atom, value)) return *found;
  if (std::optional<EsGetResult> found = GetControlProperty(*element, atom, value)) return *found;
  if (element->IsMatchingType(T::Input)) return GetInputProperty(*element, atom, value);
  if (element->IsMatchingType(T::Textarea)) return GetTextareaProperty(*element, atom, value);
  return GetOtherControlProperty(*element, atom, value);
}

EsGetResult DomHTMLElement::GetFormOfItsOwn(DomAtom atom, EsExportedValue* value) {
  switch (atom) {
    case DomAtom::Elements: return GetFormElements(value);
    case DomAtom::TemplateElements: {
      if (!value) return EsGetResult::Found;
      DomHTMLCollection* collection = nullptr;
      // Any failure, and also a missing collection, is reported as lack of memory, so the flags
      // below are set on a real collection.
      if (IsError(DomHTMLCollection::Make(*this, DomPrivateSlot::TemplateElements, this,
                                          CollectionKind::FormAllControls, collection)) ||
          !collection)
        return EsGetResult::NoMemory;
      // Like the form's elements, they are the controls that the form owns, wherever they stand.
      collection->SetFlag(CollectionFlag::FormAssociated);
      collection->SetFlag(CollectionFlag::SubCollections);
      return FoundObject(value, collection->GetEngineObject());
    }
    case DomAtom::Length: {
      if (!value) return EsGetResult::Found;
      // The length is that of the form's elements collection, so form.length and
      // form.elements.length agree. If the collection cannot be made, the length reads 0 rather
      // than failing.
      DomHTMLCollection* elements = FormElements();
      return FoundNumber(value, elements ? static_cast<double>(elements->Length()) : 0);
    }
    default: return EsGetResult::NotFound;
  }
}

// The two empty answers differ. nullopt lets GetFormProperty go on to the code for the element's
// type, while NotFound, as for textLength on a LABEL, ends the search.
std::optional<EsGetResult> DomHTMLElement::GetControlProperty(const HtmlElement& element, DomAtom atom,
                                                              EsExportedValue* value) {
  switch (atom) {
    case DomAtom::Form: {
      const HtmlElement* owner = &element;
      // An OPTION belongs to the form of its SELECT. Outside a SELECT the owner is null, and form
      // reads null.
      if (element.IsMatchingType(T::Option)) owner = element.FindAncestor(T::Select);
      // The forms layer counts an ISINDEX as a form of its own, but to scripts it belongs to the FORM around it.
      if (element.IsMatchingType(T::Isindex)) return GetNodeResult(element.FindAncestor(T::Form), value);
      return GetNodeResult(owner ? FindFormOfElement(DomEnvironment::DocumentPartsOf(*this), *owner) : nullptr, value);
    }
    case DomAtom::Validity: return GetValidity(value);
    case DomAtom::Labels: return GetLabels(value);
    case DomAtom::Forms: return GetFormsList(value);
    case DomAtom::Template: return GetNodeResult(ElementNamedBy(element, HtmlAttr::Template), value);
    case DomAtom::ValidationMessage:
      // Only the message set through setCustomValidity is read. A control that fails for another
      // reason, such as a missing value, has empty text here.
      return FoundText(value, FormGetCustomValidityMessage(element).value_or(WideView()));
    case DomAtom::WillValidate:
      return FoundBool(value, FormWillValidate(DomEnvironment::DocumentPartsOf(*this), element, false));
    case DomAtom::TextLength:
      if (!IsType(element, {T::Input, T::Textarea, T::Select, T::Button, T::Output})) return EsGetResult::NotFound;
      // The length counts UTF-16 units, so a character outside the basic plane counts as two.
      return FoundNumber(value, static_cast<double>(DomGetValue(element, GetDocumentContext()).size()));
    default: return std::nullopt;
  }
}

EsGetResult DomHTMLElement::GetValidity(EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  constexpr DomPrivateSlot kSlot = DomPrivateSlot::Validity;
  // The object made at the first read is kept in a private slot, so control.validity ===
  // control.validity holds. It need not be renewed, as it computes its flags whenever it is read.
  if (std::optional<EsExportedValue> kept = GetPrivate(kSlot)) return FoundValue(value, *kept);
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return EsGetResult::NoMemory;
  auto* validity = DomObject::Bind(std::make_unique<DomValidityState>(*this), *runtime,
                                   runtime->GetEngineRuntime().GetPrototype(EsStandardClass::Object), "ValidityState");
  // If the object cannot be kept, the read fails. Handing it out anyway would let the next read
  // give a different one.
  if (!validity || IsError(StorePrivate(kSlot, *validity->GetEngineObject()))) return EsGetResult::NoMemory;
  return FoundObject(value, validity->GetEngineObject());
}

// Works like GetValidity: one list for each control, kept under its own slot. The list carries the
// NodeList prototype and class name, although it is a DomFormsList.
EsGetResult DomHTMLElement::GetFormsList(EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  constexpr DomPrivateSlot kSlot = DomPrivateSlot::FormsList;
  if (std::optional<EsExportedValue> kept = GetPrivate(kSlot)) return FoundValue(value, *kept);
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return EsGetResult::NoMemory;
  auto* forms = DomObject::Bind(std::make_unique<DomFormsList>(*this), *runtime,
                                runtime->GetPrototype(DomPrototype::NodeList), "NodeList");
  if (!forms || IsError(StorePrivate(kSlot, *forms->GetEngineObject()))) return EsGetResult::NoMemory;
  return FoundObject(value, forms->GetEngineObject());
}

EsGetResult DomHTMLElement::GetLabels(EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  constexpr DomPrivateSlot kSlot = DomPrivateSlot::Labels;
  if (std::optional<EsExportedValue> kept = GetPrivate(kSlot)) return FoundValue(value, *kept);
  DomRuntime* runtime = GetDomRuntime();
  DomHTMLCollection* labels = nullptr;
  // The order matters: labels is used in the last test only when Make has succeeded, and Make
  // needs the runtime that the first test checks.
  if (!runtime || IsError(DomLabelsCollection::Make(*runtime, *this, GetOwnerDocument(), labels)) ||
      IsError(StorePrivate(kSlot, *labels->GetEngineObject())))
    return EsGetResult::NoMemory;
  return FoundObject(value, labels->GetEngineObject());
}

EsGetResult DomHTMLElement::GetInputProperty(const HtmlElement& input, DomAtom atom, EsExportedValue* value) {
  switch (atom) {
    case DomAtom::Checked:
      // Inputs that cannot be checked still have the property and read false. A write to it on
      // such an input is not handled by PutFormProperty.
      if (!ElementIsInput(input, {InputType::Checkbox, InputType::Radio})) return FoundBool(value, false);
      return FoundBool(value, DomIsChecked(input));
    case DomAtom::Type: {
      // The type as written: the element treats a button as a push button, but scripts read "button".
      const HtmlAttrEntry* type = input.FindAttr(HtmlAttr::Type);
      // A missing attribute reads "text". One that is present is read as an enum with Text as its
      // fallback.
      return FoundText(value,
                       InputTypeName(type ? input.GetEnumAttr(HtmlAttr::Type, InputType::Text) : InputType::Text));
    }
    case DomAtom::Value: {
      // There are three sources: the text held by the control; "on" for a checkbox or radio button
      // without a value attribute; and otherwise the attribute. The text for valueAsNumber below
      // is chosen in the same order and has to stay in step.
      if (HasTextValue(input)) return FoundText(value, DomGetValue(input, GetDocumentContext()));
      if (!input.HasAttr(HtmlAttr::Value) && ElementIsInput(input, {InputType::Checkbox, InputType::Radio}))
        return FoundText(value, u"on");
      return ReflectGetString(HtmlAttr::Value, value);
    }
    case DomAtom::ValueAsNumber:
    case DomAtom::ValueAsDate: {
      if (!value) return EsGetResult::Found;
      const bool as_date = atom == DomAtom::ValueAsDate;
      const InputType type = input.GetInputType();
      // The text that value reads, also where that is the attribute's.
      const WideString text =
          HasTextValue(input) ? DomGetValue(input, GetDocumentContext())
          : !input.HasAttr(HtmlAttr::Value) && ElementIsInput(input, {InputType::Checkbox, InputType::Radio})
              ? WideString(u"on")
              : WideString(input.GetAttrAsText(HtmlAttr::Value).value_or(WideString()));
      // For inputs that hold no date or time, valueAsDate is null and valueAsNumber parses the
      // text: "12.5" gives 12.5 and "abc" gives NaN.
      if (!IsDatedInput(type)) return as_date ? FoundNull(value) : FoundNumber(value, ParseNumberValue(text));
      const std::optional<double> ms = DatedMilliseconds(type, text);
      // A date that does not parse reads as NaN here, and as null from valueAsDate below.
      if (!as_date) return FoundNumber(value, ms.value_or(std::numeric_limits<double>::quiet_NaN()));
      // A local date and time names no moment, so it has no Date.
      if (!ms || type == InputType::DateTimeLocal) return FoundNull(value);
      DomRuntime* runtime = GetDomRuntime();
      // Every read builds a new Date, so a script that changes the object it got does not change
      // the control. Without a runtime the read fails as lack of memory does.
      EsObject* date =
          runtime ? runtime->GetEngineRuntime().CreateWrapperObject(EsStandardClass::Date, EsValue::Number(*ms))
                  : nullptr;
      if (!date) return EsGetResult::NoMemory;
      return FoundObject(value, date);
    }
    case DomAtom::List: {
      HtmlElement* list = ElementNamedBy(input, HtmlAttr::List);
      // The id may lead to any element; only a DATALIST or a SELECT counts as a list, and anything
      // else reads null.
      return GetNodeResult(list && list->IsAnyOf(T::Datalist, T::Select) ? list : nullptr, value);
    }
    case DomAtom::SelectedOption: return FoundNull(value);
    case DomAtom::HtmlTemplate: return GetHtmlTemplate(input, value);
    default: return EsGetResult::NotFound;
  }
}

// Gives null when the attribute is missing or empty, or when the element has no owner document.
// The element that is found may be of any type, so callers that need a certain type check it
// themselves, as GetHtmlTemplate does.
HtmlElement* DomHTMLElement::ElementNamedBy(const HtmlElement& element, HtmlAttr attr) const {
  const std::optional<WideView> id = element.FindTextAttr(attr);
  DomDocument* document = GetOwnerDocument();
  return id && !id->empty() && document ? document->FindElementById(*id) : nullptr;
}

EsGetResult DomHTMLElement::GetHtmlTemplate(const HtmlElement& control, EsExportedValue* value) {
  HtmlElement* named = ElementNamedBy(control, HtmlAttr::Template);
  return GetNodeResult(named && ElementIsRepetitionTemplate(*named) ? named : nullptr, value);
}

EsGetResult DomHTMLElement::GetTextareaProperty(const HtmlElement& textarea, DomAtom atom, EsExportedValue* value) {
  switch (atom) {
    // The default value is the text inside the element, while value and innerText read what the
    // control holds now, which may have been edited since.
    case DomAtom::DefaultValue: return FoundText(value, GetTextContent());
    case DomAtom::Value:
    case DomAtom::InnerText: return FoundText(value, DomGetValue(textarea, GetDocumentContext()));
    case DomAtom::Type: return FoundText(value, u"textarea");
    default: return EsGetResult::NotFound;
  }
}

EsGetResult DomHTMLElement::GetOtherControlProperty(const HtmlElement& element, DomAtom atom, EsExportedValue* value) {
  if (element.IsMatchingType(T::Button) && atom == DomAtom::Type) {
    WideString type(element.GetAttrAsText(HtmlAttr::Type).value_or(WideString()));
    // Only ASCII letters are lowered, by adding 32: "SUBMIT" becomes "submit". Unlike an INPUT, a
    // BUTTON returns whatever was written, known type or not, and empty text when there is no
    // attribute.
    for (char16_t& c : type)
      if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    return FoundText(value, type);
  }
  if (element.IsMatchingType(T::Button) && atom == DomAtom::HtmlTemplate) return GetHtmlTemplate(element, value);
  if (element.IsMatchingType(T::Label) && atom == DomAtom::Control) return GetNodeResult(LabelControl(), value);
  if (element.IsMatchingType(T::Fieldset) && atom == DomAtom::Elements) {
    if (!value) return EsGetResult::Found;
    DomHTMLCollection* collection = nullptr;
    // A FIELDSET uses the same slot and kind as a FORM, but its collection does not get the two
    // flags that FormElements sets. Failures other than lack of memory end in null if no
    // collection was made.
    if (DomHTMLCollection::Make(*this, DomPrivateSlot::FormElements, this, CollectionKind::FormElements, collection) ==
        STATUS_NO_MEMORY)
      return EsGetResult::NoMemory;
    return FoundObject(value, collection ? collection->GetEngineObject() : nullptr);
  }
  if (element.IsMatchingType(T::Output) && atom == DomAtom::Value)
    return FoundText(value, DomGetValue(element, GetDocumentContext()));
  if (element.IsMatchingType(T::Output) && atom == DomAtom::DefaultValue)
    return FoundText(value, DomGetOutputDefault(element));
  return EsGetResult::NotFound;
}

// Has to run before the name attribute changes, because it reads the old name from the control. It
// stores the control's script object on the form's node under that name, so a field renamed from
// "a" to "b" can still be reached as form.a. A control without a name, a form or a script object
// needs nothing.
Status DomHTMLElement::KeepOldNameInForm(HtmlElement& control) {
  const WideView old_name = control.GetTextAttr(HtmlAttr::Name);
  HtmlElement* form = old_name.empty() ? nullptr : FindFormOfElement(DomEnvironment::DocumentPartsOf(*this), control);
  DomNode* form_node = nullptr;
  if (!form || !GetEngineObject()) return STATUS_OK;
  RETURN_IF_ERROR(NodeForElement(*form, form_node));
  return DomPutInternalValue(*form_node, old_name, GetEngineObject());
}

std::optional<EsPutResult> DomHTMLElement::PutFormProperty(DomAtom atom, EsExportedValue& value,
                                                           const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  if (!element) return std::nullopt;
  DomRuntime* caller = DomCallerOf(access);
  const auto read_only = [&] { return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value); };
  // Handled ahead of the rest because neither FORM nor DATALIST passes the IsFormControl test
  // below. The load starts only after the attribute has really been written, so a value that is
  // refused starts nothing.
  if (atom == DomAtom::Data && element->IsAnyOf(T::Form, T::Select, T::Datalist)) {
    // New data fills the form or list again.
    const EsPutResult put = ReflectPutString(HtmlAttr::Data, value, caller);
    DocumentParts* document = DomEnvironment::DocumentPartsOf(*this);
    if (put == EsPutResult::Done && document) FormStartDataLoad(*document, *element);
    return put;
  }
  if (element->IsMatchingType(T::Form)) {
    // Of the form's own properties only these three are refused; the nullopt below leaves all
    // others, such as action or method, to the caller.
    if (atom == DomAtom::Elements || atom == DomAtom::Length || atom == DomAtom::TemplateElements) return read_only();
    return std::nullopt;
  }
  if (!IsFormControl(*element)) return std::nullopt;
  // These throw for any control, whatever its type and whoever the caller is, since the access
  // check comes after them.
  switch (atom) {
    case DomAtom::Form:
    case DomAtom::Forms:
    case DomAtom::Labels:
    case DomAtom::Template:
    case DomAtom::Validity:
    case DomAtom::ValidationMessage:
    case DomAtom::WillValidate: return read_only();
    default: break;
  }
  // Everything below can change the control, so the caller's access is settled once here, before
  // the selection properties and the writes by type.
  if (!CheckRuntimeAccess(*this, caller)) return EsPutResult::SecurityError;
  if (std::optional<EsPutResult> done = DomControlPutSelection(*element, atom, value)) return *done;
  const DocumentContext context = GetDocumentContext();
  // Shared by INPUT, TEXTAREA and OUTPUT. A value that is not yet a string returns NeedString
  // before the control is touched, and only lack of memory is reported as a failure.
  const auto set_value = [&]() -> EsPutResult {
    const WideString* text = AsString(value);
    if (!text) return EsPutResult::NeedString;
    // A control that takes no value, as a file input, is left as it is.
    const Status status = DomSetValue(*element, context, *text);
    return DomOnlyMemory(status, DomPassOver::NothingToDo).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
  };
  if (element->IsMatchingType(T::Input)) {
    switch (atom) {
      case DomAtom::Checked: {
        if (!ElementIsInput(*element, {InputType::Checkbox, InputType::Radio})) return std::nullopt;
        const bool* on = std::get_if<bool>(&value);
        if (!on) return EsPutResult::NeedBoolean;
        DomSetChecked(*element, context, *on);
        return EsPutResult::Done;
      }
      case DomAtom::Value:
      case DomAtom::InnerText:
        // Follows the same rule as the read: text goes into the control if it holds text, and
        // otherwise into the value attribute, as for a checkbox or a hidden input.
        if (HasTextValue(*element)) return set_value();
        return ReflectPutString(HtmlAttr::Value, value, caller);
      case DomAtom::Name: {
        // Pages that rename a field still reach it through the form under the name it had.
        if (AsString(value) && RanOutOfMemory(KeepOldNameInForm(*element))) return EsPutResult::NoMemory;
        // The write itself is not done here. nullopt lets the caller go on and store the new name,
        // after the old one has been kept.
        return std::nullopt;
      }
      default: return std::nullopt;
    }
  }
  if (element->IsMatchingType(T::Textarea)) {
    switch (atom) {
      case DomAtom::DefaultValue: return SetTextContent(value, access, nullptr);
      case DomAtom::Value: return set_value();
      case DomAtom::InnerText: {
        // The text becomes the value, and the default value too.
        const EsPutResult put = set_value();
        // A value that is not a string, or a failure, returns here, so the markup is replaced only
        // after the value has been set.
        if (put != EsPutResult::Done) return put;
        return SetMarkup(MarkupPosition::Inner, true, value, access, nullptr);
      }
      case DomAtom::Type: return read_only();
      default: return std::nullopt;
    }
  }
  if (element->IsMatchingType(T::Label) && atom == DomAtom::Control) return read_only();
  if (element->IsMatchingType(T::Fieldset) && atom == DomAtom::Elements) return read_only();
  if (element->IsMatchingType(T::Output) && atom == DomAtom::Value) return set_value();
  if (element->IsMatchingType(T::Output) && atom == DomAtom::DefaultValue) {
    const WideString* text = AsString(value);
    if (!text) return EsPutResult::NeedString;
    DomSetOutputDefault(*element, *text);
    return EsPutResult::Done;
  }
  return std::nullopt;
}

HtmlElement* DomHTMLElement::LabelControl() const {
  HtmlElement* label = GetTreeElement();
  // A "for" with text in it settles the matter: the first element in document order with that id
  // is returned, of whatever type, and null if there is none. The controls inside the label are
  // then not considered. A missing or empty "for" goes on to them.
  const std::optional<WideString> target = label ? label->GetAttrAsText(HtmlAttr::For) : std::nullopt;
  if (target && !target->empty()) {
    const DomDocument* document = GetOwnerDocument();
    HtmlElement* root = document ? document->GetRootElement() : nullptr;
    for (HtmlElement* element = root; element; element = element->NextActual())
      if (element->IsElement() && element->GetAttrAsText(HtmlAttr::Id) == *target) return element;
    return nullptr;
  }
  // Walks the tree in document order and stops as soon as it leaves the label, so the first
  // control inside wins: a label around an INPUT and a SELECT gives the INPUT.
  for (HtmlElement* element = label ? label->FirstChildActual() : nullptr; element && label->IsAncestorOf(element);
       element = element->NextActual())
    if (IsType(*element, {T::Input, T::Select, T::Button, T::Isindex, T::Textarea, T::Optgroup})) return element;
  return nullptr;
}

// The one place that makes the form's elements collection, used for elements, length, lookup by
// name and index, item and the form events. Null means that it could not be made, and callers
// decide whether that is an error.
DomHTMLCollection* DomHTMLElement::FormElements() {
  DomHTMLCollection* collection = nullptr;
  if (IsError(DomHTMLCollection::Make(*this, DomPrivateSlot::FormElements, this, CollectionKind::FormElements,
                                      collection)) ||
      !collection)
    return nullptr;
  // The flags make the collection hold the controls that the form owns, wherever they stand in the
  // document, and not just those below it. Setting them again at each call changes nothing.
  collection->SetFlag(CollectionFlag::FormAssociated);
  collection->SetFlag(CollectionFlag::SubCollections);
  return collection;
}

EsGetResult DomHTMLElement::GetFormElements(EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  DomHTMLCollection* collection = FormElements();
  if (!collection) return EsGetResult::NoMemory;
  return FoundObject(value, collection->GetEngineObject());
}

DomObject* DomHTMLElement::GetEmbeddedScriptable() {
  const HtmlElement* element = GetTreeElement();
  if (!element || !element->IsAnyOf(T::Object, T::Embed)) return nullptr;
  // A script plug-in is asked first, and the object of an installed plug-in only if there is none.
  // The second needs both a runtime and the plug-in service; without either the result is null and
  // the element answers for itself.
  if (JsPluginObject* plugin = HtmlObjectElementNode::GetPluginScriptable(*this)) return plugin;
  DomRuntime* runtime = GetDomRuntime();
  DomPlugins* plugins = DomPlugins::TryGet();
  EsObject* control = runtime && plugins ? plugins->GetScriptObject(*element, *runtime) : nullptr;
  return control ? DomObject::FromEngineObject(control) : nullptr;
}

// Says whether a lookup of this name is worth making, so it must admit whatever GetName may
// answer. Names that start with "on" may be handlers of the window, and a FORM, OBJECT or EMBED
// may answer to any name at all, through its controls or its plug-in.
bool DomHTMLElement::MayFindName(EsAtom& name) {
  if (MayFindAtomOrInternalValue(name) || name.Text().starts_with(u"on")) return true;
  const HtmlElement* element = GetTreeElement();
  return element && (element->IsAnyOf(T::Object, T::Embed) || element->IsMatchingType(T::Form));
}

EsHostGetter DomHTMLElement::GetterFor(EsAtom& name) {
  // The name's atom, which GetName has just looked up, says whether the getter may answer.
  return name.host_number != EsAtom::kNoHostNumber && IsCommonReflectedText(static_cast<DomAtom>(name.host_number))
             ? &ReadCommonReflectedText
             : nullptr;
}

EsGetResult DomHTMLElement::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  // The body's handlers are looked up in the window, in the same order as PutName writes them, so
  // what was set through one is read back through the same object.
  if (DomObject* window = WindowForHandler(name)) {
    const EsGetResult handler = window->GetEventHandlerProperty(name, value, DomCallerOf(access));
    if (handler != EsGetResult::NotFound) return handler;
  }
  // What serves an OBJECT or EMBED answers before the element.
  if (DomObject* plugin = GetEmbeddedScriptable()) {
    const EsGetResult answer = plugin->GetName(name, value, access);
    if (answer != EsGetResult::NotFound) return answer;
  }
  const HtmlElement* element = GetTreeElement();
  // Other elements go straight to the base class. So does a restarted read, which continues a
  // property of the element itself, and so do the list names, which no control may hide.
  if (!element || !element->IsMatchingType(T::Form) || access.restart || IsListOfForm(name))
    return DomElement::GetName(name, value, access);
  // A form's controls, and then its images, answer to their names before the form's own properties, so that
  // `form.name.value` reads a control named "name" as pages expect.
  const EsGetResult named = GetFormItemByName(name, value, access);
  if (named != EsGetResult::NotFound) return named;
  return DomElement::GetName(name, value, access);
}

// A control named "elements" or "length" must not stand in for the list or the count, so GetName
// does not ask the controls about these names.
bool DomHTMLElement::IsListOfForm(WideView name) {
  return name == u"elements" || name == u"length" || name == u"templateElements" || name == u"data";
}

// Images are asked only when no control has the name, so with a control and an image both named
// "a", form.a is the control. If the elements collection cannot be made, the images are still
// asked.
EsGetResult DomHTMLElement::GetFormItemByName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  if (DomHTMLCollection* elements = FormElements()) {
    const EsGetResult named = elements->GetName(name, value, access);
    if (named != EsGetResult::NotFound) return named;
  }
  DomHTMLCollection* images = nullptr;
  if (RanOutOfMemory(DomHTMLCollection::Make(*this, DomPrivateSlot::Images, this, CollectionKind::Images, images)))
    return EsGetResult::NoMemory;
  return images ? images->GetName(name, value, access) : EsGetResult::NotFound;
}

// Lets a FORM and a SELECT be indexed like their lists: form[0] is form.elements[0] and select[0]
// is select.options[0]. If the collection cannot be had, the index falls through to the element.
EsGetResult DomHTMLElement::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) {
  const HtmlElement* element = GetTreeElement();
  if (element && element->IsMatchingType(T::Form))
    if (DomHTMLCollection* elements = FormElements()) return elements->GetIndex(index, value, access);
  if (element && element->IsMatchingType(T::Select)) {
    EsExportedValue options;
    if (GetSelectCollection(false, &options) == EsGetResult::NoMemory) return EsGetResult::NoMemory;
    if (DomObject* collection = DomObject::FromEngineObject(AsObject(options)))
      return collection->GetIndex(index, value, access);
  }
  return DomElement::GetIndex(index, value, access);
}

// The methods.

DomResult<void> DomHTMLElement::setCustomValidity(std::optional<WideView> message) {
  HtmlElement* element = GetTreeElement();
  if (!element) return {};
  // These types refuse a message with NotSupported, before anything is stored. For the others a
  // missing argument counts as empty text.
  if (IsType(*element, {T::Button, T::Output, T::Fieldset})) return DomExceptionCode::NotSupported;
  FormSetCustomValidityMessage(*element, message.value_or(WideView()));
  // Style that depends on validity follows at once.
  FormValueRestyle(DomEnvironment::DocumentPartsOf(*this), *element);
  return {};
}

DomResult<EsExportedValue> DomHTMLElement::checkValidity(const DomCall& call) {
  HtmlElement* element = GetTreeElement();
  if (!element) return EsExportedValue();
  DocumentParts* document = DomEnvironment::DocumentPartsOf(*this);
  FormValidationContext context{.document = document,
                                .thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr};
  ValidityFlags flags;
  // For a FORM all its controls are validated and the events are fired by FormValidateControls,
  // but only if there is a document. Any other element is checked alone, and its event is sent
  // below.
  if (element->IsMatchingType(T::Form)) {
    flags = FormValidateControls(context, *element,
                                 {.fire_events = document != nullptr, .arm_message = document != nullptr});
  } else {
    flags = FormGetValidity(document, *element);
    // The invalid event's default action shows why the value was refused.
    if (!flags.IsEmpty() && document) {
      // The mark is set before the event is sent, as it has to be in place when the default action
      // looks for it.
      document->GetForms().GetMarks().validation_message_armed = true;
      document->GetEvents().HandleEvent(DomEventType::Invalid, *element, nullptr, {}, context.thread);
    }
  }
  // The answer comes from the flags gathered before the event was sent, so a handler that corrects
  // the value does not turn this call's false into true.
  return EsExportedValue(flags.IsEmpty());
}

namespace {

/// Whether the thread, or one that it interrupts, handles a submit event that no script made.
bool IsHandlingRealSubmit(const EsThread* thread) {
  // Climbs from the running thread through those it interrupted. Threads that handle no event are
  // stepped over, so a script started from inside a submit handler is still recognised. A
  // synthetic submit event does not count, but the search goes on above it.
  for (; thread; thread = thread->GetInterruptedThread()) {
    if (thread->GetType() != EsThread::Kind::Event) continue;
    const DomEvent& event = static_cast<const EventThread*>(thread)->GetEvent();
    if (event.GetType() == DomEventType::Submit && !event.Has(DomEventFlag::Synthetic)) return true;
  }
  return false;
}

/// SYNTAX_ERR, whose message says why.
EsCallResult ThrowNotValidated(DomObject& form, EsExportedValue& result) {
  const EsCallResult thrown = form.CallThrowDomException(DomExceptionCode::Syntax, result);
  EsObject* exception = AsObject(result);
  const std::optional<EsExportedValue> message = exception ? exception->GetName(u"message") : std::nullopt;
  const WideString* text = message ? std::get_if<WideString>(&*message) : nullptr;
  // The reason is appended to the exception's own message. If there is no exception or its message
  // is not a string, the exception is thrown as it is; only a failed write replaces the answer,
  // with NoMemory.
  if (text && IsError(exception->PutName(u"message", Concat(*text, u" - Form didn't validate in submit()"))))
    return EsCallResult::NoMemory;
  return thrown;
}

}  // namespace

DomResult<EsExportedValue> DomHTMLElement::submit(const DomCall& call) {
  HtmlElement* element = GetTreeElement();
  DocumentParts* document = DomEnvironment::DocumentPartsOf(*this);
  // A call on anything but a FORM, or on one without a document, does nothing and raises no
  // exception.
  if (!element || !element->IsMatchingType(T::Form) || !document) return EsExportedValue();
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  // A bad argument status is taken to mean that the form did not validate and becomes a
  // SYNTAX_ERR. Lack of memory is reported as such, and any other status counts as submitted.
  switch (FormSubmitFromScript(*document, *element, thread, IsHandlingRealSubmit(thread))) {
    case STATUS_BAD_ARGUMENT: {
      EsExportedValue thrown;
      const EsCallResult answer = ThrowNotValidated(*this, thrown);
      return DomFailure::FromAnswer(answer, std::move(thrown));
    }
    case STATUS_NO_MEMORY: return DomFailure::NoMemory();
    default: break;
  }
  // The script stops at the end of this call and goes on when its thread runs again.
  return DomFailure::FromAnswer(EsCallResult::ValueThenYield, EsExportedValue());
}

DomResult<EsExportedValue> DomHTMLElement::reset(const DomCall& call) {
  HtmlElement* element = GetTreeElement();
  DocumentParts* document = DomEnvironment::DocumentPartsOf(*this);
  if (!element || !element->IsMatchingType(T::Form) || !document) return EsExportedValue();
  // This only raises the reset event and changes no control itself. The calling thread goes along
  // with the event.
  document->GetEvents().HandleEvent(DomEventType::Reset, *element, nullptr, {},
                                    call.Caller() ? call.Caller()->GetCurrentThread() : nullptr);
  return EsExportedValue();
}

namespace {

/// The form's elements answer, with their own checks of the arguments.
DomResult<EsExportedValue> AskFormElements(DomHTMLCollection* elements, const DomCall& call, const DomMethod& method) {
  if (!elements) return DomFailure::NoMemory();
  // The call is rebuilt with the collection as its object, while the caller and the arguments stay
  // the same. The method then runs as if the script had called form.elements.item itself, and
  // converts the arguments by its own signature.
  const EsHostCall forwarded{call.EngineCaller(), *elements->GetEngineObject(), call.Arguments(), nullptr};
  EsExportedValue value;
  const EsCallResult answer = method.routine(DomCall(elements, forwarded), value);
  // An exception thrown by the collection's method leaves here as this call's failure, with the
  // thrown value.
  DOM_RETURN_IF_FAILED(DomFromAnswer(answer, value));
  return value;
}

}  // namespace

DomResult<EsExportedValue> DomHTMLElement::FormItem(const DomCall& call) {
  static constexpr DomMethod kItem = DomBind<&DomHTMLCollection::item, "s-", "s">("item");
  return AskFormElements(FormElements(), call, kItem);
}

DomResult<EsExportedValue> DomHTMLElement::FormNamedItem(const DomCall& call) {
  static constexpr DomMethod kNamedItem = DomBind<&DomHTMLCollection::namedItem, "s-", "s">("namedItem");
  return AskFormElements(FormElements(), call, kNamedItem);
}

DomResult<void> DomHTMLElement::DispatchFormEvent(const DomCall& call, FormEvent event) {
  HtmlElement* element = GetTreeElement();
  DocumentParts* document = DomEnvironment::DocumentPartsOf(*this);
  if (!element || !document) return {};
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  // Four kinds of call come down to three event types: FormChange is sent both for a single
  // control and for a whole form. The difference lies in the targets chosen below.
  const DomEventType type = event == FormEvent::ControlChange ? DomEventType::Change
                            : event == FormEvent::FormInput   ? DomEventType::FormInput
                                                              : DomEventType::FormChange;
  // The control's own events go to the element itself. A change event is sent without the calling
  // thread, the others with it.
  if (event != FormEvent::FormInput && event != FormEvent::FormChange) {
    document->GetEvents().HandleEvent(type, *element, nullptr, {},
                                      event == FormEvent::ControlChange ? nullptr : thread);
    return {};
  }
  DomHTMLCollection* elements = FormElements();
  if (!elements) return DomFailure::NoMemory();
  // The form's events go to each of its controls, not to the form. Length is asked again on each
  // pass, so the loop follows a collection that shrinks or grows, and an empty slot is skipped.
  for (size_t i = 0; i < elements->Length(); ++i)
    if (HtmlElement* control = elements->Item(i))
      document->GetEvents().HandleEvent(type, *control, nullptr, {}, thread);
  return {};
}

DomResult<void> DomHTMLElement::dispatchChange(const DomCall& call) {
  return DispatchFormEvent(call, FormEvent::ControlChange);
}

DomResult<void> DomHTMLElement::ControlDispatchFormChange(const DomCall& call) {
  return DispatchFormEvent(call, FormEvent::ControlFormChange);
}

DomResult<void> DomHTMLElement::dispatchFormInput(const DomCall& call) {
  return DispatchFormEvent(call, FormEvent::FormInput);
}

DomResult<void> DomHTMLElement::FormDispatchFormChange(const DomCall& call) {
  return DispatchFormEvent(call, FormEvent::FormChange);
}

DomResult<void> DomHTMLElement::StepValue(std::optional<double> count, int direction) {
  HtmlElement* element = GetTreeElement();
  if (!element || !count) return {};
  // The count is clamped to int and multiplied in 64 bits, then clamped again. Turning -2147483648
  // round for stepDown gives 2147483648, which does not fit in int and becomes 2147483647. An
  // ordinary stepDown(3) gives -3.
  const int steps = SaturateCast<int>(static_cast<int64_t>(SaturateCast<int>(*count)) * direction);
  // Zero steps raise IndexSize before the control is touched.
  if (steps == 0) return DomExceptionCode::IndexSize;
  // A control that cannot step raises InvalidState, and a step that it refuses raises
  // InvalidModification; a status not listed here counts as success.
  switch (DomStepValue(*element, GetDocumentContext(), steps)) {
    case STATUS_NOT_SUPPORTED: return DomExceptionCode::InvalidState;
    case STATUS_BAD_ARGUMENT: return DomExceptionCode::InvalidModification;
    case STATUS_NO_MEMORY: return DomFailure::NoMemory();
    default: return {};
  }
}

DomResult<void> DomHTMLElement::stepUp(std::optional<double> count) { return StepValue(count, 1); }

DomResult<void> DomHTMLElement::stepDown(std::optional<double> count) { return StepValue(count, -1); }

}  // namespace torvi
