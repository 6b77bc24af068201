/*
 * Answers a script's reads and writes of the properties of HTML elements, each named by an atom. A
 * lookup goes from the properties handled by name here, through the repetition, link, select, form
 * and table groups, to the attributes that the element's class reflects, and last to DomElement.
 * Reflected properties keep no state of their own: the attributes of the tree element are read and
 * written each time, so markup and script see the same value. Writes check the caller's access and
 * the value's type before they touch the tree, and number and boolean writes then tell listeners
 * about a real change.
 */
#include "dom/html/dom_html_element.h"

#include <charconv>

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/names/markup_names.h"
#include "document/tree/attribute_access.h"
#include "document/tree/markup_writer.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_css_style_declaration.h"
#include "dom/html/dom_geometry.h"
#include "dom/html/dom_html_document.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/node_values.h"

namespace torvi {
namespace {

// An atom without an HTML attribute gives the zero value of HtmlAttr, not an error, so callers
// pass only atoms from the cases and reflection lists that name attributes.
HtmlAttr AttrOf(DomAtom atom) { return DomAtomGetHtmlAttribute(atom).value_or(HtmlAttr{}); }

// The cast relies on HtmlAttr and AttrCode numbering the HTML attributes alike; a change to one
// enumeration must keep them in step.
WideView AttrName(HtmlAttr attr) { return AttrNameFromCode(static_cast<AttrCode>(attr), NamespaceType::Html); }

/// The attributes whose reflected value is an absolute address, resolved against the document's.
bool ReflectsUrl(ElementType type, HtmlAttr attr) {
  using T = ElementType;
  // The same attribute can be an address on one type and plain text on another: href resolves on
  // A, AREA, BASE and LINK, and reads as written on the rest. An attribute that is not listed is
  // never resolved.
  switch (attr) {
    case HtmlAttr::Src:
      return type == T::Input || type == T::Img || type == T::Script || type == T::Frame || type == T::Iframe;
    case HtmlAttr::Href: return type == T::A || type == T::Area || type == T::Base || type == T::Link;
    case HtmlAttr::Cite: return type == T::Q || type == T::Del || type == T::Ins;
    case HtmlAttr::Usemap: return type == T::Img || type == T::Input || type == T::Object;
    case HtmlAttr::Data: return type == T::Object;
    case HtmlAttr::Codebase: return type == T::Object || type == T::Applet;
    case HtmlAttr::Longdesc: return type == T::Img || type == T::Frame || type == T::Iframe;
    default: return false;
  }
}

/// What a number attribute reads as when it is absent or no number.
int32_t NumberDefault(ElementType type, HtmlAttr attr) {
  using T = ElementType;
  // ReflectGetNumber uses these only after both the stored number and the text have failed to give
  // one. A TD without colspan thus reads 1, while any other type reads 0 for the same attribute.
  switch (attr) {
    case HtmlAttr::Maxlength: return type == T::Input ? -1 : 0;
    case HtmlAttr::Start: return type == T::Ol ? 1 : 0;
    case HtmlAttr::Span: return type == T::Colgroup ? 1 : 0;
    case HtmlAttr::Colspan:
    case HtmlAttr::Rowspan: return type == T::Td || type == T::Th ? 1 : 0;
    default: return 0;
  }
}

/// The leading integer of an attribute text, after white space and an optional sign; nullopt when there is none.
std::optional<int32_t> ParseLeadingInteger(WideView text) {
  // A vertical tab or a no-break space is not skipped, so a text that starts with one has no
  // leading integer.
  size_t at = 0;
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r' || text[at] == '\f'))
    ++at;
  bool negative = false;
  // One sign at most is taken. For "+-5" the scan stands at the minus afterwards, finds no digit
  // and gives nullopt.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t number = 0;
  const size_t first_digit = at;
  // Capping at 2^32 in each step keeps the next product far inside 64 bits, however many digits
  // follow, and the cap is still above what int32_t holds. For "9999999999" the tenth digit takes
  // the number to the cap, and the cast below then brings it down to the largest int32_t.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    number = std::min<int64_t>(number * 10 + (text[at] - '0'), int64_t{1} << 32);
  // Tells "no number" from a written 0, so that "abc" falls back to the default of the attribute
  // while "0" and "0px" read 0.
  if (at == first_digit) return std::nullopt;
  // The magnitude is at most 2^32, which a double holds exactly, so the detour through double
  // loses nothing before the value is saturated.
  return SaturateCast<int32_t>(static_cast<double>(negative ? -number : number));
}

bool ListHas(std::span<const DomAtom> list, DomAtom atom) {
  return std::find(list.begin(), list.end(), atom) != list.end();
}

}  // namespace

// An element type without an entry in the class table still gets a node, with the shared
// HtmlElement prototype and the generic class name; its `class_` is null, which the reflection
// methods check. The tree element is attached only once binding has succeeded, and on failure
// `node` is left as it was.
Status DomHTMLElement::Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  const HtmlElementClass* element_class = HtmlElementClassOf(element.type());
  EsObject* prototype = element_class ? runtime.GetHtmlElementPrototype(element_class->index)
                                      : runtime.GetPrototype(DomPrototype::HtmlElement);
  std::unique_ptr<DomHTMLElement> made(new DomHTMLElement(owner, element_class));
  auto* bound = DomObject::Bind(std::move(made), runtime, prototype,
                                element_class ? element_class->name : kGenericHtmlElementClass);
  if (!bound) return STATUS_NO_MEMORY;
  bound->SetTreeElement(&element);
  node = bound;
  return STATUS_OK;
}

// A class whose kind is Object has no kind of its own to match here, so the question goes on to
// DomElement, as it does for a node without a class.
bool DomHTMLElement::IsA(DomKind kind) const {
  if (kind == DomKind::HtmlElement) return true;
  if (class_ && class_->kind != DomKind::Object && kind == class_->kind) return true;
  return DomElement::IsA(kind);
}

// A null `value` asks only whether the property exists, so the cases answer Found before they
// build anything. Leaving the switch with `break` hands the atom to the groups below; there
// NotFound means "not mine", and every other answer, a failure included, ends the lookup.
EsGetResult DomHTMLElement::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  switch (atom) {
    case DomAtom::ClassName:
    case DomAtom::Dir:
    case DomAtom::Id:
    case DomAtom::Lang:
    case DomAtom::Title:
    case DomAtom::Unselectable:
    case DomAtom::RepeatMin:
    case DomAtom::RepeatMax:
    case DomAtom::RepeatStart: return ReflectGetString(AttrOf(atom), value);
    case DomAtom::InnerText:
      // A text area's is its value.
      if (element && element->IsMatchingType(ElementType::Textarea)) break;
      return GetMarkup(atom, value);
    case DomAtom::InnerHTML:
    case DomAtom::OuterHTML:
    case DomAtom::OuterText: return GetMarkup(atom, value);
    case DomAtom::ParentElement: {
      if (!value) return EsGetResult::Found;
      DomNode* parent = nullptr;
      if (RanOutOfMemory(GetParentNode(parent))) return EsGetResult::NoMemory;
      // A parent that is not an element, such as the document above the root, reads as null here.
      if (!parent || parent->GetNodeType() != DomNodeType::Element) return FoundNull(value);
      return FoundObject(value, parent->GetEngineObject());
    }
    case DomAtom::TabIndex: return FoundNumber(value, element ? element->GetTabIndex() : -1);
    case DomAtom::SourceIndex: return GetSourceIndex(value);
    case DomAtom::Style:
    case DomAtom::CurrentStyle: {
      if (!value) return EsGetResult::Found;
      const bool current = atom == DomAtom::CurrentStyle;
      const DomPrivateSlot slot = current ? DomPrivateSlot::CurrentStyle : DomPrivateSlot::Style;
      // The declaration is made on first read and kept in a private slot, so later reads give a
      // script the same object. `style` and `currentStyle` have separate slots, because each needs
      // a declaration of its own type.
      if (const std::optional<EsExportedValue> kept = GetPrivate(slot)) return FoundValue(value, *kept);
      DomCSSStyleDeclaration* style = DomCSSStyleDeclaration::Make(
          *this, current ? DomCSSStyleDeclaration::Type::Current : DomCSSStyleDeclaration::Type::Inline);
      if (!style) return EsGetResult::NoMemory;
      PutPrivate(slot, style->GetEngineObject());
      return FoundObject(value, style->GetEngineObject());
    }
    // A body's margins read as where its box stands.
    case DomAtom::LeftMargin:
    case DomAtom::TopMargin:
      if (!element || !element->IsMatchingType(ElementType::Body)) break;
      return GetGeometry(atom == DomAtom::LeftMargin ? DomAtom::OffsetLeft : DomAtom::OffsetTop, value, access);
    default: break;
  }
  if (const EsGetResult repetition = GetRepetitionProperty(atom, value); repetition != EsGetResult::NotFound)
    return repetition;
  if (const EsGetResult link = GetLinkProperty(atom, value, DomCallerOf(access)); link != EsGetResult::NotFound)
    return link;
  if (const EsGetResult select = GetSelectProperty(atom, value); select != EsGetResult::NotFound) return select;
  if (const EsGetResult form = GetFormProperty(atom, value, access); form != EsGetResult::NotFound) return form;
  if (const EsGetResult table = GetTableProperty(atom, value); table != EsGetResult::NotFound) return table;
  // Plain reflection comes after the groups, so a group that gives a property special treatment
  // wins over the bare attribute.
  const EsGetResult reflected = GetReflected(atom, value);
  if (reflected != EsGetResult::NotFound) return reflected;
  return DomElement::GetByAtom(atom, value, access);
}

// Follows the order of GetByAtom, so that a property is written by the same group that reads it.
// Here a group says "not mine" with nullopt; any EsPutResult, an error too, is final and stops the
// search.
EsPutResult DomHTMLElement::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  DomRuntime* caller = DomCallerOf(access);
  switch (atom) {
    case DomAtom::ClassName:
    case DomAtom::Dir:
    case DomAtom::Id:
    case DomAtom::Lang:
    case DomAtom::Title:
    case DomAtom::Unselectable:
    case DomAtom::RepeatMin:
    case DomAtom::RepeatMax:
    case DomAtom::RepeatStart: return ReflectPutString(AttrOf(atom), value, caller);
    case DomAtom::TabIndex: return ReflectPutNumber(HtmlAttr::Tabindex, value, caller);
    // A text written to the style replaces the whole attribute, which the kept declaration then reads.
    case DomAtom::Style: return ReflectPutString(HtmlAttr::Style, value, caller);
    // The null last argument marks a first attempt; PutByAtomRestart makes the same call with the
    // restart value in its place. The two switches must agree on position and on the text flag.
    case DomAtom::InnerHTML: return SetMarkup(MarkupPosition::Inner, false, value, access, nullptr);
    case DomAtom::InnerText: {
      // Writing an input's or a text area's sets its value.
      const HtmlElement* element = GetTreeElement();
      if (element && element->IsAnyOf(ElementType::Input, ElementType::Textarea)) break;
      return SetMarkup(MarkupPosition::Inner, true, value, access, nullptr);
    }
    case DomAtom::OuterHTML: return SetMarkup(MarkupPosition::Outer, false, value, access, nullptr);
    case DomAtom::OuterText: return SetMarkup(MarkupPosition::Outer, true, value, access, nullptr);
    // Throws instead of ignoring the write, so the script learns that the property is read-only.
    case DomAtom::ParentElement: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    default: break;
  }
  if (std::optional<EsPutResult> repetition = PutRepetitionProperty(atom, value, access)) return *repetition;
  if (std::optional<EsPutResult> link = PutLinkProperty(atom, value, access)) return *link;
  if (std::optional<EsPutResult> select = PutSelectProperty(atom, value, access)) return *select;
  if (std::optional<EsPutResult> form = PutFormProperty(atom, value, access)) return *form;
  if (std::optional<EsPutResult> table = PutTableProperty(atom, value, access)) return *table;
  if (std::optional<EsPutResult> reflected = PutReflected(atom, value, caller)) return *reflected;
  return DomElement::PutByAtom(atom, value, access);
}

// Takes up a write that could not finish in one go. The cases here are those that need
// `access.restart`, or the access as a whole, to go on; a property that gains such a write in
// PutByAtom needs a case here too, or it lands in DomElement.
EsPutResult DomHTMLElement::PutByAtomRestart(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::InnerHTML: return SetMarkup(MarkupPosition::Inner, false, value, access, access.restart);
    case DomAtom::InnerText: return SetMarkup(MarkupPosition::Inner, true, value, access, access.restart);
    case DomAtom::OuterHTML: return SetMarkup(MarkupPosition::Outer, false, value, access, access.restart);
    case DomAtom::OuterText: return SetMarkup(MarkupPosition::Outer, true, value, access, access.restart);
    case DomAtom::Text: return SetTextContent(value, access, access.restart);
    case DomAtom::Length: return EditFromPut(std::nullopt, nullptr, 0, value, access);
    case DomAtom::Caption: return SetChildPart(ElementType::Caption, value, access, access.restart);
    case DomAtom::THead: return SetChildPart(ElementType::Thead, value, access, access.restart);
    case DomAtom::TFoot: return SetChildPart(ElementType::Tfoot, value, access, access.restart);
    default: return DomElement::PutByAtomRestart(atom, value, access);
  }
}

// The index is the element's place in the document's "all" collection, from 0: the third element
// reads 2. Each read walks the collection from its start, so the cost grows with the position. An
// element outside the collection reads -1.
EsGetResult DomHTMLElement::GetSourceIndex(EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  DomDocument* owner = GetOwnerDocument();
  const HtmlElement* element = GetTreeElement();
  // The kind check also guards the cast below, since only a DomHTMLDocument has the "all"
  // collection.
  if (!owner || !element || !owner->IsA(DomKind::HtmlDocument)) return FoundNumber(value, -1);
  DomHTMLCollection* all = nullptr;
  if (RanOutOfMemory(static_cast<DomHTMLDocument*>(owner)->GetAll(all))) return EsGetResult::NoMemory;
  const size_t length = all ? all->Length() : 0;
  for (size_t index = 0; index < length; ++index)
    if (all->Item(index) == element) return FoundNumber(value, static_cast<double>(index));
  return FoundNumber(value, -1);
}

// Without a class there is nothing to reflect and DomElement gets the atom. The list that holds
// the atom decides the script type: a string, a number or a boolean.
EsGetResult DomHTMLElement::GetReflected(DomAtom atom, EsExportedValue* value) {
  if (!class_) return EsGetResult::NotFound;
  const HtmlReflection& reflection = class_->reflection;
  if (ListHas(reflection.strings, atom)) return ReflectGetString(AttrOf(atom), value);
  if (ListHas(reflection.numbers, atom)) return ReflectGetNumber(AttrOf(atom), value);
  if (ListHas(reflection.booleans, atom)) return ReflectGetBoolean(AttrOf(atom), value);
  return EsGetResult::NotFound;
}

// Must try the lists in the order of GetReflected, or a property could read as one type and demand
// another when written.
std::optional<EsPutResult> DomHTMLElement::PutReflected(DomAtom atom, EsExportedValue& value, DomRuntime* caller) {
  if (!class_) return std::nullopt;
  const HtmlReflection& reflection = class_->reflection;
  if (ListHas(reflection.strings, atom)) return ReflectPutString(AttrOf(atom), value, caller);
  if (ListHas(reflection.numbers, atom)) return ReflectPutNumber(AttrOf(atom), value, caller);
  if (ListHas(reflection.booleans, atom)) return ReflectPutBoolean(AttrOf(atom), value, caller);
  return std::nullopt;
}

// There are three answers: an empty view for an absent attribute, the stored text, or nullopt when
// the quick path cannot serve, because the value is an address to resolve or is not stored as
// text. The view owns no characters, so ReflectGetString copies it at once.
std::optional<WideView> DomHTMLElement::ReflectedTextAsWritten(const HtmlElement& element, HtmlAttr attr) {
  if (ReflectsUrl(element.type(), attr)) return std::nullopt;
  const HtmlAttrEntry* entry = element.FindAttrNamedAs(attr, element.name_case());
  if (!entry) return WideView();
  if (!entry->value.HasText()) return std::nullopt;
  return entry->value.text();
}

EsGetResult DomHTMLElement::ReflectGetString(HtmlAttr attr, EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  HtmlElement* element = GetTreeElement();
  if (!element) return FoundText(value, {});
  // Most values are the text as written, which needs nothing of the environment.
  if (const std::optional<WideView> text = ReflectedTextAsWritten(*element, attr)) {
    *value = WideString(*text);
    return EsGetResult::Found;
  }
  const UrlForm form = ReflectsUrl(element->type(), attr) ? UrlForm::Resolved : UrlForm::AsWritten;
  // Only an address is resolved against the document.
  LogicalDocument* owner = form == UrlForm::Resolved ? GetLogicalDocument() : nullptr;
  // Stays unset for an absent attribute, which the end of the method turns into an empty string,
  // so a script never sees null here.
  std::optional<WideString> text;
  if (DomEnvironment* environment = GetEnvironment()) {
    DomEnvironmentScope scope(*environment, GetDomRuntime());
    text = DomGetAttribute(*element, AttrName(attr), std::nullopt, form, owner);
  } else {
    text = DomGetAttribute(*element, AttrName(attr), std::nullopt, form, owner);
  }
  *value = text ? std::move(*text) : WideString();
  return EsGetResult::Found;
}

EsGetResult DomHTMLElement::ReflectGetNumber(HtmlAttr attr, EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  HtmlElement* element = GetTreeElement();
  // Without a tree element the type is unknown, so this is a plain 0 and not the default of the
  // attribute.
  if (!element) return FoundNumber(value, 0);
  // An image without a size of its own has the size that it is shown at, a canvas the size of its store.
  if ((attr == HtmlAttr::Width || attr == HtmlAttr::Height) &&
      (element->IsMatchingType(ElementType::Canvas) ||
       (element->IsMatchingType(ElementType::Img) && element->FindNumberAttr(attr).value_or(0) <= 0)))
    return FoundNumber(value, DomGetNumericAttribute(*element, GetDocumentContext(), attr));
  const int32_t fallback = NumberDefault(element->type(), attr);
  std::optional<int32_t> number = element->FindNumberAttr(attr);
  // A number that the tree already holds wins; the text is parsed only when there is none. A text
  // such as "3x" then still gives 3, and "x" leaves the default.
  if (!number) {
    const std::optional<WideString> text = DomGetAttribute(*element, AttrName(attr), std::nullopt);
    if (text) number = ParseLeadingInteger(*text);
  }
  return FoundNumber(value, number.value_or(fallback));
}

// Only presence counts, whatever the text: disabled="false" reads true.
EsGetResult DomHTMLElement::ReflectGetBoolean(HtmlAttr attr, EsExportedValue* value) {
  HtmlElement* element = GetTreeElement();
  return FoundBool(value, element && DomHasAttribute(*element, AttrName(attr), std::nullopt));
}

// Access is checked before the type, so a caller without access gets SecurityError and is not
// asked to convert its value first. Of the failures to set the attribute only lack of memory is
// told apart; others become NotHandled.
EsPutResult DomHTMLElement::ReflectPutString(HtmlAttr attr, EsExportedValue& value, DomRuntime* caller) {
  if (!CheckRuntimeAccess(*this, caller)) return EsPutResult::SecurityError;
  const WideString* text = AsString(value);
  if (!text) return EsPutResult::NeedString;
  const Status status = SetOrRemoveAttribute(AttrName(attr), std::nullopt, *text, caller);
  if (status == STATUS_NO_MEMORY) return EsPutResult::NoMemory;
  return IsOk(status) ? EsPutResult::Done : EsPutResult::NotHandled;
}

EsPutResult DomHTMLElement::ReflectPutNumber(HtmlAttr attr, EsExportedValue& value, DomRuntime* caller) {
  if (!CheckRuntimeAccess(*this, caller)) return EsPutResult::SecurityError;
  const double* number = std::get_if<double>(&value);
  if (!number) return EsPutResult::NeedNumber;
  HtmlElement* element = GetTreeElement();
  DomEnvironment* environment = GetEnvironment();
  // With no element or no environment there is nothing to write to, and the write is dropped
  // without an error to the script.
  if (!element || !environment) return EsPutResult::Done;
  const int32_t integer = SaturateCast<int32_t>(*number);
  const WideView name = AttrName(attr);
  const bool listeners = HasAttributeChangeListeners();
  std::optional<WideString> previous;
  // Has to be read before the write below replaces it; without listeners the text is not needed
  // and the read is spared.
  if (listeners) previous = DomGetAttribute(*element, name, std::nullopt);
  {
    // The block ends the scope before any listener runs, so the environment settings for this
    // write do not reach into the event scripts.
    DomEnvironmentScope scope(*environment, caller);
    scope.SetScriptAttribute();
    DomSetNumberAttribute(*element, GetDocumentContext(), attr, integer);
  }
  if (!listeners) return EsPutResult::Done;
  const std::optional<WideString> next = DomGetAttribute(*element, name, std::nullopt);
  // Texts are compared, not numbers, and writing the value that is already there fires no event.
  if (previous == next) return EsPutResult::Done;
  EsThread* thread = caller ? caller->GetCurrentThread() : nullptr;
  const Status status = FireAttrModifiedByName(thread, name, std::nullopt, previous, next);
  // The attribute has changed by now, so even a NoMemory answer leaves the new value in place.
  return DomOnlyMemory(status, DomPassOver::Notification).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
}

EsPutResult DomHTMLElement::ReflectPutBoolean(HtmlAttr attr, EsExportedValue& value, DomRuntime* caller) {
  if (!CheckRuntimeAccess(*this, caller)) return EsPutResult::SecurityError;
  const bool* on = std::get_if<bool>(&value);
  if (!on) return EsPutResult::NeedBoolean;
  HtmlElement* element = GetTreeElement();
  DomEnvironment* environment = GetEnvironment();
  if (!element || !environment) return EsPutResult::Done;
  const WideView name = AttrName(attr);
  const bool listeners = HasAttributeChangeListeners();
  // Taken before the write, because afterwards the old state can no longer be told.
  const bool was_on = DomHasAttribute(*element, name, std::nullopt);
  {
    DomEnvironmentScope scope(*environment, caller);
    scope.SetScriptAttribute();
    SetBooleanAttribute(*element, GetDocumentContext(), attr, *on);
  }
  // Writing true to an attribute that is already set still goes through the tree, but no listener
  // hears of it.
  if (!listeners || was_on == *on) return EsPutResult::Done;
  // A set boolean attribute reads as its own name.
  const auto state = [&](bool set) { return set ? std::optional<WideView>(name) : std::nullopt; };
  EsThread* thread = caller ? caller->GetCurrentThread() : nullptr;
  // Turning `disabled` on reports no previous value and "disabled" as the next one; turning it off
  // reports the reverse.
  const Status status = FireAttrModifiedByName(thread, name, std::nullopt, state(was_on), state(*on));
  return DomOnlyMemory(status, DomPassOver::Notification).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
}

// Two independent choices make the four properties: text or markup, and the element itself or only
// its content. The namespace of this element, not the kind of document, decides between HTML and
// XML syntax.
EsGetResult DomHTMLElement::GetMarkup(DomAtom atom, EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  const HtmlElement* element = GetTreeElement();
  if (!element) return FoundText(value, {});
  const bool text = atom == DomAtom::InnerText || atom == DomAtom::OuterText;
  const bool outer = atom == DomAtom::OuterHTML || atom == DomAtom::OuterText;
  const MarkupForm form = text                                          ? MarkupForm::Text
                          : element->ns_index() == NamespaceIndex::Html ? MarkupForm::Html
                                                                        : MarkupForm::Xml;
  return FoundText(value, WriteMarkup(*element, form, outer ? MarkupExtent::Element : MarkupExtent::Content));
}

// Success is nullopt with `node` set; an EsCallResult means that no element was made and is the
// answer for the caller to pass on.
std::optional<EsCallResult> DomConstructHtmlElement(DomEnvironment& environment, WideView tag, DomNode*& node) {
  // Comes before GetDocument because the environment's document may not have been made yet.
  if (RanOutOfMemory(environment.EnsureDocument())) return EsCallResult::NoMemory;
  DomDocument* document = environment.GetDocument();
  HtmlElement* root = document ? document->GetDocumentElement() : nullptr;
  DomNode* root_node = nullptr;
  // The new element is created through the root's node, so a document without a root, or with a
  // root that is not an HTML element, gives a plain Value answer and leaves `node` alone. The last
  // test also makes the cast below valid.
  if (!root || IsError(document->NodeForElement(*root, root_node)) || !root_node ||
      !root_node->Is(DomKind::HtmlElement))
    return EsCallResult::Value;
  if (const Status status = static_cast<DomHTMLElement&>(*root_node).CreateElement(tag, node); IsError(status))
    return DomFailedAnswer(status);
  return std::nullopt;
}

}  // namespace torvi
